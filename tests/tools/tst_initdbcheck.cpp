// memberpos-initdb --check run as the shop runs it: a process on a database
// file (on the test server, on a server database: --postgres), its output
// and exit code; and the server database made by --postgres.

#include "data/Database.h"
#include "data/SchemaSteps.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"
#include "tools/DatabaseInitializer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Runs the database initialiser as its own process (the program named by MEMBERPOS_INITDB) and
// compares its exit code, standard output and standard error with what each row expects. Each test
// first builds a target: a file in a temporary folder made anew by init, or, when the test server
// is active, an empty server database from emptyServerDatabase. It may then change that target
// directly, and finally runs --check or --demo through initdb(). Named turns a target into the
// arguments the tool takes, so the same rows run against files and against the server. Every
// server database must be made through emptyServerDatabase, because cleanup drops only the ones
// recorded there.
class TestInitdbCheck : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void checks_data();
    void checks();
    void olderFileIsBroughtUpToDate();
    void serverDatabaseIsMadeOnce();
    void wrongArguments_data();
    void wrongArguments();

private:
    // The fields keep their defaults when the process does not end normally, so an exitCode of -1
    // never matches an expected 0, 1 or 2.
    struct Run {
        int exitCode = -1;
        QString out;
        QString err;
    };
    Run initdb(const QStringList &args);
    // A demo database file; `plant` runs on it behind the program's back.
    QString demoFile(const QString &plant = QString());
    // A new empty database on the test server (dropped after the test);
    // its libpq string.
    QString emptyServerDatabase();
    // The arguments that name `target` to memberpos-initdb.
    static QStringList Named(const DatabaseTarget &target);

    // Replaced in init before each test. demoFile and checks() both use the same file name inside
    // it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Connection strings of the server databases made during the current test; cleanup drops each
    // one.
    QStringList m_serverDatabases;
};

namespace
{
// Fixed clock handed to createFile, so the demo content does not depend on when the test runs.
const QDateTime Now(QDate(2024, 3, 5), QTime(9, 7, 2));
// Expected standard output of a check that finds no mismatch on the demo data. Its member and
// count-balance figures are those of the demo content.
const QString Agrees = QStringLiteral("账目核对无误：已核对8位会员、5个计次余额，"
                                      "储值、积分、消费和剩余次数与账户流水相符。\n");
} // namespace

void TestInitdbCheck::init()
{
    // Assigning the new pointer destroys the previous QTemporaryDir, so no file from one test
    // reaches the next.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestInitdbCheck::cleanup()
{
    // Drops every recorded database, including the one the missing row already dropped itself. A
    // DbError from any drop is swallowed so the remaining databases are still tried.
    for (const QString &connInfo : std::as_const(m_serverDatabases)) {
        try {
            TestServer::DropDatabase(connInfo);
        } catch (const DbError &) {
            // Left for the end of the run, when the test server goes.
        }
    }
    // Cleared so the next test does not try to drop these names again.
    m_serverDatabases.clear();
}

QString TestInitdbCheck::emptyServerDatabase()
{
    // The counter lives for the whole process and, together with the pid, keeps the names apart:
    // the third call in process 4242 gives mps_initdb_4242_3.
    static int made = 0;
    const QString name =
        QStringLiteral("mps_initdb_%1_%2").arg(QCoreApplication::applicationPid()).arg(++made);
    Database admin(Database::UniqueName(QStringLiteral("initdb-admin")));
    admin.openForCreate(DatabaseTarget::Server(TestServer::ConnInfo()));
    // Dropping first removes any leftover with the same name, so CREATE DATABASE cannot fail
    // because the name is taken.
    admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
    // Built from template0 with a fixed encoding and collation, so the new database is empty and
    // sorts the same whatever the server's defaults are.
    admin.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' "
                              "LC_COLLATE 'C.UTF-8' LC_CTYPE 'C.UTF-8'")
                   .arg(name));
    // Recorded before the test uses it, so cleanup drops it even when a later check fails.
    m_serverDatabases << TestServer::ConnInfo(name);
    return m_serverDatabases.last();
}

QStringList TestInitdbCheck::Named(const DatabaseTarget &target)
{
    // A server target becomes --postgres followed by its libpq string; a file target becomes just
    // its path.
    if (target.isServer())
        return {QStringLiteral("--postgres"), target.connInfo};
    return {target.file};
}

TestInitdbCheck::Run TestInitdbCheck::initdb(const QStringList &args)
{
    QProcess p;
    // If the variable is empty or names no program, start fails, waitForFinished returns false,
    // and the default Run comes back.
    p.start(qEnvironmentVariable("MEMBERPOS_INITDB"), args);
    Run r;
    // A timeout after 60000 ms or a crash leaves exitCode at -1 and both outputs empty.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.exitCode = p.exitCode();
    // Both streams are read only after the process has ended and are decoded as UTF-8, so the
    // Chinese messages compare exactly.
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QString TestInitdbCheck::demoFile(const QString &plant)
{
    // This is the same path that checks() uses for its default file target, so --check runs on
    // this demo file.
    const QString path = m_dir->filePath(QStringLiteral("BNA_Member.dll"));
    // Made with the initialiser's own code inside this process; for the file rows, only --check
    // runs as a separate process.
    DatabaseInitializer::createFile(path, true, false, Now);
    // db belongs to this block and goes out of scope before the path is handed to the check.
    if (!plant.isEmpty()) {
        Database db(QStringLiteral("plant"));
        db.open(path);
        db.exec(plant);
    }
    return path;
}

void TestInitdbCheck::checks_data()
{
    // The kind decides how checks() prepares the target. Any kind other than demo and missing
    // creates a file, and only text writes into it.
    QTest::addColumn<QString>("file"); // demo, demo+plant, missing, text
    QTest::addColumn<QString>("plant");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    // Every %1 takes the target's shown name. An expectation that does not end in a newline is
    // only a prefix of the real standard error.
    QTest::addColumn<QString>("err"); // %1: the file
    QTest::newRow("clean") << "demo"
                           << "" << 0 << Agrees << "";
    // Changing only the stored value leaves the ledger total at 500, so the check reports one
    // mismatch and exits with 1.
    QTest::newRow("stored value changed behind the program's back")
        << "demo"
        << "UPDATE User_Info SET User_ChuZhi = 480 WHERE User_Card = '1001'" << 1
        << "会员1001（序号1）王建国：储值 账面为480，流水合计为500\n"
           "账目核对发现1处不符（已核对8位会员、5个计次余额）。\n"
        << "";
    // Removing the ledger rows of service card S004 leaves that count balance at 4 on the books
    // against a ledger total of 0.
    QTest::newRow("a ledger row deleted")
        << "demo"
        << "DELETE FROM TblMemberLedger WHERE FServiceID = "
           "(SELECT FID FROM TblServiceInfo WHERE FServiceCard = 'S004')"
        << 1
        << "会员1008（序号8）黄磊：计次「旧卡项目」剩余次数 账面为4，流水合计为0\n"
           "账目核对发现1处不符（已核对8位会员、5个计次余额）。\n"
        << "";
    QTest::newRow("missing file") << "missing"
                                  << "" << 1 << ""
                                  << "无法核对 %1：数据库文件不存在：%1\n";
    // No newline at the end: what follows the file name is SQLite's own reason, which is checked
    // only as a prefix.
    QTest::newRow("not a database") << "text"
                                    << "" << 1 << ""
                                    << "无法核对 %1：";
    // The empty kind opens the file for writing and writes nothing, which leaves a zero-byte file.
    QTest::newRow("an empty file is no database of ours") << "empty"
                                                          << "" << 1 << ""
                                                          << "无法核对 %1：不是本程序的数据库\n";
}

void TestInitdbCheck::checks()
{
    QFETCH(QString, file);
    QFETCH(QString, plant);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    // When the server is active, every row runs against a server database instead of a file, and
    // the expectations are adjusted below.
    const bool server = TestServer::Active();
    DatabaseTarget target = DatabaseTarget::File(m_dir->filePath(QStringLiteral("BNA_Member.dll")));
    if (server) {
        // The server's forms: a demo database made by the initialiser
        // itself, an empty database, one that is not there.
        if (file == QLatin1String("text"))
            QSKIP("a file that is no database: the server keeps no files");
        // Every server row starts from a new empty database. For the empty kind it stays empty,
        // and the check refuses it as no database of its own.
        target = DatabaseTarget::Server(emptyServerDatabase());
        if (file == QLatin1String("demo")) {
            // The tool makes the demo itself. The first two space-separated words of its output
            // must announce the new database by its display name.
            const Run made = initdb(Named(target) << QStringLiteral("--demo"));
            QCOMPARE(made.exitCode, 0);
            QCOMPARE(made.out.section(QLatin1Char(' '), 0, 1),
                     QStringLiteral("已创建数据库 ") + target.displayName());
            // The plant runs on its own connection after the tool has finished.
            if (!plant.isEmpty()) {
                Database db(QStringLiteral("plant"));
                db.open(target);
                db.exec(plant);
            }
        } else if (file == QLatin1String("missing")) {
            // Dropped right after being made, so the check meets a database that is not there.
            // cleanup still tries this name again and swallows the error.
            TestServer::DropDatabase(target.connInfo);
            // A database that is not there is the server's refusal to connect.
            err = QStringLiteral("无法核对 %1：") + DbError::ServerLostMessage();
        }
    } else if (file == QLatin1String("demo")) {
        // demoFile returns the same path again, with the plant already applied.
        target.file = demoFile(plant);
    } else if (file != QLatin1String("missing")) {
        QFile f(target.file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        if (file == QLatin1String("text"))
            f.write("这不是数据库，只是一段文字。这不是数据库，只是一段文字。\n");
    }
    // --check comes first, then the target in the tool's own argument form.
    const Run r = initdb(QStringList{QStringLiteral("--check")} + Named(target));
    QCOMPARE(r.exitCode, exitCode);
    QCOMPARE(r.out, out);
    // The file path uses native separators, the same form the tool's messages use.
    const QString shown = server ? target.displayName() : QDir::toNativeSeparators(target.file);
    // An empty expectation stays empty. Otherwise every %1 becomes the shown name; the missing
    // message uses it twice.
    const QString reason = err.isEmpty() ? err : err.arg(shown);
    // A file SQLite cannot read: the reason is SQLite's own, after the file name.
    if (reason.endsWith(QLatin1Char('\n')) || reason.isEmpty())
        QCOMPARE(r.err, reason);
    else
        QVERIFY2(r.err.startsWith(reason) && r.err.size() > reason.size() + 1, qPrintable(r.err));
    // A database that is not there is not made.
    if (server) {
        // A separate admin connection looks up the name in pg_database. The check must neither
        // create a missing database nor remove an existing one.
        Database admin(QStringLiteral("look"));
        admin.openForCreate(DatabaseTarget::Server(TestServer::ConnInfo()));
        // The database name is taken from the dbname field of the target's connection string.
        QCOMPARE(admin
                     .scalar(QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = ?"),
                             {ConnInfoValue(target.connInfo, QStringLiteral("dbname"))})
                     .toInt(),
                 file != QLatin1String("missing") ? 1 : 0);
    } else {
        // The check must not create a missing file, and every other kind must still exist
        // afterwards.
        QCOMPARE(QFile::exists(target.file), file != QLatin1String("missing"));
    }
}

void TestInitdbCheck::olderFileIsBroughtUpToDate()
{
    // A database of the version before the ledger: opening it as the program
    // does writes the opening rows, and the accounts agree.
    const DatabaseTarget target = TestServer::Active()
                                      ? DatabaseTarget::Server(emptyServerDatabase())
                                      : DatabaseTarget::File(m_dir->filePath("old.dll"));
    {
        // db is scoped to this block and goes out of scope before the tool opens the same target.
        Database db(QStringLiteral("old"));
        db.openForCreate(target);
        // Builds the schema as it stood at version 5 and inserts one member with a balance of
        // 150.5 and 30 points, without any ledger rows.
        SchemaSteps::CreateVersion(db, 5);
        db.exec(QStringLiteral("INSERT INTO User_Info (User_Card, User_Name, User_ChuZhi, "
                               "User_Num) VALUES ('2001', '周敏', 150.5, 30)"));
    }
    // Opening the database as the program does upgrades it and writes the opening ledger rows. The
    // check then finds one member and no count balances, and they agree.
    const Run r = initdb(QStringList{QStringLiteral("--check")} + Named(target));
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QStringLiteral("账目核对无误：已核对1位会员、0个计次余额，"
                                   "储值、积分、消费和剩余次数与账户流水相符。\n"));
    Database db(QStringLiteral("after"));
    db.open(target);
    QCOMPARE(SchemaSteps::Version(db), SchemaSteps::Latest);
    // The ledger row read back carries the member's balance of 150.5 as its amount after.
    QCOMPARE(db.scalar(QStringLiteral("SELECT FMoneyAfter FROM TblMemberLedger")).toDouble(),
             150.5);
}

void TestInitdbCheck::serverDatabaseIsMadeOnce()
{
    if (!TestServer::Active())
        QSKIP("needs the test server (MEMBERPOS_TEST_ENGINE=postgres)");
    const DatabaseTarget target = DatabaseTarget::Server(emptyServerDatabase());
    // On the server, --demo fills the empty database, and nothing may appear on standard error.
    const Run made = initdb(Named(target) << QStringLiteral("--demo"));
    QCOMPARE(made.exitCode, 0);
    QCOMPARE(made.err, QString());
    Database db(QStringLiteral("made"));
    db.open(target);
    QCOMPARE(SchemaSteps::Version(db), SchemaSteps::Latest);
    const int members = db.scalar(QStringLiteral("SELECT COUNT(*) FROM User_Info")).toInt();
    // Eight members, the same demo count that the clean check reports.
    QCOMPARE(members, 8);
    // New rows take ids after the demo's.
    QVERIFY(db.insert(QStringLiteral("INSERT INTO User_Info (User_Card, User_Name) "
                                     "VALUES ('9001', '新会员')")) > members);
    // Closed before the tool runs again; reopened below to count the rows.
    db.close();
    // A database that holds tables is refused, and kept as it is.
    const Run again = initdb(Named(target) << QStringLiteral("--demo"));
    // Exit code 1 with nothing on standard output: a database that already holds tables is
    // refused.
    QCOMPARE(again.exitCode, 1);
    QCOMPARE(again.out, QString());
    QCOMPARE(
        again.err,
        QStringLiteral("服务器上的数据库[%1]不是空的，不会覆盖。\n").arg(target.displayName()));
    db.open(target);
    // Nine rows, the demo's eight plus the one added here, show that the refused run left
    // everything in place.
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM User_Info")).toInt(), members + 1);
}

void TestInitdbCheck::wrongArguments_data()
{
    // Each row breaks the usage in one way, and all of them expect exit code 2 together with the
    // usage text.
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no file") << QStringList{"--check"};
    QTest::newRow("two files") << QStringList{"--check", "a.dll", "b.dll"};
    // FILE becomes a real demo file, so only the combination of arguments is wrong.
    QTest::newRow("with --demo") << QStringList{"--check", "--demo", "FILE"};
    QTest::newRow("with --restore") << QStringList{"--check", "--restore", "a.dll", "b.dll"};
    QTest::newRow("unknown option") << QStringList{"--check", "--quick", "FILE"};
    QTest::newRow("a server and a file")
        << QStringList{"--check", "--postgres", "dbname=x", "FILE"};
    QTest::newRow("--postgres without its string") << QStringList{"--check", "--postgres"};
    // Rows without --check must be refused as usage errors too.
    QTest::newRow("--postgres twice")
        << QStringList{"--postgres", "dbname=x", "--postgres", "dbname=y"};
    QTest::newRow("host demo on a server") << QStringList{"--host-demo", "--postgres", "dbname=x"};
    QTest::newRow("restore on a server")
        << QStringList{"--restore", "a.dll", "--postgres", "dbname=x"};
}

void TestInitdbCheck::wrongArguments()
{
    QFETCH(QStringList, args);
    // Every FILE becomes the path of a fresh demo file, so a refusal cannot come from a missing
    // file.
    args.replaceInStrings(QStringLiteral("FILE"), demoFile());
    const Run r = initdb(args);
    // 2 marks a usage error, distinct from the 1 of a check that fails or cannot run.
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.out, QString());
    // Standard error must show both usage forms of --check, the one for a file and the one for a
    // server.
    QVERIFY2(r.err.contains(QStringLiteral("memberpos-initdb --check 文件")), qPrintable(r.err));
    QVERIFY2(r.err.contains(QStringLiteral("memberpos-initdb --check --postgres")),
             qPrintable(r.err));
    // Nothing was made or restored.
    QVERIFY(!QFile::exists(QStringLiteral("a.dll")) && !QFile::exists(QStringLiteral("b.dll")));
}

MEMBERPOS_TEST_MAIN(TestInitdbCheck)
#include "tst_initdbcheck.moc"
