/*
 * Builds the printed slip for member ledger operations and finds what a reprint refers to.
 * RowColumns reads one TblMemberLedger row together with the member's name and the service name,
 * and rowLines turns that row into caption and value lines, adding a redemption's goods and cash
 * from User_Cash. LedgerSlip joins the lines of several rows under the heading, record, operator
 * and time of the first row found. LedgerRowsOf and OperationMember link an operation's record
 * text to its ledger rows or its member. ReprintTargetOf decides whether a ledger row reprints a
 * sale or a set of ledger rows.
 */
#include "members/OperationSlip.h"

#include "data/Database.h"
#include "data/TextRules.h"

#include <QSqlQuery>
#include <cmath>

namespace
{

// Changes smaller than this are the rounding of stored reals, not changes.
constexpr double Unchanged = 0.00005;

// A value of 0.00004 counts as unchanged; 0.00005 and -0.00005 both count as changed.
bool changed(double value)
{
    return std::fabs(value) >= Unchanged;
}

// A change with its sign: "+100.00", "-20.00"; points and uses as plain numbers.
QString signedMoney(double value)
{
    // Only positive values get a plus, so zero is printed without a sign.
    return (value > 0 ? QStringLiteral("+") : QString()) + TotalText(value);
}
QString signedNumber(double value)
{
    return (value > 0 ? QStringLiteral("+") : QString()) + NumberText(value);
}

// The selected columns must stay in the order of Column, since rowLines reads them by index; the
// left joins keep a ledger row whose member or service row is gone, giving a null name.
const QString RowColumns = QStringLiteral(
    "SELECT l.FUserCard, u.User_Name, l.FKind, l.FRecord, l.FMaker, l.FDate, l.FMoneyChange, "
    "l.FMoneyAfter, l.FPointsChange, l.FPointsAfter, l.FCountMoneyChange, l.FServiceID, "
    "s.FServiceName, l.FUsesChange, l.FUsesAfter, l.FMemo "
    "FROM TblMemberLedger l LEFT JOIN User_Info u ON u.User_ID = l.FUserID "
    "LEFT JOIN TblServiceInfo s ON s.FID = l.FServiceID WHERE l.FID = ?");

// Indexes into RowColumns' result, from 0 for FUserCard to 15 for FMemo.
enum Column {
    Card,
    Name,
    Kind,
    Record,
    Maker,
    Date,
    MoneyChange,
    MoneyAfter,
    PointsChange,
    PointsAfter,
    CountMoneyChange,
    ServiceId,
    ServiceName,
    UsesChange,
    UsesAfter,
    Memo
};

// What a redemption gave for the points, from its record (User_Cash).
QList<SlipLine> redemptionLines(Database &db, const QString &record)
{
    QList<SlipLine> lines;
    // The record text is taken as the CashID; a text that is not a number converts to 0.
    QSqlQuery q = db.exec(QStringLiteral("SELECT CashProName, CashAddMoney FROM User_Cash "
                                         "WHERE CashID = ?"),
                          {record.toLongLong()});
    if (!q.next())
        return lines;
    // A blank goods name and cash that rounds to nothing add no line, so a redemption adds none,
    // one or two lines.
    if (!q.value(0).toString().trimmed().isEmpty())
        lines.append({QStringLiteral("兑换物品"), q.value(0).toString().trimmed()});
    if (changed(q.value(1).toDouble()))
        lines.append({QStringLiteral("现金"), TotalText(q.value(1).toDouble())});
    return lines;
}

QList<SlipLine> rowLines(Database &db, QSqlQuery &q, bool withMember)
{
    QList<SlipLine> lines;
    // Only the first row of a slip shows the card and name, so a slip built from several rows
    // names the member once.
    if (withMember) {
        lines.append({QStringLiteral("会员卡"), q.value(Card).toString().trimmed()});
        lines.append({QStringLiteral("姓名"), q.value(Name).toString().trimmed()});
    }
    const QString kind = q.value(Kind).toString();
    const double money = q.value(MoneyChange).toDouble();
    const bool walletKind = kind == LedgerKindText(LedgerKind::Recharge) ||
                            kind == LedgerKindText(LedgerKind::Withdrawal);
    // A withdrawal's money change is negated, so a stored change of -20 prints as a withdrawn
    // amount of 20.00.
    if (kind == LedgerKindText(LedgerKind::Recharge))
        lines.append({QStringLiteral("充值金额"), TotalText(money)});
    else if (kind == LedgerKindText(LedgerKind::Withdrawal))
        lines.append({QStringLiteral("提现金额"), TotalText(-money)});
    else if (changed(money))
        lines.append({QStringLiteral("储值变动"), signedMoney(money)});
    // Recharges and withdrawals always show the balance after, even when the change rounds to
    // zero; other kinds show it only when the money changed.
    if (walletKind || changed(money))
        lines.append({QStringLiteral("储值余额"), TotalText(q.value(MoneyAfter).toDouble())});

    if (kind == LedgerKindText(LedgerKind::Redemption))
        lines += redemptionLines(db, q.value(Record).toString());
    const double points = q.value(PointsChange).toDouble();
    if (changed(points)) {
        // A redemption spends points, so its negative change prints as a positive number of points
        // redeemed.
        if (kind == LedgerKindText(LedgerKind::Redemption))
            lines.append({QStringLiteral("兑换积分"), NumberText(-points)});
        else
            lines.append({QStringLiteral("积分变动"), signedNumber(points)});
        lines.append({QStringLiteral("积分余额"), NumberText(q.value(PointsAfter).toDouble())});
    }

    if (changed(q.value(CountMoneyChange).toDouble()))
        lines.append({QStringLiteral("计次金额"), TotalText(q.value(CountMoneyChange).toDouble())});
    // A nonzero service id means the row moved count uses; when the service row no longer exists,
    // the left join gives an empty name and the slip shows the deleted marker.
    if (q.value(ServiceId).toLongLong() != 0) {
        const QString item = q.value(ServiceName).toString().trimmed();
        lines.append(
            {QStringLiteral("计次项目"), item.isEmpty() ? QStringLiteral("（已删除）") : item});
        lines.append({QStringLiteral("次数变动"), signedNumber(q.value(UsesChange).toDouble())});
        lines.append({QStringLiteral("剩余次数"), NumberText(q.value(UsesAfter).toDouble())});
    }
    const QString memo = q.value(Memo).toString().trimmed();
    if (!memo.isEmpty())
        lines.append({QStringLiteral("备注"), memo});
    return lines;
}

} // namespace

QList<SlipLine> LedgerSlipLines(Database &db, qint64 ledgerRow)
{
    QSqlQuery q = db.exec(RowColumns, {ledgerRow});
    // An unknown row id gives an empty list of lines.
    if (!q.next())
        return {};
    return rowLines(db, q, true);
}

Slip LedgerSlip(Database &db, const QList<qint64> &ledgerRows)
{
    Slip slip;
    for (const qint64 row : ledgerRows) {
        QSqlQuery q = db.exec(RowColumns, {row});
        if (!q.next())
            continue;
        // The first row is judged by the heading still being empty, so missing rows are skipped,
        // and the first row found supplies the heading, record, operator, time and member lines.
        const bool first = slip.heading.isEmpty();
        if (first) {
            slip.heading = q.value(Kind).toString().trimmed();
            slip.record = q.value(Record).toString().trimmed();
            slip.operatorName = q.value(Maker).toString().trimmed();
            slip.at = StampTime(q.value(Date).toString());
        }
        slip.lines += rowLines(db, q, first);
    }
    return slip;
}

QList<qint64> LedgerRowsOf(Database &db, qint64 memberId, LedgerKind kind, const QString &record)
{
    QList<qint64> rows;
    // Rows come in ascending FID order, so a slip built from them lists them in that order.
    QSqlQuery q = db.exec(QStringLiteral("SELECT FID FROM TblMemberLedger WHERE FUserID = ? AND "
                                         "FKind = ? AND FRecord = ? ORDER BY FID"),
                          {memberId, LedgerKindText(kind), record});
    while (q.next())
        rows.append(q.value(0).toLongLong());
    return rows;
}

qint64 OperationMember(Database &db, LedgerKind kind, const QString &record)
{
    QString sql;
    switch (kind) {
    case LedgerKind::Recharge:
    case LedgerKind::Withdrawal:
        sql = QStringLiteral("SELECT UserID FROM TblAddMoney WHERE FBillNo = ? ORDER BY FID");
        break;
    case LedgerKind::Redemption:
        sql = QStringLiteral("SELECT UserID FROM User_Cash WHERE CashID = ?");
        break;
    case LedgerKind::CountTopUp:
        sql = QStringLiteral("SELECT FUserID FROM TblAddCardCountHistory WHERE FID = ?");
        break;
    case LedgerKind::CountConsumption:
        sql = QStringLiteral(
            "SELECT FUserID FROM TblCardCountSaleHistory WHERE FBillNo = ? ORDER BY FID");
        break;
    case LedgerKind::CardReplacement:
        sql = QStringLiteral("SELECT FUserID FROM TblCardReplace WHERE FID = ?");
        break;
    default:
        return 0;
    }
    // The numbered records are looked up by number; a text that is none finds nothing.
    const bool numbered = kind != LedgerKind::Recharge && kind != LedgerKind::Withdrawal &&
                          kind != LedgerKind::CountConsumption;
    bool isNumber = true;
    const qint64 id = record.trimmed().toLongLong(&isNumber);
    if (numbered && !isNumber)
        return 0;
    const QVariant key = numbered ? QVariant(id) : QVariant(record.trimmed());
    // When several rows share a bill number, ORDER BY FID puts the lowest FID first; 0 is passed
    // to scalar as the fallback.
    return db.scalar(sql, {key}, 0).toLongLong();
}

ReprintTarget ReprintTargetOf(Database &db, qint64 ledgerRow)
{
    ReprintTarget target;
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT FUserID, FKind, FRecord FROM TblMemberLedger WHERE FID = ?"),
                {ledgerRow});
    if (!q.next())
        return target;
    const qint64 member = q.value(0).toLongLong();
    const std::optional<LedgerKind> kind = LedgerKindOfText(q.value(1).toString());
    const QString record = q.value(2).toString();
    // Unknown kinds and opening entries have nothing to reprint, so the target is returned empty.
    if (!kind || *kind == LedgerKind::Opening)
        return target;
    if (*kind == LedgerKind::Checkout || *kind == LedgerKind::RetailCheckout) {
        // The member sale's record is its id, the retail sale's its bill number.
        QSqlQuery sale =
            *kind == LedgerKind::Checkout
                ? db.exec(
                      QStringLiteral("SELECT SaleID FROM S_Sale WHERE SaleID = ? AND UserID = ?"),
                      {record.toLongLong(), member})
                : db.exec(QStringLiteral("SELECT SaleID FROM S_Sale WHERE FBillNo = ? AND "
                                         "UserID = ? ORDER BY SaleID"),
                          {record, member});
        // The sale is taken only when it belongs to the ledger row's member; otherwise no sale id
        // is set.
        if (sale.next())
            target.saleId = sale.value(0).toLongLong();
        return target;
    }
    // A return and a count refund name the sale or bill they took back,
    // which several of them share: the row alone is the operation.
    if (*kind == LedgerKind::Return || *kind == LedgerKind::CountRefund ||
        record.trimmed().isEmpty())
        target.ledgerRows = {ledgerRow};
    else
        target.ledgerRows = LedgerRowsOf(db, member, *kind, record);
    return target;
}
