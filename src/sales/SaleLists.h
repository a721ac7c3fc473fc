#pragma once

#include "data/QuerySource.h"

#include <QStringList>
#include <optional>

class Database;

// The drop-down lists of the member sale screens, each a select of (name,
// id) in the order the table holds them: a list keeps the id of each row.
namespace SaleLists
{

QuerySource Brands();     // SL_Brand, shown brands
QuerySource Categories(); // SL_ProSort, shown categories

// The discount factors and the one preselected: the last row marked
// selected, or the first when none is.
struct Discounts {
    QStringList values;
    int selected = 0;
};
Discounts LoadDiscounts(Database &db);

} // namespace SaleLists

// A product of the shop's catalogue found by its code, as the scan-mode
// screen fills its fields and keeps it for the line it adds.
struct ScannedProduct {
    QString category;      // ProSortName
    QString brand;         // BrandName
    QString name;          // Pro2Name
    QString price;         // Pro2ShouJia as text
    qint64 categoryId = 0; // Pro2SortID
    qint64 brandId = 0;    // Pro2BrandID
};

namespace SaleLists
{
// The product on sale whose code is exactly `code`; nothing when none is.
// Throws DbError.
std::optional<ScannedProduct> ProductByCode(Database &db, const QString &code);
// True when the shop query of the operator finds a shop.
bool HasShop(Database &db, const QString &dianMianId);
} // namespace SaleLists
