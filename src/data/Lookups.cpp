/*
 * Id lookups by name or card, the store and shop-assistant lists, their still-on-file checks, and
 * the bill-number search. GetObjID builds a single SELECT from table and column names that
 * identifier has checked, binds the value, and gives 0 when no row matches. The Get*ID wrappers
 * fix the table and columns; the brand, unit and sort wrappers return 0 for an empty name without
 * querying. GetUserIDByCard first rejects replaced cards through IsReplacedCard.
 */
#include "data/Lookups.h"

#include "data/Database.h"
#include "data/TextRules.h"

#include <QRegularExpression>

namespace
{

// Names are spliced into the SQL text, so only a letter or underscore followed by letters, digits
// or underscores passes. Anything else throws DbError before any query runs.
QString identifier(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plain.match(name).hasMatch())
        throw DbError(QStringLiteral("无效的名称：%1").arg(name));
    return name;
}

} // namespace

int GetObjID(Database &db, const QString &table, const QString &nameColumn, const QString &value,
             const QString &idColumn)
{
    // The id column is the table's key: the first row of a name is the
    // oldest, on the file (where the key is the rowid) and on a server alike.
    const QString id = identifier(idColumn);
    // For example, GetBrandID("X") runs "SELECT BrandID FROM SL_Brand WHERE BrandName = ? ORDER BY
    // BrandID LIMIT 1" with "X" bound.
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %1 LIMIT 1")
                            .arg(id, identifier(table), identifier(nameColumn));
    // The scalar's fallback of 0 is the "no such row" answer.
    return db.scalar(sql, {value}, 0).toInt();
}

bool IsReplacedCard(Database &db, const QString &card)
{
    // A member without a card number has no card to lose.
    if (card.isEmpty())
        return false;
    // True as soon as any replacement row names this number as the old card.
    return db
        .exec(QStringLiteral("SELECT 1 FROM TblCardReplace WHERE FOldCard = ? LIMIT 1"),
              {NotNullText(card)})
        .next();
}

int GetBrandID(Database &db, const QString &name)
{
    // An empty name gives 0 without a query. GetStoreID and the wrappers after it have no such
    // shortcut and look up an empty name like any other.
    if (name.isEmpty())
        return 0;
    return GetObjID(db, QStringLiteral("SL_Brand"), QStringLiteral("BrandName"), name,
                    QStringLiteral("BrandID"));
}

int GetDanweiID(Database &db, const QString &name)
{
    if (name.isEmpty())
        return 0;
    return GetObjID(db, QStringLiteral("SL_Danwei"), QStringLiteral("DanweiName"), name,
                    QStringLiteral("DanweiID"));
}

int GetProSortID(Database &db, const QString &name)
{
    if (name.isEmpty())
        return 0;
    return GetObjID(db, QStringLiteral("SL_ProSort"), QStringLiteral("ProSortName"), name,
                    QStringLiteral("ProSortID"));
}

int GetStoreID(Database &db, const QString &name)
{
    return GetObjID(db, QStringLiteral("SL_Store"), QStringLiteral("StoreName"), name,
                    QStringLiteral("StoreID"));
}

int GetDaoGouID(Database &db, const QString &name)
{
    return GetObjID(db, QStringLiteral("SL_DaoGou"), QStringLiteral("DaoGouName"), name,
                    QStringLiteral("DaoGouID"));
}

int GetAdminID(Database &db, const QString &name)
{
    return GetObjID(db, QStringLiteral("admin"), QStringLiteral("Admin_Name"), name,
                    QStringLiteral("Admin_ID"));
}

int GetUserIDByCard(Database &db, const QString &card)
{
    // A replaced number gives 0 even while a member row still holds it.
    if (IsReplacedCard(db, card))
        return 0;
    return GetObjID(db, QStringLiteral("User_Info"), QStringLiteral("User_Card"), card,
                    QStringLiteral("User_ID"));
}

int GetUserIDByName(Database &db, const QString &name)
{
    return GetObjID(db, QStringLiteral("User_Info"), QStringLiteral("User_Name"), name,
                    QStringLiteral("User_ID"));
}

int GetServiceIDByName(Database &db, const QString &name)
{
    return GetObjID(db, QStringLiteral("TblServiceInfo"), QStringLiteral("FServiceName"), name,
                    QStringLiteral("FID"));
}

int GetServiceIDByCard(Database &db, const QString &card)
{
    return GetObjID(db, QStringLiteral("TblServiceInfo"), QStringLiteral("FServiceCard"), card,
                    QStringLiteral("FID"));
}

QuerySource ShownStores(const QString &dianMianId)
{
    const QString id = dianMianId.trimmed();
    const QString select = QStringLiteral("SELECT TRIM(StoreName), StoreID FROM SL_Store "
                                          "WHERE StoreShow = '1' ");
    const QString order = QStringLiteral("ORDER BY StoreID");
    // "0" or a blank id means every shown store.
    if (id != QLatin1String("0") && !id.isEmpty()) {
        // A store number that is not a number names no store (a server
        // refuses to compare the text with the numbered column).
        bool number = false;
        // A non-numeric id binds -1 in place of the text, so the query still compares numbers:
        // "A1" binds -1, while "12" binds 12.
        const qint64 store = id.toLongLong(&number);
        return {select + QStringLiteral("AND StoreID = ? ") + order,
                {number ? QVariant(store) : QVariant(qint64(-1))}};
    }
    return {select + order, {}};
}

QuerySource ShownShopAssistants()
{
    return {QStringLiteral("SELECT TRIM(DaoGouName), DaoGouID FROM SL_DaoGou "
                           "WHERE DaoGouShow = '1' ORDER BY DaoGouID"),
            {}};
}

Check MissingStore(Database &db, qint64 storeId)
{
    // No refusal (nullopt) while the row exists.
    if (db.exec(QStringLiteral("SELECT 1 FROM SL_Store WHERE StoreID = ?"), {storeId}).next())
        return std::nullopt;
    return Refusal{QStringLiteral("所选门店已不存在，请重新选择门店！"), QStringLiteral("cbStore")};
}

Check MissingShopAssistant(Database &db, qint64 daoGouId)
{
    if (db.exec(QStringLiteral("SELECT 1 FROM SL_DaoGou WHERE DaoGouID = ?"), {daoGouId}).next())
        return std::nullopt;
    return Refusal{QStringLiteral("所选销售员已不存在，请重新选择销售员！"),
                   QStringLiteral("cbSalePerson")};
}

QString NextFreeBillNo(qint64 rows, const std::function<QString(qint64)> &number,
                       const std::function<bool(const QString &)> &taken)
{
    // Counts up from rows until taken rejects a number. With rows = 5, it tries number(5), then
    // number(6), and so on.
    for (qint64 n = rows;; ++n) {
        const QString billNo = number(n);
        if (!taken(billNo))
            return billNo;
    }
}
