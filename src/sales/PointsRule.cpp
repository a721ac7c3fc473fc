#include "sales/PointsRule.h"

#include <cmath>

namespace PointsRule
{

bool SamePoints(double a, double b)
{
    return std::llround(a * 10000.0) == std::llround(b * 10000.0);
}

} // namespace PointsRule
