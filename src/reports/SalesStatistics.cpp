/*
 * Builds the selects of the sales statistics and runs the ones that give figures and a chart. Each
 * builder takes its condition from BuildReportWhere through Where, using ReportColumns that name
 * the columns holding the date, shop, operator and shop assistant in its select. Each throws
 * DbError when the criteria are refused. FiguresSource puts every total into one row of sixteen
 * columns, which ComputeFigures reads by position and Compute turns into text. ChartSource sums
 * per date stamp and then per day or month, and ComputeChart fills the periods without rows with
 * zero.
 */
#include "reports/SalesStatistics.h"

#include "data/Database.h"
#include "data/TextRules.h"

#include <QDate>
#include <QMap>

namespace SalesStatistics
{

namespace
{

// The columns the criteria apply to. The sales' figures and list take the
// shop and operator; the lines' also the shop assistant.
const ReportColumns LineColumns{.date = QStringLiteral("s.SaleDate"),
                                .shop = QStringLiteral("s.StoreID"),
                                .operatorColumn = QStringLiteral("s.AdminID"),
                                .salesPerson = QStringLiteral("d.DaoGouID")};
const ReportColumns SaleColumns{.date = QStringLiteral("s.SaleDate"),
                                .shop = QStringLiteral("s.StoreID"),
                                .operatorColumn = QStringLiteral("s.AdminID")};
const ReportColumns RechargeColumns{.date = QStringLiteral("m.FDate"),
                                    .shop = QStringLiteral("m.FStoreID"),
                                    .operatorColumn = QStringLiteral("m.FAdminID")};

// A line's amount without sign, and the lines of the sales in range.
const QString LineAmount = QStringLiteral("ABS(d.ProSalePrice * d.ProShuliang)");
const QString LinesOfSales =
    QStringLiteral(" FROM S_Sale s JOIN S_SaleDetail d ON d.SaleID = s.SaleID WHERE ");

// The sum of User_ChuZhi over every row of User_Info; no criterion applies to it.
const QString Balance = QStringLiteral("(SELECT SUM(User_ChuZhi) FROM User_Info)");

// Every select built here goes through this function, so refused criteria throw DbError before any
// SQL is run.
QuerySource Where(Database &db, const ReportCriteria &criteria, const ReportColumns &columns)
{
    QuerySource where;
    if (const Check refusal = BuildReportWhere(db, criteria, columns, where))
        throw DbError(refusal->message);
    return where;
}

const QString ZeroAmount = QStringLiteral("0.00");
const QString Zero = QStringLiteral("0");

// 金额 keeps the quantity's sign, so a negative quantity gives a negative amount, while LineAmount
// has no sign.
const QString LineColumnsSelect = QStringLiteral(
    "SELECT d.SaleDetailID AS 序号, u.User_Card AS 卡号, u.User_Name AS 姓名, d.ProName AS 产品名, "
    "d.ProSalePrice AS 销售价, d.ProShuliang AS 数量, ABS(d.ProSalePrice) * d.ProShuliang AS 金额, "
    "ABS(d.ProJiFen) * d.ProShuliang AS 积分, s.SaleDate AS 时间, ps.ProSortName AS 分类, "
    "st.StoreName AS 门店, dg.DaoGouName AS 销售员, a.Admin_Name AS 操作员 "
    "FROM S_Sale s JOIN S_SaleDetail d ON d.SaleID = s.SaleID "
    "LEFT JOIN User_Info u ON u.User_ID = d.UserID "
    "LEFT JOIN SL_ProSort ps ON ps.ProSortID = d.ProSortID "
    "LEFT JOIN SL_Store st ON st.StoreID = s.StoreID "
    "LEFT JOIN SL_DaoGou dg ON dg.DaoGouID = d.DaoGouID "
    "LEFT JOIN admin a ON a.Admin_ID = s.AdminID WHERE ");

QString PeriodText(const QDate &day, Step step)
{
    // These texts match the first 10 or 7 characters that ChartSource groups by, so chart rows and
    // filled periods share keys.
    return day.toString(step == Step::Day ? QStringLiteral("yyyy-MM-dd")
                                          : QStringLiteral("yyyy-MM"));
}

// Every period from `first` to `last` (days or first days of months).
QStringList PeriodsBetween(QDate first, QDate last, Step step)
{
    QStringList out;
    if (step == Step::Month) {
        // Month steps start from the first of the month, so addMonths never lands on a clamped
        // day. Starting from the 31st would otherwise drift to the 28th or 30th after a short
        // month.
        first = QDate(first.year(), first.month(), 1);
        last = QDate(last.year(), last.month(), 1);
    }
    // The loop stops after MaxChartPeriods + 1 texts, one more than allowed, so a caller can tell
    // that a range is too long. An invalid first or last date gives an empty list.
    for (QDate at = first; at.isValid() && at <= last && out.size() <= MaxChartPeriods;
         at = step == Step::Day ? at.addDays(1) : at.addMonths(1))
        out << PeriodText(at, step);
    return out;
}

} // namespace

Totals Totals::Initial()
{
    return {ZeroAmount, Zero, Zero, Zero, Zero, Zero, Zero, Zero};
}

QuerySource FiguresSource(Database &db, const ReportCriteria &criteria, Sums sums)
{
    // Sums is used as bit flags, and either, both or neither may be set.
    const bool sales = int(sums) & int(Sums::Sales);
    const bool recharges = int(sums) & int(Sums::Recharges);
    // The NULL placeholders keep the column positions that ComputeFigures reads when a part is
    // left out.
    const QString none = QStringLiteral("CAST(NULL AS numeric)");
    QString sql = QStringLiteral("SELECT ");
    QString from;
    QVariantList binds;
    if (sales) {
        const QuerySource lines = Where(db, criteria, LineColumns);
        const QuerySource sold = Where(db, criteria, SaleColumns);
        const QString retail = QStringLiteral("CASE WHEN length(s.FBillNo) > 0 THEN s.");
        // These twelve columns are positions 0 to 11 in ComputeFigures.
        sql += QStringLiteral("l.amount, l.pieces, l.returned, t.cash, t.card, t.points, "
                              "t.retailCash, t.retailCard, l.refundCash, l.refundCard, "
                              "l.retailRefundCash, l.retailRefundCard, ");
        // Subqueries l and t each aggregate to exactly one row, so joining them (and r) gives a
        // single row of results.
        from += QStringLiteral(" (SELECT SUM(") + LineAmount +
                QStringLiteral(") AS amount, SUM(d.ProShuliang) AS pieces, "
                               "SUM(CASE WHEN d.ProShuliang < 0 THEN ") +
                LineAmount +
                QStringLiteral(" END) AS returned, SUM(d.FRefundCash) AS refundCash, "
                               "SUM(d.FRefundCard) AS refundCard, "
                               "SUM(CASE WHEN length(s.FBillNo) > 0 THEN d.FRefundCash END) "
                               "AS retailRefundCash, "
                               "SUM(CASE WHEN length(s.FBillNo) > 0 THEN d.FRefundCard END) "
                               "AS retailRefundCard") +
                LinesOfSales + lines.sql +
                QStringLiteral(") l, (SELECT SUM(s.FCashAll) AS cash, SUM(s.FCardAll) AS card, "
                               "SUM(s.JiFenAll) AS points, SUM(") +
                retail + QStringLiteral("FCashAll END) AS retailCash, SUM(") + retail +
                QStringLiteral("FCardAll END) AS retailCard FROM S_Sale s WHERE ") + sold.sql +
                QStringLiteral(") t");
        // Binds are added in the order their placeholders occur in the text: the l subquery, then
        // t, then r.
        binds << lines.binds << sold.binds;
    } else {
        sql += QStringList(12, none).join(QStringLiteral(", ")) + QStringLiteral(", ");
    }
    if (recharges) {
        const QuerySource where = Where(db, criteria, RechargeColumns);
        // These are columns 12 to 14. recharged sums positive FAddMoney, withdrawn sums the
        // negated negative ones, and net is the plain sum; for example, rows of 100 and -30 give
        // 100, 30 and 70.
        sql += QStringLiteral("r.recharged, r.withdrawn, r.net, ");
        from += (from.isEmpty() ? QString() : QStringLiteral(",")) +
                QStringLiteral(" (SELECT SUM(CASE WHEN m.FAddMoney > 0 THEN m.FAddMoney END) AS "
                               "recharged, SUM(CASE WHEN m.FAddMoney < 0 THEN -m.FAddMoney END) "
                               "AS withdrawn, SUM(m.FAddMoney) AS net FROM TblAddMoney m WHERE ") +
                where.sql + QStringLiteral(") r");
        binds << where.binds;
    } else {
        sql += QStringList(3, none).join(QStringLiteral(", ")) + QStringLiteral(", ");
    }
    // The balance is column 15, the last.
    sql += Balance;
    // With neither part selected there is no FROM, and the row holds only NULLs and the balance.
    if (!from.isEmpty())
        sql += QStringLiteral(" FROM") + from;
    return {sql, binds};
}

namespace
{

std::optional<Money> MoneyOf(const QVariant &sum)
{
    // NULL means no row was summed, and it stays distinct from zero until AmountText or CountText.
    if (sum.isNull())
        return std::nullopt;
    return Money::fromVariant(sum);
}

std::optional<double> NumberOf(const QVariant &sum)
{
    if (sum.isNull())
        return std::nullopt;
    return sum.toDouble();
}

QString AmountText(const std::optional<Money> &sum)
{
    // A missing sum shows as "0", without decimals.
    return sum ? TotalText(sum->toDouble()) : QStringLiteral("0");
}

QString CountText(const std::optional<double> &sum)
{
    return sum ? NumberText(*sum) : QStringLiteral("0");
}

} // namespace

Figures ComputeFigures(Database &db, const ReportCriteria &criteria, Sums sums)
{
    const QuerySource source = FiguresSource(db, criteria, sums);
    QSqlQuery q = db.exec(source.sql, source.binds);
    // The aggregate select is expected to yield a row, so having none is taken as a failure.
    if (!q.next())
        throw DbError(QStringLiteral("统计失败：没有结果"));
    Figures f;
    f.amount = MoneyOf(q.value(0));
    f.pieces = NumberOf(q.value(1));
    f.returned = MoneyOf(q.value(2));
    f.cash = MoneyOf(q.value(3));
    f.card = MoneyOf(q.value(4));
    f.points = NumberOf(q.value(5));
    f.retailCash = MoneyOf(q.value(6));
    f.retailCard = MoneyOf(q.value(7));
    f.refundCash = MoneyOf(q.value(8));
    f.refundCard = MoneyOf(q.value(9));
    f.retailRefundCash = MoneyOf(q.value(10));
    f.retailRefundCard = MoneyOf(q.value(11));
    f.recharged = MoneyOf(q.value(12));
    f.withdrawn = MoneyOf(q.value(13));
    f.netRecharged = MoneyOf(q.value(14));
    f.balance = MoneyOf(q.value(15));
    return f;
}

QuerySource TotalsSource(Database &db, const ReportCriteria &criteria, Mode mode)
{
    return FiguresSource(db, criteria, mode == Mode::Sales ? Sums::Sales : Sums::Recharges);
}

Totals Compute(Database &db, const ReportCriteria &criteria, Mode mode)
{
    const Figures f =
        ComputeFigures(db, criteria, mode == Mode::Sales ? Sums::Sales : Sums::Recharges);
    Totals t;
    t.balance = AmountText(f.balance);
    if (mode == Mode::Recharges) {
        // A recharges report shows zero for every sales figure and the net recharge as recharged.
        t.amount = t.cash = t.card = t.returned = ZeroAmount;
        t.points = t.pieces = Zero;
        t.recharged = AmountText(f.netRecharged);
        return t;
    }
    t.amount = AmountText(f.amount);
    t.pieces = CountText(f.pieces);
    t.returned = AmountText(f.returned);
    t.cash = AmountText(f.cash);
    t.card = AmountText(f.card);
    t.points = CountText(f.points);
    t.recharged = ZeroAmount;
    return t;
}

QuerySource SaleList(Database &db, const ReportCriteria &criteria)
{
    const QuerySource where = Where(db, criteria, SaleColumns);
    return {QStringLiteral(
                "SELECT s.SaleID AS 序号, u.User_Card AS 卡号, u.User_Name AS 姓名, "
                "st.StoreName AS 门店, a.Admin_Name AS 操作员, s.PriceAll AS 总金额, "
                "s.JiFenAll AS 总积分, s.SaleDate AS 销售日期, s.SaleInputDate AS 销售录入日期, "
                "s.FCashAll AS 总现金, s.FCardAll AS 总储值 FROM S_Sale s "
                "LEFT JOIN User_Info u ON u.User_ID = s.UserID "
                "LEFT JOIN SL_Store st ON st.StoreID = s.StoreID "
                "LEFT JOIN admin a ON a.Admin_ID = s.AdminID WHERE ") +
                where.sql + QStringLiteral(" ORDER BY s.SaleDate DESC, s.SaleID DESC"),
            where.binds};
}

QuerySource LineList(Database &db, const ReportCriteria &criteria)
{
    const QuerySource where = Where(db, criteria, LineColumns);
    // Lines of one sale in the order they were written, newest first.
    return {LineColumnsSelect + where.sql +
                QStringLiteral(" ORDER BY s.SaleDate DESC, s.SaleID DESC, d.SaleDetailID DESC"),
            where.binds};
}

QuerySource EmptyLineList()
{
    // Same columns as LineList, with a fixed condition and no binds.
    return {LineColumnsSelect + QStringLiteral("d.SaleDetailID = -1"), {}};
}

QuerySource RechargeList(Database &db, const ReportCriteria &criteria)
{
    const QuerySource where = Where(db, criteria, RechargeColumns);
    return {QStringLiteral("SELECT m.FBillNo AS 单据号, u.User_Card AS 卡号, u.User_Name AS 姓名, "
                           "m.FAddMoney AS 充值金额, m.FBeforeMoney AS 充值前金额, "
                           "m.FAfterMoney AS 充值后金额, m.FDate AS 充值日期, "
                           "st.StoreName AS 门店, m.FMaker AS 操作人 FROM TblAddMoney m "
                           "LEFT JOIN User_Info u ON u.User_ID = m.UserID "
                           "LEFT JOIN SL_Store st ON st.StoreID = m.FStoreID WHERE ") +
                where.sql + QStringLiteral(" ORDER BY m.FDate DESC, m.FID DESC"),
            where.binds};
}

// One width per column of SaleList, in the same order; the counts match.
QList<int> SaleListWidths()
{
    // 序号 卡号 姓名 门店 操作员 总金额 总积分 销售日期 销售录入日期 总现金 总储值
    return {30, 80, 80, 80, 80, 80, 80, 120, 120, 80, 80};
}

QList<int> LineListWidths()
{
    // 序号 卡号 姓名 产品名 销售价 数量 金额 积分 时间 分类 门店 销售员 操作员
    return {30, 80, 80, 80, 80, 80, 80, 80, 120, 80, 80, 80, 80};
}

QList<int> RechargeListWidths()
{
    // 单据号 卡号 姓名 充值金额 充值前金额 充值后金额 充值日期 门店 操作人
    return {80, 80, 80, 80, 80, 80, 120, 80, 80};
}

QuerySource ShopNames()
{
    // The name column comes first and the id second.
    return {QStringLiteral("SELECT StoreName, StoreID FROM SL_Store ORDER BY StoreID"), {}};
}

QuerySource SalesPersonNames()
{
    return {QStringLiteral("SELECT DaoGouName, DaoGouID FROM SL_DaoGou ORDER BY DaoGouID"), {}};
}

QuerySource OperatorNames()
{
    return ReportOperatorNames();
}

Step ChartStep(const ReportCriteria &criteria)
{
    if (!criteria.startDay.isValid() || !criteria.endDay.isValid())
        return Step::Day;
    // The step becomes months once the range reaches two months. For example, from the 10th of one
    // month, an end on the 10th two months later gives months and the 9th gives days. Invalid
    // dates give days.
    return criteria.endDay >= criteria.startDay.addMonths(2) ? Step::Month : Step::Day;
}

QuerySource ChartSource(Database &db, const ReportCriteria &criteria, Mode mode)
{
    // Summed first per stamp, which the date index delivers in order without
    // sorting, then per period over those few sums.
    const QString period =
        ChartStep(criteria) == Step::Day ? QStringLiteral("10") : QStringLiteral("7");
    // The outer select keeps the first 10 characters of each stamp for days or 7 for months, the
    // lengths of PeriodText's "yyyy-MM-dd" and "yyyy-MM".
    const QString outer = QStringLiteral("SELECT substr(t, 1, ") + period +
                          QStringLiteral(") AS period, SUM(a), SUM(b) FROM (");
    const QString grouped = QStringLiteral(") g GROUP BY period ORDER BY period");
    if (mode == Mode::Recharges) {
        const QuerySource where = Where(db, criteria, RechargeColumns);
        // b is NULL for recharges, and ComputeChart reads it as 0.
        return {outer +
                    QStringLiteral(
                        "SELECT m.FDate AS t, SUM(m.FAddMoney) AS a, CAST(NULL AS numeric) AS b "
                        "FROM TblAddMoney m WHERE ") +
                    where.sql + QStringLiteral(" GROUP BY m.FDate") + grouped,
                where.binds};
    }
    const QuerySource where = Where(db, criteria, LineColumns);
    // a sums the lines with positive quantity and b the returned lines, both without sign.
    return {outer +
                QStringLiteral("SELECT s.SaleDate AS t, SUM(CASE WHEN d.ProShuliang > 0 THEN ") +
                LineAmount + QStringLiteral(" END) AS a, SUM(CASE WHEN d.ProShuliang < 0 THEN ") +
                LineAmount + QStringLiteral(" END) AS b") + LinesOfSales + where.sql +
                QStringLiteral(" GROUP BY s.SaleDate") + grouped,
            where.binds};
}

Chart ComputeChart(Database &db, const ReportCriteria &criteria, Mode mode)
{
    Chart chart;
    chart.step = ChartStep(criteria);
    chart.series = mode == Mode::Sales
                       ? QStringList{QStringLiteral("销售金额"), QStringLiteral("退货金额")}
                       : QStringList{QStringLiteral("充值金额")};
    const QuerySource source = ChartSource(db, criteria, mode);
    QMap<QString, ChartPeriod> byPeriod;
    QSqlQuery q = db.exec(source.sql, source.binds);
    while (q.next()) {
        const QString period = q.value(0).toString();
        byPeriod.insert(period, {period, q.value(1).toDouble(), q.value(2).toDouble()});
    }

    // The periods without rows, at zero: the whole range, or for many months
    // only those between the first and the last with rows.
    QStringList fill = PeriodsBetween(criteria.startDay, criteria.endDay, chart.step);
    // A range with more periods than allowed is narrowed to the periods between the first and last
    // that have rows, with the keys parsed as "yyyy-MM".
    if (fill.size() > MaxChartPeriods && !byPeriod.isEmpty()) {
        const QDate first = QDate::fromString(byPeriod.firstKey(), QStringLiteral("yyyy-MM"));
        const QDate last = QDate::fromString(byPeriod.lastKey(), QStringLiteral("yyyy-MM"));
        fill = PeriodsBetween(first, last, chart.step);
    }
    // If the range is still too long, no periods are added, and only those with rows are shown.
    if (fill.size() <= MaxChartPeriods) {
        for (const QString &period : fill) {
            if (!byPeriod.contains(period))
                byPeriod.insert(period, {period, 0, 0});
        }
    }
    // QMap keeps its keys sorted, and these year-first texts sort in date order, so the periods
    // come out in time order.
    chart.periods = byPeriod.values();
    return chart;
}

} // namespace SalesStatistics
