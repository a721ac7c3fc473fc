/*
 * Loads a SQLite file into a PostgreSQL database. The server schema is first created as for an
 * empty shop. Then, in a single transaction, every server base table that also exists in the file
 * is emptied and refilled through COPY FROM STDIN, taking each column the file has. Tables are
 * matched by lowercased name, since unquoted server names fold to lower case. Once committed, keys
 * are synced and statistics gathered through the program's own Database connection. Any failure
 * throws, and CopyToServer turns it into exit code 1.
 */
#include "ServerCopy.h"

#include "data/Database.h"
#include "data/SchemaSteps.h"
#include "tools/DatabaseInitializer.h"

#include <QElapsedTimer>
#include <QHash>
#include <QStringList>
#include <cmath>
#include <cstdio>
#include <libpq-fe.h>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>

namespace
{

// Deleters so that connections and files are closed on every exit, including thrown errors.
struct PgConnClose {
    void operator()(PGconn *c) const { PQfinish(c); }
};
struct SqliteClose {
    void operator()(sqlite3 *db) const { sqlite3_close(db); }
};
using PgConnection = std::unique_ptr<PGconn, PgConnClose>;
using SqliteFile = std::unique_ptr<sqlite3, SqliteClose>;

[[noreturn]] void Fail(const QString &what)
{
    throw std::runtime_error(what.toStdString());
}

// Runs a statement without values; returns its rows (texts) for a select.
QList<QStringList> Exec(PGconn *conn, const QString &sql)
{
    // A null result counts as a fatal error. A command without rows returns an empty list, and a
    // null field comes back as an empty text.
    PGresult *r = PQexec(conn, sql.toUtf8().constData());
    const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        const QString error = QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(conn));
        PQclear(r);
        Fail(sql + QStringLiteral(": ") + error.trimmed());
    }
    QList<QStringList> rows;
    for (int i = 0; i < PQntuples(r); ++i) {
        QStringList row;
        for (int c = 0; c < PQnfields(r); ++c)
            row << QString::fromUtf8(PQgetvalue(r, i, c));
        rows << row;
    }
    PQclear(r);
    return rows;
}

// A text value in COPY's text format: backslash, tab, newline and carriage
// return escaped.
void AppendCopyText(QByteArray &out, const char *text, int length)
{
    // A value holding a tab between a and b is sent as a, backslash, t, b, so the tab cannot split
    // the field.
    for (int i = 0; i < length; ++i) {
        const char c = text[i];
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
}

struct Column {
    QString name;
    bool integer = false; // an integer column on the server
};

// Copies the rows of one table; returns how many.
qint64 CopyTable(sqlite3 *file, PGconn *conn, const QString &fileTable, const QString &serverTable,
                 const QList<Column> &columns)
{
    QStringList names;
    for (const Column &c : columns)
        names << c.name;
    // The table name is quoted as the file spells it. The column names are the server's, which
    // were matched against the lowercased file names and which SQLite matches regardless of case.
    const QByteArray select = QStringLiteral("SELECT %1 FROM \"%2\"")
                                  .arg(names.join(QStringLiteral(", ")), fileTable)
                                  .toUtf8();
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(file, select.constData(), -1, &stmt, nullptr) != SQLITE_OK)
        Fail(QString::fromUtf8(sqlite3_errmsg(file)));
    // Finalizes the statement on return and also when Fail throws.
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> finalize(stmt, sqlite3_finalize);

    const QString copy = QStringLiteral("COPY %1 (%2) FROM STDIN")
                             .arg(serverTable, names.join(QStringLiteral(", ")));
    PGresult *r = PQexec(conn, copy.toUtf8().constData());
    if (!r || PQresultStatus(r) != PGRES_COPY_IN) {
        const QString error = QString::fromUtf8(PQerrorMessage(conn));
        PQclear(r);
        Fail(copy + QStringLiteral(": ") + error.trimmed());
    }
    PQclear(r);

    QByteArray buffer;
    // Rows are sent in batches of about 1 MiB; the reserve leaves headroom for the row that
    // crosses the mark.
    constexpr qsizetype Chunk = 1 << 20;
    buffer.reserve(Chunk + 65536);
    const auto send = [&] {
        // PQputCopyData returns 1 once the data is queued; anything else aborts the copy.
        if (PQputCopyData(conn, buffer.constData(), int(buffer.size())) != 1)
            Fail(QString::fromUtf8(PQerrorMessage(conn)));
        buffer.clear();
    };
    qint64 rows = 0;
    int code;
    while ((code = sqlite3_step(stmt)) == SQLITE_ROW) {
        for (int c = 0; c < columns.size(); ++c) {
            if (c > 0)
                buffer += '\t';
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_NULL:
                // \N is COPY's null marker in text format.
                buffer += "\\N";
                break;
            case SQLITE_INTEGER:
                buffer += QByteArray::number(sqlite3_column_int64(stmt, c));
                break;
            case SQLITE_FLOAT: {
                const double v = sqlite3_column_double(stmt, c);
                // A whole number stored as a real in an integer column.
                buffer += columns[c].integer ? QByteArray::number(qint64(std::llround(v)))
                                             : QByteArray::number(v, 'g', 17);
                break;
            }
            default: {
                // Text and blob values alike go through COPY text escaping.
                const char *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, c));
                AppendCopyText(buffer, text, sqlite3_column_bytes(stmt, c));
            }
            }
        }
        buffer += '\n';
        ++rows;
        if (buffer.size() >= Chunk)
            send();
    }
    if (code != SQLITE_DONE)
        Fail(QString::fromUtf8(sqlite3_errmsg(file)));
    if (!buffer.isEmpty())
        send();
    // Ending the copy makes the server report the row count in the final command status.
    if (PQputCopyEnd(conn, nullptr) != 1)
        Fail(QString::fromUtf8(PQerrorMessage(conn)));
    PGresult *done = PQgetResult(conn);
    const bool ok = done && PQresultStatus(done) == PGRES_COMMAND_OK;
    const qint64 copied = ok ? QByteArray(PQcmdTuples(done)).toLongLong() : -1;
    const QString error =
        QString::fromUtf8(done ? PQresultErrorMessage(done) : PQerrorMessage(conn));
    PQclear(done);
    // The remaining results are drained so the connection is ready for the next command.
    while (PGresult *more = PQgetResult(conn))
        PQclear(more);
    if (!ok)
        Fail(copy + QStringLiteral(": ") + error.trimmed());
    // A count that differs from the rows read from the file fails the whole copy.
    if (copied != rows)
        Fail(QStringLiteral("%1: %2 rows read, %3 copied").arg(serverTable).arg(rows).arg(copied));
    return rows;
}

void Copy(const QString &path, const QString &connInfo)
{
    sqlite3 *raw = nullptr;
    // The handle is owned before the check, so it is closed even when the open fails and its error
    // message can still be read.
    const int opened =
        sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    SqliteFile file(raw);
    if (opened != SQLITE_OK)
        Fail(path + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(raw)));

    // The program's server schema with its seed rows, made as the
    // initialiser makes an empty shop.
    DatabaseInitializer::createServer(connInfo, false, false);

    PgConnection conn(PQconnectdb(connInfo.toUtf8().constData()));
    if (PQstatus(conn.get()) != CONNECTION_OK)
        Fail(QString::fromUtf8(PQerrorMessage(conn.get())).trimmed());
    // UTF8 matches the toUtf8 texts sent and the fromUtf8 reading of results.
    PQsetClientEncoding(conn.get(), "UTF8");

    // The file's tables by their name as the server folds it.
    QHash<QString, QString> fileTables;
    {
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(file.get(),
                           "SELECT name FROM sqlite_master WHERE type = 'table' AND sql NOT LIKE "
                           "'CREATE VIRTUAL%'",
                           -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW) {
            const QString name =
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
            // Virtual tables are skipped; when two names differ only by case, the last one read is
            // kept.
            fileTables.insert(name.toLower(), name);
        }
        sqlite3_finalize(s);
    }
    // Column names come lowercased from the second field of table_info, to match the server's
    // column names.
    const auto fileColumns = [&](const QString &table) {
        QStringList names;
        sqlite3_stmt *s = nullptr;
        const QByteArray sql = QStringLiteral("PRAGMA table_info(\"%1\")").arg(table).toUtf8();
        sqlite3_prepare_v2(file.get(), sql.constData(), -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW)
            names << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 1)))
                         .toLower();
        sqlite3_finalize(s);
        return names;
    };

    // schemaversion is never truncated or copied; tables found only on the server keep the rows
    // the schema made.
    const QList<QStringList> serverTables =
        Exec(conn.get(), QStringLiteral("SELECT table_name FROM information_schema.tables WHERE "
                                        "table_schema = current_schema() AND table_type = 'BASE "
                                        "TABLE' AND table_name <> 'schemaversion' ORDER BY 1"));
    QStringList copied;
    for (const QStringList &row : serverTables) {
        if (fileTables.contains(row[0]))
            copied << row[0];
        else
            std::printf("  %-28s not in the file, left as the schema made it\n",
                        qPrintable(row[0]));
    }

    // One transaction covers the truncate and every copy. A throw skips COMMIT, and closing the
    // connection with the transaction open rolls it back.
    Exec(conn.get(), QStringLiteral("BEGIN"));
    // The seed rows the schema wrote make way for the file's.
    Exec(conn.get(), QStringLiteral("TRUNCATE ") + copied.join(QStringLiteral(", ")));
    for (const QString &table : copied) {
        QElapsedTimer timer;
        timer.start();
        const QStringList inFile = fileColumns(fileTables[table]);
        QList<Column> columns;
        QStringList leftOut;
        for (const QStringList &c :
             Exec(conn.get(), QStringLiteral("SELECT column_name, data_type FROM "
                                             "information_schema.columns WHERE table_schema = "
                                             "current_schema() AND table_name = '%1' ORDER BY "
                                             "ordinal_position")
                                  .arg(table))) {
            // Server columns missing from the file are left out of the COPY list, so they take
            // their column defaults.
            if (inFile.contains(c[0]))
                columns << Column{c[0], c[1] == QLatin1String("integer") ||
                                            c[1] == QLatin1String("bigint") ||
                                            c[1] == QLatin1String("smallint")};
            else
                leftOut << c[0];
        }
        const qint64 rows = CopyTable(file.get(), conn.get(), fileTables[table], table, columns);
        std::printf(
            "  %-28s %9lld rows  %6.1f s%s\n", qPrintable(table), rows, timer.elapsed() / 1000.0,
            leftOut.isEmpty() ? ""
                              : qPrintable(QStringLiteral("  (not in the file: ") +
                                           leftOut.join(QStringLiteral(", ")) + QLatin1Char(')')));
        std::fflush(stdout);
    }
    Exec(conn.get(), QStringLiteral("COMMIT"));
    // The copy connection is closed before Database opens its own connection for the key and
    // analyse steps.
    conn.reset();

    Database db(QStringLiteral("bench-copy"));
    db.openForCreate(DatabaseTarget::Server(connInfo));
    SchemaSteps::SyncKeys(db);
    SchemaSteps::Analyze(db);
    db.close();
}

} // namespace

// The elapsed time covers schema creation, the copy and the closing steps.
int CopyToServer(const QString &file, const QString &connInfo)
{
    try {
        QElapsedTimer timer;
        timer.start();
        Copy(file, connInfo);
        std::printf("  copied in %.0f s\n", timer.elapsed() / 1000.0);
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "memberpos-bench --copy-to-server: %s\n", e.what());
        return 1;
    }
}
