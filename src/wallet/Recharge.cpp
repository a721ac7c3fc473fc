#include "wallet/Recharge.h"

#include "data/Database.h"
#include "data/Lookups.h"
#include "data/TextRules.h"

namespace
{

const QString AmountBox = QStringLiteral("edt_AddMoney");
const QString CardBox = QStringLiteral("edt_CardNo");

RechargeAmount RefusedAmount(const QString &message)
{
    return Refused<RechargeAmount>(message, AmountBox);
}

// The grid's columns; the view keeps records whose member or store is gone.
const QString HistoryColumns = QStringLiteral(
    "SELECT FBillNo AS 单据号, User_Card AS 卡号, User_Name AS 姓名, FAddMoney AS 充值金额, "
    "FBeforeMoney AS 充值前金额, FAfterMoney AS 充值后金额, FDate AS 充值日期, "
    "StoreName AS 门店, FMaker AS 操作人 FROM AddMoneyView ");
// Newest first; records of the same second in the order they were written.
const QString NewestFirst = QStringLiteral("ORDER BY FDate DESC, FID DESC");

} // namespace

QString Recharge::BillNo(const QDate &date, qint64 rows)
{
    return date.toString(QStringLiteral("yyyyMMdd")) + QString::number(rows + 1);
}

QString Recharge::NextBillNo(Database &db, const QDate &date)
{
    return BillNo(
        date, db.scalar(QStringLiteral("SELECT COUNT(*) FROM TblAddMoney"), {}, 0).toLongLong());
}

CardMessages Recharge::CardLookup()
{
    return {QStringLiteral("卡号不能为空,请输入卡号!"),
            QStringLiteral("录入的卡号不正确或不存在，请重新录入!"), CardBox};
}

QuerySource Recharge::History()
{
    return {HistoryColumns + NewestFirst, {}};
}

QuerySource Recharge::CardHistory(const QString &card)
{
    return {HistoryColumns + QStringLiteral("WHERE User_Card = ? ") + NewestFirst, {card}};
}

bool Recharge::IsAmountText(const QString &text)
{
    for (const QChar c : text) {
        if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && c != QLatin1Char('-') &&
            c != QLatin1Char('.'))
            return false;
    }
    return true;
}

RechargeAmount Recharge::CheckEntry(const RechargeTexts &typed)
{
    if (typed.memberId == 0)
        return Refused<RechargeAmount>(QStringLiteral("请先刷卡!"), CardBox);
    // An empty box is refused before the store, any other text after it.
    // (The list is empty when the operator's store is not on file.)
    if (!typed.amount.trimmed().isEmpty() && !typed.storeId)
        return Refused<RechargeAmount>(QStringLiteral("请指定门店!"));
    return ParseAmount(typed.amount);
}

RechargeAmount Recharge::ParseAmount(const QString &typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return RefusedAmount(QStringLiteral("请输入充值金额!"));
    if (text.size() > MaxAmountLength)
        return RefusedAmount(QStringLiteral("充值金额长度不能超过9位!"));
    // Only an optional minus, digits and one point: "-", "1-2", "--5",
    // "1.2.3" and letters are no amount.
    const QString notANumber = QStringLiteral("充值金额只能为数字!");
    if (!IsAmountText(text))
        return RefusedAmount(notANumber);
    if (Money::outOfRange(text))
        return RefusedAmount(Money::OutOfRangeMessage(QStringLiteral("充值金额")));
    const std::optional<Money> amount = Money::parse(text);
    if (!amount)
        return RefusedAmount(notANumber);
    RechargeAmount r;
    r.amount = amount;
    return r;
}

QString Recharge::WithdrawalQuestion()
{
    return QStringLiteral("充值金额为负数, 此操作相当于提现, 是否继续操作?");
}

QString Recharge::DoneMessage(const RechargeResult &result)
{
    const AccountChange<Money> &b = result.balance;
    return QStringLiteral("充值成功!\n单据号：%1\n充值前金额：%2\n充值金额：%3\n充值后金额：%4")
        .arg(result.billNo, b.before.toString(), (b.after - b.before).toString(),
             b.after.toString());
}

std::optional<Refusal> Recharge::Check(const RechargeRequest &r)
{
    if (r.amount.isZero())
        return Refusal{QStringLiteral("充值金额不能为零!"), AmountBox};
    if (!LoadMember(m_db, r.memberId))
        return Refusal{QStringLiteral("该会员已不存在（可能已被删除），不能充值！"), CardBox};
    return MissingStore(m_db, r.storeId);
}

RechargeResult Recharge::Run(const RechargeRequest &r)
{
    // From the checks to the last write one transaction: the member, the
    // store, the balance and the number of records are read as they are now.
    Transaction tx(m_db);
    if (const std::optional<Refusal> refusal = Check(r))
        return Refused<RechargeResult>(*refusal);
    const bool withdrawal = r.amount.isNegative();
    MemberAccount account(
        m_db, r.memberId,
        {withdrawal ? LedgerKind::Withdrawal : LedgerKind::Recharge, QString(), r.adminId, r.now});

    const QString billNo = NextBillNo(m_db, r.now.date());
    // A negative amount is a withdrawal: it may take the balance below zero.
    account.setRecord(billNo);
    const AccountChange<Money> change = account.credit(r.amount);
    const qint64 id =
        m_db.insert(QStringLiteral("INSERT INTO TblAddMoney (FBillNo, UserID, FStoreID, FAddMoney, "
                                   "FBeforeMoney, FAfterMoney, FDate, FMaker, FAdminID) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {billNo, r.memberId, r.storeId, r.amount.toVariant(), change.before.toVariant(),
                     change.after.toVariant(), StampText(r.now), r.maker, r.adminId});
    tx.commit();

    RechargeResult done;
    done.markWritten(withdrawal ? OperationKind::Withdrawal : OperationKind::Recharge, id,
                     r.memberId, account.ledgerRows());
    done.billNo = billNo;
    done.balance = change;
    return done;
}
