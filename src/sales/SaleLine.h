#pragma once

#include "data/Money.h"
#include "data/Refusal.h"
#include "members/MemberCard.h"

#include <QString>
#include <optional>

// A row the operator picked in a list, or the scanned product carries: the
// row's id, which the line stores, and its name as the screen shows it.
struct PickedRow {
    qint64 id = 0;
    QString name;
};

// What the item entry of a sale screen holds when 加入购买 is pressed: the
// rows picked in its lists (or carried by the scanned product) and the
// texts of its fields (not trimmed).
struct SaleLineInput {
    PickedRow brand;    // 品牌
    PickedRow category; // 分类
    PickedRow daogou;   // 导购
    PickedRow store;    // 店名
    QString name;       // 产品
    QString price;      // 价格 (list price)
    QString salePrice;  // 打折价 (discounted price)
    QString points;     // 积分 (points per unit)
    QString quantity;   // 数量
    QString remark;     // 备注
};

// The numbers of a line that passed validation: the prices and the line
// amount held exactly, the points as plain numbers; the line amount and
// line points are the unit values times the quantity.
struct SaleLineFigures {
    Money price;
    Money salePrice;
    double points = 0;
    int quantity = 0;
    Money amount;
    double linePoints = 0;
};

// The rules of one bill line on the member sale screens.
namespace SaleLine
{

// Rounds to a multiple of 10^exponent (exponent -2 keeps two decimals):
// the value is divided by the factor in extended precision, rounded to the
// nearest integer with exact halves to the even neighbour, and multiplied
// back.
double RoundTo(double value, int exponent);

// The amount of `quantity` pieces at `unitPrice`, exact. The quantity of a
// line that passed its checks keeps it within what Money holds.
Money LineAmount(Money unitPrice, qint64 quantity);

// The discounted price shown for a list price and a discount factor (texts
// of the price field and the discount list), rounded by RoundTo. Nothing
// when either text is not a number.
std::optional<QString> DiscountedPriceText(const QString &price, const QString &factor,
                                           int exponent);

// Checks the item before it is added, in the screen's order, stopping at
// the first failure with its message and the control to focus.
Check Validate(const SaleLineInput &input, bool memberShown, SaleScreenKind kind);

// The figures of a validated line.
SaleLineFigures Figures(const SaleLineInput &input);

} // namespace SaleLine
