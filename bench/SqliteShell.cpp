/*
 * Builds a sqlite3 shell script from a ShellRun, runs it in one child process through RunScript,
 * collects every "Run Time" line the shell's timer prints, and reduces them with MedianOfRounds.
 * The script wraps the prelude with PreludeInTransaction, but the count of timings per round and
 * the B - A split depend on whether the caller's prelude is empty. The shell's path is a file-wide
 * setting that TimeInShell reads at each call.
 */
#include "SqliteShell.h"

#include "Stats.h"

#include <QProcess>
#include <QRegularExpression>
#include <algorithm>

namespace
{

// Found on the PATH unless SetShellProgram replaces it.
QString g_shell = QStringLiteral("sqlite3");

// One script line holding every statement `times` times.
QString Line(const QStringList &statements, int times)
{
    QString one;
    for (const QString &s : statements) {
        QString text = s.trimmed();
        // Trailing semicolons are stripped so each statement ends with exactly one "; ". For
        // example, {"SELECT 1;;"} with times 2 gives "SELECT 1; SELECT 1; " and a newline.
        while (text.endsWith(QLatin1Char(';')))
            text.chop(1);
        one += text + QStringLiteral("; ");
    }
    QString line;
    line.reserve(one.size() * times + 1);
    for (int i = 0; i < times; ++i)
        line += one;
    return line + QLatin1Char('\n');
}

} // namespace

void SetShellProgram(const QString &path)
{
    g_shell = path;
}

QString ShellProgram()
{
    return g_shell;
}

ShellTiming TimeInShell(const ShellRun &run)
{
    ShellTiming result;
    if (run.statements.isEmpty()) {
        result.error = QStringLiteral("no statement recorded");
        return result;
    }
    // A repeat below 1 counts as 1, so every line runs each statement at least once.
    const int repeat = qMax(1, run.repeat);
    const bool hasPrelude = !run.prelude.isEmpty();
    const QStringList prelude = PreludeInTransaction(run.prelude);

    QString script = QStringLiteral(".output /dev/null\n");
    if (!run.setup.isEmpty())
        script += Line(run.setup, 1);
    script += QStringLiteral(".timer on\n");
    if (run.warmUp)
        script += Line(prelude + run.statements, 1);
    for (int r = 0; r < run.rounds; ++r) {
        if (hasPrelude)
            script += Line(prelude, repeat);
        script += Line(prelude + run.statements, repeat);
    }

    // The script goes in on standard input. -bail stops at the first failing statement, so a
    // failure shows as a nonzero exit code or as too few timings.
    const ScriptRun shell = RunScript(
        g_shell, {QStringLiteral("-batch"), QStringLiteral("-bail"), run.database}, script);
    if (!shell.started) {
        result.error = QStringLiteral("cannot start %1").arg(g_shell);
        return result;
    }
    const QString &out = shell.out;
    const QString &err = shell.err;

    static const QRegularExpression runTime(
        QStringLiteral("Run Time: real ([0-9.]+) user ([0-9.]+) sys ([0-9.]+)"));
    QList<Sample> lines;
    for (auto it = runTime.globalMatch(out); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Seconds become ms, and CPU is user + sys. For example, "real 0.012 user 0.008 sys 0.002"
        // becomes {12, 10}.
        lines << Sample{m.captured(1).toDouble() * 1000.0,
                        (m.captured(2).toDouble() + m.captured(3).toDouble()) * 1000.0};
    }
    const int perRound = hasPrelude ? 2 : 1;
    const int first = run.warmUp ? 1 : 0;
    // For example, a warm-up with a prelude and 5 rounds expects 1 + 5 * 2 = 11 timings. Any other
    // count is reported as an error rather than guessed at.
    const int expected = first + run.rounds * perRound;
    if (shell.exitCode != 0 || lines.size() != expected) {
        result.error =
            err.isEmpty()
                ? QStringLiteral("sqlite3 gave %1 timings of %2").arg(lines.size()).arg(expected)
                : err.left(300);
        return result;
    }
    const Sample median = MedianOfRounds(run, lines);
    result.medianMs = median.wallMs;
    result.medianCpuMs = median.cpuMs;
    return result;
}

ScriptRun RunScript(const QString &program, const QStringList &arguments, const QString &script)
{
    ScriptRun result;
    QProcess shell;
    shell.setProgram(program);
    shell.setArguments(arguments);
    shell.start();
    if (!shell.waitForStarted(-1))
        return result;
    result.started = true;
    shell.write(script.toUtf8());
    shell.closeWriteChannel();
    shell.waitForFinished(-1);
    result.exitCode = shell.exitCode();
    result.out = QString::fromUtf8(shell.readAllStandardOutput());
    result.err = QString::fromUtf8(shell.readAllStandardError()).trimmed();
    return result;
}

QStringList PreludeInTransaction(const QStringList &prelude)
{
    // Any statement starting with BEGIN, in any letter case, counts as the prelude's own
    // transaction.
    const bool ownTransaction = std::any_of(prelude.cbegin(), prelude.cend(), [](const QString &s) {
        return s.trimmed().startsWith(QLatin1String("BEGIN"), Qt::CaseInsensitive);
    });
    // An empty prelude stays empty, so no bare BEGIN ... COMMIT line is timed.
    if (prelude.isEmpty() || ownTransaction)
        return prelude;
    return QStringList{QStringLiteral("BEGIN")} + prelude + QStringList{QStringLiteral("COMMIT")};
}

Sample MedianOfRounds(const ShellRun &run, const QList<Sample> &parts)
{
    const bool hasPrelude = !run.prelude.isEmpty();
    const int perRound = hasPrelude ? 2 : 1;
    const int first = run.warmUp ? 1 : 0;
    QList<Sample> perRepeat;
    for (int r = 0; r < run.rounds; ++r) {
        const int at = first + r * perRound;
        // Part A at `at`, part B right after it. For example, A = 40 ms, B = 52 ms and repeat 4
        // give (52 - 40) / 4 = 3 ms per run.
        const Sample line = hasPrelude ? Sample{parts[at + 1].wallMs - parts[at].wallMs,
                                                qMax(0.0, parts[at + 1].cpuMs - parts[at].cpuMs)}
                                       : parts[at];
        perRepeat << PerRun(line, qMax(1, run.repeat));
    }
    return Median(perRepeat);
}
