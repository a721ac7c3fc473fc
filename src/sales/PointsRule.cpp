/*
 * Computes points per unit and per line for sales and returns from the shop's setting, and
 * compares points totals.
 */
#include "sales/PointsRule.h"

#include "data/Database.h"
#include "data/TextRules.h"
#include "sales/SaleLine.h"

#include <cmath>

namespace PointsRule
{

int Setting(Database &db)
{
    return db.scalar(QStringLiteral("SELECT JifenSeting FROM DataSeting LIMIT 1"), {}, 0).toInt();
}

qint64 MemberSaleUnitPoints(double salePrice, int setting)
{
    // A price of 199.50 at setting 10 gives 19.95, truncated to 19.
    const long double points =
        static_cast<long double>(salePrice) / 100.0L * static_cast<long double>(setting);
    // A non-finite product earns nothing.
    if (!std::isfinite(static_cast<double>(points)))
        return 0;
    return static_cast<qint64>(std::trunc(points));
}

std::optional<QString> MemberSaleUnitPointsText(const QString &salePrice, int setting)
{
    const std::optional<double> price = ParseTypedNumber(salePrice);
    if (!price)
        return std::nullopt;
    return QString::number(MemberSaleUnitPoints(*price, setting));
}

double RetailUnitPoints(double discountPrice, int setting)
{
    if (!std::isfinite(discountPrice))
        return 0;
    // The whole part times the setting, then / 100: the same value as
    // whole / 100 x setting, without the error of the inexact hundredth.
    const double points = std::trunc(discountPrice) * double(setting) / 100.0;
    // 99.90 at setting 10 gives 99 x 10 / 100 = 9.9, which is below 10, so 0. 150.70 gives 15.
    return points < 10 ? 0 : points;
}

std::optional<QString> RetailUnitPointsText(const QString &discountPrice, int setting)
{
    // This text is trimmed before parsing; the member-sale text is parsed as given.
    const std::optional<double> price = ParseTypedNumber(discountPrice.trimmed());
    if (!price)
        return std::nullopt;
    return NumberText(RetailUnitPoints(*price, setting));
}

double LinePoints(double unitPoints, qint64 quantity)
{
    return unitPoints * double(quantity);
}

qint64 StoredUnitPoints(double unitPoints)
{
    return qint64(SaleLine::RoundTo(unitPoints, 0));
}

bool SamePoints(double a, double b)
{
    // Both values are scaled by 10000 and rounded. 1.00001 and 1.00004 both give 10000 and match;
    // 2.00004 and 2.00006 give 20000 and 20001 and do not.
    return std::llround(a * 10000.0) == std::llround(b * 10000.0);
}

} // namespace PointsRule
