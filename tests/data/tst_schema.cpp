/*
 * Checks the database the initialiser sets up, on a file or on a server as TestDatabase provides
 * it. It verifies that each table and stored query has its listed columns, that new rows get their
 * defaults, that the seed and demo rows are present and agree with each other, and that common
 * lookups are answered from indexes. It also covers ShopSettings loading, the initialiser refusing
 * a file that already exists, the Get…ID lookups, and the Transaction guard's rollback. Every test
 * except the existing-file check makes its own TestDatabase, and where the SQL differs between the
 * two kinds of database, onServer() picks the server's form.
 */
#include "data/Database.h"
#include "data/Lookups.h"
#include "data/SchemaSteps.h"
#include "data/ShopSettings.h"
#include "members/MemberRules.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"
#include "tools/DatabaseInitializer.h"

#include <QSqlRecord>
#include <QtTest>

// The database file made by the initialiser: tables, views, defaults, seed
// rows, and the lookups that read them.
class TestSchema : public QObject
{
    Q_OBJECT
private slots:
    void columns_data();
    void columns();
    void memberDefaults();
    void listDefaultsShowNewRows_data();
    void listDefaultsShowNewRows();
    void saleDefaults();
    void seedRows();
    void indexesServeLookups_data();
    void indexesServeLookups();
    void settingsLoad();
    void settingsWithoutRowKeepValues();
    void initialiserRefusesExistingFile();
    void initialiserDemoData();
    void lookups_data();
    void lookups();
    void lookupRefusesIdentifiersThatAreNotNames();
    void transactionRollsBackUnlessCommitted();
};

void TestSchema::columns_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    // Each data row is tagged with its table's name, and the columns are given as one
    // space-separated string that is split into the list.
    const auto row = [](const char *table, const char *columns) {
        QTest::newRow(table) << QString::fromLatin1(table)
                             << QString::fromLatin1(columns).split(QLatin1Char(' '));
    };
    row("User_Info", "User_ID User_Card User_Name User_Sex User_Brithday User_Tel User_Mobi "
                     "User_Address User_Work User_Wenhua User_LikeColor User_Size User_Yaowei "
                     "User_Other User_Date User_Stop User_CardPWD User_Xiaofei User_Num "
                     "User_MoneyAll User_ChuZhi User_CardCountMoney User_InputDate");
    row("admin", "Admin_ID Admin_Name Admin_Pwd Admin_Group");
    row("User_Sex", "SexID SexName");
    row("Date_Year", "YearID YearName");
    row("Date_Month", "MonthID MonthName");
    row("Date_Day", "DayID DayName");
    // DataSeting holds the settings row that ShopSettings::load reads in the settings tests below.
    row("DataSeting", "CashSeting JifenSeting JifenModiYesOrNo JinEModiYesOrNo PrintYesOrNo "
                      "PrintBig Biaoti piaowei1 piaowei2 piaowei3 piaowei4 piaowei5 SaoMaYes "
                      "FEnabledCard FFloatNum FPrintCount");
    row("TblPrintSet", "FAutoPrint");
    row("SL_Store", "StoreID StoreName StoreShow");
    row("SL_DaoGou", "DaoGouID DaoGouName DaoGouShow");
    row("SL_Brand", "BrandID BrandName BrandShow BrandOrder");
    row("SL_ProSort", "ProSortID ProSortName ProSortShow ProSortOrder");
    row("SL_Danwei", "DanweiID DanweiName DanweiShow DanweiOrder");
    row("SL_Zhekou", "ZhekouID ZhekouValue ZhekouSelected zhekouOrder");
    row("SL_Color", "ColorID ColorName");
    row("SL_Size", "SizeID SizeName");
    row("Pro2", "Pro2ID Pro2Card Pro2Name Pro2PinYing Pro2JinJia Pro2ShouJia Pro2PifaJia "
                "Pro2Chandi Pro2Other Pro2TejiaYes Pro2Show Pro2SortID Pro2BrandID Pro2DanweiID");
    row("Pro_Huo", "Pro_HuoID Pro_HuoCard Pro_HuoName Pro_SordID Pro_BrankID Pro_ShouJia "
                   "Pro_Other Pro_AllJinNum Pro_AllSaleNum Pro_AllTuiNum Pro_AllCunNum "
                   "Pro_AllSaleJinE Pro_AllTuiJinE Pro_AllCunJinE");
    row("Pro_Kuan", "Pro_KuanID Pro_HuoID Pro_KuanCard Pro_KuanXing Pro_KuanAllJinNum "
                    "Pro_KuanAllSaleNum Pro_KuanAllTuiNum Pro_KuanAllCunNum Pro_KuanAllSaleJinE "
                    "Pro_KuanAllTuiJinE Pro_KuanAllCunJinE");
    row("Pro_Tiao", "Pro_TiaoID Pro_KuanID Pro_TiaoTiaoMa Pro_TiaoColorID Pro_TiaoSizeID "
                    "Pro_TiaoAllJinNum Pro_TiaoAllSaleNum Pro_TiaoAllTuiNum Pro_TiaoAllCunNum "
                    "Pro_TiaoAllSaleJinE Pro_TiaoAllTuiJinE Pro_TiaoAllCunJinE");
    row("S_Order", "OrderID UserID StoreID BrandID ProSortID DaoGouID AdminID ProName ProPrice "
                   "ProSalePrice ProJiFen ProShuLiang ProSalePrice2 ProJifen2 OrderOther FTiaoID "
                   "FBillNo FBillDate");
    row("S_Sale", "SaleID UserID AdminID StoreID PriceAll JiFenAll NumAll SaleDate SaleInputDate "
                  "FBillNo FCashAll FCardAll");
    row("S_SaleDetail", "SaleDetailID SaleID UserID BrandID ProSortID DaoGouID ProName ProPrice "
                        "ProSalePrice ProJiFen ProShuliang OrderOther FTiaoID FReturnFlag");
    row("TblAddMoney", "FBillNo UserID FStoreID FAddMoney FBeforeMoney FAfterMoney FDate FMaker "
                       "FAdminID");
    row("User_Cash", "CashID UserID UserCard UserName CashProName CashProPrice CashNum "
                     "CashAddMoney CashNumOld CashNumNew CashAdmin CashDate CashOther");
    row("TblServiceInfo", "FID FServiceCard FServiceName FShowed FMemo");
    row("TblAddCardCount", "FID FUserID FServiceID FCount FEnabledCount FBeforeCount FPayMoney "
                           "FScore FAdminID FDaoGouID FStoreID FDate FMemo");
    row("TblAddCardCountHistory", "FID FUserID FServiceID FCount FBeforeCount FAfterCount "
                                  "FPayMoney FScore FAdminID FDaoGouID FStoreID FDate FMemo");
    row("TblCardCountSale", "FID FBillNo FUserID FServiceID FCount FDaoGouID FStoreID FAdminID "
                            "FDate FMemo");
    row("TblCardCountSaleHistory", "FID FBillNo FUserID FServiceID FCount FDaoGouID FStoreID "
                                   "FAdminID FDate FScore FMemo");
    row("TblCardCountReturn", "FBillNo FUserID FAdminID FStoreID FServiceID FDate FCount FMemo");
    // Stored queries.
    row("S_Order_All", "OrderID UserID StoreID ProSortName ProName ProPrice ProSalePrice "
                       "ProJifen ProShuliang ProSalePrice2 ProJifen2 BrandName DaogouName "
                       "StoreName");
    row("Pro2_View_All", "Pro2ID Pro2Card Pro2Name Pro2PinYing Pro2JinJia Pro2ShouJia "
                         "Pro2PifaJia Pro2Chandi Pro2Other Pro2TejiaYes Pro2Show Pro2SortID "
                         "Pro2BrandID Pro2DanweiID ProSortName BrandName DanweiName");
    row("S_Sale_All", "SaleID UserID User_Name JifenAll PriceAll SaleDate StoreName Admin_Name");
    row("S_SaleDetail_All", "SaleDetailID SaleID ProName ProPrice ProSalePrice ProJifen "
                            "ProShuliang ProSortName BrandName DaogouName OrderOther User_Card "
                            "User_Name StoreName Admin_Name SaleDate SaleInputDate PriceAll "
                            "JiFenAll FCashAll FCardAll StoreID DaoGouID AdminID");
    row("SaleView", "SaleID SaleDetailID User_ID User_Name SaleDate ProName ProPrice "
                    "ProSalePrice ProShuLiang ProJiFen BrandName ProSortName DaoGouName "
                    "OrderOther PriceAll JiFenAll FReturnFlag");
    row("SL_SaleSingleView", "FCashAll FCardAll SaleDate StoreID AdminID");
    row("AddMoneyView", "FBillNo User_Card User_Name FAddMoney FBeforeMoney FAfterMoney FDate "
                        "StoreName FMaker FStoreID FAdminID");
    row("AddCardCountView", "FID FUserID FCount FMemo User_Name User_Card FServiceName "
                            "FEnabledCount");
    row("AddCardCountHistoryView", "FID FUserID FServiceID FCount FDate FDaoGouID FStoreID "
                                   "FAdminID FMemo FBeforeCount FAfterCount FPayMoney FScore "
                                   "User_Name User_Card FServiceName DaoGouName StoreName "
                                   "Admin_Name");
    row("CardCountSaleDView", "FID FUserID FServiceID FCount FDate FDaoGouID FStoreID FAdminID "
                              "FScore FMemo User_Name User_Card FServiceName DaoGouName "
                              "StoreName Admin_Name");
    row("TblCardCountSaleView", "FID FUserID FDate FBillNo FMemo HistoryFID HistoryFUserID "
                                "HistoryFCount HistoryFBillNo HistoryFScore User_Card User_Name "
                                "FServiceName DaoGouName StoreName Admin_Name");
    row("ServiceView", "FUserID User_Name FServiceName FCount FBeforeCount FEnabledCount "
                       "FPayMoney FDate FScore FMemo");
    row("QueryServiceView", "FID FServiceCard FServiceName FMemo FShowed FUserID");
}

void TestSchema::columns()
{
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    TestDatabase t;
    // Names are compared without regard to case, as the statements spell
    // some of them in more than one way.
    QSqlQuery q = t.db.exec(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(table));
    const QSqlRecord record = q.record();
    QStringList present;
    for (int i = 0; i < record.count(); ++i)
        present << record.fieldName(i).toLower();
    // Only the listed columns must be present; a table may have more columns than the list.
    for (const QString &c : columns)
        QVERIFY2(present.contains(c.toLower()), qPrintable(table + QLatin1Char('.') + c));
}

void TestSchema::memberDefaults()
{
    TestDatabase t;
    // before is taken two seconds early and the upper bound allows two seconds late, so a stamp
    // rounded to whole seconds still falls inside the window.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    t.db.exec(QStringLiteral("INSERT INTO User_Info (User_Card, User_Name) VALUES ('9001', '甲')"));
    QSqlQuery q = t.db.exec(QStringLiteral(
        "SELECT User_Num, User_MoneyAll, User_ChuZhi, User_CardCountMoney, User_InputDate "
        "FROM User_Info WHERE User_Card = '9001'"));
    QVERIFY(q.next());
    // The four amounts, User_Num through User_CardCountMoney, must default to zero.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(q.value(i).toDouble(), 0.0);
    // The stamp is a text in yyyy-MM-dd HH:mm:ss with no zone, and fromString reads it as local
    // time, so the default must write local time to fall inside the window.
    const QDateTime stamped =
        QDateTime::fromString(q.value(4).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QVERIFY2(stamped.isValid(), qPrintable(q.value(4).toString()));
    QVERIFY(stamped >= before && stamped <= QDateTime::currentDateTime().addSecs(2));
}

void TestSchema::listDefaultsShowNewRows_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("nameColumn");
    QTest::addColumn<QString>("showColumn");
    QTest::newRow("shop") << "SL_Store"
                          << "StoreName"
                          << "StoreShow";
    QTest::newRow("assistant") << "SL_DaoGou"
                               << "DaoGouName"
                               << "DaoGouShow";
    QTest::newRow("brand") << "SL_Brand"
                           << "BrandName"
                           << "BrandShow";
    QTest::newRow("category") << "SL_ProSort"
                              << "ProSortName"
                              << "ProSortShow";
}

void TestSchema::listDefaultsShowNewRows()
{
    QFETCH(QString, table);
    QFETCH(QString, nameColumn);
    QFETCH(QString, showColumn);
    TestDatabase t;
    // Only the name is given, so the show column takes its default.
    t.db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES ('新行')").arg(table, nameColumn));
    // The sale screens list rows whose flag is the text "1".
    const QVariant shown =
        t.value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = '新行' AND %3 = '1'")
                    .arg(table, nameColumn, showColumn));
    QCOMPARE(shown.toInt(), 1);
}

void TestSchema::saleDefaults()
{
    TestDatabase t;
    // insert returns the new row's id, which the detail line then uses as its SaleID.
    const qint64 sale = t.db.insert(QStringLiteral("INSERT INTO S_Sale (UserID) VALUES (1)"));
    t.db.exec(QStringLiteral("INSERT INTO S_SaleDetail (SaleID, ProName) VALUES (?, '茶')"),
              {sale});
    t.db.exec(QStringLiteral("INSERT INTO User_Cash (UserID) VALUES (1)"));
    // A new line is not a return (flag 0), and the sale's input date and the cash row's date are
    // filled in without being given.
    QCOMPARE(t.value(QStringLiteral("SELECT FReturnFlag FROM S_SaleDetail")).toInt(), 0);
    QVERIFY(!t.value(QStringLiteral("SELECT SaleInputDate FROM S_Sale")).toString().isEmpty());
    QVERIFY(!t.value(QStringLiteral("SELECT CashDate FROM User_Cash")).toString().isEmpty());
}

void TestSchema::seedRows()
{
    TestDatabase t;
    // The settings table must have exactly one row, and the seeded administrator row must match
    // the name, password and group given here.
    QCOMPARE(t.value(QStringLiteral("SELECT COUNT(*) FROM DataSeting")).toInt(), 1);
    QCOMPARE(t.value(QStringLiteral("SELECT COUNT(*) FROM admin WHERE Admin_Name = 'admin' AND "
                                    "Admin_Pwd = 'admin' AND Admin_Group = '99'"))
                 .toInt(),
             1);
    QVERIFY(
        t.value(QStringLiteral("SELECT COUNT(*) FROM SL_Store WHERE StoreShow = '1'")).toInt() >=
        1);
    QVERIFY(t.value(QStringLiteral("SELECT COUNT(*) FROM Date_Year")).toInt() >= 21);
    QCOMPARE(t.value(QStringLiteral("SELECT COUNT(*) FROM Date_Month")).toInt(), 12);
    QCOMPARE(t.value(QStringLiteral("SELECT COUNT(*) FROM Date_Day")).toInt(), 31);
    QCOMPARE(t.value(QStringLiteral("SELECT COUNT(*) FROM User_Sex")).toInt(), 2);
    // The year, month and day names are decimal numbers, in id order.
    QSqlQuery years = t.db.exec(QStringLiteral("SELECT YearName FROM Date_Year ORDER BY YearID"));
    // previous starts at 0, so the first year must be above 0 and each next one strictly above the
    // one before; a duplicate, or a name that is not a number, fails.
    int previous = 0;
    while (years.next()) {
        bool ok = false;
        const int year = years.value(0).toString().toInt(&ok);
        QVERIFY(ok);
        QVERIFY(year > previous);
        previous = year;
    }
    // Exactly one discount is preselected, and it is "1" (no discount).
    QCOMPARE(t.value(QStringLiteral("SELECT ZhekouValue FROM SL_Zhekou WHERE ZhekouSelected = '1'"))
                 .toString(),
             QStringLiteral("1"));
    QCOMPARE(t.value(QStringLiteral("SELECT COUNT(*) FROM SL_Zhekou WHERE ZhekouSelected = '1'"))
                 .toInt(),
             1);
    // The version: the file's user_version, the server's version table of one row.
    if (t.onServer()) {
        QCOMPARE(t.value(QStringLiteral("SELECT COUNT(*) FROM SchemaVersion")).toInt(), 1);
        QCOMPARE(t.value(QStringLiteral("SELECT version FROM SchemaVersion")).toInt(),
                 SchemaSteps::Latest);
    } else {
        QCOMPARE(t.value(QStringLiteral("PRAGMA user_version")).toInt(), SchemaSteps::Latest);
    }
    // SchemaSteps::Version must read the same number as the direct query, on either kind of
    // database.
    QCOMPARE(SchemaSteps::Version(t.db), SchemaSteps::Latest);
}

void TestSchema::indexesServeLookups_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("index"); // empty: any index
    QTest::newRow("member by card") << "SELECT User_ID FROM User_Info WHERE User_Card = '1'"
                                    << "";
    QTest::newRow("member by name") << "SELECT User_ID FROM User_Info WHERE User_Name = '1'"
                                    << "";
    QTest::newRow("open bill") << "SELECT * FROM S_Order WHERE UserID = 1"
                               << "";
    QTest::newRow("sales by date")
        << "SELECT * FROM S_Sale WHERE SaleDate >= '2024-01-01' AND SaleDate < '2024-02-01'"
        << "";
    QTest::newRow("sale lines") << "SELECT * FROM S_SaleDetail WHERE SaleID = 1"
                                << "";
    QTest::newRow("product code") << "SELECT * FROM Pro2 WHERE Pro2Card = '1'"
                                  << "";
    QTest::newRow("barcode") << "SELECT * FROM Pro_Tiao WHERE Pro_TiaoTiaoMa = '1'"
                             << "";
    QTest::newRow("recharges by date")
        << "SELECT * FROM TblAddMoney WHERE FDate >= '2024-01-01' AND FDate < '2024-02-01'"
        << "";
    QTest::newRow("count bill") << "SELECT * FROM TblCardCountSale WHERE FBillNo = '1'"
                                << "";
    // Not the return flag alone: nearly every line has flag 0.
    QTest::newRow("a member's returnable lines")
        << "SELECT SaleDetailID FROM SaleView WHERE UserID = 1 AND FReturnFlag = 0"
        << "idx_detail_user_return";
    // The member list's orders are read from an index, never sorted whole.
    QTest::newRow("member list by amount") << MemberListSource(true).sql << "idx_user_moneyall";
}

// The two branches read plans differently: the server's EXPLAIN gives one text line per row in
// column 0, and the file's EXPLAIN QUERY PLAN gives each step's detail in column 3.
void TestSchema::indexesServeLookups()
{
    QFETCH(QString, sql);
    QFETCH(QString, index);
    TestDatabase t;
    if (t.onServer()) {
        // The server's planner weighs what the tables hold: members, sales
        // and lines of a shop that has been open a while, with statistics.
        t.db.exec(
            QStringLiteral("INSERT INTO User_Info (User_Card, User_Name, User_MoneyAll) SELECT "
                           "CAST(100000 + i AS text), 'M' || CAST(i AS text), i % 997 FROM "
                           "generate_series(1, 5000) i"));
        // Sales i = 1 to 5000 fall twenty to a day from 2023-01-01 (i / 20 days on), spread over
        // about 250 days, with UserID i % 5000.
        t.db.exec(QStringLiteral("INSERT INTO S_Sale (UserID, SaleDate) SELECT i % 5000, "
                                 "to_char(DATE '2023-01-01' + i / 20, 'YYYY-MM-DD') "
                                 "FROM generate_series(1, 5000) i"));
        // Lines i = 5 to 20004 get SaleID i / 5, so sales 1 to 4000 get five lines each; the
        // member is SaleID % 5000, and every fiftieth line has return flag 1.
        t.db.exec(QStringLiteral("INSERT INTO S_SaleDetail (SaleID, UserID, FReturnFlag) "
                                 "SELECT i / 5, i / 5 % 5000, CASE WHEN i % 50 = 0 THEN 1 "
                                 "ELSE 0 END FROM generate_series(5, 20004) i"));
        // ANALYZE gathers the statistics on which the planner's choice of index rests.
        t.db.exec(QStringLiteral("ANALYZE"));
        // The other tables are empty: a table read whole is made as dear
        // as the planner allows.
        t.db.exec(QStringLiteral("SET enable_seqscan = off"));
        // All plan lines are joined into one text, so that each check looks at the whole plan.
        QSqlQuery plan = t.db.exec(QStringLiteral("EXPLAIN ") + sql);
        QString detail;
        while (plan.next())
            detail += plan.value(0).toString() + QLatin1Char('\n');
        // RESET restores the setting for the rest of the connection's use in this test.
        t.db.exec(QStringLiteral("RESET enable_seqscan"));
        // An index narrows the rows (the planner picks among the indexes
        // that do by its statistics) or gives the order; no table is read
        // whole, nothing is sorted.
        QVERIFY2(detail.contains(QLatin1String("Index Cond")) ||
                     (!index.isEmpty() && detail.contains(index)),
                 qPrintable(detail));
        QVERIFY2(!detail.contains(QLatin1String("Seq Scan")), qPrintable(detail));
        QVERIFY2(!detail.contains(QLatin1String("Sort")), qPrintable(detail));
        return;
    }
    QSqlQuery plan = t.db.exec(QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
    QString detail;
    while (plan.next())
        detail += plan.value(3).toString() + QLatin1Char('\n');
    QVERIFY2(detail.contains(QLatin1String("USING INDEX")) ||
                 detail.contains(QLatin1String("USING COVERING INDEX")),
             qPrintable(detail));
    // A TEMP B-TREE in the plan means the rows are ordered or grouped apart from any index.
    QVERIFY2(!detail.contains(QLatin1String("TEMP B-TREE")), qPrintable(detail));
    // On the file, a named index is needed in addition to some index being used, whereas on the
    // server it may stand in for an Index Cond.
    if (!index.isEmpty())
        QVERIFY2(detail.contains(index), qPrintable(detail));
}

void TestSchema::settingsLoad()
{
    TestDatabase t;
    t.db.exec(QStringLiteral("UPDATE DataSeting SET FFloatNum = 1, SaoMaYes = ' 1 ', "
                             "Biaoti = '  本店  ', CashSeting = 300, PrintBig = 2"));
    ShopSettings s;
    // load returns true when it finds the settings row.
    QVERIFY(s.load(t.db));
    // A stored FFloatNum of 1 loads as -1 and 2 as -2, and the texts come back with their
    // surrounding spaces removed.
    QCOMPARE(s.FFloatNum, -1);
    QCOMPARE(s.SaoMaYes, QStringLiteral("1"));
    QCOMPARE(s.Biaoti, QStringLiteral("本店"));
    QCOMPARE(s.CashSeting, 300);
    QCOMPARE(s.PrintBig, 2);
    // A second load on the same object replaces the value from the first.
    t.db.exec(QStringLiteral("UPDATE DataSeting SET FFloatNum = 2"));
    QVERIFY(s.load(t.db));
    QCOMPARE(s.FFloatNum, -2);
}

void TestSchema::settingsWithoutRowKeepValues()
{
    TestDatabase t;
    ShopSettings s;
    // The fields are set beforehand so the test can see that a load finding no row returns false
    // and leaves them as they were.
    s.CashSeting = 77;
    s.SaoMaYes = QStringLiteral("2");
    t.db.exec(QStringLiteral("DELETE FROM DataSeting"));
    QVERIFY(!s.load(t.db));
    QCOMPARE(s.CashSeting, 77);
    QCOMPARE(s.SaoMaYes, QStringLiteral("2"));
    t.db.exec(QStringLiteral("DROP TABLE DataSeting"));
    // With the table gone altogether, load throws DbError instead of returning false.
    QVERIFY_THROWS_EXCEPTION(DbError, s.load(t.db));
}

void TestSchema::initialiserRefusesExistingFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("BNA_Member.dll"));
    QFile existing(path);
    QVERIFY(existing.open(QIODevice::WriteOnly));
    // The file holds bytes that are not a database; createFile must throw and leave them exactly
    // as written, which the read-back checks byte for byte.
    existing.write("not a database");
    existing.close();
    QVERIFY_THROWS_EXCEPTION(DbError, DatabaseInitializer::createFile(path, false, false));
    QFile again(path);
    QVERIFY(again.open(QIODevice::ReadOnly));
    QCOMPARE(again.readAll(), QByteArray("not a database"));
}

void TestSchema::initialiserDemoData()
{
    TestDatabase t(TestDatabase::Content::Demo);
    QVERIFY(t.value(QStringLiteral("SELECT COUNT(*) FROM User_Info")).toInt() >= 5);
    QVERIFY(t.value(QStringLiteral("SELECT COUNT(*) FROM Pro2 WHERE Pro2Show = 1")).toInt() >= 5);
    QVERIFY(t.value(QStringLiteral("SELECT COUNT(*) FROM Pro_Tiao")).toInt() >= 3);
    QVERIFY(t.value(QStringLiteral("SELECT COUNT(*) FROM TblServiceInfo")).toInt() >= 3);
    QVERIFY(t.value(QStringLiteral("SELECT COUNT(*) FROM TblAddMoney")).toInt() >= 3);
    // Each demo sale's total is the sum of its lines (a return's copy, price
    // and quantity both negative, takes its amount off), and each barcode's
    // goods carry the stock booked on the barcode.
    QCOMPARE(t.value(QStringLiteral(
                         "SELECT COUNT(*) FROM S_Sale s WHERE abs(s.PriceAll - (SELECT "
                         "SUM(CASE WHEN d.ProShuliang < 0 THEN -1 ELSE 1 END * d.ProSalePrice * "
                         "d.ProShuliang) FROM S_SaleDetail d WHERE d.SaleID "
                         "= s.SaleID)) > 0.001"))
                 .toInt(),
             0);
    QVERIFY(t.value(QStringLiteral("SELECT COUNT(*) FROM S_SaleDetail_All")).toInt() >= 5);
    // Each goods row's stock must equal the sum over the barcodes of all its styles, with Pro_Tiao
    // reached through Pro_Kuan by Pro_KuanID.
    QCOMPARE(
        t.value(QStringLiteral("SELECT COUNT(*) FROM Pro_Huo h WHERE h.Pro_AllCunNum <> (SELECT "
                               "SUM(t.Pro_TiaoAllCunNum) FROM Pro_Tiao t JOIN Pro_Kuan k ON "
                               "k.Pro_KuanID = t.Pro_KuanID WHERE k.Pro_HuoID = h.Pro_HuoID)"))
            .toInt(),
        0);
}

void TestSchema::lookups_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("expected");
    // The expected ids are those that the demo rows and the three brands inserted in lookups()
    // get; 0 means nothing matched, which an empty or unknown name gives.
    QTest::newRow("brand") << "brand"
                           << "饮品" << 2;
    QTest::newRow("brand empty") << "brand"
                                 << "" << 0;
    QTest::newRow("brand missing") << "brand"
                                   << "不存在" << 0;
    // The name is inserted twice, and the lookup must give the first row's id, 5, not the
    // second's, 6.
    QTest::newRow("brand twice: first row") << "brand"
                                            << "重名" << 5;
    QTest::newRow("category") << "sort"
                              << "酒水" << 3;
    QTest::newRow("unit") << "unit"
                          << "瓶" << 4;
    QTest::newRow("unit empty") << "unit"
                                << "" << 0;
    // The name with a typographic apostrophe is found as stored; the straight quote is a different
    // character, finds nothing and returns 0 rather than failing.
    QTest::newRow("quoted name as stored") << "brand"
                                           << "O’Neil" << 7;
    QTest::newRow("raw quote finds nothing") << "brand"
                                             << "O'Neil" << 0;
    QTest::newRow("shop") << "store"
                          << "二分店" << 2;
    QTest::newRow("member card") << "card"
                                 << "1003" << 3;
    QTest::newRow("service by code") << "service"
                                     << "S002" << 2;
}

void TestSchema::lookups()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(int, expected);
    TestDatabase t(TestDatabase::Content::Demo);
    // The three brands are added after the demo's, in this order, with the third bound as a value;
    // as the expected ids show, they get 5, 6 and 7.
    t.db.exec(QStringLiteral("INSERT INTO SL_Brand (BrandName) VALUES ('重名'), ('重名'), (?)"),
              {QStringLiteral("O’Neil")});
    // id starts at -1, so a kind that matches no branch fails the comparison instead of passing as
    // 0.
    int id = -1;
    if (kind == QLatin1String("brand"))
        id = GetBrandID(t.db, name);
    else if (kind == QLatin1String("sort"))
        id = GetProSortID(t.db, name);
    else if (kind == QLatin1String("unit"))
        id = GetDanweiID(t.db, name);
    else if (kind == QLatin1String("store"))
        id = GetStoreID(t.db, name);
    else if (kind == QLatin1String("card"))
        id = GetUserIDByCard(t.db, name);
    else if (kind == QLatin1String("service"))
        id = GetServiceIDByCard(t.db, name);
    QCOMPARE(id, expected);
}

void TestSchema::lookupRefusesIdentifiersThatAreNotNames()
{
    TestDatabase t;
    // The table name carries a second statement; GetObjID must throw on it, and the admin table
    // keeping its one seeded row shows that none of it ran.
    QVERIFY_THROWS_EXCEPTION(DbError, GetObjID(t.db, QStringLiteral("SL_Brand; DROP TABLE admin"),
                                               QStringLiteral("BrandName"), QStringLiteral("x"),
                                               QStringLiteral("BrandID")));
    QCOMPARE(t.value(QStringLiteral("SELECT COUNT(*) FROM admin")).toInt(), 1);
}

void TestSchema::transactionRollsBackUnlessCommitted()
{
    TestDatabase t;
    try {
        // The second statement throws before commit, so tx is destroyed uncommitted while the
        // exception unwinds and the first insert is undone; QFAIL is reached only if nothing
        // threw.
        Transaction tx(t.db);
        t.db.exec(QStringLiteral("INSERT INTO SL_Store (StoreName) VALUES ('甲')"));
        t.db.exec(QStringLiteral("INSERT INTO no_such_table VALUES (1)"));
        tx.commit();
        QFAIL("the failing statement must throw");
    } catch (const DbError &) {
    }
    QCOMPARE(
        t.value(QStringLiteral("SELECT COUNT(*) FROM SL_Store WHERE StoreName = '甲'")).toInt(), 0);
    {
        // A guard that commits keeps its write.
        Transaction tx(t.db);
        t.db.exec(QStringLiteral("INSERT INTO SL_Store (StoreName) VALUES ('乙')"));
        tx.commit();
    }
    QCOMPARE(
        t.value(QStringLiteral("SELECT COUNT(*) FROM SL_Store WHERE StoreName = '乙'")).toInt(), 1);
    // An inner guard joins the outer one: its commit does not make the
    // writes stand when the outer operation fails afterwards.
    {
        // outer never commits, so leaving this block undoes the write the inner guard committed.
        Transaction outer(t.db);
        {
            Transaction inner(t.db);
            t.db.exec(QStringLiteral("INSERT INTO SL_Store (StoreName) VALUES ('丙')"));
            inner.commit();
        }
    }
    QCOMPARE(
        t.value(QStringLiteral("SELECT COUNT(*) FROM SL_Store WHERE StoreName = '丙'")).toInt(), 0);
    // After all that the connection is out of any transaction again.
    QVERIFY(t.db.handle().transaction());
    // The transaction just begun is rolled back, so nothing is left open.
    QVERIFY(t.db.handle().rollback());
}

MEMBERPOS_TEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
