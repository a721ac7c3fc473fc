#include "data/SchemaSteps.h"

#include "data/Database.h"

#include <QFile>
#include <QList>
#include <QPair>
#include <QSqlQuery>

// Q_INIT_RESOURCE may not stand inside a namespace.
static void InitSchemaResource()
{
    Q_INIT_RESOURCE(schema);
}

namespace SchemaSteps
{

namespace
{

// The script `name`; on a server its PostgreSQL text where that differs.
QString Resource(const QString &name, bool server = false)
{
    InitSchemaResource();
    QFile file(QStringLiteral(":/data/") + name);
    if (server && QFile::exists(QStringLiteral(":/data/pg/") + name))
        file.setFileName(QStringLiteral(":/data/pg/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("缺少数据库结构资源"));
    return QString::fromUtf8(file.readAll());
}

// The script that brings version `to - 1` to version `to`.
QString StepScript(int to, bool server)
{
    return Resource(QStringLiteral("schema_step%1.sql").arg(to), server);
}

void RunSteps(Database &db, int from, int to)
{
    for (int step = from + 1; step <= to; ++step) {
        db.execScript(StepScript(step, db.isServer()));
        // The ledger starts with the values every member has now.
        if (step == 6)
            OpenLedger(db);
    }
    if (db.isServer())
        db.exec(QStringLiteral("UPDATE SchemaVersion SET version = ?"), {to});
    else
        db.exec(QStringLiteral("PRAGMA user_version = %1").arg(to));
}

} // namespace

int Version(Database &db)
{
    if (db.isServer()) {
        // An empty database has no version table yet: version 0.
        if (db.scalar(QStringLiteral("SELECT to_regclass('schemaversion') IS NOT NULL")).toBool())
            return db.scalar(QStringLiteral("SELECT MAX(version) FROM SchemaVersion"), {}, 0)
                .toInt();
        return 0;
    }
    return db.scalar(QStringLiteral("PRAGMA user_version"), {}, 0).toInt();
}

void CreateLatest(Database &db)
{
    CreateVersion(db, Latest);
}

void CreateVersion(Database &db, int version)
{
    if (version < 1 || version > Latest)
        throw DbError(QStringLiteral("没有版本为 %1 的数据库结构").arg(version));
    Transaction tx(db);
    db.execScript(Resource(QStringLiteral("schema.sql"), db.isServer()));
    RunSteps(db, Version(db), version);
    SyncKeys(db);
    tx.commit();
}

void Upgrade(Database &db)
{
    // Read outside the transaction first, so opening a current file writes
    // nothing; read again inside it, because another till may have run the
    // steps in between.
    int version = Version(db);
    if (version == Latest || version == 0)
        return;
    if (version > Latest)
        throw DbError(
            QStringLiteral("数据库文件的版本（%1）比本程序新，请使用新版程序。").arg(version));
    Transaction tx(db);
    version = Version(db);
    if (version < Latest)
        RunSteps(db, version, Latest);
    tx.commit();
}

void CreateHostTables(Database &db)
{
    Transaction tx(db);
    db.execScript(Resource(QStringLiteral("host_schema.sql")));
    tx.commit();
}

void OpenLedger(Database &db)
{
    Transaction tx(db);
    db.execScript(Resource(QStringLiteral("ledger_opening.sql"), db.isServer()));
    tx.commit();
}

void Analyze(Database &db)
{
    db.exec(QStringLiteral("ANALYZE"));
}

void SyncKeys(Database &db)
{
    if (!db.isServer())
        return;
    // Rows written with their ids given (seed rows, made-up data) leave the
    // identity columns behind: each is moved past the largest id written.
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT c.table_name, c.column_name FROM information_schema.columns c "
                       "WHERE c.table_schema = current_schema() AND c.is_identity = 'YES'"));
    QList<QPair<QString, QString>> keys;
    while (q.next())
        keys.append({q.value(0).toString(), q.value(1).toString()});
    for (const auto &[table, column] : keys)
        db.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), "
                               "COALESCE((SELECT MAX(%2) FROM %1), 0) + 1, false)")
                    .arg(table, column));
}

void Optimize(Database &db)
{
    if (db.isServer())
        return; // the server keeps its own statistics (autovacuum)
    // On the way out: another till writing now is not waited for long.
    db.exec(QStringLiteral("PRAGMA busy_timeout = 100"));
    db.exec(QStringLiteral("PRAGMA optimize"));
}

} // namespace SchemaSteps
