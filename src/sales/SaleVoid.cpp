/*
 * Takes back a whole sale by applying SaleReturn's line-return writes to every line still
 * unreturned. Prepare reads the sale, its unreturned lines and the member's points into a Plan.
 * Checked adds the operator's right and the reason around Prepare, and Check passes on only its
 * refusal. Run repeats Checked inside one transaction and may stop to ask about points below zero.
 * It then writes the void row, each line's take-back, the lowered sale totals and the member's
 * changes, and commits. RefundByLine splits the refund across the lines so the negative lines add
 * up to the sale's refund.
 */
#include "sales/SaleVoid.h"

#include "context/Session.h"
#include "data/Database.h"
#include "data/TextRules.h"
#include "sales/SaleReturn.h"

#include <algorithm>

using Plan = SaleVoid::Plan;

namespace
{

// Clamps a negative amount to zero, so a negative total or line amount never produces a negative
// refund share.
Money Positive(Money m)
{
    return m.isNegative() ? Money() : m;
}

// The operator's right as stored: the administrator rule of the login
// applied to the group the admin table holds now (an operator removed
// meanwhile has none).
std::optional<Refusal> RightRefusal(Database &db, qint64 adminId)
{
    LoginValues stored;
    stored.MyAdminGroup =
        db.scalar(QStringLiteral("SELECT Admin_Group FROM admin WHERE Admin_ID = ?"), {adminId})
            .toString();
    return AdministratorRefusal(stored);
}

// The refund of each line: back to the stored value first, up to what the
// sale still holds of it, then cash up to what it holds of that; the last
// line takes what is left of both, so that the lines add up to the refund
// exactly.
QList<Tender> RefundByLine(const QList<Plan::Line> &lines, const Tender &refund)
{
    QList<Tender> split;
    Tender left = refund;
    // Example: line amounts 30, 20 and 50 with a refund of 40 cash and 60 stored value. The first
    // line gets 30 stored and 0 cash, and the second 20 stored and 0 cash. That leaves 40 cash and
    // 10 stored value for the last line, 50 in all.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        Tender line;
        // The last line absorbs whatever the earlier lines left, so the per-line refunds sum to
        // the refund exactly even when that differs from the last line's own amount.
        if (i + 1 == lines.size()) {
            line = left;
        } else {
            const Money amount = Positive(lines.at(i).amount);
            line.storedValue = std::min(amount, left.storedValue);
            // Cash covers only what stored value did not, and never more than the cash not yet
            // assigned to a line.
            line.cash = std::min(amount - line.storedValue, left.cash);
        }
        left.cash = left.cash - line.cash;
        left.storedValue = left.storedValue - line.storedValue;
        split << line;
    }
    return split;
}

} // namespace

std::optional<Refusal> SaleVoid::CheckReason(const QString &reason)
{
    // Both checks use the cleaned text, so a reason that cleans to nothing counts as missing. The
    // 100 limit is compared with the cleaned text's QString size.
    const QString text = CleanText(reason);
    if (text.isEmpty())
        return Refusal{ReasonMissing, ReasonBox};
    if (text.size() > ReasonMaxLength)
        return Refusal{ReasonTooLong, ReasonBox};
    return std::nullopt;
}

QString SaleVoid::DoneMessage(const Result &result)
{
    QString text = QStringLiteral("整单退货成功!\n退货金额：%1\n退现金：%2\n退储值：%3")
                       .arg(result.amount.toString(), result.refund.cash.toString(),
                            result.refund.storedValue.toString());
    // A walk-in's void has no points or balance, so its message shows only the amount and the two
    // refund parts.
    if (result.points)
        text += QStringLiteral("\n退货后积分：%1").arg(NumberText(result.points->after));
    if (result.balance)
        text += QStringLiteral("\n退货后储值金额：%1").arg(result.balance->after.toString());
    return text;
}

std::optional<qint64> SaleVoid::SaleOfLine(qint64 saleDetailId)
{
    const QVariant sale = m_db.scalar(
        QStringLiteral("SELECT SaleID FROM S_SaleDetail WHERE SaleDetailID = ?"), {saleDetailId});
    // An invalid value from the lookup means no row matched, so the line is gone.
    if (!sale.isValid())
        return std::nullopt;
    return sale.toLongLong();
}

std::variant<Plan, Refusal> SaleVoid::Prepare(qint64 saleId)
{
    Database &db = m_db;
    QSqlQuery sale = db.exec(
        QStringLiteral("SELECT UserID, FCashAll, FCardAll FROM S_Sale WHERE SaleID = ?"), {saleId});
    if (!sale.next())
        return Refusal{SaleGone, QString()};
    Plan plan;
    plan.saleId = saleId;
    plan.memberId = sale.value(0).toLongLong();
    // The refund is what the sale's cash and stored-value totals hold now, which is what is still
    // owed after earlier returns. Negative totals count as zero.
    plan.refund = {Positive(Money::fromVariant(sale.value(1))),
                   Positive(Money::fromVariant(sale.value(2)))};
    // Releases the sale's result set before the next queries run.
    sale.finish();
    // The refusals come in this order: gone, already voided, nothing left, member gone.
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM TblSaleVoid WHERE FSaleID = ?"), {saleId})
            .toLongLong() != 0)
        return Refusal{AlreadyVoided, QString()};

    QSqlQuery lines = db.exec(QStringLiteral("SELECT SaleDetailID, ProSalePrice, ProShuliang, "
                                             "ProJiFen FROM S_SaleDetail WHERE SaleID = ? AND "
                                             "FReturnFlag = 0 ORDER BY SaleDetailID"),
                              {saleId});
    // Only lines with FReturnFlag 0 are summed. Each line's figures come from
    // SaleReturn::FiguresOf, as a line return takes them back, so a void after partial returns
    // takes back only the rest.
    while (lines.next()) {
        const SaleReturn::LineFigures figures =
            SaleReturn::FiguresOf(lines.value(1), lines.value(2), lines.value(3));
        plan.lines << Plan::Line{lines.value(0).toLongLong(), figures.amount};
        plan.amount = plan.amount + figures.amount;
        plan.points += figures.points;
    }
    lines.finish();
    if (plan.lines.isEmpty())
        return Refusal{NothingLeft, QString()};

    // A member's sale needs the member row to exist. A walk-in's sale (memberId 0) leaves
    // memberPoints empty, which makes Run skip the points question.
    if (plan.memberId != 0) {
        const QVariant points = db.scalar(
            QStringLiteral("SELECT User_Num FROM User_Info WHERE User_ID = ?"), {plan.memberId});
        if (!points.isValid())
            return Refusal{QStringLiteral("该会员已不存在（可能已被删除），不能退货！"), QString()};
        plan.memberPoints = points.toDouble();
    } else if (!plan.refund.storedValue.isZero()) {
        // No card to pay the stored value back to.
        return Refusal{QStringLiteral("该单据没有会员，不能退回储值卡金额！"), QString()};
    }
    return plan;
}

std::variant<Plan, Refusal> SaleVoid::Checked(const Request &r)
{
    // This order decides which message the window shows first: the operator's right, then the
    // sale, then the reason. The plan is kept and returned when nothing refuses.
    if (const std::optional<Refusal> refused = RightRefusal(m_db, r.adminId))
        return *refused;
    std::variant<Plan, Refusal> prepared = Prepare(r.saleId);
    if (std::holds_alternative<Refusal>(prepared))
        return prepared;
    if (const std::optional<Refusal> refused = CheckReason(r.reason))
        return *refused;
    return prepared;
}

std::optional<Refusal> SaleVoid::Check(const Request &r)
{
    const std::variant<Plan, Refusal> checked = Checked(r);
    if (const auto *refusal = std::get_if<Refusal>(&checked))
        return *refusal;
    return std::nullopt;
}

SaleVoid::Result SaleVoid::Run(const Request &r)
{
    Database &db = m_db;
    // Checked runs inside the transaction, so the plan reflects what is stored when writing rather
    // than what an earlier Check saw.
    Transaction tx(db);
    const std::variant<Plan, Refusal> checked = Checked(r);
    if (const auto *refusal = std::get_if<Refusal>(&checked))
        return Refused<Result>(*refusal);
    const Plan plan = std::get<Plan>(checked);
    // The points as stored now: below zero only as far as the operator agreed.
    if (const std::optional<double> after = plan.pointsAfter()) {
        // Returning here, before any write or commit, yields a Result with only pointsToConfirm
        // set. The agreed figure comes back in through Request::pointsConfirmed.
        if (const std::optional<double> toConfirm =
                SaleReturn::PointsToConfirm(*after, r.pointsConfirmed)) {
            Result ask;
            ask.pointsToConfirm = toConfirm;
            return ask;
        }
    }

    // The void's row first: the database itself keeps a sale from being
    // voided twice.
    const qint64 voidId = db.insert(
        QStringLiteral("INSERT INTO TblSaleVoid (FSaleID, FReason, FAdminID, FDate, FAmount, "
                       "FPoints, FCash, FStoredValue) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {plan.saleId, CleanText(r.reason), r.adminId, StampText(r.now), plan.amount.toVariant(),
         plan.points, plan.refund.cash.toVariant(), plan.refund.storedValue.toVariant()});
    const QList<Tender> refunds = RefundByLine(plan.lines, plan.refund);
    for (qsizetype i = 0; i < plan.lines.size(); ++i) {
        // If another till returned a line after Checked, TakeBackLine writes nothing for it. The
        // refusal is returned before commit, so the void row and the lines written so far are not
        // committed.
        if (!SaleReturn::TakeBackLine(db, plan.lines.at(i).id, {refunds.at(i), r.adminId, r.now}))
            return Refused<Result>(SaleReturn::AlreadyReturned);
    }
    // The sale's totals drop once, by the summed amount, points and whole refund, not line by
    // line.
    SaleReturn::LowerSaleTotals(db, plan.saleId, {plan.amount, plan.points}, plan.refund);

    Result result;
    QList<qint64> ledgerRows;
    if (plan.memberId != 0) {
        // One account object carries every change under the SaleVoid ledger kind, with the sale id
        // as text as its reference.
        MemberAccount account(
            db, plan.memberId,
            {LedgerKind::SaleVoid, QString::number(plan.saleId), r.adminId, r.now});
        const SaleReturn::MemberChanges changed = SaleReturn::TakeBackFromMember(
            account, plan.points, plan.amount, plan.refund.storedValue);
        result.points = changed.points;
        result.balance = changed.balance;
        ledgerRows = account.ledgerRows();
    }
    // The result is filled after commit. markWritten records the void row, the member (0 for a
    // walk-in) and the ledger rows.
    tx.commit();
    result.saleId = plan.saleId;
    result.amount = plan.amount;
    result.refund = plan.refund;
    result.markWritten(OperationKind::SaleVoid, voidId, plan.memberId, ledgerRows);
    return result;
}
