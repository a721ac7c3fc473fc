#pragma once

#include "data/Money.h"

#include <QString>

struct AppContext;
class QLineEdit;

// A second look at a large amount before it is booked: a recharge of
// 999,999,999 or a barcode scanned into a price box is asked about first.
// The limit is the shop's setting (ShopSettings::LargeAmount); an amount
// counts by its size, so a large withdrawal is asked about too.
namespace LargeAmount
{

// True when `amount` is at or above `limit` in size.
bool Reaches(Money amount, Money limit);
// "金额 ¥999,999,999.00 较大，是否继续?"
QString Question(Money amount);

// Asks the operator to confirm `amount` when it reaches the shop's limit.
// True: book it (below the limit nothing is asked). On No the focus goes
// back to `box` with its text selected.
bool Confirm(AppContext &ctx, QLineEdit *box, Money amount);
// The same for the amount typed into `box`; a text that is no amount is
// not asked about (the operation's own checks refuse it).
bool ConfirmTyped(AppContext &ctx, QLineEdit *box);

} // namespace LargeAmount
