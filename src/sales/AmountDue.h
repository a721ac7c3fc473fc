#pragma once

#include "data/Money.h"

// The amount due of a bill: its total to the cent, rounded half away from
// zero, as the sale screens show it ("0.00"). The payment dialog asks for
// it and the checkouts take it.
inline Money AmountDue(Money total)
{
    const qint64 units = total.units();
    const qint64 cents = ((units < 0 ? -units : units) + 50) / 100;
    return Money::fromUnits((units < 0 ? -cents : cents) * 100);
}

// True when an amount can be paid: no larger than the largest amount an
// amount box takes (Money::MaxText).
inline bool Payable(Money amount)
{
    static const Money largest = *Money::parse(Money::MaxText());
    return -largest <= amount && amount <= largest;
}
