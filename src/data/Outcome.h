#pragma once

#include "data/Refusal.h"

#include <QFlags>
#include <QList>
#include <QString>
#include <optional>

// What an operation may change, for the windows that show it.
enum class Touch : unsigned {
    Member = 0x1,      // a member's row: stored value, points, spending, fields
    Sales = 0x2,       // sales or returns
    CountCards = 0x4,  // a member's count-card uses
    ServiceItems = 0x8 // the service items of the count cards
};
Q_DECLARE_FLAGS(Touches, Touch)
Q_DECLARE_OPERATORS_FOR_FLAGS(Touches)

// Every operation that writes, by name: the table in Outcome.cpp says what
// each one touches, so that no window has to remember it.
enum class OperationKind {
    MemberCheckout,
    RetailCheckout,
    SaleReturn,
    SaleVoid,
    Recharge,
    Withdrawal,
    Redemption,
    CountTopUp,
    CountConsumption,
    CountRefund,
    CardReplacement,
    MemberEdit,
    MembersAddedOrRemoved,
    ServiceItemEdit,
    TillClosing, // 交班 or 日结: a record of its own, nothing a member window shows
};

// What an operation touches when it writes.
Touches TouchedBy(OperationKind operation);

// How every operation ends: refused (nothing written, with the message and
// the control to focus), or written: the main row's id, the member whose
// account changed (0: none; for MembersAddedOrRemoved: several) and what it touched. Operations
// with more to say derive from it.
struct Outcome {
    std::optional<Refusal> refusal; // set: nothing was written
    qint64 id = 0;                  // the row the operation wrote (sale, record)
    qint64 memberId = 0;
    Touches touched;
    // The rows of the members' account ledger the operation wrote, oldest
    // first: what its slip is printed from.
    QList<qint64> ledgerRows;

    bool written() const { return !refusal; }
    // The outcome of a successful run of `operation`.
    void markWritten(OperationKind operation, qint64 rowId, qint64 member,
                     QList<qint64> ledger = {})
    {
        ledgerRows = std::move(ledger);
        touched = TouchedBy(operation);
        // A walk-in's sale touches no member's row.
        if (member == 0 && operation != OperationKind::MembersAddedOrRemoved)
            touched.setFlag(Touch::Member, false);
        id = rowId;
        memberId = member;
    }
};

// A refused result of any operation's result type (Outcome or one derived
// from it): the one helper for "stop here, nothing written".
template <typename Result = Outcome>
Result Refused(const QString &message, const QString &focus = QString())
{
    Result r;
    r.refusal = Refusal{message, focus};
    return r;
}
template <typename Result = Outcome> Result Refused(const Refusal &refusal)
{
    Result r;
    r.refusal = refusal;
    return r;
}
