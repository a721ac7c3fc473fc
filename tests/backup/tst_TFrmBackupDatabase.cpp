// The backup window driven through its controls.

#include "backup/TFrmBackupDatabase.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

class TestTFrmBackupDatabase : public QObject
{
    Q_OBJECT
private slots:
    void showProposesFolderAndName();
    void browse_data();
    void browse();
    void backupWhileOpen();
    void failedBackupSaysSo();
};

// The proposed folder is the current directory in native separators. Both fields are read-only, so
// they change only through 浏览 and the form itself.
void TestTFrmBackupDatabase::showProposesFolderAndName()
{
    TestDatabase t;
    TFrmBackupDatabase form(t.ctx);
    form.show();
    QCOMPARE(form.windowTitle(), QString("备份数据库"));
    QCOMPARE(form.edt_BackupPath->text(), QDir::toNativeSeparators(QDir::currentPath()));
    QCOMPARE(form.edt_BackupDBName->text(), QString("202435090702"));
    QVERIFY(form.edt_BackupPath->isReadOnly());
    QVERIFY(form.edt_BackupDBName->isReadOnly());
    // Focus starts on 浏览.
    QCOMPARE(form.focusWidget(), form.BtnBrowse);
    QCOMPARE(form.btnOk->text(), QString(" 开始备份(&S) "));
    QCOMPARE(form.btnClose->text(), QString("  关  闭 (&C) "));
}

void TestTFrmBackupDatabase::browse_data()
{
    QTest::addColumn<bool>("chosen");
    QTest::newRow("folder chosen") << true;
    QTest::newRow("dialog cancelled keeps the folder") << false;
}

// t.files answers the folder dialog from folderAnswers. With nothing queued the dialog counts as
// cancelled, and the folder shown must stay as it was.
void TestTFrmBackupDatabase::browse()
{
    QFETCH(bool, chosen);
    TestDatabase t;
    TFrmBackupDatabase form(t.ctx);
    form.show();
    const QString before = form.edt_BackupPath->text();
    if (chosen)
        t.files.folderAnswers.enqueue(t.folder());
    QTest::mouseClick(form.BtnBrowse, Qt::LeftButton);
    // Every dialog the form opened is recorded by its title, so exactly one folder dialog must
    // have been shown.
    QCOMPARE(t.files.titles, QStringList{"请指定备份文件要存到的文件夹:"});
    QCOMPARE(form.edt_BackupPath->text(), chosen ? t.folder() : before);
}

void TestTFrmBackupDatabase::backupWhileOpen()
{
    TestDatabase t(TestDatabase::Content::Demo);
    QTemporaryDir target;
    TFrmBackupDatabase form(t.ctx);
    form.show();
    t.files.folderAnswers.enqueue(target.path());
    QTest::mouseClick(form.BtnBrowse, Qt::LeftButton);
    // Enter on the focused button starts the backup, as a click does.
    form.btnOk->setFocus();
    QTest::keyClick(form.btnOk, Qt::Key_Return);
    QCOMPARE(t.prompter.messages, QStringList{"备份成功!\n备份文件已检查完好，可以用来恢复。"});
    QVERIFY(t.db.isOpen());

    // The copy is opened on its own named connection, and the row counts of four tables must match
    // the live database.
    Database copy("backupwindowcheck");
    copy.open(target.filePath("202435090702"));
    for (const char *table : {"admin", "User_Info", "SL_Store", "Pro2"}) {
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1").arg(table);
        QCOMPARE(copy.scalar(sql).toInt(), t.db.scalar(sql).toInt());
    }
    // The fields are reset for the next backup: the current directory again.
    QCOMPARE(form.edt_BackupPath->text(), QDir::toNativeSeparators(QDir::currentPath()));
    // The proposed name after a backup is the same as when the form was first shown.
    QCOMPARE(form.edt_BackupDBName->text(), QString("202435090702"));
}

void TestTFrmBackupDatabase::failedBackupSaysSo()
{
    TestDatabase t;
    TFrmBackupDatabase form(t.ctx);
    form.show();
    // The chosen folder does not exist; the backup must fail with that reason and must not create
    // the folder.
    t.files.folderAnswers.enqueue(t.folder() + "/no such folder");
    QTest::mouseClick(form.BtnBrowse, Qt::LeftButton);
    QTest::mouseClick(form.btnOk, Qt::LeftButton);
    QCOMPARE(t.prompter.messages, QStringList{"备份失败!\n文件夹不存在"});
    QVERIFY(!QDir(t.folder() + "/no such folder").exists());
}

MEMBERPOS_TEST_MAIN(TestTFrmBackupDatabase)
#include "tst_TFrmBackupDatabase.moc"
