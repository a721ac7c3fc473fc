#pragma once

#include <QByteArray>
#include <QSqlDriver>
#include <optional>

struct pg_conn;

// Qt SQL's view of a PostgreSQL connection through libpq: each statement is
// one PQexecParams, its values sent as parameters of their own (never
// written into the SQL text), its rows read at once. Numbers come as Qt's
// PostgreSQL driver gives them (integers as int or qlonglong, float8 as
// double, numeric as its exact decimal text); a failure carries the
// server's SQLSTATE as its native code. The connection options are a libpq
// "key=value ..." string. handle() is the PGconn* (type name "PGconn*").
class PgDriver : public QSqlDriver
{
public:
    explicit PgDriver(QObject *parent = nullptr);
    ~PgDriver() override;

    bool hasFeature(DriverFeature feature) const override;
    bool open(const QString &db, const QString &user, const QString &password, const QString &host,
              int port, const QString &options) override;
    void close() override;
    QSqlResult *createResult() const override;
    QVariant handle() const override;
    bool beginTransaction() override;
    bool commitTransaction() override;
    bool rollbackTransaction() override;
    QStringList tables(QSql::TableType type) const override;
    QSqlRecord record(const QString &table) const override;
    QSqlIndex primaryIndex(const QString &table) const override;
    // Names are written as they are, unquoted: the server folds them as the
    // program's own statements write them.
    QString escapeIdentifier(const QString &identifier, IdentifierType type) const override;

    pg_conn *connection() const { return m_conn; }
    // A value as the text the server reads for a parameter of a statement
    // (the grids' single-row reads send theirs the same way); nullopt for
    // NULL.
    static std::optional<QByteArray> ParameterText(const QVariant &value);
    // The Qt SQL connection's name, given to the statement observer
    // (data/StatementObserver.h).
    void setConnectionName(const QString &name) { m_connectionName = name; }
    const QString &connectionName() const { return m_connectionName; }

private:
    bool run(const char *statement);

    pg_conn *m_conn = nullptr;
    QString m_connectionName;
};
