/*
 * Makes and restores PostgreSQL backups by running pg_dump and pg_restore as child processes.
 * Connection strings are taken apart with libpq's own parser (Options) and rebuilt as key=value
 * text (Joined). They are split so that the password travels in PGPASSWORD while the rest goes on
 * the command line. Dump writes into a temporary file beside the target, reads it back with
 * pg_restore --list, and only then renames it into place. Restore checks the file, the tool and
 * that the target database is empty before pg_restore runs in one transaction.
 */
#include "backup/ServerBackup.h"

#include "backup/DatabaseBackup.h"
#include "data/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <libpq-fe.h>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace ServerBackup
{

namespace
{

// The keys of `connInfo` in libpq's own reading, `replace`d where given;
// nothing when libpq cannot read it.
std::optional<QList<std::pair<QString, QString>>>
Options(const QString &connInfo, const QList<std::pair<QString, QString>> &replace = {})
{
    char *error = nullptr;
    PQconninfoOption *options = PQconninfoParse(connInfo.toUtf8().constData(), &error);
    // A string libpq rejects gives no options; its error text is freed and callers fall back to
    // the text unchanged.
    if (!options) {
        PQfreemem(error);
        return std::nullopt;
    }
    QList<std::pair<QString, QString>> pairs;
    // PQconninfoParse lists every keyword libpq knows, with val null for those the string does not
    // set; only the set ones are kept, in libpq's keyword order rather than the input's.
    for (PQconninfoOption *o = options; o->keyword; ++o) {
        if (o->val)
            pairs.append({QString::fromUtf8(o->keyword), QString::fromUtf8(o->val)});
    }
    PQconninfoFree(options);
    // Example: "host=db password=x" with replace {dbname, shop}: dbname is not set, so it is
    // appended, giving host=db, password=x, dbname=shop; a key already present keeps its place and
    // takes the new value.
    for (const auto &change : replace) {
        auto it = std::find_if(pairs.begin(), pairs.end(),
                               [&change](const auto &pair) { return pair.first == change.first; });
        if (it != pairs.end())
            it->second = change.second;
        else
            pairs.append(change);
    }
    return pairs;
}

// Rebuilds a connection string as key=value pairs separated by spaces, each value passed through
// ConnInfoQuoted, so a list from Options can go back to libpq or into a tool's --dbname.
QString Joined(const QList<std::pair<QString, QString>> &pairs)
{
    QStringList parts;
    for (const auto &[key, value] : pairs)
        parts << key + QLatin1Char('=') + ConnInfoQuoted(value);
    return parts.join(QLatin1Char(' '));
}

// Runs `tool` with `arguments`, the password in its environment. True
// when it ended well; else the reason (its own messages) in `why`.
bool RunTool(const QString &tool, const QStringList &arguments, const QString &password,
             QString *why)
{
    // A tool missing from the search path is reported before any process is made.
    const QString program = FindTool(tool);
    if (program.isEmpty()) {
        if (why)
            *why = MissingToolMessage(tool);
        return false;
    }
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With no password nothing is set, and a PGPASSWORD already in this process's environment
    // passes through unchanged.
    if (!password.isEmpty())
        environment.insert(QStringLiteral("PGPASSWORD"), password);
    // The tools' messages in the operator's language where they have it.
    environment.insert(QStringLiteral("PGCLIENTENCODING"), QStringLiteral("UTF8"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // Standard input is the null device, so a tool that would ask for something reads end of file
    // instead of waiting.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted()) {
        if (why)
            *why = QStringLiteral("无法启动 %1：%2").arg(tool, process.errorString());
        return false;
    }
    // Waits with no time limit, blocking the caller's thread until the tool ends; WithTimeout
    // bounds only the connection attempt, not the work.
    process.waitForFinished(-1);
    // A crash and a nonzero exit code both count as failure; only then is standard error read, and
    // the tool's own words follow the exit code in `why`.
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return true;
    if (why) {
        const QString said = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        *why = QStringLiteral("%1 没有完成（退出码 %2）").arg(tool).arg(process.exitCode());
        if (!said.isEmpty())
            *why += QStringLiteral("：\n") + said;
    }
    return false;
}

// A connection that gives up on a server that does not answer.
QString WithTimeout(const QString &connInfo)
{
    // An explicit connect_timeout is kept; otherwise 10 seconds is added, e.g. "host=db
    // dbname=shop" becomes "host=db dbname=shop connect_timeout=10".
    if (!ConnInfoValue(connInfo, QStringLiteral("connect_timeout")).isEmpty())
        return connInfo;
    return connInfo + QStringLiteral(" connect_timeout=10");
}

} // namespace

QString FindTool(const QString &tool)
{
    return QStandardPaths::findExecutable(tool);
}

QString MissingToolMessage(const QString &tool)
{
    return QStringLiteral(
               "本机没有安装 %1，无法备份或恢复服务器上的数据库。\n"
               "请先安装 PostgreSQL 客户端程序（Debian：apt install postgresql-client），"
               "或者在数据库服务器上备份。")
        .arg(tool);
}

QString DefaultFileName(const QDateTime &now)
{
    return DatabaseBackup::DefaultFileName(now) + QStringLiteral(".dump");
}

QString AutoFileName(const QDateTime &at)
{
    return QStringLiteral("BNA_Member-auto-") + DatabaseBackup::Stamp(at) + QStringLiteral(".dump");
}

QString BackupFileFilter()
{
    return QStringLiteral("服务器数据库备份 (*.dump);;所有文件 (*)");
}

Credentials SplitPassword(const QString &connInfo)
{
    // When libpq cannot parse the text, it is returned whole with an empty password, so the tools
    // see exactly what was configured.
    const auto options = Options(connInfo);
    if (!options)
        return {connInfo, QString()};
    Credentials c;
    QList<std::pair<QString, QString>> kept;
    for (const auto &pair : *options) {
        if (pair.first == QLatin1String("password"))
            c.password = pair.second;
        else
            kept.append(pair);
    }
    // The rest is rebuilt in libpq's keyword order, without the password.
    c.connInfo = Joined(kept);
    return c;
}

QString WithDatabase(const QString &connInfo, const QString &dbname)
{
    // Same host, user and password; on text libpq cannot parse, the connection string comes back
    // unchanged, dbname included.
    const auto options = Options(connInfo, {{QStringLiteral("dbname"), dbname}});
    return options ? Joined(*options) : connInfo;
}

bool Dump(const QString &connInfo, const QString &folder, const QString &name, QString *why)
{
    const QDir dir(folder);
    const QString target = dir.filePath(name);
    // Refuses a missing folder, or a folder sitting where the file would go, before anything is
    // written.
    if (!dir.exists() || QFileInfo(target).isDir()) {
        if (why)
            *why =
                dir.exists() ? QStringLiteral("已有同名的文件夹") : QStringLiteral("文件夹不存在");
        return false;
    }
    // The temporary name is `name` plus a random suffix in the same folder, so the final rename
    // stays within one directory.
    QTemporaryFile temporary(dir.filePath(name + QStringLiteral(".XXXXXX")));
    if (!temporary.open()) {
        if (why)
            *why = QStringLiteral("无法在备份文件夹中写入文件：%1").arg(temporary.errorString());
        return false;
    }
    // Opening creates the file and reserves the name; it is closed so pg_dump can write it by
    // path. Until setAutoRemove(false), the QTemporaryFile destructor deletes it, which removes a
    // half-written dump on every failure path below.
    temporary.close();
    const Credentials c = SplitPassword(connInfo);
    if (!RunTool(QStringLiteral("pg_dump"),
                 {QStringLiteral("--format=custom"), QStringLiteral("--no-password"),
                  QStringLiteral("--file=") + temporary.fileName(),
                  QStringLiteral("--dbname=") + WithTimeout(c.connInfo)},
                 c.password, why))
        return false;
    // The archive must read back before it takes the place of an older one.
    if (!RunTool(QStringLiteral("pg_restore"),
                 {QStringLiteral("--list"), QStringLiteral("--file=") + QProcess::nullDevice(),
                  temporary.fileName()},
                 QString(), why))
        return false;
    // Only after both tools succeeded is the archive moved to its final name, so a failed or
    // unreadable dump never touches an earlier file of that name.
    if (std::rename(QFile::encodeName(temporary.fileName()).constData(),
                    QFile::encodeName(target).constData()) != 0) {
        if (why)
            *why = QStringLiteral("无法写入备份文件 %1").arg(QDir::toNativeSeparators(target));
        return false;
    }
    // The file now lives under `target`; the destructor must not try to remove it by its old name.
    temporary.setAutoRemove(false);
    return true;
}

bool IsEmpty(const QString &connInfo)
{
    // A connection of its own under a unique name, so it does not clash with another Qt connection
    // name.
    Database db(Database::UniqueName(QStringLiteral("memberpos-restore-check")));
    db.openForCreate(DatabaseTarget::Server(connInfo));
    // Tables and views both count: a database holding only a view is still refused.
    return db.handle().tables(QSql::Tables).isEmpty() && db.handle().tables(QSql::Views).isEmpty();
}

QString NotEmptyMessage(const QString &dbname)
{
    return QStringLiteral("服务器上的数据库“%1”不是空的，不能恢复到这个数据库。\n"
                          "请先在服务器上新建一个空数据库（例如 createdb），恢复到新数据库后，"
                          "再把各收银台 memberpos.ini 中的 dbname 改为新数据库。")
        .arg(dbname);
}

bool Restore(const QString &file, const QString &connInfo, QString *why)
{
    // Checks run cheapest first: the file, then the tool, then a connection to the server.
    if (!QFileInfo(file).isFile()) {
        if (why)
            *why = QStringLiteral("找不到备份文件 %1").arg(QDir::toNativeSeparators(file));
        return false;
    }
    if (FindTool(QStringLiteral("pg_restore")).isEmpty()) {
        if (why)
            *why = MissingToolMessage(QStringLiteral("pg_restore"));
        return false;
    }
    try {
        // The emptiness check connects with the full string, password included; a DbError from it
        // becomes the reason.
        if (!IsEmpty(connInfo)) {
            if (why)
                *why = NotEmptyMessage(ConnInfoValue(connInfo, QStringLiteral("dbname")));
            return false;
        }
    } catch (const DbError &e) {
        if (why)
            *why = e.text();
        return false;
    }
    const Credentials c = SplitPassword(connInfo);
    // --no-owner and --no-privileges make the restored objects belong to the connecting user with
    // no grants replayed; --single-transaction with --exit-on-error rolls everything back at the
    // first error.
    return RunTool(QStringLiteral("pg_restore"),
                   {QStringLiteral("--no-password"), QStringLiteral("--no-owner"),
                    QStringLiteral("--no-privileges"), QStringLiteral("--exit-on-error"),
                    QStringLiteral("--single-transaction"),
                    QStringLiteral("--dbname=") + WithTimeout(c.connInfo), file},
                   c.password, why);
}

} // namespace ServerBackup
