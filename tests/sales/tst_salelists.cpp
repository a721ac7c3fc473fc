// The lists of the member sale screens and the scan-mode product lookup:
// the same names in the same order, and the same price text, on the file
// and on a server.

#include "data/Database.h"
#include "sales/SaleLists.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"

#include <QtTest>

namespace
{

QStringList Column(Database &db, const QuerySource &source)
{
    QSqlQuery q = db.exec(source.sql, source.binds);
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

} // namespace

class TestSaleLists : public QObject
{
    Q_OBJECT
private slots:
    void listsKeepTheTableOrder();
    void discountsKeepTheTableOrder();
    void productByCode_data();
    void productByCode();
};

void TestSaleLists::listsKeepTheTableOrder()
{
    TestDatabase t;
    for (const char *name : {"百纳", " 阿迪", "耐克", "隐藏"})
        t.db.exec("INSERT INTO SL_Brand (BrandName) VALUES (?)", {QString::fromUtf8(name)});
    for (const char *name : {"热菜", "凉菜", "酒水"})
        t.db.exec("INSERT INTO SL_ProSort (ProSortName) VALUES (?)", {QString::fromUtf8(name)});
    t.db.exec("UPDATE SL_Brand SET BrandShow = '0' WHERE BrandName = '隐藏'");
    // A row changed after the others keeps its place in the list.
    t.db.exec("UPDATE SL_Brand SET BrandName = '百纳 ' WHERE BrandName = '百纳'");
    t.db.exec("UPDATE SL_ProSort SET ProSortName = '热菜' WHERE ProSortName = '热菜'");

    QCOMPARE(Column(t.db, SaleLists::Brands()), (QStringList{"百纳", "阿迪", "耐克"}));
    QCOMPARE(Column(t.db, SaleLists::Categories()), (QStringList{"热菜", "凉菜", "酒水"}));
}

void TestSaleLists::discountsKeepTheTableOrder()
{
    TestDatabase t;
    const SaleLists::Discounts seeded = SaleLists::LoadDiscounts(t.db);
    const QStringList values{"1", "0.95", "0.9", "0.88", "0.85", "0.8", "0.75", "0.7"};
    QCOMPARE(seeded.values, values);
    QCOMPARE(seeded.selected, 0);

    // The first row unmarked and the third marked: both rows changed, both
    // stay where they are; the last marked row is the one preselected.
    t.db.exec("UPDATE SL_Zhekou SET ZhekouSelected = '0' WHERE ZhekouValue = '1'");
    t.db.exec("UPDATE SL_Zhekou SET ZhekouSelected = '1' WHERE ZhekouValue IN ('0.9', '0.8')");
    const SaleLists::Discounts changed = SaleLists::LoadDiscounts(t.db);
    QCOMPARE(changed.values, values);
    QCOMPARE(changed.selected, 5);
}

void TestSaleLists::productByCode_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("price");
    QTest::newRow("price with cents") << "P01" << true << "12.5";
    QTest::newRow("price written with a trailing zero") << "P02" << true << "8.8";
    QTest::newRow("whole price") << "P03" << true << "100";
    QTest::newRow("not on sale") << "P04" << false << "";
    QTest::newRow("code is matched whole") << "P0" << false << "";
    QTest::newRow("no wildcard") << "P0_" << false << "";
}

void TestSaleLists::productByCode()
{
    QFETCH(QString, code);
    QFETCH(bool, found);
    QFETCH(QString, price);
    TestDatabase t;
    const qint64 sort = t.db.insert("INSERT INTO SL_ProSort (ProSortName) VALUES ('饮料 ')");
    const qint64 brand = t.db.insert("INSERT INTO SL_Brand (BrandName) VALUES (' 百纳')");
    // The prices as SQL literals: the server's numeric keeps "8.80" as written.
    t.db.exec("INSERT INTO Pro2 (Pro2Card, Pro2Name, Pro2ShouJia, Pro2Show, Pro2SortID, "
              "Pro2BrandID) VALUES ('P01', ' 可乐', 12.5, 1, ?, ?), ('P02', '雪碧', 8.80, 1, ?, "
              "?), ('P03', '套餐', 100, 1, ?, ?), ('P04', '停售', 5, 0, ?, ?)",
              {sort, brand, sort, brand, sort, brand, sort, brand});

    const std::optional<ScannedProduct> p = SaleLists::ProductByCode(t.db, code);
    QCOMPARE(p.has_value(), found);
    if (!found)
        return;
    QCOMPARE(p->category, QStringLiteral("饮料"));
    QCOMPARE(p->brand, QStringLiteral("百纳"));
    QCOMPARE(p->price, price);
    QVERIFY(!p->name.startsWith(QLatin1Char(' ')));
}

MEMBERPOS_TEST_GUILESS_MAIN(TestSaleLists)
#include "tst_salelists.moc"
