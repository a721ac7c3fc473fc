#include "backup/AutoBackup.h"

#include "backup/DatabaseBackup.h"
#include "backup/ServerBackup.h"
#include "data/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace AutoBackup
{

namespace
{

const QString Prefix = QStringLiteral("BNA_Member-auto-");
const QString Suffix = QStringLiteral(".db");
// A server's automatic backups are pg_dump archives.
const QString ServerSuffix = QStringLiteral(".dump");

QString SuffixOf(Kind kind)
{
    return kind == Kind::Server ? ServerSuffix : Suffix;
}

// Removes one automatic backup. A file that is gone already (another till
// removed it) is no failure.
void Remove(const QDir &dir, const QString &name)
{
    for (const QString &companion : DatabaseBackup::JournalSuffixes())
        QFile::remove(dir.filePath(name + companion));
    QFile::remove(dir.filePath(name));
}

// Removes the oldest automatic backups until `keep` are left; `made`, the
// backup just written, always stays.
void KeepNewest(const QString &folder, int keep, const QString &made, Kind kind)
{
    QStringList others = Backups(folder, kind);
    others.removeAll(made);
    const QDir dir(folder);
    const qsizetype extra = others.size() + 1 - keep;
    for (qsizetype i = 0; i < extra; ++i)
        Remove(dir, others[i]);
}

} // namespace

QString Folder(const QString &dbPath, const QString &setting)
{
    // A server's backups go beside the program's working folder.
    const QDir base = dbPath.isEmpty() ? QDir::current() : QFileInfo(dbPath).absoluteDir();
    const QString chosen = setting.trimmed();
    if (chosen.isEmpty())
        return QDir::cleanPath(base.filePath(QStringLiteral("backup")));
    return QDir::cleanPath(base.filePath(chosen));
}

QString FileName(const QDateTime &at)
{
    return Prefix + DatabaseBackup::Stamp(at) + Suffix;
}

std::optional<QDateTime> TimeOf(const QString &fileName, Kind kind)
{
    static const QRegularExpression filePattern(
        QStringLiteral("^BNA_Member-auto-(\\d{8})-(\\d{6})\\.db$"));
    static const QRegularExpression serverPattern(
        QStringLiteral("^BNA_Member-auto-(\\d{8})-(\\d{6})\\.dump$"));
    const QRegularExpression &pattern = kind == Kind::Server ? serverPattern : filePattern;
    const QRegularExpressionMatch match = pattern.match(fileName);
    if (!match.hasMatch())
        return std::nullopt;
    // "20240231-256199" has the shape of a name, but is no time.
    const QDate date = QDate::fromString(match.captured(1), QStringLiteral("yyyyMMdd"));
    const QTime time = QTime::fromString(match.captured(2), QStringLiteral("HHmmss"));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

QStringList Backups(const QString &folder, Kind kind)
{
    QStringList names = QDir(folder).entryList({Prefix + QLatin1Char('*') + SuffixOf(kind)},
                                               QDir::Files | QDir::Hidden | QDir::System);
    names.removeIf([kind](const QString &name) { return !TimeOf(name, kind); });
    // The time is written with fixed widths, most significant first: the
    // names sort as the times do.
    std::sort(names.begin(), names.end());
    return names;
}

bool IsDue(const QString &folder, const QDate &today, Kind kind)
{
    const QString ofToday = Prefix + today.toString(QStringLiteral("yyyyMMdd-"));
    const QStringList names = Backups(folder, kind);
    return std::none_of(names.begin(), names.end(),
                        [&ofToday](const QString &name) { return name.startsWith(ofToday); });
}

Outcome Run(const QString &dbPath, const QString &folder, int keep, const QDateTime &now)
{
    Outcome outcome;
    if (!QDir().mkpath(folder)) {
        outcome.why = QStringLiteral("无法建立备份文件夹");
        return outcome;
    }
    const QString name = FileName(now);
    {
        // A connection of this thread's own: the program's connection
        // belongs to the thread that made it.
        Database db(Database::UniqueName(QStringLiteral("memberpos-autobackup")));
        try {
            db.open(dbPath);
        } catch (const DbError &e) {
            outcome.why = e.text();
            return outcome;
        }
        if (!DatabaseBackup::BackUp(db, folder, name, &outcome.why))
            return outcome;
    }
    outcome.ok = true;
    outcome.file = QDir(folder).filePath(name);
    KeepNewest(folder, std::max(1, keep), name, Kind::File);
    return outcome;
}

Outcome Run(const DatabaseTarget &target, const QString &folder, int keep, const QDateTime &now)
{
    if (!target.isServer())
        return Run(target.file, folder, keep, now);
    Outcome outcome;
    if (!QDir().mkpath(folder)) {
        outcome.why = QStringLiteral("无法建立备份文件夹");
        return outcome;
    }
    const QString name = ServerBackup::AutoFileName(now);
    if (!ServerBackup::Dump(target.connInfo, folder, name, &outcome.why))
        return outcome;
    outcome.ok = true;
    outcome.file = QDir(folder).filePath(name);
    KeepNewest(folder, std::max(1, keep), name, Kind::Server);
    return outcome;
}

} // namespace AutoBackup
