/*
 * Builds the queries and lookups behind the member sale screens. Brands and Categories return
 * selects, run later, of the trimmed name and id of rows marked shown. LoadDiscounts reads the
 * discount factors at once and remembers the preselected one. ProductByCode fills the scan-mode
 * fields from the catalogue view, and HasShop runs the operator's shop query to see whether it
 * finds anything.
 */
#include "sales/SaleLists.h"

#include "data/Database.h"
#include "data/Lookups.h"
#include "data/TextRules.h"

namespace SaleLists
{

QuerySource Brands()
{
    return {QStringLiteral("SELECT TRIM(BrandName), BrandID FROM SL_Brand WHERE BrandShow = '1' "
                           "ORDER BY BrandID"),
            {}};
}

QuerySource Categories()
{
    return {QStringLiteral(
                "SELECT TRIM(ProSortName), ProSortID FROM SL_ProSort WHERE ProSortShow = '1' "
                "ORDER BY ProSortID"),
            {}};
}

Discounts LoadDiscounts(Database &db)
{
    Discounts d;
    QSqlQuery q = db.exec(QStringLiteral(
        "SELECT TRIM(ZhekouValue), TRIM(ZhekouSelected) FROM SL_Zhekou ORDER BY ZhekouID"));
    while (q.next()) {
        // Every marked row overwrites selected, so the last marked row wins; with none marked, it
        // stays 0, which is the first row.
        if (q.value(1).toString() == QLatin1String("1"))
            d.selected = int(d.values.size());
        d.values << q.value(0).toString();
    }
    return d;
}

} // namespace SaleLists

namespace SaleLists
{

std::optional<ScannedProduct> ProductByCode(Database &db, const QString &code)
{
    // ORDER BY Pro2ID with LIMIT 1 picks the lowest id when several shown products share the code.
    QSqlQuery q = db.exec(
        QStringLiteral(
            "SELECT ProSortName, BrandName, Pro2Name, Pro2ShouJia, "
            "Pro2SortID, Pro2BrandID FROM Pro2_View_All WHERE Pro2Card = ? AND Pro2Show = 1 "
            "ORDER BY Pro2ID LIMIT 1"),
        {code});
    if (!q.next())
        return std::nullopt;
    ScannedProduct p;
    p.category = q.value(0).toString().trimmed();
    p.brand = q.value(1).toString().trimmed();
    p.name = q.value(2).toString().trimmed();
    p.categoryId = q.value(4).toLongLong();
    p.brandId = q.value(5).toLongLong();
    // A number as the sale screen shows it (the server's numeric text has
    // trailing zeros the file's real has not); a text as it stands.
    const QVariant price = q.value(3);
    bool number = false;
    const double value = price.toDouble(&number);
    p.price = number ? NumberText(value) : price.toString().trimmed();
    return p;
}

bool HasShop(Database &db, const QString &dianMianId)
{
    const QuerySource shops = ShownStores(dianMianId);
    // Only whether a first row exists matters; the shop's columns are not read.
    return db.exec(shops.sql, shops.binds).next();
}

} // namespace SaleLists
