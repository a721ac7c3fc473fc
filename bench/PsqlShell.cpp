/*
 * Measures statements in the psql client. It writes one script that separates its parts with @part
 * echoes and brackets each timed part with two CPU readings. The script runs in a single psql
 * process, and its output is parsed back into one Sample per part for MedianOfRounds. Wall time
 * comes from psql's \timing lines, and CPU time from the first schedstat field of psql and of its
 * backend. SpliceValues, independent of the timing, turns a $n statement into one with literals
 * written in.
 */
#include "PsqlShell.h"

#include "Stats.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <algorithm>

namespace
{

QString g_psql = QStringLiteral("psql");

// A null array becomes NULL; otherwise single quotes are doubled, so O'Brien becomes 'O''Brien'.
QString Literal(const QByteArray &value)
{
    if (value.isNull())
        return QStringLiteral("NULL");
    QString text = QString::fromUtf8(value);
    text.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// Every statement `times` times, each ending with ';' and a line break.
QString Lines(const QStringList &statements, int times)
{
    QString one;
    for (const QString &s : statements) {
        QString text = s.trimmed();
        // Trailing semicolons are dropped so each statement ends with exactly one: "SELECT 1;;"
        // becomes "SELECT 1;".
        while (text.endsWith(QLatin1Char(';')))
            text.chop(1);
        one += text + QStringLiteral(";\n");
    }
    QString all;
    all.reserve(one.size() * times);
    for (int i = 0; i < times; ++i)
        all += one;
    return all;
}

} // namespace

void SetPsqlProgram(const QString &path)
{
    g_psql = path;
}

QString SpliceValues(const QString &sql, const QList<QByteArray> &values)
{
    QString out;
    out.reserve(sql.size() + 64);
    QChar quote; // inside '...' or "..." while set
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (!quote.isNull()) {
            out += c;
            // In 'it''s' the second quote closes and the third reopens, so the text stays quoted.
            if (c == quote)
                quote = QChar(); // a doubled quote reopens at once
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            out += c;
            continue;
        }
        // A $ after a letter, digit or underscore, as in a$1, is left as it is.
        if (c == QLatin1Char('$') && i + 1 < sql.size() && sql[i + 1].isDigit() &&
            (i == 0 || !(sql[i - 1].isLetterOrNumber() || sql[i - 1] == QLatin1Char('_')))) {
            qsizetype j = i + 1;
            while (j < sql.size() && sql[j].isDigit())
                ++j;
            const int n = sql.mid(i + 1, j - i - 1).toInt();
            // A number outside 1..values.size() is copied unchanged. With values {x, 7}, $2
            // becomes '7' and i skips past the digits.
            if (n >= 1 && n <= values.size()) {
                out += Literal(values[n - 1]);
                i = j - 1;
                continue;
            }
        }
        out += c;
    }
    return out;
}

ShellTiming TimeInPsql(const ShellRun &run)
{
    ShellTiming result;
    if (run.statements.isEmpty()) {
        result.error = QStringLiteral("no statement recorded");
        return result;
    }
    // A repeat below one still runs each statement once.
    const int repeat = qMax(1, run.repeat);
    const bool hasPrelude = !run.prelude.isEmpty();
    const QStringList prelude = PreludeInTransaction(run.prelude);

    QTemporaryFile cpuFile(QDir::tempPath() + QStringLiteral("/memberpos-bench-cpu-XXXXXX"));
    if (!cpuFile.open()) {
        result.error = QStringLiteral("cannot make a temporary file");
        return result;
    }
    // psql's own pid is the shell's parent; the backend's comes from \gset.
    const QString readCpu =
        QStringLiteral("\\! cat /proc/$PPID/schedstat /proc/$BENCH_BACKEND/schedstat >> %1\n")
            .arg(cpuFile.fileName());
    const QString mark = QStringLiteral("\\echo @part\n");
    // ON_ERROR_STOP makes a failed statement end psql with a non-zero exit, which the check below
    // catches. \gset and \setenv put the backend pid into the environment of \! commands.
    QString script = QStringLiteral("\\set ON_ERROR_STOP 1\n"
                                    "SELECT pg_backend_pid() AS bench_backend \\gset\n"
                                    "\\setenv BENCH_BACKEND :bench_backend\n"
                                    "\\pset format unaligned\n"
                                    "\\pset pager off\n"
                                    "\\o /dev/null\n");
    if (!run.setup.isEmpty())
        script += Lines(run.setup, 1);
    script += QStringLiteral("\\timing on\n");
    if (run.warmUp)
        script += mark + Lines(prelude + run.statements, 1);
    for (int r = 0; r < run.rounds; ++r) {
        if (hasPrelude)
            script += mark + readCpu + Lines(prelude, repeat) + readCpu;
        script += mark + readCpu + Lines(prelude + run.statements, repeat) + readCpu;
    }
    script += mark;

    const ScriptRun psql =
        RunScript(g_psql,
                  {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-d"), run.database,
                   QStringLiteral("-f"), QStringLiteral("-")},
                  script);
    if (!psql.started) {
        result.error = QStringLiteral("cannot start %1").arg(g_psql);
        return result;
    }
    const QString &out = psql.out;
    const QString &err = psql.err;

    // The wall time of each part: the sum of its statements' "Time:".
    static const QRegularExpression time(QStringLiteral("^Time: ([0-9.]+) ms"),
                                         QRegularExpression::MultilineOption);
    QList<double> partMs;
    // With a warm-up, three rounds and a prelude there are seven parts between the first and the
    // last mark.
    const QStringList parts = out.split(QStringLiteral("@part\n"));
    // parts[0] is what came before the first mark; the last mark ends the last part.
    for (qsizetype p = 1; p + 1 < parts.size(); ++p) {
        double sum = 0;
        for (auto it = time.globalMatch(parts[p]); it.hasNext();)
            sum += it.next().captured(1).toDouble();
        partMs << sum;
    }
    // The CPU readings: two numbers (psql, backend) per reading, two
    // readings per timed part.
    QList<double> readings;
    {
        const QList<QByteArray> lines = cpuFile.readAll().split('\n');
        for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
            // Converts nanoseconds to milliseconds; a reading is psql's line plus the backend's.
            const double client = double(lines[i].split(' ').value(0).toLongLong()) / 1e6;
            const double backend = double(lines[i + 1].split(' ').value(0).toLongLong()) / 1e6;
            readings << client + backend;
        }
    }
    const int perRound = hasPrelude ? 2 : 1;
    const int first = run.warmUp ? 1 : 0;
    // Each timed part holds two readings and the warm-up none, so three rounds with a prelude
    // expect 1 + 6 parts and 12 readings.
    const int expected = first + run.rounds * perRound;
    if (psql.exitCode != 0 || partMs.size() != expected ||
        readings.size() != 2 * run.rounds * perRound) {
        result.error = err.isEmpty() ? QStringLiteral("psql gave %1 parts of %2, %3 CPU readings")
                                           .arg(partMs.size())
                                           .arg(expected)
                                           .arg(readings.size())
                                     : err.left(300);
        return result;
    }
    // Each timed part with the CPU between its two readings (the warm-up
    // has none).
    QList<Sample> timings;
    for (qsizetype p = 0; p < partMs.size(); ++p) {
        // Timed part t spans readings 2t and 2t+1; the warm-up, with t below zero, gets no CPU
        // time.
        const qsizetype timed = p - first;
        timings << Sample{partMs[p],
                          timed < 0 ? 0.0 : readings[2 * timed + 1] - readings[2 * timed]};
    }
    const Sample median = MedianOfRounds(run, timings);
    result.medianMs = median.wallMs;
    result.medianCpuMs = median.cpuMs;
    return result;
}
