/*
 * Drives ProductCatalog against a fresh TestDatabase in each case and reads the database directly
 * to confirm what was or was not written. Prices typed as text are either refused with the Check's
 * message or stored as numbers in Pro2. Product codes are checked for duplicates after CleanText,
 * both on add and on modify. A modify of a row deleted underneath writes nothing. LikeEscaped is
 * checked both by its output and by SQLite's LIKE with a backslash escape. Each case starts from
 * product() and changes only the fields it is about.
 */
#include "data/TextRules.h"
#include "products/ProductCatalog.h"
#include "products/ProductQueries.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"

#include <QtTest>

namespace
{

// Fields of a valid product with the given code: name, initials and a retail price of 12 are
// filled so that only the field a case changes can cause a refusal. No purchase price is set here.
ProductFields product(const QString &code)
{
    ProductFields f;
    f.card = code;
    f.name = QStringLiteral("酸梅汤");
    f.pinYing = QStringLiteral("SMT");
    f.shouJia = QStringLiteral("12");
    return f;
}

} // namespace

class TestProductCatalog : public QObject
{
    Q_OBJECT
private slots:
    void prices_data();
    void prices();
    void codesComparedExactlyAfterCleaning_data();
    void codesComparedExactlyAfterCleaning();
    void modifyOfAVanishedProductWritesNothing();
    void likeEscaped_data();
    void likeEscaped();
};

// Each row pairs the typed purchase price (jinJia) and retail price (shouJia) with the expected
// refusal, which is empty when the add succeeds, and with the stored values. An invalid QVariant
// in storedJinJia means the column must be NULL.
void TestProductCatalog::prices_data()
{
    QTest::addColumn<QString>("jinJia");
    QTest::addColumn<QString>("shouJia");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QVariant>("storedJinJia");
    QTest::addColumn<double>("storedShouJia");
    QTest::newRow("leading zeros") << "007.50"
                                   << "0012.50"
                                   << "" << QVariant(7.5) << 12.5;
    QTest::newRow("trailing point") << ""
                                    << "12."
                                    << "" << QVariant() << 12.0;
    QTest::newRow("leading point") << " .5 "
                                   << "3"
                                   << "" << QVariant(0.5) << 3.0;
    // A point with no digit is not a number, although "12." and " .5 " are accepted.
    QTest::newRow("lone point") << ""
                                << "."
                                << "零售价必须是数字，请重新输入！" << QVariant() << 0.0;
    // Exponent notation is refused for the purchase price even though the retail price in the row
    // is valid.
    QTest::newRow("exponent") << "1e3"
                              << "3"
                              << "进货价必须是数字，请重新输入！" << QVariant() << 0.0;
    QTest::newRow("negative") << ""
                              << "-3"
                              << "零售价必须是数字，请重新输入！" << QVariant() << 0.0;
    QTest::newRow("full-width digits") << ""
                                       << "１２"
                                       << "零售价必须是数字，请重新输入！" << QVariant() << 0.0;
    // 99999999999.9999 is the top purchase price with four decimals, and exactly 100000000000 is
    // accepted as the retail price and stored as 1e11.
    QTest::newRow("largest amount") << "99999999999.9999"
                                    << "100000000000"
                                    << "" << QVariant(99999999999.9999) << 1e11;
    QTest::newRow("beyond the largest amount")
        << ""
        << "100000000000000000000"
        << "零售价超出范围：金额最大为100000000000，最多4位小数，请重新输入！" << QVariant() << 0.0;
    // 1.00001 has five decimals and gets the same out-of-range message as an amount that is too
    // large, so the size limit and the decimals limit share one refusal.
    QTest::newRow("five decimals")
        << "1.00001"
        << "3"
        << "进货价超出范围：金额最大为100000000000，最多4位小数，请重新输入！" << QVariant() << 0.0;
}

// Adds one product with the row's prices and compares the refusal text with the expected one. A
// refused add must leave Pro2 empty. An accepted add is read back by the id that add() wrote, and
// then loaded through catalog.load to see that an absent purchase price comes back as an empty
// field.
void TestProductCatalog::prices()
{
    QFETCH(QString, jinJia);
    QFETCH(QString, shouJia);
    QFETCH(QString, refusal);
    QFETCH(QVariant, storedJinJia);
    QFETCH(double, storedShouJia);
    TestDatabase t;
    ProductCatalog catalog(t.db);
    ProductFields f = product("P1");
    f.jinJia = jinJia;
    f.shouJia = shouJia;
    qint64 id = 0;
    const Check result = catalog.add(f, &id);
    // An empty Check means accepted; otherwise message holds the refusal text.
    QCOMPARE(result ? result->message : QString(), refusal);
    if (result) {
        QCOMPARE(t.value("SELECT count(*) FROM Pro2").toInt(), 0);
        return;
    }
    QSqlQuery q = t.db.exec("SELECT Pro2JinJia, Pro2ShouJia FROM Pro2 WHERE Pro2ID = ?", {id});
    QVERIFY(q.next());
    // NULL in the column must match an invalid expected QVariant, so an empty purchase price is
    // stored as NULL and not as zero.
    QCOMPARE(q.value(0).isNull(), !storedJinJia.isValid());
    if (storedJinJia.isValid())
        QCOMPARE(q.value(0).toDouble(), storedJinJia.toDouble());
    QCOMPARE(q.value(1).toDouble(), storedShouJia);
    // Read back the way the window shows it.
    const std::optional<ProductFields> loaded = catalog.load(id);
    QVERIFY(loaded);
    QCOMPARE(loaded->jinJia.isEmpty(), !storedJinJia.isValid());
}

// existing is the code already stored and typed is the code of the second product; accepted tells
// whether the second product is allowed. Blanks around the code, and a typed ASCII quote against a
// stored ’, count as the same code. Other case and a longer code count as different.
void TestProductCatalog::codesComparedExactlyAfterCleaning_data()
{
    QTest::addColumn<QString>("existing");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("same") << "ABC"
                          << "ABC" << false;
    QTest::newRow("blanks around") << "ABC"
                                   << "  ABC " << false;
    QTest::newRow("other case") << "ABC"
                                << "abc" << true;
    QTest::newRow("quote typed, stored full-width") << "A’B"
                                                    << "A'B" << false;
    QTest::newRow("longer") << "ABC"
                            << "ABCD" << true;
}

// First adds existing and then typed in one database: a duplicate is refused with its message and
// focus on Edit2, and the count stays 1. Then a product OTHER in a second database is changed to
// typed with modify. A duplicate there gets a different message and keeps the code OTHER, while an
// accepted change stores CleanText(typed).
void TestProductCatalog::codesComparedExactlyAfterCleaning()
{
    QFETCH(QString, existing);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    TestDatabase t;
    ProductCatalog catalog(t.db);
    QVERIFY(!catalog.add(product(existing)));
    const Check added = catalog.add(product(typed));
    QCOMPARE(!added, accepted);
    if (added) {
        QCOMPARE(added->message, QStringLiteral("此产品编码已经存在，不能重复，请换一个试试！"));
        QCOMPARE(added->focus, QStringLiteral("Edit2"));
    }
    QCOMPARE(t.value("SELECT count(*) FROM Pro2").toInt(), accepted ? 2 : 1);

    // The same rule when another product is changed to the code.
    TestDatabase u;
    // A separate database, so the rows from the first half cannot be the duplicate that is found.
    ProductCatalog other(u.db);
    QVERIFY(!other.add(product(existing)));
    qint64 id = 0;
    // id receives the new row's Pro2ID, which is the row modified below.
    QVERIFY(!other.add(product("OTHER"), &id));
    const Check modified = other.modify(id, product(typed));
    QCOMPARE(!modified, accepted);
    if (modified)
        QCOMPARE(modified->message, QStringLiteral("这个编码已经存在，不能为重复，请换一个！"));
    QCOMPARE(u.value("SELECT Pro2Card FROM Pro2 WHERE Pro2ID = ?", {id}).toString(),
             accepted ? CleanText(typed) : QStringLiteral("OTHER"));
}

// Deletes the row behind the catalogue's back. modify must then return a refusal and not re-create
// the row: the table stays empty and load finds nothing for the id.
void TestProductCatalog::modifyOfAVanishedProductWritesNothing()
{
    TestDatabase t;
    ProductCatalog catalog(t.db);
    qint64 id = 0;
    QVERIFY(!catalog.add(product("P1"), &id));
    t.db.exec("DELETE FROM Pro2 WHERE Pro2ID = ?", {id});
    const Check result = catalog.modify(id, product("P2"));
    QVERIFY(result);
    QCOMPARE(t.value("SELECT count(*) FROM Pro2").toInt(), 0);
    QVERIFY(!catalog.load(id));
}

// Expected patterns: %, _ and the backslash escape itself each get a backslash in front, and other
// text, Chinese included, is unchanged. For example a\b becomes a\\b.
void TestProductCatalog::likeEscaped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "可乐"
                           << "可乐";
    QTest::newRow("percent") << "50%"
                             << "50\\%";
    QTest::newRow("underscore") << "a_b"
                                << "a\\_b";
    QTest::newRow("backslash") << "a\\b"
                               << "a\\\\b";
}

// Beyond comparing the string, asks SQLite with ESCAPE '\' whether the pattern matches the text
// itself (1) and does not match it with an x appended (0).
void TestProductCatalog::likeEscaped()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(LikeEscaped(text), expected);
    // SQLite agrees: the pattern matches the text itself and nothing wider.
    TestDatabase t;
    QCOMPARE(t.value("SELECT ? LIKE ? ESCAPE '\\'", {text, LikeEscaped(text)}).toInt(), 1);
    QCOMPARE(t.value("SELECT ? LIKE ? ESCAPE '\\'", {text + "x", LikeEscaped(text)}).toInt(), 0);
}

// The moc include that follows is needed because the Q_OBJECT class is declared in this .cpp file.
MEMBERPOS_TEST_GUILESS_MAIN(TestProductCatalog)
#include "tst_productcatalog.moc"
