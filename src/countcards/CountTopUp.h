#pragma once

#include "countcards/CountBalance.h"
#include "data/Money.h"
#include "data/Outcome.h"
#include "data/QuerySource.h"
#include "members/Member.h"
#include "members/MemberAccount.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class Database;

// What the operator gave the top-up window, as it stands: the entries
// chosen in the three lists (nothing when none is chosen) and the texts of
// the boxes, not yet trimmed.
struct CountTopUpTexts {
    std::optional<qint64> itemId;       // 服务项目 (cbServiceName), TblServiceInfo.FID
    QString count;                      // 次数 (edtAddCount)
    QString amount;                     // 交费金额 (edtPayMoney)
    std::optional<qint64> salePersonId; // 销售员 (cbSalePerson), SL_DaoGou.DaoGouID
    std::optional<qint64> storeId;      // 门店 (cbStore), SL_Store.StoreID
    QString points;                     // 积分 (edtScore)
    QString memo;                       // 备注 (edtMemo)
};

// A top-up as the checks accepted it: whole numbers, the amount exact, the
// remark trimmed with its quotes replaced. A negative count, amount or
// points figure is a correction of an earlier top-up.
struct CountTopUpEntry {
    qint64 itemId = 0;
    qint64 count = 0; // never zero
    Money amount;
    qint64 salePersonId = 0;
    qint64 storeId = 0;
    qint64 points = 0;
    QString memo;
};

struct CountTopUpCheck {
    std::optional<Refusal> refusal; // set: the entry is not to be used
    CountTopUpEntry entry;
};

// A top-up as the window hands it over: the member of the card box, looked
// up when 确定 was pressed, the entry, who and when.
struct CountTopUpRequest {
    qint64 memberId = 0;
    CountTopUpEntry entry;
    qint64 adminId = 0;  // the logged-in operator (FAdminID)
    QString balanceDate; // 交费日期 as the window shows it: an existing balance's new FDate
    QDateTime now;       // new balances and every history row are stamped with it
};

// Written: id (and historyId) is the new TblAddCardCountHistory row; the
// member's spending and count-card uses changed.
struct CountTopUpResult : Outcome {
    qint64 balanceId = 0;       // the TblAddCardCount row raised or created
    qint64 historyId = 0;       // the new TblAddCardCountHistory row
    bool newBalance = false;    // the first top-up of this item for this member
    AccountChange<qint64> uses; // the uses left (FEnabledCount) before and after
};

// The count top-up (充次): uses of a service item sold onto a member's card.
// The amount is added to the member's spending and count-card spending, the
// member's balance of that item is raised (created at the first top-up) and
// one history row records the uses before and after; all in one
// transaction. The uses before are those stored when the row is written, so
// two tills topping up one balance at once are both counted and a
// correction never takes more uses than are left. The member's stored value
// and points are not touched. A refusal writes nothing; a database failure
// throws DbError (naming the write that failed) and leaves everything as it
// was.
class CountTopUp
{
public:
    explicit CountTopUp(Database &db) : m_db(db) {}

    // Every refusal of a request: the entry's own limits (an item, a count
    // other than zero, counts and points in range), then the member, shop
    // assistant, store, item and uses left as stored now. Throws DbError.
    std::optional<Refusal> Check(const CountTopUpRequest &request);
    // Checks again and writes, in one transaction.
    CountTopUpResult Run(const CountTopUpRequest &request);

    // The window's entries read in its order: item, count, amount, shop
    // assistant, store, points. Each refusal names the control to focus.
    // Pure; what is left to refuse is Check's.
    static CountTopUpCheck CheckEntry(const CountTopUpTexts &typed);

    // What the window says when a card finds nobody (FindMemberByCard): on
    // 刷卡, and on 确定.
    static CardMessages ScanCardLookup();
    static CardMessages ConfirmCardLookup();

    // The history grid: every top-up, none, one member's, one member's of
    // one item; in the order written.
    static QuerySource History();
    static QuerySource EmptyHistory();
    static QuerySource MemberHistory(qint64 memberId);
    static QuerySource MemberItemHistory(qint64 memberId, qint64 itemId);
    static QList<int> HistoryWidths();

    // The balance grid: none, or one member's balances in the order created.
    // Each row also carries the member's and the item's ids in the hidden
    // trailing columns FUserID and FServiceID.
    static QuerySource EmptyBalances();
    static QuerySource MemberBalances(qint64 memberId);
    static QList<int> BalanceWidths();
    static QStringList BalanceIdColumns();

    // Longest texts the boxes take.
    static constexpr int MaxCardLength = 20;
    static constexpr int MaxCountLength = 5;
    static constexpr int MaxAmountLength = 20;
    static constexpr int MaxMemoLength = 50;
    // Largest number of uses and of points one top-up records (either sign).
    static constexpr qint64 MaxCount = 99999;
    static constexpr qint64 MaxPoints = 999999999;

    static QString NoMemberMessage();    // 刷卡 found no member
    static QString UnknownCardMessage(); // 确定 found no member
    static QString NotEnoughUsesMessage(qint64 usesLeft);
    // The confirmation of a top-up of the item named `itemName`, with what
    // was stored: the uses added and the uses left after.
    static QString DoneMessage(const QString &itemName, const CountTopUpResult &done);

private:
    Database &m_db;
};
