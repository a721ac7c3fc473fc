/*
 * Checks PaymentSplit, the arithmetic of one payment: the amount due, the stored-value balance,
 * and the cash and card parts received. Each data row holds the amounts as texts, the expected
 * change text and three expected flags. split() parses them to Money, builds the split and
 * compares received(), change(), covered(), storedValueUsable() and storedValueWithinLimits()
 * against the row.
 */
#include "data/PaymentSplit.h"
#include "support/TestRunner.h"

#include <QtTest>

// The arithmetic behind every payment entry.
class TestPaymentSplit : public QObject
{
    Q_OBJECT
private slots:
    void split_data();
    void split();
};

void TestPaymentSplit::split_data()
{
    QTest::addColumn<QString>("due");
    QTest::addColumn<QString>("balance");
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("covered");
    QTest::addColumn<bool>("cardUsable");
    QTest::addColumn<bool>("withinLimits");
    // 100 cash against 59.70 due gives 100 − 59.70 = 40.30 change; with a zero balance and no card
    // part the row expects the stored value to be unusable.
    QTest::newRow("cash with change") << "59.70"
                                      << "0"
                                      << "100"
                                      << "0"
                                      << "40.30" << true << false << true;
    // 29.7 cash plus 30 card is exactly 59.70, so change is "0.00" and the 30 card part equals the
    // 30 balance, still within limits.
    QTest::newRow("exact split") << "59.70"
                                 << "30"
                                 << "29.7"
                                 << "30"
                                 << "0.00" << true << true << true;
    // 29.69 + 30 = 59.69, one cent under 59.70: change comes out as -0.01 rather than zero, and
    // covered is false.
    QTest::newRow("a cent short") << "59.70"
                                  << "500"
                                  << "29.69"
                                  << "30"
                                  << "-0.01" << false << true << true;
    // The 40 card part is above the 30 balance, so limits fail; change is 40 − 59.70 = −19.70 and
    // the payment is not covered.
    QTest::newRow("card above balance") << "59.70"
                                        << "30"
                                        << "0"
                                        << "40"
                                        << "-19.70" << false << true << false;
    // The balance of 500 covers 70, but 70 is above the 59.70 due, so limits fail while covered
    // stays true with 10.30 change: covered and the limits are judged apart.
    QTest::newRow("card above due") << "59.70"
                                    << "500"
                                    << "0"
                                    << "70"
                                    << "10.30" << true << true << false;
    // With nothing due and nothing paid the change text still has two decimals, "0.00".
    QTest::newRow("nothing due") << "0"
                                 << "0"
                                 << "0"
                                 << "0"
                                 << "0.00" << true << false << true;
}

void TestPaymentSplit::split()
{
    QFETCH(QString, due);
    QFETCH(QString, balance);
    QFETCH(QString, cash);
    QFETCH(QString, card);
    QFETCH(QString, change);
    QFETCH(bool, covered);
    QFETCH(bool, cardUsable);
    QFETCH(bool, withinLimits);
    // The braces give due, then balance, then cash and card together as one group.
    const PaymentSplit s{
        *Money::parse(due), *Money::parse(balance), {*Money::parse(cash), *Money::parse(card)}};
    QCOMPARE(s.received(), *Money::parse(cash) + *Money::parse(card));
    // Change is compared as text, so its two-decimal form is checked as well as its value.
    QCOMPARE(s.change().toString(), change);
    QCOMPARE(s.covered(), covered);
    QCOMPARE(s.storedValueUsable(), cardUsable);
    QCOMPARE(s.storedValueWithinLimits(), withinLimits);
}

MEMBERPOS_TEST_APPLESS_MAIN(TestPaymentSplit)
#include "tst_paymentsplit.moc"
