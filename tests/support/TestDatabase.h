#pragma once

#include "context/AppContext.h"
#include "support/FakePlatform.h"
#include "support/ScriptedPrompter.h"

#include <QTemporaryDir>
#include <memory>

// A fresh database made from the program's schema, with everything a
// window needs around it: session, scripted prompter, fixed clock (5 March
// 2024, 09:07:02) and fake file dialogs. The database is a file in a
// temporary folder, or, when the test runs on the test server
// (TestServer::Active()), a database of its own there, dropped at the end.
class TestDatabase
{
public:
    enum class Content { Schema, Demo };
    explicit TestDatabase(Content content = Content::Schema);
    ~TestDatabase();

    QString folder() const { return m_dir.path(); }
    // The database file (in folder()); on the test server, where no file
    // is, the name it would have.
    QString file() const;
    // What db is connected to: the file or the server database.
    DatabaseTarget target() const { return m_target; }
    bool onServer() const { return m_target.isServer(); }

    // Logs in as the seeded administrator (or as the given values).
    void loginAs(const QString &name = QStringLiteral("admin"), qint64 id = 1,
                 const QString &group = QStringLiteral("99"));

    // Convenience: first column of the first row of a query.
    QVariant value(const QString &sql, const QVariantList &binds = {});

    QTemporaryDir m_dir;
    DatabaseTarget m_target;
    Database db;
    Session session;
    ScriptedPrompter prompter;
    FixedClock clock;
    FakeFileDialogs files;
    FakeUrlOpener urls;
    AppContext ctx;
};

// The throwaway PostgreSQL server of the tests: a test run with
// MEMBERPOS_TEST_ENGINE=postgres makes its databases there, on the server
// that MEMBERPOS_TEST_PG_SERVER names (a libpq string of a superuser).
namespace TestServer
{
bool Active();
// The server's libpq string for the database `name` (its maintenance
// database when empty). Throws DbError when no server is named.
QString ConnInfo(const QString &name = QString());
// A new database with the schema (and the demo data), copied from a
// template made once per process. Returns its libpq string.
QString CreateDatabase(TestDatabase::Content content, const QDateTime &now);
// Drops a database CreateDatabase made, ending any connection to it.
void DropDatabase(const QString &connInfo);
} // namespace TestServer

// Makes the database about `megabytes` bigger (a table of random blobs), with
// everything checkpointed into the main file: a backup of it takes a while.
void GrowDatabase(Database &db, int megabytes);
