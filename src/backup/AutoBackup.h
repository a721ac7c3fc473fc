#pragma once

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

// The folder of the automatic backups: the setting, or the folder "backup"
// beside the database file when the setting is empty. A relative setting is
// taken from the database file's folder.
QString Folder(const QString &dbPath, const QString &setting);

// The name of the automatic backup made at `at`:
// "BNA_Member-auto-20240305-090702.db".
QString FileName(const QDateTime &at);
// The time in an automatic backup's name; nothing for any other name.
std::optional<QDateTime> TimeOf(const QString &fileName);

// The names of the automatic backups in `folder`, oldest first.
QStringList Backups(const QString &folder);

// True when `folder` holds no automatic backup of `today`.
bool IsDue(const QString &folder, const QDate &today);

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

} // namespace AutoBackup
