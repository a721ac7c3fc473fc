#pragma once

#include <QString>

// Where a till's database lives: the embedded file (the default) or a
// PostgreSQL server shared by the tills and shops of a chain.
struct DatabaseTarget {
    enum class Engine { Sqlite, Postgres };

    Engine engine = Engine::Sqlite;
    QString file;     // Sqlite: the database file
    QString connInfo; // Postgres: a libpq "key=value ..." connection string

    static DatabaseTarget File(const QString &path);
    static DatabaseTarget Server(const QString &connInfo);
    bool isServer() const { return engine == Engine::Postgres; }
    // What the operator reads in a message: the file, or the server and database.
    QString displayName() const;
};

// The till's own settings file beside the program, in Qt's INI format.
inline constexpr const char *TillIniFileName = "memberpos.ini";

// The database the till's INI file names in its [database] section:
// no file or no section means `defaultFile`; "driver=postgresql" means the
// server named by "conninfo" or by host, port, dbname, user and password.
// Any other driver, or a server without a database name, throws DbError.
DatabaseTarget DatabaseTargetFromIni(const QString &iniPath, const QString &defaultFile);

// A libpq connection string made of the given keys, each value quoted as
// libpq reads it (blanks, quotes and backslashes kept).
QString ConnInfoOf(const QString &host, int port, const QString &dbname, const QString &user,
                   const QString &password);
// The value of `key` in a libpq "key=value ..." string, or empty.
QString ConnInfoValue(const QString &connInfo, const QString &key);
// A value as libpq reads it in a "key=value" string: in single quotes,
// its quotes and backslashes escaped.
QString ConnInfoQuoted(const QString &value);
