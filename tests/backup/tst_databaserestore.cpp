// Putting a backup back: only sound backups of this program are taken, the
// working database ends up holding exactly the backup (also with a journal
// left beside it by a till that was killed), an older backup is brought up
// to date, and a database another connection holds is never replaced.

#include "backup/DatabaseBackup.h"
#include "backup/DatabaseRestore.h"
#include "data/SchemaSteps.h"
#include "support/FaultInjection.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QtTest>
#include <cstdio>
#include <cstdlib>

namespace
{

const QDateTime Now(QDate(2024, 3, 6), QTime(18, 30, 0));

// What the restore must bring back: the rows of the tables a sale, a
// recharge and a new card write, and the settings.
const QStringList Contents = {
    QStringLiteral("SELECT * FROM User_Info ORDER BY User_ID"),
    QStringLiteral("SELECT * FROM S_Sale ORDER BY SaleID"),
    QStringLiteral("SELECT * FROM S_SaleDetail ORDER BY SaleDetailID"),
    QStringLiteral("SELECT * FROM TblAddMoney ORDER BY 1"),
    QStringLiteral("SELECT * FROM SL_Store ORDER BY StoreID"),
    QStringLiteral("SELECT * FROM DataSeting"),
    QStringLiteral("PRAGMA user_version"),
};

QStringList ContentsOf(const QString &file)
{
    Database db(Database::UniqueName(QStringLiteral("restorecheck")));
    db.openReadOnly(file);
    QStringList rows = FaultInjection::Snapshot(db, Contents);
    rows << db.scalar(QStringLiteral("PRAGMA integrity_check")).toString();
    return rows;
}

// A sale of the demo shop's first member, as the checkout writes its rows.
void Sell(Database &db, const QString &bill)
{
    const qint64 sale =
        db.insert(QStringLiteral("INSERT INTO S_Sale (UserID, PriceAll, NumAll, SaleDate, FBillNo) "
                                 "VALUES (1, 88, 1, '2024-03-06 10:00:00', ?)"),
                  {bill});
    db.exec(QStringLiteral("INSERT INTO S_SaleDetail (SaleID, UserID) VALUES (?, 1)"), {sale});
}

QString WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write(bytes);
    return path;
}

// The files in `folder` other than the database and its journals.
QStringList OtherFiles(const QString &folder)
{
    QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    files.removeIf([](const QString &f) { return f.startsWith(QLatin1String("BNA_Member.dll")); });
    return files;
}

// Child process: opens `file`, writes a row so that it holds the WAL, says
// "ready" and keeps the connection for `ms` (or, with ms < 0, is killed
// without closing it).
int Hold(const QString &file, int ms)
{
    Database db(QStringLiteral("holder"));
    db.open(file);
    db.exec(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
    db.exec(QStringLiteral("INSERT INTO SL_Store (StoreName) VALUES ('子进程')"));
    std::printf("ready\n");
    std::fflush(stdout);
    if (ms < 0)
        std::_Exit(0); // as if the till were killed: nothing closed, the WAL stays
    QThread::msleep(ms);
    return 0;
}

bool StartHolder(QProcess &p, const QString &file, int ms)
{
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--hold"), file, QString::number(ms)});
    return p.waitForReadyRead(30000) && p.readLine().trimmed() == "ready";
}

} // namespace

class TestDatabaseRestore : public QObject
{
    Q_OBJECT
private slots:
    void refusesUnsoundBackups_data();
    void refusesUnsoundBackups();
    void restoresExactlyTheBackup();
    void olderBackupIsUpgraded();
    void anotherProcessHoldingTheFile_data();
    void anotherProcessHoldingTheFile();
    void anotherConnectionOfThisProgram();
    void failingSafetyCopyChangesNothing();
    void commandLineWithStaleJournal_data();
    void commandLineWithStaleJournal();
    void commandLineMovesDamagedFileAside();
    void commandLineRefusesFileInUse();
    void verifiedBackupSummary();
};

void TestDatabaseRestore::refusesUnsoundBackups_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << "missing"
                             << "备份文件不存在";
    QTest::newRow("text file") << "text"
                               << "不是本程序的数据库备份";
    QTest::newRow("foreign SQLite file") << "foreign"
                                         << "不是本程序的数据库备份";
    QTest::newRow("a table missing") << "missing table"
                                     << "缺少 S_Sale";
    QTest::newRow("newer schema") << "newer"
                                  << "比本程序新";
    QTest::newRow("damaged pages") << "damaged"
                                   << "已损坏";
    QTest::newRow("a database in use") << "journal beside"
                                       << "正在使用的数据库";
    QTest::newRow("the database itself") << "itself"
                                         << "就是正在使用的数据库";
    // Sound and of an older version, but the schema steps cannot bring it
    // up to date: the copy made for that goes again.
    QTest::newRow("an upgrade that fails") << "bad upgrade"
                                           << "Search_Pos";
}

void TestDatabaseRestore::refusesUnsoundBackups()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    TestDatabase t(TestDatabase::Content::Demo);
    QTemporaryDir dir;
    QString backup = dir.filePath(QStringLiteral("backup.db"));
    if (kind == QLatin1String("itself")) {
        t.db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")); // no journal to give it away
        backup = t.file();
    } else if (kind == QLatin1String("bad upgrade")) {
        Database old(QStringLiteral("old"));
        old.openForCreate(backup);
        SchemaSteps::CreateVersion(old, 1);
        old.exec(QStringLiteral("CREATE TABLE Search_Pos (n INTEGER)"));
        old.exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
    } else if (kind == QLatin1String("text")) {
        WriteFile(backup, QByteArray("会员卡号,姓名\n1001,张三\n").repeated(200));
    } else if (kind == QLatin1String("foreign")) {
        Database other(QStringLiteral("foreign"));
        other.openForCreate(backup);
        other.exec(QStringLiteral("CREATE TABLE orders (id INTEGER PRIMARY KEY, total REAL)"));
        other.exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
    } else if (kind != QLatin1String("missing")) {
        QVERIFY(DatabaseBackup::BackUp(t.db, dir.path(), QStringLiteral("backup.db")));
        Database b(QStringLiteral("tamper"));
        b.openForCreate(backup);
        if (kind == QLatin1String("missing table"))
            b.exec(QStringLiteral("DROP TABLE S_Sale"));
        else if (kind == QLatin1String("newer"))
            b.exec(QStringLiteral("PRAGMA user_version = %1").arg(SchemaSteps::Latest + 1));
        b.exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
        b.close();
        if (kind == QLatin1String("damaged")) {
            // Overwrite pages in the middle of the file: the file still opens.
            QFile f(backup);
            QVERIFY(f.open(QIODevice::ReadWrite));
            const qint64 size = f.size();
            QVERIFY(size > 16 * 4096);
            f.seek(8 * 4096);
            f.write(QByteArray(6 * 4096, '\x5a'));
        } else if (kind == QLatin1String("journal beside")) {
            WriteFile(backup + QStringLiteral("-wal"), QByteArray(4096, '\1'));
        }
    }
    Sell(t.db, QStringLiteral("NOW-1"));
    const QStringList before = ContentsOf(t.file());
    const QString safety = dir.filePath(QStringLiteral("safety"));
    try {
        DatabaseRestore::Run(t.db, backup, safety, Now);
        QFAIL("an unsound backup was restored");
    } catch (const DbError &e) {
        QVERIFY2(e.text().contains(message), qPrintable(e.text()));
    }
    QCOMPARE(ContentsOf(t.file()), before);
    QVERIFY(!QFileInfo::exists(safety)); // refused before anything was written
    QCOMPARE(OtherFiles(t.folder()), QStringList());
    // The window's check gives the same answer before the confirmation
    // (a backup that only the upgrade fails passes it).
    const std::optional<QString> wrong = DatabaseRestore::CheckBackup(t.file(), backup);
    QCOMPARE(wrong.has_value(), kind != QLatin1String("bad upgrade"));
    if (wrong)
        QVERIFY2(wrong->contains(message), qPrintable(*wrong));
}

void TestDatabaseRestore::restoresExactlyTheBackup()
{
    TestDatabase t(TestDatabase::Content::Demo);
    QTemporaryDir dir;
    Sell(t.db, QStringLiteral("KEPT-1"));
    // A name as an operator may give it: blanks, a quote, Chinese.
    const QString name = QStringLiteral("周一 备份 it's; DROP TABLE S_Sale.db");
    QVERIFY(DatabaseBackup::BackUp(t.db, dir.path(), name));
    const QString backup = dir.filePath(name);
    const QStringList backedUp = ContentsOf(backup);

    // After the backup: another sale, a new shop, a changed setting, a card gone.
    Sell(t.db, QStringLiteral("LOST-2"));
    t.db.exec(QStringLiteral("INSERT INTO SL_Store (StoreName) VALUES ('后开的店')"));
    t.db.exec(QStringLiteral("UPDATE DataSeting SET Biaoti = '改过的标题'"));
    t.db.exec(QStringLiteral("DELETE FROM User_Info WHERE User_ID = 2"));
    const QStringList beforeRestore = ContentsOf(t.file());
    QVERIFY(beforeRestore != backedUp);

    const QString safety =
        DatabaseRestore::Run(t.db, backup, dir.filePath(QStringLiteral("safety")), Now);
    QCOMPARE(ContentsOf(t.file()), backedUp);
    QCOMPARE(t.value("SELECT COUNT(*) FROM S_Sale WHERE FBillNo = 'KEPT-1'").toInt(), 1);
    QCOMPARE(t.value("SELECT COUNT(*) FROM S_Sale WHERE FBillNo = 'LOST-2'").toInt(), 0);
    // The database as it was before is kept, and checked.
    QCOMPARE(safety,
             dir.filePath(QStringLiteral("safety/BNA_Member-before-restore-20240306-183000.db")));
    QCOMPARE(ContentsOf(safety), beforeRestore);
    // The connection goes on working normally, and other connections see the backup.
    Sell(t.db, QStringLiteral("AFTER-3"));
    {
        Database other(QStringLiteral("other"));
        other.open(t.file());
        QCOMPARE(other.scalar("SELECT COUNT(*) FROM S_Sale WHERE FBillNo IN ('KEPT-1', 'AFTER-3')")
                     .toInt(),
                 2);
        QCOMPARE(other.scalar("PRAGMA journal_mode").toString(), QStringLiteral("wal"));
    }
    QCOMPARE(OtherFiles(t.folder()), QStringList());
}

void TestDatabaseRestore::olderBackupIsUpgraded()
{
    TestDatabase t(TestDatabase::Content::Demo);
    QTemporaryDir dir;
    const QString backup = dir.filePath(QStringLiteral("old.db"));
    {
        Database old(QStringLiteral("old"));
        old.openForCreate(backup);
        SchemaSteps::CreateVersion(old, 1);
        old.exec(QStringLiteral("INSERT INTO SL_Store (StoreName) VALUES ('老店')"));
        old.exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
    }
    DatabaseRestore::Run(t.db, backup, dir.filePath(QStringLiteral("safety")), Now);
    QCOMPARE(SchemaSteps::Version(t.db), SchemaSteps::Latest);
    QCOMPARE(t.value("SELECT COUNT(*) FROM SL_Store WHERE StoreName = '老店'").toInt(), 1);
    QVERIFY(!DatabaseBackup::Verify(t.db).has_value());
    // The backup file itself is left as it was.
    Database again(QStringLiteral("again"));
    again.openReadOnly(backup);
    QCOMPARE(SchemaSteps::Version(again), 1);
}

void TestDatabaseRestore::anotherProcessHoldingTheFile_data()
{
    QTest::addColumn<int>("holdMs");
    QTest::addColumn<bool>("restored");
    QTest::newRow("lets go within the wait") << 800 << true;
    QTest::newRow("holds it past the wait") << DatabaseRestore::WaitForOthersMs + 4000 << false;
}

void TestDatabaseRestore::anotherProcessHoldingTheFile()
{
    QFETCH(int, holdMs);
    QFETCH(bool, restored);
    TestDatabase t(TestDatabase::Content::Demo);
    QTemporaryDir dir;
    QVERIFY(DatabaseBackup::BackUp(t.db, dir.path(), QStringLiteral("backup.db")));
    const QString backup = dir.filePath(QStringLiteral("backup.db"));
    QProcess holder;
    QVERIFY(StartHolder(holder, t.file(), holdMs));
    const QStringList before = ContentsOf(t.file());
    try {
        DatabaseRestore::Run(t.db, backup, dir.filePath(QStringLiteral("safety")), Now);
        QVERIFY2(restored, "restored over a database another process holds");
    } catch (const DbError &e) {
        QVERIFY2(!restored, qPrintable(e.text()));
        QCOMPARE(e.text(), DatabaseRestore::InUseMessage());
        QCOMPARE(ContentsOf(t.file()), before);
    }
    QVERIFY(holder.waitForFinished(30000));
    QCOMPARE(holder.exitCode(), 0);
    // Sound either way, and the program's connection writes on.
    QCOMPARE(t.value("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
    QCOMPARE(t.value("SELECT COUNT(*) FROM SL_Store WHERE StoreName = '子进程'").toInt(),
             restored ? 0 : 1);
    Sell(t.db, QStringLiteral("AFTER"));
}

void TestDatabaseRestore::anotherConnectionOfThisProgram()
{
    // A grid's own connection is a connection like another till's: the
    // program closes its windows before a restore.
    TestDatabase t(TestDatabase::Content::Demo);
    QTemporaryDir dir;
    QVERIFY(DatabaseBackup::BackUp(t.db, dir.path(), QStringLiteral("backup.db")));
    Sell(t.db, QStringLiteral("NOW"));
    const QStringList before = ContentsOf(t.file());
    {
        ReadConnection grid(t.file(), false);
        QSqlQuery rows = grid.prepare(QStringLiteral("SELECT COUNT(*) FROM SL_Store"));
        ReadConnection::run(rows);
        QVERIFY(rows.next());
        rows.finish();
        QElapsedTimer waited;
        waited.start();
        QVERIFY_THROWS_EXCEPTION(DbError, DatabaseRestore::Run(t.db, dir.filePath("backup.db"),
                                                               dir.filePath("safety"), Now));
        QVERIFY(waited.elapsed() >= DatabaseRestore::WaitForOthersMs - 100);
        QCOMPARE(ContentsOf(t.file()), before);
    }
    DatabaseRestore::Run(t.db, dir.filePath("backup.db"), dir.filePath("safety"), Now);
    QCOMPARE(t.value("SELECT COUNT(*) FROM S_Sale WHERE FBillNo = 'NOW'").toInt(), 0);
}

void TestDatabaseRestore::failingSafetyCopyChangesNothing()
{
    TestDatabase t(TestDatabase::Content::Demo);
    QTemporaryDir dir;
    QVERIFY(DatabaseBackup::BackUp(t.db, dir.path(), QStringLiteral("backup.db")));
    Sell(t.db, QStringLiteral("NOW"));
    const QStringList before = ContentsOf(t.file());
    // The safety folder cannot be made: a file of that name is in the way.
    const QString blocked = WriteFile(dir.filePath(QStringLiteral("safety")), "x");
    try {
        DatabaseRestore::Run(t.db, dir.filePath("backup.db"), blocked, Now);
        QFAIL("restored without the copy of the database before it");
    } catch (const DbError &e) {
        QVERIFY2(e.text().contains(QStringLiteral("备份")), qPrintable(e.text()));
    }
    QCOMPARE(ContentsOf(t.file()), before);
    QCOMPARE(OtherFiles(t.folder()), QStringList());
    Sell(t.db, QStringLiteral("AFTER")); // the lock was let go
}

void TestDatabaseRestore::commandLineWithStaleJournal_data()
{
    QTest::addColumn<bool>("targetPresent");
    // A till killed with writes still in its journal: copying the backup
    // over the file would read that journal into it.
    QTest::newRow("database and its journal") << true;
    // The database file deleted, its journal left behind.
    QTest::newRow("only the journal") << false;
}

void TestDatabaseRestore::commandLineWithStaleJournal()
{
    QFETCH(bool, targetPresent);
    TestDatabase t(TestDatabase::Content::Demo);
    QTemporaryDir dir;
    QVERIFY(DatabaseBackup::BackUp(t.db, dir.path(), QStringLiteral("backup.db")));
    const QString backup = dir.filePath(QStringLiteral("backup.db"));
    const QStringList backedUp = ContentsOf(backup);
    Sell(t.db, QStringLiteral("AFTER-BACKUP"));
    t.db.close();

    QProcess killed;
    QVERIFY(StartHolder(killed, t.file(), -1));
    QVERIFY(killed.waitForFinished(30000));
    QVERIFY(QFileInfo(t.file() + "-wal").size() > 0);
    if (!targetPresent)
        QVERIFY(QFile::remove(t.file()));

    const QString kept =
        DatabaseRestore::RestoreFile(backup, t.file(), dir.filePath(QStringLiteral("safety")), Now);
    QCOMPARE(ContentsOf(t.file()), backedUp);
    t.db.open(t.file());
    QCOMPARE(FaultInjection::Snapshot(t.db, Contents), backedUp.mid(0, Contents.size()));
    QCOMPARE(t.value("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
    if (targetPresent) {
        // The database as it was, journal included, is in the safety copy.
        Database old(QStringLiteral("old"));
        old.openReadOnly(kept);
        QCOMPARE(old.scalar("SELECT COUNT(*) FROM SL_Store WHERE StoreName = '子进程'").toInt(), 1);
        QCOMPARE(old.scalar("SELECT COUNT(*) FROM S_Sale WHERE FBillNo = 'AFTER-BACKUP'").toInt(),
                 1);
    } else {
        QVERIFY(QFileInfo(kept + "-wal").size() > 0); // the journal moved aside, not lost
    }
}

void TestDatabaseRestore::commandLineMovesDamagedFileAside()
{
    TestDatabase t(TestDatabase::Content::Demo);
    QTemporaryDir dir;
    QVERIFY(DatabaseBackup::BackUp(t.db, dir.path(), QStringLiteral("backup.db")));
    const QString backup = dir.filePath(QStringLiteral("backup.db"));
    const QString target = dir.filePath(QStringLiteral("BNA_Member.dll"));
    const QByteArray garbage = QByteArray("not a database at all ").repeated(500);
    WriteFile(target, garbage);
    const QString kept = DatabaseRestore::RestoreFile(backup, target, dir.filePath("safety"), Now);
    QCOMPARE(kept, target + QStringLiteral(".damaged-20240306-183000"));
    QFile old(kept);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), garbage);
    QCOMPARE(ContentsOf(target), ContentsOf(backup));
}

void TestDatabaseRestore::commandLineRefusesFileInUse()
{
    TestDatabase t(TestDatabase::Content::Demo);
    QTemporaryDir dir;
    QVERIFY(DatabaseBackup::BackUp(t.db, dir.path(), QStringLiteral("backup.db")));
    Sell(t.db, QStringLiteral("IN-USE"));
    const QStringList before = ContentsOf(t.file());
    // The program (this test's connection) has the file open.
    try {
        DatabaseRestore::RestoreFile(dir.filePath("backup.db"), t.file(), dir.filePath("safety"),
                                     Now);
        QFAIL("restored over a database in use");
    } catch (const DbError &e) {
        QCOMPARE(e.text(), DatabaseRestore::InUseMessage());
    }
    QCOMPARE(ContentsOf(t.file()), before);
    Sell(t.db, QStringLiteral("STILL-WORKING"));
}

void TestDatabaseRestore::verifiedBackupSummary()
{
    TestDatabase t(TestDatabase::Content::Demo);
    QTemporaryDir dir;
    Sell(t.db, QStringLiteral("LATEST"));
    t.db.exec("UPDATE S_Sale SET SaleDate = '2024-03-06 21:15:00' WHERE FBillNo = 'LATEST'");
    QVERIFY(DatabaseBackup::BackUp(t.db, dir.path(), QStringLiteral("backup.db")));
    BackupSummary summary;
    QVERIFY(!DatabaseBackup::Verify(dir.filePath("backup.db"), &summary).has_value());
    QCOMPARE(summary.version, SchemaSteps::Latest);
    QCOMPARE(summary.members, t.value("SELECT COUNT(*) FROM User_Info").toLongLong());
    QCOMPARE(summary.sales, t.value("SELECT COUNT(*) FROM S_Sale").toLongLong());
    QCOMPARE(summary.latestSale, QStringLiteral("2024-03-06 21:15:00"));
    QVERIFY(summary.modified.isValid());
}

static int RunTests(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--hold") == 0)
        return Hold(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]).toInt());
    TestDatabaseRestore test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
MEMBERPOS_TEST_ENTRY(RunTests)

#include "tst_databaserestore.moc"
