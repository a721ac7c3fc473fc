#pragma once

#include "data/QuerySource.h"
#include "data/Refusal.h"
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
    int daogouId = 0; // SL_DaoGou.DaoGouID
    int storeId = 0;  // SL_Store.StoreID
    int adminId = 0;  // the logged-in operator
    QDateTime now;
};

struct CountRefundResult {
    std::optional<Refusal> refusal; // set: nothing was written
    qint64 memberId = 0;            // the consumption's member, who gets the uses back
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

    CountRefundResult Run(const CountRefundRequest &request);

    // Whether the line could be given back now (the window asks before its
    // question; Run checks again inside its transaction). Throws DbError.
    static Check CheckLine(Database &db, qint64 historyId);

    static constexpr int MaxSearchLength = 20;

    // The member of a card (the only one holding it exactly) or the first
    // member (lowest id) whose name contains the text; blanks around the
    // text ignored. Throws DbError.
    static std::optional<Member> FindMember(Database &db, RefundMemberKey key, const QString &text);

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
