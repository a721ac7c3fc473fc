#pragma once

// How many points a sale earns and gives back: the one place of the rule,
// for every sale and return.
namespace PointsRule
{

// True when two readings of a points total are the same figure: points are
// plain numbers, compared to the ten-thousandth as amounts are.
bool SamePoints(double a, double b);

} // namespace PointsRule
