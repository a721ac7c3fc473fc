#pragma once

#include "data/QuerySource.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>
#include <QVariant>
#include <vector>

class ReadConnection;
struct sqlite3_stmt;
struct pg_conn;
struct pg_result;

// Rows of a select kept by column: numbers as 64-bit integers or doubles,
// texts and blobs as bytes in one buffer per column, NULL as a kind of its
// own. A value becomes a QVariant only when it is asked for, so a list of a
// million rows costs about what its values take, not a QVariant per cell.
class RowColumns
{
public:
    enum Kind : quint8 { Null, Integer, Real, Text, Blob };
    // One cell as it was read, for a reader that passes the values on
    // without a QVariant (the export): the number of its kind, or its
    // bytes (a text's UTF-8), valid until the rows change.
    struct Cell {
        Kind kind = Null;
        qint64 integer = 0;
        double real = 0;
        QByteArrayView bytes;
    };

    int rowCount() const { return m_rows; }
    int columnCount() const { return int(m_columns.size()); }
    // The select's column names (its aliases).
    const QStringList &titles() const { return m_titles; }
    // The value the grid shows: qint64, double, QString, QByteArray or an
    // invalid QVariant for NULL. Invalid for a cell out of range.
    QVariant value(int row, int column) const;
    // The cell at `row`, `column`, both in range.
    Cell cell(int row, int column) const;
    // An estimate of the memory the rows take.
    qint64 memoryBytes() const;
    void clear();
    // Drops the rows but keeps the columns and their memory, for reading
    // the next piece of a long select into the same place.
    void clearRows();

private:
    friend class RowReader;
    struct Column {
        std::vector<Kind> kinds;
        // The integer, the bits of the double, or where a text or blob lies
        // in `bytes`: its start shifted left by LengthBits, then its length.
        std::vector<qint64> payload;
        QByteArray bytes;
    };
    static constexpr int LengthBits = 24;
    void reset(const QStringList &titles);

    QStringList m_titles;
    std::vector<Column> m_columns;
    int m_rows = 0;
};

// A select on a ReadConnection, read forward-only in pieces. On a file it
// runs at the first read(); from then on the statement holds its view of
// the file until every row is read or the reader is destroyed. On a server
// it is sent at once and its rows come one at a time (libpq's single-row
// mode): only the rows read so far are in memory.
class RowReader
{
public:
    // Prepares `source` with its values bound. Throws DbError.
    RowReader(ReadConnection &connection, const QuerySource &source);
    ~RowReader();
    RowReader(const RowReader &) = delete;
    RowReader &operator=(const RowReader &) = delete;

    const QStringList &titles() const { return m_titles; }
    // True once every row is read (or reading failed).
    bool atEnd() const { return m_statement == nullptr && m_row == nullptr; }
    // Appends up to `count` more rows to `rows` (every remaining row when
    // count < 0) and returns how many it read. `rows` takes this reader's
    // titles when it holds other columns. Throws DbError.
    int read(RowColumns &rows, int count = -1);

private:
    void Step();
    void Finish();
    void StartOnServer(ReadConnection &connection, const QuerySource &source);
    void SendToServer(ReadConnection &connection, const QuerySource &source);
    void StepOnServer();
    void FinishOnServer();
    int ReadFromServer(RowColumns &rows, int count);

    sqlite3_stmt *m_statement = nullptr;
    pg_conn *m_conn = nullptr;  // on a server: the connection while rows are coming
    pg_result *m_row = nullptr; // on a server: the row not yet read
    QStringList m_titles;
    bool m_started = false;
    bool m_hasRow = false; // the statement stands on a row not yet read
};
