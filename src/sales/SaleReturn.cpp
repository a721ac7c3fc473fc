/*
 * Takes one member's sale line back. Prepare reads the line, its sale header and the member's
 * points into a Plan. RefundOf decides the cash and stored-value refund from how the sale was
 * paid. Run repeats these checks inside a transaction and then writes in this order: TakeBackLine
 * marks the line, adds a negated copy and in mode "2" moves the stock back; LowerSaleTotals
 * reduces the sale header; TakeBackFromMember changes the member's points, spending and stored
 * value through MemberAccount. Check runs the same reads and writes nothing. A refusal or a points
 * question returns before any write.
 */
#include "sales/SaleReturn.h"

#include "data/Database.h"
#include "data/TextRules.h"
#include "members/MemberAccount.h"
#include "sales/Inventory.h"
#include "sales/PointsRule.h"
#include "sales/SaleLine.h"

#include <algorithm>

using Plan = SaleReturn::Plan;
using Split = SaleReturn::Split;
using Payment = SaleReturn::Payment;

namespace
{

// A negative sale total counts as nothing paid that way, so it neither picks a payment kind nor
// lowers a cap below zero.
Money Positive(Money m)
{
    return m.isNegative() ? Money() : m;
}

// What goes back in cash and to the stored value, or why the request
// cannot say.
std::variant<Split, Refusal> RefundOf(const Plan &plan, const SaleReturn::Request &r)
{
    // Both parts start at zero, which is the refund of a sale paid by neither means
    // (Payment::None).
    Split refund;
    switch (plan.payment) {
    case Payment::Cash:
        refund.cash = plan.amount;
        break;
    case Payment::Card:
        refund.storedValue = plan.amount;
        break;
    case Payment::Mixed:
        // Only a mixed sale needs the operator's split; a cash-only or card-only sale refunds the
        // whole line amount in its one channel.
        if (!r.split)
            return Refusal{QStringLiteral("该笔消费由现金和储值卡共同支付，请先确定退款方式！"),
                           QString()};
        if (const std::optional<Refusal> refused = SaleReturn::CheckSplit(plan, *r.split))
            return *refused;
        refund = *r.split;
        break;
    case Payment::None:
        break;
    }
    return refund;
}

} // namespace

std::variant<Plan, Refusal> SaleReturn::Prepare(qint64 memberId, qint64 saleDetailId)
{
    Database &db = m_db;
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT d.SaleID, d.UserID, d.ProSalePrice, d.ProShuliang, d.ProJiFen, "
                       "d.FReturnFlag, s.PriceAll, s.FCashAll, s.FCardAll "
                       "FROM S_SaleDetail d JOIN S_Sale s ON s.SaleID = d.SaleID "
                       "WHERE d.SaleDetailID = ?"),
        {saleDetailId});
    if (!q.next())
        return Refusal{QStringLiteral("没有找到该销售明细，请重新查询！"), QString()};
    // FReturnFlag is non-zero both on a line already taken back and on a negative return line, so
    // neither can be returned.
    if (q.value(5).toInt() != 0)
        return Refusal{AlreadyReturned, QString()};
    if (q.value(1).toLongLong() != memberId)
        return Refusal{QStringLiteral("该销售明细不属于当前会员，不能退货！"), QString()};
    Plan plan;
    plan.saleId = q.value(0).toLongLong();
    const LineFigures figures = FiguresOf(q.value(2), q.value(3), q.value(4));
    plan.amount = figures.amount;
    plan.points = figures.points;
    // PriceAll drops with each earlier return through LowerSaleTotals, so a line worth more than
    // what is left of the sale is refused.
    if (Money::fromVariant(q.value(6)) < plan.amount)
        return Refusal{AboveSaleTotal, QString()};
    plan.saleCash = Positive(Money::fromVariant(q.value(7)));
    plan.saleStoredValue = Positive(Money::fromVariant(q.value(8)));
    const bool cash = !plan.saleCash.isZero();
    const bool card = !plan.saleStoredValue.isZero();
    // Example: FCashAll 30 and FCardAll 20 give Mixed; 30 and 0 give Cash; both zero or negative
    // give None, and then nothing is refunded.
    plan.payment = cash && card ? Payment::Mixed
                   : cash       ? Payment::Cash
                   : card       ? Payment::Card
                                : Payment::None;
    const QVariant points =
        db.scalar(QStringLiteral("SELECT User_Num FROM User_Info WHERE User_ID = ?"), {memberId});
    // An invalid value is taken to mean that the member row is gone.
    if (!points.isValid())
        return Refusal{QStringLiteral("该会员已不存在（可能已被删除），不能退货！"), QString()};
    plan.memberPoints = points.toDouble();
    return plan;
}

Tender SaleReturn::Plan::offeredRefund() const
{
    // Stored value is offered first, up to what the sale paid that way, and cash makes up the
    // rest: amount 50 with sale stored value 20 offers 30 cash and 20 stored value; amount 15
    // offers 0 and 15.
    const Money storedValue = std::min(amount, saleStoredValue);
    return {amount - storedValue, storedValue};
}

QString SaleReturn::PointsBelowZeroQuestion(double pointsAfter)
{
    return QStringLiteral("退货后会员积分将为 %1，是否继续?").arg(NumberText(pointsAfter));
}

QString SaleReturn::DoneMessage(const Result &result)
{
    QString text = QStringLiteral("退货成功!\n退现金：%1\n退储值：%2\n退货后积分：%3")
                       .arg(result.refund.cash.toString(), result.refund.storedValue.toString(),
                            NumberText(result.points.after));
    // The balance line appears only when stored value went back, because only then does
    // TakeBackFromMember set a balance.
    if (result.balance)
        text += QStringLiteral("\n退货后储值金额：%1").arg(result.balance->after.toString());
    return text;
}

std::optional<Refusal> SaleReturn::CheckSplit(const Plan &plan, const Split &s)
{
    const QString cashBox = QStringLiteral("edt_Cash");
    const QString cardBox = QStringLiteral("edt_Card");
    // The checks run in this order and the first failure wins. The two sum checks together require
    // cash plus stored value to equal the amount exactly. Example with amount 50, sale cash 30 and
    // sale stored value 20: 30/20 passes, 40/10 fails the sale-cash cap, and 20/20 fails the sum
    // being too small.
    if (plan.amount < s.cash)
        return Refusal{QStringLiteral("录入的现金金额不能大于应退金额!"), cashBox};
    if (plan.amount < s.storedValue)
        return Refusal{QStringLiteral("录入的储值卡金额不能大于应退金额!"), cashBox};
    if (plan.saleCash < s.cash)
        return Refusal{QStringLiteral("录入的现金金额不能大于实际退货现金金额!"), cashBox};
    // Stored value that was never paid in is never paid back.
    if (plan.saleStoredValue < s.storedValue)
        return Refusal{QStringLiteral("录入的储值卡金额不能大于实际退货储值卡金额!"), cardBox};
    if (plan.amount < s.cash + s.storedValue)
        return Refusal{QStringLiteral("录入的现金金额、储值卡金额之和不能大于应退金额!"), cardBox};
    if (s.cash + s.storedValue < plan.amount)
        return Refusal{QStringLiteral("录入的现金金额、储值卡金额之和不能小于应退金额!"), cardBox};
    if (s.cash.isNegative() || s.storedValue.isNegative())
        return Refusal{QStringLiteral("退款金额不能为负数!"), cashBox};
    return std::nullopt;
}

std::optional<Refusal> SaleReturn::Check(const Request &r)
{
    // Only Prepare and RefundOf run here; the question about points below zero is left to Run.
    const std::variant<Plan, Refusal> prepared = Prepare(r.memberId, r.saleDetailId);
    if (const auto *refusal = std::get_if<Refusal>(&prepared))
        return *refusal;
    const std::variant<Split, Refusal> refund = RefundOf(std::get<Plan>(prepared), r);
    if (const auto *refusal = std::get_if<Refusal>(&refund))
        return *refusal;
    return std::nullopt;
}

SaleReturn::Result SaleReturn::Run(const Request &r)
{
    Database &db = m_db;
    Transaction tx(db);
    // Prepare runs again inside the transaction, so the writes follow the rows as they stand now,
    // not as Check saw them.
    const std::variant<Plan, Refusal> prepared = Prepare(r.memberId, r.saleDetailId);
    if (const auto *refusal = std::get_if<Refusal>(&prepared))
        return Refused<Result>(*refusal);
    const Plan plan = std::get<Plan>(prepared);
    // The points as stored now: below zero only as far as the operator agreed.
    if (const std::optional<double> toConfirm =
            PointsToConfirm(plan.pointsAfter(), r.pointsConfirmed)) {
        Result ask;
        ask.pointsToConfirm = toConfirm;
        return ask;
    }
    const std::variant<Split, Refusal> refunded = RefundOf(plan, r);
    if (const auto *refusal = std::get_if<Refusal>(&refunded))
        return Refused<Result>(*refusal);
    const Split refund = std::get<Split>(refunded); // what goes back in cash and to the card

    Result result;
    const std::optional<qint64> returnLineId =
        TakeBackLine(db, r.saleDetailId, {refund, r.adminId, r.now});
    // The flag update touches no row when another return marked the line first, so this request is
    // refused as already returned.
    if (!returnLineId)
        return Refused<Result>(AlreadyReturned);
    // The sale header drops by the line's amount and points, and each payment total drops by the
    // part refunded through it.
    LowerSaleTotals(db, plan.saleId, {plan.amount, plan.points}, refund);
    MemberAccount account(db, r.memberId,
                          {LedgerKind::Return, QString::number(plan.saleId), r.adminId, r.now});
    // A mixed sale lowers spending by the split's total, which CheckSplit held equal to the line
    // amount; only the stored-value part is credited back to the member.
    const MemberChanges changed = TakeBackFromMember(
        account, plan.points, plan.payment == Payment::Mixed ? refund.total() : plan.amount,
        refund.storedValue);
    tx.commit();
    result.points = changed.points;
    result.balance = changed.balance;
    result.refund = refund;
    result.markWritten(OperationKind::SaleReturn, *returnLineId, r.memberId, account.ledgerRows());
    return result;
}

SaleReturn::LineFigures SaleReturn::FiguresOf(const QVariant &salePrice, const QVariant &quantity,
                                              const QVariant &unitPoints)
{
    // On a negative return line the price and the quantity are both negative, so the amount comes
    // out positive: -12.50 × -2 gives 25.00.
    return {Money::fromDouble(salePrice.toDouble() * quantity.toDouble()),
            PointsRule::LinePoints(unitPoints.toDouble(), quantity.toLongLong())};
}

std::optional<qint64> SaleReturn::TakeBackLine(Database &db, qint64 saleDetailId,
                                               const Refund &refund)
{
    // Marking the line is what a second return of it can never do again.
    if (db.update(QStringLiteral("UPDATE S_SaleDetail SET FReturnFlag = 1 "
                                 "WHERE SaleDetailID = ? AND FReturnFlag = 0"),
                  {saleDetailId}) != 1)
        return std::nullopt;
    QSqlQuery line = db.exec(
        QStringLiteral("SELECT SaleID, BrandID, ProSortID, DaoGouID, ProName, ProPrice, ProJiFen, "
                       "ProShuliang, FTiaoID, OrderOther, ProSalePrice, UserID FROM S_SaleDetail "
                       "WHERE SaleDetailID = ?"),
        {saleDetailId});
    // The row was just updated in this transaction, so it is there to read.
    line.next();
    const qint64 quantity = line.value(7).toLongLong();
    const Money salePrice = Money::fromVariant(line.value(10));
    const qint64 tiaoId = line.value(8).toLongLong();
    // The copy keeps the original's SaleID, UserID, brand, category, guide and remark. It negates
    // the list price, discounted price, points and quantity, and records the refund parts, the
    // time and the operator.
    const qint64 returnLineId = db.insert(
        QStringLiteral("INSERT INTO S_SaleDetail (SaleID, BrandID, ProSortID, UserID, DaoGouID, "
                       "ProName, ProPrice, ProSalePrice, ProJiFen, ProShuliang, FReturnFlag, "
                       "OrderOther, FRefundCash, FRefundCard, FReturnDate, FReturnAdminID) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?)"),
        {line.value(0), line.value(1), line.value(2), line.value(11), line.value(3), line.value(4),
         (-Money::fromVariant(line.value(5))).toVariant(), (-salePrice).toVariant(),
         -line.value(6).toDouble(), -quantity, line.value(9), refund.tender.cash.toVariant(),
         refund.tender.storedValue.toVariant(), NotNullText(StampText(refund.at)), refund.adminId});
    line.finish();

    const QString mode =
        db.scalar(QStringLiteral("SELECT SaoMaYes FROM DataSeting LIMIT 1")).toString().trimmed();
    // Only mode "2" keeps stock totals, and only a line carrying an FTiaoID has stock to move
    // back, by its original quantity and amount.
    if (mode == QLatin1String("2") && tiaoId != 0)
        Inventory::Move(db, tiaoId, quantity, SaleLine::LineAmount(salePrice, quantity),
                        Inventory::Direction::Back);
    return returnLineId;
}

void SaleReturn::LowerSaleTotals(Database &db, qint64 saleId, const LineFigures &taken,
                                 const Tender &refund)
{
    db.exec(QStringLiteral("UPDATE S_Sale SET PriceAll = PriceAll - ?, JiFenAll = JiFenAll - ?, "
                           "FCashAll = FCashAll - ?, FCardAll = FCardAll - ? WHERE SaleID = ?"),
            {taken.amount.toVariant(), taken.points, refund.cash.toVariant(),
             refund.storedValue.toVariant(), saleId});
}

SaleReturn::MemberChanges SaleReturn::TakeBackFromMember(MemberAccount &account, double points,
                                                         Money spending, Money storedValue)
{
    MemberChanges changes;
    // Points and spending go down; the balance is credited and reported only for a stored-value
    // refund, so a cash-only return leaves Result.balance empty.
    changes.points = account.addPoints(-points);
    account.addSpending(-spending);
    if (!storedValue.isZero())
        changes.balance = account.credit(storedValue);
    return changes;
}

std::optional<double> SaleReturn::PointsToConfirm(double pointsAfter,
                                                  std::optional<double> confirmed)
{
    // Example: points after -5 with nothing confirmed asks; confirmed -8 accepts -5; confirmed -3
    // asks again because the points fell further after the operator agreed.
    if (pointsAfter < 0 && (!confirmed || pointsAfter < *confirmed))
        return pointsAfter;
    return std::nullopt;
}

QuerySource SaleReturn::History(qint64 memberId)
{
    const QString columns = QStringLiteral(
        "Select SaleDetailID as 序号, User_Name as 姓名, SaleDate as 消费日期,  ProName as 产品名, "
        "ProPrice as 单价, ProSalePrice as 折扣价, ProShuLiang as 数量, ProJiFen as 积分, "
        "BrandName as 品牌, ProSortName as 类别,   DaoGouName as 销售员, User_ID as 顾客编号, "
        "OrderOther as 备注 From SaleView ");
    if (memberId < 0)
        return {columns + QStringLiteral("where SaleID = -1 "), {}};
    // FReturnFlag 0 leaves out both lines already taken back and the negative return lines.
    return {columns + QStringLiteral("where UserID = ? and FReturnFlag = 0 order by SaleDetailID"),
            {memberId}};
}

QuerySource SaleReturn::ReturnedLinesExport()
{
    // FReturnFlag 1 matches both a marked original and its negative copy. Abs of the quantity
    // keeps each row's total signed like its discounted price: -12.50 × Abs(-2) gives -25.00.
    return {QStringLiteral("Select User_Name as 姓名, SaleDate as 销售日期,  ProName as 产品名, "
                           "BrandName as 品牌,  ProSortName as 类别,  ProPrice as 单价, "
                           "ProSalePrice as 折扣价, ProShuliang as 数量, (ProSalePrice * "
                           "Abs(ProShuliang)) as 合计金额, (ProJiFen * Abs(ProShuliang)) as "
                           "积分, DaogouName as 销售员, OrderOther as 备注 From SaleView where "
                           "FReturnFlag = 1 order by SaleDetailID"),
            {}};
}
