#include "backup/DatabaseRestore.h"

#include "backup/DatabaseBackup.h"
#include "data/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <filesystem>
#include <sqlite3.h>
#include <system_error>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace DatabaseRestore
{

namespace
{

void Rename(const QString &from, const QString &to)
{
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()),
                            std::filesystem::path(to.toStdU16String()), error);
    if (error)
        throw DbError(QStringLiteral("无法移动文件 %1：%2")
                          .arg(QDir::toNativeSeparators(from),
                               QString::fromLocal8Bit(error.message().c_str())));
}

// The backup, copied into a file of its own beside the database and brought
// to this program's schema version; the copy is removed again unless it is
// moved into place.
class StagedCopy
{
public:
    // `backup` has passed CheckBackup.
    StagedCopy(const QString &backup, const QString &folder)
    {
        DatabaseBackup::RemoveLeftovers(folder, QStringLiteral(".restore-"));
        QTemporaryFile file(QDir(folder).filePath(QStringLiteral(".restore-XXXXXX")));
        if (!file.open())
            throw DbError(QStringLiteral("无法在数据库所在的文件夹中写入文件：") +
                          file.errorString());
        file.setAutoRemove(false);
        m_path = file.fileName();
        file.close();
        try {
            copy(backup);
        } catch (const DbError &) {
            remove(); // a constructor that throws gets no destructor
            throw;
        }
    }

    ~StagedCopy() { remove(); }

    StagedCopy(const StagedCopy &) = delete;
    StagedCopy &operator=(const StagedCopy &) = delete;

    QString path() const { return m_path; }

    void moveTo(const QString &target)
    {
        Rename(m_path, target);
        m_path.clear();
    }

private:
    void copy(const QString &backup)
    {
        {
            Database from(Database::UniqueName(QStringLiteral("memberpos-restore-from")));
            from.openReadOnly(backup);
            from.exec(QStringLiteral("VACUUM INTO ?"), {m_path});
        }
        Database staged(Database::UniqueName(QStringLiteral("memberpos-restore-staged")));
        staged.open(m_path); // runs the schema steps an older backup needs
        if (const std::optional<QString> wrong =
                DatabaseBackup::Verify(staged, nullptr, DatabaseBackup::Depth::Quick))
            throw DbError(*wrong);
        // A file complete in itself, with no journal beside it.
        staged.exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
    }

    void remove()
    {
        if (m_path.isEmpty())
            return;
        QFile::remove(m_path);
        for (const QString &suffix : DatabaseBackup::JournalSuffixes())
            QFile::remove(m_path + suffix);
        m_path.clear();
    }

    QString m_path;
};

// The database file for this connection alone, for as long as it lives:
// other connections can neither read nor write it meanwhile, and one that
// has it open still after `waitMs` refuses the restore.
class ExclusiveUse
{
public:
    ExclusiveUse(Database &db, int waitMs) : m_db(db)
    {
        m_db.exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
        try {
            m_db.setBusyTimeout(waitMs);
            // In exclusive locking mode the lock a write takes is kept after it.
            m_db.exec(QStringLiteral("BEGIN EXCLUSIVE"));
            m_db.exec(QStringLiteral("COMMIT"));
        } catch (const DbError &e) {
            reopen();
            if (e.text() == DbError::BusyMessage())
                throw DbError(InUseMessage());
            throw;
        }
    }

    ~ExclusiveUse() { release(); }

    ExclusiveUse(const ExclusiveUse &) = delete;
    ExclusiveUse &operator=(const ExclusiveUse &) = delete;

private:
    // A lock asked for and not granted stays with the connection, keeping
    // the other connections from even reading: only a fresh connection is
    // rid of it.
    void reopen()
    {
        const QString path = m_db.path();
        m_db.close();
        m_db.open(path);
    }

    void release()
    {
        try {
            m_db.exec(QStringLiteral("PRAGMA locking_mode = NORMAL"));
            // The lock goes with the next read in normal mode.
            m_db.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
            m_db.setBusyTimeout(Database::BusyTimeoutMs);
        } catch (const DbError &) {
            // The connection is closed or broken; its locks went with it.
        }
    }

    Database &m_db;
};

// Writes every page of `source` over the database open on `live`, which
// must be held by ExclusiveUse. One write: it is complete or not there.
void CopyInto(Database &live, const QString &source)
{
    Database from(Database::UniqueName(QStringLiteral("memberpos-restore-source")));
    from.openReadOnly(source);
    sqlite3 *to = SqliteHandle(live.handle());
    sqlite3_backup *backup = sqlite3_backup_init(to, "main", SqliteHandle(from.handle()), "main");
    if (!backup)
        throw DbError(QStringLiteral("恢复失败：") + QString::fromUtf8(sqlite3_errmsg(to)));
    const int step = sqlite3_backup_step(backup, -1);
    const int finish = sqlite3_backup_finish(backup);
    if (step != SQLITE_DONE || finish != SQLITE_OK)
        throw DbError(QStringLiteral("恢复失败：") +
                      QString::fromUtf8(sqlite3_errstr(step != SQLITE_DONE ? step : finish)));
    // The restored pages go into the file itself, not only its journal.
    live.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

void MakeFolder(const QString &folder)
{
    if (!QDir().mkpath(folder))
        throw DbError(
            QStringLiteral("无法建立备份文件夹：%1").arg(QDir::toNativeSeparators(folder)));
}

QString SafetyCopy(Database &live, const QString &folder, const QDateTime &now)
{
    MakeFolder(folder);
    const QString name = SafetyCopyName(now);
    QString why;
    if (!DatabaseBackup::BackUp(live, folder, name, &why))
        throw DbError(
            QStringLiteral("恢复前自动备份失败：%1\n没有恢复，数据库没有任何改变。").arg(why));
    return QDir(folder).filePath(name);
}

#ifdef Q_OS_UNIX
// Whether another process holds a lock in `range` of `file` (SQLite's locks
// are POSIX record locks). Only for a file this process has no connection
// to: closing the descriptor opened here would drop the process's own locks.
bool LockedByAnotherProcess(const QString &file, off_t start, off_t length)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = start;
    probe.l_len = length;
    const bool held = ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    return held;
}
#endif

// Whether another process has the database `file` open through SQLite.
bool HeldByAnotherProcess(const QString &file)
{
#ifdef Q_OS_UNIX
    constexpr off_t PendingByte = 0x40000000; // SQLite's lock bytes of the file
    constexpr off_t WalIndexLocks = 120;      // and of the WAL index
    return LockedByAnotherProcess(file, PendingByte, 512) ||
           LockedByAnotherProcess(file + QStringLiteral("-shm"), WalIndexLocks, 16);
#else
    // Elsewhere a file another process has open cannot be moved.
    Q_UNUSED(file);
    return false;
#endif
}

// Moves a database the program cannot use, with its journals, out of the
// way. Returns its new name.
QString MoveAside(const QString &target, const QDateTime &now)
{
    if (HeldByAnotherProcess(target))
        throw DbError(InUseMessage());
    const QString aside = target + QStringLiteral(".damaged-") + DatabaseBackup::Stamp(now);
    if (QFileInfo::exists(target))
        Rename(target, aside);
    for (const QString &suffix : DatabaseBackup::JournalSuffixes()) {
        if (QFileInfo::exists(target + suffix))
            Rename(target + suffix, aside + suffix);
    }
    return aside;
}

} // namespace

QString InUseMessage()
{
    return QStringLiteral("数据库正被其他程序使用（其他收银台或本机另一个本程序），不能恢复。\n"
                          "请先在那里退出程序，再恢复。数据库没有任何改变。");
}

QString BackupFileFilter()
{
    return QStringLiteral("备份文件 ([0-9]* *.db)");
}

QString SafetyCopyName(const QDateTime &now)
{
    return QStringLiteral("BNA_Member-before-restore-") + DatabaseBackup::Stamp(now) +
           QStringLiteral(".db");
}

std::optional<QString> CheckBackup(const QString &databaseFile, const QString &backup,
                                   BackupSummary *summary)
{
    const QFileInfo chosen(backup);
    if (chosen.exists() &&
        chosen.canonicalFilePath() == QFileInfo(databaseFile).canonicalFilePath())
        return QStringLiteral("所选文件就是正在使用的数据库，不是备份文件。");
    return DatabaseBackup::Verify(backup, summary);
}

void Replace(Database &live, const QString &source, int waitMs)
{
    ExclusiveUse hold(live, waitMs);
    CopyInto(live, source);
}

QString Run(Database &live, const QString &backup, const QString &safetyFolder,
            const QDateTime &now)
{
    if (!live.isOpen())
        throw DbError(QStringLiteral("数据库未打开"));
    if (const std::optional<QString> wrong = CheckBackup(live.path(), backup))
        throw DbError(*wrong);
    StagedCopy staged(backup, QFileInfo(live.path()).absolutePath());
    ExclusiveUse hold(live, WaitForOthersMs);
    const QString safety = SafetyCopy(live, safetyFolder, now);
    CopyInto(live, staged.path());
    return safety;
}

QString RestoreFile(const QString &backup, const QString &target, const QString &safetyFolder,
                    const QDateTime &now)
{
    const QFileInfo info(target);
    if (info.isDir())
        throw DbError(QStringLiteral("%1 是文件夹").arg(QDir::toNativeSeparators(target)));
    if (const std::optional<QString> wrong = CheckBackup(target, backup))
        throw DbError(*wrong);
    StagedCopy staged(backup, info.absolutePath());
    if (!info.exists()) {
        // Journals left by a database that is gone would be read into the new one.
        QString aside;
        for (const QString &suffix : DatabaseBackup::JournalSuffixes()) {
            if (QFileInfo::exists(target + suffix))
                aside = MoveAside(target, now);
        }
        staged.moveTo(target);
        return aside;
    }
    {
        Database live(Database::UniqueName(QStringLiteral("memberpos-restore-target")));
        bool usable = false;
        try {
            live.open(target);
            usable =
                !DatabaseBackup::Verify(live, nullptr, DatabaseBackup::Depth::Quick).has_value();
        } catch (const DbError &e) {
            if (e.text() == DbError::BusyMessage())
                throw DbError(InUseMessage());
        }
        if (usable) {
            ExclusiveUse hold(live, WaitForOthersMs);
            QString safety;
            try {
                safety = SafetyCopy(live, safetyFolder, now);
            } catch (const DbError &) {
                // A copy that fails its check: the file is kept whole instead.
            }
            if (!safety.isEmpty()) {
                CopyInto(live, staged.path());
                return safety;
            }
        }
    }
    const QString aside = MoveAside(target, now);
    staged.moveTo(target);
    return aside;
}

} // namespace DatabaseRestore
