/*
 * Decides and carries out a member checkout. Checked runs the refusals in a fixed order against
 * what is stored now, and Check passes on only its refusal. Run calls Checked inside one
 * transaction. It then copies the open S_Order lines into an S_Sale row and its S_SaleDetail rows,
 * debits the stored value, and adds points and spending to the member. Only then does it delete
 * the open lines and commit.
 */
#include "sales/Checkout.h"

#include "data/Database.h"
#include "data/Lookups.h"
#include "data/Money.h"
#include "data/PaymentSplit.h"
#include "data/TextRules.h"
#include "members/MemberAccount.h"
#include "sales/AmountDue.h"
#include "sales/PointsRule.h"
#include "sales/SaleLine.h"

namespace
{

// An open line held in memory so its values can still be written once it has been read from
// S_Order.
struct DetailLine {
    QVariant brandId, sortId, daogouId, name, remark;
    double points = 0, quantity = 0;
    Money price, salePrice;
};

} // namespace

QString Checkout::BillChangedMessage()
{
    return QStringLiteral("账单已被修改（可能在其他收银台），请核对后重新结帐！");
}

// Drops the billChanged flag and keeps only the refusal.
std::optional<Refusal> Checkout::Check(const CheckoutRequest &r)
{
    return Checked(r).refusal;
}

CheckoutResult Checkout::Checked(const CheckoutRequest &r)
{
    MemberAccount account(m_db, r.memberId, {LedgerKind::Checkout, QString(), r.adminId, r.now});
    if (!account.exists())
        return Refused<CheckoutResult>(
            QStringLiteral("该会员已不存在（可能已被删除），不能结帐！"));
    // The shop picked must still be on file (another till may have removed it).
    if (MissingStore(m_db, r.storeId))
        return Refused<CheckoutResult>(
            QStringLiteral("没有找到店名为[%1]的店面，请在消费界面重新选择店名！")
                .arg(r.storeName));

    if (const std::optional<Refusal> refusal = TenderRefusal(r.paid))
        return Refused<CheckoutResult>(*refusal);
    // Rounded to the cent, half away from zero: a total of 12.345 is due as 12.35. Every tender
    // check below compares against this due.
    const Money due = AmountDue(r.bill.amount);
    if (!Payable(due))
        return Refused<CheckoutResult>(Money::OutOfRangeMessage(QStringLiteral("应收金额")));

    // The open lines as stored now must be the bill the operator confirmed:
    // another till may have added or removed a line of the same member.
    const OpenBill::Totals now = OpenBill::TotalsOf(m_db, r.memberId);
    // A fresh reading of the open lines is compared with the confirmed totals. billChanged sets
    // this refusal apart from the others.
    if (!OpenBill::SameBill(now, r.bill)) {
        CheckoutResult changed = Refused<CheckoutResult>(BillChangedMessage());
        changed.billChanged = true;
        return changed;
    }
    // Reached only when the confirmed bill also had no lines, because SameBill compares the line
    // counts.
    if (now.lines == 0)
        return Refused<CheckoutResult>(QStringLiteral("该会员没有未结帐的消费项目，不能结帐！"));

    const Money balance = account.balance();
    // With due 80.00 and balance 50.00, a stored value of 60.00 is refused here. A stored value of
    // 50.00 passes both caps, and the paid total must still reach 80.00.
    if (balance < r.paid.storedValue)
        return Refused<CheckoutResult>(QStringLiteral("储值卡内金额不足,请充值!"),
                                       QStringLiteral("edt_Card"));
    if (due < r.paid.storedValue)
        return Refused<CheckoutResult>(CardLimitMessage(NumberText(r.paid.storedValue.toDouble()),
                                                        NumberText(balance.toDouble()),
                                                        due.toString()),
                                       QStringLiteral("edt_Card"));
    if (r.paid.total() < due)
        return Refused<CheckoutResult>(QStringLiteral("收款方式中实收金额必须大于等于应收金额!"),
                                       QStringLiteral("edt_Cash"));

    return {};
}

CheckoutResult Checkout::Run(const CheckoutRequest &r)
{
    // Everything from the checks to the last write is one transaction: a
    // refusal or a failure leaves the database as it was.
    Transaction tx(m_db);
    // Checking inside the transaction makes the writes act on the same state the checks saw.
    CheckoutResult checked = Checked(r);
    if (checked.refusal)
        return checked;

    MemberAccount account(m_db, r.memberId, {LedgerKind::Checkout, QString(), r.adminId, r.now});
    const Money due = AmountDue(r.bill.amount);
    QList<DetailLine> lines;
    // The lines are read in the order they were added, and before the delete at the end.
    QSqlQuery q = m_db.exec(
        QStringLiteral("SELECT BrandID, ProSortID, DaoGouID, ProName, OrderOther, ProJiFen, "
                       "ProPrice, ProSalePrice, ProShuLiang FROM S_Order WHERE UserID = ? "
                       "ORDER BY OrderID"),
        {r.memberId});
    while (q.next()) {
        DetailLine l;
        l.brandId = q.value(0).toLongLong();
        l.sortId = q.value(1).toLongLong();
        l.daogouId = q.value(2).toLongLong();
        l.name = NotNullText(q.value(3).toString());
        l.remark = NotNullText(q.value(4).toString());
        l.points = q.value(5).toDouble();
        l.price = Money::fromVariant(q.value(6));
        l.salePrice = Money::fromVariant(q.value(7));
        l.quantity = q.value(8).toDouble();
        lines << l;
    }
    q.finish();

    const QString at = StampText(r.now);
    // FCashAll is due minus stored value, not the cash handed over: due 80.00, stored value 30.00
    // and cash 100.00 store 50.00 and 30.00.
    const qint64 saleId = m_db.insert(
        QStringLiteral("INSERT INTO S_Sale (UserID, AdminID, StoreID, PriceAll, JiFenAll, "
                       "SaleDate, SaleInputDate, FCashAll, FCardAll) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {r.memberId, r.adminId, r.storeId, r.bill.amount.toVariant(), r.bill.points, at, at,
         (due - r.paid.storedValue).toVariant(), r.paid.storedValue.toVariant()});
    account.setRecord(QString::number(saleId));
    // Returning before the commit leaves the S_Sale row just inserted unkept.
    if (!account.debit(r.paid.storedValue))
        return Refused<CheckoutResult>(QStringLiteral("储值卡内金额不足,请充值!"),
                                       QStringLiteral("edt_Card"));
    for (const DetailLine &l : lines) {
        m_db.exec(QStringLiteral("INSERT INTO S_SaleDetail (UserID, SaleID, BrandID, ProSortID, "
                                 "DaoGouID, ProName, OrderOther, ProJiFen, ProPrice, "
                                 "ProSalePrice, ProShuliang) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                 "?, ?)"),
                  {r.memberId, saleId, l.brandId, l.sortId, l.daogouId, l.name, l.remark,
                   PointsRule::StoredUnitPoints(l.points), l.price.toVariant(),
                   l.salePrice.toVariant(), qint64(SaleLine::RoundTo(l.quantity, 0))});
    }
    account.addPoints(r.bill.points);
    account.addSpending(r.bill.amount);
    // This comes last, so the open lines go only once the sale and its details are written.
    m_db.exec(QStringLiteral("DELETE FROM S_Order WHERE UserID = ?"), {r.memberId});
    tx.commit();

    CheckoutResult done;
    done.markWritten(OperationKind::MemberCheckout, saleId, r.memberId, account.ledgerRows());
    return done;
}
