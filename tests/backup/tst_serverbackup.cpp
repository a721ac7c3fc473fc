// Backups of a database on a PostgreSQL server: pg_dump into a file of the
// chosen folder, pg_restore only into an empty database, the automatic
// daily backup of a server, the password kept off the tools' command line,
// and what the operator reads when the tools are missing. Runs on the test
// server that MEMBERPOS_TEST_PG_SERVER names (./test.sh starts one).

#include "backup/AutoBackup.h"
#include "backup/ServerBackup.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

const QDateTime Now(QDate(2024, 3, 5), QTime(9, 7, 2));

bool HaveServer()
{
    return !qEnvironmentVariableIsEmpty("MEMBERPOS_TEST_PG_SERVER");
}

// Runs one statement on the test server's maintenance database.
void Administer(const QString &sql)
{
    Database admin(Database::UniqueName(QStringLiteral("test-admin")));
    admin.openForCreate(DatabaseTarget::Server(TestServer::ConnInfo()));
    admin.exec(sql);
}

// A database of the test server, made empty or from the demo shop, dropped
// at the end.
struct ServerDatabase {
    QString connInfo;
    explicit ServerDatabase(bool demo)
    {
        if (demo) {
            connInfo = TestServer::CreateDatabase(TestDatabase::Content::Demo, Now);
            return;
        }
        static int n = 0;
        const QString name =
            QStringLiteral("mpt_%1_empty%2").arg(QCoreApplication::applicationPid()).arg(++n);
        Administer(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0").arg(name));
        connInfo = TestServer::ConnInfo(name);
    }
    ~ServerDatabase()
    {
        try {
            TestServer::DropDatabase(connInfo);
        } catch (const DbError &) {
        }
    }
    QString name() const { return ConnInfoValue(connInfo, QStringLiteral("dbname")); }
};

// What a sound restore must hold exactly as the database did: the rows of
// the main tables and the members' cards, names and balances.
QStringList Picture(const QString &connInfo)
{
    Database db(Database::UniqueName(QStringLiteral("test-picture")));
    db.openForCreate(DatabaseTarget::Server(connInfo));
    QStringList out;
    for (const char *table : {"User_Info", "S_Sale", "S_SaleDetail", "DataSeting", "admin",
                              "SL_Store", "Pro2", "TblAddMoney"}) {
        out << QString::fromLatin1(table) + '=' +
                   db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toString();
    }
    QSqlQuery q =
        db.exec("SELECT User_Card, User_Name, User_ChuZhi FROM User_Info ORDER BY User_ID");
    while (q.next())
        out << q.value(0).toString() + ':' + q.value(1).toString() + ':' + q.value(2).toString();
    return out;
}

QByteArray Head(const QString &path, int n)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(n) : QByteArray();
}

} // namespace

class TestServerBackup : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void passwordStaysOffTheCommandLine_data();
    void passwordStaysOffTheCommandLine();
    void dumpAndRestoreIntoAnEmptyDatabase();
    void restoreRefusesADatabaseWithTables();
    void failedDumpLeavesTheOlderBackup();
    void missingToolsAreNamed();
    void automaticBackupOfAServer();
};

void TestServerBackup::init()
{
    const QByteArray function = QTest::currentTestFunction();
    if (function != "passwordStaysOffTheCommandLine" && function != "missingToolsAreNamed" &&
        !HaveServer())
        QSKIP("No test server: MEMBERPOS_TEST_PG_SERVER is not set (./test.sh starts one).");
}

void TestServerBackup::passwordStaysOffTheCommandLine_data()
{
    QTest::addColumn<QString>("connInfo");
    QTest::addColumn<QString>("password");
    QTest::newRow("none") << "host=db dbname=shop user=pos"
                          << "";
    QTest::newRow("plain") << "host=db dbname=shop user=pos password=secret"
                           << "secret";
    QTest::newRow("quoted, blanks and quotes") << "host=db password='it\\'s a \\\\ pw' dbname=shop"
                                               << "it's a \\ pw";
    QTest::newRow("made by ConnInfoOf")
        << ConnInfoOf("db one", 5433, "shop's", "o'neil", "p w=x;'\\") << "p w=x;'\\";
}

void TestServerBackup::passwordStaysOffTheCommandLine()
{
    QFETCH(QString, connInfo);
    QFETCH(QString, password);
    const ServerBackup::Credentials c = ServerBackup::SplitPassword(connInfo);
    QCOMPARE(c.password, password);
    QCOMPARE(ConnInfoValue(c.connInfo, "password"), QString());
    if (!password.isEmpty())
        QVERIFY(!c.connInfo.contains(password));
    // Everything else stays exactly.
    for (const char *key : {"host", "port", "dbname", "user"})
        QCOMPARE(ConnInfoValue(c.connInfo, key), ConnInfoValue(connInfo, key));
    // Another database on the same server, with the same user and password.
    const QString other = ServerBackup::WithDatabase(connInfo, "new shop");
    QCOMPARE(ConnInfoValue(other, "dbname"), QString("new shop"));
    QCOMPARE(ConnInfoValue(other, "password"), password);
    QCOMPARE(ConnInfoValue(other, "host"), ConnInfoValue(connInfo, "host"));
}

void TestServerBackup::dumpAndRestoreIntoAnEmptyDatabase()
{
    ServerDatabase source(true);
    QTemporaryDir folder;
    const QString name = ServerBackup::DefaultFileName(Now);
    QCOMPARE(name, QString("202435090702.dump"));
    QString why;
    QVERIFY2(ServerBackup::Dump(source.connInfo, folder.path(), name, &why), qPrintable(why));
    const QString file = folder.filePath(name);
    // pg_dump's custom format, and no temporary file left beside it.
    QCOMPARE(Head(file, 5), QByteArray("PGDMP"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});

    ServerDatabase empty(false);
    QVERIFY(ServerBackup::IsEmpty(empty.connInfo));
    QVERIFY2(ServerBackup::Restore(file, empty.connInfo, &why), qPrintable(why));
    QVERIFY(!ServerBackup::IsEmpty(empty.connInfo));
    const QStringList restored = Picture(empty.connInfo);
    QCOMPARE(restored, Picture(source.connInfo));
    QVERIFY(restored.size() > 8); // the demo's members are there

    // The restored database is one the program opens and works on.
    Database db(Database::UniqueName("test-restored"));
    db.open(DatabaseTarget::Server(empty.connInfo));
    const qint64 id = db.insert("INSERT INTO SL_Store (StoreName, StoreShow) VALUES (?, '1')",
                                {QStringLiteral("恢复后的门店")});
    QVERIFY(id > 0);
}

void TestServerBackup::restoreRefusesADatabaseWithTables()
{
    ServerDatabase source(true);
    QTemporaryDir folder;
    QString why;
    QVERIFY2(ServerBackup::Dump(source.connInfo, folder.path(), "a.dump", &why), qPrintable(why));
    const QStringList before = Picture(source.connInfo);
    // Into the database itself.
    QVERIFY(!ServerBackup::IsEmpty(source.connInfo));
    QVERIFY(!ServerBackup::Restore(folder.filePath("a.dump"), source.connInfo, &why));
    QCOMPARE(why, ServerBackup::NotEmptyMessage(source.name()));
    QVERIFY(why.contains(source.name()));
    QCOMPARE(Picture(source.connInfo), before);

    // Into a database holding one table of someone else's.
    ServerDatabase other(false);
    {
        Database db(Database::UniqueName("test-other"));
        db.openForCreate(DatabaseTarget::Server(other.connInfo));
        db.exec("CREATE TABLE notes (id integer PRIMARY KEY, body text)");
        db.exec("INSERT INTO notes VALUES (1, 'keep')");
    }
    QVERIFY(!ServerBackup::Restore(folder.filePath("a.dump"), other.connInfo, &why));
    QCOMPARE(why, ServerBackup::NotEmptyMessage(other.name()));
    {
        Database db(Database::UniqueName("test-other"));
        db.openForCreate(DatabaseTarget::Server(other.connInfo));
        QCOMPARE(db.scalar("SELECT body FROM notes").toString(), QString("keep"));
        QVERIFY(db.handle().tables().size() == 1);
    }

    // A file that is no backup leaves an empty database empty.
    ServerDatabase empty(false);
    QFile junk(folder.filePath("junk.dump"));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("PGDMP but not really");
    junk.close();
    QVERIFY(!ServerBackup::Restore(junk.fileName(), empty.connInfo, &why));
    QVERIFY2(why.contains("pg_restore"), qPrintable(why));
    QVERIFY(ServerBackup::IsEmpty(empty.connInfo));
    // A server that cannot be reached.
    QVERIFY(!ServerBackup::Restore(folder.filePath("a.dump"),
                                   "host=127.0.0.1 port=1 dbname=none connect_timeout=2", &why));
    QVERIFY2(why.contains(DbError::ServerLostMessage()), qPrintable(why));
}

void TestServerBackup::failedDumpLeavesTheOlderBackup()
{
    QTemporaryDir folder;
    const QString file = folder.filePath("202435090702.dump");
    QFile older(file);
    QVERIFY(older.open(QIODevice::WriteOnly));
    older.write("an older backup");
    older.close();
    QString why;
    QVERIFY(!ServerBackup::Dump(TestServer::ConnInfo("no_such_database_here"), folder.path(),
                                "202435090702.dump", &why));
    QVERIFY2(why.contains("pg_dump") && why.contains("no_such_database_here"), qPrintable(why));
    QCOMPARE(Head(file, 100), QByteArray("an older backup"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    // A folder that is not there.
    QVERIFY(!ServerBackup::Dump(TestServer::ConnInfo(), folder.filePath("gone"), "x.dump", &why));
    QCOMPARE(why, QString("文件夹不存在"));
}

void TestServerBackup::missingToolsAreNamed()
{
    QTemporaryDir noTools;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(noTools.path()));
    QString dumpWhy, restoreWhy;
    const QString found = ServerBackup::FindTool("pg_dump");
    const bool dumped =
        ServerBackup::Dump("host=127.0.0.1 port=1 dbname=x", noTools.path(), "a.dump", &dumpWhy);
    const QString file = noTools.filePath("b.dump");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    const bool restored =
        ServerBackup::Restore(file, "host=127.0.0.1 port=1 dbname=x", &restoreWhy);
    qputenv("PATH", path);
    QVERIFY(found.isEmpty());
    QVERIFY(!dumped);
    QCOMPARE(dumpWhy, ServerBackup::MissingToolMessage("pg_dump"));
    QVERIFY(dumpWhy.contains("postgresql-client"));
    QVERIFY(!restored);
    QCOMPARE(restoreWhy, ServerBackup::MissingToolMessage("pg_restore"));
    QCOMPARE(QDir(noTools.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"b.dump"});
}

void TestServerBackup::automaticBackupOfAServer()
{
    ServerDatabase source(true);
    const DatabaseTarget target = DatabaseTarget::Server(source.connInfo);
    QTemporaryDir base;
    const QString folder = base.filePath("backup");
    // A file backup of the same day is no backup of the server's.
    QVERIFY(QDir().mkpath(folder));
    QFile fileCopy(QDir(folder).filePath(AutoBackup::FileName(Now)));
    QVERIFY(fileCopy.open(QIODevice::WriteOnly));
    fileCopy.close();
    QVERIFY(AutoBackup::IsDue(folder, Now.date(), AutoBackup::Kind::Server));
    QVERIFY(!AutoBackup::IsDue(folder, Now.date(), AutoBackup::Kind::File));

    QStringList made;
    for (int day = 0; day < 4; ++day) {
        const AutoBackup::Outcome outcome = AutoBackup::Run(target, folder, 2, Now.addDays(day));
        QVERIFY2(outcome.ok, qPrintable(outcome.why));
        QCOMPARE(outcome.file, QDir(folder).filePath(
                                   AutoBackup::FileName(Now.addDays(day)).replace(".db", ".dump")));
        QCOMPARE(Head(outcome.file, 5), QByteArray("PGDMP"));
        made << QFileInfo(outcome.file).fileName();
    }
    QVERIFY(!AutoBackup::IsDue(folder, Now.addDays(3).date(), AutoBackup::Kind::Server));
    // The newest two are kept; the file copy is not touched.
    QCOMPARE(AutoBackup::Backups(folder, AutoBackup::Kind::Server), made.mid(2));
    QVERIFY(fileCopy.exists());
    QCOMPARE(AutoBackup::Backups(folder, AutoBackup::Kind::File),
             QStringList{AutoBackup::FileName(Now)});

    // A failure leaves nothing behind and removes nothing.
    const AutoBackup::Outcome failed =
        AutoBackup::Run(DatabaseTarget::Server(TestServer::ConnInfo("no_such_database_here")),
                        folder, 1, Now.addDays(5));
    QVERIFY(!failed.ok);
    QVERIFY(!failed.why.isEmpty());
    QCOMPARE(AutoBackup::Backups(folder, AutoBackup::Kind::Server), made.mid(2));
    // On a server the default folder is beside the working folder.
    QCOMPARE(AutoBackup::Folder(QString(), QString()), QDir::current().filePath("backup"));
}

MEMBERPOS_TEST_GUILESS_MAIN(TestServerBackup)
#include "tst_serverbackup.moc"
