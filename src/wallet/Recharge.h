#pragma once

#include "data/Money.h"
#include "data/Outcome.h"
#include "data/QuerySource.h"
#include "members/Member.h"
#include "members/MemberAccount.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

class Database;

// A recharge as the recharge window hands it over: the member it looked
// up, the store picked, the amount it read (negative: a withdrawal the
// operator confirmed), who and when.
struct RechargeRequest {
    qint64 memberId = 0;
    qint64 storeId = 0; // SL_Store.StoreID of the store picked in the list
    Money amount;
    QString maker;      // the operator's name (FMaker)
    qint64 adminId = 0; // the operator's id (FAdminID)
    QDateTime now;
};

// Written: id is the new TblAddMoney row, the member's stored value changed.
struct RechargeResult : Outcome {
    QString billNo;               // the bill number the record carries
    AccountChange<Money> balance; // the member's stored value before and after
};

// What the recharge window holds when 确认 is pressed.
struct RechargeTexts {
    qint64 memberId = 0;           // the member looked up; 0: none yet
    std::optional<qint64> storeId; // the store picked; nothing when the list is empty
    QString amount;                // the amount box as typed
};

// What the operator typed into the amount box, read once: the amount, or
// why it is refused (nothing to write then).
struct RechargeAmount {
    std::optional<Money> amount;
    std::optional<Refusal> refusal;
};

// The stored-value recharge: one TblAddMoney record and the change of the
// member's balance, in one transaction. The balance before is read inside
// it, the balance after is before + amount, and the bill number is counted
// there too, so a second till can neither lose a recharge nor write the
// same bill number. A refusal writes nothing; a database failure throws
// DbError and leaves everything as it was.
class Recharge
{
public:
    explicit Recharge(Database &db) : m_db(db) {}

    // Every refusal of a request: a zero amount, then the member and the
    // store as stored now. Throws DbError.
    std::optional<Refusal> Check(const RechargeRequest &request);
    // Checks again and writes, in one transaction.
    RechargeResult Run(const RechargeRequest &request);

    // The window's entries read in its order: a member looked up, an
    // amount typed, a store picked, then the amount itself (ParseAmount).
    // Pure; what is left to refuse is Check's.
    static RechargeAmount CheckEntry(const RechargeTexts &typed);

    // The bill number of a recharge on `date` when `rows` recharge records
    // are on file: yyyyMMdd followed by rows + 1, without padding.
    static QString BillNo(const QDate &date, qint64 rows);
    // The bill number the next recharge on `date` gets. Throws DbError.
    static QString NextBillNo(Database &db, const QDate &date);

    // What the window says when 刷卡 finds nobody (FindMemberByCard).
    static CardMessages CardLookup();

    // The whole recharge history, newest first, with the grid's titles.
    static QuerySource History();
    // One card's history, newest first.
    static QuerySource CardHistory(const QString &card);

    // True when every character is a digit, '-' or '.' (the empty text too):
    // what the amount box may hold.
    static bool IsAmountText(const QString &text);
    // The longest amount the box takes, in characters after trimming.
    static constexpr int MaxAmountLength = 9;
    // Checks and parses the amount box's text; empty, too long, not a
    // number and amounts that cannot be held exactly are refused.
    static RechargeAmount ParseAmount(const QString &typed);

    static QString WithdrawalQuestion();
    // The success message: the bill number written and the balance before
    // and after as they were stored (another till may have written between
    // the window's lookup and the recharge).
    static QString DoneMessage(const RechargeResult &result);

private:
    Database &m_db;
};
