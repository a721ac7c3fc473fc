/*
 * Builds DatabaseTarget values for the embedded file or a PostgreSQL server, and writes and reads
 * the libpq "key=value" connection strings that a server target carries. DatabaseTargetFromIni
 * reads the [database] section of the till's INI file to pick the target. When no ready string is
 * given, it builds one from separate keys with ConnInfoOf, which quotes each text value through
 * ConnInfoQuoted. ConnInfoValue reads a key back out of such a string, both to check that a
 * database name is present and for displayName. The quoter and the parser share one escape rule: a
 * backslash keeps the character after it.
 */
#include "data/DatabaseTarget.h"

#include "data/Database.h"

#include <QFileInfo>
#include <QSettings>

// The engine stays at its default, Sqlite.
DatabaseTarget DatabaseTarget::File(const QString &path)
{
    DatabaseTarget t;
    t.file = path;
    return t;
}

DatabaseTarget DatabaseTarget::Server(const QString &connInfo)
{
    DatabaseTarget t;
    t.engine = Engine::Postgres;
    t.connInfo = connInfo;
    return t;
}

QString DatabaseTarget::displayName() const
{
    if (!isServer())
        return file;
    // A string with no host key shows as localhost: "host='db1' dbname='shop'" gives "db1/shop",
    // while "dbname=shop" gives "localhost/shop".
    QString host = ConnInfoValue(connInfo, QStringLiteral("host"));
    if (host.isEmpty())
        host = QStringLiteral("localhost");
    return QStringLiteral("%1/%2").arg(host, ConnInfoValue(connInfo, QStringLiteral("dbname")));
}

QString ConnInfoQuoted(const QString &value)
{
    QString v = value;
    // Backslashes are doubled before quotes are escaped; in the other order the backslash added
    // before a quote would be doubled too. For example, a'b\c becomes 'a\'b\\c'.
    v.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    v.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

QString ConnInfoOf(const QString &host, int port, const QString &dbname, const QString &user,
                   const QString &password)
{
    QStringList parts;
    if (!host.isEmpty())
        parts << QStringLiteral("host=") + ConnInfoQuoted(host);
    // A port of zero or below leaves the key out, and the connection falls back to the library's
    // default port.
    if (port > 0)
        parts << QStringLiteral("port=%1").arg(port);
    // The dbname key is always written, as '' when empty, so that DatabaseTargetFromIni's check
    // finds it empty and refuses.
    parts << QStringLiteral("dbname=") + ConnInfoQuoted(dbname);
    if (!user.isEmpty())
        parts << QStringLiteral("user=") + ConnInfoQuoted(user);
    if (!password.isEmpty())
        parts << QStringLiteral("password=") + ConnInfoQuoted(password);
    return parts.join(QLatin1Char(' '));
}

// Scans the pairs left to right and returns the first whose key matches. It returns empty at the
// end of the string or at a key not followed by '=', so a missing key and an empty value read the
// same.
QString ConnInfoValue(const QString &connInfo, const QString &key)
{
    // key = value pairs; a value is a word or a '...' string with \' and \\.
    int i = 0;
    const int n = int(connInfo.size());
    auto skipBlanks = [&] {
        while (i < n && connInfo[i].isSpace())
            ++i;
    };
    while (true) {
        skipBlanks();
        if (i >= n)
            return QString();
        const int keyStart = i;
        while (i < n && connInfo[i] != QLatin1Char('=') && !connInfo[i].isSpace())
            ++i;
        const QString name = connInfo.mid(keyStart, i - keyStart);
        skipBlanks();
        if (i >= n || connInfo[i] != QLatin1Char('='))
            return QString();
        ++i;
        skipBlanks();
        QString value;
        if (i < n && connInfo[i] == QLatin1Char('\'')) {
            ++i;
            // Inside quotes a backslash keeps the next character, even a quote. An unclosed quote
            // runs to the end of the string.
            while (i < n && connInfo[i] != QLatin1Char('\'')) {
                if (connInfo[i] == QLatin1Char('\\') && i + 1 < n)
                    ++i;
                value += connInfo[i++];
            }
            // Steps past the closing quote; with an unclosed quote i goes one past n, and the i >=
            // n checks still end the scan.
            ++i;
        } else {
            // An unquoted value ends at the first blank, and a backslash escapes here too.
            while (i < n && !connInfo[i].isSpace()) {
                if (connInfo[i] == QLatin1Char('\\') && i + 1 < n)
                    ++i;
                value += connInfo[i++];
            }
        }
        if (name == key)
            return value;
    }
}

DatabaseTarget DatabaseTargetFromIni(const QString &iniPath, const QString &defaultFile)
{
    // A missing INI file is not an error: the till uses its default file.
    if (!QFileInfo(iniPath).isFile())
        return DatabaseTarget::File(defaultFile);
    QSettings ini(iniPath, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        throw DbError(QStringLiteral("无法读取设置文件：%1").arg(iniPath));
    ini.beginGroup(QStringLiteral("database"));
    const QString driver = ini.value(QStringLiteral("driver")).toString().trimmed().toLower();
    // A section with no keys, no driver or driver "sqlite" means a file target; an empty file key
    // falls back to defaultFile.
    if (ini.childKeys().isEmpty() || driver.isEmpty() || driver == QLatin1String("sqlite")) {
        const QString file = ini.value(QStringLiteral("file")).toString().trimmed();
        return DatabaseTarget::File(file.isEmpty() ? defaultFile : file);
    }
    if (driver != QLatin1String("postgresql") && driver != QLatin1String("postgres"))
        throw DbError(QStringLiteral("设置文件 %1 中的数据库类型“%2”无法识别，应为 postgresql。")
                          .arg(iniPath, driver));
    // A ready conninfo string wins over the separate keys. The password is not trimmed, since
    // blanks may belong to it.
    QString connInfo = ini.value(QStringLiteral("conninfo")).toString().trimmed();
    if (connInfo.isEmpty())
        connInfo = ConnInfoOf(ini.value(QStringLiteral("host")).toString().trimmed(),
                              ini.value(QStringLiteral("port"), 0).toInt(),
                              ini.value(QStringLiteral("dbname")).toString().trimmed(),
                              ini.value(QStringLiteral("user")).toString().trimmed(),
                              ini.value(QStringLiteral("password")).toString());
    // This check covers both a given string and a built one.
    if (ConnInfoValue(connInfo, QStringLiteral("dbname")).isEmpty())
        throw DbError(
            QStringLiteral("设置文件 %1 没有写数据库服务器上的数据库名（dbname）。").arg(iniPath));
    return DatabaseTarget::Server(connInfo);
}
