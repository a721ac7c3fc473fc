#include "countcards/CountBalance.h"

#include "data/Database.h"

std::optional<CountBalance> LoadCountBalance(Database &db, qint64 memberId, qint64 itemId)
{
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT FID, FCount, FEnabledCount, FScore, FDate, FMemo FROM "
                       "TblAddCardCount WHERE FUserID = ? AND FServiceID = ? ORDER BY FID LIMIT 1"),
        {memberId, itemId});
    if (!q.next())
        return std::nullopt;
    CountBalance b;
    b.id = q.value(0).toLongLong();
    b.count = q.value(1).toLongLong();
    b.enabledCount = q.value(2).toLongLong();
    b.points = q.value(3).toLongLong();
    b.date = q.value(4).toString();
    b.memo = q.value(5).toString();
    return b;
}
