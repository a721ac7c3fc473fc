/*
 * Checks and writes count top-ups, and supplies the texts and grid queries the top-up window
 * shows. CheckEntry turns the window's raw texts into a CountTopUpEntry and stops at the first bad
 * box. Check then tests that entry, as a request, against the stored member, people, store, item
 * and uses left. Run repeats Check inside one transaction before it writes the member's spending,
 * the balance and a history row. The static query sources share the two column lists at the top,
 * each followed by its own condition, and DoneMessage reads back the uses Run stored.
 */
#include "countcards/CountTopUp.h"

#include "countcards/CountBalance.h"
#include "countcards/ServiceItems.h"
#include "data/Database.h"
#include "data/Lookups.h"
#include "data/TextRules.h"
#include "members/MemberAccount.h"

namespace
{

// Every refusal from CheckEntry goes through here, so the focus text is always a control object
// name the window sets, such as edtAddCount.
CountTopUpCheck RefusedEntry(const QString &message, const char *focus)
{
    return Refused<CountTopUpCheck>(message, QLatin1String(focus));
}

// A whole number as the count and points boxes hold it: an optional '-'
// and ASCII digits.
enum class Whole { Number, NotWhole, TooLarge };

// Only an optional leading '-' followed by ASCII digits counts: an empty text, a lone '-', a '+',
// inner spaces or a '.' give NotWhole. value is written only on Number. For example "-00042" drops
// its zeros to "42", passes the bound and yields -42.
Whole ParseWhole(const QString &text, qint64 max, qint64 &value)
{
    QString digits = text;
    const bool negative = digits.startsWith(QLatin1Char('-'));
    if (negative)
        digits.remove(0, 1);
    if (digits.isEmpty())
        return Whole::NotWhole;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return Whole::NotWhole;
    }
    // At least one digit is kept, so "000" becomes "0", which then parses to 0.
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    // Eighteen digits always fit in a qint64, so toLongLong cannot overflow below; with the limits
    // used here (at most nine digits) a longer figure is too large anyway.
    if (digits.size() > 18)
        return Whole::TooLarge;
    const qint64 magnitude = digits.toLongLong();
    // The bound applies to the magnitude, so both signs share it: with MaxCount, -99999 passes and
    // -100000 is TooLarge.
    if (magnitude > max)
        return Whole::TooLarge;
    value = negative ? -magnitude : magnitude;
    return Whole::Number;
}

// Mirrors ParseWhole's bound for an entry that did not come through it.
bool InRange(qint64 value, qint64 max)
{
    return value >= -max && value <= max;
}

QString CountTooLargeMessage()
{
    return QStringLiteral("充次次数不能超过%1次!").arg(CountTopUp::MaxCount);
}

QString PointsTooLargeMessage()
{
    return QStringLiteral("积分不能超过%1!").arg(CountTopUp::MaxPoints);
}

// The texts of the grids' selects, before their condition.
const QString HistoryColumns = QStringLiteral(
    "SELECT FID AS 序号, User_Name AS 会员名称, User_Card AS 会员卡号, FServiceName AS 计次项目, "
    "FCount AS 充次次数, FBeforeCount AS 充次前次数, FAfterCount AS 充次后次数, "
    "FPayMoney AS 交费金额, FDate AS 交费日期, FScore AS 积分, FMemo AS 备注 "
    "FROM AddCardCountHistoryView");

// (The hidden id columns' names are quoted: the server gives an unquoted
// name back in lower case, and the windows find these columns by name.)
const QString BalanceColumns = QStringLiteral(
    "SELECT FID AS 序号, User_Name AS 会员名称, FServiceName AS 计次项目, FCount AS 总次数, "
    "FBeforeCount AS 充次前次数, FEnabledCount AS 可用次数, FPayMoney AS 交费金额, "
    "FDate AS 交费日期, FScore AS 积分, FMemo AS 备注, FUserID AS \"FUserID\", "
    "FServiceID AS \"FServiceID\" "
    "FROM ServiceView");

} // namespace

QString CountTopUp::NoMemberMessage()
{
    return QStringLiteral(
        "对不起, 没有找到相对应的会员信息，您录入的会员信息可能有误，请重新录入!");
}

QString CountTopUp::UnknownCardMessage()
{
    return QStringLiteral("录入的会员卡号在会员卡中不存在!");
}

// usesLeft is the stored uses before the correction, shown so the operator sees how far a negative
// count may go.
QString CountTopUp::NotEnoughUsesMessage(qint64 usesLeft)
{
    return QStringLiteral("冲减的次数不能超过可用次数（当前可用%1次）!").arg(usesLeft);
}

CountTopUpCheck CountTopUp::CheckEntry(const CountTopUpTexts &typed)
{
    // Each refusal returns a fresh check, so a partly filled entry is never handed on; on success
    // refusal stays empty.
    CountTopUpCheck check;
    CountTopUpEntry &e = check.entry;

    if (!typed.itemId)
        return RefusedEntry(QStringLiteral("请先选择服务项目!"), "cbServiceName");
    e.itemId = *typed.itemId;

    const QString count = typed.count.trimmed();
    // The window resets this box to "0", so an untouched box gets the ask-to-enter message; other
    // zero spellings such as "00" or "-0" parse to 0 and meet the zero check below.
    if (count.isEmpty() || count == QLatin1String("0"))
        return RefusedEntry(QStringLiteral("请录入充次次数!"), "edtAddCount");
    switch (ParseWhole(count, MaxCount, e.count)) {
    case Whole::NotWhole:
        return RefusedEntry(QStringLiteral("充次次数必须是整数!"), "edtAddCount");
    case Whole::TooLarge:
        return RefusedEntry(CountTooLargeMessage(), "edtAddCount");
    case Whole::Number:
        break;
    }
    if (e.count == 0)
        return RefusedEntry(QStringLiteral("充次次数不能为零!"), "edtAddCount");

    const QString amount = typed.amount.trimmed();
    if (amount.isEmpty())
        return RefusedEntry(QStringLiteral("交费金额不能为空!"), "edtPayMoney");
    // Money::parse gives nothing both for text that is no number and for text out of range;
    // outOfRange decides which of the two messages is shown.
    const std::optional<Money> parsed = Money::parse(amount);
    if (!parsed) {
        return RefusedEntry(Money::outOfRange(amount)
                                ? Money::OutOfRangeMessage(QStringLiteral("交费金额"))
                                : QStringLiteral("交费金额必须是数字!"),
                            "edtPayMoney");
    }
    e.amount = *parsed;

    if (!typed.salePersonId)
        return RefusedEntry(QStringLiteral("请先指定销售员!"), "cbSalePerson");
    e.salePersonId = *typed.salePersonId;
    if (!typed.storeId)
        return RefusedEntry(QStringLiteral("请先指定门店!"), "cbStore");
    e.storeId = *typed.storeId;

    // Unlike the count, points may be zero or negative; only an empty box is refused before
    // parsing.
    const QString points = typed.points.trimmed();
    if (points.isEmpty())
        return RefusedEntry(QStringLiteral("积分不能为空!"), "edtScore");
    switch (ParseWhole(points, MaxPoints, e.points)) {
    case Whole::NotWhole:
        return RefusedEntry(QStringLiteral("积分必须是整数!"), "edtScore");
    case Whole::TooLarge:
        return RefusedEntry(PointsTooLargeMessage(), "edtScore");
    case Whole::Number:
        break;
    }

    e.memo = CleanText(typed.memo);
    return check;
}

CardMessages CountTopUp::ScanCardLookup()
{
    // Both message fields carry the same text; the third names the card box as the control to
    // focus.
    return {NoMemberMessage(), NoMemberMessage(), QStringLiteral("edtUserCard")};
}

CardMessages CountTopUp::ConfirmCardLookup()
{
    return {UnknownCardMessage(), UnknownCardMessage(), QStringLiteral("edtUserCard")};
}

std::optional<Refusal> CountTopUp::Check(const CountTopUpRequest &r)
{
    const CountTopUpEntry &e = r.entry;
    // What the window's entries were read for, checked on the request: a
    // request never writes what the window would have refused.
    if (e.itemId <= 0)
        return Refusal{QStringLiteral("请先选择服务项目!"), QStringLiteral("cbServiceName")};
    if (e.count == 0)
        return Refusal{QStringLiteral("充次次数不能为零!"), QStringLiteral("edtAddCount")};
    if (!InRange(e.count, MaxCount))
        return Refusal{CountTooLargeMessage(), QStringLiteral("edtAddCount")};
    if (!InRange(e.points, MaxPoints))
        return Refusal{PointsTooLargeMessage(), QStringLiteral("edtScore")};

    // A member id that no longer loads is refused with the same message as an unknown card at 确定.
    if (!LoadMember(m_db, r.memberId))
        return Refusal{UnknownCardMessage(), QStringLiteral("edtUserCard")};
    // Both lookups are evaluated when the list is built, so both queries run; when both are gone,
    // the shop assistant's refusal is the one returned.
    for (const std::optional<Refusal> &gone :
         {MissingShopAssistant(m_db, e.salePersonId), MissingStore(m_db, e.storeId)}) {
        if (gone)
            return gone;
    }
    if (!ServiceItems::FindById(m_db, e.itemId))
        return Refusal{QStringLiteral("该服务项目已不存在，请重新选择服务项目!"),
                       QStringLiteral("cbServiceName")};
    // A correction takes back at most the uses that are left.
    const std::optional<CountBalance> balance = LoadCountBalance(m_db, r.memberId, e.itemId);
    // With no balance yet, the uses left count as 0, so a negative count on a first top-up is
    // always refused. Example: 3 left and a count of -5 give -2, refused with 3 shown; a count of
    // -3 leaves 0 and passes.
    const qint64 before = balance ? balance->enabledCount : 0;
    if (before + e.count < 0)
        return Refusal{NotEnoughUsesMessage(before), QStringLiteral("edtAddCount")};
    return std::nullopt;
}

CountTopUpResult CountTopUp::Run(const CountTopUpRequest &r)
{
    const CountTopUpEntry &e = r.entry;
    // From the member's row to the history row, one transaction: the uses
    // left are those stored now, and another till waits until this one is
    // done.
    Transaction tx(m_db);
    // Check runs inside the transaction, so the balance it tests is the one written below; a
    // refusal returns before any write, without commit.
    if (const std::optional<Refusal> refusal = Check(r))
        return Refused<CountTopUpResult>(*refusal);
    MemberAccount account(m_db, r.memberId, {LedgerKind::CountTopUp, QString(), r.adminId, r.now});
    // The balance is read again rather than taken from Check. after is before plus count: 7 left
    // and a top-up of 5 store 12 as FAfterCount.
    const std::optional<CountBalance> balance = LoadCountBalance(m_db, r.memberId, e.itemId);
    const qint64 before = balance ? balance->enabledCount : 0;
    const qint64 after = before + e.count;

    const QString now = StampText(r.now);
    const QString memo = NotNullText(e.memo);

    // Both spending totals move by the amount, so a negative correction lowers them.
    WriteStep(QStringLiteral("更新个人资料表异常!"), [&] {
        account.addSpending(e.amount);
        account.addCardCountSpending(e.amount);
    });

    CountTopUpResult done;
    // Decided before the write, so the result says whether this call created the balance;
    // balanceId is filled in either branch.
    done.newBalance = !balance;
    WriteStep(QStringLiteral("添加计次记录时异常,错误SQL如下:"), [&] {
        if (!balance) {
            // Only a first top-up stores the entry's payment, points, people, stamp and remark on
            // the balance.
            done.balanceId = CountUses::Open(account, {e.itemId, e.count, r.adminId, e.salePersonId,
                                                       e.storeId, e.amount, e.points, now, memo});
            return;
        }
        // A later top-up keeps the first one's payment, points, people and
        // remark; the date becomes the one the window shows.
        const QString date = r.balanceDate.trimmed().isEmpty()
                                 ? r.now.date().toString(QStringLiteral("yyyy-MM-dd"))
                                 : r.balanceDate.trimmed();
        CountUses::Buy(account, balance->id, e.count, date);
        done.balanceId = balance->id;
    });

    // The history row takes the before and after computed above and the same stamp text and remark
    // as a new balance.
    done.historyId = WriteStep(QStringLiteral("更新充次历史记录时异常,错误SQL如下:"), [&] {
        return m_db.insert(
            QStringLiteral("INSERT INTO TblAddCardCountHistory (FUserID, FServiceID, FCount, "
                           "FAdminID, FDaoGouID, FStoreID, FPayMoney, FScore, FBeforeCount, "
                           "FAfterCount, FDate, FMemo) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {r.memberId, e.itemId, e.count, r.adminId, e.salePersonId, e.storeId,
             e.amount.toVariant(), e.points, before, after, now, memo});
    });
    // The account's record is the history id, which exists only after the insert; it is set before
    // the commit.
    account.setRecord(QString::number(done.historyId));
    tx.commit();

    // Marked written only after the commit, with the history id, the member and the ledger rows
    // the account collected.
    done.markWritten(OperationKind::CountTopUp, done.historyId, r.memberId, account.ledgerRows());
    done.uses = {before, after};
    return done;
}

QuerySource CountTopUp::History()
{
    // Every top-up in FID order, with nothing to bind.
    return {HistoryColumns + QStringLiteral(" ORDER BY FID"), {}};
}

QuerySource CountTopUp::EmptyHistory()
{
    // The fixed -1 condition is the no-row form: the grid keeps its titles and lists nothing.
    return {HistoryColumns + QStringLiteral(" WHERE FUserID = -1"), {}};
}

QuerySource CountTopUp::MemberHistory(qint64 memberId)
{
    // Values bind to the ? marks in order.
    return {HistoryColumns + QStringLiteral(" WHERE FUserID = ? ORDER BY FID"), {memberId}};
}

QuerySource CountTopUp::MemberItemHistory(qint64 memberId, qint64 itemId)
{
    return {HistoryColumns + QStringLiteral(" WHERE FUserID = ? AND FServiceID = ? ORDER BY FID"),
            {memberId, itemId}};
}

// One width per history column in select order (eleven); the 120 goes to the payment date.
QList<int> CountTopUp::HistoryWidths()
{
    return {30, 80, 80, 80, 80, 80, 80, 80, 120, 80, 80};
}

QuerySource CountTopUp::EmptyBalances()
{
    return {BalanceColumns + QStringLiteral(" WHERE FUserID = -1"), {}};
}

QuerySource CountTopUp::MemberBalances(qint64 memberId)
{
    return {BalanceColumns + QStringLiteral(" WHERE FUserID = ? ORDER BY FID"), {memberId}};
}

QList<int> CountTopUp::BalanceWidths()
{
    return {60, 60, 60, 60, 80};
}

QStringList CountTopUp::BalanceIdColumns()
{
    // Spelled as quoted in BalanceColumns, so they match the result's column names exactly.
    return {QStringLiteral("FUserID"), QStringLiteral("FServiceID")};
}

QString CountTopUp::DoneMessage(const QString &itemName, const CountTopUpResult &done)
{
    // The uses added are after minus before, which equals the stored count: 7 before and 12 after
    // read as 5 added and 12 left.
    return QStringLiteral("充次成功！\n计次项目：%1\n充次次数：%2\n可用次数：%3")
        .arg(itemName.trimmed(), QString::number(done.uses.after - done.uses.before),
             QString::number(done.uses.after));
}
