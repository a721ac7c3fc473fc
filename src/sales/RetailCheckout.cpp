/*
 * Books a retail bill. Checked validates a checkout request against the stored bill and the
 * member's account, Check exposes only its refusal, and Run repeats those checks inside one
 * transaction before writing anything. Run inserts the S_Sale head, moves stock for inventory-mode
 * lines, debits the stored value, copies each S_Order line into S_SaleDetail and, for members,
 * adds points and spending before committing. Both Checked and Run build a MemberAccount keyed to
 * the bill's S_Sale number, and Run reports that account's ledger rows together with the sale id.
 */
#include "sales/RetailCheckout.h"

#include "data/Database.h"
#include "data/Lookups.h"
#include "data/PaymentSplit.h"
#include "data/TextRules.h"
#include "members/MemberAccount.h"
#include "sales/AmountDue.h"
#include "sales/Checkout.h"
#include "sales/Inventory.h"
#include "sales/PointsRule.h"
#include "sales/SaleLine.h"

#include <cmath>

namespace
{

// A refusal nothing in the payment dialog can mend: the bill is booked or
// changed elsewhere.
RetailCheckoutResult RefuseAndClose(const QString &message)
{
    // closeDialog tells the screen that retrying in the dialog cannot help.
    auto r = Refused<RetailCheckoutResult>(message);
    r.closeDialog = true;
    return r;
}

// One line of the bill as it becomes a sale line.
struct BillLine {
    QVariant brandId, sortId, daoGouId, name, remark, tiaoId;
    double points = 0;
    Money price, salePrice;
    qint64 quantity = 0;
};

QList<BillLine> LinesOf(Database &db, const QString &billNo)
{
    // Lines come back in OrderID order, the order they were added, and become detail rows in that
    // order.
    QList<BillLine> lines;
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT BrandID, ProSortID, DaoGouID, ProName, OrderOther, ProJiFen, "
                       "ProPrice, ProSalePrice, ProShuLiang, FTiaoID FROM S_Order "
                       "WHERE FBillNo = ? ORDER BY OrderID"),
        {billNo});
    while (q.next()) {
        BillLine l;
        l.brandId = q.value(0).toLongLong();
        l.sortId = q.value(1).toLongLong();
        l.daoGouId = q.value(2).toLongLong();
        l.name = NotNullText(q.value(3).toString());
        l.remark = NotNullText(q.value(4).toString());
        l.points = q.value(5).toDouble();
        l.price = Money::fromVariant(q.value(6));
        l.salePrice = Money::fromVariant(q.value(7));
        // Quantity is rounded to a whole number, as in TotalsOf, so the line counts match the
        // bill's pieces.
        l.quantity = std::llround(q.value(8).toDouble());
        l.tiaoId = q.value(9).toLongLong();
        lines << l;
    }
    return lines;
}

// The customer of a walk-in sale: the one member whose name (mode "2") or
// card (mode "3") is the walk-in number, else none (0).
qint64 WalkInCustomer(Database &db, RetailMode mode, const QString &walkInNo)
{
    // Mode "3" matches the walk-in number against cards and mode "2" against names. LIMIT 2 is
    // just enough to tell one match from several, and several count as none.
    const QString column =
        mode == RetailMode::Host ? QStringLiteral("User_Card") : QStringLiteral("User_Name");
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT User_ID FROM User_Info WHERE %1 = ? LIMIT 2").arg(column),
                {walkInNo});
    if (!q.next())
        return 0;
    const qint64 id = q.value(0).toLongLong();
    return q.next() ? 0 : id;
}

bool SameBill(const RetailTotals &a, const RetailTotals &b)
{
    // Points go through SamePoints; everything else must match exactly. Example: a line removed on
    // another screen lowers lines and pieces, so the checkout is refused and the dialog closes.
    return a.lines == b.lines && a.pieces == b.pieces && a.amount == b.amount &&
           PointsRule::SamePoints(a.points, b.points);
}

} // namespace

QString RetailCheckout::AlreadyBookedMessage()
{
    return QStringLiteral("该单据已经结帐，不能重复结帐！");
}

QString RetailCheckout::LowBalanceMessage(RetailMode mode)
{
    return mode == RetailMode::Host ? QStringLiteral("储值卡内余额不足，请充值!")
                                    : QStringLiteral("对不起,储值卡内余额不足,请充值!");
}

QString RetailCheckout::SuccessMessage()
{
    return QStringLiteral("收款结帐成功，请刷卡，操作下一位客户!");
}

bool RetailCheckout::AutoPrint(Database &db)
{
    // Auto print is on only when the first row holds exactly 1; with no row the default 0 leaves
    // it off.
    return db.scalar(QStringLiteral("SELECT FAutoPrint FROM TblPrintSet LIMIT 1"), {}, 0).toInt() ==
           1;
}

RetailCheckoutResult RetailCheckout::Checked(const RetailCheckoutRequest &r)
{
    // Refusal order: booked, store, customer, tender, stored value for a walk-in, bill changed,
    // empty bill, due amount out of range, card balance and card limit, total tendered.
    if (RetailBill::IsBooked(m_db, r.billNo))
        return RefuseAndClose(AlreadyBookedMessage());
    if (const std::optional<Refusal> missing = MissingStore(m_db, r.storeId))
        return Refused<RetailCheckoutResult>(missing->message);

    MemberAccount account(
        m_db, r.memberId,
        {LedgerKind::RetailCheckout, RetailBill::SaleBillNo(r.billNo), r.adminId, r.now});
    RetailCheckoutResult checked;
    if (r.walkIn) {
        if (r.walkInNo.trimmed().isEmpty())
            return Refused<RetailCheckoutResult>(QStringLiteral("没有散客零售号，不能结帐！"));
        // A walk-in number matching no single member books the sale to customer 0.
        checked.customerId = WalkInCustomer(m_db, r.mode, r.walkInNo);
    } else {
        if (r.memberId <= 0 || !account.exists())
            return Refused<RetailCheckoutResult>(
                QStringLiteral("该会员已不存在（可能已被删除），不能结帐！"));
        checked.customerId = r.memberId;
    }

    if (const std::optional<Refusal> refusal = TenderRefusal(r.paid))
        return Refused<RetailCheckoutResult>(*refusal);
    if (r.walkIn && !r.paid.storedValue.isZero())
        return Refused<RetailCheckoutResult>(QStringLiteral("散客零售不能使用储值卡付款!"),
                                             QStringLiteral("edt_Card"));

    // The bill as stored now must be the bill the operator confirmed.
    const RetailTotals bill = RetailBill::TotalsOf(m_db, r.billNo);
    if (!SameBill(bill, r.shown))
        return RefuseAndClose(Checkout::BillChangedMessage());
    if (bill.lines == 0)
        return Refused<RetailCheckoutResult>(QStringLiteral("该单据没有购买产品，不能结帐！"));
    // The retail bill is due to the ten-thousandth: its lines are rounded to
    // the shop's decimals already.
    const Money due = bill.amount;
    if (!Payable(due))
        return Refused<RetailCheckoutResult>(Money::OutOfRangeMessage(QStringLiteral("应收金额")));

    if (!r.walkIn) {
        const Money balance = account.balance();
        // The card part faces two limits: the balance and the amount due. Example: balance 50, due
        // 30 and card 40 pass the first test and are refused by the second.
        if (balance < r.paid.storedValue)
            return Refused<RetailCheckoutResult>(LowBalanceMessage(r.mode),
                                                 QStringLiteral("edt_Card"));
        if (due < r.paid.storedValue)
            return Refused<RetailCheckoutResult>(
                CardLimitMessage(NumberText(r.paid.storedValue.toDouble()),
                                 NumberText(balance.toDouble()), NumberText(due.toDouble())),
                QStringLiteral("edt_Card"));
    }
    // Over-payment is allowed; the surplus over the due amount is change.
    if (r.paid.total() < due)
        return Refused<RetailCheckoutResult>(
            QStringLiteral("收款方式中实收金额必须大于等于应收金额!"), QStringLiteral("edt_Cash"));

    return checked;
}

std::optional<Refusal> RetailCheckout::Check(const RetailCheckoutRequest &r)
{
    return Checked(r).refusal;
}

RetailCheckoutResult RetailCheckout::Run(const RetailCheckoutRequest &r)
{
    // From the first check to the last write one transaction: a refusal or
    // a failure leaves the database as it was, and a second confirmation of
    // the same bill finds it booked.
    Transaction tx(m_db);
    // Checked runs inside the transaction, so Run refuses exactly as Check does, and it writes the
    // bill it checked.
    const RetailCheckoutResult checked = Checked(r);
    if (checked.refusal)
        return checked;
    const qint64 customerId = checked.customerId;
    const RetailTotals bill = RetailBill::TotalsOf(m_db, r.billNo);
    const Money due = bill.amount;
    MemberAccount account(
        m_db, r.memberId,
        {LedgerKind::RetailCheckout, RetailBill::SaleBillNo(r.billNo), r.adminId, r.now});

    const QList<BillLine> lines = LinesOf(m_db, r.billNo);
    const QString at = StampText(r.now);
    // The cash kept is what the card did not pay: change given back is no
    // takings.
    const qint64 saleId = m_db.insert(
        QStringLiteral("INSERT INTO S_Sale (UserID, AdminID, StoreID, PriceAll, JiFenAll, "
                       "SaleDate, SaleInputDate, NumAll, FBillNo, FCashAll, FCardAll) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {customerId, r.adminId, r.storeId, bill.amount.toVariant(), bill.points, at, at,
         bill.pieces, RetailBill::SaleBillNo(r.billNo), (due - r.paid.storedValue).toVariant(),
         r.paid.storedValue.toVariant()});

    // The external inventory's product ids are no items of ours: only the
    // inventory front end moves stock.
    if (r.mode == RetailMode::Inventory) {
        // Each line's stock move carries the line amount of its rounded sale price times its
        // quantity.
        for (const BillLine &l : lines)
            Inventory::Move(m_db, l.tiaoId.toLongLong(), l.quantity,
                            SaleLine::LineAmount(l.salePrice, l.quantity),
                            Inventory::Direction::Out);
    }
    // The debit can still fail after Checked compared the balance. That refusal returns before
    // commit(), so the sale head and stock moves are not committed.
    if (!r.walkIn && !r.paid.storedValue.isZero() && !account.debit(r.paid.storedValue))
        return Refused<RetailCheckoutResult>(LowBalanceMessage(r.mode), QStringLiteral("edt_Card"));
    for (const BillLine &l : lines) {
        // UserID here is the booked customer, unlike the 0 stored on the S_Order line.
        m_db.exec(QStringLiteral("INSERT INTO S_SaleDetail (UserID, SaleID, BrandID, ProSortID, "
                                 "DaoGouID, ProName, OrderOther, ProJiFen, ProPrice, "
                                 "ProSalePrice, ProShuliang, FTiaoID) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {customerId, saleId, l.brandId, l.sortId, l.daoGouId, l.name, l.remark, l.points,
                   l.price.toVariant(), l.salePrice.toVariant(), l.quantity, l.tiaoId});
    }
    if (!r.walkIn) {
        // Points and spending use the stored bill totals, not the amounts tendered.
        account.addPoints(bill.points);
        account.addSpending(bill.amount);
    }
    tx.commit();

    RetailCheckoutResult done;
    // A walk-in sale changes no member's account.
    done.markWritten(OperationKind::RetailCheckout, saleId, r.walkIn ? 0 : r.memberId,
                     account.ledgerRows());
    done.customerId = customerId;
    return done;
}
