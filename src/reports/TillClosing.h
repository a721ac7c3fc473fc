#pragma once

#include "data/Money.h"
#include "data/Outcome.h"
#include "data/QuerySource.h"
#include "data/Refusal.h"
#include "printing/Slip.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class Database;

// 交班 closes one operator's shift: his own operations. 日结 closes the day
// for the shop: every operator's (administrators only).
enum class ClosingKind { Shift, Day };

// "交班" or "日结": the stored kind and the slip's heading.
QString ClosingKindText(ClosingKind kind);

// The money of a closing's range, counted by the statements of the sales
// statistics (sales, the refunds of their returns, recharges and
// withdrawals), of the count-card statistics (top-ups' money), of the
// points redemptions (the cash added to them) and of the refunds given.
// The range's sales count as they were paid (the statistics' figures, which
// are what the sales kept after their returns, plus what their returns gave
// back, whenever that was); a refund counts in the range it was given in,
// also for a sale of an earlier day. So a return leaves the drawer's
// figures of the sale's day as they were, and today's drawer owes it.
struct ClosingFigures {
    Money salesCash; // 销售现金: the sales' cash as paid, retail and walk-in ones included
    Money salesStoredValue;  // 销售储值
    Money retailCash;        // of the sales' cash: the retail screens' (walk-in ones too)
    Money retailStoredValue; // of the sales' stored value: the same sales'
    Money refundCash;        // 退货退现金: cash given back by the range's returns
    Money refundStoredValue; // 退货退储值: stored value given back by them
    Money recharged;         // 充值: cash paid in for stored value
    Money withdrawn;         // 提现: cash paid out of stored value
    Money countCardMoney;    // 计次充值: the count-card top-ups' money
    Money redemptionCash;    // 兑分加现金: the cash added to points redemptions

    // The cash that came into the drawer and went out of it.
    Money cashIn() const { return salesCash + recharged + countCardMoney + redemptionCash; }
    Money cashOut() const { return withdrawn + refundCash; }
    Money expectedCash(Money openingFloat) const { return openingFloat + cashIn() - cashOut(); }

    bool operator==(const ClosingFigures &) const = default;
};

// A closing as the window hands it over.
struct TillClosingRequest {
    ClosingKind kind = ClosingKind::Shift;
    QString till;       // this till's name (TillSettings::TillName)
    qint64 adminId = 0; // the logged-in operator
    QString adminName;  // his name as logged in
    bool administrator = false;
    QDateTime from;     // the range: from (included) ...
    QDateTime to;       // ... to (excluded), at most now
    Money openingFloat; // 备用金: the cash the drawer started with
    Money counted;      // 实点现金: the cash counted in the drawer
    QString remark;
    QDateTime now;
};

// A stored closing.
struct ClosingRecord {
    qint64 id = 0;
    ClosingKind kind = ClosingKind::Shift;
    QString till;
    qint64 adminId = 0;
    QString adminName;
    QDateTime from;
    QDateTime to;
    ClosingFigures figures;
    Money openingFloat;
    Money expected;   // 应有现金: opening float + cash in - cash out
    Money counted;    // 实点现金
    Money difference; // 差额: counted - expected (below zero: cash missing)
    QString remark;
    QDateTime at;

    bool operator==(const ClosingRecord &) const = default;
};

// Written: id is the TblTillClosing row, `closing` what was stored.
struct TillClosingResult : Outcome {
    ClosingRecord closing;
};

// What the window's boxes hold when 交班 or 日结 is pressed.
struct ClosingTexts {
    QString openingFloat;
    QString counted;
    QString remark;
};

// The boxes read once: the amounts, or why they are refused.
struct ClosingEntry {
    std::optional<Refusal> refusal;
    Money openingFloat;
    Money counted;
};

// The closing of the till: the figures of a range and one TblTillClosing
// row with them, the opening float, the cash expected and counted, the
// difference and the remark. The figures are counted again inside the
// transaction that stores them, and a closing of the same operator (交班)
// or of the shop (日结) over any part of the range already stored, by this
// till or another, refuses the second one: two tills closing at once
// store one closing.
class TillClosing
{
public:
    explicit TillClosing(Database &db) : m_db(db) {}

    // The figures of [from, to): of the operator `adminId` (named
    // `adminName` where a record keeps the name only) for a shift, of every
    // operator for the day. Throws DbError.
    static ClosingFigures Figures(Database &db, ClosingKind kind, qint64 adminId,
                                  const QString &adminName, const QDateTime &from,
                                  const QDateTime &to);

    // Where the next closing's range starts: the end of the operator's
    // latest shift closing (交班), of the shop's latest day closing (日结),
    // or, before the first one, the start of `now`'s day. Throws DbError.
    static QDateTime NextFrom(Database &db, ClosingKind kind, qint64 adminId, const QDateTime &now);

    // The boxes in the window's order: opening float, counted cash (both
    // amounts of at most MaxAmountLength characters, not negative), remark
    // (at most MaxRemark characters). Pure.
    static ClosingEntry CheckEntry(const ClosingTexts &typed);
    static constexpr int MaxAmountLength = 12;
    static constexpr int MaxRemark = 200;

    // Every refusal of the request: the right to close the day, the range,
    // the amounts and remark, the till, the operator as stored, a closing
    // over the range already stored. Throws DbError.
    std::optional<Refusal> Check(const TillClosingRequest &request);
    // Checks again, counts the figures and stores the closing, in one
    // transaction.
    TillClosingResult Run(const TillClosingRequest &request);

    // A stored closing; nothing when there is none of that id. Throws DbError.
    static std::optional<ClosingRecord> Load(Database &db, qint64 id);
    // The closings a login sees, newest first: an administrator every
    // one, anyone else his own.
    static QuerySource Past(qint64 adminId, bool administrator);
    static QList<int> PastWidths();

    // The closing's slip: heading 交班 or 日结, the till, whose operations,
    // the range, each figure, the float, expected and counted cash, the
    // difference and the remark.
    static Slip SlipOf(const ClosingRecord &closing);

private:
    Database &m_db;
};
