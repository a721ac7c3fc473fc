/*
 * Measures the .xls export across processes. MeasureExport runs this same binary with --export,
 * where ExportChild writes the widened sale-line select through WriteQueryAsXls and prints its own
 * timings. It then runs the sqlite3 shell on the select text the child printed, writing CSV. The
 * shell rounds run only after every child round succeeded, since they need that text. Each side's
 * figures are medians over the rounds, and the scratch files in the work directory are removed at
 * the end.
 */
#include "Export.h"

#include "Bench.h"
#include "ChildProcess.h"
#include "Report.h"
#include "SqliteShell.h"
#include "StatementTrace.h"
#include "Stats.h"
#include "Stopwatch.h"
#include "data/Database.h"
#include "export/ExcelExport.h"
#include "members/MemberRules.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>
#include <ctime>
#include <stdexcept>

namespace
{

// The progress window's side of an export, doing nothing.
class QuietFeedback : public ExportFeedback
{
public:
    // Each callback discards its count, so progress reporting costs only the virtual calls.
    void started(qint64) override {}
    void progressed(qint64) override {}
    void finished() override {}
};

} // namespace

QuerySource ExportSource()
{
    // The binds this gives are replaced below, along with its one-sale filter.
    QuerySource source = SaleLinesSource(0);
    const QString one = QStringLiteral("WHERE SaleID = ?");
    // Fails loudly rather than measuring a one-sale select if the filter text is no longer there.
    if (!source.sql.contains(one))
        throw std::runtime_error("the sale-line select has changed; adjust ExportSource()");
    // Keeps lines whose id is at most ExportRows, and LIMIT caps the result at ExportRows rows;
    // gaps in the ids mean fewer rows.
    source.sql.replace(one, QStringLiteral("WHERE SaleDetailID <= ?"));
    source.sql += QStringLiteral(" LIMIT %1").arg(ExportRows);
    source.binds = {ExportRows};
    return source;
}

int ExportChild(const QString &file, const QString &database)
{
    try {
        Database db(QStringLiteral("bench-export"));
        db.open(database);
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
        QuietFeedback feedback;
        ExportResult result;
        QString error;
        const QuerySource source = ExportSource();
        QElapsedTimer timer;
        timer.start();
        // CPU time is taken inside the child, so it leaves out the start-up that the parent's
        // rusage includes.
        const double cpuStart = ProcessCpuMs();
        if (!WriteQueryAsXls(db, source, out, result, error, &feedback)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        out.close();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        const double cpuMs = ProcessCpuMs() - cpuStart;
        // The export reads on a connection of its own: the select with its
        // values spliced in is taken, untimed, from a run on this one.
        QStringList statements;
        {
            // The trace lasts only for this block; its last statement is the select with the bound
            // value written in.
            StatementTrace trace(SqliteHandle(db.handle()));
            db.exec(source.sql, source.binds);
            statements = trace.statements();
        }
        // The select goes last because it may span several lines; the parent joins everything from
        // the fourth line on.
        std::printf("%.3f\n%.3f\n%lld\n%s\n", ms, cpuMs, result.rows,
                    statements.isEmpty() ? "" : statements.last().toUtf8().constData());
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

void MeasureExport(const QString &self, const QString &database, const QString &workDir, int rounds)
{
    Report::Group(QStringLiteral("Export to .xls (ExportDataSetToExcel -> WriteQueryAsXls), "
                                 "a process each"));
    const QString xls = QDir(workDir).filePath(QStringLiteral("bench-export.xls"));
    const QString csv = QDir(workDir).filePath(QStringLiteral("bench-export.csv"));
    const QString report = QDir(workDir).filePath(QStringLiteral("bench-export.txt"));
    // Each round is a whole process, so the count is capped at SlowRounds.
    rounds = qMin(rounds, SlowRounds);

    QList<double> inside, insideCpu, wall, cpu, peak;
    QString select;
    qint64 rows = -1;
    QString problem;
    for (int r = 0; r < rounds && problem.isEmpty(); ++r) {
        // Removed first so the size read after the loop belongs to the last round's file.
        QFile::remove(xls);
        const ChildRun run = RunChild(
            self, {QStringLiteral("--export"), xls, QStringLiteral("--database"), database},
            report);
        QFile f(report);
        QStringList lines;
        if (f.open(QIODevice::ReadOnly))
            lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        // Fewer than four lines means the child did not get as far as printing its figures; the
        // loop stops at the first failure.
        if (run.exitCode != 0 || lines.size() < 4) {
            problem = run.error.isEmpty() ? QStringLiteral("the export child failed") : run.error;
            break;
        }
        inside << lines[0].toDouble();
        insideCpu << lines[1].toDouble();
        rows = lines[2].toLongLong();
        select = lines.mid(3).join(QLatin1Char('\n')).trimmed();
        wall << run.wallMs;
        cpu << run.cpuMs;
        peak << run.peakMb;
    }
    const qint64 xlsBytes = QFileInfo(xls).size();

    QList<double> shellWall, shellCpu, shellPeak;
    if (problem.isEmpty()) {
        for (int r = 0; r < rounds; ++r) {
            // The child's select, so the shell reads the same rows; -header adds a header line to
            // the CSV.
            const ChildRun run = RunChild(
                ShellProgram(),
                {QStringLiteral("-csv"), QStringLiteral("-header"), database, select}, csv);
            if (run.exitCode != 0) {
                problem = QStringLiteral("sqlite3 -csv failed");
                break;
            }
            shellWall << run.wallMs;
            shellCpu << run.cpuMs;
            shellPeak << run.peakMb;
        }
    }
    const qint64 csvBytes = QFileInfo(csv).size();
    QFile::remove(xls);
    QFile::remove(csv);
    QFile::remove(report);

    ResultLine whole;
    whole.operation = QStringLiteral("%1 rows x 13 columns, whole process").arg(ExportRows);
    whole.programMs = Median(wall);
    whole.shellMs = Median(shellWall);
    whole.programCpuMs = Median(cpu);
    whole.shellCpuMs = Median(shellCpu);
    whole.rows = rows;
    // On any failure the reference column carries the problem instead of peak memory and file
    // sizes.
    whole.reference = problem.isEmpty()
                          ? QStringLiteral("peak %1 MB vs %2 MB; .xls %3 MB, .csv %4 MB")
                                .arg(Median(peak), 0, 'f', 1)
                                .arg(Median(shellPeak), 0, 'f', 1)
                                .arg(xlsBytes / 1048576.0, 0, 'f', 1)
                                .arg(csvBytes / 1048576.0, 0, 'f', 1)
                          : problem;
    Report::Line(whole);
    ResultLine own;
    own.operation = QStringLiteral("  of which WriteQueryAsXls itself");
    own.programMs = Median(inside);
    own.programCpuMs = Median(insideCpu);
    own.rows = rows;
    own.reference = QStringLiteral("select read by RowReader, no COUNT(*), + .xls");
    Report::Line(own);
}
