/*
 * Exercises RetailBill and PointsRule against a TestDatabase filled by MakeShop: bill and walk-in
 * numbering, points and discount arithmetic, member and product lookups in both retail modes, and
 * adding and removing bill lines. Most tests are QtTest data-driven pairs, where a _data slot
 * builds rows and its partner reads them with QFETCH. Several tests compare Take(t) before and
 * after a call to show that a lookup or a refusal leaves the database as it was. The host-mode
 * tests open a second database, made by MakeHostDatabase in the test's folder, beside the local
 * one. Problems come back either as a Refusal carrying a message and a widget name for focus, or
 * as a thrown DbError.
 */
#include "data/TextRules.h"
#include "products/HostDatabase.h"
#include "sales/PointsRule.h"
#include "sales/RetailBill.h"
#include "sales/RetailFixture.h"
#include "support/TestRunner.h"

#include <QSqlRecord>
#include <QtTest>

using namespace RetailFixture;

// The rules, lookups and lines of the two retail screens (5 March 2024).
class TestRetailBill : public QObject
{
    Q_OBJECT
private slots:
    // Each slot ending in _data builds the row table that the slot of the same name reads with
    // QFETCH, and QtTest runs the reading slot once per row; every reading slot that needs a
    // database makes a fresh TestDatabase, so rows never see each other's writes.
    void numbers_data();
    void numbers();
    void nextNumbersCountRows();
    void nextBillNoPassesOverNumbersInUse_data();
    void nextBillNoPassesOverNumbersInUse();
    void points_data();
    void points();
    void discountPrice_data();
    void discountPrice();
    void memberLookup_data();
    void memberLookup();
    void cardPassword();
    void inventoryProduct_data();
    void inventoryProduct();
    void hostProduct_data();
    void hostProduct();
    void hostDatabaseNotOpen();
    void addAndRemoveLine();
    void lineKeepsTheShopsDecimals_data();
    void lineKeepsTheShopsDecimals();
    void hostLine();
    void lineRefusalsWriteNothing_data();
    void lineRefusalsWriteNothing();
    void remarkIsStoredAsText();
    void removeRefusalsWriteNothing_data();
    void removeRefusalsWriteNothing();
    void failingWriteLeavesNothing_data();
    void failingWriteLeavesNothing();
};

namespace
{

// Equals what NextBillNo returns on an empty database at the test clock's day (see
// nextNumbersCountRows), so lines added under it belong to that day's first bill.
const QString Bill = QStringLiteral("2024351");

// Maps the text modes used in the data tables to the enum.
RetailMode ModeOf(const QString &mode)
{
    // Only "3" selects host mode; the tables use "2" for inventory, and any other text would also
    // fall back to inventory.
    return mode == QLatin1String("3") ? RetailMode::Host : RetailMode::Inventory;
}

// The values of one row of a select, by column title.
QVariantMap Row(TestDatabase &t, const QuerySource &source, int index = 0)
{
    // Runs the select with its binds and walks forward to the wanted row, skipping earlier ones,
    // so index 1 is the second row the select returns.
    QSqlQuery q = t.db.exec(source.sql, source.binds);
    for (int i = 0; q.next(); ++i) {
        if (i != index)
            continue;
        // Keys are the column titles, so two columns with one title would collapse into one entry;
        // addAndRemoveLine finds 11 keys and 11 record fields, so the list's titles are distinct.
        QVariantMap m;
        for (int c = 0; c < q.record().count(); ++c)
            m.insert(q.record().fieldName(c), q.value(c));
        return m;
    }
    // A select with fewer than index + 1 rows gives an empty map instead of a failure, so the
    // callers' value() checks then see null variants and fail there.
    return {};
}

} // namespace

void TestRetailBill::numbers_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("billNo");
    QTest::addColumn<QString>("walkInNo");
    // BillNo joins the unpadded year, month and day digits with count + 1, so count 40 ends the
    // number in 41, count 7 in 8, count 0 in 1 and count 99 in 100; WalkInNo puts XX before the
    // same digits.
    QTest::newRow("5 March 2024, 40") << QDate(2024, 3, 5) << qint64(40) << "20243541"
                                      << "XX20243541";
    QTest::newRow("7 cards") << QDate(2024, 3, 5) << qint64(7) << "2024358"
                             << "XX2024358";
    // With no padding, numbers for different days can differ in length, and their digits can run
    // together across the day and the counter.
    QTest::newRow("no padding, first bill") << QDate(2024, 12, 31) << qint64(0) << "202412311"
                                            << "XX202412311";
    // A count of 99 shows the counter is not limited to a fixed number of digits.
    QTest::newRow("single digits") << QDate(2025, 1, 1) << qint64(99) << "202511100"
                                   << "XX202511100";
}

void TestRetailBill::numbers()
{
    QFETCH(QDate, date);
    QFETCH(qint64, count);
    QFETCH(QString, billNo);
    QFETCH(QString, walkInNo);
    // Both numbers are built from the same date and count, so only their prefix differs.
    QCOMPARE(RetailBill::BillNo(date, count), billNo);
    QCOMPARE(RetailBill::WalkInNo(date, count), walkInNo);
    // SaleBillNo only puts the retail mark in front of the bill number; that marked form is how
    // booked bills appear in S_Sale.FBillNo in the later tests.
    QCOMPARE(RetailBill::SaleBillNo(billNo), QStringLiteral("零售") + billNo);
}

void TestRetailBill::nextNumbersCountRows()
{
    // Each TestDatabase carries its own clock, so "today" is fixed and does not depend on when the
    // test runs.
    TestDatabase t;
    const QDate today = t.clock.now().date();
    // An empty S_Order gives count 0, so the first number ends in 1.
    QCOMPARE(RetailBill::NextBillNo(t.db, today), QStringLiteral("2024351"));
    // The forty rows have FBillNo values unrelated to any bill number, yet they still raise the
    // count to 40 and the suffix to 41.
    for (int i = 0; i < 40; ++i)
        t.db.exec("INSERT INTO S_Order (FBillNo) VALUES (?)", {QStringLiteral("old%1").arg(i)});
    // The result ends in 41: forty rows plus one.
    QCOMPARE(RetailBill::NextBillNo(t.db, today), QStringLiteral("20243541"));

    // Walk-in numbers do not count order rows, so the forty rows above leave this suffix at 1.
    QCOMPARE(RetailBill::NextWalkInNo(t.db, today), QStringLiteral("XX2024351"));
    // Cards containing XX count; the card's other characters are no
    // wildcards of the search.
    for (const char *card : {"XX01", "12XX", "AXXB", "X_X", "X%X", "XY", "X"})
        t.db.exec("INSERT INTO User_Info (User_Card) VALUES (?)", {QString::fromLatin1(card)});
    // Three of the seven cards contain XX, so the count is 3 and the suffix 4.
    QCOMPARE(RetailBill::NextWalkInNo(t.db, today), QStringLiteral("XX2024354"));
}

void TestRetailBill::nextBillNoPassesOverNumbersInUse_data()
{
    QTest::addColumn<QStringList>("orderBills"); // FBillNo of the order rows
    QTest::addColumn<QStringList>("saleBills");  // FBillNo of booked bills
    QTest::addColumn<QString>("expected");
    // Two order rows give count 2 and a first candidate ending in 3, which no order row or sale
    // uses.
    QTest::newRow("free") << QStringList{"a", "b"} << QStringList{} << "2024353";
    // Order rows were deleted since: the count gives a number taken today.
    QTest::newRow("lines under the number")
        << QStringList{"2024353", "b"} << QStringList{} << "2024354";
    // The candidate ending in 3 is used by an order row and the one ending in 4 by a booked sale
    // in its retail-marked form, so the search moves on twice and lands on 5.
    QTest::newRow("booked, lines gone")
        << QStringList{"2024353", "b"} << QStringList{"零售2024354"} << "2024355";
    // 2024-1-11 and 2024-11-1 share their digits: 202411 + 13 = 2024111 + 3.
    QTest::newRow("another day's bill")
        << QStringList{"a", "b"} << QStringList{"零售2024353"} << "2024354";
}

void TestRetailBill::nextBillNoPassesOverNumbersInUse()
{
    QFETCH(QStringList, orderBills);
    QFETCH(QStringList, saleBills);
    QFETCH(QString, expected);
    TestDatabase t;
    // The rows go into the tables without bill dates or other columns; only FBillNo matters to the
    // numbering.
    for (const QString &b : orderBills)
        t.db.exec("INSERT INTO S_Order (FBillNo) VALUES (?)", {b});
    for (const QString &b : saleBills)
        t.db.exec("INSERT INTO S_Sale (FBillNo) VALUES (?)", {b});
    // A fixed date is passed instead of the clock, so every expected number is written out in the
    // table.
    QCOMPARE(RetailBill::NextBillNo(t.db, QDate(2024, 3, 5)), expected);
}

void TestRetailBill::points_data()
{
    // The rows fix the rule by example: at setting 10, 256.80 gives 25.6 and 100 gives 10, while
    // 95 and 99.99 give 0.
    QTest::addColumn<QString>("discountPrice");
    QTest::addColumn<int>("setting");
    QTest::addColumn<QString>("points"); // empty: not a number
    // 256.80 gives 25.6 and not 25.68, so at most one decimal survives at this setting.
    QTest::newRow("256.80") << "256.80" << 10 << "25.6";
    // A result below 10 does not become a small number of points; it becomes 0.
    QTest::newRow("95: 9.5 is below 10") << "95" << 10 << "0";
    QTest::newRow("99.99: 9.9 is below 10") << "99.99" << 10 << "0";
    QTest::newRow("100") << "100" << 10 << "10";
    QTest::newRow("whole part only") << "12.9" << 100 << "12";
    QTest::newRow("1999.99 at 1") << "1999.99" << 1 << "19.99";
    // Setting 0 turns off points for any price, however large.
    QTest::newRow("setting 0") << "5000" << 0 << "0";
    QTest::newRow("zero") << "0" << 10 << "0";
    QTest::newRow("blanks around") << " 300 " << 10 << "30";
    // Text that is not a plain non-negative decimal gets no points text at all: letters, an
    // exponent, a minus sign or a trailing statement. Blanks around a number are still accepted.
    QTest::newRow("not a number") << "abc" << 10 << "";
    QTest::newRow("exponent") << "1e5" << 10 << "";
    QTest::newRow("minus") << "-500" << 10 << "";
    QTest::newRow("statement") << "100; DELETE FROM S_Order" << 10 << "";
}

void TestRetailBill::points()
{
    QFETCH(QString, discountPrice);
    QFETCH(int, setting);
    QFETCH(QString, points);
    // The text form checks the typed string itself; the double form gets a number that the caller
    // has already parsed.
    const std::optional<QString> text = PointsRule::RetailUnitPointsText(discountPrice, setting);
    QCOMPARE(text.has_value(), !points.isEmpty());
    if (text) {
        QCOMPARE(*text, points);
        QCOMPARE(NumberText(PointsRule::RetailUnitPoints(discountPrice.toDouble(), setting)),
                 points);
    }
}

void TestRetailBill::discountPrice_data()
{
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("factor");
    QTest::addColumn<int>("exponent");
    QTest::addColumn<QString>("expected"); // empty: refused
    // The exponent is the power of ten to round to: 200 x 0.90 = 180 needs no rounding at -2.
    QTest::newRow("200 x 0.90") << "200"
                                << "0.90" << -2 << "180";
    QTest::newRow("50 x 1") << "50"
                            << "1" << -2 << "50";
    // 12.34 x 0.55 = 6.787, which becomes 6.79 at -2, 6.8 at -1 and 7 at 0.
    QTest::newRow("two decimals") << "12.34"
                                  << "0.55" << -2 << "6.79";
    QTest::newRow("one decimal") << "12.34"
                                 << "0.55" << -1 << "6.8";
    QTest::newRow("whole") << "12.34"
                           << "0.55" << 0 << "7";
    QTest::newRow("128.5 x 0.10") << "128.5"
                                  << "0.10" << -2 << "12.85";
    // A price or factor that is not a number, including an empty price or one with a quote, yields
    // no value; value_or turns that into the empty string these rows expect.
    QTest::newRow("price not a number") << "abc"
                                        << "1" << -2 << "";
    QTest::newRow("factor not a number") << "12"
                                         << "x" << -2 << "";
    QTest::newRow("quote") << "1'"
                           << "1" << -2 << "";
    QTest::newRow("empty price") << ""
                                 << "1" << -2 << "";
}

void TestRetailBill::discountPrice()
{
    QFETCH(QString, price);
    QFETCH(QString, factor);
    QFETCH(int, exponent);
    QFETCH(QString, expected);
    const std::optional<QString> text = RetailBill::DiscountPriceText(price, factor, exponent);
    QCOMPARE(text.value_or(QString()), expected);
    const QStringList factors = RetailBill::DiscountFactors();
    // DiscountFactors does not depend on the row, so every row repeats the same checks on its
    // length, its first and third entries, and its last entry.
    QCOMPARE(factors.size(), 19);
    QCOMPARE(factors.first(), QStringLiteral("1"));
    QCOMPARE(factors.at(2), QStringLiteral("0.90"));
    QCOMPARE(factors.last(), QStringLiteral("0.10"));
}

void TestRetailBill::memberLookup_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("message"); // empty: accepted
    // resetBill is expected only for cards that match no member or more than one, and clearCard
    // only for locked or expired cards. A card that is both locked and expired reports the lock,
    // and a card without an expiry date counts as expired, as does one valid only until today.
    QTest::addColumn<bool>("resetBill");
    QTest::addColumn<bool>("clearCard");
    const QString unknown = "录入的卡号不正确,请核对录入的卡号是否正确!";
    // Every case runs once in inventory mode "2" and once in host mode "3"; only the locked and
    // expired messages differ between the modes.
    for (const QString mode : {"2", "3"}) {
        const bool host = mode == "3";
        // QTest::newRow returns a reference to a QTestData that cannot be copied, while a lambda
        // with a deduced return type returns by value, so the lambda returns a pointer that each
        // row dereferences before streaming. The mode goes first to fill the first column, and the
        // mode prefix keeps row names unique across both passes.
        const auto row = [&](const char *name) {
            return &(QTest::newRow(qPrintable(mode + ": " + name)) << mode);
        };
        *row("accepted, blanks trimmed") << " 8001 "
                                         << "" << false << false;
        *row("valid until tomorrow") << "8007"
                                     << "" << false << false;
        *row("empty") << "   "
                      << "会员卡卡号不能为空,请先输入会员卡号!" << false << false;
        *row("unknown") << "9999" << unknown << true << false;
        *row("held by two members")
            << "8005"
            << "该卡号对应多个会员，无法确定是哪一位会员，请与管理员联系。" << true << false;
        *row("locked") << "8002" << (host ? "该卡已被锁定!" : "该用户已被锁定!") << false << true;
        *row("locked before expired")
            << "8008" << (host ? "该卡已被锁定!" : "该用户已被锁定!") << false << true;
        *row("valid until today") << "8003" << (host ? "该卡已过期!" : "该卡已过期") << false
                                  << true;
        *row("no expiry date") << "8004" << (host ? "该卡已过期!" : "该卡已过期") << false << true;
        *row("quote is no statement") << "8001' OR '1'='1" << unknown << true << false;
        *row("wildcard is no pattern") << "800%" << unknown << true << false;
    }
}

void TestRetailBill::memberLookup()
{
    QFETCH(QString, mode);
    QFETCH(QString, card);
    QFETCH(QString, message);
    QFETCH(bool, resetBill);
    QFETCH(bool, clearCard);
    TestDatabase t;
    const Shop s = MakeShop(t);
    RetailBill bill(t.db, ModeOf(mode));
    // Taken before the lookup so the comparison below shows that no lookup writes anything,
    // whether it accepts the card or refuses it.
    const QStringList before = Take(t);
    // The third argument is false here and needsPassword is expected false in every row;
    // cardPassword passes true.
    const RetailMemberLookup r = bill.LookupMember(card, t.clock.now(), false);
    QCOMPARE(Take(t), before);
    QCOMPARE(r.resetBill, resetBill);
    QCOMPARE(r.clearCard, clearCard);
    QVERIFY(!r.needsPassword);
    if (message.isEmpty()) {
        QVERIFY(!r.refusal);
        QVERIFY(r.member);
        // The member's card is the trimmed input, so the blanks around 8001 do not reach the
        // result.
        QCOMPARE(r.member->card, card.trimmed());
        // Only card 8001's id and balance are checked against the Shop that MakeShop returned.
        if (card.trimmed() == QLatin1String("8001")) {
            QCOMPARE(r.member->id, s.member);
            QCOMPARE(r.member->balance, *Money::parse("60"));
        }
    } else {
        QVERIFY(!r.member);
        QVERIFY(r.refusal);
        // Every refusal, whatever its reason, puts focus on the card entry box.
        QCOMPARE(r.refusal->message, message);
        QCOMPARE(r.refusal->focus, QStringLiteral("edt_CardNo"));
    }
}

void TestRetailBill::cardPassword()
{
    TestDatabase t;
    MakeShop(t);
    RetailBill bill(t.db, RetailMode::Inventory);
    // With true as the third argument, the lookup reports that card 8006 needs its password.
    const RetailMemberLookup r = bill.LookupMember("8006", t.clock.now(), true);
    QVERIFY(r.member);
    QVERIFY(r.needsPassword);
    // The answer must be the stored password (trimmed) exactly.
    QVERIFY(RetailBill::PasswordMatches(*r.member, "123"));
    QVERIFY(!RetailBill::PasswordMatches(*r.member, " 123"));
    QVERIFY(!RetailBill::PasswordMatches(*r.member, ""));
    // WrongPassword is a fixed refusal that does not depend on any member.
    QCOMPARE(RetailBill::WrongPassword().message, QStringLiteral("录入的卡密码不正确,请重新录入!"));
    // A refused card asks for nothing.
    QVERIFY(!bill.LookupMember("8002", t.clock.now(), true).needsPassword);
}

void TestRetailBill::inventoryProduct_data()
{
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<bool>("customer");
    QTest::addColumn<QString>("message"); // empty: found
    QTest::addColumn<bool>("unknown");
    // Two different missing parts of the product data share one message: a missing style row and a
    // missing article row. A missing category and a missing brand share another.
    const QString noArticle = "根据录入的产品条码,没有找到对应的货号!";
    const QString noSort = "根据录入的产品条码在产品类中没有找到对应的产品类别!";
    const QString unknown = "录入的产品条码不正确, 请验证录入的产品条码是否正确!";
    // The barcode is trimmed before the search, and the product found reports the trimmed barcode.
    QTest::newRow("found") << " 690001 " << true << "" << false;
    // Without a customer the lookup refuses even a barcode that is found in the next row.
    QTest::newRow("no customer") << "690001" << false << "请先录入会员卡信息!" << false;
    QTest::newRow("empty") << "  " << true << "产品条码不能为空!" << false;
    // unknownBarcode is set only where no product has the barcode. That includes the quote row,
    // whose text is looked up as one whole barcode; products with a missing part are refused
    // without the flag.
    QTest::newRow("unknown") << "123456" << true << unknown << true;
    QTest::newRow("quote") << "690001' OR '1'='1" << true << unknown << true;
    QTest::newRow("no style row") << "690009" << true << noArticle << false;
    QTest::newRow("no article row") << "690008" << true << noArticle << false;
    QTest::newRow("no category") << "690007" << true << noSort << false;
    QTest::newRow("no brand") << "690006" << true << noSort << false;
    QTest::newRow("price not a number")
        << "690005" << true << "该产品的价格不是有效的金额，请检查产品资料！" << false;
}

void TestRetailBill::inventoryProduct()
{
    QFETCH(QString, barcode);
    QFETCH(bool, customer);
    QFETCH(QString, message);
    QFETCH(bool, unknown);
    TestDatabase t;
    const Shop s = MakeShop(t);
    RetailBill bill(t.db, RetailMode::Inventory);
    const RetailProductLookup r = bill.LookupProduct(barcode, customer);
    QCOMPARE(r.unknownBarcode, unknown);
    // Inventory mode never asks for the entry area to be cleared, in any row of this table.
    QVERIFY(!r.clearEntry);
    if (!message.isEmpty()) {
        QVERIFY(!r.product);
        QCOMPARE(r.refusal->message, message);
        QCOMPARE(r.refusal->focus, QStringLiteral("edt_ProdTiao"));
        return;
    }
    QVERIFY(!r.refusal);
    const RetailProduct &p = *r.product;
    QCOMPARE(p.id, s.shirt);
    QCOMPARE(p.barcode, QStringLiteral("690001"));
    QCOMPARE(p.name, QStringLiteral("衬衫"));
    // The price is kept both as Money and as the text it came from, so priceText keeps the single
    // decimal of 128.5.
    QCOMPARE(p.price, Money::fromDouble(128.5));
    QCOMPARE(p.priceText, QStringLiteral("128.5"));
    QCOMPARE(p.sort, QStringLiteral("上衣"));
    QCOMPARE(p.brand, QStringLiteral("百纳"));
    QCOMPARE(p.memo, QStringLiteral("纯棉"));
    QCOMPARE(p.sortId, s.sort);
    QCOMPARE(p.brandId, s.brand);
}

void TestRetailBill::hostProduct_data()
{
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QString>("message"); // empty: found
    QTest::addColumn<qint64>("typeId");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("brand");
    QTest::addColumn<qint64>("brandId");
    QTest::addColumn<QString>("memo");
    // Per these rows, the host category -12 yields brandId 12. Category 7 yields brand 13 and its
    // own brand name. A product without a category row gets an empty brand and brandId 0.
    QTest::newRow("category -12 is brand 12") << "6930000000011"
                                              << "" << qint64(1) << "红茶"
                                              << "3.5"
                                              << "饮料" << qint64(12) << "冰镇";
    QTest::newRow("positive category") << "6930000000073"
                                       << "" << qint64(7) << "蛋糕"
                                       << "12.5"
                                       << "烘焙" << qint64(13) << "新品";
    // A product whose category row is missing is still found; only its brand fields stay empty.
    QTest::newRow("no category row: no brand") << "6930000000042"
                                               << "" << qint64(2) << "可颂"
                                               << "8"
                                               << "" << qint64(0) << "";
    QTest::newRow("unknown") << "123"
                             << "根据录入的产品条码,没有找到对应的产品!" << qint64(0) << ""
                             << ""
                             << "" << qint64(0) << "";
    QTest::newRow("quote") << "6930000000011' --"
                           << "根据录入的产品条码,没有找到对应的产品!" << qint64(0) << ""
                           << ""
                           << "" << qint64(0) << "";
    QTest::newRow("price not a number")
        << "6930000000059"
        << "该产品的价格不是有效的金额，请检查产品资料！" << qint64(0) << ""
        << ""
        << "" << qint64(0) << "";
}

void TestRetailBill::hostProduct()
{
    QFETCH(QString, barcode);
    QFETCH(QString, message);
    QFETCH(qint64, typeId);
    QFETCH(QString, name);
    QFETCH(QString, price);
    QFETCH(QString, brand);
    QFETCH(qint64, brandId);
    QFETCH(QString, memo);
    TestDatabase t;
    const Shop s = MakeShop(t);
    HostDatabase host;
    // The host products live in a second database made in the test's folder, and RetailBill
    // receives a pointer to it beside the local database.
    host.open(MakeHostDatabase(t.folder()));
    RetailBill bill(t.db, RetailMode::Host, &host.db());
    const RetailProductLookup r = bill.LookupProduct(barcode, true);
    if (!message.isEmpty()) {
        QVERIFY(!r.product);
        QCOMPARE(r.refusal->message, message);
        QCOMPARE(r.refusal->focus, QStringLiteral("edt_ProdTiao"));
        // A barcode of no product empties the entry area too.
        QCOMPARE(r.clearEntry, r.unknownBarcode);
        return;
    }
    const RetailProduct &p = *r.product;
    QCOMPARE(p.id, typeId);
    QCOMPARE(p.name, name);
    QCOMPARE(p.priceText, price);
    QCOMPARE(p.brand, brand);
    QCOMPARE(p.brandId, brandId);
    QCOMPARE(p.memo, memo);
    // The category is the first local one, whatever the product.
    QCOMPARE(p.sort, QStringLiteral("上衣"));
    QCOMPARE(p.sortId, s.sort);
}

void TestRetailBill::hostDatabaseNotOpen()
{
    TestDatabase t;
    const Shop s = MakeShop(t);
    HostDatabase host; // never opened
    // Both a null host pointer and a host database that was never opened make the lookup and
    // AddLine throw DbError instead of returning a Refusal.
    for (Database *db : {static_cast<Database *>(nullptr), &host.db()}) {
        RetailBill bill(t.db, RetailMode::Host, db);
        QVERIFY_THROWS_EXCEPTION(DbError, bill.LookupProduct("6930000000011", true));
        QVERIFY_THROWS_EXCEPTION(DbError, bill.AddLine(Line(s, Bill, "6930000000011", "3.5", "1")));
    }
    // Checked after both passes: neither AddLine call left a row in S_Order.
    QCOMPARE(t.value("SELECT COUNT(*) FROM S_Order").toInt(), 0);
}

void TestRetailBill::addAndRemoveLine()
{
    TestDatabase t;
    const Shop s = MakeShop(t);
    RetailBill bill(t.db, RetailMode::Inventory);
    // The free AddLine helper returns the new line's OrderID, which is positive on success; the
    // same id later matches the list's first column and S_Order.OrderID.
    QVERIFY(AddLine(bill, Line(s, Bill, "690001", "128.5", "1")) > 0);
    // A line of another bill is none of this bill's.
    QVERIFY(AddLine(bill, Line(s, "other", "690003", "40", "5")) > 0);
    const RetailTotals before = RetailBill::TotalsOf(t.db, Bill);
    QCOMPARE(before.amount, Money::fromDouble(128.5));
    QCOMPARE(before.pieces, qint64(1));
    // The 128.5 line carries 12.8 points; totals count only this bill, so the line of bill "other"
    // adds nothing to amount, pieces, points or lines.
    QCOMPARE(before.points, 12.8);
    // One line so far, because the "other" line belongs to another bill.
    QCOMPARE(before.lines, 1);

    // 3 pieces at 12.5 raise the amount by exactly 37.5 and the count by 3.
    const qint64 id = AddLine(bill, Line(s, Bill, "690003", "12.5", "3"));
    QVERIFY(id > 0);
    const RetailTotals added = RetailBill::TotalsOf(t.db, Bill);
    QCOMPARE(added.amount - before.amount, Money::fromDouble(37.5));
    QCOMPARE(added.pieces - before.pieces, qint64(3));
    QCOMPARE(added.points, before.points); // 12.5 gives 1.2 points: below 10
    QCOMPARE(added.lines, 2);

    // The stored line, as the list shows it.
    const QVariantMap row = Row(t, RetailBill::ListSource(Bill), 1);
    QCOMPARE(row.size(), 11);
    QCOMPARE(row.value("序号").toLongLong(), id);
    QCOMPARE(row.value("店名").toString(), QStringLiteral("二分店"));
    // The blanks around the brand and category names are part of the text the list returns, so the
    // comparison is exact.
    QCOMPARE(row.value("品牌").toString(), QStringLiteral(" 百纳"));
    QCOMPARE(row.value("类名").toString(), QStringLiteral("上衣 "));
    QCOMPARE(row.value("操作员").toString(), QStringLiteral("admin"));
    QCOMPARE(row.value("导购员").toString(), QStringLiteral("张丽"));
    QCOMPARE(row.value("产品名").toString(), QStringLiteral("领带"));
    QCOMPARE(row.value("产品价格").toDouble(), 40.0);
    QCOMPARE(row.value("打折价").toDouble(), 12.5);
    // The list shows unit points, and a 12.5 price earns none.
    QCOMPARE(row.value("积分").toDouble(), 0.0);
    QCOMPARE(row.value("数量").toDouble(), 3.0);
    // ProSalePrice2 holds the line amount, 12.5 x 3 = 37.5, and FBillDate is the clock's day in
    // ISO form.
    QSqlQuery stored = t.db.exec("SELECT UserID, FTiaoID, FBillDate, OrderOther, ProSalePrice2 "
                                 "FROM S_Order WHERE OrderID = ?",
                                 {id});
    QVERIFY(stored.next());
    QCOMPARE(stored.value(0).toInt(), 0);
    QCOMPARE(stored.value(1).toLongLong(), s.tie);
    QCOMPARE(stored.value(2).toString(), QStringLiteral("2024-03-05"));
    QCOMPARE(stored.value(4).toDouble(), 37.5);
    // finish closes the open select before RemoveLine deletes from the same table.
    stored.finish();

    // Removing it lowers the amount by exactly what adding raised.
    QVERIFY(!bill.RemoveLine(Bill, id));
    const RetailTotals removed = RetailBill::TotalsOf(t.db, Bill);
    QCOMPARE(removed.amount, before.amount);
    QCOMPARE(removed.pieces, before.pieces);
    QCOMPARE(removed.points, before.points);
    QCOMPARE(removed.lines, 1);
    // The removal leaves the other bill's line in place.
    QCOMPARE(RetailBill::TotalsOf(t.db, "other").lines, 1);

    // The empty list has the same columns and no row.
    const QuerySource empty = RetailBill::EmptyListSource();
    QSqlQuery q = t.db.exec(empty.sql, empty.binds);
    QCOMPARE(q.record().count(), 11);
    QCOMPARE(q.record().fieldName(0), QStringLiteral("序号"));
    QCOMPARE(q.record().fieldName(10), QStringLiteral("数量"));
    QVERIFY(!q.next());
    // ColumnWidths holds one width per list column.
    const QList<int> widths = RetailBill::ColumnWidths();
    QCOMPARE(widths.size(), 11);
    QCOMPARE(widths.first(), 30);
    QCOMPARE(widths.last(), 80);
}

void TestRetailBill::lineKeepsTheShopsDecimals_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("exponent");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<double>("stored");
    QTest::addColumn<double>("points");
    // The typed price is rounded to the exponent before it is stored, and the points follow the
    // stored price: 256.80 keeps its two decimals and earns 25.6.
    QTest::newRow("two decimals kept") << "256.80" << -2 << "1" << 256.8 << 25.6;
    QTest::newRow("third decimal rounded up") << "12.346" << -2 << "2" << 12.35 << 0.0;
    QTest::newRow("third decimal rounded down") << "12.344" << -2 << "2" << 12.34 << 0.0;
    // 0.125 is exactly halfway and rounds to the even 0.12, not 0.13.
    QTest::newRow("half to even") << "0.125" << -2 << "4" << 0.12 << 0.0;
    // At exponent 0, 129.6 is stored as 130 and earns 13 points, so three pieces total 390 and 39
    // points.
    QTest::newRow("whole numbers") << "129.6" << 0 << "3" << 130.0 << 13.0;
    QTest::newRow("blanks around") << " 99.99 " << -2 << " 2 " << 99.99 << 0.0;
}

void TestRetailBill::lineKeepsTheShopsDecimals()
{
    QFETCH(QString, typed);
    QFETCH(int, exponent);
    QFETCH(QString, quantity);
    QFETCH(double, stored);
    QFETCH(double, points);
    TestDatabase t;
    const Shop s = MakeShop(t);
    RetailBill bill(t.db, RetailMode::Inventory);
    // priceExponent is set on this request only and overrides the rounding for this one line.
    RetailLineRequest line = Line(s, Bill, "690001", typed, quantity);
    line.priceExponent = exponent;
    const qint64 id = AddLine(bill, line);
    QVERIFY(id > 0);
    QSqlQuery q = t.db.exec(
        "SELECT ProPrice, ProSalePrice, ProJiFen, ProShuLiang FROM S_Order WHERE OrderID = ?",
        {id});
    QVERIFY(q.next());
    // ProPrice stays the product's 128.5 whatever discount price is typed; only ProSalePrice
    // carries the rounded typed value.
    QCOMPARE(q.value(0).toDouble(), 128.5);
    QCOMPARE(q.value(1).toDouble(), stored);
    QCOMPARE(q.value(2).toDouble(), points);
    // The expected count comes from the trimmed quantity text, which covers the row with blanks
    // around it.
    const int count = quantity.trimmed().toInt();
    QCOMPARE(q.value(3).toDouble(), double(count));
    q.finish();
    const RetailTotals totals = RetailBill::TotalsOf(t.db, Bill);
    // Totals multiply the stored, rounded price by the pieces, for example 12.35 x 2 = 24.7 and
    // not 12.346 x 2.
    QCOMPARE(totals.amount, Money::fromDouble(stored * count));
    QCOMPARE(totals.points, points * count);
    QVERIFY(!bill.RemoveLine(Bill, id));
    // Once its only line is removed, the bill's amount equals a default Money.
    QCOMPARE(RetailBill::TotalsOf(t.db, Bill).amount, Money());
}

void TestRetailBill::hostLine()
{
    TestDatabase t;
    const Shop s = MakeShop(t);
    HostDatabase host;
    host.open(MakeHostDatabase(t.folder()));
    // The same RetailBill both looks up the host product and writes the line into the local
    // S_Order.
    RetailBill bill(t.db, RetailMode::Host, &host.db());
    RetailLineRequest line = Line(s, Bill, "6930000000011", "3.5", "2");
    line.remark = "冰镇";
    const qint64 id = AddLine(bill, line);
    QVERIFY(id > 0);
    QSqlQuery q = t.db.exec("SELECT ProSortID, BrandID, FTiaoID, ProName, ProPrice, ProSalePrice, "
                            "ProShuLiang, OrderOther, StoreID, DaoGouID, AdminID, UserID "
                            "FROM S_Order WHERE OrderID = ?",
                            {id});
    QVERIFY(q.next());
    // ProSortID is the local category from MakeShop, as in hostProduct, and not a value taken from
    // the host.
    QCOMPARE(q.value(0).toLongLong(), s.sort);
    QCOMPARE(q.value(1).toLongLong(), qint64(12)); // the host category's Code
    QCOMPARE(q.value(2).toLongLong(), qint64(1));  // the host product's TypeID
    QCOMPARE(q.value(3).toString(), QStringLiteral("红茶"));
    QCOMPARE(q.value(4).toDouble(), 3.5);
    QCOMPARE(q.value(5).toDouble(), 3.5);
    QCOMPARE(q.value(6).toDouble(), 2.0);
    // The remark contains no quote, so it is stored exactly as given.
    QCOMPARE(q.value(7).toString(), QStringLiteral("冰镇"));
    QCOMPARE(q.value(8).toLongLong(), s.store);
    QCOMPARE(q.value(9).toLongLong(), s.guide);
    // The store, shop assistant, AdminID and UserID values come from the request that Line builds;
    // the product fields come from the host.
    QCOMPARE(q.value(10).toInt(), 1);
    QCOMPARE(q.value(11).toInt(), 0);
    q.finish();
    // A barcode of the local inventory is no product of the host.
    const RetailLineResult local = bill.AddLine(Line(s, Bill, "690001", "3.5", "1"));
    QVERIFY(local.refusal);
    // AddLine refuses with its own short unknown-barcode message, not the longer one that
    // LookupProduct gives for the same case.
    QCOMPARE(local.refusal->message, QStringLiteral("录入的产品条码不正确!"));
}

void TestRetailBill::lineRefusalsWriteNothing_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("setup"); // run before the line is added
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // An empty setup means the row needs no change to the database before the line is added.
    const QString none;
    const QString count = "数量必须是大于0的整数!";
    const QString notNumber = "折扣价只能为数字!";
    const QString item = "690001";
    const QString hostItem = "6930000000011";
    // The rows cover the barcode, discount price, quantity, the amount cap, a removed store, a
    // removed shop assistant and a booked bill; each row names the widget that gets focus, and a
    // booked bill names none.
    QTest::newRow("empty barcode") << "2"
                                   << " "
                                   << "10"
                                   << "1" << none << "产品条码不能为空!"
                                   << "edt_ProdTiao";
    QTest::newRow("unknown barcode") << "2"
                                     << "123"
                                     << "10"
                                     << "1" << none << "录入的产品条码不正确!"
                                     << "edt_ProdTiao";
    QTest::newRow("3: unknown barcode") << "3"
                                        << "123"
                                        << "10"
                                        << "1" << none << "录入的产品条码不正确!"
                                        << "edt_ProdTiao";
    QTest::newRow("hostile barcode") << "2"
                                     << "690001'); DELETE FROM S_Order; --"
                                     << "10"
                                     << "1" << none << "录入的产品条码不正确!"
                                     << "edt_ProdTiao";
    QTest::newRow("article gone") << "2"
                                  << "690008"
                                  << "10"
                                  << "1" << none << "根据录入的产品条码,没有找到对应的货号!"
                                  << "edt_ProdTiao";
    QTest::newRow("empty price") << "2" << item << ""
                                 << "1" << none << "折扣价不能为空!"
                                 << "edt_DisCountPrice";
    QTest::newRow("price not a number") << "2" << item << "12,5"
                                        << "1" << none << notNumber << "edt_DisCountPrice";
    QTest::newRow("price two points") << "2" << item << "1.2.3"
                                      << "1" << none << notNumber << "edt_DisCountPrice";
    QTest::newRow("negative price") << "2" << item << "-5"
                                    << "1" << none << notNumber << "edt_DisCountPrice";
    QTest::newRow("hostile price") << "2" << item << "1; DELETE FROM S_Order"
                                   << "1" << none << notNumber << "edt_DisCountPrice";
    QTest::newRow("3: hostile price") << "3" << hostItem << "1' OR '1'='1"
                                      << "1" << none << notNumber << "edt_DisCountPrice";
    // 999999999999 exceeds the price cap on its own, while 99999999999 in the line-amount row
    // passes the price check.
    QTest::newRow("price too large")
        << "2" << item << "999999999999"
        << "1" << none << "折扣价超出范围：金额最大为100000000000，最多4位小数，请重新输入！"
        << "edt_DisCountPrice";
    QTest::newRow("quantity empty") << "2" << item << "10"
                                    << "" << none << count << "edt_Num";
    QTest::newRow("quantity zero") << "2" << item << "10"
                                   << "0" << none << count << "edt_Num";
    QTest::newRow("quantity negative") << "2" << item << "10"
                                       << "-1" << none << count << "edt_Num";
    QTest::newRow("quantity with decimals") << "2" << item << "10"
                                            << "1.5" << none << count << "edt_Num";
    QTest::newRow("quantity exponent") << "2" << item << "10"
                                       << "1e3" << none << count << "edt_Num";
    // A quantity too large for an integer gets the general quantity message.
    QTest::newRow("quantity too large for a number") << "2" << item << "10"
                                                     << "99999999999" << none << count << "edt_Num";
    // 692260181 parses as a positive integer, so it is caught instead by the separate cap of
    // 99999, which has its own message.
    QTest::newRow("quantity of a barcode scanned into the box")
        << "2" << item << "10"
        << "692260181" << none << "数量不能超过99999!"
        << "edt_Num";
    QTest::newRow("hostile quantity") << "2" << item << "10"
                                      << "1 OR 1=1" << none << count << "edt_Num";
    QTest::newRow("3: hostile quantity") << "3" << hostItem << "10"
                                         << "1'); --" << none << count << "edt_Num";
    // Each value passes on its own, but 99999999999 x 10 exceeds the line amount cap, and focus
    // goes to the quantity box.
    QTest::newRow("line amount too large")
        << "2" << item << "99999999999"
        << "10" << none
        << "本行金额（折扣价×数量）超出范围：金额最大为100000000000，最多4位小数，请重新输入！"
        << "edt_Num";
    // The store, shop assistant and booked-bill rows change the database after the first line was
    // added, so the refusal reflects a change made after the request's ids were chosen.
    QTest::newRow("store removed") << "2" << item << "10"
                                   << "1"
                                   << "DELETE FROM SL_Store WHERE StoreName = '二分店'"
                                   << "所选门店已不存在，请重新选择门店！"
                                   << "cb_Store";
    QTest::newRow("shop assistant removed") << "2" << item << "10"
                                            << "1"
                                            << "DELETE FROM SL_DaoGou"
                                            << "所选销售员已不存在，请重新选择销售员！"
                                            << "cb_DaoGou";
    // The bill number is booked in its retail-marked form, the same form SaleBillNo gives.
    QTest::newRow("bill booked") << "2" << item << "10"
                                 << "1"
                                 << "INSERT INTO S_Sale (FBillNo) VALUES ('零售2024351')"
                                 << "该单据已经结帐，不能再加入产品！"
                                 << "";
}

void TestRetailBill::lineRefusalsWriteNothing()
{
    QFETCH(QString, mode);
    QFETCH(QString, barcode);
    QFETCH(QString, price);
    QFETCH(QString, quantity);
    QFETCH(QString, setup);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    TestDatabase t;
    const Shop s = MakeShop(t);
    HostDatabase host;
    host.open(MakeHostDatabase(t.folder()));
    RetailBill bill(t.db, ModeOf(mode), &host.db());
    // A valid line is added first so the bill already holds a row; the refused call must then
    // leave that row, and everything else, as Take recorded it.
    QVERIFY(AddLine(bill, Line(s, Bill, mode == "3" ? "6930000000011" : "690003", "40", "1")) > 0);
    if (!setup.isEmpty())
        t.db.exec(setup);
    const QStringList before = Take(t);
    const RetailLineResult r = bill.AddLine(Line(s, Bill, barcode, price, quantity));
    QVERIFY(r.refusal);
    QCOMPARE(r.refusal->message, message);
    QCOMPARE(r.refusal->focus, focus);
    // A refused request returns OrderID 0 alongside the Refusal.
    QCOMPARE(r.orderId, 0);
    QCOMPARE(Take(t), before);
}

void TestRetailBill::remarkIsStoredAsText()
{
    TestDatabase t;
    const Shop s = MakeShop(t);
    RetailBill bill(t.db, RetailMode::Inventory);
    RetailLineRequest line = Line(s, Bill, "690001", "10", "1");
    // Per the expected value, the remark is trimmed and its ASCII apostrophe is replaced by a
    // typographic one; the statement inside it is stored as plain text and never run.
    line.remark = " '); DROP TABLE S_Order; -- ";
    const qint64 id = AddLine(bill, line);
    QVERIFY(id > 0);
    QCOMPARE(t.value("SELECT OrderOther FROM S_Order WHERE OrderID = ?", {id}).toString(),
             QStringLiteral("’); DROP TABLE S_Order; --"));
    // S_Order still counts exactly one line for the bill, which shows the table was neither
    // dropped nor changed by the remark.
    QCOMPARE(RetailBill::TotalsOf(t.db, Bill).lines, 1);
}

void TestRetailBill::removeRefusalsWriteNothing_data()
{
    QTest::addColumn<QString>("billNo"); // the bill the screen shows
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("message");
    const QString gone = "该产品已不在当前单据中，请刷新列表！";
    // A line of another bill, a line already deleted and a bill number that matches nothing all
    // give the same message; a booked bill gives its own.
    QTest::newRow("line of another bill") << "2024352"
                                          << "" << gone;
    QTest::newRow("removed at another till") << Bill << "DELETE FROM S_Order" << gone;
    // The quoted text is compared as one whole bill number and matches no line, so it reaches the
    // same refusal as the other missing cases.
    QTest::newRow("hostile bill number") << "2024351' OR '1'='1"
                                         << "" << gone;
    QTest::newRow("bill booked") << Bill << "INSERT INTO S_Sale (FBillNo) VALUES ('零售2024351')"
                                 << "该单据已经结帐，不能再删除产品！";
}

void TestRetailBill::removeRefusalsWriteNothing()
{
    QFETCH(QString, billNo);
    QFETCH(QString, setup);
    QFETCH(QString, message);
    TestDatabase t;
    const Shop s = MakeShop(t);
    RetailBill bill(t.db, RetailMode::Inventory);
    const qint64 id = AddLine(bill, Line(s, Bill, "690001", "10", "1"));
    QVERIFY(id > 0);
    if (!setup.isEmpty())
        t.db.exec(setup);
    const QStringList before = Take(t);
    // The line id is always the one just added; only the bill number passed in, or the setup,
    // changes between rows.
    const std::optional<Refusal> r = bill.RemoveLine(billNo, id);
    QVERIFY(r);
    QCOMPARE(r->message, message);
    QCOMPARE(Take(t), before);
}

void TestRetailBill::failingWriteLeavesNothing_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<bool>("remove");
    QTest::addColumn<QString>("message");
    // The trigger text names the write to break. The expected message is only the start of the
    // DbError text, since the added-line message goes on to include the SQL.
    QTest::newRow("line added") << "BEFORE INSERT ON S_Order" << false
                                << "向销售临时表插入记录时出错,事务已回滚,SQL语句如下：";
    QTest::newRow("line removed") << "BEFORE DELETE ON S_Order" << true
                                  << "删除当前记录时出错,事务已回滚!";
}

void TestRetailBill::failingWriteLeavesNothing()
{
    QFETCH(QString, trigger);
    QFETCH(bool, remove);
    QFETCH(QString, message);
    TestDatabase t;
    const Shop s = MakeShop(t);
    RetailBill bill(t.db, RetailMode::Inventory);
    const qint64 id = AddLine(bill, Line(s, Bill, "690001", "10", "1"));
    QVERIFY(id > 0);
    // ExpectNothingWritten receives the trigger text and Snapshot and runs the lambda; the catch
    // checks the message prefix and then rethrows, so the exception still leaves the lambda.
    FaultInjection::ExpectNothingWritten(t.db, trigger, Snapshot, [&] {
        try {
            if (remove)
                bill.RemoveLine(Bill, id);
            else
                bill.AddLine(Line(s, Bill, "690003", "40", "2"));
        } catch (const DbError &e) {
            // A failing QVERIFY2 inside a lambda returns only from the lambda, not from the test,
            // so the failure is caught by the currentTestFailed check after the call.
            QVERIFY2(e.text().startsWith(message), qPrintable(e.text()));
            throw;
        }
    });
    // Stops before the retry when a failure was recorded inside the lambda or by the helper.
    if (QTest::currentTestFailed())
        return;
    // Once the fault is gone the same step succeeds.
    if (remove)
        QVERIFY(!bill.RemoveLine(Bill, id));
    else
        QVERIFY(AddLine(bill, Line(s, Bill, "690003", "40", "2")) > 0);
}

// The macro supplies main for TestRetailBill; the moc include after it is needed because the
// Q_OBJECT class is declared in this .cpp file.
MEMBERPOS_TEST_GUILESS_MAIN(TestRetailBill)
#include "tst_retailbill.moc"
