#pragma once

#include "data/DatabaseTarget.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <stdexcept>
#include <utility>

struct sqlite3;

// A statement that failed. The text is what the operator sees in the error box.
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &text);
    // The error of a failed statement; a database another program keeps
    // locked past the busy timeout gives the Chinese busy message.
    explicit DbError(const QSqlError &error);
    QString text() const { return m_text; }
    // What the operator reads when another till holds the database too long.
    static QString BusyMessage();
    static bool IsBusy(const QSqlError &error);
    // What the operator reads when the database server cannot be reached.
    static QString ServerLostMessage();
    // True when the connection to the server broke (or never came up).
    static bool IsConnectionLost(const QSqlError &error);

private:
    QString m_text;
};

// The program's one connection to its database: the SQLite file of one PC
// or a PostgreSQL server shared by several tills. Every statement takes its
// values as bound parameters; failures throw DbError. What only one engine
// understands is asked through isServer() here in data/.
class Database
{
public:
    static constexpr const char *FileName = "BNA_Member.dll";
    // How long a statement waits for another connection's write lock.
    static constexpr int BusyTimeoutMs = 5000;

    // `connectionName` must be unique per open Database in the process.
    explicit Database(const QString &connectionName = QStringLiteral("memberpos"));
    // A connection name no other connection of the process uses: `prefix`
    // and a number (for connections of their own, on any thread).
    static QString UniqueName(const QString &prefix);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens an existing database file; a missing file is an error, never created.
    void open(const QString &path);
    // Opens the file or the server and brings its schema up to date. A
    // server that cannot be reached is an error; nothing falls back to a file.
    void open(const DatabaseTarget &target);
    // Opens (creating when needed) a file; for the database initialiser only.
    void openForCreate(const QString &path);
    // Opens a file or a server database as it is, without bringing its
    // schema up to date; for the database initialiser only.
    void openForCreate(const DatabaseTarget &target);
    // Opens another program's database file only to read it: no file is
    // created and none of our connection settings are applied.
    void openReadOnly(const QString &path);
    void close();
    bool isOpen() const;
    // The database file; empty on a server.
    QString path() const { return m_target.isServer() ? QString() : m_target.file; }
    const DatabaseTarget &target() const { return m_target; }
    bool isServer() const { return m_target.isServer(); }
    QSqlDatabase handle() const;
    QString connectionName() const { return m_name; }
    // True for a file opened with openReadOnly().
    bool isReadOnly() const { return m_readOnly; }
    // How long a statement waits for another connection's write lock.
    void setBusyTimeout(int milliseconds);
    // On a server: the connection broke (the next statement outside a
    // transaction opens a new one). Always false on a file.
    bool connectionBroken() const;

    // Runs one statement with positional (?) parameters and returns the
    // active query, positioned before the first row. Grids that scroll back
    // and forth ask for a query that is not forward-only.
    QSqlQuery exec(const QString &sql, const QVariantList &binds = {}, bool forwardOnly = true);
    // First column of the first row, or `fallback` when there is no row.
    QVariant scalar(const QString &sql, const QVariantList &binds = {},
                    const QVariant &fallback = QVariant());
    // Runs an INSERT INTO <table> and returns the new row's id (the
    // table's key on a server); 0 when it inserted no row (INSERT ... SELECT).
    qint64 insert(const QString &sql, const QVariantList &binds = {});
    // The id of the row this connection inserted last into `table` (whose
    // key column is `key`), for writes made by others than insert() (Qt's
    // table models): last_insert_rowid() on a file, the key's identity
    // sequence's current value for this session on a server.
    qint64 lastInsertedId(const QString &table, const QString &key);
    // Runs a statement and returns the number of rows it changed.
    int update(const QString &sql, const QVariantList &binds = {});
    // Runs a script of statements separated by ';' (no parameters).
    void execScript(const QString &script);

    // Prepares and runs a statement on `handle`. Throws DbError.
    static QSqlQuery Run(QSqlDatabase handle, const QString &sql, const QVariantList &binds,
                         bool forwardOnly);

    // The key id every write transaction on a server locks first, so that
    // operations run one at a time as on a file (BEGIN IMMEDIATE).
    static constexpr qint64 WriteLockKey = 20241105;

private:
    friend class Transaction;
    void connect(const QString &path, const QString &options);
    void connectServer(const QString &connInfo);
    void applyPragmas();
    // On a server: a connection that broke is opened again, outside a
    // transaction, so the till works again once the server is back.
    void reconnectIfLost();
    QString primaryKeyOf(const QString &table);

    QString m_name;
    DatabaseTarget m_target;
    QHash<QString, QString> m_keys; // table -> key column, on a server
    bool m_readOnly = false;
    int m_transactionDepth = 0;
    // An inner guard ended without commit: the whole operation must fail.
    bool m_innerAbandoned = false;
};

// Opens a Qt SQL connection to a PostgreSQL server with the settings every
// connection of the program uses (exact numbers, the busy timeout). Throws
// DbError with the server-lost message.
QSqlDatabase OpenServerConnection(const QString &name, const QString &connInfo);
// The session settings of every server connection, set again after a
// connection was made anew.
void SetUpServerSession(QSqlDatabase db);

// `sql` with its positional ? parameters written as PostgreSQL's $1, $2, ...
// (a ? inside a quoted text or name is left alone).
QString NumberedPlaceholders(const QString &sql);

// SQLite's own handle of an open Qt SQL connection (or of its driver), for
// what only SQLite's interface does (reading rows in pieces, the online
// backup). Throws DbError.
sqlite3 *SqliteHandle(const QSqlDatabase &connection);
sqlite3 *SqliteHandle(const QSqlDriver *driver);

// A connection of its own that only reads, for one grid that fetches its
// rows as it scrolls. A select left half read there holds back only this
// connection's view of the file: the program's connection keeps writing
// after another till has written, and other grids see fresh rows.
class ReadConnection
{
public:
    // Opens `path`; `readOnlyFile` for a file the program must never write
    // to (another program's database).
    ReadConnection(const QString &path, bool readOnlyFile);
    // Opens the same file or server as `db`.
    explicit ReadConnection(const Database &db);
    ~ReadConnection();
    ReadConnection(const ReadConnection &) = delete;
    ReadConnection &operator=(const ReadConnection &) = delete;

    QString path() const { return m_target.file; }
    const DatabaseTarget &target() const { return m_target; }
    bool isServer() const { return m_target.isServer(); }
    // Whether this connection reads what `db` is connected to and can
    // still be used (a server connection that broke cannot).
    bool reads(const Database &db) const;
    // The Qt SQL connection name (QSqlDatabase::database(name())).
    QString name() const { return m_name; }
    // A scrollable select, prepared with its values bound but not run yet
    // (it reads nothing and holds no view of the file). Throws DbError.
    QSqlQuery prepare(const QString &sql, const QVariantList &binds = {});
    // Runs a prepared select. Throws DbError.
    static void run(QSqlQuery &query);
    // On a server connection the server dropped (restarted, a network
    // break since the last select): connects again and returns true, so a
    // select that failed on it may be asked once more. Throws DbError when
    // the server still cannot be reached.
    bool reconnectIfLost();

private:
    void openFile();

    QString m_name;
    DatabaseTarget m_target;
    bool m_readOnlyFile = false;
};

// One user operation's writes: begun on construction with BEGIN IMMEDIATE
// (on a server: BEGIN and the program's one advisory write lock), so the
// write lock is taken before the first read and another till waits for it
// instead of failing part-way; rolled back on destruction unless
// commit() was called. Nested guards join the outer one; an inner guard
// that ends without commit() (a step that returned early or threw) makes
// the outer commit() throw, so no part of an unfinished step is kept.
class Transaction
{
public:
    explicit Transaction(Database &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();

private:
    void RollBack();
    void BeginOnServer();

    Database &m_db;
    bool m_outer = false;
    bool m_done = false;
};

// Runs one write of an operation that makes several: a failure is thrown on
// with `failure` (the operator's message for that write, "更新计次记录时异常,"
// ...) in front of the database's reason, so the message says which write
// failed. The operation's Transaction still undoes all of them.
template <typename F> decltype(auto) WriteStep(const QString &failure, F &&write)
{
    try {
        return std::forward<F>(write)();
    } catch (const DbError &e) {
        throw DbError(failure + e.text());
    }
}
