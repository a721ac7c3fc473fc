// The automatic backup as the logged-in program runs it: in a worker
// thread that never holds up the caller, never twice at once, once more at
// the end of a run that crossed midnight, and a failure shown once without
// a message box.

#include "backup/AutoBackupRunner.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>

namespace
{

const QString TodaysName = QStringLiteral("BNA_Member-auto-20240305-090702.db");

QString IntegrityOf(const QString &file)
{
    Database copy(Database::UniqueName(QStringLiteral("copy")));
    copy.openReadOnly(file);
    return copy.scalar(QStringLiteral("PRAGMA integrity_check")).toString();
}

// A shop whose backups go to a folder the program cannot make.
void BreakFolder(TestDatabase &t)
{
    QFile blocker(t.folder() + "/afile");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    t.session.settings.AutoBackupPath = t.folder() + "/afile/backup";
}

QList<QWidget *> VisibleNotices()
{
    QList<QWidget *> found;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == "AutoBackupNotice" && w->isVisible())
            found << w;
    return found;
}

} // namespace

class TestAutoBackupRunner : public QObject
{
    Q_OBJECT
private slots:
    void startsOnlyWhenDue_data();
    void startsOnlyWhenDue();
    void doesNotHoldUpTheCaller();
    void atCloseAfterMidnight();
    void closeWaitsForTheRunningBackup();
    void endingWaitsForTheWorker();
    void failureShownOnceWithoutMessageBox();
    void failureAtCloseIsAskedOnce();
};

void TestAutoBackupRunner::startsOnlyWhenDue_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("present"); // a backup already in the folder
    QTest::addColumn<bool>("started");
    QTest::newRow("on, folder empty") << true << "" << true;
    QTest::newRow("on, yesterday's there") << true << "BNA_Member-auto-20240304-235959.db" << true;
    QTest::newRow("on, today's there") << true << "BNA_Member-auto-20240305-000001.db" << false;
    QTest::newRow("switched off") << false << "" << false;
}

void TestAutoBackupRunner::startsOnlyWhenDue()
{
    QFETCH(bool, on);
    QFETCH(QString, present);
    QFETCH(bool, started);
    TestDatabase t;
    t.session.settings.AutoBackup = on;
    const QString folder = t.folder() + "/backup";
    if (!present.isEmpty()) {
        QVERIFY(QDir().mkpath(folder));
        QFile f(folder + "/" + present);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QMainWindow window;
    AutoBackupRunner runner(t.ctx, &window);
    QSignalSpy finished(&runner, &AutoBackupRunner::finished);
    QCOMPARE(runner.StartIfDue(), started);
    runner.wait();
    QCOMPARE(finished.size(), started ? 1 : 0);
    QCOMPARE(QFile::exists(folder + "/" + TodaysName), started);
    if (!on)
        QVERIFY(!QFile::exists(folder));
    // Made once, not due again the same day.
    QVERIFY(!runner.StartIfDue());
    QVERIFY(t.prompter.messages.isEmpty());
}

void TestAutoBackupRunner::doesNotHoldUpTheCaller()
{
    TestDatabase t(TestDatabase::Content::Demo);
    GrowDatabase(t.db, 64);
    const QString file = t.folder() + "/backup/" + TodaysName;
    QMainWindow window;
    window.show();
    AutoBackupRunner runner(t.ctx, &window);
    QSignalSpy finished(&runner, &AutoBackupRunner::finished);
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(5);

    QElapsedTimer clock;
    clock.start();
    QVERIFY(runner.StartIfDue());
    const qint64 callMs = clock.elapsed();
    // It returned while the copy was still being made.
    QVERIFY(runner.isRunning());
    QVERIFY(!QFile::exists(file));
    QVERIFY(finished.isEmpty());
    // Asked again meanwhile (a second login signal): not started twice.
    QVERIFY(!runner.StartIfDue());

    QVERIFY(finished.wait(120000));
    const qint64 totalMs = clock.elapsed();
    QVERIFY2(callMs * 4 < totalMs,
             qPrintable(QString("call %1 ms, backup %2 ms").arg(callMs).arg(totalMs)));
    // The event loop of the program's thread ran all along.
    QVERIFY2(ticks * 5 * 10 >= totalMs - callMs,
             qPrintable(QString("%1 ticks in %2 ms").arg(ticks).arg(totalMs)));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().at(0).toBool(), true);
    QCOMPARE(finished.first().at(1).toString(), file);
    QVERIFY(!runner.isRunning());
    QCOMPARE(IntegrityOf(file), QString("ok"));
    QVERIFY(runner.statusPanel()->text().contains(TodaysName));
    QCOMPARE(QDir(t.folder() + "/backup").entryList(QDir::Files | QDir::Hidden),
             QStringList{TodaysName});
}

void TestAutoBackupRunner::atCloseAfterMidnight()
{
    TestDatabase t;
    t.clock.set(QDateTime(QDate(2024, 3, 4), QTime(23, 59, 50)));
    QMainWindow window;
    AutoBackupRunner runner(t.ctx, &window);
    QSignalSpy finished(&runner, &AutoBackupRunner::finished);
    QVERIFY(runner.StartIfDue());
    runner.wait();
    // Closed the same day: nothing more to do.
    runner.FinishAtClose();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(AutoBackup::Backups(t.folder() + "/backup"),
             QStringList{"BNA_Member-auto-20240304-235950.db"});

    // Closed after midnight: the new day's backup, made before the call returns.
    t.clock.set(QDateTime(QDate(2024, 3, 5), QTime(0, 0, 5)));
    runner.FinishAtClose();
    QCOMPARE(finished.size(), 2);
    QCOMPARE(
        AutoBackup::Backups(t.folder() + "/backup"),
        (QStringList{"BNA_Member-auto-20240304-235950.db", "BNA_Member-auto-20240305-000005.db"}));
    QVERIFY(!runner.isRunning());
    QVERIFY(t.prompter.messages.isEmpty());
}

void TestAutoBackupRunner::closeWaitsForTheRunningBackup()
{
    TestDatabase t(TestDatabase::Content::Demo);
    GrowDatabase(t.db, 32);
    QMainWindow window;
    AutoBackupRunner runner(t.ctx, &window);
    QSignalSpy finished(&runner, &AutoBackupRunner::finished);
    QVERIFY(runner.StartIfDue());
    runner.FinishAtClose();
    // The one started at login has finished; no second one was made.
    QVERIFY(!runner.isRunning());
    QCOMPARE(finished.size(), 1);
    QCOMPARE(QDir(t.folder() + "/backup").entryList(QDir::Files | QDir::Hidden),
             QStringList{TodaysName});
    QCOMPARE(IntegrityOf(t.folder() + "/backup/" + TodaysName), QString("ok"));
}

void TestAutoBackupRunner::endingWaitsForTheWorker()
{
    TestDatabase t(TestDatabase::Content::Demo);
    GrowDatabase(t.db, 32);
    {
        QMainWindow window;
        auto *runner = new AutoBackupRunner(t.ctx, &window);
        QVERIFY(runner->StartIfDue());
        // The window and its runner go while the copy is being made.
    }
    QCOMPARE(QDir(t.folder() + "/backup").entryList(QDir::Files | QDir::Hidden),
             QStringList{TodaysName});
    QCOMPARE(IntegrityOf(t.folder() + "/backup/" + TodaysName), QString("ok"));
}

void TestAutoBackupRunner::failureShownOnceWithoutMessageBox()
{
    TestDatabase t;
    BreakFolder(t);
    QMainWindow window;
    window.show();
    AutoBackupRunner runner(t.ctx, &window);
    QSignalSpy finished(&runner, &AutoBackupRunner::finished);
    QVERIFY(runner.StartIfDue());
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.first().at(0).toBool(), false);
    const QString why = finished.first().at(2).toString();
    QVERIFY(!why.isEmpty());

    // No message box: a notice that does not take the keyboard, and the
    // status bar in red.
    QVERIFY(t.prompter.messages.isEmpty());
    QWidget *notice = runner.notice();
    QVERIFY(notice);
    QVERIFY(notice->isVisible());
    QVERIFY(notice->testAttribute(Qt::WA_ShowWithoutActivating));
    QVERIFY(notice->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    for (QWidget *w : notice->findChildren<QWidget *>())
        QCOMPARE(w->focusPolicy(), Qt::NoFocus);
    const QString text = notice->findChild<QLabel *>("lblAutoBackupNotice")->text();
    QVERIFY2(text.startsWith("自动备份失败：" + why), qPrintable(text));
    QVERIFY2(text.contains(t.folder() + "/afile/backup"), qPrintable(text));
    QVERIFY2(text.contains("备份设置"), qPrintable(text));
    QVERIFY(runner.statusPanel()->text().startsWith("自动备份失败："));
    QVERIFY(runner.statusPanel()->styleSheet().contains("color"));
    // (The offscreen platform activates every window it shows; that the
    // keyboard stays with a sale screen is tried on a real display in
    // tst_autobackupnotice_x11_gui.)

    // The same failure again: no second notice.
    QVERIFY(runner.StartIfDue());
    runner.wait();
    QCOMPARE(finished.size(), 2);
    QCOMPARE(runner.notice(), notice);
    QCOMPARE(VisibleNotices().size(), 1);

    // Closed with its button (by mouse); a good folder makes the status plain again.
    QTest::mouseClick(notice->findChild<QPushButton *>("btnAutoBackupNoticeClose"), Qt::LeftButton);
    QTRY_VERIFY(!runner.notice());
    t.session.settings.AutoBackupPath.clear();
    QVERIFY(runner.StartIfDue());
    runner.wait();
    QCOMPARE(finished.last().at(0).toBool(), true);
    QVERIFY(runner.statusPanel()->text().contains(TodaysName));
    QVERIFY(runner.statusPanel()->styleSheet().isEmpty());
    QVERIFY(VisibleNotices().isEmpty());
    QVERIFY(t.prompter.messages.isEmpty());
}

void TestAutoBackupRunner::failureAtCloseIsAskedOnce()
{
    TestDatabase t;
    BreakFolder(t);
    QMainWindow window;
    AutoBackupRunner runner(t.ctx, &window);
    // Failing at the end of the run: the program is ending, a message box
    // says so.
    runner.FinishAtClose();
    QCOMPARE(t.prompter.messages.size(), 1);
    QVERIFY2(t.prompter.messages.first().startsWith("错误:自动备份失败："),
             qPrintable(t.prompter.messages.first()));
    QVERIFY(!runner.notice());

    // Already shown in the notice during the run: not again at the end.
    TestDatabase u;
    BreakFolder(u);
    QMainWindow other;
    AutoBackupRunner second(u.ctx, &other);
    QVERIFY(second.StartIfDue());
    second.wait();
    QVERIFY(second.notice());
    second.FinishAtClose();
    QVERIFY(u.prompter.messages.isEmpty());

    // Ended while the login's backup is still failing: its failure is the
    // message box of the end, once, and no notice flashes up.
    TestDatabase v;
    BreakFolder(v);
    QMainWindow third;
    AutoBackupRunner ending(v.ctx, &third);
    QVERIFY(ending.StartIfDue());
    ending.FinishAtClose();
    QCOMPARE(v.prompter.messages.size(), 1);
    QVERIFY(v.prompter.messages.first().startsWith("错误:自动备份失败："));
    QVERIFY(!ending.notice());
    QTest::qWait(50); // the worker's late "finished" changes nothing
    QCOMPARE(v.prompter.messages.size(), 1);
    QVERIFY(!ending.notice());
}

MEMBERPOS_TEST_MAIN(TestAutoBackupRunner)
#include "tst_autobackuprunner_gui.moc"
