// memberpos-initdb: creates a new database file for the program, or the demo
// host database of sale mode "3".

#include "data/Database.h"
#include "data/DatabaseInitializer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <cstdio>

// Parses the arguments, then creates either a shop database or a host demo database at the given
// path. Exit status is 2 for bad arguments, 1 when creation throws DbError and 0 on success.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    bool demo = false;
    bool large = false;
    bool hostDemo = false;
    QString file;
    // mid(1) drops the program's own path, so only the user's arguments are scanned.
    const QStringList args = app.arguments().mid(1);
    for (const QString &arg : args) {
        if (arg == QLatin1String("--demo"))
            demo = true;
        else if (arg == QLatin1String("--large"))
            large = true;
        else if (arg == QLatin1String("--host-demo"))
            hostDemo = true;
        else if (!arg.startsWith(QLatin1String("--")) && file.isEmpty())
            file = arg;
        else {
            // An unknown "--" option or a second file name clears the file, so the usage text
            // below is printed. For example, "a.db b.db" gives exit code 2.
            file.clear();
            break;
        }
    }
    // The host database is another program's file: it takes no shop data.
    if (file.isEmpty() || (hostDemo && (demo || large))) {
        std::fprintf(stderr, "用法: memberpos-initdb [--demo] [--large] 文件\n"
                             "      memberpos-initdb --host-demo 文件\n"
                             "usage: memberpos-initdb [--demo] [--large] FILE\n"
                             "       memberpos-initdb --host-demo FILE\n");
        return 2;
    }
    // The timer covers only the creation, not the argument parsing.
    QElapsedTimer timer;
    timer.start();
    try {
        if (hostDemo)
            DatabaseInitializer::createHostDemoFile(file);
        else
            DatabaseInitializer::createFile(file, demo, large);
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    // QElapsedTimer::elapsed() returns a qint64, which matches %lld.
    std::printf("已创建数据库 %s (%lld ms)\n", qPrintable(file), timer.elapsed());
    return 0;
}
