#pragma once

#include "countcards/CountBalance.h"
#include "countcards/ServiceItems.h"
#include "data/Outcome.h"
#include "data/QuerySource.h"
#include "members/Member.h"
#include "members/MemberAccount.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

class Database;

// A consumption as the count-card consumption window hands it over: the
// member it loaded, the item code in its code box, the uses it parsed, the
// shop assistant and store picked, the bill this showing of the window
// books under, who and when.
struct CountConsumptionRequest {
    qint64 memberId = 0;
    QString serviceCode; // the code box as typed (blanks and quotes cleaned here)
    int uses = 0;        // uses consumed; 0 is a consumption too
    qint64 daogouId = 0; // SL_DaoGou.DaoGouID of the shop assistant picked
    qint64 storeId = 0;  // SL_Store.StoreID of the store picked
    qint64 adminId = 0;  // the logged-in operator
    // The bill number this showing booked its earlier consumptions under;
    // empty for its first, which takes the next free number (NextBillNo)
    // inside the write transaction.
    QString billNo;
    QString memo; // the remark as typed
    QDateTime now;
};

// Written: id (and saleId) is the new TblCardCountSale record; the member's
// count-card uses changed.
struct CountConsumptionResult : Outcome {
    qint64 historyId = 0; // the new TblCardCountSaleHistory row
    qint64 saleId = 0;    // the new TblCardCountSale row
    qint64 balanceId = 0; // the TblAddCardCount row lowered
    qint64 serviceId = 0;
    QString serviceName;        // the item's name as stored
    QString billNo;             // the bill number written
    AccountChange<qint64> uses; // the member's uses left of the item before and after
};

// What the consumption window holds when 确认消费 is pressed.
struct CountConsumptionTexts {
    qint64 memberId = 0;            // the member loaded; 0: none
    std::optional<qint64> daogouId; // the shop assistant picked; nothing: none yet
    std::optional<qint64> storeId;  // the store picked; nothing: none yet
    QString uses;                   // the count box as typed
};

// What 扫码 found for a typed item code: the item and the member's
// balance of it, or why not.
struct ServiceScan {
    std::optional<Refusal> refusal;
    ServiceItem item;
    CountBalance balance;
};

// The count box parsed once: the uses, or why the text is refused.
struct ParsedUses {
    std::optional<int> uses;
    std::optional<Refusal> refusal;
};

// The count consumption (计次卡消费): takes uses of one service item off a
// member's balance, writing the history row, the consumption record and
// the lower balance in one transaction. The uses left are read inside it,
// so a double click or a second till can never take them below what is
// stored. A refusal writes nothing; a database failure throws DbError
// (with the failing write's message in front) and leaves everything as it
// was.
class CountConsumption
{
public:
    explicit CountConsumption(Database &db) : m_db(db) {}

    // Every refusal of a request: uses below zero, then the member, shop
    // assistant, store, item and the member's uses left of it as stored
    // now. Throws DbError.
    std::optional<Refusal> Check(const CountConsumptionRequest &request);
    // Checks again and writes, in one transaction.
    CountConsumptionResult Run(const CountConsumptionRequest &request);

    // The window's entries read in its order: a member loaded, a shop
    // assistant and a store picked, then the count box (ParseUses). Pure;
    // what is left to refuse is Check's.
    static ParsedUses CheckEntry(const CountConsumptionTexts &typed);

    // Longest texts the window's boxes take.
    static constexpr int MaxCardLength = 20;
    static constexpr int MaxCodeLength = 20;
    static constexpr int MaxUsesLength = 5;
    static constexpr int MaxMemoLength = 250;

    // The bill number of the consumptions of one showing of the window on
    // `date` when `rows` consumption records are on file: the date as
    // yyyyMMdd (month and day of two digits, so that 2026-1-21 and
    // 2026-12-1 never read alike), then rows + 1.
    static QString BillNo(const QDate &date, qint64 rows);
    // The next free bill number on `date`: BillNo of the records on file,
    // passing over a number a consumption line or record carries already.
    // The window shows it as a preview; Run takes it again inside its
    // transaction. Throws DbError.
    static QString NextBillNo(Database &db, const QDate &date);

    // The count box: digits only, at most five of them, blanks around
    // ignored; empty is refused (focus edtSaleCount).
    static ParsedUses ParseUses(const QString &typed);

    // 扫码: the item of the typed code (blanks around ignored, quotes as
    // stored) and the member's balance of it. Refused: an empty code, an
    // unknown code, an item the member holds no uses of (focus
    // edtServiceCard). Throws DbError.
    static ServiceScan Scan(Database &db, qint64 memberId, const QString &typedCode);

    // The member's balances with the grid's nine titles (会员名称 ... 备注),
    // then the hidden FUserID and FServiceID.
    static QuerySource Balances(qint64 memberId);
    // The same columns without a row.
    static QuerySource EmptyBalances();
    // The picker's list: the member's balances of shown items (序号,
    // 计次项目代码, 计次项目名称, 备注, then the hidden FServiceID), narrowed
    // to codes and names containing the typed texts (searched as typed:
    // %, _ and quotes are no wildcards; a quote also finds the ’ it is
    // stored as).
    static QuerySource ServiceList(const Database &db, qint64 memberId,
                                   const QString &code = QString(),
                                   const QString &name = QString());
    // Every shop assistant and every store, as (name, id).
    static QuerySource SalePersons();
    static QuerySource Stores();

    // What the window says when 确定 finds nobody (FindMemberByCard).
    static CardMessages CardLookup();

    // The question after a consumption, with what was stored: the bill
    // number, the item and its uses left.
    static QString QuestionAfterSale(const CountConsumptionResult &done);
    static QString OverLimitMessage();
    static QString NoBalanceMessage();

private:
    struct Target;
    // The item and balance a request consumes, as stored now, or why not.
    Target FindTarget(const CountConsumptionRequest &request);

    Database &m_db;
};
