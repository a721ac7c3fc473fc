/*
 * Reads per-process CPU time from /proc and keeps a process-wide list of helper process ids whose
 * times HelperCpuMs adds up. AddHelperProcess and ClearHelperProcesses maintain that list for
 * every caller.
 */
#include "ServerCpu.h"

#include "Stopwatch.h"
#include "data/Database.h"

#include <QFile>
#include <QList>
#include <QSqlQuery>
#include <unistd.h>

namespace
{

QList<qint64> g_helpers;

} // namespace

double TaskCpuMs(qint64 pid)
{
    QFile sched(QStringLiteral("/proc/%1/schedstat").arg(pid));
    if (sched.open(QIODevice::ReadOnly)) {
        bool ok = false;
        // The first space-separated field of schedstat is the time in ns. If it does not parse as
        // a number, the stat fallback below is used instead.
        const qint64 ns = sched.readAll().split(' ').value(0).toLongLong(&ok);
        if (ok)
            return double(ns) / 1e6;
    }
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // The fields after the command name in parentheses: utime and stime are
    // the 14th and 15th of the line, the 12th and 13th after ")".
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    const double ticks = double(fields[11].toLongLong() + fields[12].toLongLong());
    // Ticks become ms through the clock rate. For example, with _SC_CLK_TCK at 100, 250 ticks give
    // 250 * 1000 / 100 = 2500 ms.
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

double HelperCpuMs()
{
    double sum = 0;
    for (const qint64 pid : g_helpers)
        sum += qMax(0.0, TaskCpuMs(pid));
    return sum;
}

void AddHelperProcess(qint64 pid)
{
    // Duplicate pids are skipped, so no process is counted twice.
    if (!g_helpers.contains(pid))
        g_helpers << pid;
}

void ClearHelperProcesses()
{
    g_helpers.clear();
}

qint64 BackendPid(const QSqlDatabase &connection)
{
    QSqlQuery q = Database::Run(connection, QStringLiteral("SELECT pg_backend_pid()"), {}, true);
    // 0 when the query returns no row.
    return q.next() ? q.value(0).toLongLong() : 0;
}

QString WithDatabase(const QString &connInfo, const QString &dbname)
{
    // Nothing is quoted: `dbname` goes into the string as it stands.
    return connInfo + QStringLiteral(" dbname=") + dbname;
}
