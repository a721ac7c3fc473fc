/*
 * Checks the program's text rules and its money type against tables of inputs and expected
 * outputs. `ReplaceQuote` turns ASCII apostrophes into typographic ones, `IsNumberText` and
 * `IsDigitsText` classify texts, and `TotalText` and `NumberText` write doubles as texts.
 * `Money::parse` reads an amount into whole units and `Money::outOfRange` says whether a
 * well-formed text fails only on its size or precision. Each test slot reads its rows from the
 * `_data` slot of the same name.
 */
#include "data/Money.h"
#include "data/TextRules.h"
#include "support/TestRunner.h"

#include <QtTest>

class TestTextRules : public QObject
{
    Q_OBJECT
private slots:
    void replaceQuote_data();
    void replaceQuote();
    void numberTests_data();
    void numberTests();
    void totals_data();
    void totals();
    void moneyParse_data();
    void moneyParse();
};

void TestTextRules::replaceQuote_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << "王建国"
                          << "王建国";
    QTest::newRow("one") << "O'Neil"
                         << "O’Neil";
    // Every apostrophe is replaced, doubled ones too, with none collapsed or dropped.
    QTest::newRow("every") << "'a''b'"
                           << "’a’’b’";
    QTest::newRow("empty") << ""
                           << "";
}

void TestTextRules::replaceQuote()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(ReplaceQuote(text), expected);
}

void TestTextRules::numberTests_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("number");
    QTest::addColumn<bool>("digits");
    QTest::newRow("decimal") << "12.50" << true << false;
    // A minus sign is not accepted as part of a number text.
    QTest::newRow("negative") << "-3" << false << false;
    // The empty text passes both tests.
    QTest::newRow("empty") << "" << true << true;
    QTest::newRow("digits") << "0123" << true << true;
    // `IsNumberText` only checks for digits and points, so several points still pass.
    QTest::newRow("two points") << "1.2.3" << true << false;
    QTest::newRow("blank inside") << "1 2" << false << false;
    // Only ASCII digits count: full-width digits fail both tests.
    QTest::newRow("full-width digit") << "１２" << false << false;
    QTest::newRow("letters") << "12a" << false << false;
}

void TestTextRules::numberTests()
{
    QFETCH(QString, text);
    QFETCH(bool, number);
    QFETCH(bool, digits);
    QCOMPARE(IsNumberText(text), number);
    QCOMPARE(IsDigitsText(text), digits);
}

void TestTextRules::totals_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("number");
    QTest::newRow("zero") << 0.0 << "0.00"
                          << "0";
    // As a double, 2.675 lies just below 2.675, so plain binary rounding would give 2.67. The row
    // requires 2.68.
    QTest::newRow("half cent") << 2.675 << "2.68"
                               << "2.675";
    // 0.1 + 0.2 is 0.30000000000000004 as a double, and `NumberText` must still write "0.3".
    QTest::newRow("sum of tenths") << (0.1 + 0.2) << "0.30"
                                   << "0.3";
    QTest::newRow("negative") << -12.5 << "-12.50"
                              << "-12.5";
    QTest::newRow("whole") << 300.0 << "300.00"
                           << "300";
    QTest::newRow("seven digits") << 12345.67 << "12345.67"
                                  << "12345.67";
    QTest::newRow("nine digits") << 1234567.89 << "1234567.89"
                                 << "1234567.89";
    // `NumberText` keeps 15 significant digits here: 12 before the point and 3 after, giving
    // 123456789012.346.
    QTest::newRow("fifteen digits") << 123456789012.3456 << "123456789012.35"
                                    << "123456789012.346";
    QTest::newRow("small") << 0.00001 << "0.00"
                           << "0.00001";
    // Neither text may use an exponent, even for 1e20.
    QTest::newRow("huge") << 1e20 << "100000000000000000000.00"
                          << "100000000000000000000";
}

void TestTextRules::totals()
{
    QFETCH(double, value);
    QFETCH(QString, total);
    QFETCH(QString, number);
    QCOMPARE(TotalText(value), total);
    QCOMPARE(NumberText(value), number);
}

void TestTextRules::moneyParse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("units");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("outOfRange");
    // Units are ten-thousandths: 12.5 × 10000 = 125000. `toString` then shows two decimals.
    QTest::newRow("plain") << "12.5" << true << qint64(125000) << "12.50" << false;
    QTest::newRow("blanks") << " 100 " << true << qint64(1000000) << "100.00" << false;
    QTest::newRow("leading point") << ".05" << true << qint64(500) << "0.05" << false;
    QTest::newRow("negative") << "-3.1" << true << qint64(-31000) << "-3.10" << false;
    // 0.005 is 50 units, and it shows as 0.01 because the half cent rounds up.
    QTest::newRow("cent rounding") << "0.005" << true << qint64(50) << "0.01" << false;
    QTest::newRow("trailing zero decimals")
        << "1.500000" << true << qint64(15000) << "1.50" << false;
    QTest::newRow("leading zeros")
        << "000000000000012" << true << qint64(120000) << "12.00" << false;
    // 10^11 is the largest amount accepted, as 10^15 units. A cent more is refused at the row
    // "above the largest".
    QTest::newRow("largest") << "100000000000" << true << qint64(1000000000000000)
                             << "100000000000.00" << false;
    // Malformed texts fail to parse and are not out of range.
    QTest::newRow("empty") << "" << false << qint64(0) << "" << false;
    QTest::newRow("point only") << "." << false << qint64(0) << "" << false;
    QTest::newRow("two points") << "1.2.3" << false << qint64(0) << "" << false;
    QTest::newRow("letters") << "12元" << false << qint64(0) << "" << false;
    QTest::newRow("exponent") << "1e20" << false << qint64(0) << "" << false;
    // 0.00005 is half a unit, and it is refused rather than rounded.
    QTest::newRow("fifth decimal") << "0.00005" << false << qint64(0) << "" << true;
    QTest::newRow("above the largest") << "100000000000.01" << false << qint64(0) << "" << true;
    QTest::newRow("too large") << "99999999999999" << false << qint64(0) << "" << true;
    // A text far past the limit is reported as out of range, not as malformed.
    QTest::newRow("huge") << "100000000000000000000" << false << qint64(0) << "" << true;
}

void TestTextRules::moneyParse()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(qint64, units);
    QFETCH(QString, shown);
    QFETCH(bool, outOfRange);
    const std::optional<Money> m = Money::parse(text);
    QCOMPARE(m.has_value(), valid);
    if (valid) {
        QCOMPARE(m->units(), units);
        QCOMPARE(m->toString(), shown);
    }
    // Checked on every row, whether or not the text parsed.
    QCOMPARE(Money::outOfRange(text), outOfRange);
}

MEMBERPOS_TEST_APPLESS_MAIN(TestTextRules)
#include "tst_textrules.moc"
