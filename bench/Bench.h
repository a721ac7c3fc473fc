#pragma once

#include "Report.h"
#include "SqliteShell.h"
#include "Stopwatch.h"
#include "data/Database.h"
#include "data/QuerySource.h"

#include <QString>
#include <functional>
#include <memory>

// How long the program takes for one operation: the median over the rounds
// of one round's time divided by `repeat` (short operations run several
// times a round so the clock sees them), wall and CPU time.
struct ProgramTiming {
    Sample median;
    int repeat = 1;
    int rounds = 0;
};

// Runs an operation once; what it returns lives until the clock has
// stopped (rows kept, a model), so freeing them is not timed.
using Once = std::function<std::shared_ptr<void>()>;

// Times `once`: a first run calibrates (short ones repeat up to a round of
// about 20 ms; `first`, when known, stands for that run), then `rounds`
// rounds; an operation slower than SlowMs gets SlowRounds rounds at most,
// the first run counting as one of them when `firstIsSample`.
ProgramTiming TimeProgram(const Once &once, int rounds, const Sample &first = {},
                          bool firstIsSample = false);

inline constexpr double SlowMs = 100;
inline constexpr int SlowRounds = 3;

// The measurements on one database file: the program's statements through
// its own functions on its own connections, and the same statements with
// the same values in the sqlite3 shell, side by side. On a PostgreSQL
// server the same against psql, the CPU time of each side including its
// server backends'.
class Bench
{
public:
    // `readOnly`: another program's file (the host database of sale mode
    // "3"), opened only to read it, as the program opens it.
    Bench(const QString &path, int rounds, bool readOnly = false);
    // The database on a server (a libpq connection string).
    Bench(const DatabaseTarget &server, int rounds);

    // Print the statements recorded for each line below it.
    static void ShowStatements(bool show);
    ~Bench();

    // The file, or the server's connection string.
    QString path() const { return m_path; }
    bool isServer() const { return m_db.isServer(); }
    // The program's connection (as the windows' Database).
    Database &db() { return m_db; }

    enum class Lines { FirstPageAndAllRows, AllRows };
    // A list as a grid reads it: the first page (RowTableModel::PageRows,
    // 256 rows) and every row, through RowReader into RowColumns on a
    // ReadConnection; the former way (QSqlQueryModel over a scrollable
    // query) in the reference column. A list of a page or less gets one
    // line: its first page is all of it.
    void List(const QString &label, const QuerySource &source,
              Lines lines = Lines::FirstPageAndAllRows);
    // A plain read through the function a window calls; it returns the rows
    // it found.
    void Plain(const QString &label, const std::function<qint64(Database &)> &read);
    // A window's click as a whole: `read` runs what the click runs on the
    // program's connection and returns the selects of the grids it fills;
    // each grid then reads its first page on the list connection and keeps
    // it, its select open, as the grids do. The rows are those the grids
    // show. In the shell: every statement, the grids' as first pages.
    void Click(const QString &label, const std::function<QList<QuerySource>(Database &)> &read);
    // A writing operation on `scratch` (a copy, opened as the program opens
    // its database): `setup` prepares each round untimed (in the shell: the
    // statements it ran, replayed before each round), `run` is timed.
    void Write(const QString &label, Database &scratch, const std::function<void()> &setup,
               const std::function<qint64()> &run);

private:
    // With ShowStatements: the statements, each with its query plan.
    void PrintStatements(const QStringList &statements);
    // The query plan's lines (EXPLAIN QUERY PLAN; on a server EXPLAIN) on
    // the list connection.
    QStringList Plan(const QString &statement);
    // The statement as the shell runs a grid's first page.
    QString FirstPageOf(const QString &statement) const;
    // Whether the plan sorts every row before the first comes.
    bool SortsEverything(const QStringList &plan) const;
    // TimeInShell or, on a server, TimeInPsql.
    ShellTiming TimeInClient(const ShellRun &run) const;
    // The shell run of statements the program ran in `programMs` each time.
    ShellTiming TimeStatementsInClient(ShellRun run, double programMs) const;
    struct Measured {
        ResultLine line;
        QStringList shown; // the statements the shell ran
    };
    Measured ListLine(const QString &label, const QuerySource &source, bool all);
    // A grid's first page on a server: shown when its last row came; the
    // select still running then is cancelled only when the grid lets it go,
    // timed apart into `release`.
    ProgramTiming TimeServerPage(const QuerySource &source, qint64 &rows, Sample &release);
    // Times `program` (it sets `rows`), then in the shell the statements it
    // ran: those on the program's connection as they are, those on the list
    // connection as first pages.
    Measured Timed(const QString &label, const Once &program, const qint64 &rows);
    void Print(const Measured &measured);

    QString m_path;
    int m_rounds;
    Database m_db;
    std::unique_ptr<ReadConnection> m_reader;
};
