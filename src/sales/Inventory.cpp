#include "sales/Inventory.h"

#include "data/Database.h"

namespace Inventory
{

void Move(Database &db, qint64 tiaoId, qint64 quantity, Money amount, Direction direction)
{
    QSqlQuery tiao =
        db.exec(QStringLiteral("SELECT Pro_KuanID FROM Pro_Tiao WHERE Pro_TiaoID = ?"), {tiaoId});
    if (!tiao.next())
        return; // the item is no longer in the inventory: nothing to move
    const qint64 kuanId = tiao.value(0).toLongLong();
    tiao.finish();
    const qint64 huoId =
        db.scalar(QStringLiteral("SELECT Pro_HuoID FROM Pro_Kuan WHERE Pro_KuanID = ?"), {kuanId})
            .toLongLong();

    // What each total gains per piece and per unit of amount: a sale and its
    // return leave the sold and stock totals where they were; the return is
    // recorded in the bought-in and returned totals.
    const bool sale = direction == Direction::Out;
    const qint64 q = sale ? quantity : -quantity; // sold count
    const Money a = sale ? amount : -amount;      // sold amount
    const qint64 in = sale ? 0 : quantity;        // bought-in and returned counts
    const Money back = sale ? Money() : amount;   // returned amount

    const struct {
        const char *table, *prefix, *key;
        qint64 id;
    } rows[] = {{"Pro_Tiao", "Pro_TiaoAll", "Pro_TiaoID", tiaoId},
                {"Pro_Kuan", "Pro_KuanAll", "Pro_KuanID", kuanId},
                {"Pro_Huo", "Pro_All", "Pro_HuoID", huoId}};
    for (const auto &r : rows) {
        const QString p = QString::fromLatin1(r.prefix);
        db.exec(QStringLiteral("UPDATE %1 SET %2JinNum = %2JinNum + ?, %2SaleNum = %2SaleNum + ?, "
                               "%2TuiNum = %2TuiNum + ?, %2CunNum = %2CunNum - ?, "
                               "%2SaleJinE = %2SaleJinE + ?, %2TuiJinE = %2TuiJinE + ?, "
                               "%2CunJinE = %2CunJinE - ? WHERE %3 = ?")
                    .arg(QLatin1String(r.table), p, QLatin1String(r.key)),
                {in, q, in, q, a.toVariant(), back.toVariant(), a.toVariant(), r.id});
    }
}

} // namespace Inventory
