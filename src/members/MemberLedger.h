#pragma once

#include "data/QuerySource.h"

#include <QList>
#include <QString>

class Database;

// The members' account ledger (TblMemberLedger, written by MemberAccount and
// CountUses): one member's list of it, and the check that every member's
// stored values are the sums of the ledger's changes.

// One member's ledger, newest first, with the list's Chinese captions
// (序号, 时间, 类型, 单据, 操作员, 储值变动, 储值余额, 积分变动, 积分余额,
// 消费变动, 累计消费, 计次项目, 次数变动, 剩余次数, 卡号, 备注). Member id 0 (no
// member chosen) gives the captions and no rows.
QuerySource MemberLedgerSource(qint64 memberId);
// The list's column widths, from 序号 on.
const QList<int> &MemberLedgerWidths();

// A quantity of a member's account that the ledger accounts for.
enum class LedgerQuantity {
    StoredValue,       // 储值: User_ChuZhi
    Points,            // 积分: User_Num
    Spending,          // 累计消费: User_MoneyAll
    CountCardSpending, // 计次消费金额: User_CardCountMoney
    Uses,              // 计次「项目」剩余次数: FEnabledCount of one count-card balance
};

// A stored value that the ledger does not account for.
struct LedgerDifference {
    qint64 memberId = 0;
    QString card;
    QString name;
    LedgerQuantity quantity = LedgerQuantity::StoredValue;
    qint64 itemId = 0; // the count-card item of Uses
    QString itemName;  // its name (blank when the item is gone)
    // The value stored (a balance's uses left; 0 when the member has no
    // balance of the item) and the sum of the ledger's changes of it.
    double stored = 0;
    double ledgerSum = 0;
    // Uses the ledger holds for an item the member has no balance row of.
    bool noBalanceRow = false;
    // Not 0: this ledger row (FID) does not add up, its before + change is
    // not its after. `stored` then holds the row's after and `ledgerSum`
    // its before + change.
    qint64 ledgerRow = 0;

    // stored − ledgerSum, to the ten-thousandth (no rounding noise of reals).
    double gap() const;
    // What differs, in Chinese: 储值, 积分, 累计消费, 计次消费金额,
    // 计次「洗车」剩余次数, 第12条流水的储值（变动前+变动≠变动后）...
    QString what() const;
};

// What the check found.
struct LedgerCheck {
    QList<LedgerDifference> differences; // by member, then quantity
    qint64 members = 0;                  // members checked
    qint64 balances = 0;                 // count-card balances checked

    bool agrees() const { return differences.isEmpty(); }
};

// Smaller differences of money, points and spending are the rounding of
// sums of stored reals, not differences.
inline constexpr double LedgerTolerance = 0.005;

// Compares, for every member, the stored value, points, spending and
// count-card spending with the sums of the ledger's changes, and each
// count-card balance (the first balance row of a member and item, the one
// every window uses) with the sum of its uses changes; also reports uses in
// the ledger of an item the member has no balance of, and ledger rows whose
// before + change is not their after. Members deleted since are not
// checked. Each comparison is one statement over all members, so a till
// writing meanwhile cannot make a false difference. Throws DbError.
LedgerCheck CheckLedger(Database &db);

// The outcome in one sentence: that the accounts agree, with the counts
// checked, or how many differences were found.
QString LedgerCheckSummary(const LedgerCheck &check);
// One difference as one line: member, quantity, stored value and ledger sum.
QString LedgerDifferenceText(const LedgerDifference &difference);
