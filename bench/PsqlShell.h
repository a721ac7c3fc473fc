#pragma once

#include "SqliteShell.h"

#include <QList>
#include <QString>

// Times statements in the bare psql client, one psql process per
// measurement, as TimeInShell does in the sqlite3 shell (ShellRun's
// `database` is the libpq connection string):
//
//   SELECT pg_backend_pid() \gset    its backend, for the CPU time
//   \pset format unaligned, \o /dev/null   rows formatted and thrown away
//   <setup statements>, \timing on
//   <prelude> <statements>           warm-up (unless left out)
//   per round:
//     (<prelude>) x repeat                  part A, with a prelude only
//     (<prelude> <statements>) x repeat     part B, counted as B - A
//
// The wall time of a part is the sum of psql's "Time:" of its statements
// (from sending each to its last row received); the CPU time is psql's
// own and its backend's (/proc/PID/schedstat read by a \! command between
// the parts, outside the parts). A prelude without a transaction of its
// own runs inside BEGIN ... COMMIT.
ShellTiming TimeInPsql(const ShellRun &run);

// The statement with the values written in as SQL literals: each $n
// (outside quoted texts and names) becomes the n-th value quoted as an
// untyped literal ('' doubled), as the server received it (a text of no
// stated type); a null value becomes NULL.
QString SpliceValues(const QString &sql, const QList<QByteArray> &values);

// The psql program ("psql" on the PATH unless set).
void SetPsqlProgram(const QString &path);
