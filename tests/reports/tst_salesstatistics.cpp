// Sales statistics: the figures, lists and chart of a date range with its
// filters, on a small shop (StatisticsFixture.h), and the query plans that
// keep them fast on a large one.

#include "data/Database.h"
#include "data/TextRules.h"
#include "reports/SalesStatistics.h"
#include "reports/StatisticsFixture.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QtTest>

using SalesStatistics::Mode;

// Checks SalesStatistics on the small shop written by StatisticsFixture::Fill: the text figures,
// the three lists and the chart of a ReportCriteria in sales or recharge mode, compared with fixed
// expectations. The helpers in the anonymous namespace build criteria and run a QuerySource's sql
// with its binds, either to count rows, read one column in order, or ask for a query plan.
// plansOnALargeShop adds thousands of rows and runs ANALYZE before reading plans. It takes the
// server's EXPLAIN path when onServer is true and SQLite's EXPLAIN QUERY PLAN otherwise.
// totalsAreTheSumsOfTheRows writes seeded random rows and sums them in cents alongside the
// database. The metatype declaration lets ReportCriteria serve as a QTest data column.
Q_DECLARE_METATYPE(ReportCriteria)

namespace
{

// The five values fill the criteria in order, and AllChoice leaves a filter open. refuseReversed
// is turned off so that a start after the end still reaches the queries and yields nothing, as the
// "start after the end" row expects, instead of being refused.
ReportCriteria Range(const QDate &start, const QDate &end, const QString &shop = AllChoice,
                     const QString &operatorName = AllChoice,
                     const QString &salesPerson = AllChoice)
{
    ReportCriteria c{start, end, shop, operatorName, salesPerson};
    c.refuseReversed = false;
    return c;
}

// The statement is wrapped as a derived table named listed and counted. The binds pass unchanged
// because the placeholders keep their order.
int RowCount(TestDatabase &t, const QuerySource &source)
{
    return t
        .value(QStringLiteral("SELECT COUNT(*) FROM (") + source.sql +
                   QStringLiteral(") AS listed"),
               source.binds)
        .toInt();
}

// Returns one column of every row in result order, which lets the tests compare orderings as well
// as values.
QVariantList Column(TestDatabase &t, const QuerySource &source, int column)
{
    QSqlQuery q = t.db.exec(source.sql, source.binds);
    QVariantList out;
    while (q.next())
        out << q.value(column);
    return out;
}

// Collects the fourth column of SQLite's EXPLAIN QUERY PLAN rows, the readable detail text, one
// line per step.
QString Plan(Database &db, const QuerySource &source)
{
    QSqlQuery q = db.exec(QStringLiteral("EXPLAIN QUERY PLAN ") + source.sql, source.binds);
    QString out;
    while (q.next())
        out += q.value(3).toString() + QLatin1Char('\n');
    return out;
}

// The server's plan of a statement with its values: prepared, then explained
// as run with them (a prepared statement's first runs are planned for the
// values given).
QString ServerPlan(Database &db, const QuerySource &source)
{
    // The statement is prepared under the name planned, which EXECUTE uses below and DEALLOCATE
    // frees afterwards, so later calls in the same session can prepare the name again.
    db.exec(QStringLiteral("PREPARE planned AS ") + NumberedPlaceholders(source.sql));
    QStringList values;
    // Each bound value is written into the EXECUTE as a literal: null as NULL, a string in single
    // quotes (总店 becomes '总店'), and anything else as its toString text (5 stays 5).
    for (const QVariant &v : source.binds)
        values << (v.isNull() ? QStringLiteral("NULL")
                   : v.typeId() == QMetaType::QString
                       ? QLatin1Char('\'') + v.toString() + QLatin1Char('\'')
                       : v.toString());
    // The server returns the plan as one text column per line, which is joined with newlines.
    QSqlQuery q = db.exec(QStringLiteral("EXPLAIN EXECUTE planned(") +
                          values.join(QStringLiteral(", ")) + QLatin1Char(')'));
    QString plan;
    while (q.next())
        plan += q.value(0).toString() + QLatin1Char('\n');
    db.exec(QStringLiteral("DEALLOCATE planned"));
    return plan;
}

// Every date of the fixture falls in March 2024, so Mar(5) is 2024-03-05.
const QDate Mar(int day)
{
    return QDate(2024, 3, day);
}

} // namespace

class TestSalesStatistics : public QObject
{
    Q_OBJECT
private slots:
    void totals_data();
    void totals();
    void listsNewestFirst();
    void chart_data();
    void chart();
    void beforeTheFirstComputation();
    void plansOnALargeShop_data();
    void plansOnALargeShop();
    void totalsAreTheSumsOfTheRows_data();
    void totalsAreTheSumsOfTheRows();
};

void TestSalesStatistics::totals_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<ReportCriteria>("criteria");
    // amount, points, pieces, cash, card, recharged, returned (the balance is
    // always 150.50)
    QTest::addColumn<QStringList>("figures");
    QTest::addColumn<int>("firstRows"); // sales or recharges listed
    QTest::addColumn<int>("lineRows");  // sale lines listed (sales mode)

    // Modes travel through the data table as ints and are cast back with Mode(mode) in totals.
    const int sales = int(Mode::Sales), recharges = int(Mode::Recharges);
    // In sales mode a range without rows shows "0" for each sum it computes, while recharged stays
    // "0.00" as it does in every sales row.
    const QStringList none{"0", "0", "0", "0", "0", "0.00", "0"};
    QTest::newRow("a day's sale of two lines")
        << sales << Range(Mar(5), Mar(5), "总店", "admin")
        << QStringList{"20.00", "20", "3", "15.00", "5.00", "0.00", "0"} << 1 << 2;
    QTest::newRow("the end day counts up to midnight")
        << sales << Range(Mar(5), Mar(5))
        << QStringList{"28.00", "28", "4", "23.00", "5.00", "0.00", "0"} << 2 << 3;
    QTest::newRow("midnight starts the next day")
        << sales << Range(Mar(6), Mar(6))
        << QStringList{"100.00", "100", "1", "100.00", "0.00", "0.00", "0"} << 1 << 1;
    // The line and its return each count 10; the pieces cancel out.
    QTest::newRow("a return line")
        << sales << Range(Mar(4), Mar(4))
        << QStringList{"20.00", "0", "0", "0.00", "0.00", "0.00", "10.00"} << 1 << 2;
    QTest::newRow("one shop") << sales << Range(Mar(3), Mar(6), "二分店")
                              << QStringList{"25.00", "5", "1", "0.00", "5.00", "0.00", "10.00"}
                              << 2 << 3;
    QTest::newRow("the other shop")
        << sales << Range(Mar(3), Mar(6), "总店")
        << QStringList{"128.00", "128", "5", "123.00", "5.00", "0.00", "0"} << 3 << 4;
    // The operator's 28 is the 20 of the sold and returned lines on the 4th plus the 8 on the 5th,
    // and only the 8 is cash and points.
    QTest::newRow("one operator") << sales << Range(Mar(3), Mar(6), AllChoice, "收银员")
                                  << QStringList{"28.00", "8", "1", "8.00", "0.00", "0.00", "10.00"}
                                  << 2 << 3;
    // Over the month the points, 133, equal cash 123 plus card 10, while the amount adds the
    // returned line's 10 on top of the sold lines.
    QTest::newRow("the whole month")
        << sales << Range(Mar(1), Mar(31))
        << QStringList{"153.00", "133", "6", "123.00", "10.00", "0.00", "10.00"} << 5 << 7;
    // The shop assistant narrows the lines only (the window never chooses one).
    QTest::newRow("one shop assistant")
        << sales << Range(Mar(1), Mar(31), AllChoice, AllChoice, "王强")
        << QStringList{"30.00", "133", "2", "123.00", "10.00", "0.00", "10.00"} << 5 << 3;
    QTest::newRow("no sales in the range")
        << sales << Range(QDate(2024, 1, 1), QDate(2024, 1, 31)) << none << 0 << 0;
    QTest::newRow("start after the end") << sales << Range(Mar(5), Mar(4)) << none << 0 << 0;
    QTest::newRow("a shop that is not there")
        << sales << Range(Mar(1), Mar(31), "三分店") << none << 0 << 0;
    // A quoted shop name and a lone "%" both match nothing, so the values are compared as given
    // rather than spliced into the SQL or read as a LIKE pattern.
    QTest::newRow("quotes in the shop's name")
        << sales << Range(Mar(1), Mar(31), "总店' OR '1'='1") << none << 0 << 0;
    QTest::newRow("a percent sign for the operator")
        << sales << Range(Mar(1), Mar(31), AllChoice, "%") << none << 0 << 0;

    // In recharge mode the sales figures keep their zero texts, and the recharged and returned
    // figures follow. lineRows is -1 because no line list is counted in this mode.
    const QStringList noSales{"0.00", "0", "0", "0.00", "0.00"};
    QTest::newRow("recharges of a day")
        << recharges << Range(Mar(5), Mar(5)) << noSales + QStringList{"150.00", "0.00"} << 2 << -1;
    // A withdrawal counts as a negative amount, so it lowers the sum of the shop's recharges.
    QTest::newRow("recharges of one shop, a withdrawal among them")
        << recharges << Range(Mar(4), Mar(5), "总店") << noSales + QStringList{"80.00", "0.00"} << 2
        << -1;
    QTest::newRow("recharges of one operator")
        << recharges << Range(Mar(1), Mar(31), AllChoice, "收银员")
        << noSales + QStringList{"50.00", "0.00"} << 1 << -1;
    QTest::newRow("no recharges in the range")
        << recharges << Range(QDate(2024, 1, 1), QDate(2024, 1, 31))
        << noSales + QStringList{"0", "0.00"} << 0 << -1;
}

void TestSalesStatistics::totals()
{
    QFETCH(int, mode);
    QFETCH(ReportCriteria, criteria);
    QFETCH(QStringList, figures);
    QFETCH(int, firstRows);
    QFETCH(int, lineRows);
    TestDatabase t;
    StatisticsFixture::Fill(t);
    const Mode m = Mode(mode);

    const SalesStatistics::Totals got = SalesStatistics::Compute(t.db, criteria, m);
    const QStringList shown{got.amount, got.points,    got.pieces,  got.cash,
                            got.card,   got.recharged, got.returned};
    QCOMPARE(shown, figures);
    // The balance does not follow the range or the mode: every row expects 150.50.
    QCOMPARE(got.balance, QStringLiteral("150.50"));

    // The values are bound, never spliced into the statement.
    const QuerySource source = SalesStatistics::TotalsSource(t.db, criteria, m);
    // With no quote and no year anywhere in the SQL text, the shop names and dates can only have
    // reached the statement through binds.
    QVERIFY(!source.sql.contains(QLatin1Char('\'')));
    QVERIFY(!source.sql.contains(QStringLiteral("2024")));

    // Sales mode counts both the sale list and the line list. Recharge mode counts only the
    // recharge list, so lineRows goes unused.
    if (m == Mode::Sales) {
        QCOMPARE(RowCount(t, SalesStatistics::SaleList(t.db, criteria)), firstRows);
        QCOMPARE(RowCount(t, SalesStatistics::LineList(t.db, criteria)), lineRows);
    } else {
        QCOMPARE(RowCount(t, SalesStatistics::RechargeList(t.db, criteria)), firstRows);
    }

    // The chart's bars add up to the figures.
    const SalesStatistics::Chart chart = SalesStatistics::ComputeChart(t.db, criteria, m);
    double first = 0, second = 0;
    for (const SalesStatistics::ChartPeriod &p : chart.periods) {
        first += p.first;
        second += p.second;
    }
    if (m == Mode::Sales) {
        // In sales mode the sold bars plus the returned bars give the amount, and the returned
        // bars alone give figures[6]. On the 4th, for example, 10 + 10 = 20. Both sides are
        // compared as TotalText so that sums of doubles are matched by their shown text.
        QCOMPARE(TotalText(first + second), TotalText(figures[0].toDouble()));
        QCOMPARE(TotalText(second), TotalText(figures[6].toDouble()));
    } else {
        // In recharge mode the single series adds up to the recharged figure, figures[5].
        QCOMPARE(TotalText(first), TotalText(figures[5].toDouble()));
    }
    // Nothing was written.
    QCOMPARE(t.value("SELECT COUNT(*) FROM S_Sale").toInt(), 5);
    QCOMPARE(t.value("SELECT COUNT(*) FROM SL_Store").toInt(), 2);
}

void TestSalesStatistics::listsNewestFirst()
{
    TestDatabase t;
    StatisticsFixture::Fill(t);
    const ReportCriteria month = Range(Mar(1), Mar(31));

    const QuerySource sales = SalesStatistics::SaleList(t.db, month);
    QSqlQuery q = t.db.exec(sales.sql, sales.binds);
    QStringList titles;
    // The field names of the result are the list's column titles, and each title needs one entry
    // in the list's widths.
    for (int i = 0; i < q.record().count(); ++i)
        titles << q.record().fieldName(i);
    QCOMPARE(titles, (QStringList{"序号", "卡号", "姓名", "门店", "操作员", "总金额", "总积分",
                                  "销售日期", "销售录入日期", "总现金", "总储值"}));
    QCOMPARE(titles.size(), SalesStatistics::SaleListWidths().size());
    QVERIFY(q.next());
    // The first and newest row shows names, not ids, for the member, the shop and the operator.
    QCOMPARE(q.value(2).toString(), QStringLiteral("李秀英"));
    QCOMPARE(q.value(3).toString(), QStringLiteral("总店"));
    QCOMPARE(q.value(4).toString(), QStringLiteral("admin"));
    // The sale ids come out as 4, 3, 1, 2, 5, so the order follows the sale dates rather than the
    // ids.
    QCOMPARE(Column(t, sales, 0), (QVariantList{4, 3, 1, 2, 5}));

    // The return line shows its amount and points with the quantity's sign.
    const QuerySource lines = SalesStatistics::LineList(t.db, Range(Mar(4), Mar(4)));
    QSqlQuery l = t.db.exec(lines.sql, lines.binds);
    titles.clear();
    for (int i = 0; i < l.record().count(); ++i)
        titles << l.record().fieldName(i);
    QCOMPARE(titles, (QStringList{"序号", "卡号", "姓名", "产品名", "销售价", "数量", "金额",
                                  "积分", "时间", "分类", "门店", "销售员", "操作员"}));
    QCOMPARE(titles.size(), SalesStatistics::LineListWidths().size());
    QCOMPARE(Column(t, lines, 0), (QVariantList{4, 3}));
    QCOMPARE(Column(t, lines, 6), (QVariantList{-10.0, 10.0}));
    QCOMPARE(Column(t, lines, 7), (QVariantList{-10.0, 10.0}));
    // Both lines of the 4th show the same shop assistant and the same operator by name.
    QCOMPARE(Column(t, lines, 11), (QVariantList{"王强", "王强"}));
    QCOMPARE(Column(t, lines, 12), (QVariantList{"收银员", "收银员"}));
    // Two lines of one sale: the later line first.
    QCOMPARE(Column(t, SalesStatistics::LineList(t.db, Range(Mar(5), Mar(5), "总店", "admin")), 0),
             (QVariantList{2, 1}));

    const QuerySource recharges = SalesStatistics::RechargeList(t.db, month);
    QSqlQuery r = t.db.exec(recharges.sql, recharges.binds);
    titles.clear();
    for (int i = 0; i < r.record().count(); ++i)
        titles << r.record().fieldName(i);
    QCOMPARE(titles, (QStringList{"单据号", "卡号", "姓名", "充值金额", "充值前金额", "充值后金额",
                                  "充值日期", "门店", "操作人"}));
    QCOMPARE(titles.size(), SalesStatistics::RechargeListWidths().size());
    // The bill numbers come out as R3, R2, R1, R4, so recharges are ordered by date and not by
    // bill number.
    QCOMPARE(Column(t, recharges, 0), (QVariantList{"R3", "R2", "R1", "R4"}));
    QCOMPARE(Column(t, recharges, 8), (QVariantList{"admin", "收银员", "admin", "admin"}));

    // Before the first computation: the line list's headings, no rows.
    QCOMPARE(RowCount(t, SalesStatistics::EmptyLineList()), 0);
}

void TestSalesStatistics::chart_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<ReportCriteria>("criteria");
    QTest::addColumn<bool>("byMonth");
    // Each bar is written as period:first:second using NumberText, so 10 shows as "10" and a
    // withdrawal as "-20".
    QTest::addColumn<QStringList>("bars"); // period:first:second

    const int sales = int(Mode::Sales), recharges = int(Mode::Recharges);
    // One bar for each day from start to end. The 4th has 10 sold and 10 returned.
    QTest::newRow("days with sales")
        << sales << Range(Mar(3), Mar(6)) << false
        << QStringList{"2024-03-03:5:0", "2024-03-04:10:10", "2024-03-05:28:0", "2024-03-06:100:0"};
    // Days without sales still get a bar at zero, so the list covers the whole range.
    QTest::newRow("days without sales at zero")
        << sales << Range(Mar(1), Mar(4), "二分店") << false
        << QStringList{"2024-03-01:0:0", "2024-03-02:0:0", "2024-03-03:5:0", "2024-03-04:10:10"};
    // The bars of this row are checked by count and by their ends in chart() rather than listed
    // here.
    QTest::newRow("two months are still days")
        << sales << Range(QDate(2024, 1, 6), Mar(5)) << false << QStringList{};
    // Over three months the bars become months, and March's 143 sold plus 10 returned give the
    // month's amount of 153.
    QTest::newRow("more than two months: months")
        << sales << Range(QDate(2024, 1, 1), Mar(31)) << true
        << QStringList{"2024-01:0:0", "2024-02:0:0", "2024-03:143:10"};
    // Across the whole reporting range only the months with sales get a bar, unlike the day bars
    // above.
    QTest::newRow("centuries: the months with sales")
        << sales << Range(FirstReportDay, LastReportDay) << true << QStringList{"2024-03:143:10"};
    // A reversed range gives no periods at all.
    QTest::newRow("nothing in the range")
        << sales << Range(Mar(5), Mar(4)) << false << QStringList{};
    // A recharge chart has one series, so second is always 0, and a day whose withdrawal outweighs
    // its recharges shows below zero.
    QTest::newRow("recharges, a withdrawal below zero")
        << recharges << Range(Mar(4), Mar(6)) << false
        << QStringList{"2024-03-04:-20:0", "2024-03-05:150:0", "2024-03-06:1000:0"};
}

void TestSalesStatistics::chart()
{
    QFETCH(int, mode);
    QFETCH(ReportCriteria, criteria);
    QFETCH(bool, byMonth);
    QFETCH(QStringList, bars);
    TestDatabase t;
    StatisticsFixture::Fill(t);
    const SalesStatistics::Chart chart = SalesStatistics::ComputeChart(t.db, criteria, Mode(mode));
    // Whether the chart counts by month is compared against the row's byMonth flag.
    QCOMPARE(chart.step == SalesStatistics::Step::Month, byMonth);
    // Sales charts carry two series (sold and returned) and recharge charts carry one.
    QCOMPARE(chart.series, Mode(mode) == Mode::Sales ? QStringList({"销售金额", "退货金额"})
                                                     : QStringList({"充值金额"}));
    // This row's 60 bars are too many to list, so only their number and their ends are checked.
    if (QTest::currentDataTag() == QByteArray("two months are still days")) {
        // 6 January to 5 March: every day, in order.
        QCOMPARE(chart.periods.size(), 60);
        QCOMPARE(chart.periods.first().period, QStringLiteral("2024-01-06"));
        QCOMPARE(chart.periods.last().period, QStringLiteral("2024-03-05"));
        return;
    }
    QStringList got;
    for (const SalesStatistics::ChartPeriod &p : chart.periods)
        got << p.period + QLatin1Char(':') + NumberText(p.first) + QLatin1Char(':') +
                   NumberText(p.second);
    QCOMPARE(got, bars);
}

void TestSalesStatistics::beforeTheFirstComputation()
{
    // Before anything is computed, the amount shows "0.00" and every other figure shows "0".
    const SalesStatistics::Totals initial = SalesStatistics::Totals::Initial();
    QCOMPARE(initial.amount, QStringLiteral("0.00"));
    for (const QString &figure : {initial.points, initial.pieces, initial.cash, initial.card,
                                  initial.recharged, initial.balance, initial.returned})
        QCOMPARE(figure, QStringLiteral("0"));
}

void TestSalesStatistics::plansOnALargeShop_data()
{
    QTest::addColumn<bool>("filtered");
    QTest::newRow("every shop and operator") << false;
    QTest::newRow("one shop and one operator") << true;
}

// On a shop with many sales, as the planner sees it after ANALYZE: the
// figures come from covering indexes without reading the tables, and the
// lists come in index order without sorting, so their first rows are there
// at once.
void TestSalesStatistics::plansOnALargeShop()
{
    QFETCH(bool, filtered);
    TestDatabase t;
    StatisticsFixture::Fill(t);
    // The stamp `minutes` after the start of 2023.
    const auto stamp = [&t](const QString &minutes) {
        return t.onServer() ? QStringLiteral("to_char(timestamp '2023-01-01' + (%1) * interval "
                                             "'1 minute', 'YYYY-MM-DD HH24:MI:SS')")
                                  .arg(minutes)
                            : QStringLiteral("datetime('2023-01-01', '+' || (%1) || ' minutes')")
                                  .arg(minutes);
    };
    // 6000 sales, one every 97 minutes, spread over about 404 days from the start of 2023. The
    // member and the operator alternate between 1 and 2 with i % 2, and the shop runs 1, 2, 1 with
    // 1 + i % 3 % 2.
    t.db.exec(QStringLiteral(
                  "INSERT INTO S_Sale (UserID, AdminID, StoreID, PriceAll, JiFenAll, SaleDate, "
                  "SaleInputDate, FCashAll, FCardAll) "
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000) "
                  "SELECT 1 + i % 2, 1 + i % 2, 1 + i % 3 % 2, 30, 3, %1, %1, 30, 0 FROM n")
                  .arg(stamp(QStringLiteral("i * 97"))));
    // Each added sale gets three lines. The SaleID > 5 condition leaves the fixture's five sales
    // with only their own lines.
    t.db.exec(QStringLiteral(
        "INSERT INTO S_SaleDetail (SaleID, UserID, DaoGouID, ProName, ProSalePrice, ProShuliang) "
        "SELECT s.SaleID, s.UserID, 1, '菜', 10, 1 FROM S_Sale s, "
        "(SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3) AS k WHERE s.SaleID > 5"));
    // 3000 recharges of 50, one every 191 minutes, with shop and operator cycling like the sales
    // so that both filters find rows.
    t.db.exec(QStringLiteral(
                  "INSERT INTO TblAddMoney (FBillNo, UserID, FStoreID, FAdminID, FAddMoney, FDate) "
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                  "SELECT 'B' || i, 1, 1 + i % 2, 1 + i % 3 % 2, 50, %1 FROM n")
                  .arg(stamp(QStringLiteral("i * 191"))));
    // ANALYZE gives the planner statistics for the new rows, which is why the plans below are
    // those chosen for a large shop.
    t.db.exec(QStringLiteral("ANALYZE"));

    const ReportCriteria year = filtered
                                    ? Range(QDate(2023, 1, 1), QDate(2023, 12, 31), "总店", "admin")
                                    : Range(QDate(2023, 1, 1), QDate(2023, 12, 31));
    if (t.onServer()) {
        // The server's planner reads a table whole when the range holds most
        // of it: it is asked about one month of the year. The sales and the
        // recharges of the month are searched through their date indexes,
        // never read whole (the lines of those sales it may well hash).
        const ReportCriteria month =
            filtered ? Range(QDate(2023, 3, 1), QDate(2023, 3, 31), "总店", "admin")
                     : Range(QDate(2023, 3, 1), QDate(2023, 3, 31));
        // This pattern accepts an index scan, index-only or backward, through an idx_ index on
        // either table. The table names appear in lower case as the server reports them.
        const QRegularExpression searched(QStringLiteral(
            "Index (Only )?Scan (Backward )?using idx_\\w+ on (s_sale|tbladdmoney) "));
        const QRegularExpression whole(QStringLiteral("Seq Scan on (s_sale|tbladdmoney) "));
        // Each of the seven statements, totals, charts and lists of both modes, must search one of
        // the two tables through an index and must never read either table whole.
        for (const QuerySource &source :
             {SalesStatistics::TotalsSource(t.db, month, Mode::Sales),
              SalesStatistics::ChartSource(t.db, month, Mode::Sales),
              SalesStatistics::TotalsSource(t.db, month, Mode::Recharges),
              SalesStatistics::ChartSource(t.db, month, Mode::Recharges),
              SalesStatistics::SaleList(t.db, month), SalesStatistics::LineList(t.db, month),
              SalesStatistics::RechargeList(t.db, month)}) {
            const QString plan = ServerPlan(t.db, source);
            QVERIFY2(plan.contains(searched), qPrintable(plan));
            QVERIFY2(!plan.contains(whole), qPrintable(plan));
        }
        return;
    }
    // These are the plan's table names and the statements' aliases for the large tables. section
    // picks the second word of a plan line, the name after SCAN or SEARCH, and lines about any
    // other table are skipped.
    const QStringList bigTables{"s",           "d",        "m", "S_Sale", "S_SaleDetail",
                                "TblAddMoney", "User_Info"};
    // The figures: every read of the large tables is an index alone.
    for (const Mode mode : {Mode::Sales, Mode::Recharges}) {
        for (const QuerySource &source : {SalesStatistics::TotalsSource(t.db, year, mode),
                                          SalesStatistics::ChartSource(t.db, year, mode)}) {
            const QString plan = Plan(t.db, source);
            for (const QString &line : plan.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                const QString table = line.section(QLatin1Char(' '), 1, 1);
                if (!bigTables.contains(table))
                    continue;
                // A read of a large table passes only if its plan line uses a covering index, so
                // no table row is fetched.
                QVERIFY2(line.contains(QLatin1String("COVERING INDEX")), qPrintable(plan));
            }
            // Only the chart's few periods are sorted.
            QVERIFY2(plan.count(QLatin1String("TEMP B-TREE")) <= 1, qPrintable(plan));
        }
    }
    // The lists: newest first straight from the date indexes.
    for (const QuerySource &source :
         {SalesStatistics::SaleList(t.db, year), SalesStatistics::LineList(t.db, year),
          SalesStatistics::RechargeList(t.db, year)}) {
        const QString plan = Plan(t.db, source);
        // No temporary sort is allowed in the lists' plans.
        QVERIFY2(!plan.contains(QLatin1String("TEMP B-TREE")), qPrintable(plan));
        // The aliased tables may only be SEARCHed: any SCAN of them fails, even a scan through an
        // index.
        QVERIFY2(!plan.contains(QRegularExpression(QStringLiteral("SCAN (s|d|m)\\b"))),
                 qPrintable(plan));
    }
}

void TestSalesStatistics::totalsAreTheSumsOfTheRows_data()
{
    // Days count from 2025-01-01, and rows are written for days 0 to 39.
    QTest::addColumn<int>("firstDay"); // days after 1 January 2025
    QTest::addColumn<int>("lastDay");
    QTest::addColumn<QString>("shop");
    QTest::addColumn<QString>("operatorName");
    QTest::addColumn<QString>("salesPerson");
    QTest::newRow("one day") << 7 << 7 << AllChoice << AllChoice << AllChoice;
    QTest::newRow("the first week") << 0 << 6 << AllChoice << AllChoice << AllChoice;
    QTest::newRow("every day") << 0 << 39 << AllChoice << AllChoice << AllChoice;
    QTest::newRow("one shop") << 3 << 30 << "二分店" << AllChoice << AllChoice;
    QTest::newRow("one operator") << 3 << 30 << AllChoice << "收银员" << AllChoice;
    QTest::newRow("one shop assistant") << 0 << 39 << AllChoice << AllChoice << "王强";
    // Each chosen name is the first choice of its filter, so all three map to id 1 in idOf.
    QTest::newRow("all three chosen") << 10 << 35 << "总店"
                                      << "admin"
                                      << "张丽";
    // This range lies past the written rows. Every figure is expected to be "0", yet the chart
    // still has 11 bars at zero.
    QTest::newRow("days after the last") << 40 << 50 << AllChoice << AllChoice << AllChoice;
}

// Sales and recharges of 40 days made from a fixed seed, with amounts of
// whole cents, stamps on the days' first and last seconds among them, and
// returned lines: the figures and the chart's bars of a range of those days
// are the sums of the rows written, to the cent. The same rows on the file
// and on the server (the _pg run) give the same figures.
void TestSalesStatistics::totalsAreTheSumsOfTheRows()
{
    QFETCH(int, firstDay);
    QFETCH(int, lastDay);
    QFETCH(QString, shop);
    QFETCH(QString, operatorName);
    QFETCH(QString, salesPerson);
    TestDatabase t;
    StatisticsFixture::Fill(t); // names the shops, operators and assistants; rows in 2024
    const QDate origin(2025, 1, 1);
    // Maps a filter choice to the id the rows use: AllChoice gives 0 (no filter), the named first
    // choice gives 1, and any other choice gives 2 (so 二分店 gives 2).
    const auto idOf = [](const QString &choice, const QString &first) {
        return choice == AllChoice ? 0 : choice == first ? 1 : 2;
    };
    const int shopId = idOf(shop, QStringLiteral("总店"));
    const int adminId = idOf(operatorName, QStringLiteral("admin"));
    const int daogouId = idOf(salesPerson, QStringLiteral("张丽"));
    // An id of 0 accepts every row. Any other value accepts only rows with the same id.
    const auto chosen = [](int want, int id) { return want == 0 || want == id; };

    // The expected figures in cents (points whole), summed as the rows are written.
    qint64 amount = 0, returned = 0, pieces = 0, cash = 0, card = 0, points = 0, recharged = 0;
    // Lines and sales get separate flags because the shop-assistant filter narrows only the lines.
    // Either kind of sum shows "0" instead of a money text when no row was summed.
    bool anyLine = false, anySale = false, anyRecharge = false;
    // Per-day sums in cents for the bars. Days with no entry read as 0 through value().
    QMap<QString, qint64> soldOn, returnedOn, rechargedOn;
    // The fixed seed writes the same rows on every run and on both backends, so a failure can be
    // replayed.
    QRandomGenerator random(20250101);
    // The times include the first and last second of a day, so rows sit on the edges of each day's
    // range.
    const QStringList times{QStringLiteral("00:00:00"), QStringLiteral("23:59:59"),
                            QStringLiteral("12:34:56"), QStringLiteral("08:00:01")};
    // Negative quantities are returns.
    const int quantities[] = {-2, -1, 1, 2, 3};
    for (int d = 0; d < 40; ++d) {
        const QDate day = origin.addDays(d);
        const QString dayText = day.toString(Qt::ISODate);
        const bool inRange = d >= firstDay && d <= lastDay;
        // Zero to three sales a day.
        for (int n = int(random.bounded(4)); n > 0; --n) {
            const QString stamp = dayText + QLatin1Char(' ') + times[random.bounded(4)];
            const int store = 1 + int(random.bounded(2)), admin = 1 + int(random.bounded(2));
            // Cash and card run from 0 to 999.99 in whole cents, and points run from 0 to 499.
            const qint64 saleCash = random.bounded(100000), saleCard = random.bounded(100000);
            const qint64 salePoints = random.bounded(500);
            // AddSale returns the id of the new sale, which its lines below refer to.
            const qint64 sale =
                StatisticsFixture::AddSale(t, stamp, store, admin, 1 + int(random.bounded(2)), 0,
                                           double(salePoints), saleCash / 100.0, saleCard / 100.0);
            // A sale counts only when its day is in range and its shop and operator are chosen.
            // Its cash, card and points ignore the shop-assistant filter.
            const bool saleChosen = inRange && chosen(shopId, store) && chosen(adminId, admin);
            if (saleChosen) {
                anySale = true;
                cash += saleCash;
                card += saleCard;
                points += salePoints;
            }
            for (int k = 1 + int(random.bounded(3)); k > 0; --k) {
                // Prices run from 0.01 to 999.99 in whole cents.
                const qint64 price = 1 + random.bounded(99999);
                const int qty = quantities[random.bounded(5)];
                const int daogou = 1 + int(random.bounded(2));
                StatisticsFixture::AddLine(t, sale, 1, QStringLiteral("菜"), price / 100.0, qty, 1,
                                           daogou);
                // A line counts only if its sale counted and its assistant is chosen.
                if (!saleChosen || !chosen(daogouId, daogou))
                    continue;
                anyLine = true;
                // The amount counts the line's absolute value while the pieces keep the sign. A
                // return of −2 at 150 cents adds 300 to the amount and to the returned sum, and −2
                // to the pieces.
                const qint64 lineAmount = std::abs(price * qty);
                amount += lineAmount;
                pieces += qty;
                (qty < 0 ? returnedOn : soldOn)[dayText] += lineAmount;
                if (qty < 0)
                    returned += lineAmount;
            }
        }
        for (int n = int(random.bounded(3)); n > 0; --n) {
            // Recharges run from −500.00 to 1999.99, so withdrawals come up now and then.
            const qint64 money = random.bounded(250000) - 50000;
            const int store = 1 + int(random.bounded(2)), admin = 1 + int(random.bounded(2));
            // The bill number d * 10 + n is distinct for every recharge because n is at most 2.
            StatisticsFixture::AddRecharge(t, QStringLiteral("Y%1").arg(d * 10 + n),
                                           dayText + QLatin1Char(' ') + times[random.bounded(4)],
                                           store, admin, 1, money / 100.0);
            if (inRange && chosen(shopId, store) && chosen(adminId, admin)) {
                anyRecharge = true;
                recharged += money;
                rechargedOn[dayText] += money;
            }
        }
    }

    const ReportCriteria criteria =
        Range(origin.addDays(firstDay), origin.addDays(lastDay), shop, operatorName, salesPerson);
    // A sum over no rows shows as "0".
    const auto money = [](bool any, qint64 cents) {
        return any ? TotalText(cents / 100.0) : QStringLiteral("0");
    };
    const auto count = [](bool any, qint64 sum) {
        return any ? NumberText(double(sum)) : QStringLiteral("0");
    };
    const SalesStatistics::Totals sales = SalesStatistics::Compute(t.db, criteria, Mode::Sales);
    QCOMPARE(sales.amount, money(anyLine, amount));
    // The returned figure comes from lines, so its zero case follows anyLine rather than anySale.
    QCOMPARE(sales.returned, money(anyLine, returned));
    QCOMPARE(sales.pieces, count(anyLine, pieces));
    QCOMPARE(sales.cash, money(anySale, cash));
    QCOMPARE(sales.card, money(anySale, card));
    QCOMPARE(sales.points, count(anySale, points));
    // The extra rows leave the balance at the fixture's 150.50.
    QCOMPARE(sales.balance, QStringLiteral("150.50"));
    const SalesStatistics::Totals recharges =
        SalesStatistics::Compute(t.db, criteria, Mode::Recharges);
    QCOMPARE(recharges.recharged, money(anyRecharge, recharged));

    // Every day of the range has its bar, at its own sums.
    const SalesStatistics::Chart salesChart =
        SalesStatistics::ComputeChart(t.db, criteria, Mode::Sales);
    const SalesStatistics::Chart rechargeChart =
        SalesStatistics::ComputeChart(t.db, criteria, Mode::Recharges);
    // Each day of the range has exactly one bar, rows or not.
    QCOMPARE(salesChart.periods.size(), lastDay - firstDay + 1);
    QCOMPARE(rechargeChart.periods.size(), lastDay - firstDay + 1);
    for (int i = 0; i < salesChart.periods.size(); ++i) {
        const QString day = origin.addDays(firstDay + i).toString(Qt::ISODate);
        const SalesStatistics::ChartPeriod &bar = salesChart.periods[i];
        QCOMPARE(bar.period, day);
        // Each day's bar matches that day's sums in cents, compared through TotalText to the cent.
        QCOMPARE(TotalText(bar.first), TotalText(soldOn.value(day) / 100.0));
        QCOMPARE(TotalText(bar.second), TotalText(returnedOn.value(day) / 100.0));
        QCOMPARE(rechargeChart.periods[i].period, day);
        QCOMPARE(TotalText(rechargeChart.periods[i].first),
                 TotalText(rechargedOn.value(day) / 100.0));
    }
}

MEMBERPOS_TEST_GUILESS_MAIN(TestSalesStatistics)
#include "tst_salesstatistics.moc"
