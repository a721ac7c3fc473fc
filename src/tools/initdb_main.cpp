// memberpos-initdb: creates a new database file for the program (or fills
// an empty database on a PostgreSQL server) or the demo host database of
// sale mode "3", puts a backup back in place of a database the program
// cannot open, and checks the members' accounts against their ledger, on a
// file or on a server.

#include "backup/AutoBackup.h"
#include "backup/DatabaseRestore.h"
#include "data/Database.h"
#include "data/SchemaSteps.h"
#include "members/MemberLedger.h"
#include "tools/DatabaseInitializer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStringList>
#include <cstdio>

namespace
{

int Usage()
{
    std::fprintf(stderr,
                 "用法: memberpos-initdb [--demo] [--large] 文件\n"
                 "      memberpos-initdb --postgres \"host=… dbname=…\" [--demo] [--large]\n"
                 "      memberpos-initdb --host-demo 文件\n"
                 "      memberpos-initdb --restore 备份文件 文件\n"
                 "      memberpos-initdb --check 文件\n"
                 "      memberpos-initdb --check --postgres \"host=… dbname=…\"\n"
                 "  --postgres 后面是 PostgreSQL 服务器的连接串（libpq 格式），\n"
                 "  在服务器上一个空的数据库里建立本程序的表；已有表的数据库不会被覆盖。\n"
                 "usage: memberpos-initdb [--demo] [--large] FILE\n"
                 "       memberpos-initdb --postgres \"host=... dbname=...\" [--demo] "
                 "[--large]\n"
                 "       memberpos-initdb --host-demo FILE\n"
                 "       memberpos-initdb --restore BACKUP FILE\n"
                 "       memberpos-initdb --check FILE\n"
                 "       memberpos-initdb --check --postgres \"host=... dbname=...\"\n");
    return 2;
}

int Restore(const QString &backup, const QString &file)
{
    // The automatic backups' folder as the settings leave it by default.
    const QString safetyFolder = AutoBackup::Folder(file, QString());
    const QString kept =
        DatabaseRestore::RestoreFile(backup, file, safetyFolder, QDateTime::currentDateTime());
    std::printf("已用备份 %s 恢复数据库 %s\n", qPrintable(QDir::toNativeSeparators(backup)),
                qPrintable(QDir::toNativeSeparators(file)));
    if (!kept.isEmpty())
        std::printf("原来的数据库保存在 %s\n", qPrintable(QDir::toNativeSeparators(kept)));
    return 0;
}

// What the messages call the database: the file, or the server and database.
QString Shown(const DatabaseTarget &target)
{
    return target.isServer() ? target.displayName() : QDir::toNativeSeparators(target.file);
}

// Opens the database as the program does (bringing an older one up to
// date) and compares every member's account with its ledger: 0 when they
// agree, 1 for differences or a database that cannot be checked.
int Check(const DatabaseTarget &target)
{
    Database db(QStringLiteral("check"));
    LedgerCheck check;
    try {
        db.open(target);
        if (SchemaSteps::Version(db) == 0) {
            std::fprintf(stderr, "无法核对 %s：不是本程序的数据库\n", qPrintable(Shown(target)));
            return 1;
        }
        check = CheckLedger(db);
    } catch (const DbError &e) {
        std::fprintf(stderr, "无法核对 %s：%s\n", qPrintable(Shown(target)), qPrintable(e.text()));
        return 1;
    }
    for (const LedgerDifference &d : std::as_const(check.differences))
        std::printf("%s\n", qPrintable(LedgerDifferenceText(d)));
    std::printf("%s\n", qPrintable(LedgerCheckSummary(check)));
    return check.agrees() ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    bool demo = false;
    bool large = false;
    bool hostDemo = false;
    bool restore = false;
    bool check = false;
    bool server = false;
    QString connInfo;
    QStringList files;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("--demo")) {
            demo = true;
        } else if (arg == QLatin1String("--large")) {
            large = true;
        } else if (arg == QLatin1String("--host-demo")) {
            hostDemo = true;
        } else if (arg == QLatin1String("--restore")) {
            restore = true;
        } else if (arg == QLatin1String("--check")) {
            check = true;
        } else if (arg == QLatin1String("--postgres")) {
            // The connection string follows, once.
            if (server || i + 1 >= args.size() || args.at(i + 1).trimmed().isEmpty())
                return Usage();
            server = true;
            connInfo = args.at(++i);
        } else if (!arg.startsWith(QLatin1String("--"))) {
            files << arg;
        } else {
            return Usage();
        }
    }
    // The host database is another program's file: it takes no shop data.
    // A server database is named by --postgres instead of a file; backups of
    // a server are the server's own (pg_dump), not restored here.
    const bool other = demo || large || hostDemo;
    const int databases = int(files.size()) + (server ? 1 : 0);
    const bool valid = restore ? files.size() == 2 && !server && !other && !check
                       : check ? databases == 1 && !other
                               : databases == 1 && !(hostDemo && (demo || large || server));
    if (!valid)
        return Usage();
    const DatabaseTarget target =
        server ? DatabaseTarget::Server(connInfo) : DatabaseTarget::File(files.value(0));
    if (check)
        return Check(target);
    QElapsedTimer timer;
    timer.start();
    try {
        if (restore)
            return Restore(files.at(0), files.at(1));
        if (hostDemo)
            DatabaseInitializer::createHostDemoFile(target.file);
        else if (server)
            DatabaseInitializer::createServer(connInfo, demo, large);
        else
            DatabaseInitializer::createFile(target.file, demo, large);
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    std::printf("已创建数据库 %s (%lld ms)\n",
                qPrintable(server ? target.displayName() : target.file), timer.elapsed());
    return 0;
}
