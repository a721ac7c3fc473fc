#pragma once

#include "data/Money.h"
#include "data/Refusal.h"

#include <QString>
#include <optional>

// The parts of a payment by the way they are paid: what a customer hands
// over, or what a return gives back. A new way of paying is a part here,
// its rules in PaymentSplit, its box in PaymentEntry and its column where
// the operations that take it store it.
struct Tender {
    Money cash;
    Money storedValue; // from (or back to) the member's stored value

    Money total() const { return cash + storedValue; }
    friend bool operator==(const Tender &, const Tender &) = default;
};

// An amount due split between the ways of paying, as a payment entry shows
// it: what was received, the change, and whether the split may be
// confirmed.
struct PaymentSplit {
    Money due;
    Money balance; // the member's stored value
    Tender paid;

    Money received() const { return paid.total(); }
    Money change() const { return received() - due; }
    bool covered() const { return due <= received(); }
    // The stored-value part can be used only with a balance above zero.
    bool storedValueUsable() const { return Money() < balance; }
    // The stored-value part may exceed neither the balance nor the amount due.
    bool storedValueWithinLimits() const
    {
        return paid.storedValue <= balance && paid.storedValue <= due;
    }
};

// What every operation that takes a payment refuses whatever the bill: no
// part given, or a negative part (the focus on the cash box).
std::optional<Refusal> TenderRefusal(const Tender &paid);

// The refusal of a stored-value part above the balance or the amount due,
// with the three amounts as the operator sees them.
QString CardLimitMessage(const QString &card, const QString &balance, const QString &due);
