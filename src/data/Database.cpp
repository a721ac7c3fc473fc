#include "data/Database.h"

#include "data/PgDriver.h"
#include "data/SchemaSteps.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <libpq-fe.h>
#include <sqlite3.h>

DbError::DbError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}

QString DbError::BusyMessage()
{
    return QStringLiteral("数据库正忙（其他收银台正在写入），请稍后再试。");
}

DbError::DbError(const QSqlError &error)
    : DbError(IsBusy(error) ? BusyMessage()
              : IsConnectionLost(error)
                  ? ServerLostMessage() // libpq's English detail tells a cashier nothing
                  : error.text())
{
}

bool DbError::IsBusy(const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    // PostgreSQL's SQLSTATE: a lock not granted within lock_timeout, a
    // serialization failure, a deadlock.
    if (code == QLatin1String("55P03") || code == QLatin1String("40001") ||
        code == QLatin1String("40P01"))
        return true;
    // SQLITE_BUSY (5) and SQLITE_LOCKED (6), also as extended codes.
    bool ok = false;
    const int number = code.toInt(&ok);
    return ok && ((number & 0xff) == 5 || (number & 0xff) == 6);
}

QString DbError::ServerLostMessage()
{
    return QStringLiteral("无法连接数据库服务器，本次操作没有保存。请检查网络和服务器，稍后再试。");
}

bool DbError::IsConnectionLost(const QSqlError &error)
{
    // SQLSTATE class 08 (connection exception) and 57P (server shut down).
    const QString code = error.nativeErrorCode();
    if (code.startsWith(QLatin1String("08")) || code.startsWith(QLatin1String("57P")))
        return true;
    const QString text = error.databaseText() + error.driverText();
    return text.contains(QLatin1String("server closed the connection")) ||
           text.contains(QLatin1String("no connection to the server")) ||
           text.contains(QLatin1String("could not connect to server")) ||
           text.contains(QLatin1String("connection to server")) ||
           text.contains(QLatin1String("terminating connection"));
}

Database::Database(const QString &connectionName) : m_name(connectionName) {}

QString Database::UniqueName(const QString &prefix)
{
    static QAtomicInt counter;
    return prefix + QString::number(counter.fetchAndAddRelaxed(1));
}

Database::~Database()
{
    close();
}

void Database::open(const QString &path)
{
    if (!QFileInfo(path).isFile())
        throw DbError(QStringLiteral("数据库文件不存在：%1").arg(path));
    openForCreate(path);
    try {
        SchemaSteps::Upgrade(*this);
    } catch (const DbError &) {
        close();
        throw;
    }
}

void Database::open(const DatabaseTarget &target)
{
    if (!target.isServer()) {
        open(target.file);
        return;
    }
    openForCreate(target);
    try {
        SchemaSteps::Upgrade(*this);
    } catch (const DbError &) {
        close();
        throw;
    }
}

void Database::openForCreate(const QString &path)
{
    connect(path, QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
    applyPragmas();
}

void Database::openForCreate(const DatabaseTarget &target)
{
    if (target.isServer())
        connectServer(target.connInfo);
    else
        openForCreate(target.file);
}

QSqlDatabase OpenServerConnection(const QString &name, const QString &connInfo)
{
    auto *driver = new PgDriver;
    driver->setConnectionName(name);
    QSqlDatabase db = QSqlDatabase::addDatabase(driver, name);
    QString options = connInfo;
    // A server that does not answer is reported after a few seconds, not
    // after the system's TCP timeout.
    if (ConnInfoValue(connInfo, QStringLiteral("connect_timeout")).isEmpty())
        options += QStringLiteral(" connect_timeout=5");
    if (ConnInfoValue(connInfo, QStringLiteral("application_name")).isEmpty())
        options += QStringLiteral(" application_name=memberpos");
    db.setConnectOptions(options);
    // Amounts are numeric on the server: read as exact decimal texts.
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!db.open()) {
        const QSqlError error = db.lastError();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        // The server's reason (refused, wrong password, no such database)
        // on one line, for whoever sets the till up.
        throw DbError(DbError::ServerLostMessage() + QLatin1Char('\n') +
                      (error.databaseText().isEmpty() ? error.driverText() : error.databaseText())
                          .simplified());
    }
    SetUpServerSession(db);
    return db;
}

namespace
{

// A grid's connection only reads.
void SetUpReadSession(QSqlDatabase db)
{
    Database::Run(db, QStringLiteral("SET default_transaction_read_only = on"), {}, true);
}

PGconn *ServerHandle(const QSqlDatabase &db)
{
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    return h.isValid() ? *static_cast<PGconn *const *>(h.constData()) : nullptr;
}

} // namespace

void SetUpServerSession(QSqlDatabase db)
{
    // Every session speaks the same way: UTF-8, quotes doubled in texts
    // (what the driver writes), a lock not granted within the busy timeout
    // is the busy message, and the server's notices stay in its log. No
    // JIT: the grids' selects have no LIMIT (they stop reading after a
    // page), so the planner costs them whole and would compile each one
    // for milliseconds before its first row.
    Database::Run(db,
                  QStringLiteral("SET client_encoding = 'UTF8'; SET standard_conforming_strings "
                                 "= on; SET client_min_messages = warning; SET jit = off; "
                                 "SET lock_timeout = %1")
                      .arg(Database::BusyTimeoutMs),
                  {}, true);
}

void Database::connectServer(const QString &connInfo)
{
    close();
    OpenServerConnection(m_name, connInfo);
    m_target = DatabaseTarget::Server(connInfo);
}

bool Database::connectionBroken() const
{
    if (!isServer())
        return false;
    const QSqlDatabase db = handle();
    const PGconn *conn = ServerHandle(db);
    return !db.isOpen() || !conn || PQstatus(conn) != CONNECTION_OK;
}

void Database::reconnectIfLost()
{
    if (!isServer() || m_transactionDepth > 0 || !connectionBroken())
        return;
    const QString connInfo = m_target.connInfo;
    QSqlDatabase::removeDatabase(m_name);
    m_keys.clear();
    OpenServerConnection(m_name, connInfo);
}

void Database::openReadOnly(const QString &path)
{
    if (!QFileInfo(path).isFile())
        throw DbError(QStringLiteral("数据库文件不存在：%1").arg(path));
    connect(path,
            QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
    m_readOnly = true;
}

void Database::connect(const QString &path, const QString &options)
{
    close();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(path);
    db.setConnectOptions(options);
    if (!db.open()) {
        const QString why = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw DbError(QStringLiteral("无法打开数据库：%1").arg(why));
    }
    m_target = DatabaseTarget::File(path);
}

void Database::applyPragmas()
{
    exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    exec(QStringLiteral("PRAGMA synchronous=FULL"));
    setBusyTimeout(BusyTimeoutMs);
}

void Database::setBusyTimeout(int milliseconds)
{
    // On a server: how long a statement waits for a lock (the write lock
    // of an operation, a row another till is changing).
    if (isServer())
        exec(QStringLiteral("SET lock_timeout = %1").arg(milliseconds));
    else
        exec(QStringLiteral("PRAGMA busy_timeout=%1").arg(milliseconds));
}

void Database::close()
{
    if (!QSqlDatabase::contains(m_name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen() && !m_readOnly && !isServer()) {
            try {
                SchemaSteps::Optimize(*this);
            } catch (const DbError &) {
                // Statistics only: a busy or read-only file keeps its old ones.
            }
        }
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
    m_target = DatabaseTarget();
    m_keys.clear();
    m_readOnly = false;
}

bool Database::isOpen() const
{
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase Database::handle() const
{
    return QSqlDatabase::database(m_name, false);
}

QSqlQuery Database::Run(QSqlDatabase handle, const QString &sql, const QVariantList &binds,
                        bool forwardOnly)
{
    QSqlQuery query(handle);
    query.setForwardOnly(forwardOnly);
    if (!query.prepare(sql))
        throw DbError(query.lastError());
    for (const QVariant &value : binds)
        query.addBindValue(value);
    if (!query.exec())
        throw DbError(query.lastError());
    return query;
}

QSqlQuery Database::exec(const QString &sql, const QVariantList &binds, bool forwardOnly)
{
    if (!isServer()) {
        if (!isOpen())
            throw DbError(QStringLiteral("数据库未打开"));
        return Run(handle(), sql, binds, forwardOnly);
    }
    reconnectIfLost();
    try {
        return Run(handle(), sql, binds, forwardOnly);
    } catch (const DbError &) {
        // A read outside a transaction on a connection the server dropped
        // (restarted, a network break since the last statement) is asked
        // once more on a new connection; a write is never sent twice.
        static const QRegularExpression read(QStringLiteral("^\\s*(SELECT|WITH)\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
        if (m_transactionDepth > 0 || !read.match(sql).hasMatch())
            throw;
        if (!connectionBroken())
            throw;
        reconnectIfLost();
        return Run(handle(), sql, binds, forwardOnly);
    }
}

QVariant Database::scalar(const QString &sql, const QVariantList &binds, const QVariant &fallback)
{
    QSqlQuery query = exec(sql, binds);
    if (!query.next())
        return fallback;
    return query.value(0);
}

qint64 Database::insert(const QString &sql, const QVariantList &binds)
{
    if (!isServer()) {
        QSqlQuery query = exec(sql, binds);
        return query.numRowsAffected() < 1 ? 0 : query.lastInsertId().toLongLong();
    }
    static const QRegularExpression into(QStringLiteral("^\\s*INSERT\\s+INTO\\s+(\\w+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = into.match(sql);
    if (!m.hasMatch())
        throw DbError(QStringLiteral("不是插入语句：%1").arg(sql));
    QSqlQuery query =
        exec(sql + QStringLiteral(" RETURNING ") + primaryKeyOf(m.captured(1)), binds);
    return query.next() ? query.value(0).toLongLong() : 0;
}

QString Database::primaryKeyOf(const QString &table)
{
    const QString key = table.toLower();
    auto found = m_keys.constFind(key);
    if (found != m_keys.constEnd())
        return found.value();
    QSqlQuery q = Run(handle(),
                      QStringLiteral("SELECT a.attname FROM pg_index i JOIN pg_attribute a ON "
                                     "a.attrelid = i.indrelid AND a.attnum = ANY(i.indkey) WHERE "
                                     "i.indisprimary AND i.indrelid = to_regclass(?)"),
                      {key}, true);
    if (!q.next())
        throw DbError(QStringLiteral("表 %1 没有主键").arg(table));
    return m_keys.insert(key, q.value(0).toString()).value();
}

qint64 Database::lastInsertedId(const QString &table, const QString &key)
{
    if (!isServer())
        return scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
    return scalar(QStringLiteral("SELECT currval(pg_get_serial_sequence(?, ?))"),
                  {table.toLower(), key.toLower()})
        .toLongLong();
}

int Database::update(const QString &sql, const QVariantList &binds)
{
    QSqlQuery query = exec(sql, binds);
    return query.numRowsAffected();
}

void Database::execScript(const QString &script)
{
    // Statements are separated by ';' at the end of a line; triggers and
    // views in the schema keep their inner ';' on lines of their own.
    QString current;
    const QStringList lines = script.split(QLatin1Char('\n'));
    bool inTrigger = false;
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1String("--")) || (line.isEmpty() && current.isEmpty()))
            continue;
        current += raw + QLatin1Char('\n');
        if (line.startsWith(QLatin1String("CREATE TRIGGER"), Qt::CaseInsensitive))
            inTrigger = true;
        const bool ends = inTrigger ? line.compare(QLatin1String("END;"), Qt::CaseInsensitive) == 0
                                    : line.endsWith(QLatin1Char(';'));
        if (ends) {
            exec(current.trimmed());
            current.clear();
            inTrigger = false;
        }
    }
    if (!current.trimmed().isEmpty())
        exec(current.trimmed());
}

QString NumberedPlaceholders(const QString &sql)
{
    QString out;
    out.reserve(sql.size() + 16);
    QChar quote;
    int n = 0;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('?')) {
            out += QLatin1Char('$') + QString::number(++n);
            continue;
        }
        out += c;
    }
    return out;
}

sqlite3 *SqliteHandle(const QSqlDatabase &connection)
{
    return SqliteHandle(connection.driver());
}

sqlite3 *SqliteHandle(const QSqlDriver *driver)
{
    if (!driver)
        throw DbError(QStringLiteral("数据库未打开"));
    const QVariant handle = driver->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw DbError(QStringLiteral("数据库连接不是 SQLite 连接"));
    sqlite3 *db = *static_cast<sqlite3 *const *>(handle.constData());
    if (db == nullptr)
        throw DbError(QStringLiteral("数据库未打开"));
    return db;
}

ReadConnection::ReadConnection(const Database &db)
    : m_target(db.target()), m_readOnlyFile(db.isReadOnly())
{
    if (!isServer()) {
        openFile();
        return;
    }
    m_name = Database::UniqueName(QStringLiteral("read-"));
    QSqlDatabase conn = OpenServerConnection(m_name, m_target.connInfo);
    SetUpReadSession(conn);
}

bool ReadConnection::reconnectIfLost()
{
    if (!isServer())
        return false;
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    PGconn *conn = ServerHandle(db);
    if (!conn || PQstatus(conn) == CONNECTION_OK)
        return false;
    // The same handle connects again: readers that still point at it find
    // nothing pending rather than a freed connection.
    PQreset(conn);
    if (PQstatus(conn) != CONNECTION_OK)
        throw DbError(DbError::ServerLostMessage() + QLatin1Char('\n') +
                      QString::fromUtf8(PQerrorMessage(conn)).simplified());
    SetUpServerSession(db);
    SetUpReadSession(db);
    return true;
}

ReadConnection::ReadConnection(const QString &path, bool readOnlyFile)
    : m_target(DatabaseTarget::File(path)), m_readOnlyFile(readOnlyFile)
{
    openFile();
}

bool ReadConnection::reads(const Database &db) const
{
    if (db.isServer() != isServer())
        return false;
    if (isServer()) {
        const PGconn *conn = ServerHandle(QSqlDatabase::database(m_name, false));
        return conn && PQstatus(conn) == CONNECTION_OK && m_target.connInfo == db.target().connInfo;
    }
    return isServer() ? m_target.connInfo == db.target().connInfo
                      : m_target.file == db.path() && m_readOnlyFile == db.isReadOnly();
}

void ReadConnection::openFile()
{
    m_name = Database::UniqueName(QStringLiteral("read-"));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(m_target.file);
    db.setConnectOptions((m_readOnlyFile ? QStringLiteral("QSQLITE_OPEN_READONLY;") : QString()) +
                         QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(Database::BusyTimeoutMs));
    if (!db.open()) {
        const QString why = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw DbError(QStringLiteral("无法打开数据库：%1").arg(why));
    }
    Database::Run(db, QStringLiteral("PRAGMA query_only = 1"), {}, true);
}

ReadConnection::~ReadConnection()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

QSqlQuery ReadConnection::prepare(const QString &sql, const QVariantList &binds)
{
    QSqlQuery query(QSqlDatabase::database(m_name, false));
    query.setForwardOnly(false);
    if (!query.prepare(sql))
        throw DbError(query.lastError());
    for (const QVariant &value : binds)
        query.addBindValue(value);
    return query;
}

void ReadConnection::run(QSqlQuery &query)
{
    if (!query.exec())
        throw DbError(query.lastError());
}

Transaction::Transaction(Database &db) : m_db(db)
{
    // SQLite has no nested BEGIN: an inner guard joins the running transaction,
    // and only the outermost one commits or rolls back.
    if (m_db.m_transactionDepth == 0) {
        if (m_db.isServer()) {
            m_db.reconnectIfLost();
            try {
                BeginOnServer();
            } catch (const DbError &) {
                // A connection the server dropped while the till stood idle
                // is found dropped here, before anything of the operation
                // was sent: the operation begins on a new one.
                if (!m_db.connectionBroken())
                    throw;
                m_db.reconnectIfLost();
                BeginOnServer();
            }
        } else {
            m_db.exec(QStringLiteral("BEGIN IMMEDIATE"));
        }
        m_db.m_innerAbandoned = false;
        m_outer = true;
    }
    ++m_db.m_transactionDepth;
}

void Transaction::BeginOnServer()
{
    // One write at a time across every till, as on a file: the operation's
    // reads of stored values and its writes are not interleaved with
    // another till's. Held until COMMIT/ROLLBACK.
    ++m_db.m_transactionDepth; // nothing below is asked twice
    try {
        m_db.exec(QStringLiteral("BEGIN"));
        m_db.exec(QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {Database::WriteLockKey});
    } catch (const DbError &) {
        RollBack();
        --m_db.m_transactionDepth;
        throw;
    }
    --m_db.m_transactionDepth;
}

Transaction::~Transaction()
{
    --m_db.m_transactionDepth;
    if (m_done)
        return;
    if (m_outer)
        RollBack();
    else
        m_db.m_innerAbandoned = true;
}

void Transaction::RollBack()
{
    // A server that dropped the connection has rolled the transaction back.
    if (m_db.connectionBroken())
        return;
    try {
        m_db.exec(QStringLiteral("ROLLBACK"));
    } catch (const DbError &) {
        // SQLite has already rolled back (a failed COMMIT, a full disk).
    }
}

void Transaction::commit()
{
    if (m_done)
        return;
    m_done = true;
    if (!m_outer)
        return;
    if (m_db.m_innerAbandoned) {
        RollBack();
        throw DbError(QStringLiteral("操作的一部分没有完成，整个操作已撤销，没有保存任何数据。"));
    }
    try {
        m_db.exec(QStringLiteral("COMMIT"));
    } catch (const DbError &) {
        RollBack();
        throw;
    }
}
