#pragma once

#include <QDateTime>
#include <QString>

// Backups of a database on a PostgreSQL server, made and put back by the
// server's own tools: pg_dump (its custom format) and pg_restore. The
// password of the connection reaches them through their environment
// (PGPASSWORD), never on their command line. A restore goes only into an
// empty database: a chain restores into a new database and then points its
// tills at it.
namespace ServerBackup
{

// The installed program `tool` ("pg_dump", "pg_restore") found on the
// search path, or empty.
QString FindTool(const QString &tool);
// What the operator reads when `tool` is not installed.
QString MissingToolMessage(const QString &tool);

// The file name proposed for a backup made at `now`: the name of a file
// backup (DatabaseBackup::DefaultFileName) with ".dump".
QString DefaultFileName(const QDateTime &now);
// The name of an automatic backup of a server made at `at`:
// "BNA_Member-auto-20240305-090702.dump".
QString AutoFileName(const QDateTime &at);
// The file chooser's filter for a server backup.
QString BackupFileFilter();

// `connInfo` without its password, and the password.
struct Credentials {
    QString connInfo;
    QString password;
};
Credentials SplitPassword(const QString &connInfo);
// `connInfo` naming the database `dbname` on the same server, with the
// same user and password.
QString WithDatabase(const QString &connInfo, const QString &dbname);

// Runs pg_dump of the database `connInfo` names into folder/name (custom
// format). The dump is written to a temporary file of that folder and
// replaces a file of the same name only when pg_dump succeeded. False, with
// the reason in `why`, when pg_dump is missing or fails.
bool Dump(const QString &connInfo, const QString &folder, const QString &name,
          QString *why = nullptr);

// True when the database `connInfo` names holds no table and no view.
// Throws DbError when it cannot be reached.
bool IsEmpty(const QString &connInfo);
// The refusal of a restore into a database that already holds tables.
QString NotEmptyMessage(const QString &dbname);

// Puts the backup `file` into the database `connInfo` names, which must be
// empty, with pg_restore in one transaction (a failure leaves it empty).
// False, with the reason in `why`, when pg_restore is missing, the
// database is not empty or cannot be reached, or the restore fails.
bool Restore(const QString &file, const QString &connInfo, QString *why = nullptr);

} // namespace ServerBackup
