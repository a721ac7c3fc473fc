// memberpos-bench: the program's statements against the bare sqlite3 shell,
// side by side, on bench-data/large.db and bench-data/million.db. Run by
// ./bench.sh; not a test.
//
//   memberpos-bench [--rounds N] [--data DIR] [--program MEMBERPOS]
//                   [--only large|million|host|startup]
//                   [--sqlite3 SHELL] [--show-sql]
//   memberpos-bench --server CONNINFO [--rounds N] [--only large|million]
//                   [--psql PSQL] [--show-sql]     (the databases large and
//                   million on a PostgreSQL server, against psql)
//   memberpos-bench --copy-to-server FILE CONNINFO   (makes such a database)
//   memberpos-bench --export FILE --database DB     (the export's child process)

#include "Bench.h"
#include "Cases.h"
#include "Export.h"
#include "PsqlShell.h"
#include "Report.h"
#include "ServerCopy.h"
#include "ServerCpu.h"
#include "SqliteShell.h"
#include "Startup.h"
#include "widgets/RowTableModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSqlQuery>
#include <cstdio>
#include <libpq-fe.h>

namespace
{

// The command line's values; an empty string means the option was not given. main picks the mode
// from these in a fixed order: exportFile, then copyFile, then server, then the file sections.
struct Options {
    int rounds = 5;
    QString data = QStringLiteral("bench-data");
    QString program;
    QString only;
    QString exportFile;
    QString database;
    QString server;   // --server: the server's libpq string, without dbname
    // --copy-to-server always sets copyFile and copyTo together, from its two following arguments.
    QString copyFile; // --copy-to-server FILE CONNINFO
    QString copyTo;
};

// Reads the arguments after the program name into o. It returns false on any unknown argument, on
// an option with no value after it, and on a --rounds that is not a number or lies outside 1 to
// 100. --psql, --sqlite3 and --show-sql are not kept in o but set at once through their setters.
bool Parse(const QStringList &args, Options &o)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        // hasValue is checked before ++i, so an option at the very end is refused instead of
        // reading past the end: {"--rounds"} alone takes the last branch and gives false.
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--rounds") && hasValue) {
            bool ok = false;
            // "abc" leaves ok false; "0" or "101" parse but are refused by the range check.
            o.rounds = args[++i].toInt(&ok);
            if (!ok || o.rounds < 1 || o.rounds > 100)
                return false;
        } else if (a == QLatin1String("--data") && hasValue) {
            o.data = args[++i];
        } else if (a == QLatin1String("--program") && hasValue) {
            o.program = args[++i];
        } else if (a == QLatin1String("--only") && hasValue) {
            o.only = args[++i];
        } else if (a == QLatin1String("--export") && hasValue) {
            o.exportFile = args[++i];
        } else if (a == QLatin1String("--database") && hasValue) {
            o.database = args[++i];
        } else if (a == QLatin1String("--server") && hasValue) {
            o.server = args[++i];
        } else if (a == QLatin1String("--psql") && hasValue) {
            SetPsqlProgram(args[++i]);
        } else if (a == QLatin1String("--copy-to-server") && i + 2 < args.size()) {
            o.copyFile = args[++i];
            o.copyTo = args[++i];
        } else if (a == QLatin1String("--show-sql")) {
            Bench::ShowStatements(true);
        } else if (a == QLatin1String("--sqlite3") && hasValue) {
            SetShellProgram(args[++i]);
        } else {
            return false;
        }
    }
    return true;
}

// Groups digits with commas whatever the system's locale, e.g. 1234567 gives "1,234,567".
QString Thousands(qint64 n)
{
    return QLocale(QLocale::English).toString(n);
}

// A section's title (the database's members and sale lines counted), then
// every window's reads; the values the writes need.
Picks TitleAndReads(Bench &bench, const QString &name)
{
    const qint64 members =
        bench.db().scalar(QStringLiteral("SELECT COUNT(*) FROM User_Info")).toLongLong();
    const qint64 lines =
        bench.db().scalar(QStringLiteral("SELECT COUNT(*) FROM S_SaleDetail")).toLongLong();
    Report::Title(QStringLiteral("%1: %2 members, %3 sale lines")
                      .arg(name, Thousands(members), Thousands(lines)));
    // The values are picked once and used both by the reads here and by the writes the caller runs
    // later.
    const Picks picks = PickValues(bench.db());
    ReadCases(bench, picks);
    return picks;
}

// Prints the file mode's explanation of the columns. The four arg calls fill %1 to %4 in order
// (rounds, SlowMs, SlowRounds and the grid's page size), and %4 is used more than once.
void Header(const Options &o)
{
    Report::Text(QString::fromUtf8(
                     R"text(memberpos-bench: the program's statements against the bare sqlite3 shell

program     median of %1 rounds of the program's own functions on its own connections;
            a round repeats a short operation to last about 20 ms (time / repeats).
            Lists are read as the grids read them: RowReader into RowColumns on a
            ReadConnection; "first page" = the first %4 rows (RowTableModel's page),
            "all rows" = to the end. A click reads what a window's button reads, its
            grids' first pages included.
sqlite3     the same statement with the same values (recorded with sqlite3_trace_v2 and
            sqlite3_expanded_sql while the program ran it), one sqlite3 process per line:
            .output /dev/null (rows formatted, then dropped), .timer on, a warm-up, then
            per round the statement repeated on one line; median of "Run Time" /
            repeats. A first page runs as SELECT * FROM (statement) LIMIT %4. Writes
            replay the recorded statements on the scratch copy with synchronous=FULL; the
            untimed set-up's statements (in one transaction) are timed apart and taken off.
wall ms     elapsed time (the shell's "real"); the machine is shared, so it swings with
            what else runs.
cpu ms      CPU time, user + sys: the bench process's clock (CLOCK_PROCESS_CPUTIME_ID)
            around the rounds; the shell's "user" + "sys" of the same lines; a child
            process's rusage from wait4. Steadier than wall time on a busy machine.
ratio       program / sqlite3, of wall time and of CPU time.
reference   model = the former way: QSqlQueryModel over a scrollable QSqlQuery (setQuery
            for a first page, fetchMore to the end for all rows), run once where the
            program takes more than %2 ms; MB kept = RowColumns. A list of %4 rows or
            fewer has one line, "all rows (one page)".
Operations slower than %2 ms run %3 rounds (noted); those slower than 20 ms get no
warm-up. Builds or tests running at the same time move the wall times by 10-30 %, on a
busy machine 3-5 times; the CPU times far less.)text")
                     .arg(o.rounds)
                     .arg(SlowMs)
                     .arg(SlowRounds)
                     .arg(RowTableModel::PageRows));
}

// The server mode's explanation, filled with the same four values in the same order as Header.
void ServerHeader(const Options &o)
{
    Report::Text(
        QString::fromUtf8(
            R"text(memberpos-bench: the program's statements on a PostgreSQL server against bare psql

program     median of %1 rounds of the program's own functions on its own connections
            (PgDriver: one PQexecParams a statement; lists through RowReader in
            single-row mode on a ReadConnection); a round repeats a short operation to
            last about 20 ms (time / repeats). "first page" = the first %4 rows
            (RowTableModel's page) until the last of them came; the select still
            running then is cancelled when the grid lets it go, timed apart ("let go").
            "all rows" = to the end. A click reads what a window's button reads, its
            grids' first pages included, each let go (cancelled) before the next grid's
            select inside the time (one select at a time on the list connection).
psql        the same statements with the same values (recorded through the data layer's
            statement observer, each $n written in as a quoted literal, untyped as the
            parameter was sent), one psql process per line: \pset format unaligned,
            \o /dev/null (rows formatted, then dropped), \timing on, a warm-up, then per
            round the statements repeated; median of the sum of psql's "Time:" / repeats.
            A first page runs as SELECT * FROM (statement) AS t LIMIT %4. Writes replay
            the recorded statements on the scratch database (CREATE DATABASE ...
            TEMPLATE), the untimed set-up's statements (in one transaction) timed apart
            and taken off.
wall ms     elapsed time; client and server share the machine's 2 cores.
cpu ms      CPU time, user + sys, of the client AND its server backends on the same
            machine: for the program the bench process's clock (CLOCK_PROCESS_CPUTIME_ID)
            plus what the backends of its connections used (pg_backend_pid() of each;
            /proc/PID/schedstat before and after); for psql its own plus its backend's,
            both from /proc/PID/schedstat read between the timed parts. The server's
            other processes (WAL writer, checkpointer, autovacuum) are not counted.
ratio       program / psql, of wall time and of CPU time.
reference   model = the former way: QSqlQueryModel over a QSqlQuery (PgDriver reads
            every row at once), run once where the program takes more than %2 ms;
            MB kept = RowColumns. A list of %4 rows or fewer has one line.
Operations slower than %2 ms run %3 rounds (noted); those slower than 20 ms get no
warm-up. The file-only measurements (host.db, the start-up, the backup checks, the
export's child process) are skipped on the server.)text")
            .arg(o.rounds)
            .arg(SlowMs)
            .arg(SlowRounds)
            .arg(RowTableModel::PageRows));
}

// Runs `sql` on the server's maintenance database (CREATE/DROP DATABASE).
void Maintenance(const QString &connInfo, const QString &sql)
{
    // Connects to the server's database named postgres, because a database cannot be dropped from
    // a connection to itself.
    PGconn *conn =
        PQconnectdb(WithDatabase(connInfo, QStringLiteral("postgres")).toUtf8().constData());
    // "does not exist, skipping" and the like are not the bench's output.
    PQsetNoticeProcessor(
        conn, [](void *, const char *) {}, nullptr);
    // error holds the failure of either the connection or the statement. The connection is
    // finished before the throw, so it is not left open on failure.
    QString error;
    if (PQstatus(conn) != CONNECTION_OK) {
        error = QString::fromUtf8(PQerrorMessage(conn));
    } else {
        PGresult *r = PQexec(conn, sql.toUtf8().constData());
        // Only PGRES_COMMAND_OK counts as success; CREATE and DROP DATABASE return no rows.
        if (PQresultStatus(r) != PGRES_COMMAND_OK)
            error = QString::fromUtf8(PQresultErrorMessage(r));
        PQclear(r);
    }
    PQfinish(conn);
    if (!error.isEmpty())
        throw std::runtime_error((sql + QStringLiteral(": ") + error.trimmed()).toStdString());
}

// The database `name` (large or million) on the server, as Section does a file.
void ServerSection(const Options &o, const QString &name)
{
    // Used only for the seconds line printed at the end of the section.
    QElapsedTimer timer;
    timer.start();
    // The writes go to a copy made before any connection to the original is open.
    const QString scratchName = QStringLiteral("bench_scratch");
    // Dropping first clears a scratch database left by a run that ended before its own drop; WITH
    // (FORCE) ends any sessions still connected to it.
    Maintenance(o.server,
                QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(scratchName));
    try {
        // Any failure of the copy, such as no database of that name, skips the whole section with
        // the server's message.
        Maintenance(o.server,
                    QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(scratchName, name));
    } catch (const std::exception &e) {
        Report::Text(QStringLiteral("\nserver database %1: missing, skipped (%2)")
                         .arg(name, QString::fromUtf8(e.what())));
        return;
    }
    // The helper list is cleared before the Bench is made and again after it and the scratch
    // connection are gone, so backends from another section never add to this section's CPU times.
    ClearHelperProcesses();
    {
        // Closing the block ends the Bench and its connections before the helper list is cleared
        // and the scratch database is dropped.
        Bench bench(DatabaseTarget::Server(WithDatabase(o.server, name)), o.rounds);
        const Picks picks = TitleAndReads(bench, QStringLiteral("server database ") + name);

        Report::Group(QStringLiteral("Export (TMemberForm 导出Excel)"));
        Report::Text(QStringLiteral("  skipped on a server: the export is measured as a child "
                                    "process on a file"));
        {
            Database scratch(QStringLiteral("bench-scratch"));
            scratch.open(DatabaseTarget::Server(WithDatabase(o.server, scratchName)));
            // The scratch connection's backend is registered so that the CPU time of the writes
            // includes the server's share of that work.
            AddHelperProcess(BackendPid(scratch.handle()));
            WriteCases(bench, scratch, picks);
        }
        Report::Group(QStringLiteral("Start-up"));
        Report::Text(QStringLiteral("  skipped on a server: measured on large.db"));
    }
    ClearHelperProcesses();
    Maintenance(o.server,
                QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(scratchName));
    // The elapsed milliseconds are printed as whole seconds: 83400 ms gives "(83 s for this
    // section)".
    Report::Text(
        QStringLiteral("\n(%1 s for this section)").arg(timer.elapsed() / 1000.0, 0, 'f', 0));
}

// The file mode's section for one database: its counts and reads, the export as a child process,
// the writes on a scratch copy, and the start-up only on large.db when --program is given.
void Section(const Options &o, const QString &name)
{
    const QString path = QDir(o.data).filePath(name);
    if (!QFileInfo::exists(path)) {
        Report::Text(QStringLiteral("\n%1: missing, skipped").arg(path));
        return;
    }
    QElapsedTimer timer;
    timer.start();
    Bench bench(path, o.rounds);
    const Picks picks = TitleAndReads(bench, name);

    // The child is this same executable, which main runs in its --export mode.
    MeasureExport(QCoreApplication::applicationFilePath(), path, o.data, o.rounds);

    // The writes go to a consistent copy, opened as the program opens its file.
    const QString scratchPath = QDir(o.data).filePath(QStringLiteral("scratch-") + name);
    // Removes a scratch copy left behind with its WAL and shared-memory files, because VACUUM INTO
    // refuses to write over a file that exists and is not empty.
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(scratchPath + suffix);
    // VACUUM INTO writes a whole, consistent copy of the database under the scratch name, so the
    // writes never touch the file being measured.
    bench.db().exec(QStringLiteral("VACUUM INTO ?"), {scratchPath});
    {
        // The block closes the scratch connection before its files are removed below.
        Database scratch(QStringLiteral("bench-scratch"));
        scratch.open(scratchPath);
        WriteCases(bench, scratch, picks);
    }
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(scratchPath + suffix);

    // The start-up launches the given program, so it is measured only when --program is set, and
    // only on large.db.
    if (name == QLatin1String("large.db") && !o.program.isEmpty())
        MeasureStartup(o.program, path, o.data, o.rounds);
    Report::Text(
        QStringLiteral("\n(%1 s for this section)").arg(timer.elapsed() / 1000.0, 0, 'f', 0));
}

// The product search of sale mode "3" on the host system's file, opened
// only to read it.
void HostSection(const Options &o)
{
    const QString path = QDir(o.data).filePath(QStringLiteral("host.db"));
    if (!QFileInfo::exists(path)) {
        Report::Text(QStringLiteral("\n%1: missing, skipped").arg(path));
        return;
    }
    // Only the product search runs on this file: no writes, no export and no start-up.
    Bench host(path, o.rounds, true);
    const qint64 items =
        host.db().scalar(QStringLiteral("SELECT COUNT(*) FROM PType")).toLongLong();
    Report::Title(
        QStringLiteral("host.db (the host system of sale mode 3): %1 items").arg(Thousands(items)));
    HostCases(host);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Options o;
    // Parse is given the arguments without the program name.
    if (!Parse(app.arguments().mid(1), o)) {
        std::fprintf(stderr,
                     "usage: memberpos-bench [--rounds N] [--data DIR] [--program MEMBERPOS] "
                     "[--only large|million|host|startup] [--sqlite3 SHELL] [--show-sql]\n"
                     "       memberpos-bench --server CONNINFO [--rounds N] [--only large|million] "
                     "[--psql PSQL] [--show-sql]\n"
                     "       memberpos-bench --copy-to-server FILE CONNINFO\n");
        // The exit codes are 2 for bad usage, 1 for a failed measurement and 0 otherwise; the
        // export and copy modes return their own codes.
        return 2;
    }
    // The export child and the copy are checked before --server, so each runs alone whatever other
    // options are given.
    if (!o.exportFile.isEmpty())
        return ExportChild(o.exportFile, o.database);
    if (!o.copyFile.isEmpty())
        return CopyToServer(o.copyFile, o.copyTo);

    try {
        // With --server, --only must be exactly large or million; host or startup match neither,
        // so such a run prints only the header and the host note.
        if (!o.server.isEmpty()) {
            Report::SetShellName(QStringLiteral("psql"));
            ServerHeader(o);
            for (const QString &name : {QStringLiteral("large"), QStringLiteral("million")}) {
                if (o.only.isEmpty() || name == o.only)
                    ServerSection(o, name);
            }
            Report::Text(QStringLiteral("\nhost.db (sale mode 3): skipped on a server, another "
                                        "program's SQLite file"));
            return 0;
        }
        Header(o);
        // --only startup skips every section and measures only the start-up, on large.db.
        if (o.only == QLatin1String("startup")) {
            MeasureStartup(o.program, QDir(o.data).filePath(QStringLiteral("large.db")), o.data,
                           o.rounds);
            return 0;
        }
        for (const QString &name : {QStringLiteral("large.db"), QStringLiteral("million.db")}) {
            // The file mode matches by prefix: "large" and "large.db" both choose large.db, and
            // "m" chooses million.db.
            if (o.only.isEmpty() || name.startsWith(o.only))
                Section(o, name);
        }
        if (o.only.isEmpty() || o.only == QLatin1String("host"))
            HostSection(o);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "memberpos-bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
