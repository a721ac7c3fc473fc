/*
 * A Qt SQL driver over libpq. PgDriver holds one PGconn, opened from a connection string passed as
 * the connect options. createResult hands out PgResult objects, which run statements on that
 * connection, keep the whole PGresult, and convert each cell from its text form by the column's
 * type OID. At prepare, '?' placeholders are rewritten by NumberedPlaceholders, and bound values
 * are sent as text through ParameterText. Every statement goes to ObserveStatement when an
 * observer is set. Transactions are plain BEGIN, COMMIT and ROLLBACK statements, and catalogue
 * queries answer tables, record and primaryIndex.
 */
#include "data/PgDriver.h"

#include "data/Database.h"
#include "data/StatementObserver.h"

#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QVariant>
#include <libpq-fe.h>
#include <optional>
#include <vector>

// Lets handle() return the raw connection inside a QVariant.
Q_DECLARE_OPAQUE_POINTER(PGconn *)
Q_DECLARE_METATYPE(PGconn *)

namespace
{

// The type OIDs of the columns the program reads.
enum Oid : unsigned {
    // PostgreSQL's built-in type OIDs; a column of any other type is read as text.
    BoolOid = 16,
    ByteaOid = 17,
    Int8Oid = 20,
    Int2Oid = 21,
    Int4Oid = 23,
    OidOid = 26,
    Float4Oid = 700,
    Float8Oid = 701,
    NumericOid = 1700,
};

QMetaType TypeOf(unsigned oid)
{
    switch (oid) {
    case BoolOid:
        return QMetaType(QMetaType::Bool);
    case ByteaOid:
        return QMetaType(QMetaType::QByteArray);
    case Int8Oid:
        return QMetaType(QMetaType::LongLong);
    case Int2Oid:
    case Int4Oid:
        return QMetaType(QMetaType::Int);
    case OidOid:
        return QMetaType(QMetaType::UInt);
    case Float4Oid:
    case Float8Oid:
        return QMetaType(QMetaType::Double);
    // numeric is reported as a string so its exact digits survive under the high-precision policy.
    default: // numeric as exact text, texts, and whatever else as text
        return QMetaType(QMetaType::QString);
    }
}

// Takes the SQLSTATE and message from the result when there is one, else from the connection. The
// error is a ConnectionError whenever the connection is gone or not OK, which separates a lost
// server from a failed statement.
QSqlError ErrorOf(PGconn *conn, const PGresult *result, const QString &what)
{
    const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const QString text =
        QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(conn)).trimmed();
    const bool lost = !conn || PQstatus(conn) != CONNECTION_OK;
    return QSqlError(what, text, lost ? QSqlError::ConnectionError : QSqlError::StatementError,
                     QString::fromLatin1(state ? state : ""));
}

class PgResult : public QSqlResult
{
public:
    explicit PgResult(const PgDriver *driver) : QSqlResult(driver), m_driver(driver) {}
    ~PgResult() override { Clear(); }

    QVariant handle() const override { return QVariant(); }

protected:
    // Unprepared text runs with no parameters.
    bool reset(const QString &sql) override
    {
        m_sql = sql.toUtf8();
        return Run({});
    }
    bool prepare(const QString &sql) override
    {
        Clear();
        // Only stores the rewritten text; nothing reaches the server until exec.
        m_sql = NumberedPlaceholders(sql).toUtf8();
        return true;
    }
    bool exec() override { return Run(boundValues()); }

    bool fetch(int i) override
    {
        // The whole result is in memory, so any row index in range can be fetched, forward or
        // back.
        if (!isActive() || !isSelect() || i < 0 || i >= m_rows)
            return false;
        setAt(i);
        return true;
    }
    bool fetchFirst() override { return fetch(0); }
    bool fetchLast() override { return fetch(m_rows - 1); }
    QVariant data(int column) override
    {
        if (!m_result || at() < 0 || column < 0 || column >= PQnfields(m_result))
            return QVariant();
        const QMetaType type = TypeOf(PQftype(m_result, column));
        // NULL comes back as a null QVariant of the column's type, so the type is still visible.
        if (PQgetisnull(m_result, at(), column))
            return QVariant(type);
        const char *text = PQgetvalue(m_result, at(), column);
        switch (PQftype(m_result, column)) {
        case BoolOid:
            // Booleans arrive in text form as "t" or "f".
            return text[0] == 't';
        case Int8Oid:
            return QByteArray(text).toLongLong();
        case Int2Oid:
        case Int4Oid:
            return QByteArray(text).toInt();
        case OidOid:
            return QByteArray(text).toUInt();
        case Float4Oid:
        case Float8Oid:
            return QByteArray(text).toDouble();
        case NumericOid:
            // Under a lower precision policy numeric becomes a double; the constructor sets
            // HighPrecision, which keeps the text.
            if (numericalPrecisionPolicy() != QSql::HighPrecision)
                return QByteArray(text).toDouble();
            return QString::fromLatin1(text);
        case ByteaOid: {
            size_t length = 0;
            // bytea arrives escaped; it is unescaped into a buffer libpq allocates, copied, and
            // the buffer is freed.
            unsigned char *bytes =
                PQunescapeBytea(reinterpret_cast<const unsigned char *>(text), &length);
            const QByteArray out(reinterpret_cast<const char *>(bytes), qsizetype(length));
            PQfreemem(bytes);
            return out;
        }
        default:
            // The explicit length keeps the whole value even if it holds a zero byte.
            return QString::fromUtf8(text, PQgetlength(m_result, at(), column));
        }
    }
    bool isNull(int column) override
    {
        // No result, or a position before the first row, counts as null.
        return !m_result || at() < 0 || PQgetisnull(m_result, at(), column);
    }
    int size() override { return isSelect() ? m_rows : -1; }
    int numRowsAffected() override
    {
        // For commands with no row count PQcmdTuples gives an empty string, which toInt turns into
        // 0.
        return m_result ? QByteArray(PQcmdTuples(m_result)).toInt() : -1;
    }
    QSqlRecord record() const override
    {
        QSqlRecord r;
        if (!m_result)
            return r;
        for (int i = 0; i < PQnfields(m_result); ++i)
            r.append(
                QSqlField(QString::fromUtf8(PQfname(m_result, i)), TypeOf(PQftype(m_result, i))));
        return r;
    }

private:
    // Called before each run and from the destructor, so the previous PGresult is freed before it
    // is replaced.
    void Clear()
    {
        if (m_result)
            PQclear(m_result);
        m_result = nullptr;
        m_rows = 0;
        setActive(false);
        setAt(QSql::BeforeFirstRow);
    }

    bool Run(const QVariantList &binds)
    {
        Clear();
        PGconn *conn = m_driver->connection();
        if (!conn) {
            setLastError(QSqlError(QStringLiteral("no connection to the server"), QString(),
                                   QSqlError::ConnectionError, QStringLiteral("08003")));
            return false;
        }
        // The byte arrays must outlive the pointer vector below, which points into them. A nullopt
        // becomes a null pointer, which libpq sends as SQL NULL.
        std::vector<std::optional<QByteArray>> texts;
        texts.reserve(size_t(binds.size()));
        for (const QVariant &v : binds)
            texts.push_back(PgDriver::ParameterText(v));
        std::vector<const char *> values;
        for (const auto &t : texts)
            values.push_back(t ? t->constData() : nullptr);
        if (StatementObserverSet())
            ObserveStatement(m_driver->connectionName(), QString::fromUtf8(m_sql), texts);
        // Without binds the text goes through PQexec. With binds, PQexecParams sends every
        // parameter as untyped text and lets the server infer the types.
        m_result = binds.isEmpty() ? PQexec(conn, m_sql.constData())
                                   : PQexecParams(conn, m_sql.constData(), int(values.size()),
                                                  nullptr, values.data(), nullptr, nullptr, 0);
        // A null result is treated as a fatal error.
        const ExecStatusType status = m_result ? PQresultStatus(m_result) : PGRES_FATAL_ERROR;
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
            setLastError(ErrorOf(conn, m_result, QStringLiteral("语句没有执行")));
            Clear();
            return false;
        }
        // Only TUPLES_OK marks a row-returning statement; for commands size() answers -1.
        setSelect(status == PGRES_TUPLES_OK);
        m_rows = isSelect() ? PQntuples(m_result) : 0;
        setActive(true);
        setAt(QSql::BeforeFirstRow);
        return true;
    }

    const PgDriver *m_driver;
    QByteArray m_sql;
    PGresult *m_result = nullptr;
    int m_rows = 0;
};

} // namespace

PgDriver::PgDriver(QObject *parent) : QSqlDriver(parent)
{
    // Numeric columns are therefore read as exact text by default.
    setNumericalPrecisionPolicy(QSql::HighPrecision);
}

// NULL gives nullopt. Bool is sent as "1" or "0", which PostgreSQL accepts for boolean; doubles
// use the shortest round-trip form, and dates use ISO text. Anything else goes through toString.
std::optional<QByteArray> PgDriver::ParameterText(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QByteArray("1") : QByteArray("0");
    case QMetaType::Double:
    case QMetaType::Float:
        return QByteArray::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(Qt::ISODateWithMs).toUtf8();
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate).toUtf8();
    default:
        return value.toString().toUtf8();
    }
}

PgDriver::~PgDriver()
{
    close();
}

bool PgDriver::hasFeature(DriverFeature feature) const
{
    switch (feature) {
    case Transactions:
    case QuerySize:
    case PreparedQueries:
    case PositionalPlaceholders:
    case Unicode:
    case BLOB:
        return true;
    default:
        return false;
    }
}

// Only options is used, as a libpq connection string; the name, user, password, host and port
// arguments are ignored.
bool PgDriver::open(const QString &, const QString &, const QString &, const QString &, int,
                    const QString &options)
{
    close();
    m_conn = PQconnectdb(options.toUtf8().constData());
    // PQconnectdb can return a connection object even on failure, so it is finished here before
    // m_conn is cleared.
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) {
        setLastError(ErrorOf(m_conn, nullptr, QStringLiteral("无法连接数据库服务器")));
        if (m_conn)
            PQfinish(m_conn);
        m_conn = nullptr;
        setOpenError(true);
        return false;
    }
    // Matches the UTF-8 conversions used on statements and values.
    PQsetClientEncoding(m_conn, "UTF8");
    setOpen(true);
    setOpenError(false);
    return true;
}

void PgDriver::close()
{
    if (m_conn)
        PQfinish(m_conn);
    m_conn = nullptr;
    setOpen(false);
    setOpenError(false);
}

QSqlResult *PgDriver::createResult() const
{
    return new PgResult(this);
}

QVariant PgDriver::handle() const
{
    return QVariant::fromValue(m_conn);
}

// For statements that return no rows: only COMMAND_OK counts as success, and PQclear accepts a
// null result.
bool PgDriver::run(const char *statement)
{
    if (!m_conn)
        return false;
    if (StatementObserverSet())
        ObserveStatement(m_connectionName, QString::fromLatin1(statement), {});
    PGresult *r = PQexec(m_conn, statement);
    const bool ok = r && PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok)
        setLastError(ErrorOf(m_conn, r, QString::fromLatin1(statement)));
    PQclear(r);
    return ok;
}

bool PgDriver::beginTransaction()
{
    return run("BEGIN");
}

bool PgDriver::commitTransaction()
{
    return run("COMMIT");
}

bool PgDriver::rollbackTransaction()
{
    return run("ROLLBACK");
}

QStringList PgDriver::tables(QSql::TableType type) const
{
    QStringList out;
    // Any other table type gives an empty list.
    if (type != QSql::Tables && type != QSql::Views && type != QSql::AllTables)
        return out;
    QSqlQuery q(createResult());
    q.setForwardOnly(true);
    // relkind 'r' is an ordinary table and 'v' a view; only the current schema is searched.
    const QString kinds = type == QSql::Tables  ? QStringLiteral("'r'")
                          : type == QSql::Views ? QStringLiteral("'v'")
                                                : QStringLiteral("'r', 'v'");
    if (q.exec(QStringLiteral("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = "
                              "c.relnamespace WHERE n.nspname = current_schema() AND c.relkind "
                              "IN (%1) ORDER BY c.relname")
                   .arg(kinds)))
        while (q.next())
            out << q.value(0).toString();
    return out;
}

QSqlRecord PgDriver::record(const QString &table) const
{
    QSqlRecord r;
    QSqlQuery q(createResult());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT a.attname, a.atttypid FROM pg_attribute a WHERE a.attrelid "
                             "= to_regclass(?) AND a.attnum > 0 AND NOT a.attisdropped ORDER BY "
                             "a.attnum"));
    // Lowercased because unquoted names fold to lower case on the server. to_regclass gives NULL
    // for an unknown name, which leaves the record empty.
    q.addBindValue(table.toLower());
    if (q.exec())
        while (q.next()) {
            QSqlField field(q.value(0).toString(), TypeOf(q.value(1).toUInt()), table);
            r.append(field);
        }
    return r;
}

QSqlIndex PgDriver::primaryIndex(const QString &table) const
{
    QSqlIndex index(table);
    QSqlQuery q(createResult());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT a.attname, a.atttypid FROM pg_index i JOIN pg_attribute a "
                             "ON a.attrelid = i.indrelid AND a.attnum = ANY(i.indkey) WHERE "
                             "i.indisprimary AND i.indrelid = to_regclass(?)"));
    // Lowercased for the same reason as in record.
    q.addBindValue(table.toLower());
    if (q.exec())
        while (q.next())
            index.append(QSqlField(q.value(0).toString(), TypeOf(q.value(1).toUInt()), table));
    return index;
}

QString PgDriver::escapeIdentifier(const QString &identifier, IdentifierType) const
{
    // Identifiers go out unquoted, so the server folds them to lower case.
    return identifier;
}
