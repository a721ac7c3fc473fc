#pragma once

#include "data/LedgerKind.h"
#include "data/Money.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class Database;

// A value of a member's account before and after one change.
template <typename T> struct AccountChange {
    T before{};
    T after{};
};

// Who changes a member's account, when, in which operation and for which
// bill or record: written into the ledger row of every change.
struct LedgerEntry {
    LedgerEntry(LedgerKind kind, QString record, qint64 adminId, QDateTime at, QString memo = {})
        : kind(kind), record(std::move(record)), adminId(adminId), at(std::move(at)),
          memo(std::move(memo))
    {
    }

    LedgerKind kind;
    QString record; // the bill number or record number the change belongs to
    qint64 adminId;
    QDateTime at;
    QString memo;
};

// The one place where a member's stored value, points and spending change.
// Each call reads the stored value and writes the new one inside a
// Transaction guard, so within an operation's transaction a limit checked
// here holds against every other till. Every change also writes the
// operation's row of the account ledger (TblMemberLedger) in the same
// transaction: the first change of the account object inserts it, later
// ones add to it, so one operation is one ledger row. Calls throw DbError;
// a member row that is gone throws too (nothing is written then).
class MemberAccount
{
public:
    MemberAccount(Database &db, qint64 memberId, LedgerEntry entry)
        : m_db(db), m_id(memberId), m_entry(std::move(entry))
    {
    }

    // True when the member row exists.
    bool exists();
    // Stored value as it is now.
    Money balance();
    double points();

    // Adds to the stored value (a recharge, a refund to the card). A
    // negative amount takes money off without a limit (a withdrawal at the
    // recharge window): the balance may go below zero.
    AccountChange<Money> credit(Money amount);
    // Takes from the stored value; nothing (and nothing written) when the
    // balance is smaller than the amount.
    std::optional<AccountChange<Money>> debit(Money amount);
    // Adds points (negative for a return).
    AccountChange<double> addPoints(double points);
    // Takes points (a redemption); nothing (and nothing written) when the
    // member has fewer.
    std::optional<AccountChange<double>> takePoints(double points);
    // Adds to what the member bought so far (negative for a return).
    AccountChange<double> addSpending(Money amount);
    // Adds to what the member paid for count-card uses (User_CardCountMoney);
    // a count top-up adds the same amount to the spending too.
    AccountChange<double> addCardCountSpending(Money amount);

    // Writes the operation's ledger row although no value changes (a card
    // replacement): the row carries the values as they are.
    void recordUnchanged();
    // The record the ledger row belongs to, when it is known only after the
    // first change (a record inserted after the points were taken).
    void setRecord(const QString &record);

    // The operation's ledger row (0 before the first change).
    qint64 ledgerRowId() const { return m_ledgerId; }
    // Every ledger row this account object wrote, oldest first (one per
    // count-card item changed).
    const QList<qint64> &ledgerRows() const { return m_rows; }

private:
    friend class CountUses; // the count-card balances write their uses here

    // The stored value of a column of the member's row, as the database gives it.
    QVariant stored(const char *column);
    double number(const char *column);
    // Adds to a number column; `ledger` is its name in the ledger (FPoints...).
    AccountChange<double> add(const char *column, const char *ledger, double amount);
    void write(const char *column, const QVariant &value);
    // The ledger row of the operation, inserted on first use.
    qint64 ledgerRow();
    // Adds one quantity's change to the ledger row (`prefix` FMoney, FPoints...).
    void record(const char *prefix, double change, const QVariant &after);
    void recordUses(qint64 itemId, AccountChange<qint64> uses);

    Database &m_db;
    qint64 m_id;
    LedgerEntry m_entry;
    qint64 m_ledgerId = 0;
    qint64 m_ledgerItem = 0; // the count-card item of the ledger row (0: none yet)
    QList<qint64> m_rows;
};
