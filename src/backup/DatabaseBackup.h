#pragma once

#include "data/Refusal.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

class Database;

// What a backup holds, as the restore names it before replacing anything.
struct BackupSummary {
    int version = 0;    // the file's schema version
    QDateTime modified; // when the file was last written
    qint64 members = 0; // member cards (User_Info)
    qint64 sales = 0;   // sales (S_Sale)
    QString latestSale; // the latest sale's date; empty without sales
};

// Copies of the program's database file, taken while it stays open.
class DatabaseBackup
{
public:
    // The proposed file name: year, month and day without leading zeros,
    // then hhmmss ("202435090702" on 5 March 2024 at 09:07:02).
    static QString DefaultFileName(const QDateTime &now);

    // The date and time in the names of the copies the program makes by
    // itself: "20240305-090702".
    static QString Stamp(const QDateTime &at);
    // The files SQLite keeps beside a database file ("-wal", "-shm",
    // "-journal"): they belong to it.
    static const QStringList &JournalSuffixes();

    // Removes from `folder` the temporary copies named `prefix` + six
    // characters (and their journals) that a copy cut off half-way (the
    // program killed, the power gone) left behind: those not written to for
    // an hour. A copy still being written is younger.
    static void RemoveLeftovers(const QString &folder, const QString &prefix);

    // The backup window's checks of its folder and name boxes.
    static Check Validate(const QString &folder, const QString &name);

    // Writes a consistent copy of the open database to folder/name. The copy
    // is made in a temporary file of that folder and checked (Verify); only a
    // sound copy replaces a file of the same name, so a failed backup leaves
    // an earlier one untouched. False, with the reason in `why`, when it fails.
    static bool BackUp(Database &db, const QString &folder, const QString &name,
                       QString *why = nullptr);

    // Checks that `file` is a sound database of this program: SQLite's
    // integrity check passes, it holds every table and view of its schema
    // version, and that version is one this program knows (an older one is
    // upgraded when it is restored). The file is only read. Returns what is
    // wrong, in the operator's words, or nothing; `summary` is filled in
    // for a sound file.
    static std::optional<QString> Verify(const QString &file, BackupSummary *summary = nullptr);
    // How thoroughly the pages are read: SQLite's integrity check, or its
    // quick check (no comparison of indexes with their tables; several
    // times faster), for a copy made just now from a checked file.
    enum class Depth { Integrity, Quick };
    // The same checks on a database already open.
    static std::optional<QString> Verify(Database &db, BackupSummary *summary = nullptr,
                                         Depth depth = Depth::Integrity);
};
