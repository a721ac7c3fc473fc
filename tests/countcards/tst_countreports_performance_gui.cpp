/*
 * Times the count records form, the count statistics form and CountStatistics::Compute against a
 * database file created in a temporary directory, and fails any step that takes 1000 ms or more.
 * initTestCase creates and opens the file, loads the settings, logs in as operator 1 and builds
 * one AppContext over the shared database, session, prompter, fixed clock, file dialogs and URL
 * opener. Every form and statement in the slots runs through that context or database.
 * cleanupTestCase releases the context before the database closes. Besides timing, each slot
 * checks a few row counts and totals, and checks that the prompter was never asked to show a
 * message.
 */
#include "context/AppContext.h"
#include "countcards/CountStatistics.h"
#include "countcards/TFrmCardCountStatics.h"
#include "countcards/TFrmServiceInfoQuery.h"
#include "support/FakePlatform.h"
#include "support/GuiInput.h"
#include "support/ScriptedPrompter.h"
#include "support/TestRunner.h"
#include "tools/DatabaseInitializer.h"
#include "widgets/DataGridWidget.h"

#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

// The count records query and the count statistics on the large shop:
// 100,000 members, 2,000 service items, 100,000 balances, 150,000 top-ups
// and 150,000 consumptions over two years before 5 March 2024. Each step
// answers at once, a whole year's totals included, and no list loads every
// row up front.
class TestCountReportsPerformance : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void recordsQuery();
    void statisticsOfAYear();
    void totalsOfAYear_data();
    void totalsOfAYear();

private:
    // Reads the elapsed time once, logs it, and records a failure at 1000 ms or more. Because
    // QVERIFY2 returns only from this helper, the calling slot goes on with its later steps after
    // a slow one.
    static void report(const char *what, const QElapsedTimer &timer)
    {
        const qint64 ms = timer.elapsed();
        qInfo("%s: %lld ms", what, static_cast<long long>(ms));
        QVERIFY2(ms < 1000, qPrintable(QStringLiteral("%1 took %2 ms").arg(what).arg(ms)));
    }
    // Handling the pending events right after show brings the form's first paint and any work it
    // queued into the timed span.
    static void show(QWidget *form)
    {
        form->show();
        QCoreApplication::processEvents();
    }

    QTemporaryDir dir;
    Database db{QStringLiteral("perf")};
    Session session;
    ScriptedPrompter prompter;
    // Every stamp taken from the context, including the new file's creation stamp, is 5 March 2024
    // 09:07:02.
    FixedClock clock{QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2))};
    FakeFileDialogs files;
    FakeUrlOpener urls;
    // Held by pointer so that it can be built once the database is open and released before the
    // database closes.
    std::unique_ptr<AppContext> ctx;
};

void TestCountReportsPerformance::initTestCase()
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

void TestCountReportsPerformance::cleanupTestCase()
{
    // The context goes first, before the database it was built on is closed.
    ctx.reset();
    db.close();
}

void TestCountReportsPerformance::recordsQuery()
{
    TFrmServiceInfoQuery form(*ctx);
    QElapsedTimer timer;
    timer.start();
    // The opening time covers construction-free work only: show plus the first round of events,
    // since the form was built before the timer started.
    show(&form);
    report("records query opens", timer);

    auto *card = FindControl<QLineEdit>(&form, "edt_UserCard");
    auto *name = FindControl<QLineEdit>(&form, "edt_UserName");
    DataGridWidget *members = FindControl<DataGridWidget>(&form, "DBGrid1");
    DataGridWidget *balances = FindControl<DataGridWidget>(&form, "DBGrid2");
    DataGridWidget *history = FindControl<DataGridWidget>(&form, "DBGrid3");

    timer.restart();
    card->setText(QStringLiteral("80050000"));
    // Return in the card field runs the lookup. That card is expected to have exactly two balances
    // and some history.
    QTest::keyClick(card, Qt::Key_Return);
    report("records query, a member by card", timer);
    QCOMPARE(balances->totalRowCount(), 2);
    QVERIFY(history->totalRowCount() > 0);

    // Part of a name: 会员1234, 会员12340 ... 会员12349, 会员123400 ...
    timer.restart();
    // Matching on part of a name must return more than one member, which gives row 1 for the next
    // step.
    name->setText(QStringLiteral("会员1234"));
    QTest::keyClick(name, Qt::Key_Return);
    report("records query, members by part of the name", timer);
    QVERIFY(members->rowCount() > 1);

    timer.restart();
    // Picking the second member re-reads that member's balances and history.
    ClickRow(members, 1);
    report("records query, another member row", timer);

    timer.restart();
    // A double click on a balance lists the item's history across every member, not only the one
    // picked, so more than one row is expected.
    DoubleClickRow(balances, 0);
    report("records query, every member's consumptions of an item", timer);
    QVERIFY(history->totalRowCount() > 1);

    // The radio switch happens before the restart, so only the double click that follows is timed.
    QTest::mouseClick(FindControl<QRadioButton>(&form, "DisplayAddCardCount"), Qt::LeftButton);
    timer.restart();
    DoubleClickRow(balances, 0);
    report("records query, every member's top-ups of an item", timer);
    QVERIFY(history->totalRowCount() > 1);

    timer.restart();
    // Emitting the notice directly makes the open form read its data again, as another window
    // would trigger it.
    emit ctx->notices.countCardsChanged(1);
    report("records query, read again on a notice", timer);
    // Any message at all fails the test, and the joined messages become the failure text.
    QVERIFY2(prompter.messages.isEmpty(), qPrintable(prompter.messages.join(QLatin1Char('\n'))));
}

void TestCountReportsPerformance::statisticsOfAYear()
{
    TFrmCardCountStatics form(*ctx);
    QElapsedTimer timer;
    timer.start();
    show(&form);
    report("count statistics opens", timer);
    // The item list of the large shop must hold over a thousand entries once the form has opened.
    QVERIFY(FindControl<QComboBox>(&form, "cbService")->count() > 1000);

    FindControl<QDateEdit>(&form, "BeginDate")->setDate(QDate(2023, 1, 1));
    FindControl<QDateEdit>(&form, "EndDate")->setDate(QDate(2023, 12, 31));
    DataGridWidget *rows = FindControl<DataGridWidget>(&form, "DBGrid1");
    auto *statics = FindControl<QPushButton>(&form, "btnStatics");

    timer.restart();
    QTest::mouseClick(statics, Qt::LeftButton);
    report("count statistics, a year's top-ups with totals", timer);
    // The totals label covers the whole year. A grid of fewer than 50,000 rows while the total
    // exceeds 100,000 shows that the rows are fetched in part.
    QVERIFY(FindControl<QLabel>(&form, "lblTotalAddCardCount")->text().toLongLong() > 100000);
    QVERIFY2(rows->rowCount() < 50000, "every top-up was loaded up front");

    // Switching to consumptions is not timed; only the next click is.
    QTest::mouseClick(FindControl<QRadioButton>(&form, "rbCardSaleCount"), Qt::LeftButton);
    timer.restart();
    QTest::mouseClick(statics, Qt::LeftButton);
    report("count statistics, a year's consumptions with totals", timer);
    QVERIFY(FindControl<QLabel>(&form, "lblTotalSaleCount")->text().toLongLong() > 50000);

    // One of each list chosen.
    for (const char *list : {"cbService", "cbSalePerson", "cbStore", "cbAdmin"})
        FindControl<QComboBox>(&form, list)->setCurrentIndex(1);
    // Index 1 is taken in each of the four lists, so every filter is set at once.
    timer.restart();
    QTest::mouseClick(statics, Qt::LeftButton);
    report("count statistics, a year's consumptions of one item, assistant, store, operator",
           timer);
    QTest::mouseClick(FindControl<QRadioButton>(&form, "rbAddCardCount"), Qt::LeftButton);
    // Index 0 drops the item again, leaving the assistant, store and operator chosen, as the next
    // label says.
    FindControl<QComboBox>(&form, "cbService")->setCurrentIndex(0);
    timer.restart();
    QTest::mouseClick(statics, Qt::LeftButton);
    report("count statistics, a year's top-ups of one assistant, store, operator", timer);
    QVERIFY(rows->rowCount() > 0);
    QVERIFY2(prompter.messages.isEmpty(), qPrintable(prompter.messages.join(QLatin1Char('\n'))));
}

void TestCountReportsPerformance::totalsOfAYear_data()
{
    // Four rows: each mode, with no filters and with all four filters set.
    QTest::addColumn<bool>("topUps");
    QTest::addColumn<bool>("chosen");
    QTest::newRow("top-ups") << true << false;
    QTest::newRow("top-ups, all chosen") << true << true;
    QTest::newRow("consumptions") << false << false;
    QTest::newRow("consumptions, all chosen") << false << true;
}

// The statements alone.
void TestCountReportsPerformance::totalsOfAYear()
{
    QFETCH(bool, topUps);
    QFETCH(bool, chosen);
    CountStatistics::Criteria c;
    c.startDay = QDate(2023, 1, 1);
    c.endDay = QDate(2023, 12, 31);
    if (chosen) {
        // The smallest item id and id 1 for the assistant, store and operator, so that the filters
        // match rows that exist.
        c.serviceId = db.scalar(QStringLiteral("SELECT MIN(FID) FROM TblServiceInfo")).toLongLong();
        c.salesPersonId = c.storeId = c.operatorId = 1;
    }
    const auto mode = topUps ? CountStatistics::Mode::TopUps : CountStatistics::Mode::Consumptions;
    QElapsedTimer timer;
    timer.start();
    const CountStatistics::Totals totals = CountStatistics::Compute(db, c, mode);
    // The data tag names the step in the log and in any failure.
    report(QTest::currentDataTag(), timer);
    // Only asks that a money figure came back; the timing is the real check.
    QVERIFY(!totals.money.isEmpty());
}

MEMBERPOS_TEST_MAIN(TestCountReportsPerformance)
#include "tst_countreports_performance_gui.moc"
