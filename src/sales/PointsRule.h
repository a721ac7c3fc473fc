#pragma once

#include <QString>
#include <optional>

class Database;

// How many points a sale earns and a return takes back: the one place of
// the rule, for every sale and return. The shop's setting (积分设置,
// DataSeting.JifenSeting) is the points per 100 yuan.
namespace PointsRule
{

// The setting as stored now. Throws DbError.
int Setting(Database &db);

// Points per unit on the member sale screens: trunc(discounted price / 100
// x setting), evaluated in extended precision.
qint64 MemberSaleUnitPoints(double salePrice, int setting);
// The same from the discounted price field's text; nothing when the text
// is not a number.
std::optional<QString> MemberSaleUnitPointsText(const QString &salePrice, int setting);

// Points per unit on the retail screens: the whole part of the discount
// price / 100 x setting; below 10 the points are 0.
double RetailUnitPoints(double discountPrice, int setting);
// The same from the discount price box, as the points box shows it;
// nothing when the text is not a number.
std::optional<QString> RetailUnitPointsText(const QString &discountPrice, int setting);

// The points of a line: its points per unit times its pieces. A sale adds
// them to the member, a return of the line takes them back.
double LinePoints(double unitPoints, qint64 quantity);
// The points per unit a member sale's detail line stores: rounded to a
// whole number, halves to even (the member earns the unrounded points).
qint64 StoredUnitPoints(double unitPoints);

// True when two readings of a points total are the same figure: points are
// plain numbers, compared to the ten-thousandth as amounts are.
bool SamePoints(double a, double b);

} // namespace PointsRule
