/*
 * Holds the arithmetic and the checks of one bill line. Validate walks the item entry's fields in
 * screen order and returns the first refusal together with the control to focus. Figures turns the
 * checked texts into exact Money prices, a quantity, the line amount and the line points.
 * DiscountedPriceText and RoundTo compute the discounted price the screen proposes from a list
 * price and a factor.
 */
#include "sales/SaleLine.h"

#include "data/Money.h"
#include "data/TextRules.h"
#include "sales/PointsRule.h"

#include <cmath>

namespace SaleLine
{

namespace
{

// Rounds half to even by the floor and the fraction: 2.5 gives 2, 3.5 gives 4 and 2.6 gives 3. For
// a negative value the floor moves down, so -2.5 has lower -3 with diff 0.5, and since -3 is odd
// the result is -2.
long double RoundHalfEven(long double q)
{
    const long double lower = std::floor(q);
    const long double diff = q - lower;
    if (diff > 0.5L)
        return lower + 1;
    if (diff < 0.5L)
        return lower;
    return std::fmod(lower, 2.0L) == 0 ? lower : lower + 1;
}

} // namespace

double RoundTo(double value, int exponent)
{
    const double factor = std::pow(10.0, exponent);
    // For a negative exponent the factor is not exact in binary, so a decimal half such as x.xx5
    // may not come out as exactly .5 and rounds by its binary value.
    const long double quotient = static_cast<long double>(value) / factor;
    const long double whole = RoundHalfEven(quotient);
    return static_cast<double>(whole * static_cast<long double>(factor));
}

Money LineAmount(Money unitPrice, qint64 quantity)
{
    // Integer units are multiplied, so no floating rounding happens: 12.50 at quantity 3 gives
    // exactly 37.50.
    return Money::fromUnits(unitPrice.units() * quantity);
}

std::optional<QString> DiscountedPriceText(const QString &price, const QString &factor,
                                           int exponent)
{
    const std::optional<double> p = ParseNumber(price);
    const std::optional<double> f = ParseNumber(factor);
    if (!p || !f)
        return std::nullopt;
    // Example: price "99" with factor "0.5" and exponent -2 gives 49.5, shown by NumberText.
    return NumberText(RoundTo(*p * *f, exponent));
}

Check Validate(const SaleLineInput &in, bool memberShown, SaleScreenKind kind)
{
    const bool scan = kind == SaleScreenKind::Scan;
    const auto refuse = [](const char *message, const char *focus) {
        return Refusal{QString::fromUtf8(message), QString::fromLatin1(focus)};
    };
    if (!memberShown)
        return refuse("请先刷卡！", "UserCard");
    if (in.brand.name.isEmpty())
        return scan ? refuse("请先扫码！", "Edit1") : refuse("请选择品牌！", "ComboBox1");
    if (in.category.name.isEmpty())
        return refuse("请选择分类！", scan ? "Edit2" : "ComboBox2");
    if (in.daogou.name.isEmpty())
        return refuse("请选择导购！", "ComboBox3");
    if (in.store.name.isEmpty())
        return refuse("请选择店名！", "ComboBox4");
    if (in.name.isEmpty())
        return refuse("产品不能为空！", "EditProName");
    if (in.price.isEmpty())
        return refuse("价格不能为空！", "EditProPrice");
    // Only a numeric text is range-checked here; any other text falls through to the "只能为数字"
    // refusal below.
    if (IsNumberText(in.price) && Money::outOfRange(in.price))
        return Refusal{Money::OutOfRangeMessage(QStringLiteral("价格")),
                       QStringLiteral("EditProPrice")};
    const std::optional<double> price = ParseTypedNumber(in.price);
    if (!price)
        return refuse("价格只能为数字!", "EditProPrice");
    if (in.salePrice.isEmpty())
        return refuse("打折价不能为空！", "EditProSalePrice");
    if (IsNumberText(in.salePrice) && Money::outOfRange(in.salePrice))
        return Refusal{Money::OutOfRangeMessage(QStringLiteral("打折价")),
                       QStringLiteral("EditProSalePrice")};
    const std::optional<double> salePrice = ParseTypedNumber(in.salePrice);
    if (!salePrice)
        return refuse("打折价只能为数字!", "EditProSalePrice");
    // Compared as doubles, so a discounted price equal to the list price passes.
    if (*salePrice > *price)
        return refuse("打折价不能大于价格!", "EditProSalePrice");
    if (in.points.isEmpty())
        return refuse("积分不能为空！", "EditProJIfen");
    if (!ParseTypedNumber(in.points))
        return refuse("积分只能为数字!", "EditProJIfen");
    if (in.quantity.isEmpty())
        return refuse("数量不能为空！", "EditProShuliang");
    bool ok = false;
    const int quantity = in.quantity.toInt(&ok);
    // Requires plain digits, a successful int conversion and at least 1, so "0", "-1", "1.5" and a
    // value too large for int are all refused.
    if (!IsDigitsText(in.quantity) || !ok || quantity < 1)
        return refuse("数量只能为正整数!", "EditProShuliang");
    // The line total must also fit Money: a discounted price of 10 at quantity 3 checks the text
    // of 30.
    if (!Money::parse(NumberText(*salePrice * quantity)))
        return Refusal{Money::OutOfRangeMessage(QStringLiteral("本行金额（打折价×数量）")),
                       QStringLiteral("EditProShuliang")};
    return std::nullopt;
}

SaleLineFigures Figures(const SaleLineInput &in)
{
    SaleLineFigures f;
    // Figures relies on Validate having passed; a text that fails to parse here silently becomes
    // zero instead of a refusal.
    f.price = Money::parse(in.price).value_or(Money());
    f.salePrice = Money::parse(in.salePrice).value_or(Money());
    f.points = ParseNumber(in.points).value_or(0);
    f.quantity = in.quantity.toInt();
    f.amount = LineAmount(f.salePrice, f.quantity);
    f.linePoints = PointsRule::LinePoints(f.points, f.quantity);
    return f;
}

} // namespace SaleLine
