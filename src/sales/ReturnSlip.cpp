/*
 * Rebuilds the return slips from the rows a return stored, so a reprint shows the same figures.
 * Each function reads one row, fills the heading, the sale's receipt number and the refund lines,
 * then adds the member's lines taken from ledger rows. SaleReturnSlip gets its ledger rows from
 * the caller and takes the operator and time from them. SaleVoidSlip reads the operator and time
 * from the void row itself, and looks up the ledger rows by sale id only when the sale had a
 * member.
 */
#include "sales/ReturnSlip.h"

#include "data/Database.h"
#include "data/LedgerKind.h"
#include "data/Money.h"
#include "data/TextRules.h"
#include "members/OperationSlip.h"
#include "printing/ReceiptLayout.h"
#include "sales/SaleReturn.h"

#include <QSqlQuery>

namespace
{

// The goods' amount and the refund in cash and to the stored value.
void AddRefundLines(Slip &slip, const Money &amount, const QVariant &cash,
                    const QVariant &storedValue)
{
    slip.lines.append({QStringLiteral("退货金额"), amount.toString()});
    slip.lines.append({QStringLiteral("退现金"), Money::fromVariant(cash).toString()});
    slip.lines.append({QStringLiteral("退储值"), Money::fromVariant(storedValue).toString()});
}

// The member's lines of each ledger row.
void AddMemberLines(Database &db, Slip &slip, const QList<qint64> &ledgerRows)
{
    for (const qint64 row : ledgerRows)
        slip.lines += LedgerSlipLines(db, row);
}

} // namespace

Slip SaleReturnSlip(Database &db, qint64 returnLineId, const QList<qint64> &ledgerRows)
{
    Slip slip;
    QSqlQuery q = db.exec(QStringLiteral("SELECT SaleID, ProSalePrice, ProShuliang, ProJiFen, "
                                         "FRefundCash, FRefundCard FROM S_SaleDetail "
                                         "WHERE SaleDetailID = ? AND FReturnFlag = 1"),
                          {returnLineId});
    // Only a negative return line (FReturnFlag 1) matches, so the id of an ordinary sale line
    // gives an empty slip with no heading.
    if (!q.next())
        return slip;
    slip.heading = LedgerKindText(LedgerKind::Return);
    slip.record = ReceiptLayout::receiptNumber(q.value(0).toLongLong());
    // The negative line's price and quantity are both below zero.
    AddRefundLines(slip, SaleReturn::FiguresOf(q.value(1), q.value(2), q.value(3)).amount,
                   q.value(4), q.value(5));
    // The result set is released before LedgerSlip and LedgerSlipLines run their own queries on
    // the same database.
    q.finish();
    // Who and when: the return's ledger row says it.
    const Slip ledger = LedgerSlip(db, ledgerRows);
    slip.operatorName = ledger.operatorName;
    slip.at = ledger.at;
    AddMemberLines(db, slip, ledgerRows);
    return slip;
}

Slip SaleVoidSlip(Database &db, qint64 voidId)
{
    Slip slip;
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT v.FSaleID, v.FAmount, v.FCash, v.FStoredValue, v.FReason, "
                               "a.Admin_Name, v.FDate, s.UserID FROM TblSaleVoid v "
                               "LEFT JOIN admin a ON a.Admin_ID = v.FAdminID "
                               "LEFT JOIN S_Sale s ON s.SaleID = v.FSaleID WHERE v.FID = ?"),
                {voidId});
    if (!q.next())
        return slip;
    const qint64 saleId = q.value(0).toLongLong();
    // UserID comes through the LEFT JOIN on S_Sale, so a missing sale row gives 0, and then no
    // member lines are added.
    const qint64 memberId = q.value(7).toLongLong();
    slip.heading = LedgerKindText(LedgerKind::SaleVoid);
    slip.record = ReceiptLayout::receiptNumber(saleId);
    AddRefundLines(slip, Money::fromVariant(q.value(1)), q.value(2), q.value(3));
    slip.lines.append({QStringLiteral("退货原因"), q.value(4).toString()});
    // Admin_Name is null when the LEFT JOIN finds no operator, which leaves the name empty.
    slip.operatorName = q.value(5).toString().trimmed();
    slip.at = StampTime(q.value(6).toString());
    q.finish();
    if (memberId != 0)
        AddMemberLines(db, slip,
                       LedgerRowsOf(db, memberId, LedgerKind::SaleVoid, QString::number(saleId)));
    return slip;
}
