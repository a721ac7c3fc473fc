/*
 * Reads the rows of one select, from SQLite or from PostgreSQL, into RowColumns, a column-wise
 * store. RowReader prepares and binds the statement or sends it to the server in single-row mode,
 * then read() pulls up to `count` rows at a time. Each cell becomes a Kind plus a 64-bit payload:
 * the integer, the bits of a double, or the start and length of its bytes in the column's shared
 * byte array. Finish and FinishOnServer release the statement or drain the connection, whether
 * rows are used up, abandoned or failed.
 */
#include "data/RowReader.h"

#include "data/Database.h"
#include "data/PgDriver.h"
#include "data/StatementObserver.h"

#include <QDateTime>
#include <QSqlDriver>
#include <cstring>
#include <libpq-fe.h>
#include <optional>
#include <sqlite3.h>

namespace
{

// 2^24 - 1 = 16777215: the longest cell kept, and also the mask that takes a cell's length out of
// the low bits of its payload.
constexpr qint64 MaxCellBytes = (qint64(1) << 24) - 1;

QString ErrorText(sqlite3 *db, int code)
{
    // With a connection, its latest message is used; without one, only SQLite's generic text for
    // the code.
    return QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
}

[[noreturn]] void Fail(sqlite3 *db, int code)
{
    // The low byte is the primary result code, so an extended code such as SQLITE_BUSY_SNAPSHOT
    // also counts as busy.
    const int primary = code & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        throw DbError(DbError::BusyMessage());
    throw DbError(ErrorText(db, code));
}

// Binds as the program's own Qt SQL statements do, so a select gives the
// same rows here as anywhere else.
int Bind(sqlite3_stmt *statement, int index, const QVariant &value)
{
    if (value.isNull())
        return sqlite3_bind_null(statement, index);
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        // Booleans and every integer type are bound as 64-bit integers: true binds 1.
        return sqlite3_bind_int64(statement, index, value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(statement, index, value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // SQLITE_TRANSIENT makes SQLite take its own copy, because `bytes` dies when this function
        // returns.
        return sqlite3_bind_blob64(statement, index, bytes.constData(), quint64(bytes.size()),
                                   SQLITE_TRANSIENT);
    }
    case QMetaType::QDateTime:
        // The ISO text, with milliseconds, is bound as text through the default branch below.
        return Bind(statement, index, value.toDateTime().toString(Qt::ISODateWithMs));
    default: {
        const QByteArray text = value.toString().toUtf8();
        return sqlite3_bind_text64(statement, index, text.constData(), quint64(text.size()),
                                   SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    }
}

[[noreturn]] void FailOnServer(pg_conn *conn, const PGresult *result)
{
    const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const QByteArray code(state ? state : "");
    // Lock not available, serialization failure and deadlock detected are reported as busy, the
    // same as SQLite's busy and locked.
    if (code == "55P03" || code == "40001" || code == "40P01")
        throw DbError(DbError::BusyMessage());
    QString text =
        QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(conn)).trimmed();
    // A result that is no error and no rows (an empty statement) says
    // nothing of itself: its status does.
    if (text.isEmpty() && result)
        text = QString::fromUtf8(PQresStatus(PQresultStatus(result)));
    // SQLSTATE class 08 (connection exception), 57P (operator intervention) or a connection no
    // longer OK all mean the server was lost.
    if (code.startsWith("08") || code.startsWith("57P") || PQstatus(conn) != CONNECTION_OK)
        throw DbError(DbError::ServerLostMessage() + QLatin1Char('\n') + text);
    throw DbError(text);
}

} // namespace

RowColumns::Cell RowColumns::cell(int row, int column) const
{
    // There are no bounds checks here; value() checks the row and column before calling this.
    const Column &c = m_columns[size_t(column)];
    const qint64 payload = c.payload[size_t(row)];
    Cell cell;
    cell.kind = c.kinds[size_t(row)];
    switch (cell.kind) {
    case Null:
        break;
    case Integer:
        cell.integer = payload;
        break;
    case Real:
        std::memcpy(&cell.real, &payload, sizeof cell.real);
        break;
    case Text:
    case Blob:
        // The high bits give the start and the low bits the length: a payload built from start 100
        // and length 5 yields a view of bytes 100 to 104. The view points into c.bytes and holds
        // only until those bytes next change.
        cell.bytes =
            QByteArrayView(c.bytes.constData() + (payload >> LengthBits), payload & MaxCellBytes);
        break;
    }
    return cell;
}

QVariant RowColumns::value(int row, int column) const
{
    // An out-of-range cell reads as NULL and does not fail.
    if (row < 0 || row >= m_rows || column < 0 || column >= columnCount())
        return QVariant();
    const Cell c = cell(row, column);
    switch (c.kind) {
    case Null:
        return QVariant();
    case Integer:
        return QVariant(c.integer);
    case Real:
        return QVariant(c.real);
    case Text:
        return QString::fromUtf8(c.bytes);
    case Blob:
        return c.bytes.toByteArray();
    }
    return QVariant();
}

qint64 RowColumns::memoryBytes() const
{
    qint64 total = 0;
    // Capacity is counted rather than size, so memory kept by clearRows still counts.
    for (const Column &c : m_columns)
        total += qint64(c.kinds.capacity() * sizeof(Kind) + c.payload.capacity() * sizeof(qint64)) +
                 c.bytes.capacity();
    return total;
}

void RowColumns::clear()
{
    m_titles.clear();
    m_columns.clear();
    m_rows = 0;
}

void RowColumns::clearRows()
{
    // Titles and columns stay, so the next read() into the same columns skips reset().
    for (Column &c : m_columns) {
        c.kinds.clear();
        c.payload.clear();
        c.bytes.resize(0); // keeps its memory, unlike clear()
    }
    m_rows = 0;
}

void RowColumns::reset(const QStringList &titles)
{
    clear();
    m_titles = titles;
    // One empty Column per title; read() relies on there being exactly as many columns as titles.
    m_columns.resize(size_t(titles.size()));
}

RowReader::RowReader(ReadConnection &connection, const QuerySource &source)
{
    // On a server connection, libpq is used and the SQLite members stay empty.
    if (connection.isServer()) {
        StartOnServer(connection, source);
        return;
    }
    sqlite3 *db = SqliteHandle(QSqlDatabase::database(connection.name(), false));
    const QByteArray sql = source.sql.toUtf8();
    int code = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &m_statement, nullptr);
    if (code != SQLITE_OK || m_statement == nullptr) {
        Finish();
        // The text was valid SQL that held no statement, so there is nothing to run.
        if (code == SQLITE_OK) // only blanks or a comment
            throw DbError(QStringLiteral("没有可执行的查询语句"));
        Fail(db, code);
    }
    // A mismatch is refused here; SQLite would otherwise leave the extra parameters NULL.
    if (sqlite3_bind_parameter_count(m_statement) != source.binds.size()) {
        Finish();
        throw DbError(QStringLiteral("查询参数的个数不对"));
    }
    for (int i = 0; i < source.binds.size(); ++i) {
        code = Bind(m_statement, i + 1, source.binds[i]);
        if (code != SQLITE_OK) {
            Finish();
            Fail(db, code);
        }
    }
    // Names are known before any step, so a select with no rows still has titles.
    const int columns = sqlite3_column_count(m_statement);
    for (int i = 0; i < columns; ++i)
        m_titles << QString::fromUtf8(sqlite3_column_name(m_statement, i));
}

RowReader::~RowReader()
{
    // Releases an unfinished statement or server query even when the reader is dropped part way
    // through.
    Finish();
}

void RowReader::Finish()
{
    FinishOnServer();
    // Finalizing is also what releases the SQLite statement's hold on the file.
    sqlite3_finalize(m_statement); // a no-op on nullptr
    m_statement = nullptr;
    m_hasRow = false;
}

void RowReader::Step()
{
    const int code = sqlite3_step(m_statement);
    if (code == SQLITE_ROW) {
        m_hasRow = true;
        return;
    }
    // The handle is taken before Finish finalizes the statement and the handle can no longer be
    // found.
    sqlite3 *db = sqlite3_db_handle(m_statement);
    Finish(); // done, or failed: either way the statement lets go of the file
    if (code != SQLITE_DONE)
        Fail(db, code);
}

int RowReader::read(RowColumns &rows, int count)
{
    // A RowColumns last used for another shape is emptied and shaped to these titles; one with the
    // same titles keeps its rows and gets more.
    if (rows.m_titles != m_titles)
        rows.reset(m_titles);
    if (m_conn)
        return ReadFromServer(rows, count);
    // The first step waits for the first read, so building a reader only prepares the statement.
    if (!m_started && m_statement) {
        m_started = true;
        Step();
    }
    int n = 0;
    const int columns = int(m_titles.size());
    // A negative count reads every remaining row; otherwise at most `count`.
    while (m_hasRow && (count < 0 || n < count)) {
        for (int i = 0; i < columns; ++i) {
            RowColumns::Column &c = rows.m_columns[size_t(i)];
            // One call into the statement per cell; the value is read on
            // this thread only, which is all SQLite asks of it.
            sqlite3_value *value = sqlite3_column_value(m_statement, i);
            const int type = sqlite3_value_type(value);
            switch (type) {
            case SQLITE_INTEGER:
                c.kinds.push_back(RowColumns::Integer);
                c.payload.push_back(sqlite3_value_int64(value));
                break;
            case SQLITE_FLOAT: {
                const double d = sqlite3_value_double(value);
                qint64 bits;
                std::memcpy(&bits, &d, sizeof bits);
                c.kinds.push_back(RowColumns::Real);
                c.payload.push_back(bits);
                break;
            }
            case SQLITE_TEXT:
            case SQLITE_BLOB: {
                const bool text = type == SQLITE_TEXT;
                const void *data = text ? static_cast<const void *>(sqlite3_value_text(value))
                                        : sqlite3_value_blob(value);
                // A cell is kept up to 16 MB: the grid shows no more of it.
                const qint64 length = std::min<qint64>(sqlite3_value_bytes(value), MaxCellBytes);
                const qint64 start = c.bytes.size();
                if (length > 0)
                    c.bytes.append(static_cast<const char *>(data), length);
                c.kinds.push_back(text ? RowColumns::Text : RowColumns::Blob);
                // The offset is taken before the append, so the payload points at this cell's
                // bytes within the column's shared array.
                c.payload.push_back((start << RowColumns::LengthBits) | length);
                break;
            }
            // SQLITE_NULL is the only other type SQLite reports.
            default:
                c.kinds.push_back(RowColumns::Null);
                c.payload.push_back(0);
                break;
            }
        }
        ++rows.m_rows;
        ++n;
        // Cleared before Step, so a Step that throws leaves no row marked as present.
        m_hasRow = false;
        Step();
    }
    return n;
}

void RowReader::StartOnServer(ReadConnection &connection, const QuerySource &source)
{
    try {
        SendToServer(connection, source);
    } catch (const DbError &) {
        // The first select on a connection the server dropped since the
        // last one fails without a row read; it is asked once more on the
        // connection made anew.
        if (!connection.reconnectIfLost())
            throw;
        // Only one retry: a second failure propagates.
        SendToServer(connection, source);
    }
}

void RowReader::SendToServer(ReadConnection &connection, const QuerySource &source)
{
    const QVariant handle = QSqlDatabase::database(connection.name(), false).driver()->handle();
    // Qt names the handle's type by the typedef or by the struct behind it
    // (Qt 6.4: "pg_conn*").
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        throw DbError(QStringLiteral("数据库连接不是 PostgreSQL 连接"));
    // The variant holds the pointer itself, so its data is read as a pointer to a connection
    // pointer.
    pg_conn *conn = *static_cast<PGconn *const *>(handle.constData());
    // The SQL is sent as NumberedPlaceholders rewrites it.
    const QByteArray sql = NumberedPlaceholders(source.sql).toUtf8();
    std::vector<std::optional<QByteArray>> texts;
    std::vector<const char *> values;
    for (const QVariant &v : source.binds)
        texts.push_back(PgDriver::ParameterText(v));
    // `values` points into `texts`, so it is built only after `texts` is complete, and both must
    // outlive the send. A null pointer is libpq's NULL parameter.
    for (const auto &t : texts)
        values.push_back(t ? t->constData() : nullptr);
    if (StatementObserverSet())
        ObserveStatement(connection.name(), QString::fromUtf8(sql), texts);
    // Every parameter is sent as text, with no type OIDs, and results are asked for as text (last
    // argument 0).
    if (!PQsendQueryParams(conn, sql.constData(), int(values.size()), nullptr, values.data(),
                           nullptr, nullptr, 0))
        FailOnServer(conn, nullptr);
    // Set before StepOnServer, which reads from m_conn.
    m_conn = conn;
    // libpq accepts this only right after the send, before the first PQgetResult.
    PQsetSingleRowMode(conn);
    m_started = true;
    // Reading the first row, or the closing result of an empty select, is what gives the column
    // names below.
    StepOnServer();
    const PGresult *shape = m_row;
    if (shape)
        for (int i = 0; i < PQnfields(shape); ++i)
            m_titles << QString::fromUtf8(PQfname(shape, i));
}

void RowReader::StepOnServer()
{
    if (m_row)
        PQclear(m_row);
    m_row = PQgetResult(m_conn);
    // A null result means no more results and is treated as a normal end.
    const ExecStatusType status = m_row ? PQresultStatus(m_row) : PGRES_TUPLES_OK;
    if (status == PGRES_SINGLE_TUPLE) {
        m_hasRow = true;
        return;
    }
    m_hasRow = false;
    // In single-row mode the final TUPLES_OK result holds no rows; it stays in m_row until the
    // next step or FinishOnServer clears it.
    if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
        // The end: the last result still names the columns (for a select
        // without rows); the connection is drained when it is finished.
        return;
    }
    PGresult *failed = m_row;
    // Detached first so FinishOnServer cannot clear it a second time; it is cleared once, in the
    // catch block.
    m_row = nullptr;
    pg_conn *conn = m_conn;
    try {
        FailOnServer(conn, failed);
    } catch (...) {
        PQclear(failed);
        FinishOnServer();
        throw;
    }
}

void RowReader::FinishOnServer()
{
    if (!m_conn)
        return;
    // Only while a row is pending can unread rows remain on the server.
    if (m_hasRow) {
        // Rows left unread: the server stops sending them.
        if (PGcancel *cancel = PQgetCancel(m_conn)) {
            char error[256];
            PQcancel(cancel, error, sizeof error);
            PQfreeCancel(cancel);
        }
    }
    if (m_row)
        PQclear(m_row);
    m_row = nullptr;
    // libpq takes no new command until every result is read, so the rest, cancelled or not, is
    // drained.
    while (PGresult *rest = PQgetResult(m_conn))
        PQclear(rest);
    m_conn = nullptr;
    m_hasRow = false;
}

int RowReader::ReadFromServer(RowColumns &rows, int count)
{
    int n = 0;
    const int columns = int(m_titles.size());
    while (m_hasRow && (count < 0 || n < count)) {
        for (int i = 0; i < columns; ++i) {
            RowColumns::Column &c = rows.m_columns[size_t(i)];
            // Every single-row result holds just row 0; the column index alone picks the cell.
            if (PQgetisnull(m_row, 0, i)) {
                c.kinds.push_back(RowColumns::Null);
                c.payload.push_back(0);
                continue;
            }
            const char *text = PQgetvalue(m_row, 0, i);
            switch (PQftype(m_row, i)) {
            case 20: // int8
            case 21: // int2
            case 23: // int4
            case 26: // oid
                c.kinds.push_back(RowColumns::Integer);
                // Values arrive as text, so integers are parsed as decimal.
                c.payload.push_back(std::strtoll(text, nullptr, 10));
                break;
            case 16: // bool
                c.kinds.push_back(RowColumns::Integer);
                // In text form a boolean is "t" or "f"; anything other than "t" stores 0.
                c.payload.push_back(text[0] == 't' ? 1 : 0);
                break;
            case 700:    // float4
            case 701:    // float8
            case 1700: { // numeric: amounts, shown and exported as numbers
                // An exact numeric becomes the nearest double.
                const double d = std::strtod(text, nullptr);
                qint64 bits;
                std::memcpy(&bits, &d, sizeof bits);
                c.kinds.push_back(RowColumns::Real);
                c.payload.push_back(bits);
                break;
            }
            default: {
                const qint64 length = std::min<qint64>(PQgetlength(m_row, 0, i), MaxCellBytes);
                const qint64 start = c.bytes.size();
                if (length > 0)
                    c.bytes.append(text, length);
                // Every other type is kept as its text, capped like SQLite cells.
                c.kinds.push_back(RowColumns::Text);
                c.payload.push_back((start << RowColumns::LengthBits) | length);
                break;
            }
            }
        }
        ++rows.m_rows;
        ++n;
        StepOnServer();
    }
    // With every row read the connection is drained at once; with `count` reached, the pending row
    // waits for the next read.
    if (!m_hasRow)
        FinishOnServer();
    return n;
}
