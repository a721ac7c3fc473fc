// Report criteria: the day range as stored texts, the shop and operator
// choices, and the condition they build, run against a database.

#include "data/ReportCriteria.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"

#include <QtTest>

namespace
{

// Sales of the report tests, by bill number: the stamp, shop and operator.
// In the demo database shop 1 is 总店 and 2 is 二分店, operator 1 is admin
// and 2 is 收银员; 0 is the "none" of rows saved without one.
struct TestSale {
    // Bill letters sort in the order of the array, so billsWhere's ORDER BY returns them as
    // bills() spells them.
    const char *bill;
    // Stamps are "YYYY-MM-DD HH:MM:SS" texts compared against the bound range as text; they sit on
    // both sides of a year end, a leap day, a month start and a month end.
    const char *stamp;
    // Shop 0 (sales F and H) has no SL_Store row, so the LEFT JOIN in billsWhere gives it a null
    // name.
    int store;
    int admin;
};

const TestSale Sales[] = {
    {"A", "2023-12-31 23:59:59", 1, 1}, {"B", "2024-01-01 00:00:00", 2, 1},
    {"C", "2024-02-28 12:00:00", 1, 2}, {"D", "2024-02-29 00:00:00", 2, 2},
    {"E", "2024-02-29 23:59:59", 1, 1}, {"F", "2024-03-01 00:00:00", 0, 0},
    {"G", "2024-04-30 23:59:59", 2, 1}, {"H", "2024-05-01 00:00:00", 0, 2},
};

// The demo database with its own sales replaced by the ones above.
void useTestSales(TestDatabase &t)
{
    // With the demo's own sales gone, the expected bill letters of each row are the whole result.
    t.db.exec(QStringLiteral("DELETE FROM S_Sale"));
    for (const TestSale &s : Sales)
        t.db.exec(QStringLiteral("INSERT INTO S_Sale (FBillNo, SaleDate, StoreID, AdminID) "
                                 "VALUES (?, ?, ?, ?)"),
                  {QString::fromLatin1(s.bill), QString::fromLatin1(s.stamp), s.store, s.admin});
}

// The bills of the sales the condition takes, in bill order.
QStringList billsWhere(TestDatabase &t, const QuerySource &where)
{
    // The LEFT JOINs keep sales of shop or operator 0 in the rows, so only the built condition
    // decides whether they are taken; its binds are passed along with it.
    QSqlQuery q = t.db.exec(QStringLiteral("SELECT s.FBillNo FROM S_Sale s "
                                           "LEFT JOIN SL_Store st ON st.StoreID = s.StoreID "
                                           "LEFT JOIN admin a ON a.Admin_ID = s.AdminID WHERE ") +
                                where.sql + QStringLiteral(" ORDER BY s.FBillNo"),
                            where.binds);
    QStringList bills;
    while (q.next())
        bills << q.value(0).toString();
    return bills;
}

// bills("CDE") gives {"C", "D", "E"}, and an empty text gives an empty list, the result of a
// condition that takes no sale.
QStringList bills(const QString &letters)
{
    QStringList out;
    for (const QChar c : letters)
        out << QString(c);
    return out;
}

ReportCriteria wholeSpan(const QString &shop = {}, const QString &operatorName = {})
{
    // The span 2023-01-01 to 2024-12-31 covers every test sale, so only the shop and operator
    // choices narrow it.
    return {QDate(2023, 1, 1), QDate(2024, 12, 31), shop, operatorName};
}

} // namespace

class TestReportCriteria : public QObject
{
    Q_OBJECT
private slots:
    void wholeDaysTaken_data();
    void wholeDaysTaken();
    void demoSalesByDay_data();
    void demoSalesByDay();
    void shopAndOperator_data();
    void shopAndOperator();
    void refusals_data();
    void refusals();
    void columnsMustBeIdentifiers_data();
    void columnsMustBeIdentifiers();
    void salesPerson_data();
    void salesPerson();
    void reversedRangeHoldsNothing();
};

void TestReportCriteria::wholeDaysTaken_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("until");
    QTest::addColumn<QString>("taken");
    // The until stamp is the midnight after the end day and is not taken: for 2024-02-29 alone the
    // range is [2024-02-29 00:00:00, 2024-03-01 00:00:00), which takes D at midnight and E at
    // 23:59:59 but not F.
    QTest::newRow("one day, leap day")
        << QDate(2024, 2, 29) << QDate(2024, 2, 29) << "2024-02-29 00:00:00"
        << "2024-03-01 00:00:00"
        << "DE";
    QTest::newRow("into the leap day")
        << QDate(2024, 2, 28) << QDate(2024, 2, 29) << "2024-02-28 00:00:00"
        << "2024-03-01 00:00:00"
        << "CDE";
    // 2023 has no leap day, so the day after 02-28 is 03-01; no test sale falls in it.
    QTest::newRow("february, no leap year")
        << QDate(2023, 2, 28) << QDate(2023, 2, 28) << "2023-02-28 00:00:00"
        << "2023-03-01 00:00:00"
        << "";
    QTest::newRow("month end") << QDate(2024, 4, 1) << QDate(2024, 4, 30) << "2024-04-01 00:00:00"
                               << "2024-05-01 00:00:00"
                               << "G";
    QTest::newRow("year end") << QDate(2023, 12, 31) << QDate(2023, 12, 31) << "2023-12-31 00:00:00"
                              << "2024-01-01 00:00:00"
                              << "A";
    // An end day of 2024-01-01 gives until 2024-01-02, so B, stamped exactly at the new year's
    // midnight, is taken with A.
    QTest::newRow("across the new year")
        << QDate(2023, 12, 1) << QDate(2024, 1, 1) << "2023-12-01 00:00:00"
        << "2024-01-02 00:00:00"
        << "AB";
    QTest::newRow("day without sales")
        << QDate(2024, 3, 2) << QDate(2024, 3, 2) << "2024-03-02 00:00:00"
        << "2024-03-03 00:00:00"
        << "";
    QTest::newRow("every sale") << QDate(2023, 1, 1) << QDate(2024, 12, 31) << "2023-01-01 00:00:00"
                                << "2025-01-01 00:00:00"
                                << "ABCDEFGH";
}

void TestReportCriteria::wholeDaysTaken()
{
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QFETCH(QString, from);
    QFETCH(QString, until);
    QFETCH(QString, taken);
    const ReportCriteria criteria{start, end, {}, {}};
    // An empty Check means the criteria are accepted; a refusal converts to true.
    QVERIFY(!criteria.check());
    QCOMPARE(criteria.fromText(), from);
    QCOMPARE(criteria.untilText(), until);

    TestDatabase t(TestDatabase::Content::Demo);
    useTestSales(t);
    QuerySource where;
    // Only the date column is named, so the condition holds just the two date placeholders.
    QVERIFY(!BuildReportWhere(t.db, criteria, {.date = QStringLiteral("s.SaleDate")}, where));
    // The values are bound, never part of the text.
    QCOMPARE(where.sql, QString("s.SaleDate >= ? AND s.SaleDate < ?"));
    QCOMPARE(where.binds, (QVariantList{from, until}));
    QCOMPARE(billsWhere(t, where), bills(taken));
}

void TestReportCriteria::demoSalesByDay_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::newRow("the demo's week") << QDate(2024, 2, 27) << QDate(2024, 3, 5);
    QTest::newRow("leap day to month start") << QDate(2024, 2, 29) << QDate(2024, 3, 1);
    QTest::newRow("one day") << QDate(2024, 3, 2) << QDate(2024, 3, 2);
    QTest::newRow("before the sales") << QDate(2024, 1, 1) << QDate(2024, 2, 27);
}

// The demo's own sales, taken as SQLite's date() counts them by day.
void TestReportCriteria::demoSalesByDay()
{
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    TestDatabase t(TestDatabase::Content::Demo);
    QVERIFY(t.value("SELECT COUNT(*) FROM S_Sale").toInt() > 0);
    QuerySource where;
    QVERIFY(!BuildReportWhere(t.db, {start, end, AllChoice, AllChoice},
                              {QStringLiteral("SaleDate"), QStringLiteral("StoreID"), MatchBy::Id,
                               QStringLiteral("AdminID")},
                              where));
    const int taken =
        t.value(QStringLiteral("SELECT COUNT(*) FROM S_Sale WHERE ") + where.sql, where.binds)
            .toInt();
    // date() cuts each stamp to its day and BETWEEN takes both end days, so the counts agree only
    // when the stamp range takes exactly the whole days.
    const int byDay = t.value("SELECT COUNT(*) FROM S_Sale WHERE date(SaleDate) BETWEEN ? AND ?",
                              {start.toString(Qt::ISODate), end.toString(Qt::ISODate)})
                          .toInt();
    QCOMPARE(taken, byDay);
}

void TestReportCriteria::shopAndOperator_data()
{
    QTest::addColumn<QString>("shop");
    QTest::addColumn<QString>("operatorName");
    QTest::addColumn<bool>("byName");
    QTest::addColumn<int>("conditions");
    QTest::addColumn<QString>("taken");
    // "全部" and an empty choice both mean every shop or operator, leaving only the two date
    // conditions.
    QTest::newRow("全部, 全部") << "全部"
                                << "全部" << false << 2 << "ABCDEFGH";
    QTest::newRow("empty, empty") << ""
                                  << "" << false << 2 << "ABCDEFGH";
    // The blanks around 全部 do not turn it into a name: still two conditions.
    QTest::newRow("全部 with blanks") << " 全部 "
                                      << "全部" << false << 2 << "ABCDEFGH";
    // Matched by id, the shop's name must become id 2 to be compared with s.StoreID; the database
    // passed to BuildReportWhere is where that name is found.
    QTest::newRow("one shop by id") << "二分店"
                                    << "全部" << false << 3 << "BDG";
    QTest::newRow("one shop by name") << "二分店"
                                      << "全部" << true << 3 << "BDG";
    QTest::newRow("one operator by id") << "全部"
                                        << "收银员" << false << 3 << "CDH";
    QTest::newRow("one operator by name") << ""
                                          << "收银员" << true << 3 << "CDH";
    // Shop 1 and operator 1 take A and E; four placeholders: two dates, the shop and the operator.
    QTest::newRow("shop and operator by id") << "总店"
                                             << "admin" << false << 4 << "AE";
    QTest::newRow("shop and operator by name") << "二分店"
                                               << "收银员" << true << 4 << "D";
    // Sales saved without a shop or operator (id 0) are not taken for a
    // name that finds none.
    QTest::newRow("unknown shop by id") << "三分店"
                                        << "" << false << 3 << "";
    // The name still adds a bound condition, yet sales saved with operator 0 (F and H) are not
    // taken.
    QTest::newRow("unknown operator by id") << ""
                                            << "王五" << false << 3 << "";
    QTest::newRow("unknown shop by name") << "三分店"
                                          << "" << true << 3 << "";
    // The text is bound as one value, so it is compared whole against the names and matches no
    // shop.
    QTest::newRow("quote in shop, by id") << "总店' OR '1'='1"
                                          << "" << false << 3 << "";
    QTest::newRow("quote in shop, by name") << "总店' OR '1'='1"
                                            << "" << true << 3 << "";
    // The statement inside the name is never run; the test counts S_Sale afterwards.
    QTest::newRow("quote in operator") << ""
                                       << "admin'; DELETE FROM S_Sale; --" << true << 3 << "";
}

void TestReportCriteria::shopAndOperator()
{
    QFETCH(QString, shop);
    QFETCH(QString, operatorName);
    QFETCH(bool, byName);
    QFETCH(int, conditions);
    QFETCH(QString, taken);
    TestDatabase t(TestDatabase::Content::Demo);
    useTestSales(t);
    // By name the condition compares the joined names st.StoreName and a.Admin_Name; by id it
    // compares s.StoreID and s.AdminID on the sale.
    const ReportColumns columns =
        byName ? ReportColumns{QStringLiteral("s.SaleDate"), QStringLiteral("st.StoreName"),
                               MatchBy::Name, QStringLiteral("a.Admin_Name"), MatchBy::Name}
               : ReportColumns{QStringLiteral("s.SaleDate"), QStringLiteral("s.StoreID"),
                               MatchBy::Id, QStringLiteral("s.AdminID"), MatchBy::Id};
    QuerySource where;
    QVERIFY(!BuildReportWhere(t.db, wholeSpan(shop, operatorName), columns, where));
    // Each condition is one placeholder with one bind, so the two counts must both equal the row's
    // number.
    QCOMPARE(where.sql.count(QLatin1Char('?')), conditions);
    QCOMPARE(where.binds.size(), conditions);
    // No quote in the text shows that nothing typed was written into it.
    QVERIFY(!where.sql.contains(QLatin1Char('\'')));
    QCOMPARE(billsWhere(t, where), bills(taken));
    // Nothing typed was run: every sale and shop is still there.
    QCOMPARE(t.value("SELECT COUNT(*) FROM S_Sale").toInt(), int(std::size(Sales)));
    QCOMPARE(t.value("SELECT COUNT(*) FROM SL_Store").toInt(), 2);

    // A report without a shop or operator column ignores those choices.
    QVERIFY(!BuildReportWhere(t.db, wholeSpan(shop, operatorName),
                              {.date = QStringLiteral("s.SaleDate")}, where));
    // where is reused here; getting all eight bills shows the second build replaced the earlier
    // shop and operator conditions.
    QCOMPARE(billsWhere(t, where), bills("ABCDEFGH"));
}

void TestReportCriteria::refusals_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // A refusal carries the message and the name of the date control to focus, dtpEnd or dtpStart.
    QTest::newRow("end the day before start")
        << QDate(2024, 3, 5) << QDate(2024, 3, 4) << "结束日期不能早于开始日期！"
        << "dtpEnd";
    QTest::newRow("end a year before start")
        << QDate(2024, 1, 1) << QDate(2023, 12, 31) << "结束日期不能早于开始日期！"
        << "dtpEnd";
    QTest::newRow("no start day") << QDate() << QDate(2024, 3, 5) << "开始日期无效，请重新选择！"
                                  << "dtpStart";
    QTest::newRow("no end day") << QDate(2024, 3, 5) << QDate() << "结束日期无效，请重新选择！"
                                << "dtpEnd";
    // The day after 9999-12-31 has no four-digit year to compare with.
    QTest::newRow("end in year 9999")
        << QDate(2024, 3, 5) << QDate(9999, 12, 31) << "结束日期无效，请重新选择！"
        << "dtpEnd";
    // A start day before 1900 is refused as invalid, not merely as out of order.
    QTest::newRow("start before 1900")
        << QDate(1899, 12, 31) << QDate(2024, 3, 5) << "开始日期无效，请重新选择！"
        << "dtpStart";
}

void TestReportCriteria::refusals()
{
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    const ReportCriteria criteria{start, end, QStringLiteral("总店"), QStringLiteral("admin")};
    const Check refusal = criteria.check();
    QVERIFY(refusal);
    QCOMPARE(refusal->message, message);
    QCOMPARE(refusal->focus, focus);

    TestDatabase t(TestDatabase::Content::Demo);
    // where starts filled so the test can see that a refusal leaves it empty, binds included.
    QuerySource where{QStringLiteral("1 = 1"), {1}};
    const Check built = BuildReportWhere(t.db, criteria,
                                         {QStringLiteral("SaleDate"), QStringLiteral("StoreID"),
                                          MatchBy::Id, QStringLiteral("AdminID")},
                                         where);
    // BuildReportWhere makes the same check and returns the same refusal instead of a condition.
    QVERIFY(built);
    QCOMPARE(built->message, message);
    QVERIFY(where.isEmpty());
    QVERIFY(where.binds.isEmpty());
}

void TestReportCriteria::columnsMustBeIdentifiers_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("shop");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("plain") << "SaleDate"
                           << "StoreID" << true;
    // A single dot, table then column, is accepted; two dots, as in the next rows, are refused.
    QTest::newRow("table-qualified") << "S_Sale.SaleDate"
                                     << "s.StoreID" << true;
    QTest::newRow("statement in date column") << "SaleDate; DROP TABLE S_Sale"
                                              << "StoreID" << false;
    QTest::newRow("expression in shop column") << "SaleDate"
                                               << "StoreID OR 1" << false;
    QTest::newRow("two dots") << "main.S_Sale.SaleDate"
                              << "StoreID" << false;
    QTest::newRow("no date column") << ""
                                    << "StoreID" << false;
}

void TestReportCriteria::columnsMustBeIdentifiers()
{
    QFETCH(QString, date);
    QFETCH(QString, shop);
    QFETCH(bool, accepted);
    TestDatabase t(TestDatabase::Content::Demo);
    QuerySource where;
    bool thrown = false;
    try {
        // Shop 总店 is chosen so the shop column goes into the condition and is checked too.
        BuildReportWhere(t.db, wholeSpan(QStringLiteral("总店")), {.date = date, .shop = shop},
                         where);
    } catch (const DbError &e) {
        thrown = true;
        // A bad column name is thrown as a DbError whose text begins with 无效的名称, not returned as a
        // Check.
        QVERIFY(e.text().startsWith(QStringLiteral("无效的名称")));
    }
    QCOMPARE(thrown, !accepted);
    // S_Sale still has rows: the statement given as a column was not run.
    QVERIFY(t.value("SELECT COUNT(*) FROM S_Sale").toInt() > 0);
}

void TestReportCriteria::salesPerson_data()
{
    QTest::addColumn<QString>("salesPerson");
    QTest::addColumn<qint64>("pickedId");
    QTest::addColumn<bool>("twoOfOneName"); // 李娜 (id 3) renamed 王强
    QTest::addColumn<bool>("byName");
    QTest::addColumn<int>("conditions");
    QTest::addColumn<int>("lines");
    // The demo's lines: 张丽 three sold and one returned, 王强 six, 李娜 one.
    QTest::newRow("全部") << "全部" << qint64(0) << false << false << 2 << 11;
    QTest::newRow("by id") << "王强" << qint64(0) << false << false << 3 << 6;
    QTest::newRow("by name") << "李娜" << qint64(0) << false << true << 3 << 1;
    QTest::newRow("nobody of that name") << "王五" << qint64(0) << false << false << 3 << 0;
    // The quote is bound as a value and finds no assistant of that whole name.
    QTest::newRow("a quote") << "张丽' OR '1'='1" << qint64(0) << false << true << 3 << 0;
    QTest::newRow("picked by id") << "王强" << qint64(2) << false << false << 3 << 6;
    // Two shop assistants of one name: the one picked in the list counts,
    // not the first of that name.
    QTest::newRow("two of one name, the second picked")
        << "王强" << qint64(3) << true << false << 3 << 1;
    QTest::newRow("two of one name, the first picked")
        << "王强" << qint64(2) << true << false << 3 << 6;
    // 全部 ignores the id left from an earlier pick.
    QTest::newRow("全部 with an id left over") << "全部" << qint64(3) << true << false << 2 << 11;
}

void TestReportCriteria::salesPerson()
{
    QFETCH(QString, salesPerson);
    QFETCH(qint64, pickedId);
    QFETCH(bool, twoOfOneName);
    QFETCH(bool, byName);
    QFETCH(int, conditions);
    QFETCH(int, lines);
    TestDatabase t(TestDatabase::Content::Demo);
    if (twoOfOneName)
        t.db.exec(QStringLiteral("UPDATE SL_DaoGou SET DaoGouName = '王强' WHERE DaoGouID = 3"));
    ReportCriteria criteria = wholeSpan();
    criteria.salesPerson = salesPerson;
    criteria.salesPersonId = pickedId;
    // anySalesPerson follows only the name choice, not salesPersonId.
    QCOMPARE(criteria.anySalesPerson(), salesPerson == AllChoice);
    ReportColumns columns{.date = QStringLiteral("s.SaleDate")};
    // By id the condition is on the line's own d.DaoGouID; by name it is on dg.DaoGouName of the
    // joined assistant.
    columns.salesPerson = byName ? QStringLiteral("dg.DaoGouName") : QStringLiteral("d.DaoGouID");
    columns.salesPersonBy = byName ? MatchBy::Name : MatchBy::Id;
    QuerySource where;
    QVERIFY(!BuildReportWhere(t.db, criteria, columns, where));
    QCOMPARE(where.binds.size(), conditions);
    QVERIFY(!where.sql.contains(QLatin1Char('\'')));
    QCOMPARE(t.value(QStringLiteral("SELECT COUNT(*) FROM S_SaleDetail d JOIN S_Sale s ON "
                                    "s.SaleID = d.SaleID LEFT JOIN SL_DaoGou dg ON "
                                    "dg.DaoGouID = d.DaoGouID WHERE ") +
                         where.sql,
                     where.binds)
                 .toInt(),
             lines);
}

// A window that takes any two days: an end before the start passes the
// check and its condition holds no row.
void TestReportCriteria::reversedRangeHoldsNothing()
{
    TestDatabase t(TestDatabase::Content::Demo);
    useTestSales(t);
    // End day before start day.
    ReportCriteria criteria{QDate(2024, 12, 31), QDate(2023, 1, 1), {}, {}};
    QVERIFY(criteria.check());
    criteria.refuseReversed = false;
    // With refuseReversed off the same days pass the check.
    QVERIFY(!criteria.check());
    QuerySource where;
    QVERIFY(!BuildReportWhere(t.db, criteria, {.date = QStringLiteral("s.SaleDate")}, where));
    // The range runs from 2024-12-31 00:00:00 up to 2023-01-02 00:00:00, so no stamp can lie in
    // it.
    QCOMPARE(billsWhere(t, where), QStringList());
    // Days out of range are still refused.
    criteria.endDay = QDate();
    // A null end day is refused even with refuseReversed off.
    QVERIFY(criteria.check());
}

MEMBERPOS_TEST_MAIN(TestReportCriteria)
#include "tst_reportcriteria.moc"
