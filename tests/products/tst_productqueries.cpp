// The catalogue's and the product search's selects on the database they run
// on: the same rows in the same order on the file and on a server, ASCII
// letters matched in either case as the file's LIKE matches them, and what
// the operator types never a wildcard.

#include "data/Database.h"
#include "products/ProductQueries.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"

#include <QtTest>

namespace
{

// The first column of every row.
QStringList FirstColumn(Database &db, const QuerySource &source)
{
    // Runs the select with its bound values and collects column 0 as text, in the order the query
    // returns the rows.
    QSqlQuery q = db.exec(source.sql, source.binds);
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// Products P1.. in this order (Pro2ID 1..), with categories and brands.
void AddProducts(TestDatabase &t)
{
    // Two categories and one brand; the ids that insert() returns link the products below.
    const qint64 drinks = t.db.insert("INSERT INTO SL_ProSort (ProSortName) VALUES ('饮料')");
    const qint64 food = t.db.insert("INSERT INTO SL_ProSort (ProSortName) VALUES ('小吃')");
    const qint64 brand = t.db.insert("INSERT INTO SL_Brand (BrandName) VALUES ('百纳')");
    // P5 has Pro2Show 0 and is the one product not on sale. P4's name holds a % and P6's a _, so
    // searches for them show whether those characters act as wildcards. P1 mixes upper-case ASCII
    // with Chinese.
    const struct {
        const char *card, *name, *pinYing;
        qint64 sort;
        int show;
    } products[] = {
        {"P1", "Coca-COLA 可乐", "KL", drinks, 1}, {"P2", "雪碧", "XB", drinks, 1},
        {"P3", "可乐鸡翅", "KLJC", food, 1},       {"P4", "100%果汁", "GZ", drinks, 1},
        {"P5", "停售可乐", "TSKL", drinks, 0},     {"P6", "cola_zero", "CZ", drinks, 1},
    };
    // Rows are inserted in array order, so Pro2ID follows P1..P6; every product gets retail price
    // 3 and the one brand.
    for (const auto &p : products)
        t.db.exec("INSERT INTO Pro2 (Pro2Card, Pro2Name, Pro2PinYing, Pro2ShouJia, Pro2Show, "
                  "Pro2SortID, Pro2BrandID) VALUES (?, ?, ?, 3, ?, ?, ?)",
                  {QString::fromUtf8(p.card), QString::fromUtf8(p.name),
                   QString::fromUtf8(p.pinYing), p.show, p.sort, brand});
    // A row changed after the others keeps its place in the lists.
    t.db.exec("UPDATE Pro2 SET Pro2Other = '冰镇' WHERE Pro2Card = 'P1'");
}

} // namespace

class TestProductQueries : public QObject
{
    Q_OBJECT
private slots:
    void catalogueSearch_data();
    void catalogueSearch();
    void goodsByName_data();
    void goodsByName();
    void inventoryGoodsInEntryOrder();
};

// Each row gives the search field by its label, the keyword, a category name (empty for any),
// whether products not on sale are included, and the expected codes in order. For example, "cola"
// finds P1 "Coca-COLA" and P6 "cola_zero", and "0%" finds only P4 "100%果汁". "kl" on initials finds
// P5 too, because includeNotOnSale is set.
void TestProductQueries::catalogueSearch_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("category");
    QTest::addColumn<bool>("includeNotOnSale");
    QTest::addColumn<QStringList>("cards"); // 编码 of the rows, in order

    QTest::newRow("every product on sale")
        << "产品名"
        << ""
        << "" << false << QStringList{"P1", "P2", "P3", "P4", "P6"};
    QTest::newRow("with those not on sale")
        << "产品名"
        << ""
        << "" << true << QStringList{"P1", "P2", "P3", "P4", "P5", "P6"};
    QTest::newRow("Chinese anywhere in the name") << "产品名"
                                                  << "可乐"
                                                  << "" << false << QStringList{"P1", "P3"};
    QTest::newRow("ASCII letters in either case") << "产品名"
                                                  << "cola"
                                                  << "" << false << QStringList{"P1", "P6"};
    // The typed underscore is literal, so "COLA_" matches only "cola_zero" and not "Coca-COLA 可乐".
    QTest::newRow("upper case typed") << "产品名"
                                      << "COLA_"
                                      << "" << false << QStringList{"P6"};
    QTest::newRow("percent sign is no wildcard") << "产品名"
                                                 << "0%"
                                                 << "" << false << QStringList{"P4"};
    QTest::newRow("initials in either case") << "拼音首字母"
                                             << "kl"
                                             << "" << true << QStringList{"P1", "P3", "P5"};
    QTest::newRow("code") << "编码"
                          << "p2"
                          << "" << false << QStringList{"P2"};
    // 可乐 matches P1 and P3, and the category 饮料 keeps only P1 because P3 is in 小吃.
    QTest::newRow("category and name") << "产品名"
                                       << "可乐"
                                       << "饮料" << false << QStringList{"P1"};
}

// Builds the condition from the database and the search, wraps it in the list select, and reads
// the column by its alias 编码, not by its position.
void TestProductQueries::catalogueSearch()
{
    QFETCH(QString, field);
    QFETCH(QString, keyword);
    QFETCH(QString, category);
    QFETCH(bool, includeNotOnSale);
    QFETCH(QStringList, cards);
    TestDatabase t;
    AddProducts(t);
    Pro2Search search;
    search.field = field;
    search.keyword = keyword;
    search.category = category;
    search.includeNotOnSale = includeNotOnSale;
    const QuerySource list = Pro2ListSource(Pro2SearchCondition(t.db, search));
    QStringList read;
    QSqlQuery q = t.db.exec(list.sql, list.binds);
    while (q.next())
        read << q.value(QStringLiteral("编码")).toString();
    QCOMPARE(read, cards);
}

// Names match from their start: 可乐 finds P3 "可乐鸡翅" but not P1, whose 可乐 is in the middle. "coca"
// finds P1 in either case, and "cola_" finds only P6.
void TestProductQueries::goodsByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QStringList>("cards");
    QTest::newRow("everything on sale") << ""
                                        << "" << QStringList{"P1", "P2", "P3", "P4", "P6"};
    QTest::newRow("name starts with") << "可乐"
                                      << "" << QStringList{"P3"};
    QTest::newRow("ASCII letters in either case") << "coca"
                                                  << "" << QStringList{"P1"};
    QTest::newRow("underscore is no wildcard") << "cola_"
                                               << "" << QStringList{"P6"};
    QTest::newRow("category") << ""
                              << "小吃" << QStringList{"P3"};
}

// With "1" the rows come from the Pro2 products added by AddProducts; the criteria are name,
// category and an empty third value.
void TestProductQueries::goodsByName()
{
    QFETCH(QString, name);
    QFETCH(QString, category);
    QFETCH(QStringList, cards);
    TestDatabase t;
    AddProducts(t);
    const QuerySource source = GoodsQuerySource(t.db, QStringLiteral("1"), {name, category, {}});
    QSqlQuery q = t.db.exec(source.sql, source.binds);
    QStringList read;
    while (q.next())
        read << q.value(QStringLiteral("编码")).toString();
    QCOMPARE(read, cards);
}

// With "2" the rows are Pro_Tiao barcodes under one Pro_Kuan and Pro_Huo. The barcodes are entered
// out of numeric order, and the first one is updated afterwards. Column 8 must still list them in
// entry order, neither sorted by barcode nor moved by the update.
void TestProductQueries::inventoryGoodsInEntryOrder()
{
    TestDatabase t;
    const qint64 huo =
        t.db.insert("INSERT INTO Pro_Huo (Pro_HuoCard, Pro_HuoName) VALUES ('H1', 'Shirt 衬衫')");
    const qint64 kuan =
        t.db.insert("INSERT INTO Pro_Kuan (Pro_HuoID, Pro_KuanCard) VALUES (?, 'K1')", {huo});
    for (const char *code : {"690003", "690001", "690002"})
        t.db.exec("INSERT INTO Pro_Tiao (Pro_KuanID, Pro_TiaoTiaoMa) VALUES (?, ?)",
                  {kuan, QString::fromLatin1(code)});
    t.db.exec("UPDATE Pro_Tiao SET Pro_TiaoColorID = 0 WHERE Pro_TiaoTiaoMa = '690003'");
    const QStringList entered{"690003", "690001", "690002"};
    const QuerySource all = GoodsQuerySource(t.db, QStringLiteral("2"));
    // Column index of 条码 in the select for "2"; it must change if that select's columns are
    // reordered.
    const int barcode = 8; // 条码
    QSqlQuery q = t.db.exec(all.sql, all.binds);
    QStringList read;
    while (q.next())
        read << q.value(barcode).toString();
    QCOMPARE(read, entered);
    // One row per barcode, each with the H1 code in the first column. "shirt" matches "Shirt 衬衫"
    // in either case, while 衬衫 from the middle of the name finds none.
    QCOMPARE(FirstColumn(t.db, GoodsQuerySource(t.db, QStringLiteral("2"), {"shirt", {}, {}})),
             (QStringList{"H1", "H1", "H1"}));
    QCOMPARE(FirstColumn(t.db, GoodsQuerySource(t.db, QStringLiteral("2"), {"衬衫", {}, {}})),
             QStringList());
}

MEMBERPOS_TEST_GUILESS_MAIN(TestProductQueries)
#include "tst_productqueries.moc"
