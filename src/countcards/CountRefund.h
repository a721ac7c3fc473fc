#pragma once

#include "data/Outcome.h"
#include "data/QuerySource.h"
#include "members/Member.h"
#include "members/MemberAccount.h"

#include <QDateTime>
#include <QString>
#include <optional>

class Database;

// A refund as the count refund window hands it over: the consumption line
// (TblCardCountSaleHistory row) the operator chose, the shop assistant and
// store picked, who and when.
struct CountRefundRequest {
    qint64 historyId = 0;
    qint64 daogouId = 0; // SL_DaoGou.DaoGouID
    qint64 storeId = 0;  // SL_Store.StoreID
    qint64 adminId = 0;  // the logged-in operator
    QDateTime now;
};

// What the refund window holds when 退货 is pressed: the two lists' choices
// (nothing: none picked yet).
struct CountRefundChoices {
    std::optional<qint64> daogouId;
    std::optional<qint64> storeId;
};

// Written: id (and returnId) is the new TblCardCountReturn row; memberId
// the consumption's member, who gets the uses back.
struct CountRefundResult : Outcome {
    qint64 serviceId = 0;
    int uses = 0;                   // uses given back
    QString billNo;                 // the consumption's bill number
    qint64 historyId = 0;           // the new (negative) TblCardCountSaleHistory row
    qint64 saleId = 0;              // the TblCardCountSale record lowered
    qint64 balanceId = 0;           // the TblAddCardCount row raised
    qint64 returnId = 0;            // the new TblCardCountReturn row
    AccountChange<qint64> usesLeft; // the member's uses left of the item before and after
};

// How the refund window finds its member.
enum class RefundMemberKey { Card, Name };

// The count refund (计次卡退次): gives the uses of one consumption back to
// the member's balance. Each consumption wrote one line and one record of
// its bill; the record's count is what can still be given back. In one
// transaction the refund adds a negative line, lowers that record to 0,
// raises the balance and writes a refund record carrying the bill number.
// A consumption given back already is refused, checked inside the
// transaction, so a double click or a second till gives nothing back twice.
// A refusal writes nothing; a database failure throws DbError (the failing
// write's message in front) and leaves everything as it was.
class CountRefund
{
public:
    explicit CountRefund(Database &db) : m_db(db) {}

    // Every refusal of a request: the shop assistant and the store as
    // stored now, then the line (CheckLine). Throws DbError.
    std::optional<Refusal> Check(const CountRefundRequest &request);
    // Checks again and writes, in one transaction.
    CountRefundResult Run(const CountRefundRequest &request);

    // The window's choices read in its order: a shop assistant picked, then
    // a store (focus cbSalePerson, cbStore). Pure.
    static std::optional<Refusal> CheckEntry(const CountRefundChoices &chosen);
    // Whether the line could be given back now (the window asks before its
    // question; Run checks again inside its transaction). Throws DbError.
    static std::optional<Refusal> CheckLine(Database &db, qint64 historyId);

    static constexpr int MaxSearchLength = 20;

    // The member of a card (FindMemberByCard, with CardLookup's messages) or
    // the first member (lowest id) whose name contains the text (blanks
    // around ignored); refused when nothing is typed or nobody is found.
    // Throws DbError.
    static FoundMember FindMember(Database &db, RefundMemberKey key, const QString &text);
    static CardMessages CardLookup();

    // The member's consumption records (序号, 卡号, 姓名, 消费日期, 操作员,
    // 单据号, 备注), oldest first, each once.
    static QuerySource Records(qint64 memberId);
    static QuerySource EmptyRecords();
    // Consumption lines (序号, 卡号, 姓名, 计次项目, 消费次数, 销售员, 门店,
    // 单据号, 积分), refunds included, oldest first: the member's, or those
    // of one bill (blanks around the number ignored).
    static QuerySource MemberLines(qint64 memberId);
    static QuerySource BillLines(const QString &billNo);
    static QuerySource EmptyLines();

    static QString Question();
    // The message after a refund, with what was stored: the bill, the uses
    // given back and the uses left of the item.
    static QString DoneMessage(const CountRefundResult &done);
    static QString AlreadyRefundedMessage();

private:
    Database &m_db;
};
