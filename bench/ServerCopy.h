#pragma once

#include <QString>

// Makes a server database hold exactly the rows of a database file: the
// program's own server schema (DatabaseInitializer::createServer, no demo
// rows) in the empty database `connInfo` names, its seed rows replaced by
// every row of each table of `file` (COPY FROM STDIN, the columns both
// have), the identity columns moved past the ids copied
// (SchemaSteps::SyncKeys), then ANALYZE. Prints a line per table. Returns
// the process's exit code (0 done, 1 failed, the reason printed).
int CopyToServer(const QString &file, const QString &connInfo);
