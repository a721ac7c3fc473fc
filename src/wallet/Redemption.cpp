/*
 * Handles a points redemption in three layers. The pure checks read the window's typed texts:
 * CheckItem covers item, value and points, and CheckConfirmation adds the member and the cash.
 * Check takes a request and reruns the entry rules through EntryRefusal, then compares the points
 * with the member as stored. Run repeats Check inside one transaction, takes the points through
 * MemberAccount and inserts the User_Cash row. Points become money at UnitsPerYuan units each
 * through PointsAsMoney, so "points not above value" and "cash equals value minus points" are
 * exact Money comparisons. Records and RecordColumnWidths feed the records grid.
 */
#include "wallet/Redemption.h"

#include "data/Database.h"
#include "data/TextRules.h"

#include <QSqlRecord>

namespace
{

// One point is worth this many Money units: 3 points become 30000 units.
constexpr qint64 UnitsPerYuan = 10000;

// Turns the UTF-8 literals used for messages and box names into a refused EntryCheck, keeping the
// call sites short.
EntryCheck RefusedEntry(const char *message, const char *focus)
{
    return Refused<EntryCheck>(QString::fromUtf8(message), QLatin1String(focus));
}

// Whole points as an amount of money; nothing beyond what Money holds
// (which is beyond any value, too).
std::optional<Money> PointsAsMoney(qint64 points)
{
    // Computed once, on the first call: the largest Money divided by UnitsPerYuan, truncated. Any
    // accepted count times UnitsPerYuan then stays within what Money holds and within qint64.
    static const qint64 maxPoints = Money::parse(Money::MaxText())->units() / UnitsPerYuan;
    // Callers read nothing as "more than the value", so a negative or huge count is refused as
    // points above value.
    if (points < 0 || points > maxPoints)
        return std::nullopt;
    return Money::fromUnits(points * UnitsPerYuan);
}

// An amount typed into a box captioned `caption`: digits and points only,
// a number, and one that Money holds exactly.
std::optional<Money> ParseAmount(const QString &text, const QString &caption,
                                 const char *notNumberMessage, const char *focus,
                                 std::optional<Refusal> &refusal)
{
    // Built up front because both the character check and a failed parse may return it; `refusal`
    // is only written on failure.
    const Refusal notNumber{QString::fromUtf8(notNumberMessage), QLatin1String(focus)};
    if (!IsNumberText(text)) {
        refusal = notNumber;
        return std::nullopt;
    }
    const std::optional<Money> amount = Money::parse(text);
    // A parse failure counts as out of range when Money::outOfRange says so, with the box's
    // caption in the message; otherwise it is reported as no number.
    if (!amount) {
        // "1.2.3" or "." pass the character check but are no number.
        refusal = Money::outOfRange(text)
                      ? Refusal{Money::OutOfRangeMessage(caption), QLatin1String(focus)}
                      : notNumber;
        return std::nullopt;
    }
    return amount;
}

// The rules of an entry as a request carries it: what the window's checks
// made sure of, so that no request writes what the window would refuse.
std::optional<Refusal> EntryRefusal(const RedemptionEntry &e)
{
    // Each rule returns the first refusal it meets, with the window box to focus. The member's
    // points are not looked at here; Check does that against the database.
    if (e.item.trimmed().isEmpty())
        return Refusal{QStringLiteral("物品不能为空！"), QStringLiteral("Edit2")};
    // Tested before PointsAsMoney so that zero and negative counts get their own message rather
    // than the value message.
    if (e.points <= 0)
        return Refusal{QStringLiteral("所兑积分必须是大于0的正整数！"), QStringLiteral("Edit4")};
    const std::optional<Money> pointsMoney = PointsAsMoney(e.points);
    // With value 50 and 30 points, 30 ≤ 50 passes; with 60 points the request is refused.
    if (!pointsMoney || *pointsMoney > e.value)
        return Refusal{QStringLiteral("所兑积分不能大于价值！"), QStringLiteral("Edit4")};
    if (e.cash.isNegative())
        return Refusal{QStringLiteral("加现金不能是负数！"), QStringLiteral("Edit5")};
    // With value 50 and 30 points the cash must be exactly 20. The empty focus leaves no box to
    // select.
    if (e.cash != e.value - *pointsMoney)
        return Refusal{Redemption::WrongCashMessage(), QString()};
    return std::nullopt;
}

} // namespace

QString Redemption::PointsAboveCurrentMessage()
{
    return QStringLiteral("所兑积分不能大于当前积分！");
}

QString Redemption::WrongCashMessage()
{
    return QStringLiteral("加现金数值不对，请点击加现金输入框，程序自动运算！");
}

QString Redemption::DoneMessage(const RedemptionResult &result)
{
    // The points taken are shown as before minus after, the stored change, rather than the count
    // typed: before 120 and after 90 shows 30.
    const AccountChange<double> &p = result.points;
    return QStringLiteral("兑分成功！\n兑前积分：%1\n所兑积分：%2\n兑后积分：%3")
        .arg(NumberText(p.before), NumberText(p.before - p.after), NumberText(p.after));
}

CardMessages Redemption::CardLookup()
{
    return {QStringLiteral("请输入卡号!"), QStringLiteral("没有查到此用户!"),
            QStringLiteral("Edit1")};
}

std::optional<Refusal> Redemption::ThresholdRefusal(const Member &member, int threshold)
{
    // Strictly more is required: with a threshold of 100, a member holding exactly 100 points is
    // refused.
    if (member.points > double(threshold))
        return std::nullopt;
    return Refusal{QStringLiteral("积分不够%1分，不能兑分！").arg(threshold),
                   QStringLiteral("Edit1")};
}

EntryCheck Redemption::CheckItem(const RedemptionTexts &typed, double memberPoints)
{
    EntryCheck check;
    RedemptionEntry &e = check.entry;

    // The entry is filled field by field as each check passes, so a refused check carries a
    // partial entry.
    e.item = CleanText(typed.item);
    if (e.item.isEmpty())
        return RefusedEntry("物品不能为空！", "Edit2");

    const QString value = CleanText(typed.value);
    if (value.isEmpty())
        return RefusedEntry("价值不能为空！", "Edit3");
    std::optional<Refusal> refusal;
    const std::optional<Money> parsedValue =
        ParseAmount(value, QStringLiteral("价值"), "价值只能输入数字！", "Edit3", refusal);
    if (!parsedValue)
        return Refused<EntryCheck>(*refusal);
    e.value = *parsedValue;

    QString points = CleanText(typed.points);
    if (points.isEmpty())
        return RefusedEntry("所兑积分不能为空！", "Edit4");
    if (!IsDigitsText(points))
        return RefusedEntry("所兑积分必须是整数！", "Edit4");
    // Leading zeros go first, so "007" becomes "7" and the length test counts significant digits.
    // "000" ends up empty and is refused as not above zero.
    while (points.startsWith(QLatin1Char('0')))
        points.remove(0, 1);
    if (points.isEmpty())
        return RefusedEntry("所兑积分必须是大于0的正整数！", "Edit4");
    // Fifteen digits are held exactly; longer numbers are more points than
    // any member holds.
    if (points.size() > 15 || points.toDouble() > memberPoints)
        return Refused<EntryCheck>(PointsAboveCurrentMessage(), QStringLiteral("Edit4"));
    // At most fifteen digits reach this point, so the conversion fits in qint64.
    e.points = points.toLongLong();
    const std::optional<Money> pointsMoney = PointsAsMoney(e.points);
    if (!pointsMoney || *pointsMoney > e.value)
        return RefusedEntry("所兑积分不能大于价值！", "Edit4");
    return check;
}

QString Redemption::AutomaticCashText(const RedemptionEntry &entry)
{
    // A count PointsAsMoney rejects falls back to a default-constructed Money instead of failing.
    const Money points = PointsAsMoney(entry.points).value_or(Money());
    return NumberText((entry.value - points).toDouble());
}

EntryCheck Redemption::CheckConfirmation(const RedemptionTexts &typed,
                                         std::optional<double> memberPoints)
{
    // Without a looked-up member nothing else is checked, and no box is focused.
    if (!memberPoints)
        return Refused<EntryCheck>(QStringLiteral("请先刷卡！"));
    // CheckItem's refusal is returned unchanged; the cash is only read once item, value and points
    // have passed.
    EntryCheck check = CheckItem(typed, *memberPoints);
    if (check.refusal)
        return check;
    RedemptionEntry &e = check.entry;

    const QString cash = CleanText(typed.cash);
    if (cash.isEmpty())
        return RefusedEntry("加现金不能为空！", "Edit5");
    std::optional<Refusal> refusal;
    const std::optional<Money> parsedCash =
        ParseAmount(cash, QStringLiteral("加现金"), "加现金必须是数字！", "Edit5", refusal);
    if (!parsedCash)
        return Refused<EntryCheck>(*refusal);
    // Negative cash is refused only after it parses, so a non-number gets the number message
    // instead.
    if (parsedCash->isNegative())
        return RefusedEntry("加现金不能是负数！", "Edit5");
    // The comparison below dereferences PointsAsMoney directly; CheckItem has already accepted
    // these points.
    e.cash = *parsedCash;
    // Compared exactly: the text the cash box is filled with parses back to
    // this very difference.
    if (e.cash != e.value - *PointsAsMoney(e.points))
        return Refused<EntryCheck>(WrongCashMessage());
    // The remark is only cleaned, never refused, and may be empty.
    e.remark = CleanText(typed.remark);
    return check;
}

std::optional<Refusal> Redemption::Check(const RedemptionRequest &r)
{
    // The entry rules run before any database read, so a malformed request is refused without
    // touching a table.
    if (const std::optional<Refusal> refusal = EntryRefusal(r.entry))
        return refusal;
    const std::optional<Member> member = LoadMember(m_db, r.memberId);
    if (!member)
        return Refusal{QStringLiteral("该会员已不存在（可能已被删除），不能兑分！"),
                       QStringLiteral("Edit1")};
    // The whole-point count is compared as a double with the stored points: holding 29.5 points
    // refuses 30.
    if (double(r.entry.points) > member->points)
        return Refusal{PointsAboveCurrentMessage(), QStringLiteral("Edit4")};
    return std::nullopt;
}

RedemptionResult Redemption::Run(const RedemptionRequest &r)
{
    const RedemptionEntry &e = r.entry;
    // From the member's row to the record, one transaction: the points are
    // those stored now, and another window waits until this one is done.
    Transaction tx(m_db);
    // Checked inside the transaction, so the member and its points are read as they stand while
    // this write holds it.
    if (const std::optional<Refusal> refusal = Check(r))
        return Refused<RedemptionResult>(*refusal);
    // Read again for the card and name copied into the record; Check has just found it within the
    // same transaction.
    const std::optional<Member> member = LoadMember(m_db, r.memberId);
    MemberAccount account(m_db, r.memberId, {LedgerKind::Redemption, QString(), r.adminId, r.now});
    // The account takes no more points than the member holds, either.
    const std::optional<AccountChange<double>> change = account.takePoints(double(e.points));
    // Returning here leaves the transaction uncommitted, and nothing has been inserted yet.
    if (!change)
        return Refused<RedemptionResult>(PointsAboveCurrentMessage(), QStringLiteral("Edit4"));

    // The text columns go through NotNullText. The points before and after come from the account's
    // change, not from the member read above.
    const qint64 cashId = m_db.insert(
        QStringLiteral("INSERT INTO User_Cash (UserID, UserCard, UserName, CashProName, "
                       "CashProPrice, CashNumOld, CashNum, CashNumNew, CashAddMoney, CashOther, "
                       "CashAdmin, CashDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {r.memberId, NotNullText(member->card), NotNullText(member->name), NotNullText(e.item),
         e.value.toVariant(), change->before, e.points, change->after, e.cash.toVariant(),
         NotNullText(e.remark), NotNullText(r.admin), StampText(r.now)});
    // The account's record is set to the new CashID, which exists only after the insert, and this
    // happens before the commit.
    account.setRecord(QString::number(cashId));
    tx.commit();

    RedemptionResult done;
    // The outcome carries the new User_Cash id, the member and the account's ledger rows.
    done.markWritten(OperationKind::Redemption, cashId, r.memberId, account.ledgerRows());
    done.cashId = cashId;
    done.points = *change;
    return done;
}

QuerySource Redemption::Records(qint64 memberId)
{
    QString sql = QStringLiteral(
        "SELECT CashID AS 序号, UserCard AS 卡号, UserName AS 姓名, CashProName AS 产品名, "
        "CashProPrice AS 价值, CashNum AS 兑分, CashAddMoney AS 加现金, CashNumOld AS 兑前积分, "
        "CashNumNew AS 兑后积分, CashAdmin AS 操作员, CashDate AS 时间, CashOther AS 备注 "
        "FROM User_Cash");
    // A memberId of 0 lists everybody's records; any other id is bound as a parameter. Both are
    // ordered newest first by CashID.
    if (memberId == 0)
        return {sql + QStringLiteral(" ORDER BY CashID DESC"), {}};
    return {sql + QStringLiteral(" WHERE UserID = ? ORDER BY CashID DESC"), {memberId}};
}

QList<int> Redemption::RecordColumnWidths()
{
    // Twelve widths, one per column of the select in Records and in the same order; the date
    // column gets 108.
    return {60, 80, 70, 120, 60, 60, 60, 60, 60, 60, 108, 100};
}
