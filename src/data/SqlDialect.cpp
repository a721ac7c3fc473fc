/*
 * Each function returns an SQL fragment, picking the PostgreSQL text when the database is a server
 * and the SQLite text otherwise; nothing is executed here.
 */
#include "data/SqlDialect.h"

#include "data/Database.h"

namespace Sql
{

QString SameAs(const Database &db)
{
    return db.isServer() ? QStringLiteral("IS NOT DISTINCT FROM") : QStringLiteral("IS");
}

QString NowText(const Database &db)
{
    return db.isServer() ? QStringLiteral("to_char(localtimestamp, 'YYYY-MM-DD HH24:MI:SS')")
                         : QStringLiteral("datetime('now', 'localtime')");
}

QString Like(const Database &db)
{
    return db.isServer() ? QStringLiteral("ILIKE") : QStringLiteral("LIKE");
}

QString Total(const Database &db, const QString &expression)
{
    // TOTAL gives 0.0 over no rows; COALESCE turns SUM's NULL over no rows into the same 0.
    return db.isServer() ? QStringLiteral("COALESCE(SUM(%1), 0)").arg(expression)
                         : QStringLiteral("TOTAL(%1)").arg(expression);
}

QString StampPlusSeconds(const Database &db, const QString &stamp, const QString &seconds)
{
    // The seconds are multiplied by a one-second interval, so -90 moves the stamp back ninety
    // seconds; to_char brings it back to the stored text form.
    if (db.isServer())
        return QStringLiteral("to_char(CAST(%1 AS timestamp) + (%2) * interval '1 second', "
                              "'YYYY-MM-DD HH24:MI:SS')")
            .arg(stamp, seconds);
    // The modifier is built by concatenation: -90 gives "-90 seconds".
    return QStringLiteral("datetime(%1, (%2) || ' seconds')").arg(stamp, seconds);
}

} // namespace Sql
