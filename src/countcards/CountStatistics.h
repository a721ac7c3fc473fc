#pragma once

#include "data/QuerySource.h"
#include "data/Refusal.h"

#include <QDate>
#include <QList>
#include <QString>

class Database;

// 计次统计: the top-ups or the consumptions of a range of days, for every
// service item, shop assistant, store and operator or one of each: the
// totals and the rows summed. Read only. Each figure is summed by SQLite in
// one statement over the same condition as the rows, from the indexes of
// schema step 4.
namespace CountStatistics
{

enum class Mode {
    TopUps,       // 显示充次信息: TblAddCardCountHistory
    Consumptions, // 显示消费信息: TblCardCountSaleHistory, refunds as negative rows
};

// What is counted: the days from `startDay` to `endDay`, both included
// (rows stamped from 00:00 of the start day up to, not including, 00:00 of
// the day after the end day; a row stamped with the day alone counts on
// that day), and one item, shop assistant, store and operator by id, 0 for
// every one.
struct Criteria {
    QDate startDay;
    QDate endDay;
    qint64 serviceId = 0;
    qint64 salesPersonId = 0;
    qint64 storeId = 0;
    qint64 operatorId = 0;
    // Moments instead of days ("yyyy-MM-dd HH:mm:ss", the till's closing):
    // rows stamped at or after `fromStamp` and before `untilStamp`.
    QString fromStamp{};
    QString untilStamp{};

    // An end day before the start day is refused (focus EndDate); a day
    // that is missing finds nothing.
    Check check() const;
};

// The four figures of the 合计 group as shown.
struct Totals {
    QString money;        // 总充次金额: two decimals in the top-up mode, "0" in the other
    QString topUpUses;    // 总充次次数
    QString topUpPoints;  // 总充次积分
    QString consumedUses; // 总消费次数: consumptions net of refunds

    // Before the first computation: "0.00", "0", "0", "0".
    static Totals Initial();
    bool operator==(const Totals &) const = default;
};

// The one statement that sums the figures of a mode over the rows that
// Rows lists: top-ups give money, uses and points; consumptions the uses.
QuerySource TotalsSource(const Database &db, const Criteria &criteria, Mode mode);
// Runs it. Throws DbError.
Totals Compute(Database &db, const Criteria &criteria, Mode mode);

// The rows summed, in the order of their stamps: the top-ups with thirteen
// titles (序号 ... 备注; 可用次数 is the uses after that top-up), the
// consumptions with eleven (序号 ... 备注).
QuerySource Rows(const Criteria &criteria, Mode mode);
// The top-up rows' titles without a row: the grid when the window is shown.
QuerySource EmptyRows();
QList<int> Widths(Mode mode);

// What the lists offer after 全部, as (name, id): the shown items (in the
// items' own order), the shown shop assistants, the shown stores the
// operator may see (only the login's store unless that is "0"), every
// operator.
QuerySource ItemNames();
QuerySource SalesPersonNames();
QuerySource StoreNames(const QString &dianMianId);
QuerySource OperatorNames();

QString NoStoreMessage(); // the login's store is not on file

} // namespace CountStatistics
