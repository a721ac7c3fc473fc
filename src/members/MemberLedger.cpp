/*
 * Lists one member's account ledger and checks the whole ledger against the members' stored
 * quantities and count-card balances. CheckLedger runs three independent checks that all append to
 * one LedgerCheck: member columns against sums of changes, count-card balances against summed
 * uses, and single rows whose before + change differs from their after. Each check is one SQL
 * statement whose WHERE clause already keeps only disagreeing rows, and C++ then splits every
 * returned row into one LedgerDifference per quantity that differs. The results are sorted, and
 * the summary and line functions turn them into Chinese text.
 */
#include "members/MemberLedger.h"

#include "data/Database.h"
#include "data/TextRules.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace
{

// The member columns and the ledger's change columns they are the sums of,
// in the order the check reports them.
struct MemberColumn {
    LedgerQuantity quantity;
    const char *stored; // User_Info
    const char *ledger; // TblMemberLedger, without Before/Change/After
};

// The order of this array fixes the column positions of both checks. Each entry adds a stored/sum
// pair to CheckMembers' select list, and its four entries come in the same order as the first four
// quantities in CheckRows.
const MemberColumn MemberColumns[] = {
    {LedgerQuantity::StoredValue, "User_ChuZhi", "FMoney"},
    {LedgerQuantity::Points, "User_Num", "FPoints"},
    {LedgerQuantity::Spending, "User_MoneyAll", "FSpending"},
    {LedgerQuantity::CountCardSpending, "User_CardCountMoney", "FCountMoney"},
};

QString ItemLabel(qint64 itemId, const QString &name)
{
    // The item name comes from a LEFT JOIN and is blank when the item row is gone, so the id keeps
    // the label distinct.
    return name.isEmpty() ? QStringLiteral("项目%1").arg(itemId) : name;
}

QString QuantityText(const LedgerDifference &d)
{
    switch (d.quantity) {
    case LedgerQuantity::StoredValue:
        return QStringLiteral("储值");
    case LedgerQuantity::Points:
        return QStringLiteral("积分");
    case LedgerQuantity::Spending:
        return QStringLiteral("累计消费");
    case LedgerQuantity::CountCardSpending:
        return QStringLiteral("计次消费金额");
    case LedgerQuantity::Uses:
        return QStringLiteral("计次「%1」剩余次数").arg(ItemLabel(d.itemId, d.itemName));
    }
    // Only reached for a value outside the enum.
    return QString();
}

// The member's stored quantities against the sums of the ledger's changes.
void CheckMembers(Database &db, LedgerCheck &check)
{
    // For FMoney the sum reads "COALESCE(SUM(FMoneyChange), 0) AS FMoney". The subquery column is
    // therefore named after the ledger prefix, which is the name pairs and differs refer to as
    // l.FMoney.
    QStringList sums, pairs, differs;
    for (const MemberColumn &c : MemberColumns) {
        sums << QStringLiteral("COALESCE(SUM(%1Change), 0) AS %1").arg(QLatin1String(c.ledger));
        pairs << QStringLiteral("u.%1, COALESCE(l.%2, 0)")
                     .arg(QLatin1String(c.stored), QLatin1String(c.ledger));
        differs << QStringLiteral("ABS(u.%1 - COALESCE(l.%2, 0)) >= ?")
                       .arg(QLatin1String(c.stored), QLatin1String(c.ledger));
    }
    // The LEFT JOIN keeps members who have no ledger rows, and COALESCE gives them sums of 0. A
    // member holding 50 in stored value with no rows is therefore reported (50 against 0).
    const QString sql =
        QStringLiteral("SELECT u.User_ID, u.User_Card, u.User_Name, %1 FROM User_Info u "
                       "LEFT JOIN (SELECT FUserID, %2 FROM TblMemberLedger GROUP BY FUserID) l "
                       "ON l.FUserID = u.User_ID WHERE %3 ORDER BY u.User_ID")
            .arg(pairs.join(QStringLiteral(", ")), sums.join(QStringLiteral(", ")),
                 differs.join(QStringLiteral(" OR ")));
    // There is one bind per "?" in the differs terms, so one per MemberColumns entry.
    QVariantList binds;
    for (std::size_t i = 0; i < std::size(MemberColumns); ++i)
        binds << LedgerTolerance;
    QSqlQuery q = db.exec(sql, binds);
    while (q.next()) {
        for (std::size_t i = 0; i < std::size(MemberColumns); ++i) {
            // Columns 0 to 2 are id, card and name, followed by one stored/sum pair per entry.
            // Spending (i = 2), for example, reads columns 7 and 8.
            const double stored = q.value(3 + 2 * int(i)).toDouble();
            const double sum = q.value(4 + 2 * int(i)).toDouble();
            // The WHERE clause returns a member if any column differs, so each pair is tested
            // again here. A member whose points differ while the money agrees yields only the
            // points difference.
            if (std::abs(stored - sum) < LedgerTolerance)
                continue;
            LedgerDifference d;
            d.memberId = q.value(0).toLongLong();
            d.card = q.value(1).toString().trimmed();
            d.name = q.value(2).toString().trimmed();
            d.quantity = MemberColumns[i].quantity;
            d.stored = stored;
            d.ledgerSum = sum;
            check.differences << d;
        }
    }
    // A separate statement counts every member row, not only those returned above.
    check.members = db.scalar(QStringLiteral("SELECT COUNT(*) FROM User_Info")).toLongLong();
}

// The ledger's uses of every member and item, summed.
const QString LedgerUses =
    QStringLiteral("(SELECT FUserID, FServiceID, SUM(FUsesChange) AS uses FROM TblMemberLedger "
                   "GROUP BY FUserID, FServiceID)");

// Each count-card balance (the first row of a member and item) against the
// ledger's uses of it, and the ledger's uses of items without a balance.
void CheckBalances(Database &db, LedgerCheck &check)
{
    // Of several balance rows for one member and item, only the one with the smallest FID is
    // compared. Any others are left out of the check.
    const QString balances =
        QStringLiteral("(SELECT c.FUserID, c.FServiceID, c.FEnabledCount FROM TblAddCardCount c "
                       "JOIN (SELECT MIN(FID) AS FID FROM TblAddCardCount "
                       "GROUP BY FUserID, FServiceID) f ON f.FID = c.FID)");
    // Both queries below must select, in this order, member id, card, name, item id, item name,
    // stored uses and ledger uses.
    const auto add = [&](QSqlQuery &q, bool noBalanceRow) {
        while (q.next()) {
            LedgerDifference d;
            d.memberId = q.value(0).toLongLong();
            d.card = q.value(1).toString().trimmed();
            d.name = q.value(2).toString().trimmed();
            d.quantity = LedgerQuantity::Uses;
            d.itemId = q.value(3).toLongLong();
            d.itemName = q.value(4).toString().trimmed();
            d.stored = q.value(5).toDouble();
            d.ledgerSum = q.value(6).toDouble();
            d.noBalanceRow = noBalanceRow;
            check.differences << d;
        }
    };
    // The inner JOIN leaves out balances of members who no longer exist. Uses are compared
    // exactly, without LedgerTolerance.
    QSqlQuery differ = db.exec(
        QStringLiteral("SELECT b.FUserID, u.User_Card, u.User_Name, b.FServiceID, s.FServiceName, "
                       "b.FEnabledCount, COALESCE(l.uses, 0) FROM %1 b "
                       "JOIN User_Info u ON u.User_ID = b.FUserID "
                       "LEFT JOIN %2 l ON l.FUserID = b.FUserID AND l.FServiceID = b.FServiceID "
                       "LEFT JOIN TblServiceInfo s ON s.FID = b.FServiceID "
                       "WHERE b.FEnabledCount <> COALESCE(l.uses, 0)")
            .arg(balances, LedgerUses));
    add(differ, false);
    // These are ledger sums with non-zero uses for which no balance row of that member and item
    // exists at all. Their stored value is selected as the literal 0.
    QSqlQuery orphans = db.exec(
        QStringLiteral("SELECT l.FUserID, u.User_Card, u.User_Name, l.FServiceID, s.FServiceName, "
                       "0, l.uses FROM %1 l JOIN User_Info u ON u.User_ID = l.FUserID "
                       "LEFT JOIN TblServiceInfo s ON s.FID = l.FServiceID "
                       "WHERE l.uses <> 0 AND NOT EXISTS (SELECT 1 FROM TblAddCardCount c "
                       "WHERE c.FUserID = l.FUserID AND c.FServiceID = l.FServiceID)")
            .arg(LedgerUses));
    add(orphans, true);
    // The count covers the same set the first query compares: first balance rows of members that
    // still exist.
    check.balances = db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 b JOIN User_Info u "
                                              "ON u.User_ID = b.FUserID")
                                   .arg(balances))
                         .toLongLong();
}

// Ledger rows of existing members whose before + change is not their after.
void CheckRows(Database &db, LedgerCheck &check)
{
    // The four money and points quantities are compared with the tolerance, each adding one bind.
    // The uses term below is exact and has no placeholder, so binds ends with four values.
    QStringList columns, differs;
    QVariantList binds;
    for (const MemberColumn &c : MemberColumns) {
        const QString p = QLatin1String(c.ledger);
        columns << QStringLiteral("l.%1Before + l.%1Change, l.%1After").arg(p);
        differs << QStringLiteral("ABS(l.%1Before + l.%1Change - l.%1After) >= ?").arg(p);
        binds << LedgerTolerance;
    }
    columns << QStringLiteral("l.FUsesBefore + l.FUsesChange, l.FUsesAfter");
    differs << QStringLiteral("l.FUsesBefore + l.FUsesChange <> l.FUsesAfter");
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT l.FID, l.FUserID, u.User_Card, u.User_Name, l.FServiceID, "
                               "s.FServiceName, %1 FROM TblMemberLedger l "
                               "JOIN User_Info u ON u.User_ID = l.FUserID "
                               "LEFT JOIN TblServiceInfo s ON s.FID = l.FServiceID WHERE %2 "
                               "ORDER BY l.FID")
                    .arg(columns.join(QStringLiteral(", ")), differs.join(QStringLiteral(" OR "))),
                binds);
    // This order has to match the columns built above: the four MemberColumns first, then uses.
    // Before + change then sits at column 6 + 2i and after at 7 + 2i.
    const LedgerQuantity quantities[] = {LedgerQuantity::StoredValue, LedgerQuantity::Points,
                                         LedgerQuantity::Spending,
                                         LedgerQuantity::CountCardSpending, LedgerQuantity::Uses};
    while (q.next()) {
        for (int i = 0; i < int(std::size(quantities)); ++i) {
            const double sum = q.value(6 + 2 * i).toDouble();
            const double after = q.value(7 + 2 * i).toDouble();
            if (std::abs(sum - after) < LedgerTolerance)
                continue;
            LedgerDifference d;
            d.ledgerRow = q.value(0).toLongLong();
            d.memberId = q.value(1).toLongLong();
            d.card = q.value(2).toString().trimmed();
            d.name = q.value(3).toString().trimmed();
            d.quantity = quantities[i];
            // Only a uses difference names the row's item; the others keep itemId 0.
            if (d.quantity == LedgerQuantity::Uses) {
                d.itemId = q.value(4).toLongLong();
                d.itemName = q.value(5).toString().trimmed();
            }
            d.stored = after;
            d.ledgerSum = sum;
            check.differences << d;
        }
    }
}

} // namespace

// A non-positive id is replaced by -1 in the bind, so the statement still runs and the list keeps
// its captions.
QuerySource MemberLedgerSource(qint64 memberId)
{
    // A row that changes no count-card uses leaves the item and its uses blank.
    return {
        QStringLiteral("SELECT l.FID AS 序号, l.FDate AS 时间, l.FKind AS 类型, l.FRecord AS 单据, "
                       "l.FMaker AS 操作员, l.FMoneyChange AS 储值变动, l.FMoneyAfter AS 储值余额, "
                       "l.FPointsChange AS 积分变动, l.FPointsAfter AS 积分余额, "
                       "l.FSpendingChange AS 消费变动, l.FSpendingAfter AS 累计消费, "
                       "CASE WHEN l.FServiceID = 0 THEN '' ELSE COALESCE(s.FServiceName, '') END "
                       "AS 计次项目, "
                       "CASE WHEN l.FServiceID = 0 THEN NULL ELSE l.FUsesChange END AS 次数变动, "
                       "CASE WHEN l.FServiceID = 0 THEN NULL ELSE l.FUsesAfter END AS 剩余次数, "
                       "l.FUserCard AS 卡号, l.FMemo AS 备注 FROM TblMemberLedger l "
                       "LEFT JOIN TblServiceInfo s ON s.FID = l.FServiceID "
                       "WHERE l.FUserID = ? ORDER BY l.FID DESC"),
        {memberId > 0 ? memberId : qint64(-1)}};
}

const QList<int> &MemberLedgerWidths()
{
    // There is one width per selected column, 16 in all, in the order of the select list.
    static const QList<int> widths = {60, 150, 70, 110, 60, 70, 70, 70,
                                      70, 70,  70, 90,  60, 60, 80, 120};
    return widths;
}

QString LedgerDifference::what() const
{
    // A row difference is described by its row even when it concerns uses.
    if (ledgerRow != 0)
        return QStringLiteral("第%1条流水的%2（变动前+变动≠变动后）")
            .arg(ledgerRow)
            .arg(QuantityText(*this));
    if (noBalanceRow)
        return QuantityText(*this) + QStringLiteral("（无计次余额记录）");
    return QuantityText(*this);
}

double LedgerDifference::gap() const
{
    // With stored 10.1 and ledgerSum 10.0, the raw difference is about 0.0999999. Times 10000 that
    // is 999.99…, which rounds to 1000, so the result is 0.1.
    return std::round((stored - ledgerSum) * 10000.0) / 10000.0;
}

LedgerCheck CheckLedger(Database &db)
{
    LedgerCheck check;
    // Only the first two checks set the counts; CheckRows adds differences only.
    CheckMembers(db, check);
    CheckBalances(db, check);
    CheckRows(db, check);
    // By member; the sums before the rows; then quantity and item.
    std::stable_sort(check.differences.begin(), check.differences.end(),
                     [](const LedgerDifference &a, const LedgerDifference &b) {
                         // Sum differences carry ledgerRow 0 and so sort before a row difference
                         // of the same member. stable_sort keeps the query order of any entries
                         // whose keys are equal.
                         return std::tuple(a.memberId, a.ledgerRow, int(a.quantity), a.itemId) <
                                std::tuple(b.memberId, b.ledgerRow, int(b.quantity), b.itemId);
                     });
    return check;
}

QString LedgerCheckSummary(const LedgerCheck &check)
{
    if (check.agrees())
        return QStringLiteral("账目核对无误：已核对%1位会员、%2个计次余额，"
                              "储值、积分、消费和剩余次数与账户流水相符。")
            .arg(check.members)
            .arg(check.balances);
    // Each single-number arg() call replaces the lowest remaining placeholder: first the
    // difference count, then members, then balances.
    return QStringLiteral("账目核对发现%1处不符（已核对%2位会员、%3个计次余额）。")
        .arg(check.differences.size())
        .arg(check.members)
        .arg(check.balances);
}

QString LedgerDifferenceText(const LedgerDifference &d)
{
    // The multi-string arg() takes only strings, so the id is converted first.
    const QString member =
        QStringLiteral("会员%1（序号%2）%3").arg(d.card, QString::number(d.memberId), d.name);
    // A row difference is phrased as its after against its before + change; the others as the
    // stored value against the ledger sum.
    if (d.ledgerRow != 0)
        return QStringLiteral("%1：%2，变动后为%3，变动前+变动为%4")
            .arg(member, d.what(), NumberText(d.stored), NumberText(d.ledgerSum));
    return QStringLiteral("%1：%2 账面为%3，流水合计为%4")
        .arg(member, d.what(), NumberText(d.stored), NumberText(d.ledgerSum));
}
