/*
 * Times how long each count-card window takes to show and to answer a member lookup, on one
 * database file built in initTestCase and shared by every case. Each step restarts a QElapsedTimer
 * just before the action and then calls report, which logs the time and fails at 1000 ms or more.
 * Grids must also hold fewer rows than the database has. The scripted prompter must stay silent,
 * except in the refund case, which checks its last message.
 */
#include "context/AppContext.h"
#include "countcards/CountRefund.h"
#include "countcards/TFrmAddCardCount.h"
#include "countcards/TFrmCardCountReturn.h"
#include "countcards/TFrmCountCardSale.h"
#include "countcards/TFrmServiceInfo.h"
#include "support/FakePlatform.h"
#include "support/GuiInput.h"
#include "support/ScriptedPrompter.h"
#include "support/TestRunner.h"
#include "tools/DatabaseInitializer.h"
#include "widgets/DataGridWidget.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// The count-card windows on the large shop: 2,000 service items, 100,000
// balances, 150,000 top-ups and 150,000 consumptions (1,500 of them given
// back). Each window opens and finds a member at once, and no list loads
// every row up front.
class TestCountCardsPerformance : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void serviceItemsOpenAtOnce();
    void topUpOpensAndFindsAtOnce();
    void consumptionOpensAndScansAtOnce();
    void refundOpensFindsAndRefundsAtOnce();

private:
    // Logs the elapsed time under its label, then fails the current case at 1000 ms or more.
    static void report(const char *what, const QElapsedTimer &timer)
    {
        const qint64 ms = timer.elapsed();
        qInfo("%s: %lld ms", what, static_cast<long long>(ms));
        QVERIFY2(ms < 1000, qPrintable(QStringLiteral("%1 took %2 ms").arg(what).arg(ms)));
    }
    // Processing pending events after show() counts, inside the timed span, any work the window
    // queues while it is being shown.
    static void show(QWidget *form)
    {
        form->show();
        QCoreApplication::processEvents();
    }

    QTemporaryDir dir;
    Database db{QStringLiteral("perf")};
    Session session;
    ScriptedPrompter prompter;
    // A fixed clock, so the file is created and dated at one known moment.
    FixedClock clock{QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2))};
    FakeFileDialogs files;
    FakeUrlOpener urls;
    std::unique_ptr<AppContext> ctx;
};

// Order matters: the file is created and opened, its settings are read into the session and the
// login fields are filled, and only then does the AppContext wrap db and session.
void TestCountCardsPerformance::initTestCase()
{
    const QString file = dir.filePath(QStringLiteral("BNA_Member.dll"));
    DatabaseInitializer::createFile(file, false, true, clock.now());
    db.open(file);
    session.settings.load(db);
    session.login.MyAdminID = 1;
    session.login.MyDianMianID = QStringLiteral("0");
    session.login.MyAdminGroup = QStringLiteral("99");
    ctx.reset(new AppContext{db, session, prompter, clock, files, urls});
}

void TestCountCardsPerformance::cleanupTestCase()
{
    // The context was built on db, so it is dropped before the database closes.
    ctx.reset();
    db.close();
}

void TestCountCardsPerformance::serviceItemsOpenAtOnce()
{
    TFrmServiceInfo form(*ctx);
    QElapsedTimer timer;
    timer.start();
    show(&form);
    report("service items", timer);
    auto *grid = FindControl<DataGridWidget>(&form, "DBGrid1");
    QVERIFY(grid->rowCount() > 0);
    // A grid holding all 2,000 items would mean the window reads every row when it opens.
    QVERIFY2(grid->rowCount() < 2000, "every item was loaded up front");
    QVERIFY(prompter.messages.isEmpty());
}

void TestCountCardsPerformance::topUpOpensAndFindsAtOnce()
{
    TFrmAddCardCount form(*ctx);
    QElapsedTimer timer;
    timer.start();
    show(&form);
    report("count top-up, every top-up listed", timer);
    auto *history = FindControl<DataGridWidget>(&form, "DBGrid1");
    QVERIFY(history->rowCount() > 0);
    QVERIFY2(history->rowCount() < 150000, "every top-up was loaded up front");

    // The last large member: two balances, one of them bought twice.
    timer.restart();
    // setText followed by Return takes the typed-card path, and the card chosen names the member
    // whose balances and top-ups are counted below.
    FindControl<QLineEdit>(&form, "edtUserCard")->setText(QStringLiteral("80050000"));
    QTest::keyClick(FindControl<QLineEdit>(&form, "edtUserCard"), Qt::Key_Return);
    report("count top-up, a member's balances and top-ups", timer);
    QCOMPARE(FindControl<DataGridWidget>(&form, "DBGrid2")->totalRowCount(), 2);
    // The same history grid that listed every top-up now holds only this member's three.
    QCOMPARE(history->totalRowCount(), 3);
    QVERIFY(prompter.messages.isEmpty());
}

void TestCountCardsPerformance::consumptionOpensAndScansAtOnce()
{
    TFrmCountCardSale form(*ctx);
    QElapsedTimer timer;
    timer.start();
    show(&form);
    report("count consumption", timer);

    timer.restart();
    // One timed span covers both steps: loading the member by card and scanning item code J0001.
    FindControl<QLineEdit>(&form, "edtUserCard")->setText(QStringLiteral("80000001"));
    QTest::keyClick(FindControl<QLineEdit>(&form, "edtUserCard"), Qt::Key_Return);
    FindControl<QLineEdit>(&form, "edtServiceCard")->setText(QStringLiteral("J0001"));
    QTest::keyClick(FindControl<QLineEdit>(&form, "edtServiceCard"), Qt::Key_Return);
    report("count consumption, a member loaded and an item scanned", timer);
    QCOMPARE(FindControl<DataGridWidget>(&form, "DBGrid1")->totalRowCount(), 2);
    QVERIFY(FindControl<QLineEdit>(&form, "edtEnabledCount")->text().toInt() > 0);
    // On failure the collected messages are printed, so an unexpected prompt shows what the window
    // said.
    QVERIFY2(prompter.messages.isEmpty(), qPrintable(prompter.messages.join(QLatin1Char('\n'))));
}

void TestCountCardsPerformance::refundOpensFindsAndRefundsAtOnce()
{
    TFrmCardCountReturn form(*ctx);
    QElapsedTimer timer;
    timer.start();
    show(&form);
    report("count refund", timer);
    auto *search = FindControl<QLineEdit>(&form, "edtUserInfo");
    auto *records = FindControl<DataGridWidget>(&form, "DBGrid1");
    auto *lines = FindControl<DataGridWidget>(&form, "DBGrid2");

    // By part of a name: the first of the members whose name holds it.
    timer.restart();
    // Index 1 of cbSelectUser searches by name and index 0, used next, by card; 员4999 is part of a
    // name, and the first match must be 会员4999.
    FindControl<QComboBox>(&form, "cbSelectUser")->setCurrentIndex(1);
    search->setText(QStringLiteral("员4999"));
    QTest::keyClick(search, Qt::Key_Return);
    report("count refund, first member by part of a name", timer);
    QCOMPARE(form.member()->name, QStringLiteral("会员4999"));

    // By card: the last large member, three consumptions.
    timer.restart();
    FindControl<QComboBox>(&form, "cbSelectUser")->setCurrentIndex(0);
    search->setText(QStringLiteral("80050000"));
    QTest::keyClick(search, Qt::Key_Return);
    report("count refund, a member's records and lines", timer);
    QCOMPARE(records->totalRowCount(), 3);
    QVERIFY(lines->totalRowCount() >= 3);

    timer.restart();
    // Clicking the first record narrows the lines grid to that bill's single line.
    ClickRow(records, 0);
    report("count refund, a bill's lines", timer);
    QCOMPARE(lines->totalRowCount(), 1);

    FindControl<QComboBox>(&form, "cbStore")->setCurrentIndex(0);
    FindControl<QComboBox>(&form, "cbDaoGou")->setCurrentIndex(0);
    // The queued true answers the confirmation the refund asks for before it writes.
    prompter.answers << true;
    timer.restart();
    QTest::mouseClick(FindControl<QPushButton>(&form, "btnReturn"), Qt::LeftButton);
    report("count refund, a consumption given back and the member shown again", timer);
    // Either message passes: the case measures the time of the whole give-back, and the record
    // clicked may already be given back.
    QVERIFY(prompter.messages.last().startsWith(QStringLiteral("退次操作成功!")) ||
            prompter.messages.last() == CountRefund::AlreadyRefundedMessage());
}

MEMBERPOS_TEST_MAIN(TestCountCardsPerformance)
#include "tst_countcards_performance_gui.moc"
