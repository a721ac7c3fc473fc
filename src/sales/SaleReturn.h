#pragma once

#include "data/Money.h"
#include "data/Outcome.h"
#include "data/PaymentSplit.h"
#include "data/QuerySource.h"
#include "data/Refusal.h"
#include "members/MemberAccount.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <variant>

class Database;

// Taking back one sold line of a member: the line is marked returned, a
// negative copy goes into the same sale, the sale's totals drop, the goods
// go back into the inventory totals (sale mode "2"), and the member gets
// back points, spending and, where the sale was paid from stored value,
// the money.
class SaleReturn
{
public:
    // How the sale being returned from was paid.
    enum class Payment {
        Cash,  // cash only
        Card,  // stored value only
        Mixed, // both: the operator splits the refund
        None,  // neither total above 0: points and spending only, no money moves
    };

    // What a return of one line would take back, read before asking anything.
    struct Plan {
        qint64 saleId = 0;
        Money amount;          // 折扣价 x 数量 of the sold line
        double points = 0;     // 积分 x 数量
        Money saleCash;        // the sale's cash total now
        Money saleStoredValue; // the sale's stored-value total now
        Payment payment = Payment::Cash;
        double memberPoints = 0; // the member's points as stored when read

        // The member's points once the line is returned: below zero when the
        // points of the sale were redeemed meanwhile.
        double pointsAfter() const { return memberPoints - points; }
        // The refund of the line a mixed sale offers: back to the stored
        // value first, up to what the sale still holds of it (paid from the
        // stored value and not yet refunded), the rest in cash.
        Tender offeredRefund() const;
    };

    // The refund split a mixed sale needs: what goes back in cash and to
    // the stored value.
    using Split = Tender;

    struct Request {
        qint64 memberId = 0;        // the member shown
        qint64 saleDetailId = 0;    // the sold line chosen
        std::optional<Split> split; // for a mixed sale: the split confirmed
        qint64 adminId = 0;         // the logged-in operator
        QDateTime now;
        // The points below zero the operator agreed to leave the member with
        // (PointsBelowZeroQuestion); nothing: none agreed to.
        std::optional<double> pointsConfirmed;
    };

    // Written: id is the negative line; memberId the member.
    struct Result : Outcome {
        // Set: nothing was written (and nothing refused), because the return
        // would leave the member with these points, below zero and below
        // what the operator agreed to.
        std::optional<double> pointsToConfirm;
        Split refund;                                // what went back in cash and to the card
        AccountChange<double> points;                // the member's points before and after
        std::optional<AccountChange<Money>> balance; // the stored value, when refunded to it
    };

    // The messages of the return window and its refund dialog.
    static inline const QString AlreadyReturned = QStringLiteral("该商品已经退货!");
    static inline const QString AboveSaleTotal =
        QStringLiteral("当前销售明细退货金额大于总销售金额,不能退出!");

    explicit SaleReturn(Database &db) : m_db(db) {}

    // The question asked before a return takes the member's points below zero.
    static QString PointsBelowZeroQuestion(double pointsAfter);
    // The success message: the refund and the member's points and stored
    // value after the return, as stored.
    static QString DoneMessage(const Result &result);

    // The return window's list: the member's sold lines not yet returned.
    // A negative id (no member shown) gives the same columns and no row.
    static QuerySource History(qint64 memberId);
    // Every returned line, for the return window's export.
    static QuerySource ReturnedLinesExport();

    // Reads the line and its sale: the plan, or why the line cannot be
    // returned (gone, already returned, not the member's, above the sale's
    // total). Throws DbError.
    std::variant<Plan, Refusal> Prepare(qint64 memberId, qint64 saleDetailId);

    // The refund dialog's checks of a split, in its order; the focus names
    // are the dialog's boxes. Nothing when the split is accepted: it then
    // adds up to the returned amount exactly and neither part exceeds what
    // the sale was paid that way.
    static std::optional<Refusal> CheckSplit(const Plan &plan, const Split &split);

    // Every refusal of the request against what is stored now: the line
    // (Prepare), a mixed sale without its split, the split (CheckSplit).
    // Points below zero are no refusal: Run names the figure to ask about.
    // Throws DbError.
    std::optional<Refusal> Check(const Request &request);
    // The whole return in one transaction, checked again against what is
    // stored now (a double click or a second window never returns a line
    // twice). The points are read inside it too: a return that would take
    // them below zero, and lower than `pointsConfirmed`, writes nothing and
    // names the figure to ask about (another till may have taken points
    // since the question). Throws DbError and leaves everything as it was.
    Result Run(const Request &request);

    // The writes every return makes, the line return's and the whole
    // bill's (SaleVoid); each is called inside the operation's transaction
    // and throws DbError.

    // A sold line's amount (折扣价 x 数量) and points, as a return takes
    // them back.
    struct LineFigures {
        Money amount;
        double points = 0;
    };
    static LineFigures FiguresOf(const QVariant &salePrice, const QVariant &quantity,
                                 const QVariant &unitPoints);
    // Who gives a refund back, and when.
    struct Refund {
        Tender tender;
        qint64 adminId = 0;
        QDateTime at;
    };
    // Marks the sold line returned and writes its negative copy into the
    // same sale, with the refund it gave, when and by whom; the goods go
    // back into the inventory totals (sale mode "2"). The negative line's
    // id; nothing (and nothing written) when the line is returned already.
    static std::optional<qint64> TakeBackLine(Database &db, qint64 saleDetailId,
                                              const Refund &refund);
    // The sale's totals less the goods taken back and the refund given.
    static void LowerSaleTotals(Database &db, qint64 saleId, const LineFigures &taken,
                                const Tender &refund);
    // The member's side: the points and the spending taken back, the
    // stored-value part of the refund back on the card.
    struct MemberChanges {
        AccountChange<double> points;
        std::optional<AccountChange<Money>> balance; // set when stored value came back
    };
    static MemberChanges TakeBackFromMember(MemberAccount &account, double points, Money spending,
                                            Money storedValue);
    // The points a return would leave, when they are below zero and below
    // what the operator agreed to: the figure to ask about.
    static std::optional<double> PointsToConfirm(double pointsAfter,
                                                 std::optional<double> confirmed);

private:
    Database &m_db;
};
