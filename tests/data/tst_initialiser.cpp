// The initialiser's data for the inventory sale modes: the demo host
// database of sale mode "3", the demo settings that name it, and the large
// shop's inventory goods of sale mode "2".
#include "data/Database.h"
#include "data/SchemaSteps.h"
#include "products/HostDatabase.h"
#include "products/ProductQueries.h"
#include "settings/SettingsStore.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"
#include "tools/DatabaseInitializer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>
#include <memory>

namespace
{

// The rows a select gives.
int RowCount(Database &db, const QuerySource &source)
{
    return db
        .scalar(QStringLiteral("SELECT COUNT(*) FROM (%1) counted").arg(source.sql), source.binds)
        .toInt();
}

// What the planner does with `sql`, one step a line. On a server: the
// plan of the statement prepared as the program prepares it, run with the
// values (the server explains no statement with values bound).
QString Plan(Database &db, const QString &sql, const QVariantList &binds = {})
{
    QString detail;
    if (!db.isServer()) {
        QSqlQuery plan = db.exec(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, binds);
        while (plan.next())
            detail += plan.value(3).toString() + QLatin1Char('\n');
        return detail;
    }
    db.exec(QStringLiteral("PREPARE plan_looked_at AS ") + NumberedPlaceholders(sql));
    QStringList values;
    for (const QVariant &v : binds)
        values << QLatin1Char('\'') + v.toString().replace(QLatin1Char('\''), QLatin1String("''")) +
                      QLatin1Char('\'');
    QSqlQuery plan = db.exec(
        QStringLiteral("EXPLAIN EXECUTE plan_looked_at(%1)").arg(values.join(QLatin1Char(','))));
    while (plan.next())
        detail += plan.value(0).toString() + QLatin1Char('\n');
    db.exec(QStringLiteral("DEALLOCATE plan_looked_at"));
    return detail;
}

// The EAN-13 check digit is right.
bool IsEan13(const QString &code)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{13}$"));
    if (!digits.match(code).hasMatch())
        return false;
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += code.at(i).digitValue() * (i % 2 ? 3 : 1);
    return (10 - sum % 10) % 10 == code.at(12).digitValue();
}

// Makes the working folder `folder` while it lives, as the program runs in
// ./work.
class WorkingFolder
{
public:
    explicit WorkingFolder(const QString &folder) : m_before(QDir::currentPath())
    {
        QVERIFY(QDir::setCurrent(folder));
    }
    ~WorkingFolder() { QDir::setCurrent(m_before); }

private:
    QString m_before;
};

} // namespace

class TestInitialiser : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void hostDemoProductSearch_data();
    void hostDemoProductSearch();
    void hostDemoItemsAsTheSaleScreenReadsThem();
    void hostDemoFileStandsAlone();
    void neitherCommandOverwrites_data();
    void neitherCommandOverwrites();
    void demoSettingsNameTheHostFile();
    void demoGoodsAndDishesKeepToTheirCategories();
    void returnedLinesHaveOneCopyEach();
    void largeInventoryCounts();
    void largeInventoryTotalsAddUp_data();
    void largeInventoryTotalsAddUp();
    void largeInventoryLookupsUseIndexes_data();
    void largeInventoryLookupsUseIndexes();

private:
    QTemporaryDir m_dir;
    QString m_hostFile;
    HostDatabase m_host;
    // The demo shop with the large shop's inventory goods.
    std::unique_ptr<TestDatabase> m_large;
    int m_demoBarcodes = 0, m_demoStyles = 0, m_demoArticles = 0;
};

void TestInitialiser::initTestCase()
{
    m_hostFile =
        QDir(m_dir.path()).filePath(QString::fromLatin1(DatabaseInitializer::HostDemoFileName));
    DatabaseInitializer::createHostDemoFile(m_hostFile);
    m_host.open(m_hostFile);

    m_large = std::make_unique<TestDatabase>(TestDatabase::Content::Demo);
    Database &db = m_large->db;
    m_demoBarcodes = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Pro_Tiao")).toInt();
    m_demoStyles = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Pro_Kuan")).toInt();
    m_demoArticles = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Pro_Huo")).toInt();
    QElapsedTimer timer;
    timer.start();
    DatabaseInitializer::addLargeInventory(db);
    SchemaSteps::Analyze(db);
    qInfo("20,000 inventory barcodes: %lld ms", static_cast<long long>(timer.elapsed()));
}

void TestInitialiser::hostDemoProductSearch_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("brand");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("everything") << ""
                                << "" << QStringList();
    QTest::newRow("name anywhere") << "茶"
                                   << "" << QStringList{"冰红茶 500ml", "茉莉绿茶 500ml"};
    QTest::newRow("name and category")
        << "奶"
        << "饮料" << QStringList{"纯牛奶 250ml×12盒", "原味酸奶 200g"};
    QTest::newRow("category") << ""
                              << "酒类"
                              << QStringList{"啤酒 500ml", "白酒 42度 500ml", "干红葡萄酒 750ml",
                                             "五年陈黄酒 500ml", "桂花米酒 500g"};
    QTest::newRow("quote finds nothing") << "O'Brien"
                                         << "" << QStringList();
    QTest::newRow("percent is a character") << "100%"
                                            << "" << QStringList();
    QTest::newRow("name of another category") << "米"
                                              << "日用百货" << QStringList();
}

void TestInitialiser::hostDemoProductSearch()
{
    QFETCH(QString, name);
    QFETCH(QString, brand);
    QFETCH(QStringList, names);
    const QuerySource source = GoodsQuerySource(QStringLiteral("3"), {name, QString(), brand});
    QSqlQuery q = m_host.db().exec(source.sql, source.binds);
    QStringList found;
    int rows = 0;
    while (q.next()) {
        ++rows;
        found << q.value(QStringLiteral("产品名")).toString();
        // Every item shows its category (the join on the negated code) and
        // hands back a barcode the sale screen can look up.
        QVERIFY2(!q.value(QStringLiteral("品牌")).toString().isEmpty(), qPrintable(found.last()));
        QVERIFY2(IsEan13(q.value(GoodsCodeColumn(QStringLiteral("3"))).toString()),
                 qPrintable(found.last()));
    }
    if (name.isEmpty() && brand.isEmpty())
        QCOMPARE(rows, 30);
    else
        QCOMPARE(found, names);
}

void TestInitialiser::hostDemoItemsAsTheSaleScreenReadsThem()
{
    Database &host = m_host.db();
    QCOMPARE(host.scalar(QStringLiteral("SELECT COUNT(DISTINCT BarCode) FROM PType")).toInt(), 30);
    QCOMPARE(host.scalar(QStringLiteral("SELECT COUNT(DISTINCT Name) FROM PType_CateGory")).toInt(),
             5);
    QSqlQuery items = host.exec(QStringLiteral("SELECT BarCode FROM PType"));
    QSet<int> categories;
    while (items.next()) {
        const QString code = items.value(0).toString();
        QVERIFY2(IsEan13(code), qPrintable(code));
        // The sale screen's lookup by barcode, then the category by the
        // absolute value of the item's code, then its id by the name.
        QSqlQuery item = host.exec(QStringLiteral("Select * From PType where BarCode = ?"), {code});
        QVERIFY(item.next());
        QVERIFY(item.value(QStringLiteral("TypeID")).toInt() > 0);
        QVERIFY(!item.value(QStringLiteral("FullName")).toString().isEmpty());
        QVERIFY(item.value(QStringLiteral("RetailPrice")).toDouble() > 0);
        QVERIFY(item.record().contains(QStringLiteral("Comment")));
        const int category = item.value(QStringLiteral("Category")).toInt();
        QVERIFY2(category < 0, qPrintable(code));
        QVERIFY(!item.next());
        const QString name =
            host.scalar(QStringLiteral("Select Name From Ptype_CateGory where Code = ?"),
                        {qAbs(category)})
                .toString();
        QVERIFY2(!name.isEmpty(), qPrintable(code));
        QCOMPARE(
            host.scalar(QStringLiteral("Select Code From PType_CateGory where Name = ?"), {name})
                .toInt(),
            qAbs(category));
        categories.insert(category);
    }
    QCOMPARE(categories.size(), 5);
    const QString plan = Plan(host, QStringLiteral("Select * From PType where BarCode = ?"),
                              {QStringLiteral("6922601815903")});
    QVERIFY2(plan.contains(QLatin1String("idx_ptype_barcode")), qPrintable(plan));
}

void TestInitialiser::hostDemoFileStandsAlone()
{
    // One file, no write-ahead log beside it: it is read where it may not
    // be written.
    QCOMPARE(m_host.db().scalar(QStringLiteral("PRAGMA journal_mode")).toString(),
             QStringLiteral("delete"));
    QVERIFY(!QFile::exists(m_hostFile + QStringLiteral("-wal")));
    QVERIFY(!QFile::exists(m_hostFile + QStringLiteral("-shm")));
    // It is no database of the program's own.
    QCOMPARE(SchemaSteps::Version(m_host.db()), 0);
}

void TestInitialiser::neitherCommandOverwrites_data()
{
    QTest::addColumn<bool>("host");
    QTest::newRow("--host-demo") << true;
    QTest::newRow("--demo") << false;
}

void TestInitialiser::neitherCommandOverwrites()
{
    QFETCH(bool, host);
    QTemporaryDir dir;
    for (const QString &name : {QStringLiteral("host_demo.db"), QStringLiteral("BNA_Member.dll")}) {
        const QString path = dir.filePath(name);
        QFile existing(path);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("kept");
        existing.close();
        QString message;
        try {
            if (host)
                DatabaseInitializer::createHostDemoFile(path);
            else
                DatabaseInitializer::createFile(path, true, false);
        } catch (const DbError &e) {
            message = e.text();
        }
        QCOMPARE(message, QStringLiteral("文件[%1]已存在，不会覆盖。").arg(path));
        QFile again(path);
        QVERIFY(again.open(QIODevice::ReadOnly));
        QCOMPARE(again.readAll(), QByteArray("kept"));
    }
    // The host database is refused where the working database lies, too;
    // on a server, the demo is refused in a database that has the schema.
    TestDatabase t;
    if (t.onServer() && !host)
        QVERIFY_THROWS_EXCEPTION(
            DbError, DatabaseInitializer::createServer(t.target().connInfo, true, false));
    if (!t.onServer() && host)
        QVERIFY_THROWS_EXCEPTION(DbError, DatabaseInitializer::createHostDemoFile(t.file()));
    QCOMPARE(t.value(QStringLiteral("SELECT COUNT(*) FROM admin")).toInt(), 1);
    QCOMPARE(t.value(QStringLiteral("SELECT COUNT(*) FROM User_Info")).toInt(), 0);
}

void TestInitialiser::demoSettingsNameTheHostFile()
{
    TestDatabase t(TestDatabase::Content::Demo);
    QCOMPARE(t.session.settings.HostDbPath,
             QString::fromLatin1(DatabaseInitializer::HostDemoFileName));
    DatabaseInitializer::createHostDemoFile(
        QDir(t.folder()).filePath(t.session.settings.HostDbPath));

    // The program runs in the working database's folder: the relative name
    // is found there, by the settings dialog and by the search.
    WorkingFolder work(t.folder());
    BasicSettingsForm form;
    form.threshold = QString::number(t.session.settings.CashSeting);
    form.points = QString::number(t.session.settings.JifenSeting);
    form.decimals = QStringLiteral("2");
    form.scanning = true;
    form.scanMode = QStringLiteral("3");
    form.hostDbPath = t.session.settings.HostDbPath;
    form.largeAmount = t.session.settings.LargeAmount.toString();
    const Check refused = SettingsStore(t.db, t.session.settings).saveBasic(form);
    QVERIFY2(!refused, qPrintable(refused ? refused->message : QString()));
    QCOMPARE(t.session.settings.SaoMaYes, QStringLiteral("3"));

    HostDatabase host;
    host.open(t.session.settings.HostDbPath);
    QCOMPARE(RowCount(host.db(), GoodsQuerySource(t.session.settings.SaoMaYes)), 30);
}

void TestInitialiser::demoGoodsAndDishesKeepToTheirCategories()
{
    TestDatabase t(TestDatabase::Content::Demo);
    const QString dishes = QStringLiteral("('热菜', '凉菜', '酒水', '主食')");
    const QString menus = QStringLiteral("('招牌菜', '饮品', '点心')");
    // Every dish of the catalogue under a dish category and a menu brand.
    QCOMPARE(t.db.scalar(QStringLiteral("SELECT COUNT(*) FROM Pro2 p JOIN SL_ProSort s ON "
                                        "s.ProSortID = p.Pro2SortID JOIN SL_Brand b ON "
                                        "b.BrandID = p.Pro2BrandID WHERE s.ProSortName IN %1 "
                                        "AND b.BrandName IN %2")
                             .arg(dishes, menus))
                 .toInt(),
             t.db.scalar(QStringLiteral("SELECT COUNT(*) FROM Pro2")).toInt());
    // The goods sold over the counter under categories and a brand of their own.
    const QString joined = t.onServer() ? QStringLiteral("string_agg(goods, ' ' ORDER BY id)")
                                        : QStringLiteral("group_concat(goods, ' ')");
    QCOMPARE(t.db.scalar(QStringLiteral("SELECT %1 FROM (SELECT h.Pro_HuoID AS id, h.Pro_HuoName "
                                        "|| '/' || s.ProSortName || '/' || b.BrandName AS goods "
                                        "FROM Pro_Huo h JOIN SL_ProSort s ON s.ProSortID = "
                                        "h.Pro_SordID JOIN SL_Brand b ON b.BrandID = h.Pro_BrankID "
                                        "ORDER BY h.Pro_HuoID) g")
                             .arg(joined))
                 .toString(),
             QStringLiteral("纯棉T恤/服装/本店周边 厨师围裙/服装/本店周边 保温杯/日用品/本店周边"));
    // The large shop's goods as well.
    QCOMPARE(m_large->db
                 .scalar(QStringLiteral("SELECT COUNT(*) FROM Pro_Huo h JOIN SL_ProSort s ON "
                                        "s.ProSortID = h.Pro_SordID WHERE s.ProSortName IN %1")
                             .arg(dishes))
                 .toInt(),
             0);
}

void TestInitialiser::returnedLinesHaveOneCopyEach()
{
    // The demo's returned beer line, then lines that take it in again.
    TestDatabase t(TestDatabase::Content::Demo);
    const auto number = [&](const char *sql) {
        return t.db.scalar(QString::fromUtf8(sql)).toDouble();
    };
    const double totalsBefore = number("SELECT SUM(PriceAll) FROM S_Sale");
    const double returning = number("SELECT SUM(ProSalePrice * ProShuliang) FROM S_SaleDetail "
                                    "WHERE ProName IN ('青岛啤酒', '水煮鱼') AND FReturnFlag = 0 "
                                    "AND ProShuliang > 0");
    DatabaseInitializer::returnLines(t.db, QStringLiteral("ProName IN ('青岛啤酒', '水煮鱼')"));
    // Each returned line has one negative copy in its sale, no more.
    QCOMPARE(number("SELECT COUNT(*) FROM S_SaleDetail WHERE ProShuliang < 0"),
             number("SELECT COUNT(*) FROM S_SaleDetail WHERE FReturnFlag = 1 AND ProShuliang > 0"));
    QCOMPARE(
        number("SELECT COUNT(*) FROM S_SaleDetail WHERE ProShuliang < 0 AND ProName = '青岛啤酒'"),
        number("SELECT COUNT(*) FROM S_SaleDetail WHERE ProShuliang > 0 AND ProName = '青岛啤酒'"));
    // The sales' totals fall by the lines returned now, not again by the earlier return.
    QCOMPARE(number("SELECT SUM(PriceAll) FROM S_Sale"), totalsBefore - returning);
}

void TestInitialiser::largeInventoryCounts()
{
    Database &db = m_large->db;
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Pro_Tiao")).toInt(),
             m_demoBarcodes + 20000);
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Pro_Kuan")).toInt(),
             m_demoStyles + 4000);
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Pro_Huo")).toInt(),
             m_demoArticles + 2000);
    // Every barcode once, 13 digits.
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(DISTINCT Pro_TiaoTiaoMa) FROM Pro_Tiao "
                                      "WHERE length(Pro_TiaoTiaoMa) = 13"))
                 .toInt(),
             m_demoBarcodes + 20000);
    // Every barcode reaches its article, category, brand, colour and size
    // through the joins of the mode-"2" search, which lists them all.
    const QuerySource all = GoodsQuerySource(QStringLiteral("2"));
    QCOMPARE(
        RowCount(db, {QStringLiteral("SELECT * FROM (%1) goods WHERE 类名 IS NOT NULL AND 品牌 IS "
                                     "NOT NULL AND 颜色 IS NOT NULL AND 尺码 IS NOT NULL")
                          .arg(all.sql),
                      {}}),
        m_demoBarcodes + 20000);
    // Each article has two styles of five barcodes, all with stock.
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT k.Pro_HuoID FROM Pro_Kuan k "
                                      "JOIN Pro_Tiao t ON t.Pro_KuanID = k.Pro_KuanID "
                                      "WHERE t.Pro_TiaoTiaoMa LIKE '693%' GROUP BY k.Pro_HuoID "
                                      "HAVING COUNT(DISTINCT k.Pro_KuanID) = 2 AND COUNT(*) = 10 "
                                      "AND MIN(t.Pro_TiaoAllCunNum) > 0) articles"))
                 .toInt(),
             2000);
    // The search narrows the large list by name, category and brand.
    const QuerySource some =
        GoodsQuerySource(QStringLiteral("2"), {QStringLiteral("连衣裙"), QStringLiteral("服装"),
                                               QStringLiteral("本店周边")});
    const int narrowed = RowCount(db, some);
    QVERIFY2(narrowed > 0 && narrowed < 20000, qPrintable(QString::number(narrowed)));
}

void TestInitialiser::largeInventoryTotalsAddUp_data()
{
    QTest::addColumn<QString>("sql");
    // Received less sold plus returned is in stock, at the article's price.
    QTest::newRow("barcode stock") << "SELECT COUNT(*) FROM Pro_Tiao t JOIN Pro_Kuan k ON "
                                      "k.Pro_KuanID = t.Pro_KuanID JOIN Pro_Huo h ON h.Pro_HuoID "
                                      "= k.Pro_HuoID WHERE t.Pro_TiaoAllCunNum <> "
                                      "t.Pro_TiaoAllJinNum - t.Pro_TiaoAllSaleNum + "
                                      "t.Pro_TiaoAllTuiNum OR abs(t.Pro_TiaoAllCunJinE - "
                                      "t.Pro_TiaoAllCunNum * h.Pro_ShouJia) > 0.001 OR "
                                      "abs(t.Pro_TiaoAllSaleJinE - t.Pro_TiaoAllSaleNum * "
                                      "h.Pro_ShouJia) > 0.001";
    // A style's totals are the sums of its barcodes'.
    QTest::newRow("style totals")
        << "SELECT COUNT(*) FROM Pro_Kuan k JOIN (SELECT Pro_KuanID, SUM(Pro_TiaoAllJinNum) AS a, "
           "SUM(Pro_TiaoAllSaleNum) AS b, SUM(Pro_TiaoAllTuiNum) AS c, SUM(Pro_TiaoAllCunNum) AS "
           "d, SUM(Pro_TiaoAllSaleJinE) AS e, SUM(Pro_TiaoAllTuiJinE) AS f, "
           "SUM(Pro_TiaoAllCunJinE) AS g FROM Pro_Tiao GROUP BY Pro_KuanID) s ON s.Pro_KuanID = "
           "k.Pro_KuanID WHERE k.Pro_KuanAllJinNum <> s.a OR k.Pro_KuanAllSaleNum <> s.b OR "
           "k.Pro_KuanAllTuiNum <> s.c OR k.Pro_KuanAllCunNum <> s.d OR "
           "abs(k.Pro_KuanAllSaleJinE - s.e) > 0.001 OR abs(k.Pro_KuanAllTuiJinE - s.f) > 0.001 "
           "OR abs(k.Pro_KuanAllCunJinE - s.g) > 0.001";
    // An article's totals are the sums of its barcodes'.
    QTest::newRow("article totals")
        << "SELECT COUNT(*) FROM Pro_Huo h JOIN (SELECT k.Pro_HuoID, SUM(Pro_TiaoAllJinNum) AS "
           "a, SUM(Pro_TiaoAllSaleNum) AS b, SUM(Pro_TiaoAllTuiNum) AS c, SUM(Pro_TiaoAllCunNum) "
           "AS d, SUM(Pro_TiaoAllSaleJinE) AS e, SUM(Pro_TiaoAllTuiJinE) AS f, "
           "SUM(Pro_TiaoAllCunJinE) AS g FROM Pro_Tiao t JOIN Pro_Kuan k ON k.Pro_KuanID = "
           "t.Pro_KuanID GROUP BY k.Pro_HuoID) s ON s.Pro_HuoID = h.Pro_HuoID WHERE "
           "h.Pro_AllJinNum <> s.a OR h.Pro_AllSaleNum <> s.b OR h.Pro_AllTuiNum <> s.c OR "
           "h.Pro_AllCunNum <> s.d OR abs(h.Pro_AllSaleJinE - s.e) > 0.001 OR "
           "abs(h.Pro_AllTuiJinE - s.f) > 0.001 OR abs(h.Pro_AllCunJinE - s.g) > 0.001";
    // Not a stock of nothing: some goods were sold.
    QTest::newRow("some goods sold")
        << "SELECT CASE WHEN SUM(Pro_AllSaleNum) > 0 AND SUM(Pro_AllCunNum) > "
           "SUM(Pro_AllSaleNum) THEN 0 ELSE 1 END FROM Pro_Huo";
}

void TestInitialiser::largeInventoryTotalsAddUp()
{
    QFETCH(QString, sql);
    QCOMPARE(m_large->db.scalar(sql).toInt(), 0);
}

void TestInitialiser::largeInventoryLookupsUseIndexes_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("index");
    QTest::addColumn<QString>("serverIndex");
    // The scan of a barcode on the retail sale screen, then its style and
    // article; the stock update of a sold line goes the same way.
    QTest::newRow("barcode") << "Select * From Pro_Tiao where Pro_TiaoTiaoMa = ?"
                             << "6930000012345"
                             << "idx_tiao_code"
                             << "idx_tiao_code";
    QTest::newRow("style of the barcode") << "Select * From Pro_Kuan where Pro_KuanID = ?"
                                          << "4000"
                                          << "INTEGER PRIMARY KEY"
                                          << "pro_kuan_pkey";
    QTest::newRow("article of the style") << "Select * From Pro_Huo where Pro_HuoID = ?"
                                          << "2000"
                                          << "INTEGER PRIMARY KEY"
                                          << "pro_huo_pkey";
    QTest::newRow("barcode's article in one go")
        << "SELECT h.Pro_HuoID FROM Pro_Tiao t JOIN Pro_Kuan k ON k.Pro_KuanID = t.Pro_KuanID "
           "JOIN Pro_Huo h ON h.Pro_HuoID = k.Pro_HuoID WHERE t.Pro_TiaoTiaoMa = ?"
        << "6930000020000"
        << "idx_tiao_code"
        << "idx_tiao_code";
}

void TestInitialiser::largeInventoryLookupsUseIndexes()
{
    QFETCH(QString, sql);
    QFETCH(QString, value);
    QFETCH(QString, index);
    QFETCH(QString, serverIndex);
    Database &db = m_large->db;
    const QString plan = Plan(db, sql, {value});
    QVERIFY2(plan.contains(db.isServer() ? serverIndex : index), qPrintable(plan));
    // No table read whole.
    QVERIFY2(!plan.contains(db.isServer() ? QLatin1String("Seq Scan") : QLatin1String("SCAN")),
             qPrintable(plan));
    // The row looked for is found, once.
    QCOMPARE(
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM (%1) counted").arg(sql), {value}).toInt(),
        1);
}

MEMBERPOS_TEST_GUILESS_MAIN(TestInitialiser)
#include "tst_initialiser.moc"
