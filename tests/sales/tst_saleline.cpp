/*
 * Tests the rules of a single bill line without a database. It covers the discounted-price text
 * for a price, a factor and a precision, and the points a unit earns from its sale price. It
 * checks the validation of the line's input fields, which must report the first failing field in a
 * fixed order. It also checks the exact figures a valid line yields, and which keystrokes an
 * amount field accepts. Each data-driven slot feeds a table of rows through one call and compares
 * the result; a nullopt result is compared as an empty string.
 */
#include "data/TextRules.h"
#include "sales/PointsRule.h"
#include "sales/SaleLine.h"
#include "support/TestRunner.h"

#include <QtTest>

// The rules of one bill line: discount rounding, points per unit,
// validation in the screen's order, and the line's figures.
class TestSaleLine : public QObject
{
    Q_OBJECT
private slots:
    void discountedPrice_data();
    void discountedPrice();
    void pointsPerUnit_data();
    void pointsPerUnit();
    void validate_data();
    void validate();
    void figuresExact();
    void priceKeys_data();
    void priceKeys();
};

// Each row multiplies the price by the factor and rounds to 10^exponent, with halves going to the
// even neighbour: at exponent 0, 2.5 gives 2 and 3.5 gives 4; at -2, 19.9 x 0.9 = 17.91.
void TestSaleLine::discountedPrice_data()
{
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("factor");
    QTest::addColumn<int>("exponent"); // the held (negated) FFloatNum
    QTest::addColumn<QString>("expected");
    QTest::newRow("100 x 0.85, whole") << "100"
                                       << "0.85" << 0 << "85";
    QTest::newRow("half down to even") << "2.5"
                                       << "1" << 0 << "2";
    QTest::newRow("half up to even") << "3.5"
                                     << "1" << 0 << "4";
    QTest::newRow("0.5 to even zero") << "0.5"
                                      << "1" << 0 << "0";
    QTest::newRow("two decimals") << "19.9"
                                  << "0.9" << -2 << "17.91";
    // At cents, 0.125 is a half and rounds to the even 0.12.
    QTest::newRow("cent half to even") << "0.125"
                                       << "1" << -2 << "0.12";
    // The factor 0.01 is a binary double a little above 0.01: a decimal half
    // divided by it falls just below the half.
    QTest::newRow("cent half over binary factor") << "0.375"
                                                  << "1" << -2 << "0.37";
    QTest::newRow("below half") << "99.99"
                                << "0.85" << -2 << "84.99";
    // An exponent of -1 keeps one decimal: 10 x 0.95 = 9.5.
    QTest::newRow("one decimal") << "10"
                                 << "0.95" << -1 << "9.5";
    // Zero decimals are not shown, so 100 x 0.9 prints as "90" and not "90.00".
    QTest::newRow("whole number shows no point") << "100"
                                                 << "0.9" << -2 << "90";
    QTest::newRow("trailing zero dropped") << "95"
                                           << "0.9" << -2 << "85.5";
    // An expected value of "" means no result, here because the price or the factor is not a
    // number.
    QTest::newRow("price not a number") << "."
                                        << "1" << -2 << "";
    QTest::newRow("no discount") << "10"
                                 << "" << -2 << "";
}

void TestSaleLine::discountedPrice()
{
    QFETCH(QString, price);
    QFETCH(QString, factor);
    QFETCH(int, exponent);
    QFETCH(QString, expected);
    // value_or turns a missing result into "", so the invalid rows compare like the others.
    QCOMPARE(SaleLine::DiscountedPriceText(price, factor, exponent).value_or(QString()), expected);
}

// Points per unit are the sale price times the setting divided by 100, rounded down: 25 x 10 / 100
// = 2.5 gives 2, and 9.99 x 10 / 100 = 0.999 gives 0.
void TestSaleLine::pointsPerUnit_data()
{
    QTest::addColumn<QString>("salePrice");
    QTest::addColumn<int>("jifenSeting");
    QTest::addColumn<QString>("expected"); // empty: not a number
    QTest::newRow("25 at 10 per 100") << "25" << 10 << "2";
    QTest::newRow("9.99 earns nothing") << "9.99" << 10 << "0";
    QTest::newRow("199 at 1 per 100") << "199" << 1 << "1";
    QTest::newRow("no points set") << "199" << 0 << "0";
    // Exact products must not lose a point: 30 x 10 / 100 must give 3 and 12.5 x 8 / 100 must give
    // 1, not one less.
    QTest::newRow("exact multiple 30") << "30" << 10 << "3";
    QTest::newRow("exact multiple 70") << "70" << 10 << "7";
    QTest::newRow("exact 12.5 at 8") << "12.5" << 8 << "1";
    // 99.99 x 100 / 100 = 99.99, which rounds down to 99.
    QTest::newRow("just below a point") << "99.99" << 100 << "99";
    // Text that is not a single plain decimal gives no result at all, rather than 0.
    QTest::newRow("two points") << "1.2.3" << 10 << "";
    QTest::newRow("letters") << "12a" << 10 << "";
    QTest::newRow("lone point") << "." << 10 << "";
}

void TestSaleLine::pointsPerUnit()
{
    QFETCH(QString, salePrice);
    QFETCH(int, jifenSeting);
    QFETCH(QString, expected);
    QCOMPARE(PointsRule::MemberSaleUnitPointsText(salePrice, jifenSeting).value_or(QString()),
             expected);
}

// Each row blanks or overwrites one field of an otherwise valid line and expects the message and
// focus of the first check that fails.
void TestSaleLine::validate_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("memberShown");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message"); // empty: accepted
    QTest::addColumn<QString>("focus");
    const int std = int(SaleScreenKind::Standard);
    const int scan = int(SaleScreenKind::Scan);

    QTest::newRow("valid") << std << true << ""
                           << ""
                           << ""
                           << "";
    // The member check comes before every field check, so an empty brand is not reported while no
    // member is shown.
    QTest::newRow("no member before empty brand") << std << false << "brand"
                                                  << ""
                                                  << "请先刷卡！"
                                                  << "UserCard";
    QTest::newRow("brand") << std << true << "brand"
                           << ""
                           << "请选择品牌！"
                           << "ComboBox1";
    // In scan mode an empty brand is reported as not scanned, and the focus goes to the scan-mode
    // edits rather than the combo boxes.
    QTest::newRow("scan: brand means not scanned") << scan << true << "brand"
                                                   << ""
                                                   << "请先扫码！"
                                                   << "Edit1";
    QTest::newRow("category") << std << true << "category"
                              << ""
                              << "请选择分类！"
                              << "ComboBox2";
    QTest::newRow("scan: category") << scan << true << "category"
                                    << ""
                                    << "请选择分类！"
                                    << "Edit2";
    QTest::newRow("daogou") << std << true << "daogou"
                            << ""
                            << "请选择导购！"
                            << "ComboBox3";
    QTest::newRow("store") << scan << true << "store"
                           << ""
                           << "请选择店名！"
                           << "ComboBox4";
    QTest::newRow("name") << std << true << "name"
                          << ""
                          << "产品不能为空！"
                          << "EditProName";
    QTest::newRow("price empty") << std << true << "price"
                                 << ""
                                 << "价格不能为空！"
                                 << "EditProPrice";
    QTest::newRow("price letters") << std << true << "price"
                                   << "12a"
                                   << "价格只能为数字!"
                                   << "EditProPrice";
    QTest::newRow("price two points") << std << true << "price"
                                      << "1.2.3"
                                      << "价格只能为数字!"
                                      << "EditProPrice";
    // A lone point is not a number, even though it is accepted as a keystroke.
    QTest::newRow("price lone point") << std << true << "price"
                                      << "."
                                      << "价格只能为数字!"
                                      << "EditProPrice";
    QTest::newRow("sale price empty") << std << true << "salePrice"
                                      << ""
                                      << "打折价不能为空！"
                                      << "EditProSalePrice";
    QTest::newRow("sale price not number") << std << true << "salePrice"
                                           << "8,5"
                                           << "打折价只能为数字!"
                                           << "EditProSalePrice";
    // The sale price may equal the list price of 100 but not exceed it by even 0.01.
    QTest::newRow("sale price above list price") << std << true << "salePrice"
                                                 << "100.01"
                                                 << "打折价不能大于价格!"
                                                 << "EditProSalePrice";
    QTest::newRow("sale price equal to list price") << std << true << "salePrice"
                                                    << "100"
                                                    << ""
                                                    << "";
    QTest::newRow("points empty") << std << true << "points"
                                  << ""
                                  << "积分不能为空！"
                                  << "EditProJIfen";
    // A negative points value is rejected with the not-a-number message.
    QTest::newRow("points negative") << std << true << "points"
                                     << "-1"
                                     << "积分只能为数字!"
                                     << "EditProJIfen";
    QTest::newRow("quantity empty") << std << true << "quantity"
                                    << ""
                                    << "数量不能为空！"
                                    << "EditProShuliang";
    QTest::newRow("quantity zero") << std << true << "quantity"
                                   << "0"
                                   << "数量只能为正整数!"
                                   << "EditProShuliang";
    QTest::newRow("quantity fraction") << std << true << "quantity"
                                       << "1.5"
                                       << "数量只能为正整数!"
                                       << "EditProShuliang";
    QTest::newRow("quantity negative") << scan << true << "quantity"
                                       << "-1"
                                       << "数量只能为正整数!"
                                       << "EditProShuliang";
    // Leading zeros are allowed; "007" counts as the positive integer 7.
    QTest::newRow("quantity leading zeros") << std << true << "quantity"
                                            << "007"
                                            << ""
                                            << "";
    // The shared range message, prefixed with the name of the field that broke it.
    const QString range = "超出范围：金额最大为100000000000，最多4位小数，请重新输入！";
    QTest::newRow("price beyond the largest amount") << std << true << "price"
                                                     << "100000000000000000000"
                                                     << "价格" + range << "EditProPrice";
    QTest::newRow("sale price with five decimals") << std << true << "salePrice"
                                                   << "1.00001"
                                                   << "打折价" + range << "EditProSalePrice";
    // Each field fits on its own, but 85 x 2000000000 = 170000000000 exceeds the largest amount,
    // so the line amount is refused with the quantity field focused.
    QTest::newRow("line amount beyond the largest")
        << std << true << "quantity"
        << "2000000000"
        << "本行金额（打折价×数量）" + range << "EditProShuliang";
}

void TestSaleLine::validate()
{
    QFETCH(int, kind);
    QFETCH(bool, memberShown);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    QFETCH(QString, focus);

    // A line that passes every check: price 100, sale price 85, points 8, quantity 2, and named
    // brand, category, guide and store.
    SaleLineInput in{{1, QStringLiteral("招牌菜")}, {1, QStringLiteral("热菜")},
                     {1, QStringLiteral("张丽")},   {1, QStringLiteral("总店")},
                     QStringLiteral("宫保鸡丁"),    QStringLiteral("100"),
                     QStringLiteral("85"),          QStringLiteral("8"),
                     QStringLiteral("2"),           QString()};
    // Maps each row's field name to the string it overwrites in the input; rows must use one of
    // these keys or leave the field empty.
    QHash<QString, QString *> fields{{"brand", &in.brand.name},    {"category", &in.category.name},
                                     {"daogou", &in.daogou.name},  {"store", &in.store.name},
                                     {"name", &in.name},           {"price", &in.price},
                                     {"salePrice", &in.salePrice}, {"points", &in.points},
                                     {"quantity", &in.quantity}};
    // The "valid" row names no field and runs the input unchanged.
    if (!field.isEmpty())
        *fields.value(field) = value;

    const Check refusal = SaleLine::Validate(in, memberShown, SaleScreenKind(kind));
    // A refusal is expected exactly when the row gives a message.
    QCOMPARE(refusal.has_value(), !message.isEmpty());
    if (refusal) {
        QCOMPARE(refusal->message, message);
        QCOMPARE(refusal->focus, focus);
    }
}

// The line keeps its amount exactly: 19.9 x 3 = 59.7 as Money, with no single-precision rounding.
void TestSaleLine::figuresExact()
{
    const SaleLineInput in{{1, QStringLiteral("b")}, {1, QStringLiteral("c")},
                           {1, QStringLiteral("d")}, {1, QStringLiteral("s")},
                           QStringLiteral("n"),      QStringLiteral("19.9"),
                           QStringLiteral("19.9"),   QStringLiteral("2.5"),
                           QStringLiteral("3"),      QString()};
    const SaleLineFigures f = SaleLine::Figures(in);
    QCOMPARE(f.quantity, 3);
    // Single precision would store 59.7000007629...; the line keeps the
    // amount exactly.
    QCOMPARE(f.amount.toDouble(), 19.9 * 3);
    QCOMPARE(f.amount, *Money::parse(QStringLiteral("59.7")));
    QVERIFY(qAbs(f.amount.toDouble() - 59.7) < 1e-12);
    QVERIFY(f.amount.toDouble() != double(float(19.9f) * 3.0f));
    QCOMPARE(f.price, *Money::parse(QStringLiteral("19.9")));
    QCOMPARE(f.salePrice, *Money::parse(QStringLiteral("19.9")));
    // Points are kept fractional per line: 2.5 x 3 = 7.5.
    QCOMPARE(f.linePoints, 7.5);
    // NumberText drops the trailing zero, giving "59.7", while Money::toString always keeps two
    // decimals, giving "59.70".
    QCOMPARE(NumberText(f.amount.toDouble()), QStringLiteral("59.7"));
    QCOMPARE(f.amount.toString(), QStringLiteral("59.70"));
}

// Each row types one character after the current text. Digits, a first point and backspace are
// accepted. A second point, letters, a minus sign and full-width digits are refused.
void TestSaleLine::priceKeys_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("digit") << "12"
                           << "3" << true;
    QTest::newRow("first point") << "12"
                                 << "." << true;
    QTest::newRow("second point") << "1.2"
                                  << "." << false;
    QTest::newRow("letter") << "12"
                            << "a" << false;
    QTest::newRow("minus") << ""
                           << "-" << false;
    QTest::newRow("backspace") << "1.2"
                               << "\b" << true;
    QTest::newRow("full-width digit") << ""
                                      << "１" << false;
}

void TestSaleLine::priceKeys()
{
    QFETCH(QString, text);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    // Only the first character of the typed text is offered as the key.
    QCOMPARE(AcceptsAmountKey(text, typed.at(0)), accepted);
}

MEMBERPOS_TEST_GUILESS_MAIN(TestSaleLine)
#include "tst_saleline.moc"
