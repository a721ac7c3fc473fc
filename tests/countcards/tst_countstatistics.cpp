/*
 * Checks CountStatistics against the small shop that CountStatisticsFixture fills: the totals and
 * listed rows for each mode and filter, the date-range check, the starting figures, the titles and
 * widths of both row lists, huge stored counts, the pick lists, the query plans and a seeded
 * random history. Every statement comes as a QuerySource, an SQL text plus its bind values. The
 * helpers run that source and read a column, the titles or the plan, so each test compares what
 * the statements return, not only what Compute reports. Tests that need rows build a fresh Shop,
 * so rows written in one test never reach another. Where the TestDatabase runs on the server, the
 * plan and overflow tests take their server branch.
 */
#include "countcards/CountStatistics.h"
#include "countcards/CountStatisticsFixture.h"
#include "data/SchemaSteps.h"
#include "data/TextRules.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QtTest>

// The count statistics on the shop of CountStatisticsFixture.h: the totals
// of a range of days with rows on the boundaries (start day 00:00:00, end
// day 23:59:59, the day after 00:00:00, stamps of the day alone) and a
// refund; the rows summed are exactly those listed; the lists offered.
Q_DECLARE_METATYPE(QuerySource)

using CountStatistics::Criteria;
using CountStatistics::Mode;
using CountStatistics::Totals;

namespace
{

// Fills the test database in the constructor, so a Shop is ready to query as soon as it is
// declared.
struct Shop {
    Shop() { CountStatisticsFixture::Fill(t.db); }
    TestDatabase t;
};

// Runs the source and collects one column as text, in the order the rows come back. A source with
// no rows gives an empty list.
QStringList Column(Database &db, const QuerySource &source, int column)
{
    QSqlQuery q = db.exec(source.sql, source.binds);
    QStringList out;
    while (q.next())
        out << q.value(column).toString();
    return out;
}

// Runs the source once to find the column by its title, then runs it again through the index
// overload. A title that is missing aborts the whole run instead of failing a comparison.
QStringList Column(Database &db, const QuerySource &source, const QString &title)
{
    QSqlQuery q = db.exec(source.sql, source.binds);
    const int at = q.record().indexOf(title);
    if (at < 0)
        qFatal("no column %s", qPrintable(title));
    return Column(db, source, at);
}

// Takes the titles from the result's record, so it also works on a source that returns no rows, as
// EmptyRows does.
QStringList Titles(Database &db, const QuerySource &source)
{
    QSqlQuery q = db.exec(source.sql, source.binds);
    QStringList names;
    for (int i = 0; i < q.record().count(); ++i)
        names << q.record().fieldName(i);
    return names;
}

// Sets only the two days, leaving the four filters as Criteria sets them by default.
Criteria Days(const QDate &start, const QDate &end)
{
    Criteria c;
    c.startDay = start;
    c.endDay = end;
    return c;
}

// Column 3 of SQLite's EXPLAIN QUERY PLAN result is the detail text, so each step of the plan
// becomes one line.
QString Plan(Database &db, const QuerySource &source)
{
    QSqlQuery plan = db.exec(QStringLiteral("EXPLAIN QUERY PLAN ") + source.sql, source.binds);
    QString detail;
    while (plan.next())
        detail += plan.value(3).toString() + QLatin1Char('\n');
    return detail;
}

// The server's plan of a statement with its values: prepared, then explained
// as run with them (a prepared statement's first runs are planned for the
// values given).
QString ServerPlan(Database &db, const QuerySource &source)
{
    // PREPARE takes $n parameters, hence the placeholders are renumbered first. EXPLAIN EXECUTE
    // then shows the plan made for these very values.
    db.exec(QStringLiteral("PREPARE planned AS ") + NumberedPlaceholders(source.sql));
    QStringList values;
    // Text values go in single quotes; any other value goes in as its plain text.
    for (const QVariant &v : source.binds)
        values << (v.typeId() == QMetaType::QString
                       ? QLatin1Char('\'') + v.toString() + QLatin1Char('\'')
                       : v.toString());
    QSqlQuery q = db.exec(QStringLiteral("EXPLAIN EXECUTE planned(") +
                          values.join(QStringLiteral(", ")) + QLatin1Char(')'));
    QString plan;
    while (q.next())
        plan += q.value(0).toString() + QLatin1Char('\n');
    // Freeing the name lets a later call prepare "planned" again on the same connection.
    db.exec(QStringLiteral("DEALLOCATE planned"));
    return plan;
}

} // namespace

class TestCountStatistics : public QObject
{
    Q_OBJECT
private slots:
    void totalsAndRows_data();
    void totalsAndRows();
    void rangeCheck_data();
    void rangeCheck();
    void initialTotals();
    void rowTitlesAndValues();
    void absurdStoredCounts();
    void lists();
    void plansReadTheIndexes_data();
    void plansReadTheIndexes();
    void totalsAreTheSumsOfTheRows_data();
    void totalsAreTheSumsOfTheRows();
};

void TestCountStatistics::totalsAndRows_data()
{
    QTest::addColumn<bool>("topUps");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("daogou");
    QTest::addColumn<int>("store");
    QTest::addColumn<int>("admin");
    QTest::addColumn<QStringList>("totals"); // money, top-up uses, top-up points, uses consumed
    QTest::addColumn<QStringList>("rows");   // 序号 in the order listed

    // Worked from the rows below: the 5th holds 50.50 (row 2), the 6th 27.00 (rows 6 and 3) and
    // the 7th 30.25 (row 4). Together 50.50 + 27.00 + 30.25 = 107.75, and their uses 5 + 3 + 3 =
    // 11, which is the first row's totals.
    const QDate d4(2024, 3, 4), d5(2024, 3, 5), d6(2024, 3, 6), d7(2024, 3, 7), d8(2024, 3, 8);
    QTest::newRow("top-ups, every one")
        << true << d5 << d7 << 0 << 0 << 0 << 0 << QStringList{"107.75", "11", "11", "0"}
        << QStringList{"2", "6", "3", "4"};
    QTest::newRow("start day from 00:00:00, the day before out")
        << true << d5 << d5 << 0 << 0 << 0 << 0 << QStringList{"50.50", "5", "5", "0"}
        << QStringList{"2"};
    QTest::newRow("end day up to 23:59:59, the day after out")
        << true << d7 << d7 << 0 << 0 << 0 << 0 << QStringList{"30.25", "3", "3", "0"}
        << QStringList{"4"};
    QTest::newRow("the day after from 00:00:00")
        << true << d8 << d8 << 0 << 0 << 0 << 0 << QStringList{"1000.00", "100", "100", "0"}
        << QStringList{"5"};
    QTest::newRow("a stamp of the day alone counts on that day")
        << true << d6 << d6 << 0 << 0 << 0 << 0 << QStringList{"27.00", "3", "3", "0"}
        << QStringList{"6", "3"};
    QTest::newRow("one item") << true << d5 << d7 << 2 << 0 << 0 << 0
                              << QStringList{"27.00", "3", "3", "0"} << QStringList{"6", "3"};
    QTest::newRow("one shop assistant")
        << true << d5 << d7 << 0 << 2 << 0 << 0 << QStringList{"50.25", "5", "5", "0"}
        << QStringList{"3", "4"};
    QTest::newRow("one store") << true << d5 << d7 << 0 << 0 << 2 << 0
                               << QStringList{"27.00", "3", "3", "0"} << QStringList{"6", "3"};
    QTest::newRow("one operator") << true << d5 << d7 << 0 << 0 << 0 << 2
                                  << QStringList{"20.00", "2", "2", "0"} << QStringList{"3"};
    // With every filter at 1 from the 4th to the 8th: row 2 (50.50, 5) and row 5 (1000.00, 100)
    // leave row 1 with 100.00 and 10 uses, for 1150.50 and 115.
    QTest::newRow("all four chosen")
        << true << d4 << d8 << 1 << 1 << 1 << 1 << QStringList{"1150.50", "115", "115", "0"}
        << QStringList{"1", "2", "5"};
    QTest::newRow("no top-ups in the range")
        << true << QDate(2024, 2, 1) << QDate(2024, 2, 29) << 0 << 0 << 0 << 0
        << QStringList{"0.00", "0", "0", "0"} << QStringList{};
    QTest::newRow("a shop assistant without rows")
        << true << d4 << d8 << 0 << 3 << 0 << 0 << QStringList{"0.00", "0", "0", "0"}
        << QStringList{};
    // A reversed range is not refused by Compute; it simply matches no row, and the figures are
    // the zero ones.
    QTest::newRow("start after the end holds nothing")
        << true << d7 << d5 << 0 << 0 << 0 << 0 << QStringList{"0.00", "0", "0", "0"}
        << QStringList{};

    // Consumptions net of the refund row (-3).
    QTest::newRow("consumptions, every one")
        << false << d5 << d7 << 0 << 0 << 0 << 0 << QStringList{"0", "0", "0", "2"}
        << QStringList{"2", "3", "4"};
    QTest::newRow("a consumption and its refund")
        << false << d5 << d7 << 1 << 0 << 0 << 0 << QStringList{"0", "0", "0", "0"}
        << QStringList{"2", "3"};
    QTest::newRow("the refund's own store") << false << d5 << d7 << 0 << 0 << 2 << 0
                                            << QStringList{"0", "0", "0", "-3"} << QStringList{"3"};
    QTest::newRow("the refund's own shop assistant and operator")
        << false << d5 << d7 << 0 << 2 << 0 << 2 << QStringList{"0", "0", "0", "-3"}
        << QStringList{"3"};
    QTest::newRow("consumptions of one operator")
        << false << d5 << d7 << 0 << 0 << 0 << 1 << QStringList{"0", "0", "0", "5"}
        << QStringList{"2", "4"};
    QTest::newRow("consumptions of the day after")
        << false << d8 << d8 << 0 << 0 << 0 << 0 << QStringList{"0", "0", "0", "57"}
        << QStringList{"6", "5"};
    QTest::newRow("consumptions of the day before")
        << false << d4 << d4 << 0 << 0 << 0 << 0 << QStringList{"0", "0", "0", "9"}
        << QStringList{"1"};
    // The year is the sum of the single days: 9 on the 4th, 2 from the 5th to the 7th and 57 on
    // the 8th make 68. Row 6 lists before row 5 because of its earlier stamp.
    QTest::newRow("consumptions of the whole year")
        << false << QDate(2024, 1, 1) << QDate(2024, 12, 31) << 0 << 0 << 0 << 0
        << QStringList{"0", "0", "0", "68"} << QStringList{"1", "2", "3", "4", "6", "5"};
    QTest::newRow("no consumptions in the range")
        << false << QDate(2023, 3, 5) << QDate(2023, 3, 7) << 0 << 0 << 0 << 0
        << QStringList{"0", "0", "0", "0"} << QStringList{};
}

void TestCountStatistics::totalsAndRows()
{
    QFETCH(bool, topUps);
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QFETCH(int, item);
    QFETCH(int, daogou);
    QFETCH(int, store);
    QFETCH(int, admin);
    QFETCH(QStringList, totals);
    QFETCH(QStringList, rows);
    Shop s;
    Criteria c = Days(start, end);
    c.serviceId = item;
    c.salesPersonId = daogou;
    c.storeId = store;
    c.operatorId = admin;
    const Mode mode = topUps ? Mode::TopUps : Mode::Consumptions;
    // Compute returns every figure as display text, so the expected values are strings.
    const Totals t = CountStatistics::Compute(s.t.db, c, mode);
    QCOMPARE((QStringList{t.money, t.topUpUses, t.topUpPoints, t.consumedUses}), totals);
    // The rows listed are the rows summed.
    QCOMPARE(Column(s.t.db, CountStatistics::Rows(c, mode), QStringLiteral("序号")), rows);
    // The bounds are bound as day texts, never spliced.
    const QuerySource sums = CountStatistics::TotalsSource(s.t.db, c, mode);
    QVERIFY(!sums.sql.contains(QLatin1String("2024")));
    QVERIFY(!sums.sql.contains(QLatin1Char('#')));
    QCOMPARE(sums.binds.mid(0, 2),
             (QVariantList{start.toString(Qt::ISODate), end.addDays(1).toString(Qt::ISODate)}));
}

void TestCountStatistics::rangeCheck_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<bool>("refused");
    QTest::newRow("one day") << QDate(2024, 3, 5) << QDate(2024, 3, 5) << false;
    QTest::newRow("a year") << QDate(2024, 1, 1) << QDate(2024, 12, 31) << false;
    QTest::newRow("end a day before the start") << QDate(2024, 3, 5) << QDate(2024, 3, 4) << true;
    QTest::newRow("end a year before") << QDate(2024, 3, 5) << QDate(2023, 3, 5) << true;
}

void TestCountStatistics::rangeCheck()
{
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QFETCH(bool, refused);
    // The check converts to true only when it refuses the range. The refusal carries the message
    // text and the name of the widget to focus, so refusal and message are checked together.
    const Check check = Days(start, end).check();
    QCOMPARE(bool(check), refused);
    if (refused) {
        QCOMPARE(check->message, QStringLiteral("开始日期不能大于结束日期!"));
        QCOMPARE(check->focus, QStringLiteral("EndDate"));
    }
}

void TestCountStatistics::initialTotals()
{
    // The starting figures show money with two decimals and the counts as whole numbers.
    const Totals t = Totals::Initial();
    QCOMPARE((QStringList{t.money, t.topUpUses, t.topUpPoints, t.consumedUses}),
             (QStringList{"0.00", "0", "0", "0"}));
}

void TestCountStatistics::rowTitlesAndValues()
{
    Shop s;
    const Criteria c = Days(QDate(2024, 3, 6), QDate(2024, 3, 6));
    const QuerySource topUps = CountStatistics::Rows(c, Mode::TopUps);
    QCOMPARE(Titles(s.t.db, topUps),
             (QStringList{"序号", "卡号", "姓名", "计次项目", "充次日期", "充次次数", "可用次数",
                          "充次金额", "积分", "销售员", "门店", "操作员", "备注"}));
    // EmptyRows has the same titles as the top-up rows but never a row, so a grid can show the
    // columns before any query runs.
    QCOMPARE(Titles(s.t.db, CountStatistics::EmptyRows()), Titles(s.t.db, topUps));
    QCOMPARE(Column(s.t.db, CountStatistics::EmptyRows(), 0), QStringList());
    // 可用次数 is the uses after that top-up as stored with it.
    QCOMPARE(Column(s.t.db, topUps, QStringLiteral("可用次数")), (QStringList{"2", "3"}));
    QCOMPARE(Column(s.t.db, topUps, QStringLiteral("门店")),
             (QStringList{"O’Neil 100%_店", "O’Neil 100%_店"}));
    QCOMPARE(Column(s.t.db, topUps, QStringLiteral("销售员")), (QStringList{"小王", "小李"}));
    QCOMPARE(Column(s.t.db, topUps, QStringLiteral("操作员")), (QStringList{"admin", "收银员"}));
    QCOMPARE(Column(s.t.db, topUps, QStringLiteral("计次项目")), (QStringList{"按摩", "按摩"}));
    QCOMPARE(Column(s.t.db, topUps, QStringLiteral("卡号")), (QStringList{"4001", "4001"}));
    // Stamps are listed as stored, one with a time and one without. The bare day sorts first,
    // matching the half-open bounds above.
    QCOMPARE(Column(s.t.db, topUps, QStringLiteral("充次日期")),
             (QStringList{"2024-03-06", "2024-03-06 12:00:00"}));

    const QuerySource uses = CountStatistics::Rows(c, Mode::Consumptions);
    QCOMPARE(Titles(s.t.db, uses),
             (QStringList{"序号", "卡号", "姓名", "计次项目", "消费次数", "销售员", "门店",
                          "操作员", "积分", "消费日期", "备注"}));
    QCOMPARE(Column(s.t.db, uses, QStringLiteral("消费次数")), QStringList{"-3"});
    QCOMPARE(Column(s.t.db, uses, QStringLiteral("备注")), QStringList{"洗车退货"});
    QCOMPARE(Column(s.t.db, uses, QStringLiteral("姓名")), QStringList{"周强"});

    // One width per title: 13 for top-ups and 11 for consumptions, in title order.
    QCOMPARE(CountStatistics::Widths(Mode::TopUps),
             (QList<int>{80, 80, 100, 100, 120, 70, 70, 70, 80, 80, 80, 80, 200}));
    QCOMPARE(CountStatistics::Widths(Mode::Consumptions),
             (QList<int>{80, 80, 100, 100, 70, 80, 80, 80, 80, 120, 150}));
}

// Counts no till could write, as an old or damaged file may hold them: the
// figures are shown, never an overflow error. The server's whole-number
// columns hold at most 2^31 - 1 and sum exactly.
void TestCountStatistics::absurdStoredCounts()
{
    Shop s;
    // The largest count each backend's column can hold: a 32-bit maximum on the server, a 64-bit
    // one on the file.
    const qint64 huge =
        s.t.onServer() ? std::numeric_limits<qint32>::max() : std::numeric_limits<qint64>::max();
    // Twice the largest count, as the figure shows it (on the file its first
    // 12 digits), on a day without other rows.
    const QString twice =
        s.t.onServer() ? QStringLiteral("4294967294") : QStringLiteral("184467440737");
    // Two top-ups and two consumptions on the 9th, a day with no fixture rows, so every sum is
    // exactly twice the stored value.
    for (int i = 0; i < 2; ++i) {
        s.t.db.exec(QStringLiteral("INSERT INTO TblAddCardCountHistory (FUserID, FServiceID, "
                                   "FCount, FScore, FPayMoney, FDate) VALUES (1, 1, ?, ?, 1e300, "
                                   "'2024-03-09 08:00:00')"),
                    {huge, huge});
        CountStatisticsFixture::Use(s.t.db, QStringLiteral("2024-03-09 08:00:00"), 1, 1, 1, 1, 0);
        // The fixture writes an ordinary consumption; the newest row, the one with the highest
        // FID, then gets the huge count.
        s.t.db.exec(QStringLiteral("UPDATE TblCardCountSaleHistory SET FCount = ? WHERE FID = "
                                   "(SELECT MAX(FID) FROM TblCardCountSaleHistory)"),
                    {huge});
    }
    const Criteria c = Days(QDate(2024, 3, 9), QDate(2024, 3, 9));
    const Totals up = CountStatistics::Compute(s.t.db, c, Mode::TopUps);
    QVERIFY2(up.topUpUses.startsWith(twice), qPrintable(up.topUpUses));
    // The uses must be written out as digits, not in exponent notation.
    QVERIFY(!up.topUpUses.contains(QLatin1Char('e')));
    QVERIFY2(up.topUpPoints.startsWith(twice), qPrintable(up.topUpPoints));
    // The payment of 1e300 only has to give some money text back.
    QVERIFY(!up.money.isEmpty());
    const Totals used = CountStatistics::Compute(s.t.db, c, Mode::Consumptions);
    QVERIFY2(used.consumedUses.startsWith(twice), qPrintable(used.consumedUses));
}

void TestCountStatistics::lists()
{
    Shop s;
    Database &db = s.t.db;
    // Names and ids of the shown ones only.
    QCOMPARE(Column(db, CountStatistics::ItemNames(), 0), (QStringList{"洗车", "按摩"}));
    QCOMPARE(Column(db, CountStatistics::ItemNames(), 1), (QStringList{"1", "2"}));
    QCOMPARE(Column(db, CountStatistics::SalesPersonNames(), 0), (QStringList{"小王", "小李"}));
    QCOMPARE(Column(db, CountStatistics::SalesPersonNames(), 1), (QStringList{"1", "2"}));
    QCOMPARE(Column(db, CountStatistics::StoreNames(QStringLiteral("0")), 0),
             (QStringList{"总店", "O’Neil 100%_店"}));
    QCOMPARE(Column(db, CountStatistics::StoreNames(QStringLiteral("0")), 1),
             (QStringList{"1", "2"}));
    // An operator of one store sees only that store.
    QCOMPARE(Column(db, CountStatistics::StoreNames(QStringLiteral(" 2 ")), 1), QStringList{"2"});
    QCOMPARE(Column(db, CountStatistics::StoreNames(QStringLiteral("3")), 0), QStringList());
    QCOMPARE(Column(db, CountStatistics::StoreNames(QStringLiteral("1' OR '1'='1")), 0),
             QStringList());
    QCOMPARE(Column(db, CountStatistics::OperatorNames(), 0), (QStringList{"admin", "收银员"}));
    QCOMPARE(Column(db, CountStatistics::OperatorNames(), 1), (QStringList{"1", "2"}));
    // The fixed message text shown when the store list comes back empty.
    QCOMPARE(CountStatistics::NoStoreMessage(),
             QStringLiteral("数据库中没有找到本店的资料，请与管理员联系。"));
}

void TestCountStatistics::plansReadTheIndexes_data()
{
    QTest::addColumn<bool>("totals"); // the figures, else the rows
    QTest::addColumn<bool>("topUps");
    QTest::addColumn<bool>("chosen"); // item, shop assistant, store and operator chosen
    QTest::addColumn<QString>("index");
    // Totals must read a covering index of the history. For rows, any index whose name begins with
    // idx_ is enough.
    QTest::newRow("top-up totals")
        << true << true << false << "COVERING INDEX idx_addcounthist_stats";
    QTest::newRow("top-up totals, all chosen")
        << true << true << true << "COVERING INDEX idx_addcounthist_stats";
    QTest::newRow("consumption totals")
        << true << false << false << "COVERING INDEX idx_countsalehist_stats";
    QTest::newRow("consumption totals, all chosen")
        << true << false << true << "COVERING INDEX idx_countsalehist_stats";
    QTest::newRow("top-up rows") << false << true << false << "INDEX idx_";
    QTest::newRow("consumption rows, all chosen") << false << false << true << "INDEX idx_";
}

// The figures of a year are read from the indexes alone, the rows in date
// order without sorting. The server, whose planner reads a table of a few
// rows whole, is asked about a history of some years (a row every four
// hours): it reads the year through one of the history's own indexes.
void TestCountStatistics::plansReadTheIndexes()
{
    QFETCH(bool, totals);
    QFETCH(bool, topUps);
    QFETCH(bool, chosen);
    QFETCH(QString, index);
    Shop s;
    Criteria c = Days(QDate(2024, 1, 1), QDate(2024, 12, 31));
    if (chosen) {
        c.serviceId = 1;
        c.salesPersonId = 1;
        c.storeId = 1;
        c.operatorId = 1;
    }
    const Mode mode = topUps ? Mode::TopUps : Mode::Consumptions;
    const QuerySource source =
        totals ? CountStatistics::TotalsSource(s.t.db, c, mode) : CountStatistics::Rows(c, mode);
    if (s.t.onServer()) {
        // The server prints table names in lower case, so the patterns below use that form.
        const QString table = topUps ? QStringLiteral("tbladdcardcounthistory")
                                     : QStringLiteral("tblcardcountsalehistory");
        // 10,000 stamps, four hours apart from the start of 2020, run about four and a half years,
        // so 2024 is a slice of the history. The modulo columns spread the rows over two or three
        // ids each.
        const QString stamp = QStringLiteral(
            "to_char(timestamp '2020-01-01' + i * interval '4 hours', 'YYYY-MM-DD HH24:MI:SS')");
        s.t.db.exec(
            topUps ? QStringLiteral("INSERT INTO TblAddCardCountHistory (FUserID, FServiceID, "
                                    "FCount, FPayMoney, FScore, FAdminID, FDaoGouID, FStoreID, "
                                    "FDate) SELECT 1 + i % 2, 1 + i % 3, 1 + i % 5, 10 + i % 7, "
                                    "i % 4, 1 + i % 2, 1 + i % 3, 1 + i % 3, ") +
                         stamp + QStringLiteral(" FROM generate_series(1, 10000) i")
                   : QStringLiteral("INSERT INTO TblCardCountSaleHistory (FBillNo, FUserID, "
                                    "FServiceID, FCount, FAdminID, FDaoGouID, FStoreID, FDate) "
                                    "SELECT 'B' || i, 1 + i % 2, 1 + i % 3, 1 + i % 5, 1 + i % 2, "
                                    "1 + i % 3, 1 + i % 3, ") +
                         stamp + QStringLiteral(" FROM generate_series(1, 10000) i"));
        // Fresh statistics let the planner see the large history instead of the fixture's few
        // rows.
        SchemaSteps::Analyze(s.t.db);
        const QString plan = ServerPlan(s.t.db, source);
        const QString prefix =
            topUps ? QStringLiteral("idx_addcounthist_") : QStringLiteral("idx_countsalehist_");
        // Either an index scan or an index-only scan passes, as long as it reads one of the
        // history's own indexes and the table aliased h.
        QVERIFY2(plan.contains(QRegularExpression(QStringLiteral("Index (Only )?Scan using ") +
                                                  prefix + QStringLiteral("\\w+ on ") + table +
                                                  QStringLiteral(" h\\b"))),
                 qPrintable(plan));
        QVERIFY2(!plan.contains(QStringLiteral("Seq Scan on ") + table), qPrintable(plan));
        // The file checks below use SQLite's plan wording, so the server branch ends here.
        return;
    }
    SchemaSteps::Analyze(s.t.db);
    const QString plan = Plan(s.t.db, source);
    // Besides the expected index, no temporary B-tree may appear, which would mean a separate sort
    // step, and no full scan of the history alias.
    QVERIFY2(plan.contains(QLatin1String("SEARCH h USING ") + index), qPrintable(plan));
    QVERIFY2(!plan.contains(QLatin1String("TEMP B-TREE")), qPrintable(plan));
    // (A list of two operators may well be scanned; the history never is.)
    QVERIFY2(!plan.contains(QLatin1String("SCAN h")), qPrintable(plan));
}

void TestCountStatistics::totalsAreTheSumsOfTheRows_data()
{
    QTest::addColumn<int>("firstDay"); // days after 1 January 2025
    QTest::addColumn<int>("lastDay");
    QTest::addColumn<int>("chosen"); // 0: none; else this id for item, assistant, store, operator
    QTest::newRow("one day") << 7 << 7 << 0;
    QTest::newRow("the first week") << 0 << 6 << 0;
    QTest::newRow("every day") << 0 << 39 << 0;
    QTest::newRow("all four chosen") << 5 << 33 << 2;
    QTest::newRow("days after the last") << 40 << 50 << 0;
}

// Top-ups and consumptions of 40 days made from a fixed seed (payments of
// whole cents, stamps on the days' first and last seconds and of the day
// alone, refunds below zero): the figures of a range of those days are the
// sums of the rows written, and the rows listed are those rows. The same
// rows on the file and on the server (the _pg run) give the same figures.
void TestCountStatistics::totalsAreTheSumsOfTheRows()
{
    QFETCH(int, firstDay);
    QFETCH(int, lastDay);
    QFETCH(int, chosen);
    Shop s;
    const QDate origin(2025, 1, 1);
    qint64 cents = 0, topUpUses = 0, points = 0, consumed = 0;
    QStringList topUpIds, consumptionIds; // in the order of their stamps
    QMap<QString, QStringList> topUpsAt, consumptionsAt;
    // The fixed seed writes the same history on every run and on both backends.
    QRandomGenerator random(20250102);
    // The day's first and last seconds, midday and the bare day, so the history tests each
    // boundary of the bound day texts.
    const QStringList times{QStringLiteral(" 00:00:00"), QStringLiteral(" 23:59:59"),
                            QStringLiteral(" 12:34:56"), QString()};
    for (int d = 0; d < 40; ++d) {
        const QString day = origin.addDays(d).toString(Qt::ISODate);
        const bool inRange = d >= firstDay && d <= lastDay;
        // Between zero and five rows a day.
        for (int n = int(random.bounded(6)); n > 0; --n) {
            const QString at = day + times[random.bounded(4)];
            const int item = 1 + int(random.bounded(2)), daogou = 1 + int(random.bounded(2));
            const int store = 1 + int(random.bounded(2)), admin = 1 + int(random.bounded(2));
            // A row is expected in the figures only inside the range and, when an id is chosen,
            // only if all four of its ids equal it. With ids of 1 or 2, choosing 2 keeps just the
            // rows whose four ids are all 2.
            const bool counted = inRange && (chosen == 0 || (item == chosen && daogou == chosen &&
                                                             store == chosen && admin == chosen));
            if (random.bounded(2) == 0) {
                // Paid in whole cents from 0 to 999,999 and kept as an integer sum, so the
                // expected money has no accumulated rounding. It is divided once for TotalText.
                const qint64 pay = random.bounded(1000000);
                const int uses = 1 + int(random.bounded(30));
                const qint64 id = CountStatisticsFixture::TopUp(s.t.db, at, item, daogou, store,
                                                                admin, pay / 100.0, uses);
                if (counted) {
                    cents += pay;
                    topUpUses += uses;
                    points += uses; // the fixture's points are its uses
                    topUpsAt[at] << QString::number(id);
                }
            } else {
                // Uses from -2 to 9; the negative ones act as refunds and lower the net sum.
                const int uses = int(random.bounded(12)) - 2; // refunds below zero
                const qint64 id =
                    CountStatisticsFixture::Use(s.t.db, at, item, daogou, store, admin, uses);
                if (counted) {
                    consumed += uses;
                    consumptionsAt[at] << QString::number(id);
                }
            }
        }
    }
    // In stamp order, rows of one stamp in the order written.
    for (const QStringList &ids : std::as_const(topUpsAt))
        topUpIds << ids;
    for (const QStringList &ids : std::as_const(consumptionsAt))
        consumptionIds << ids;

    Criteria c = Days(origin.addDays(firstDay), origin.addDays(lastDay));
    // A zero chosen value sets all four filters to zero, the same value the data rows use for no
    // filter.
    c.serviceId = c.salesPersonId = c.storeId = c.operatorId = chosen;
    const Totals up = CountStatistics::Compute(s.t.db, c, Mode::TopUps);
    // The expected figures go through the same TotalText and NumberText formatting, so the
    // comparison is exact text.
    QCOMPARE(up.money, TotalText(cents / 100.0));
    QCOMPARE(up.topUpUses, NumberText(double(topUpUses)));
    QCOMPARE(up.topUpPoints, NumberText(double(points)));
    QCOMPARE(Column(s.t.db, CountStatistics::Rows(c, Mode::TopUps), QStringLiteral("序号")),
             topUpIds);
    const Totals used = CountStatistics::Compute(s.t.db, c, Mode::Consumptions);
    QCOMPARE(used.consumedUses, NumberText(double(consumed)));
    QCOMPARE(Column(s.t.db, CountStatistics::Rows(c, Mode::Consumptions), QStringLiteral("序号")),
             consumptionIds);
}

MEMBERPOS_TEST_GUILESS_MAIN(TestCountStatistics)
#include "tst_countstatistics.moc"
