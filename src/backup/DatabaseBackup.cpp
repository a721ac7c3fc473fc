/*
 * Makes copies of the open SQLite database and checks database files as this program's own. BackUp
 * writes the copy with VACUUM INTO into a hidden temporary file in the target folder, flushes it
 * to disk, checks it with Verify, and only then renames it over the target name. Verify and check
 * test, in order, that the file is readable, that its schema version is known, that it has the
 * tables and views of that version, and that SQLite's page check passes. The expected names come
 * from an empty in-memory database of that version.
 */
#include "backup/DatabaseBackup.h"

#include "data/Database.h"
#include "data/SchemaSteps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QScopeGuard>
#include <QSqlError>
#include <QStringList>
#include <QTemporaryFile>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace
{

// Stores `text` in `why` only when a pointer was given, and returns false so callers can write
// `return failed(...)`.
bool failed(QString *why, const QString &text)
{
    if (why)
        *why = text;
    return false;
}

// SQLite does not flush the file VACUUM INTO writes; the copy must be on
// disk before it may replace an earlier backup.
bool syncToDisk(const QString &path)
{
    QFile f(path);
    // The file is opened read-write only to get a descriptor for the flush; a file that cannot be
    // opened counts as not written.
    if (!f.open(QIODevice::ReadWrite))
        return false;
#ifdef Q_OS_WIN
    return _commit(f.handle()) == 0;
#else
    return ::fsync(f.handle()) == 0;
#endif
}

void vacuumInto(Database &db, const QString &target)
{
    // The target path is bound as a parameter, so quotes or other special characters in a folder
    // name need no escaping.
    db.exec(QStringLiteral("VACUUM INTO ?"), {target});
}

QString notOurs(const QString &detail = QString())
{
    return detail.isEmpty() ? QStringLiteral("所选文件不是本程序的数据库备份。")
                            : QStringLiteral("所选文件不是本程序的数据库备份（%1）。").arg(detail);
}

QString damaged()
{
    return QStringLiteral("备份文件已损坏（完整性检查未通过），不能使用。");
}

// The tables and views a database of `version` holds, as the program's own
// schema makes them (read once per version, from an empty database in memory).
QStringList expectedNames(int version)
{
    // One cache for all callers. The lock is held while a version is built, so two callers asking
    // for the same version do not both build it.
    static QMutex mutex;
    static QHash<int, QStringList> known;
    const QMutexLocker lock(&mutex);
    auto it = known.constFind(version);
    if (it != known.constEnd())
        return *it;
    // A connection of its own on ":memory:" leaves nothing on disk and is dropped when the
    // function returns.
    Database empty(Database::UniqueName(QStringLiteral("memberpos-schema")));
    empty.openForCreate(QStringLiteral(":memory:"));
    SchemaSteps::CreateVersion(empty, version);
    QStringList names;
    QSqlQuery q = empty.exec(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type IN ('table', 'view') ORDER BY name"));
    while (q.next())
        names << q.value(0).toString();
    known.insert(version, names);
    return names;
}

std::optional<QString> check(Database &db, BackupSummary *summary, DatabaseBackup::Depth depth)
{
    // A file that is no SQLite database fails its first read.
    QStringList present;
    try {
        QSqlQuery q = db.exec(
            QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view')"));
        while (q.next())
            present << q.value(0).toString();
    } catch (const DbError &e) {
        // SQLite's "not a database" means some other kind of file; any other read failure means a
        // damaged database of ours.
        return e.text().contains(QLatin1String("not a database")) ? notOurs() : damaged();
    }
    const int version = SchemaSteps::Version(db);
    // A SQLite file without this program's version number, such as another program's database,
    // ends here.
    if (version < 1)
        return notOurs(QStringLiteral("没有本程序的版本号"));
    if (version > SchemaSteps::Latest)
        return QStringLiteral("备份文件的版本（%1）比本程序新，请使用新版程序恢复。").arg(version);
    // Only a missing table or view is refused; extra tables in the file are allowed.
    for (const QString &name : expectedNames(version)) {
        if (!present.contains(name))
            return notOurs(QStringLiteral("缺少 %1").arg(name));
    }
    try {
        const QString pragma = depth == DatabaseBackup::Depth::Quick
                                   ? QStringLiteral("PRAGMA quick_check")
                                   : QStringLiteral("PRAGMA integrity_check");
        if (db.scalar(pragma).toString() != QLatin1String("ok"))
            return damaged();
    } catch (const DbError &) {
        return damaged(); // pages SQLite cannot even read
    }
    if (summary) {
        summary->version = version;
        // These counts run only after every expected table has been found, so the tables they read
        // are present.
        summary->members = db.scalar(QStringLiteral("SELECT COUNT(*) FROM User_Info")).toLongLong();
        summary->sales = db.scalar(QStringLiteral("SELECT COUNT(*) FROM S_Sale")).toLongLong();
        summary->latestSale =
            db.scalar(QStringLiteral("SELECT MAX(SaleDate) FROM S_Sale")).toString();
    }
    return std::nullopt;
}

} // namespace

QString DatabaseBackup::DefaultFileName(const QDateTime &now)
{
    const QDate d = now.date();
    // No zero padding: 25 December 2024 at 18:30:00 gives "2024" + "12" + "25" + "183000" =
    // "20241225183000".
    return QString::number(d.year()) + QString::number(d.month()) + QString::number(d.day()) +
           now.time().toString(QStringLiteral("HHmmss"));
}

QString DatabaseBackup::Stamp(const QDateTime &at)
{
    return at.toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

const QStringList &DatabaseBackup::JournalSuffixes()
{
    static const QStringList suffixes = {QStringLiteral("-wal"), QStringLiteral("-shm"),
                                         QStringLiteral("-journal")};
    return suffixes;
}

void DatabaseBackup::RemoveLeftovers(const QString &folder, const QString &prefix)
{
    const QDir dir(folder);
    // Files last written more than an hour ago count as abandoned.
    const QDateTime stale = QDateTime::currentDateTime().addSecs(-3600);
    // Hidden is needed because the prefixes start with a dot. The pattern also matches each copy's
    // journals.
    const QFileInfoList found = dir.entryInfoList({prefix + QStringLiteral("??????*")},
                                                  QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &file : found) {
        QString base = file.fileName();
        // Strips a journal suffix so a journal is judged by its database's name:
        // ".backup-a1B2c3-journal" becomes ".backup-a1B2c3", which has 8 + 6 characters and is
        // removed if stale. A longer name is kept.
        for (const QString &suffix : JournalSuffixes()) {
            if (base.endsWith(suffix))
                base.chop(suffix.size());
        }
        if (base.size() == prefix.size() + 6 && file.lastModified() < stale)
            QFile::remove(file.filePath());
    }
}

Check DatabaseBackup::Validate(const QString &folder, const QString &name)
{
    // The folder is checked before the name. A value of only spaces counts as empty.
    if (folder.trimmed().isEmpty())
        return Refusal{QStringLiteral("请指定备份路径!"), QString()};
    if (name.trimmed().isEmpty())
        return Refusal{QStringLiteral("请指定备份的文件名"), QStringLiteral("edt_BackupDBName")};
    return std::nullopt;
}

bool DatabaseBackup::BackUp(Database &db, const QString &folder, const QString &name, QString *why)
{
    if (!db.isOpen())
        return failed(why, QStringLiteral("数据库未打开"));
    const QDir dir(folder.trimmed());
    if (!dir.exists())
        return failed(why, QStringLiteral("文件夹不存在"));
    const QString target = dir.filePath(name.trimmed());
    const QFileInfo targetInfo(target);
    // Canonical paths catch a link to the live database, or another spelling of its path. A
    // missing file has no canonical path, hence the exists test.
    if (targetInfo.exists() &&
        targetInfo.canonicalFilePath() == QFileInfo(db.path()).canonicalFilePath())
        return failed(why, QStringLiteral("不能覆盖正在使用的数据库"));
    if (targetInfo.isDir())
        return failed(why, QStringLiteral("已有同名的文件夹"));

    RemoveLeftovers(dir.path(), QStringLiteral(".backup-"));
    // VACUUM INTO accepts an existing empty file.
    QTemporaryFile partial(dir.filePath(QStringLiteral(".backup-XXXXXX")));
    if (!partial.open())
        return failed(why, partial.errorString());
    // The file is closed so that SQLite can write it by name. `partial` still removes it on every
    // failed return.
    partial.close();
    // A copy that fails part-way (a full disk) leaves SQLite's journal of
    // the temporary file behind: it goes with the file.
    const QString journal = partial.fileName() + QStringLiteral("-journal");
    // The guard runs on every return, successful or not.
    const auto dropJournal = qScopeGuard([&journal] { QFile::remove(journal); });

    try {
        vacuumInto(db, partial.fileName());
    } catch (const DbError &) {
        // The program's connection cannot run VACUUM while one of its selects
        // is still being read (a long grid fetches as it scrolls). A second
        // connection to the same file reads the same committed data.
        try {
            // VACUUM INTO needs an empty target, so the journal and whatever the first attempt
            // wrote are cleared first.
            QFile::remove(journal);
            QFile::resize(partial.fileName(), 0);
            Database second(Database::UniqueName(QStringLiteral("memberpos-backup")));
            // The second connection lives only in this block, so it is closed before the copy is
            // flushed and checked.
            second.open(db.path());
            vacuumInto(second, partial.fileName());
        } catch (const DbError &e) {
            return failed(why, e.text());
        }
    }

    // Readable by whoever may read the database (a temporary file is private).
    QFile::setPermissions(partial.fileName(), QFileInfo(db.path()).permissions());
    // The flush comes before the check and the rename, so no earlier backup is replaced by pages
    // that are still only in the cache.
    if (!syncToDisk(partial.fileName()))
        return failed(why, QStringLiteral("无法写入备份文件"));
    if (const std::optional<QString> wrong = Verify(partial.fileName()))
        return failed(why, QStringLiteral("备份文件检查未通过：") + *wrong);
    std::error_code error;
    // std::filesystem::rename replaces an existing file of the same name in one step. UTF-16 paths
    // keep non-ASCII folder names intact.
    std::filesystem::rename(std::filesystem::path(partial.fileName().toStdU16String()),
                            std::filesystem::path(target.toStdU16String()), error);
    if (error)
        return failed(why, QString::fromStdString(error.message()));
    // The temporary name is now the backup itself and must not be removed.
    partial.setAutoRemove(false);
    return true;
}

std::optional<QString> DatabaseBackup::Verify(const QString &file, BackupSummary *summary)
{
    const QFileInfo info(file);
    if (!info.isFile())
        return QStringLiteral("备份文件不存在。");
    // A journal beside the file holds writes the file itself lacks: it is a
    // database in use (or copied while in use), not a finished backup.
    if (QFileInfo(file + QStringLiteral("-wal")).size() > 0 ||
        QFileInfo::exists(file + QStringLiteral("-journal")))
        return QStringLiteral("所选文件旁边还有它的日志文件，它是正在使用的数据库，不是备份文件。");
    try {
        Database copy(Database::UniqueName(QStringLiteral("memberpos-verify")));
        // Opening it read-only keeps the check from writing to or upgrading the chosen file.
        copy.openReadOnly(file);
        const std::optional<QString> wrong = check(copy, summary, Depth::Integrity);
        if (!wrong && summary)
            summary->modified = info.lastModified();
        return wrong;
    } catch (const DbError &e) {
        // A file SQLite cannot open at all is reported as not one of this program's backups.
        return notOurs(e.text());
    }
}

std::optional<QString> DatabaseBackup::Verify(Database &db, BackupSummary *summary, Depth depth)
{
    // Errors check does not catch itself, from reading the version or counting rows, are reported
    // as damage, with SQLite's text appended.
    try {
        const std::optional<QString> wrong = check(db, summary, depth);
        if (!wrong && summary)
            summary->modified = QFileInfo(db.path()).lastModified();
        return wrong;
    } catch (const DbError &e) {
        return damaged() + e.text();
    }
}
