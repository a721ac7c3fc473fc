/*
 * Builds the database behind each TestDatabase, either as a file made by DatabaseInitializer or,
 * when TestServer::Active(), as a server database. On the server, CreateDatabase builds one
 * template per content once per process, under a mutex. It then copies that template into a new
 * database for each fixture, named from the process id and a counter. The fixture's destructor
 * drops its copy, and the Templates singleton drops the templates through libpq when the process
 * ends. Every fixture uses the same fixed time for its clock and for creating the schema.
 */
#include "support/TestDatabase.h"

#include "tools/DatabaseInitializer.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QMutex>
#include <QSqlQuery>
#include <cstdlib>

#include <libpq-fe.h>

namespace
{
// The clock of every fixture and the time the schema and demo data are made with, so the dates in
// the data and on screen repeat from run to run.
const QDateTime FixedNow(QDate(2024, 3, 5), QTime(9, 7, 2));
} // namespace

namespace TestServer
{

bool Active()
{
    return qgetenv("MEMBERPOS_TEST_ENGINE") == "postgres";
}

QString ConnInfo(const QString &name)
{
    const QString server = QString::fromLocal8Bit(qgetenv("MEMBERPOS_TEST_PG_SERVER"));
    if (server.isEmpty())
        throw DbError(
            QStringLiteral("MEMBERPOS_TEST_PG_SERVER 没有设置：没有测试用的数据库服务器"));
    return server + QStringLiteral(" dbname=") +
           (name.isEmpty() ? QStringLiteral("postgres") : name);
}

namespace
{

// Runs one statement on the server's maintenance database.
void Administer(const QString &sql)
{
    Database admin(Database::UniqueName(QStringLiteral("test-admin")));
    admin.openForCreate(DatabaseTarget::Server(ConnInfo()));
    admin.exec(sql);
}

QString ProcessPrefix()
{
    // The process id keeps test processes that share one server apart: with pid 4242 the template
    // is mpt_4242_schema and the copies are mpt_4242_1, mpt_4242_2 and so on.
    return QStringLiteral("mpt_%1_").arg(QCoreApplication::applicationPid());
}

struct Templates {
    QMutex lock;
    QHash<int, QString> names; // content -> template database
    int next = 0;
    // Runs at the end of the process, when Qt's SQL drivers are gone:
    // through libpq itself.
    ~Templates()
    {
        // Empty when no server database was made, as in a file run; returning early avoids
        // ConnInfo, which throws when no server is named.
        if (names.isEmpty())
            return;
        PGconn *conn = PQconnectdb(ConnInfo().toUtf8().constData());
        if (PQstatus(conn) == CONNECTION_OK) {
            for (const QString &name : std::as_const(names)) {
                const QByteArray sql =
                    QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name).toUtf8();
                PQclear(PQexec(conn, sql.constData()));
            }
        }
        // Else the server of the run is thrown away as a whole.
        PQfinish(conn);
    }
};

Templates &TheTemplates()
{
    static Templates templates;
    return templates;
}

} // namespace

QString CreateDatabase(TestDatabase::Content content, const QDateTime &now)
{
    Templates &t = TheTemplates();
    QMutexLocker locked(&t.lock);
    const int key = int(content);
    // Only the first request for a content builds its template; the drop first removes a database
    // of the same name left by an earlier process that had the same pid.
    if (!t.names.contains(key)) {
        const QString name =
            ProcessPrefix() + (content == TestDatabase::Content::Demo ? QStringLiteral("demo")
                                                                      : QStringLiteral("schema"));
        Administer(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
        Administer(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' "
                                  "LC_COLLATE 'C.UTF-8' LC_CTYPE 'C.UTF-8'")
                       .arg(name));
        DatabaseInitializer::createServer(ConnInfo(name), content == TestDatabase::Content::Demo,
                                          false, now);
        t.names.insert(key, name);
    }
    // The counter is only raised under the lock, so two fixtures never get the same database name.
    const QString name = ProcessPrefix() + QString::number(++t.next);
    Administer(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name, t.names.value(key)));
    return ConnInfo(name);
}

void DropDatabase(const QString &connInfo)
{
    Administer(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)")
                   .arg(ConnInfoValue(connInfo, QStringLiteral("dbname"))));
}

} // namespace TestServer

TestDatabase::TestDatabase(Content content)
    : db(Database::UniqueName(QStringLiteral("test"))),
      clock(FixedNow), ctx{db, session, prompter, clock, files, urls}
{
    try {
        if (TestServer::Active()) {
            m_target = DatabaseTarget::Server(TestServer::CreateDatabase(content, FixedNow));
        } else {
            m_target = DatabaseTarget::File(file());
            DatabaseInitializer::createFile(file(), content == Content::Demo, false, FixedNow);
        }
        db.open(m_target);
        session.settings.load(db);
    } catch (const DbError &e) {
        // The fixture's failure is the test's: say why before it ends the test.
        qCritical("测试数据库无法建立：%s", qPrintable(e.text()));
        throw;
    }
}

TestDatabase::~TestDatabase()
{
    db.close();
    if (m_target.isServer()) {
        try {
            TestServer::DropDatabase(m_target.connInfo);
        } catch (const DbError &) {
            // Left for the end of the run, when the test server goes.
        }
    }
}

QString TestDatabase::file() const
{
    return QDir(m_dir.path()).filePath(QStringLiteral("BNA_Member.dll"));
}

void TestDatabase::loginAs(const QString &name, qint64 id, const QString &group)
{
    session.login.MyAdminName = name;
    session.login.MyAdminID = id;
    session.login.MyAdminGroup = group;
}

QVariant TestDatabase::value(const QString &sql, const QVariantList &binds)
{
    return db.scalar(sql, binds);
}

void GrowDatabase(Database &db, int megabytes)
{
    db.exec(QStringLiteral("CREATE TABLE Filler (x BLOB)"));
    // The recursive query yields megabytes * 256 rows of randomblob(4096): 10 megabytes gives 2560
    // blobs of 4 KiB each. The TRUNCATE checkpoint then moves the write-ahead log into the main
    // file.
    db.exec(QStringLiteral("INSERT INTO Filler (x) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                           "SELECT i + 1 FROM n WHERE i < ?) SELECT randomblob(4096) FROM n"),
            {megabytes * 256});
    db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}
