#pragma once

#include "data/Money.h"
#include "data/Outcome.h"
#include "data/PaymentSplit.h"
#include "data/Refusal.h"
#include "members/MemberAccount.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>
#include <variant>

class Database;

// Taking back a whole paid sale at once (整单退货), an administrator's
// right: every line not yet returned is returned as the line return
// returns it (marked, a negative copy with the refund it gave, the goods
// back into the inventory totals), the refund is what the sale still holds
// in cash and in stored value (what was paid, less what earlier returns
// gave back), the member gets back the points, the spending and the stored
// value in one ledger row, and the void is kept with its reason
// (TblSaleVoid, once per sale). A walk-in's sale (no member) moves no
// member's account.
class SaleVoid
{
public:
    // What the void of a sale would take back, read before asking anything.
    struct Plan {
        qint64 saleId = 0;
        qint64 memberId = 0; // 0: a walk-in's sale
        struct Line {
            qint64 id = 0;
            Money amount; // 折扣价 x 数量
        };
        QList<Line> lines;                  // the sold lines not yet returned, in order
        Money amount;                       // their amounts (折扣价 x 数量) together
        double points = 0;                  // their points together
        Tender refund;                      // the sale's cash and stored value not yet refunded
        std::optional<double> memberPoints; // the member's points as stored when read

        // The member's points once the sale is taken back (nothing for a
        // walk-in's sale).
        std::optional<double> pointsAfter() const
        {
            if (!memberPoints)
                return std::nullopt;
            return *memberPoints - points;
        }
    };

    struct Request {
        qint64 saleId = 0;
        QString reason;     // as typed
        qint64 adminId = 0; // the logged-in operator
        QDateTime now;
        // The points below zero the operator agreed to leave the member with
        // (SaleReturn::PointsBelowZeroQuestion); nothing: none agreed to.
        std::optional<double> pointsConfirmed;
    };

    // Written: id is the void's row (TblSaleVoid); memberId the member (0:
    // a walk-in's sale).
    struct Result : Outcome {
        // Set: nothing was written (and nothing refused): the void would
        // leave the member with these points, below zero and below what the
        // operator agreed to.
        std::optional<double> pointsToConfirm;
        qint64 saleId = 0;
        Money amount;                                // the goods taken back
        Tender refund;                               // what went back in cash and to the card
        std::optional<AccountChange<double>> points; // the member's points before and after
        std::optional<AccountChange<Money>> balance; // the stored value, when refunded to it
    };

    static inline const QString AlreadyVoided =
        QStringLiteral("该单据已经整单退货，不能重复退货！");
    static inline const QString NothingLeft =
        QStringLiteral("该单据的商品已经全部退货，没有可退的商品！");
    static inline const QString SaleGone =
        QStringLiteral("没有找到该销售单据（可能已被删除），请重新查询！");
    static inline const QString ReasonMissing = QStringLiteral("请录入整单退货的原因！");
    static inline const QString ReasonTooLong =
        QStringLiteral("退货原因不能超过100个字，请重新录入！");
    static constexpr int ReasonMaxLength = 100;
    // The reason box's object name in the void dialog.
    static inline const QString ReasonBox = QStringLiteral("edt_Reason");

    explicit SaleVoid(Database &db) : m_db(db) {}

    // The reason as typed: refused when blank or longer than the box takes.
    static std::optional<Refusal> CheckReason(const QString &reason);
    // The success message: the refund, and the member's points and stored
    // value after the void, as stored.
    static QString DoneMessage(const Result &result);

    // The sale the sold line belongs to; nothing when the line is gone.
    // Throws DbError.
    std::optional<qint64> SaleOfLine(qint64 saleDetailId);
    // Reads the sale: the plan, or why it cannot be taken back (gone,
    // voided already, every line returned, its member deleted). Throws
    // DbError.
    std::variant<Plan, Refusal> Prepare(qint64 saleId);

    // Every refusal of the request against what is stored now, in the
    // order the window shows them: the operator's right, the sale
    // (Prepare), the reason. Points below zero are no refusal: Run names
    // the figure to ask about. Throws DbError.
    std::optional<Refusal> Check(const Request &request);
    // The whole void in one transaction, checked again against what is
    // stored now (another till may have returned a line, voided or removed
    // the sale meanwhile). Throws DbError and leaves everything as it was.
    Result Run(const Request &request);

private:
    // Check's refusals; the plan of the sale when there is none.
    std::variant<Plan, Refusal> Checked(const Request &request);

    Database &m_db;
};
