#pragma once

#include "data/Money.h"

#include <QString>
#include <QVariant>
#include <optional>

class Database;

// One member's balance of one service item (a TblAddCardCount row): made
// by the first top-up, raised by later ones, lowered by consumptions.
struct CountBalance {
    qint64 id = 0;           // FID
    qint64 count = 0;        // FCount: every use bought
    qint64 enabledCount = 0; // FEnabledCount: the uses left
    qint64 points = 0;       // FScore of the first top-up
    QString date;            // FDate
    QString memo;            // FMemo of the first top-up
};

// The member's balance of the item; nothing before its first top-up. There
// is one row per member and item; should an old file hold two, the first is
// the one shown, raised and consumed. Throws DbError.
std::optional<CountBalance> LoadCountBalance(Database &db, qint64 memberId, qint64 itemId);

class MemberAccount;
template <typename T> struct AccountChange;

// The first top-up of an item: the balance row it makes.
struct NewCountBalance {
    qint64 itemId = 0;
    qint64 count = 0; // uses bought, all of them left
    qint64 adminId = 0;
    qint64 daogouId = 0;
    qint64 storeId = 0;
    Money payMoney;
    qint64 points = 0;
    QString date;
    QString memo;
};

// The one place where a member's uses of a count-card item change. Each
// call writes the balance row and the change into the ledger row of the
// account's operation, in one transaction. Throws DbError (a balance row
// that is gone throws too; nothing is written then).
class CountUses
{
public:
    // The first top-up of an item: a new balance row; its FID.
    static qint64 Open(MemberAccount &account, const NewCountBalance &balance);
    // Uses bought onto an existing balance: every use and the uses left
    // rise by `count`; the balance takes the date `date`.
    static AccountChange<qint64> Buy(MemberAccount &account, qint64 balanceId, qint64 count,
                                     const QString &date);
    // Uses consumed (negative) or given back (positive): the uses left only.
    static AccountChange<qint64> Use(MemberAccount &account, qint64 balanceId, qint64 change);

private:
    static AccountChange<qint64> Change(MemberAccount &account, qint64 balanceId,
                                        const QString &sql, const QVariantList &binds);
};
