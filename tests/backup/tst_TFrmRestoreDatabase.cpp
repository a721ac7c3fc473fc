// The restore window: what it shows of a chosen file, the confirmation, the
// restore itself and its refusals.

#include "backup/DatabaseBackup.h"
#include "backup/DatabaseRestore.h"
#include "backup/TFrmRestoreDatabase.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

class TestTFrmRestoreDatabase : public QObject
{
    Q_OBJECT
private slots:
    void choosingAFile_data();
    void choosingAFile();
    void restore_data();
    void restore();
    void refusedWhileTheDatabaseIsHeld();
    void fileChangedAfterChoosing();
};

namespace
{

// A backup of the demo shop with one sale more than it had, then a second
// sale written after the backup.
struct Fixture {
    // `backup` is initialised from `dir`, so `dir` must stay declared above it.
    TestDatabase t{TestDatabase::Content::Demo};
    QTemporaryDir dir;
    QString backup = dir.filePath(QStringLiteral("202436183000"));

    // The KEPT sale is written before the backup and LOST after it. The backup therefore holds
    // KEPT only, while the live database holds both.
    Fixture()
    {
        t.loginAs();
        sell(QStringLiteral("KEPT"), QStringLiteral("2024-03-06 10:00:00"));
        DatabaseBackup::BackUp(t.db, dir.path(), QFileInfo(backup).fileName());
        sell(QStringLiteral("LOST"), QStringLiteral("2024-03-06 11:00:00"));
    }

    void sell(const QString &bill, const QString &date)
    {
        t.db.exec(QStringLiteral("INSERT INTO S_Sale (UserID, PriceAll, SaleDate, FBillNo) "
                                 "VALUES (1, 10, ?, ?)"),
                  {date, bill});
    }

    // Shows the window and chooses the backup through 浏览.
    void choose(TFrmRestoreDatabase &form)
    {
        form.show();
        // openAnswers gives the next path the open-file dialog returns.
        t.files.openAnswers.enqueue(backup);
        QTest::mouseClick(form.BtnBrowse, Qt::LeftButton);
    }

    int bills(const QString &bill)
    {
        // The count of sales with this bill number in the live database: 1 or 0.
        return t.value(QStringLiteral("SELECT COUNT(*) FROM S_Sale WHERE FBillNo = ?"), {bill})
            .toInt();
    }
};

} // namespace

void TestTFrmRestoreDatabase::choosingAFile_data()
{
    QTest::addColumn<QString>("file"); // "backup", "damaged" or "" for a cancelled dialog
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("a sound backup") << "backup"
                                    << "最后一笔销售：2024-03-06 10:00:00" << true;
    QTest::newRow("not a backup") << "damaged"
                                  << "不是本程序的数据库备份" << false;
    QTest::newRow("cancelled") << ""
                               << "" << false;
}

void TestTFrmRestoreDatabase::choosingAFile()
{
    QFETCH(QString, file);
    QFETCH(QString, shown);
    QFETCH(bool, enabled);
    Fixture f;
    QString path;
    if (file == QLatin1String("backup")) {
        path = f.backup;
    } else if (file == QLatin1String("damaged")) {
        path = f.dir.filePath(QStringLiteral("notes.txt"));
        QFile text(path);
        QVERIFY(text.open(QIODevice::WriteOnly));
        // 8 KiB of 'x' is not a database, so the form must say so and keep btnOk disabled.
        text.write(QByteArray(8192, 'x'));
    }
    TFrmRestoreDatabase form(f.t.ctx);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(form.windowTitle(), QStringLiteral("数据恢复"));
    QVERIFY(!form.btnOk->isEnabled());
    // std::nullopt stands for a cancelled dialog, after which the path field must be empty.
    f.t.files.openAnswers.enqueue(path.isEmpty() ? std::nullopt : std::optional<QString>(path));
    QTest::mouseClick(form.BtnBrowse, Qt::LeftButton);
    QCOMPARE(f.t.files.titles, QStringList{"请选择要恢复的备份文件"});
    QCOMPARE(form.edt_RestoreFile->text(), QDir::toNativeSeparators(path));
    QVERIFY2(form.lbl_BackupInfo->text().contains(shown), qPrintable(form.lbl_BackupInfo->text()));
    QCOMPARE(form.btnOk->isEnabled(), enabled);
    if (enabled) {
        QVERIFY(form.lbl_BackupInfo->text().contains(
            QStringLiteral("销售：%1 笔")
                .arg(f.t.value("SELECT COUNT(*) FROM S_Sale").toInt() - 1)));
        // After a sound backup is chosen, focus moves to btnOk, so Enter starts the restore.
        QCOMPARE(QApplication::focusWidget(), form.btnOk);
    }
    QVERIFY(f.t.prompter.messages.isEmpty());
}

void TestTFrmRestoreDatabase::restore_data()
{
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<bool>("keyboard"); // Enter on the focused button, or a click
    QTest::newRow("confirmed, Enter") << true << true;
    QTest::newRow("confirmed, click") << true << false;
    QTest::newRow("not confirmed") << false << false;
}

void TestTFrmRestoreDatabase::restore()
{
    QFETCH(bool, confirmed);
    QFETCH(bool, keyboard);
    Fixture f;
    TFrmRestoreDatabase form(f.t.ctx);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QSignalSpy leaving(&form, &TFrmRestoreDatabase::aboutToRestore);
    int lostWhenLeaving = -1;
    // Records the LOST count at the moment aboutToRestore fires; a value of 1 shows the signal
    // comes while the live data is still unchanged.
    connect(&form, &TFrmRestoreDatabase::aboutToRestore,
            [&] { lostWhenLeaving = f.bills("LOST"); });
    f.t.files.openAnswers.enqueue(f.backup);
    QTest::mouseClick(form.BtnBrowse, Qt::LeftButton);
    // The prompter answers the confirmation question with `confirmed`.
    f.t.prompter.answers.enqueue(confirmed);
    if (keyboard)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    else
        QTest::mouseClick(form.btnOk, Qt::LeftButton);

    // There is always the question, and after a confirmed restore also the success message.
    QCOMPARE(f.t.prompter.messages.size(), confirmed ? 2 : 1);
    const QString question = f.t.prompter.messages.first();
    QVERIFY(question.startsWith(QStringLiteral("确定要用这个备份恢复数据库吗？")));
    // The question describes the backup's contents, and the member count is the same in the backup
    // and the live data.
    QVERIFY(question.contains(
        QStringLiteral("会员：%1 人").arg(f.t.value("SELECT COUNT(*) FROM User_Info").toInt())));
    QVERIFY(question.contains(QStringLiteral("最后一笔销售：2024-03-06 10:00:00")));
    QCOMPARE(leaving.count(), confirmed ? 1 : 0);
    QCOMPARE(form.restored(), confirmed);
    QCOMPARE(f.bills("KEPT"), 1);
    QCOMPARE(f.bills("LOST"), confirmed ? 0 : 1);
    if (!confirmed) {
        QVERIFY(form.isVisible());
        return;
    }
    QCOMPARE(lostWhenLeaving, 1); // the windows were told before anything changed
    QVERIFY(!form.isVisible());
    // The file name for the data from before the restore comes from the test clock's time.
    const QString safety =
        QDir(form.SafetyFolder()).filePath(DatabaseRestore::SafetyCopyName(f.t.clock.now()));
    QCOMPARE(f.t.prompter.last(),
             QStringLiteral("数据恢复成功!\n恢复前的数据库已保存为：\n%1\n\n请重新登录。")
                 .arg(QDir::toNativeSeparators(safety)));
    // The safety copy is opened read-only and must still hold the LOST sale that the restore
    // removed from the live data.
    Database before(QStringLiteral("safety"));
    before.openReadOnly(safety);
    QCOMPARE(before.scalar("SELECT COUNT(*) FROM S_Sale WHERE FBillNo = 'LOST'").toInt(), 1);
}

void TestTFrmRestoreDatabase::refusedWhileTheDatabaseIsHeld()
{
    Fixture f;
    TFrmRestoreDatabase form(f.t.ctx);
    f.choose(form);
    // Another connection on the live file runs a read; while `other` is open the restore is
    // expected to be refused with InUseMessage.
    ReadConnection other(f.t.file(), false);
    QSqlQuery rows = other.prepare(QStringLiteral("SELECT COUNT(*) FROM S_Sale"));
    ReadConnection::run(rows);
    rows.finish();
    QTest::mouseClick(form.btnOk, Qt::LeftButton);
    QCOMPARE(f.t.prompter.last(), QStringLiteral("错误:") + DatabaseRestore::InUseMessage());
    QVERIFY(!form.restored());
    QVERIFY(form.isVisible());
    QCOMPARE(f.bills("LOST"), 1);
}

// The file is checked again at 开始恢复, not only when chosen: overwritten contents are refused and
// btnOk is disabled again.
void TestTFrmRestoreDatabase::fileChangedAfterChoosing()
{
    Fixture f;
    TFrmRestoreDatabase form(f.t.ctx);
    f.choose(form);
    QVERIFY(form.btnOk->isEnabled());
    // Another file is copied over the chosen one before 开始恢复.
    {
        QFile file(f.backup);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray("这不是数据库").repeated(1000));
    }
    QTest::mouseClick(form.btnOk, Qt::LeftButton);
    QCOMPARE(f.t.prompter.messages, QStringList{"所选文件不是本程序的数据库备份。"});
    QVERIFY(!form.btnOk->isEnabled());
    QVERIFY(!form.restored());
    QCOMPARE(f.bills("LOST"), 1);
}

MEMBERPOS_TEST_MAIN(TestTFrmRestoreDatabase)
#include "tst_TFrmRestoreDatabase.moc"
