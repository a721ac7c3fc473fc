#pragma once

#include "data/QuerySource.h"

#include <QList>
#include <QString>
#include <optional>

// 计次信息查询: what the count records query lists. The members found by
// card or by part of the name; the count balances of one member; the
// top-ups or consumptions of one member or of one service item, refunds
// (negative consumptions) included. Every select is read only, every typed
// text bound.
class Database;

namespace CountRecords
{

// The history the lower grid shows.
enum class History {
    Consumptions, // 显示消费信息
    TopUps,       // 显示充次信息
};

// Hidden trailing columns that lead a row back to its member and item.
inline const QString MemberIdColumn = QStringLiteral("FUserID");
inline const QString ServiceIdColumn = QStringLiteral("FServiceID");

// Longest texts the search boxes take.
constexpr int MaxCardLength = 20;
constexpr int MaxNameLength = 20;

// The members of a search, oldest first (the first row is "the first
// member"), with the sixteen titles of the member grid (卡号 before 名称
// for the consumptions, after it for the top-ups) and the hidden FUserID.
// A card (blanks around ignored) is matched exactly; when it is empty, the
// name (blanks around ignored) is searched as part of the members' names,
// as it stands: %, _ and quotes are no wildcards. Nothing to search when
// both are empty.
std::optional<QuerySource> Members(const Database &db, const QString &card, const QString &name,
                                   History history);
// The member grid without a row: when the window is shown (titled 客户名称)
// or after a search that found nobody (名称).
QuerySource EmptyMembers(bool atShow);

// The member's count balances (序号, 姓名, 卡号, 计次项目, 可用次数, 总次数,
// 备注, then the hidden FUserID and FServiceID).
QuerySource Balances(qint64 memberId);
QuerySource EmptyBalances();

// The top-ups (fourteen titles) or consumptions (ten titles) of a member
// or of an item for all members, in the order written.
QuerySource MemberHistory(History history, qint64 memberId);
QuerySource ItemHistory(History history, qint64 serviceId);
// The history grid without a row; the top-ups shown with the window titled
// 操作日期 and 次数 instead of 充次日期 and 充次次数.
QuerySource EmptyHistory(History history, bool atShow = false);

// Column widths in pixels.
QList<int> MemberWidths(); // 序号 50, the rest 80
QList<int> BalanceWidths();
QList<int> HistoryWidths(History history);

QString NotFoundMessage(); // 没有找到该用户!

} // namespace CountRecords
