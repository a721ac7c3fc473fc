/*
 * Measures each operation twice, once in the program and once in a command-line client, and prints
 * both times on one result line. A measurement first runs the operation once under a Trace, which
 * records the statements sent on one connection. It then times the operation with TimeProgram, or
 * with TimeServerPage for a server's first page. Last, it replays the recorded statements in the
 * sqlite3 shell or psql through TimeStatementsInClient. RepeatFor picks repeat counts so that a
 * round lasts about a target time, and RoundsFor gives operations slower than SlowMs fewer rounds.
 * The flag that ShowStatements sets makes PrintStatements list the replayed statements, with their
 * plans, under each line.
 */
#include "Bench.h"

#include "PsqlShell.h"
#include "ServerCpu.h"
#include "SqliteShell.h"
#include "StatementTrace.h"
#include "Stats.h"
#include "data/RowReader.h"
#include "widgets/RowTableModel.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QVector>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace
{

// Shared by every Bench. Only PrintStatements reads it, so ShowStatements applies to lines printed
// after it is called.
bool g_showStatements = false;

constexpr double RoundTargetMs = 20;   // a program round lasts about this long
constexpr double ShellTargetMs = 40;   // a shell line lasts about this long
constexpr double ShellShortestMs = 15; // a shorter line is timed again, repeated more
// The upper bound on repeats, both for the program's rounds and for the shell's lines. Without it,
// a first time near zero would ask for an unbounded loop.
constexpr int MostRepeats = 2000;
// A grid's first read (the header is all QtCore; the bench links no widgets).
constexpr int FirstPage = RowTableModel::PageRows;

// Returns the repeats needed to fill targetMs, rounded up and kept within 1..MostRepeats. Example:
// a 3 ms run with a 20 ms target gives ceil(6.67) = 7; a 0.005 ms run gives 4000, held to 2000; a
// 50 ms run gives 1.
int RepeatFor(double onceMs, double targetMs)
{
    // A zero or negative time gives no ratio to work from, so the most repeats are taken.
    if (onceMs <= 0)
        return MostRepeats;
    return int(std::clamp(std::ceil(targetMs / onceMs), 1.0, double(MostRepeats)));
}

int RoundsFor(double onceMs, int rounds)
{
    // Example: a 150 ms run with 10 rounds asked gives min(10, SlowRounds) = 3 rounds; an 80 ms
    // run keeps all 10.
    return onceMs > SlowMs ? qMin(rounds, SlowRounds) : rounds;
}

// Decides whether a statement reads. Only reads get a query plan, and only a read can be replayed
// as a list's one select. The test looks at the start of the trimmed text, ignoring case.
bool IsSelect(const QString &sql)
{
    const QString start = sql.trimmed().left(6);
    return start.compare(QLatin1String("SELECT"), Qt::CaseInsensitive) == 0 ||
           sql.trimmed().startsWith(QLatin1String("WITH"), Qt::CaseInsensitive);
}

// Joins two notes with "; " and drops whichever is empty, so notes can be chained onto a line's
// reference without stray separators.
QString Note(const QString &text, const QString &more)
{
    if (text.isEmpty())
        return more;
    if (more.isEmpty())
        return text;
    return text + QStringLiteral("; ") + more;
}

QString TopNote()
{
    // Added to a first-page line whose plan sorts every row, because there the shell's LIMIT form
    // keeps only the top rows and so does less work.
    return QStringLiteral("sorts every row; the shell the top %1").arg(FirstPage);
}

QString RoundsNote(const ProgramTiming &t, int rounds)
{
    // Says how many rounds ran only when TimeProgram cut them below the rounds asked, e.g. "3
    // rounds" for a slow operation; otherwise it adds nothing.
    return t.rounds < rounds ? QStringLiteral("%1 rounds").arg(t.rounds) : QString();
}

// What a measurement records the program's statements with: SQLite's
// trace on a file, the data layer's statement observer on a server.
class Trace
{
public:
    // Exactly one of the two members is set. Recording starts at construction and is read
    // afterwards, so a Trace must be built before the traced work and read after it, within one
    // scope. The file's handle is looked up with open set to false, so an unopened connection is
    // not opened here.
    Trace(bool server, const QString &connection)
    {
        if (server)
            m_server = std::make_unique<ServerTrace>(connection);
        else
            m_file = std::make_unique<StatementTrace>(
                SqliteHandle(QSqlDatabase::database(connection, false)));
    }
    QStringList statements() const
    {
        // Reads whichever recorder the constructor built.
        return m_server ? m_server->statements() : m_file->statements();
    }

private:
    std::unique_ptr<StatementTrace> m_file;
    std::unique_ptr<ServerTrace> m_server;
};

} // namespace

// The shell cannot stop reading after a page, so a first page runs as the
// statement under LIMIT 256. SQLite merges the two; where the statement
// sorts in a temporary B-tree, the shell then keeps only the top 256 rows
// while the program's statement sorts every row before its first (the line
// says so). The server plans the LIMIT as a top-N sort the same way.
QString Bench::FirstPageOf(const QString &statement) const
{
    // The server's form names the subquery t; the file's form leaves it unnamed. Example on a
    // file, with PageRows at 256: "SELECT a FROM b" becomes "SELECT * FROM (SELECT a FROM b) LIMIT
    // 256".
    return QStringLiteral("SELECT * FROM (") + statement +
           (isServer() ? QStringLiteral(") AS t LIMIT ") : QStringLiteral(") LIMIT ")) +
           QString::number(FirstPage);
}

bool Bench::SortsEverything(const QStringList &plan) const
{
    // Matches a line that starts a Sort node, with or without the arrow of a child node, e.g. "
    // ->  Sort  (cost=…)". It does not match a "Sort Key:" detail line, which has no parenthesis
    // after Sort.
    static const QRegularExpression sortNode(QStringLiteral("^\\s*(->\\s+)?Sort\\s+\\("));
    // One matching line anywhere in the plan is enough. The file's plan is searched for SQLite's
    // temporary B-tree step of an ORDER BY instead.
    return std::any_of(plan.cbegin(), plan.cend(), [this](const QString &line) {
        return isServer() ? sortNode.match(line).hasMatch()
                          : line.contains(QLatin1String("TEMP B-TREE FOR ORDER BY"));
    });
}

ShellTiming Bench::TimeInClient(const ShellRun &run) const
{
    return isServer() ? TimeInPsql(run) : TimeInShell(run);
}

ShellTiming Bench::TimeStatementsInClient(ShellRun run, double programMs) const
{
    // The first guess is as many shell repeats as would fill ShellTargetMs at the program's own
    // time per run.
    run.repeat = RepeatFor(programMs, ShellTargetMs);
    ShellTiming t = TimeInClient(run);
    // A shell line shorter than ShellShortestMs is too short to trust, so the repeat is worked out
    // again from the shell's own median and the run is repeated. Example: a 10 ms program run
    // gives 4 repeats; a shell median of 1 ms makes a 4 ms line, so 40 repeats run next. This step
    // is skipped when the median is negative or the repeat is already MostRepeats.
    if (t.medianMs >= 0 && t.medianMs * run.repeat < ShellShortestMs && run.repeat < MostRepeats) {
        run.repeat = RepeatFor(t.medianMs, ShellTargetMs);
        t = TimeInClient(run);
    }
    return t;
}

ProgramTiming TimeProgram(const Once &once, int rounds, const Sample &known, bool firstIsSample)
{
    ProgramTiming result;
    Sample first = known;
    // A negative wall time means no first run was given, so one is timed here; it may then count
    // as a sample.
    if (first.wallMs < 0) {
        const Stopwatch clock;
        // kept holds the run's result until the clock has been read, so freeing it falls outside
        // the time.
        const std::shared_ptr<void> kept = once();
        first = clock.elapsed();
        firstIsSample = true;
    }
    // Both the repeat and the round count come from the first run alone.
    result.repeat = RepeatFor(first.wallMs, RoundTargetMs);
    result.rounds = RoundsFor(first.wallMs, rounds);
    QList<Sample> samples;
    // A slow operation's first run is a round like the others.
    if (firstIsSample && first.wallMs > SlowMs)
        samples << first;
    // Every result of a round stays alive until the round's time is taken. Reserving space keeps
    // the vector from growing inside the timed loop.
    QVector<std::shared_ptr<void>> kept;
    kept.reserve(result.repeat);
    Stopwatch clock;
    while (samples.size() < result.rounds) {
        clock.restart();
        for (int i = 0; i < result.repeat; ++i)
            kept << once();
        // PerRun divides the round's time by repeat. Clearing kept after this frees the results
        // outside the time.
        samples << PerRun(clock.elapsed(), result.repeat);
        kept.clear();
    }
    result.median = Median(samples);
    return result;
}

void Bench::ShowStatements(bool show)
{
    g_showStatements = show;
}

void Bench::PrintStatements(const QStringList &statements)
{
    if (!g_showStatements)
        return;
    for (const QString &s : statements) {
        Report::Text(QStringLiteral("      | ") + s);
        for (const QString &step : Plan(s))
            Report::Text(QStringLiteral("      |   ") + step);
    }
}

QStringList Bench::Plan(const QString &statement)
{
    QStringList plan;
    if (!IsSelect(statement))
        return plan; // writes and transaction statements: no plan asked
    // A failing plan query is ignored, and the plan keeps whatever lines were read so far,
    // possibly none. SortsEverything then sees no sort.
    try {
        // The plan is asked on the list connection (m_reader), not on the program's connection.
        QSqlQuery q = m_reader->prepare(
            (isServer() ? QStringLiteral("EXPLAIN ") : QStringLiteral("EXPLAIN QUERY PLAN ")) +
            statement);
        ReadConnection::run(q);
        while (q.next())
            plan << q.value(isServer() ? 0 : 3).toString();
    } catch (const DbError &) {
    }
    return plan;
}

Bench::Bench(const QString &path, int rounds, bool readOnly)
    : m_path(path), m_rounds(rounds),
      m_db(readOnly ? QStringLiteral("bench-host") : QStringLiteral("bench-program"))
{
    // A read-only Bench opens its file with openReadOnly, and its ReadConnection is opened
    // read-only too, on its own connection name.
    if (readOnly)
        m_db.openReadOnly(path);
    else
        m_db.open(path);
    // The list connection is separate from m_db, opened on the same file.
    m_reader = std::make_unique<ReadConnection>(path, readOnly);
}

Bench::Bench(const DatabaseTarget &server, int rounds)
    : m_path(server.connInfo), m_rounds(rounds), m_db(QStringLiteral("bench-program"))
{
    m_db.open(server);
    // On a server the list connection is built from m_db.
    m_reader = std::make_unique<ReadConnection>(m_db);
    // The program's work on a server is partly its backends': their CPU
    // time counts in every Stopwatch.
    AddHelperProcess(BackendPid(m_db.handle()));
    // The list connection's backend is found through its connection name, which is looked up
    // without opening it.
    AddHelperProcess(BackendPid(QSqlDatabase::database(m_reader->name(), false)));
}

Bench::~Bench()
{
    // The reader is released before m_db closes; on a server the reader was built from m_db.
    m_reader.reset();
    m_db.close();
}

void Bench::List(const QString &label, const QuerySource &source, Lines lines)
{
    // The all-rows line is measured first, because its row count decides whether a first-page line
    // is worth printing.
    Measured all = ListLine(label + QStringLiteral(": all rows"), source, true);
    if (lines == Lines::FirstPageAndAllRows) {
        // Example with PageRows at 256: 1000 rows print a first-page line, then the all-rows line;
        // 100 rows print one line, relabelled "(one page)". A negative count leaves the label as
        // it is.
        if (all.line.rows > FirstPage)
            Print(ListLine(label + QStringLiteral(": first page"), source, false));
        else if (all.line.rows >= 0)
            all.line.operation = label + QStringLiteral(": all rows (one page)");
    }
    Print(all);
}

void Bench::Print(const Measured &measured)
{
    Report::Line(measured.line);
    PrintStatements(measured.shown);
}

Bench::Measured Bench::ListLine(const QString &label, const QuerySource &source, bool all)
{
    Measured measured;
    ResultLine &line = measured.line;
    QStringList &shown = measured.shown;
    line.operation = label;
    try {
        qint64 rows = 0;
        qint64 bytes = 0;
        // A count of -1 asks RowReader for every row; otherwise it reads one page.
        const int count = all ? -1 : FirstPage;
        // The former way: a QSqlQueryModel over a scrollable query, as the
        // grids read before RowReader; setQuery alone reads its first block.
        const Once former = [&]() -> std::shared_ptr<void> {
            QSqlQuery query = m_reader->prepare(source.sql, source.binds);
            ReadConnection::run(query);
            auto model = std::make_shared<QSqlQueryModel>();
            model->setQuery(std::move(query));
            // Only the all-rows case drains the model. A first page stops at what setQuery read.
            if (all) {
                while (model->canFetchMore())
                    model->fetchMore();
            }
            // rows and bytes are captured by reference, so after timing they hold what the last
            // run read.
            rows = model->rowCount();
            return model;
        };
        const Once program = [&]() -> std::shared_ptr<void> {
            // The rows are returned so they live until the clock stops.
            auto kept = std::make_shared<RowColumns>();
            RowReader reader(*m_reader, source);
            reader.read(*kept, count);
            rows = kept->rowCount();
            bytes = kept->memoryBytes();
            return kept;
        };
        // The statement as the program runs it, values spliced in.
        QStringList statements;
        Sample first;
        {
            // The first run is traced on the list connection. Its statements are what the shell
            // replays.
            const Trace trace(isServer(), m_reader->name());
            const Stopwatch clock;
            const std::shared_ptr<void> kept = program();
            first = clock.elapsed();
            statements = trace.statements();
        }
        Sample release; // on a server: letting go of a first page's select
        // A server's first page goes through TimeServerPage, which also times letting go of the
        // still-open select and stores that in release. Otherwise the traced first run counts as a
        // sample.
        const ProgramTiming p = isServer() && !all ? TimeServerPage(source, rows, release)
                                                   : TimeProgram(program, m_rounds, first, true);
        line.setProgram(p.median);
        line.rows = rows;
        // The model reads more than RowReader: when RowReader is slow, so is
        // the model; it needs no calibrating run then, and as a reference
        // one run does.
        ProgramTiming f;
        // Example: a first RowReader run of 300 ms means the model runs once. At 30 ms the model's
        // TimeProgram gets that sample for its calibration; at 5 ms it calibrates with an empty
        // Sample.
        if (first.wallMs > SlowMs) {
            const Stopwatch clock;
            const std::shared_ptr<void> kept = former();
            f.median = clock.elapsed();
            f.rounds = 1;
        } else {
            f = TimeProgram(former, m_rounds, first.wallMs > RoundTargetMs ? first : Sample{});
        }
        line.reference = QStringLiteral("model %1%2")
                             .arg(MsText(f.median.wallMs),
                                  f.rounds == 1 ? QStringLiteral(" (1 run)") : QString());
        // The bytes are divided by 1048576 and shown with one decimal; e.g. 3145728 bytes shows
        // "3.0 MB kept".
        if (all && bytes > 0)
            line.reference = Note(line.reference,
                                  QStringLiteral("%1 MB kept").arg(bytes / 1048576.0, 0, 'f', 1));
        line.reference = Note(line.reference, RoundsNote(p, m_rounds));
        // Only TimeServerPage writes release; the note is added when its wall time is not
        // negative.
        if (release.wallMs >= 0)
            line.reference =
                Note(line.reference,
                     QStringLiteral("let go (cancel) %1 ms").arg(MsText(release.wallMs)));

        // The shell can replay a list only as one select. Anything else is listed and noted
        // instead of timed.
        if (statements.size() != 1 || !IsSelect(statements.first())) {
            shown = statements;
            line.reference = Note(line.reference, QStringLiteral("%1 statements recorded, not one "
                                                                 "select")
                                                      .arg(statements.size()));
        } else {
            ShellRun run;
            run.database = m_path;
            // The shell gets the same round cut that the program's median implies.
            run.rounds = RoundsFor(p.median.wallMs, m_rounds);
            // Set when the program's median is RoundTargetMs or less.
            run.warmUp = p.median.wallMs <= RoundTargetMs;
            run.statements = {all ? statements.first() : FirstPageOf(statements.first())};
            // The plan is asked of the bare statement, not its LIMIT form, to see whether the
            // program's read sorts every row.
            if (!all && SortsEverything(Plan(statements.first())))
                line.reference = Note(line.reference, TopNote());
            shown = run.statements;
            const ShellTiming s = TimeStatementsInClient(run, p.median.wallMs);
            line.setShell(s.median());
            if (!s.error.isEmpty())
                line.reference = Note(line.reference, QStringLiteral("shell: ") + s.error);
        }
    } catch (const std::exception &e) {
        line.reference = QStringLiteral("error: ") + QString::fromUtf8(e.what());
    }
    return measured;
}

ProgramTiming Bench::TimeServerPage(const QuerySource &source, qint64 &rows, Sample &release)
{
    const auto once = [&](Sample &page, Sample &after) {
        // The page time runs from creating the reader to the end of the page; destroying the
        // reader, which lets go of the select, is timed apart.
        Stopwatch clock;
        auto reader = std::make_unique<RowReader>(*m_reader, source);
        RowColumns kept;
        reader->read(kept, FirstPage);
        page = clock.elapsed();
        rows = kept.rowCount();
        clock.restart();
        reader.reset();
        after = clock.elapsed();
    };
    Sample page;
    Sample after;
    // This first call only sets repeat and rounds; its times are not kept.
    once(page, after); // calibrates
    ProgramTiming result;
    result.repeat = RepeatFor(page.wallMs, RoundTargetMs);
    result.rounds = RoundsFor(page.wallMs, m_rounds);
    QList<Sample> pages;
    QList<Sample> releases;
    for (int r = 0; r < result.rounds; ++r) {
        // Wall and CPU times are summed over the round's repeats, then divided by repeat to give
        // per-run times.
        Sample pageSum{0, 0};
        Sample afterSum{0, 0};
        for (int k = 0; k < result.repeat; ++k) {
            once(page, after);
            pageSum.wallMs += page.wallMs;
            pageSum.cpuMs += page.cpuMs;
            afterSum.wallMs += after.wallMs;
            afterSum.cpuMs += after.cpuMs;
        }
        pages << PerRun(pageSum, result.repeat);
        releases << PerRun(afterSum, result.repeat);
    }
    result.median = Median(pages);
    // The release time is the median over its own per-round values.
    release = Median(releases);
    return result;
}

Bench::Measured Bench::Timed(const QString &label, const Once &program, const qint64 &rows)
{
    Measured measured;
    ResultLine &line = measured.line;
    line.operation = label;
    try {
        QStringList statements; // on the program's connection
        QStringList pages;      // on the list connection
        Sample first;
        {
            // Two traces run at once: the program's connection records the operation's statements,
            // and the list connection records the grids' pages.
            const Trace trace(isServer(), m_db.connectionName());
            const Trace pageTrace(isServer(), m_reader->name());
            const Stopwatch clock;
            program();
            first = clock.elapsed();
            statements = trace.statements();
            pages = pageTrace.statements();
        }
        // firstIsSample is not passed, so the first run only calibrates.
        const ProgramTiming p = TimeProgram(program, m_rounds, first);
        line.setProgram(p.median);
        line.rows = rows;
        // The count covers both connections together.
        if (statements.size() + pages.size() > 1)
            line.reference = QStringLiteral("%1 statements").arg(statements.size() + pages.size());
        ShellRun run;
        run.database = m_path;
        run.rounds = RoundsFor(p.median.wallMs, m_rounds);
        run.warmUp = p.median.wallMs <= RoundTargetMs;
        // Statements from the program's connection replay as they are, ahead of the pages that
        // FirstPageOf wraps.
        run.statements = statements;
        bool sorts = false;
        for (const QString &page : pages) {
            run.statements << FirstPageOf(page);
            // One page that sorts every row is enough for TopNote.
            sorts = sorts || SortsEverything(Plan(page));
        }
        if (sorts)
            line.reference = Note(line.reference, TopNote());
        measured.shown = run.statements;
        const ShellTiming s = TimeStatementsInClient(run, p.median.wallMs);
        line.setShell(s.median());
        if (!s.error.isEmpty())
            line.reference = Note(line.reference, QStringLiteral("shell: ") + s.error);
    } catch (const std::exception &e) {
        line.reference = QStringLiteral("error: ") + QString::fromUtf8(e.what());
    }
    return measured;
}

void Bench::Plain(const QString &label, const std::function<qint64(Database &)> &read)
{
    qint64 rows = 0;
    Print(Timed(
        label,
        [&]() -> std::shared_ptr<void> {
            // rows is the captured local, updated on each run; Timed reads it through its
            // reference after timing.
            rows = read(m_db);
            return nullptr;
        },
        rows));
}

void Bench::Click(const QString &label, const std::function<QList<QuerySource>(Database &)> &read)
{
    qint64 rows = 0;
    // Each grid keeps its rows and its reader (the select stays open).
    struct Grid {
        std::unique_ptr<RowReader> reader;
        RowColumns rows;
    };
    Print(Timed(
        label,
        [&]() -> std::shared_ptr<void> {
            auto grids = std::make_shared<std::vector<Grid>>();
            // Reset on each run, so the count covers only this run's grids.
            rows = 0;
            for (const QuerySource &source : read(m_db)) {
                Grid &grid = grids->emplace_back();
                grid.reader = std::make_unique<RowReader>(*m_reader, source);
                // Each grid's first page adds to rows.
                rows += grid.reader->read(grid.rows, FirstPage);
                // A server connection runs one select at a time: each grid's
                // is let go (cancelled) before the next, inside the time.
                if (isServer())
                    grid.reader.reset();
            }
            // Returning the grids keeps their rows, and on a file their open readers, alive until
            // the clock stops.
            return grids;
        },
        rows));
}

void Bench::Write(const QString &label, Database &scratch, const std::function<void()> &setup,
                  const std::function<qint64()> &run)
{
    ResultLine line;
    line.operation = label;
    QStringList shown; // the statements the shell ran
    try {
        QStringList prelude;
        QStringList statements;
        qint64 rows = 0;
        // The first round, recorded: what the shell replays.
        {
            // The statements of setup become the shell's prelude, replayed before each round.
            const Trace trace(isServer(), scratch.connectionName());
            setup();
            prelude = trace.statements();
        }
        double firstMs = 0;
        {
            const Trace trace(isServer(), scratch.connectionName());
            const Stopwatch clock;
            // The first run is traced and timed. Its time sets the repeat, and its statements are
            // what the shell replays.
            rows = run();
            firstMs = clock.elapsed().wallMs;
            statements = trace.statements();
        }
        // A short operation runs several times a round, each after its set-up.
        const int repeat = RepeatFor(firstMs, RoundTargetMs);
        QList<Sample> samples;
        Stopwatch clock;
        // Every call runs m_rounds rounds; unlike TimeProgram, there is no cut for slow operations
        // here.
        for (int r = 0; r < m_rounds; ++r) {
            Sample sum{0, 0};
            for (int k = 0; k < repeat; ++k) {
                // setup runs before each timed run, outside the clock, so every run starts from
                // the same state.
                setup();
                clock.restart();
                run();
                const Sample once = clock.elapsed();
                sum.wallMs += once.wallMs;
                sum.cpuMs += once.cpuMs;
            }
            samples << PerRun(sum, repeat);
        }
        line.setProgram(Median(samples));
        line.rows = rows;
        line.reference = QStringLiteral("%1 statements, durable commit").arg(statements.size());

        ShellRun shell;
        shell.database = isServer() ? scratch.target().connInfo : scratch.path();
        shell.rounds = m_rounds;
        // The program's connection writes with synchronous=FULL (on a
        // server: the server's own durable commit, as for the program).
        if (!isServer())
            shell.setup = {QStringLiteral("PRAGMA synchronous = FULL")};
        shell.prelude = prelude;
        shell.statements = statements;
        // The shell's repeat is worked out from the program's median per run.
        shell.repeat = RepeatFor(line.programMs, ShellTargetMs);
        shown = statements;
        const ShellTiming s = TimeInClient(shell);
        line.setShell(s.median());
        if (!s.error.isEmpty())
            line.reference = Note(line.reference, QStringLiteral("shell: ") + s.error);
    } catch (const std::exception &e) {
        line.reference = QStringLiteral("error: ") + QString::fromUtf8(e.what());
    }
    Report::Line(line);
    PrintStatements(shown);
}
