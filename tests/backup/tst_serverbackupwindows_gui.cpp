// The backup and restore windows of a till: on the file as they always
// were; on a server they say that the backup is the server's, save it with
// pg_dump and restore it with pg_restore only into an empty database. The
// window tests run on the file; run this one with
// MEMBERPOS_TEST_ENGINE=postgres for the server's form.

#include "backup/ServerBackup.h"
#include "backup/TFrmBackupDatabase.h"
#include "backup/TFrmRestoreDatabase.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

class TestServerBackupWindows : public QObject
{
    Q_OBJECT
private slots:
    void backupWindow();
    void restoreWindow();
};

void TestServerBackupWindows::backupWindow()
{
    TestDatabase t;
    TFrmBackupDatabase window(t.ctx);
    window.show();
    QCOMPARE(!window.lbl_ServerNote->isHidden(), t.onServer());
    if (!t.onServer()) {
        QCOMPARE(window.edt_BackupDBName->text(), QString("202435090702"));
        return;
    }
    QCOMPARE(window.edt_BackupDBName->text(), QString("202435090702.dump"));
    QVERIFY(window.lbl_ServerNote->text().contains(t.target().displayName()));
    QTemporaryDir folder;
    t.files.folderAnswers.enqueue(folder.path());
    window.BtnBrowse->click();
    window.btnOk->click();
    QVERIFY2(t.prompter.last().startsWith(QStringLiteral("备份成功!")),
             qPrintable(t.prompter.last()));
    QFile dump(QDir(folder.path()).filePath("202435090702.dump"));
    QVERIFY(dump.open(QIODevice::ReadOnly));
    QCOMPARE(dump.read(5), QByteArray("PGDMP"));
}

void TestServerBackupWindows::restoreWindow()
{
    TestDatabase t;
    t.loginAs();
    TFrmRestoreDatabase window(t.ctx);
    window.show();
    QCOMPARE(!window.edt_RestoreDbName->isHidden(), t.onServer());
    if (!t.onServer())
        return;
    QTemporaryDir folder;
    QString why;
    QVERIFY2(ServerBackup::Dump(t.target().connInfo, folder.path(), "a.dump", &why),
             qPrintable(why));
    t.files.openAnswers.enqueue(folder.filePath("a.dump"));
    window.BtnBrowse->click();
    QVERIFY(window.btnOk->isEnabled());
    // Into the database in use: refused, nothing changes.
    window.edt_RestoreDbName->setText(ConnInfoValue(t.target().connInfo, "dbname"));
    const qint64 members = t.value("SELECT COUNT(*) FROM User_Info").toLongLong();
    window.btnOk->click();
    QVERIFY2(t.prompter.last().contains(QStringLiteral("不是空的")), qPrintable(t.prompter.last()));
    QCOMPARE(t.value("SELECT COUNT(*) FROM User_Info").toLongLong(), members);
    QVERIFY(!window.restored());
    QVERIFY(t.db.isOpen());
}

MEMBERPOS_TEST_MAIN(TestServerBackupWindows)
#include "tst_serverbackupwindows_gui.moc"
