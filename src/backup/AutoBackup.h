#pragma once

#include "data/DatabaseTarget.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

// The automatic daily backup of the program's database: where the copies
// go, what they are called, whether today's is still to be made, and making
// one while keeping only the newest. Other files in the folder (the manual
// backups, the copies a restore keeps) are never touched.
namespace AutoBackup
{

// Copies of a database file, or pg_dump archives of a server's database.
enum class Kind { File, Server };

// The folder of the automatic backups: the setting, or the folder "backup"
// beside the database file when the setting is empty. A relative setting is
// taken from the database file's folder; on a server (`dbPath` empty) from
// the program's working folder.
QString Folder(const QString &dbPath, const QString &setting);

// The name of the automatic backup made at `at`:
// "BNA_Member-auto-20240305-090702.db".
QString FileName(const QDateTime &at);
// The time in an automatic backup's name; nothing for any other name.
std::optional<QDateTime> TimeOf(const QString &fileName, Kind kind = Kind::File);

// The names of the automatic backups in `folder`, oldest first.
QStringList Backups(const QString &folder, Kind kind = Kind::File);

// True when `folder` holds no automatic backup of `today`.
bool IsDue(const QString &folder, const QDate &today, Kind kind = Kind::File);

struct Outcome {
    bool ok = false;
    QString file; // the backup written
    QString why;  // what went wrong, for the operator
};

// Makes the automatic backup of the database file `dbPath` in `folder`
// (created when missing) as of `now`, through a connection of its own on the
// calling thread, then removes the oldest automatic backups beyond `keep`
// (at least the one just made is kept). A failed backup leaves no file
// behind and removes nothing.
Outcome Run(const QString &dbPath, const QString &folder, int keep, const QDateTime &now);
// The same for the database `target` names: a server's is a pg_dump
// archive ("BNA_Member-auto-20240305-090702.dump", ServerBackup::Dump).
Outcome Run(const DatabaseTarget &target, const QString &folder, int keep, const QDateTime &now);

} // namespace AutoBackup
