/*
 * Counts, checks, stores, reloads and prints till closings kept in TblTillClosing. Figures gathers
 * a half-open range's money from four places: the sales statistics, the refunds in S_SaleDetail by
 * return date, the count-card top-ups and the cash added in User_Cash. It filters by operator only
 * for a shift. CheckEntry reads the window's boxes, and Check refuses a request over rights,
 * range, amounts, till, operator or overlap. Run does Check, Figures and the INSERT in one
 * transaction. Load reads a row back in RecordColumns' order, Past lists rows for the grid, and
 * SlipOf turns a record into slip lines.
 */
#include "reports/TillClosing.h"

#include "countcards/CountStatistics.h"
#include "data/Database.h"
#include "data/ReportCriteria.h"
#include "data/TextRules.h"
#include "reports/SalesStatistics.h"

namespace
{

// These are the object names the window gives its boxes; a Refusal carries one to name the box it
// is about.
const QString FloatBox = QStringLiteral("edt_Float");
const QString CountedBox = QStringLiteral("edt_Counted");
const QString RemarkBox = QStringLiteral("edt_Remark");
const QString FromBox = QStringLiteral("dtpFrom");
const QString ToBox = QStringLiteral("dtpTo");

QDateTime StampOf(const QVariant &value)
{
    return StampTime(value.toString());
}

// A missing sum counts as zero, so the additions in Figures always have two amounts.
Money Or0(const std::optional<Money> &sum)
{
    return sum.value_or(Money());
}

// An amount box: empty is zero; otherwise an amount that is not negative.
std::optional<Refusal> ReadAmount(const QString &typed, const QString &caption, const QString &box,
                                  Money &out)
{
    // Checks run in order: empty, length, range, parse, sign. For example, " 12.5 " gives 12.50,
    // "-3" is refused as negative, and a 13-character text is refused before it is parsed.
    const QString text = typed.trimmed();
    // Reset first, so a refused or empty box leaves zero in `out`.
    out = Money();
    if (text.isEmpty())
        return std::nullopt;
    if (text.size() > TillClosing::MaxAmountLength)
        return Refusal{
            QStringLiteral("%1长度不能超过%2位!").arg(caption).arg(TillClosing::MaxAmountLength),
            box};
    if (Money::outOfRange(text))
        return Refusal{Money::OutOfRangeMessage(caption), box};
    const std::optional<Money> amount = Money::parse(text);
    if (!amount)
        return Refusal{QStringLiteral("%1只能为数字!").arg(caption), box};
    if (amount->isNegative())
        return Refusal{QStringLiteral("%1不能为负数!").arg(caption), box};
    out = *amount;
    return std::nullopt;
}

// The remark as it is kept: one line, blanks around it dropped.
QString CleanRemark(const QString &remark)
{
    QString text = remark;
    // Each CR and LF becomes a space before trimming, so "a\r\nb" is kept as "a  b", with two
    // spaces, and counts as four characters against MaxRemark.
    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return NotNullText(text.trimmed());
}

// Load reads these columns by position, 0 to 22, so their order must stay as listed; the trailing
// space lets a WHERE clause follow.
const QString RecordColumns = QStringLiteral(
    "SELECT FID, FKind, FTill, FAdminID, FAdminName, FFrom, FTo, FSalesCash, FSalesCard, "
    "FRetailCash, FRetailCard, FRefundCash, FRefundCard, FRecharged, FWithdrawn, FCountMoney, "
    "FRedemptionCash, "
    "FOpeningFloat, FExpectedCash, FCountedCash, FDifference, FRemark, FDate "
    "FROM TblTillClosing ");

} // namespace

QString ClosingKindText(ClosingKind kind)
{
    // Any kind but Day gives 交班. These texts are what FKind stores, and NextFrom, Check and Load
    // compare against them.
    return kind == ClosingKind::Day ? QStringLiteral("日结") : QStringLiteral("交班");
}

ClosingFigures TillClosing::Figures(Database &db, ClosingKind kind, qint64 adminId,
                                    const QString &adminName, const QDateTime &from,
                                    const QDateTime &to)
{
    const bool shift = kind == ClosingKind::Shift;
    const QString fromText = from.toString(StampFormat);
    const QString toText = to.toString(StampFormat);

    // The statistics' own statement, from one moment to another, for the
    // operator by id (the name is any text but 全部: the id decides).
    ReportCriteria criteria;
    criteria.startDay = from.date();
    criteria.endDay = to.date();
    criteria.refuseReversed = false;
    criteria.fromStamp = fromText;
    criteria.untilStamp = toText;
    // Only a shift narrows the statistics to the operator; a day leaves the criteria open to every
    // operator.
    if (shift) {
        criteria.operatorName = QStringLiteral("#%1").arg(adminId);
        criteria.operatorId = adminId;
    }
    const SalesStatistics::Figures sales =
        SalesStatistics::ComputeFigures(db, criteria, SalesStatistics::Sums::Both);

    // The sales as they were paid: what they kept and what their returns gave back.
    ClosingFigures f;
    // The statistics give what the sales kept after their returns, so the returns' payback is
    // added back. For example, 70 kept plus 30 given back makes salesCash 100.
    f.salesCash = Or0(sales.cash) + Or0(sales.refundCash);
    f.salesStoredValue = Or0(sales.card) + Or0(sales.refundCard);
    f.retailCash = Or0(sales.retailCash) + Or0(sales.retailRefundCash);
    f.retailStoredValue = Or0(sales.retailCard) + Or0(sales.retailRefundCard);
    f.recharged = Or0(sales.recharged);
    f.withdrawn = Or0(sales.withdrawn);

    // The refunds given in the range, by whom they were given, of any day's sale.
    QString refunds = QStringLiteral("SELECT SUM(FRefundCash), SUM(FRefundCard) FROM S_SaleDetail "
                                     "WHERE FReturnDate >= ? AND FReturnDate < ?");
    QVariantList refundBinds{fromText, toText};
    if (shift) {
        refunds += QStringLiteral(" AND FReturnAdminID = ?");
        refundBinds << adminId;
    }
    QSqlQuery given = db.exec(refunds, refundBinds);
    if (given.next()) {
        f.refundCash = Money::fromVariant(given.value(0));
        f.refundStoredValue = Money::fromVariant(given.value(1));
    }
    // The query is finished so its result set is released before the next statement runs.
    given.finish();

    // The count-card statistics' top-ups over the same moments.
    CountStatistics::Criteria counts;
    counts.startDay = from.date();
    counts.endDay = to.date();
    counts.fromStamp = fromText;
    counts.untilStamp = toText;
    // A day passes 0 instead of an operator id.
    counts.operatorId = shift ? adminId : 0;
    const QuerySource topUps =
        CountStatistics::TotalsSource(db, counts, CountStatistics::Mode::TopUps);
    QSqlQuery q = db.exec(topUps.sql, topUps.binds);
    if (q.next())
        f.countCardMoney = Money::fromVariant(q.value(0));
    q.finish();

    // A redemption keeps its operator by name.
    QString redemptions = QStringLiteral(
        "SELECT SUM(CashAddMoney) FROM User_Cash WHERE CashDate >= ? AND CashDate < ?");
    QVariantList binds{fromText, toText};
    if (shift) {
        // TRIM on the stored name and trimming the login name let names padded with blanks still
        // match.
        redemptions += QStringLiteral(" AND TRIM(CashAdmin) = ?");
        binds << adminName.trimmed();
    }
    // A missing sum is read through the scalar's fallback of 0.
    f.redemptionCash = Money::fromVariant(db.scalar(redemptions, binds, 0));
    return f;
}

QDateTime TillClosing::NextFrom(Database &db, ClosingKind kind, qint64 adminId,
                                const QDateTime &now)
{
    // The start is the latest end of a closing of this kind, for this operator only in the case of
    // a shift.
    const QVariant last =
        kind == ClosingKind::Shift
            ? db.scalar(QStringLiteral("SELECT MAX(FTo) FROM TblTillClosing "
                                       "WHERE FKind = ? AND FAdminID = ?"),
                        {ClosingKindText(kind), adminId})
            : db.scalar(QStringLiteral("SELECT MAX(FTo) FROM TblTillClosing WHERE FKind = ?"),
                        {ClosingKindText(kind)});
    const QDateTime end = StampOf(last);
    // A missing end, or one later than now, falls back to midnight of now's day. For example,
    // before any closing, or after the clock was set back below the last end, the range starts at
    // 00:00 today.
    if (end.isValid() && end <= now)
        return end;
    return QDateTime(now.date(), QTime(0, 0));
}

ClosingEntry TillClosing::CheckEntry(const ClosingTexts &typed)
{
    ClosingEntry entry;
    // The first refusal wins, float before counted cash, and the amounts read so far stay in the
    // entry.
    if (auto refused = ReadAmount(typed.openingFloat, QStringLiteral("备用金"), FloatBox,
                                  entry.openingFloat)) {
        entry.refusal = refused;
        return entry;
    }
    if (auto refused =
            ReadAmount(typed.counted, QStringLiteral("实点现金"), CountedBox, entry.counted)) {
        entry.refusal = refused;
        return entry;
    }
    // ReadAmount accepts an empty box as zero. The float may be left empty, but the counted cash
    // must be typed.
    if (typed.counted.trimmed().isEmpty()) {
        entry.refusal = Refusal{QStringLiteral("请输入实点现金!"), CountedBox};
        return entry;
    }
    // The remark is measured after cleaning, the same way Check and Run measure it.
    if (CleanRemark(typed.remark).size() > MaxRemark)
        entry.refusal = Refusal{QStringLiteral("备注不能超过%1个字!").arg(MaxRemark), RemarkBox};
    return entry;
}

std::optional<Refusal> TillClosing::Check(const TillClosingRequest &r)
{
    const QString kind = ClosingKindText(r.kind);
    // Checks run from rights to range, amounts, till, operator and overlap. Refusals tied to no
    // box carry an empty box name.
    if (r.kind == ClosingKind::Day && !r.administrator)
        return Refusal{QStringLiteral("你不是管理员，无此权限！"), QString()};
    if (!r.from.isValid())
        return Refusal{QStringLiteral("开始时间无效，请重新选择！"), FromBox};
    if (!r.to.isValid())
        return Refusal{QStringLiteral("结束时间无效，请重新选择！"), ToBox};
    // An end equal to the start is refused, so an empty range is never stored.
    if (r.to <= r.from)
        return Refusal{QStringLiteral("结束时间必须晚于开始时间！"), ToBox};
    // An invalid now skips this check instead of refusing.
    if (r.now.isValid() && r.to > r.now)
        return Refusal{QStringLiteral("结束时间不能晚于当前时间！"), ToBox};
    if (r.openingFloat.isNegative())
        return Refusal{QStringLiteral("备用金不能为负数!"), FloatBox};
    if (r.counted.isNegative())
        return Refusal{QStringLiteral("实点现金不能为负数!"), CountedBox};
    if (CleanRemark(r.remark).size() > MaxRemark)
        return Refusal{QStringLiteral("备注不能超过%1个字!").arg(MaxRemark), RemarkBox};
    if (r.till.trimmed().isEmpty())
        return Refusal{QStringLiteral("本机名称为空，不能%1！").arg(kind), QString()};
    // The operator must still exist in admin; an invalid scalar means no row matched.
    if (!m_db.scalar(QStringLiteral("SELECT Admin_ID FROM admin WHERE Admin_ID = ?"), {r.adminId})
             .isValid())
        return Refusal{QStringLiteral("当前操作员已不存在，不能%1！").arg(kind), QString()};

    // Ranges overlap when each starts before the other ends.
    const QString fromText = r.from.toString(StampFormat);
    const QString toText = r.to.toString(StampFormat);
    // The stamps are compared as stored text. For example, a stored 08:00 to 14:00 against a new
    // 13:00 to 18:00 overlaps (08:00 < 18:00 and 14:00 > 13:00), while a new 14:00 to 18:00 does
    // not (14:00 > 14:00 is false), so closings that touch at an end both pass.
    QString sql = QStringLiteral("SELECT FTill, FAdminName, FFrom, FTo FROM TblTillClosing "
                                 "WHERE FKind = ? AND FFrom < ? AND FTo > ?");
    QVariantList binds{kind, toText, fromText};
    if (r.kind == ClosingKind::Shift) {
        sql += QStringLiteral(" AND FAdminID = ?");
        binds << r.adminId;
    }
    // Only the latest overlapping closing is named: its start, end, operator and till, then the
    // kind twice.
    QSqlQuery q = m_db.exec(sql + QStringLiteral(" ORDER BY FTo DESC LIMIT 1"), binds);
    if (q.next())
        return Refusal{QStringLiteral("%1至%2已由%3在%4%5，不能重复%5！")
                           .arg(q.value(2).toString(), q.value(3).toString(), q.value(1).toString(),
                                q.value(0).toString(), kind),
                       FromBox};
    return std::nullopt;
}

TillClosingResult TillClosing::Run(const TillClosingRequest &r)
{
    // The check, the figures and the row in one transaction: a second till
    // closing the same range waits and then finds this closing.
    Transaction tx(m_db);
    // Check runs inside the transaction, so the overlap it looks for and the row stored below are
    // judged together.
    if (const std::optional<Refusal> refusal = Check(r))
        return Refused<TillClosingResult>(*refusal);

    ClosingRecord c;
    c.kind = r.kind;
    c.till = NotNullText(r.till.trimmed());
    c.adminId = r.adminId;
    c.adminName = NotNullText(r.adminName.trimmed());
    // Kept to the second, as the stamps of the operations are.
    c.from = StampOf(r.from.toString(StampFormat));
    c.to = StampOf(r.to.toString(StampFormat));
    // The figures are counted again here rather than taken from the window.
    c.figures = Figures(m_db, r.kind, r.adminId, r.adminName, r.from, r.to);
    c.openingFloat = r.openingFloat;
    c.expected = c.figures.expectedCash(r.openingFloat);
    c.counted = r.counted;
    // For example, an expected 1,470.50 and a counted 1,460 store a difference of -10.50, meaning
    // cash missing.
    c.difference = r.counted - c.expected;
    c.remark = CleanRemark(r.remark);
    c.at = StampOf(StampText(r.now));
    const ClosingFigures &f = c.figures;
    // The 22 placeholders bind in the listed column order; each Money is bound through toVariant
    // and each time as stamp text.
    c.id = m_db.insert(
        QStringLiteral(
            "INSERT INTO TblTillClosing (FTill, FAdminID, FAdminName, FKind, FFrom, FTo, "
            "FSalesCash, FSalesCard, FRetailCash, FRetailCard, FRefundCash, FRefundCard, "
            "FRecharged, FWithdrawn, FCountMoney, FRedemptionCash, FOpeningFloat, FExpectedCash, "
            "FCountedCash, FDifference, FRemark, FDate) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {c.till,
         c.adminId,
         c.adminName,
         ClosingKindText(c.kind),
         c.from.toString(StampFormat),
         c.to.toString(StampFormat),
         f.salesCash.toVariant(),
         f.salesStoredValue.toVariant(),
         f.retailCash.toVariant(),
         f.retailStoredValue.toVariant(),
         f.refundCash.toVariant(),
         f.refundStoredValue.toVariant(),
         f.recharged.toVariant(),
         f.withdrawn.toVariant(),
         f.countCardMoney.toVariant(),
         f.redemptionCash.toVariant(),
         c.openingFloat.toVariant(),
         c.expected.toVariant(),
         c.counted.toVariant(),
         c.difference.toVariant(),
         c.remark,
         StampText(c.at)});
    // The commit follows the INSERT, so the closing and its id become visible only together.
    tx.commit();

    TillClosingResult done;
    done.markWritten(OperationKind::TillClosing, c.id, 0);
    // The result carries the record as stored, id included, for the window's slip and message.
    done.closing = c;
    return done;
}

std::optional<ClosingRecord> TillClosing::Load(Database &db, qint64 id)
{
    QSqlQuery q = db.exec(RecordColumns + QStringLiteral("WHERE FID = ?"), {id});
    if (!q.next())
        return std::nullopt;
    const auto money = [&q](int i) { return Money::fromVariant(q.value(i)); };
    ClosingRecord c;
    c.id = q.value(0).toLongLong();
    // Any stored kind text other than 日结 is read as a shift.
    c.kind = q.value(1).toString() == ClosingKindText(ClosingKind::Day) ? ClosingKind::Day
                                                                        : ClosingKind::Shift;
    c.till = q.value(2).toString();
    c.adminId = q.value(3).toLongLong();
    c.adminName = q.value(4).toString();
    c.from = StampOf(q.value(5));
    c.to = StampOf(q.value(6));
    ClosingFigures &f = c.figures;
    f.salesCash = money(7);
    f.salesStoredValue = money(8);
    f.retailCash = money(9);
    f.retailStoredValue = money(10);
    f.refundCash = money(11);
    f.refundStoredValue = money(12);
    f.recharged = money(13);
    f.withdrawn = money(14);
    f.countCardMoney = money(15);
    f.redemptionCash = money(16);
    c.openingFloat = money(17);
    c.expected = money(18);
    c.counted = money(19);
    c.difference = money(20);
    c.remark = q.value(21).toString();
    c.at = StampOf(q.value(22));
    return c;
}

QuerySource TillClosing::Past(qint64 adminId, bool administrator)
{
    const QString columns = QStringLiteral(
        "SELECT FID AS 序号, FKind AS 类别, FTill AS 收银台, FAdminName AS 操作员, "
        "FFrom AS 开始时间, FTo AS 结束时间, FExpectedCash AS 应有现金, "
        "FCountedCash AS 实点现金, FDifference AS 差额, FRemark AS 备注, FDate AS 时间 "
        "FROM TblTillClosing ");
    const QString newestFirst = QStringLiteral(" ORDER BY FDate DESC, FID DESC");
    // For an administrator, every row with a positive FID; for anyone else, only the rows with his
    // own FAdminID. The aliases become the grid's headers, and the reprint reads 序号.
    if (administrator)
        return {columns + QStringLiteral("WHERE FID > 0") + newestFirst, {}};
    return {columns + QStringLiteral("WHERE FAdminID = ?") + newestFirst, {adminId}};
}

QList<int> TillClosing::PastWidths()
{
    // 序号 类别 收银台 操作员 开始时间 结束时间 应有现金 实点现金 差额 备注 时间
    return {40, 50, 80, 80, 130, 130, 80, 80, 80, 120, 130};
}

Slip TillClosing::SlipOf(const ClosingRecord &c)
{
    const ClosingFigures &f = c.figures;
    Slip slip;
    slip.heading = ClosingKindText(c.kind);
    slip.record = QString::number(c.id);
    slip.operatorName = c.adminName;
    slip.at = c.at;
    const auto amount = [](Money m) { return m.toString(); };
    slip.lines = {
        {QStringLiteral("收银台"), c.till},
        {QStringLiteral("范围"),
         c.kind == ClosingKind::Day ? QStringLiteral("全部操作员") : c.adminName},
        {QStringLiteral("开始"), c.from.toString(StampFormat)},
        {QStringLiteral("结束"), c.to.toString(StampFormat)},
        {QStringLiteral("销售现金"), amount(f.salesCash)},
        {QStringLiteral("销售储值"), amount(f.salesStoredValue)},
        {QStringLiteral("其中零售现金"), amount(f.retailCash)},
        {QStringLiteral("其中零售储值"), amount(f.retailStoredValue)},
        {QStringLiteral("退货退现金"), amount(f.refundCash)},
        {QStringLiteral("退货退储值"), amount(f.refundStoredValue)},
        {QStringLiteral("充值"), amount(f.recharged)},
        {QStringLiteral("提现"), amount(f.withdrawn)},
        {QStringLiteral("计次充值"), amount(f.countCardMoney)},
        {QStringLiteral("兑分加现金"), amount(f.redemptionCash)},
        {QStringLiteral("备用金"), amount(c.openingFloat)},
        {QStringLiteral("应有现金"), amount(c.expected)},
        {QStringLiteral("实点现金"), amount(c.counted)},
        {QStringLiteral("差额"), amount(c.difference)},
    };
    // The remark line is printed only when a remark was kept.
    if (!c.remark.isEmpty())
        slip.lines.append({QStringLiteral("备注"), c.remark});
    return slip;
}
