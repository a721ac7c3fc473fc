#pragma once

#include <QString>

class QSqlDatabase;

// The CPU time (user + sys) process `pid` has used, in ms: the time the
// scheduler ran it (/proc/PID/schedstat, in ns), or where that is missing
// utime + stime of /proc/PID/stat (clock ticks, 10 ms each). -1 when the
// process cannot be read.
double TaskCpuMs(qint64 pid);

// Counts the CPU time of `pid` in every Stopwatch from now on (the server
// backend of one of the bench's connections: the program's work on a
// server is split between the bench process and its backends).
void AddHelperProcess(qint64 pid);
void ClearHelperProcesses();

// The process id of the server backend behind a Qt SQL connection
// (SELECT pg_backend_pid()). Throws DbError.
qint64 BackendPid(const QSqlDatabase &connection);

// A libpq connection string with its dbname set to `dbname`.
QString WithDatabase(const QString &connInfo, const QString &dbname);
