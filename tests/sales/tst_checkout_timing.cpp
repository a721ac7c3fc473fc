/*
 * Measures how long Checkout::Run takes on a database built once for the whole test case.
 * initTestCase creates and opens a file in a temporary directory, twentyLineCheckout runs five
 * checkouts of twenty open lines each for members already in that file, and cleanupTestCase closes
 * the connection. Only the Run call is timed, so building the bill and looking up members stay out
 * of the figures. Each round also checks that the sale was booked with all its lines.
 */
#include "data/Database.h"
#include "data/TextRules.h"
#include "sales/AmountDue.h"
#include "sales/Checkout.h"
#include "sales/OpenBill.h"
#include "support/TestRunner.h"
#include "tools/DatabaseInitializer.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

// A 20-line checkout on the large shop (100,000 members, 1,000,000 sale
// lines) stays well inside what an operator notices.
class TestCheckoutTiming : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void twentyLineCheckout();
    void cleanupTestCase();

private:
    QTemporaryDir m_dir;
    Database m_db{QStringLiteral("timing")};
    // A fixed clock shared by file creation and every checkout request, so the created data and
    // each run see the same moment.
    const QDateTime m_now{QDate(2024, 3, 5), QTime(9, 7, 2)};
};

void TestCheckoutTiming::initTestCase()
{
    // The file lives inside m_dir, so it is removed together with the test object.
    const QString file = m_dir.filePath(QStringLiteral("BNA_Member.dll"));
    DatabaseInitializer::createFile(file, true, true, m_now);
    m_db.open(file);
}

void TestCheckoutTiming::cleanupTestCase()
{
    m_db.close();
}

void TestCheckoutTiming::twentyLineCheckout()
{
    QList<qint64> times;
    const qint64 salesBefore =
        m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM S_Sale")).toLongLong();
    // Five rounds give the median and slowest figures reported at the end.
    for (int round = 0; round < 5; ++round) {
        // Cards are "8" followed by a seven-digit, zero-padded number: round 0 looks up 80040499
        // and round 4 looks up 80044499. Each must resolve to a positive User_ID in the created
        // file.
        const QString card =
            QStringLiteral("8%1").arg(40499 + round * 1000, 7, 10, QLatin1Char('0'));
        const int userId =
            m_db.scalar(QStringLiteral("SELECT User_ID FROM User_Info WHERE User_Card = ?"), {card})
                .toInt();
        QVERIFY(userId > 0);
        for (int i = 0; i < 20; ++i) {
            const SaleLineInput in{{2, QStringLiteral("饮品")},
                                   {3, QStringLiteral("酒水")},
                                   {2, QStringLiteral("王强")},
                                   {1, QStringLiteral("总店")},
                                   QStringLiteral("商品%1").arg(i + 1),
                                   QStringLiteral("19.9"),
                                   QStringLiteral("17.91"),
                                   QStringLiteral("1"),
                                   QString::number(1 + i % 3),
                                   QString()};
            OpenBill::AddLine(m_db, userId, 1, in, SaleLine::Figures(in));
        }
        const OpenBill::Totals totals = OpenBill::TotalsOf(m_db, userId);
        QCOMPARE(totals.lines, 20);
        CheckoutRequest request;
        request.memberId = userId;
        request.storeId = 1; // 总店
        request.bill = totals;
        request.paid.cash = AmountDue(totals.amount);
        request.adminId = 1;
        request.now = m_now;

        // The timer starts only once the bill and request are ready, so it measures the checkout
        // itself, in nanoseconds.
        QElapsedTimer timer;
        timer.start();
        const CheckoutResult r = Checkout(m_db).Run(request);
        const qint64 elapsed = timer.nsecsElapsed();
        QVERIFY(!r.refusal);
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM S_SaleDetail WHERE SaleID = ?"),
                             {r.id})
                     .toInt(),
                 20);
        times << elapsed;
    }
    // Exactly one new S_Sale row per round, and none from anywhere else.
    QCOMPARE(m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM S_Sale")).toLongLong(),
             salesBefore + 5);
    // With five sorted times, index 2 is the median and the last entry is the slowest.
    std::sort(times.begin(), times.end());
    qInfo("20-line checkout on the large database: median %.2f ms, slowest %.2f ms",
          times.at(2) / 1e6, times.last() / 1e6);
    // The limit applies to the slowest round: 100 * 1000 * 1000 ns is 100 ms.
    QVERIFY2(times.last() < 100 * 1000 * 1000, "a 20-line checkout took 100 ms or more");
}

MEMBERPOS_TEST_GUILESS_MAIN(TestCheckoutTiming)
#include "tst_checkout_timing.moc"
