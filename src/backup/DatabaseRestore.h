#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

class Database;
struct BackupSummary;

// Puts a backup back in place of the working database. The backup is
// checked first (DatabaseBackup::Verify), copied aside and brought to this
// program's schema version, and only then written over the database:
// through SQLite's online backup by the database's own connection, in one
// write, so a journal beside the file always belongs to what is in it.
// Every failure throws DbError with the operator's message and leaves the
// database as it was.
namespace DatabaseRestore
{

// How long a restore waits for the other connections to the file to let go.
inline constexpr int WaitForOthersMs = 3000;

// The message of a restore refused because another connection (another till,
// another copy of the program) still has the database open.
QString InUseMessage();

// The name of the copy of the working database taken just before a restore
// ("BNA_Member-before-restore-20240305-090702.db").
QString SafetyCopyName(const QDateTime &now);

// The file chooser's filter for a backup to restore: the manual backups
// (named by their date and time, "202435090702") and the program's own
// copies ending in ".db"; never the working database with its -wal and -shm.
QString BackupFileFilter();

// Checks a file chosen to be restored over the database `databaseFile`:
// DatabaseBackup::Verify, and never the database itself. Returns what is
// wrong, or nothing; `summary` is filled in for a sound backup.
std::optional<QString> CheckBackup(const QString &databaseFile, const QString &backup,
                                   BackupSummary *summary = nullptr);

// Replaces the contents of the database open on `live` with the database in
// `source` (a file of this program's current version). Takes the file for
// itself first, waiting up to `waitMs`; a connection that still holds it
// then refuses the restore with InUseMessage() and nothing changes.
void Replace(Database &live, const QString &source, int waitMs = WaitForOthersMs);

// The program's restore: checks `backup`, copies the working database open
// on `live` into `safetyFolder` (made when missing) under SafetyCopyName(),
// then replaces the working database with the backup. Returns the path of
// the safety copy.
QString Run(Database &live, const QString &backup, const QString &safetyFolder,
            const QDateTime &now);

// The command line's restore, for a database the program cannot open: puts
// `backup` in place of `target`. A missing target is made; a sound one is
// first copied into `safetyFolder` and then replaced as Run does; one that
// cannot be opened as this program's database, or whose copy fails its
// check, is moved aside (beside it, with ".damaged-" and the time added to
// its name) when no other process holds it open. Returns what was kept of the old file (empty when
// there was none).
QString RestoreFile(const QString &backup, const QString &target, const QString &safetyFolder,
                    const QDateTime &now);

} // namespace DatabaseRestore
