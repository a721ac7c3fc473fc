/*
 * Implements the count refund: finding the member, listing consumption records and lines, checking
 * that a chosen line can be given back, and writing the refund. FindTarget loads the chosen
 * TblCardCountSaleHistory line and matches it to its TblCardCountSale record by rank. It then
 * requires the member and the member's balance for that item. FindRefund checks the shop assistant
 * and store before that. Check and CheckLine only run these checks. Run repeats them inside one
 * transaction, then writes a negative line, lowers the record, raises the balance through
 * MemberAccount and writes a TblCardCountReturn row, committing only after all four succeed.
 */
#include "countcards/CountRefund.h"

#include "countcards/CountBalance.h"
#include "data/Database.h"
#include "data/Lookups.h"
#include "data/SqlDialect.h"
#include "data/TextRules.h"
#include "data/TextSearch.h"
#include "members/Member.h"
#include "members/MemberAccount.h"

#include <QSqlQuery>
#include <QVariant>

namespace
{

// Every join is LEFT, so a record stays listed even when its member or operator row is gone. The
// text ends in a space so that a WHERE clause can follow.
const QString RecordColumns = QStringLiteral(
    "SELECT s.FID AS 序号, u.User_Card AS 卡号, u.User_Name AS 姓名, s.FDate AS 消费日期, "
    "a.Admin_Name AS 操作员, s.FBillNo AS 单据号, s.FMemo AS 备注 FROM TblCardCountSale s "
    "LEFT JOIN User_Info u ON u.User_ID = s.FUserID "
    "LEFT JOIN admin a ON a.Admin_ID = s.FAdminID ");

// All joins are LEFT, so a line stays listed even when its member, item, shop assistant or store
// row is gone.
const QString LineColumns =
    QStringLiteral("SELECT h.FID AS 序号, u.User_Card AS 卡号, u.User_Name AS 姓名, "
                   "si.FServiceName AS 计次项目, h.FCount AS 消费次数, dg.DaoGouName AS 销售员, "
                   "st.StoreName AS 门店, h.FBillNo AS 单据号, h.FScore AS 积分 "
                   "FROM TblCardCountSaleHistory h "
                   "LEFT JOIN User_Info u ON u.User_ID = h.FUserID "
                   "LEFT JOIN TblServiceInfo si ON si.FID = h.FServiceID "
                   "LEFT JOIN SL_DaoGou dg ON dg.DaoGouID = h.FDaoGouID "
                   "LEFT JOIN SL_Store st ON st.StoreID = h.FStoreID ");

// A consumption line as stored.
struct Line {
    qint64 id = 0;
    QString billNo;
    qint64 memberId = 0;
    qint64 serviceId = 0;
    // FCount as stored: negative for a refund line, positive for a consumption.
    qint64 uses = 0;
    // Kept as the QVariant that was read, so RecordOf binds it back in the stored form rather than
    // as reformatted text.
    QVariant date;
    QString memo;
};

std::optional<Line> LoadLine(Database &db, qint64 id)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT FID, FBillNo, FUserID, FServiceID, FCount, "
                                         "FDate, FMemo FROM TblCardCountSaleHistory WHERE FID = ?"),
                          {id});
    if (!q.next())
        return std::nullopt;
    // Indexes follow the SELECT order: FID, FBillNo, FUserID, FServiceID, FCount, FDate, FMemo.
    return Line{q.value(0).toLongLong(), q.value(1).toString(),   q.value(2).toLongLong(),
                q.value(3).toLongLong(), q.value(4).toLongLong(), q.value(5),
                q.value(6).toString()};
}

// The consumption record written with `line`: a consumption writes its
// line and its record with the same bill, member, item and time, so the
// n-th consumption line of those (refunds, which carry a count below zero,
// left out) belongs to the n-th record of those.
struct Record {
    qint64 id = 0;
    qint64 count = 0; // the uses that can still be given back
};

std::optional<Record> RecordOf(Database &db, const Line &line)
{
    // Bill, member, item and stamp identify the lines and records written together by one
    // consumption.
    const QVariantList key = {line.billNo, line.memberId, line.serviceId, line.date};
    // The comparison operator for FDate comes from Sql::SameAs for this database. Bill, member and
    // item use plain "=".
    const QString same =
        QStringLiteral("FBillNo = ? AND FUserID = ? AND FServiceID = ? AND FDate %1 ?")
            .arg(Sql::SameAs(db));
    const qint64 rank =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM TblCardCountSaleHistory WHERE ") + same +
                      QStringLiteral(" AND FCount >= 0 AND FID < ?"),
                  key + QVariantList{line.id}, 0)
            .toLongLong();
    // OFFSET rank picks the record at that position in FID order, so rank 1 gives the second
    // record with that key.
    QSqlQuery q = db.exec(QStringLiteral("SELECT FID, FCount FROM TblCardCountSale WHERE ") + same +
                              QStringLiteral(" ORDER BY FID LIMIT 1 OFFSET ?"),
                          key + QVariantList{rank});
    // Happens when fewer records share the key than the rank needs.
    if (!q.next())
        return std::nullopt;
    return Record{q.value(0).toLongLong(), q.value(1).toLongLong()};
}

// The consumption a refund gives back, as stored now, or why it cannot be
// given back.
struct Target {
    // When set, the other fields keep their defaults and must not be used.
    std::optional<Refusal> refusal;
    Line line;
    Record record;
    CountBalance balance;
};

Target FindTarget(Database &db, qint64 historyId)
{
    Target t;
    const auto refused = [](const QString &message) { return Refused<Target>(message); };
    const std::optional<Line> line = LoadLine(db, historyId);
    if (!line)
        return refused(QStringLiteral("计次消费明细中不存在消费明细记录!"));
    // A negative count means the chosen line is itself a refund line.
    if (line->uses < 0)
        return refused(CountRefund::AlreadyRefundedMessage());
    if (line->uses == 0)
        return refused(QStringLiteral("该记录的消费次数为0,不需要退次!"));
    const std::optional<Record> record = RecordOf(db, *line);
    if (!record)
        return refused(QStringLiteral("计次消费记录中不存在该消费记录,不能退次!"));
    // Run lowers the record's count by the uses given back, so a count of 0 or less marks a
    // consumption that has been fully given back.
    if (record->count <= 0)
        return refused(CountRefund::AlreadyRefundedMessage());
    // The member row is still required even though the line and record exist.
    if (!LoadMember(db, line->memberId))
        return refused(QStringLiteral("该会员已不存在（可能已被删除），不能退次！"));
    // The balance must exist for this member and this item, because that row is what the refund
    // raises.
    const std::optional<CountBalance> balance =
        LoadCountBalance(db, line->memberId, line->serviceId);
    if (!balance)
        return refused(QStringLiteral("该会员没有该计次项目的充次记录,不能退次!"));
    t.line = *line;
    t.record = *record;
    t.balance = *balance;
    return t;
}

// What a request gives back, or why not: the shop assistant and the store
// as stored now, then the line.
Target FindRefund(Database &db, const CountRefundRequest &r)
{
    // The shop assistant is checked before the store, and the first refusal found is returned.
    for (const std::optional<Refusal> &gone :
         {MissingShopAssistant(db, r.daogouId), MissingStore(db, r.storeId)}) {
        if (gone)
            return Refused<Target>(*gone);
    }
    return FindTarget(db, r.historyId);
}

} // namespace

CardMessages CountRefund::CardLookup()
{
    // The texts fill CardMessages' empty, notFound and focus fields in that order.
    return {QStringLiteral("请先指定会员信息!"),
            QStringLiteral("不存在该会员,请核对录入的会员信息是否正确!"),
            QStringLiteral("edtUserInfo")};
}

FoundMember CountRefund::FindMember(Database &db, RefundMemberKey key, const QString &text)
{
    const CardMessages messages = CardLookup();
    if (key == RefundMemberKey::Card)
        return FindMemberByCard(db, text, messages);
    FoundMember found;
    const QString typed = text.trimmed();
    if (typed.isEmpty()) {
        found.refusal = Refusal{messages.empty, messages.focus};
        return found;
    }
    // Selects only the id. The header's OldestFirst order lets LIMIT 1 pick the lowest matching
    // id.
    const QuerySource source =
        MembersContaining(db, QStringLiteral("SELECT User_Info.User_ID"), SearchedText::Name, typed,
                          SearchOrder::OldestFirst);
    const QVariant id = db.scalar(source.sql + QStringLiteral(" LIMIT 1"), source.binds);
    // An invalid or null result means no name matched.
    if (id.isValid() && !id.isNull())
        found.member = LoadMember(db, id.toLongLong());
    // Also refused when an id was found but LoadMember returns nothing for it.
    if (!found.member)
        found.refusal = Refusal{messages.notFound, messages.focus};
    return found;
}

std::optional<Refusal> CountRefund::CheckEntry(const CountRefundChoices &chosen)
{
    // The optional is tested for presence, so a picked id of 0 still counts as picked.
    if (!chosen.daogouId)
        return Refusal{QStringLiteral("请指定销售员!"), QStringLiteral("cbSalePerson")};
    if (!chosen.storeId)
        return Refusal{QStringLiteral("请指定门店!"), QStringLiteral("cbStore")};
    return std::nullopt;
}

std::optional<Refusal> CountRefund::CheckLine(Database &db, qint64 historyId)
{
    return FindTarget(db, historyId).refusal;
}

std::optional<Refusal> CountRefund::Check(const CountRefundRequest &r)
{
    return FindRefund(m_db, r).refusal;
}

CountRefundResult CountRefund::Run(const CountRefundRequest &r)
{
    // From the first check to the last write one transaction: the record's
    // count read here is what is stored now, and no other till writes in
    // between.
    Transaction tx(m_db);
    // The checks are repeated inside the transaction, so a consumption given back since CheckLine
    // ran is refused here.
    const Target target = FindRefund(m_db, r);
    // Nothing has been written yet when a refusal returns here, and tx is not committed.
    if (target.refusal)
        return Refused<CountRefundResult>(*target.refusal);
    const Line &line = target.line;
    const Record &record = target.record;
    const CountBalance &balance = target.balance;

    // What is left of the consumption goes back (all of it: a refund is
    // never partial).
    const qint64 uses = std::min(record.count, line.uses);
    // The same stamp text is written to both new rows.
    const QString at = StampText(r.now);
    // The line's memo is trimmed and "退货" is appended; for example "abc " becomes "abc退货".
    const QString memo = line.memo.trimmed() + QStringLiteral("退货");
    CountRefundResult done;
    // The refund line copies the bill, member and item, stores -uses and points 0, and takes the
    // shop assistant, store and operator from the request.
    done.historyId = WriteStep(QStringLiteral("在处理退次操作时异常, 错误SQL如下："), [&] {
        return m_db.insert(
            QStringLiteral("INSERT INTO TblCardCountSaleHistory (FBillNo, FUserID, FServiceID, "
                           "FCount, FDaoGouID, FStoreID, FDate, FAdminID, FScore, FMemo) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, ?)"),
            {line.billNo, line.memberId, line.serviceId, -uses, r.daogouId, r.storeId, at,
             r.adminId, memo});
    });
    WriteStep(QStringLiteral("在处理退次操作时异常,错误SQL如下:"), [&] {
        // The update must change exactly one row. Otherwise DbError is thrown before commit.
        if (m_db.update(QStringLiteral("UPDATE TblCardCountSale SET FCount = FCount - ? "
                                       "WHERE FID = ?"),
                        {uses, record.id}) != 1)
            throw DbError(QStringLiteral("计次消费记录已不存在。"));
    });
    QList<qint64> ledger;
    WriteStep(QStringLiteral("在处理退次操作时异常,错误SQL如下："), [&] {
        // The account logs its changes under the CountRefund ledger kind with the consumption's
        // bill and the operator. The ledger row ids it wrote are kept for markWritten.
        MemberAccount account(m_db, line.memberId,
                              {LedgerKind::CountRefund, line.billNo, r.adminId, r.now});
        CountUses::Use(account, balance.id, uses);
        ledger = account.ledgerRows();
    });
    // The return row also carries the negative count and the same memo and stamp as the refund
    // line.
    done.returnId = WriteStep(QStringLiteral("在处理退次操作时异常,错误SQL如下："), [&] {
        return m_db.insert(
            QStringLiteral("INSERT INTO TblCardCountReturn (FBillNo, FUserID, FAdminID, FStoreID, "
                           "FServiceID, FDate, FCount, FMemo) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {line.billNo, line.memberId, r.adminId, r.storeId, line.serviceId, at, -uses, memo});
    });
    // Reached only when all four writes succeed; any DbError thrown above skips it.
    tx.commit();

    done.markWritten(OperationKind::CountRefund, done.returnId, line.memberId, ledger);
    done.serviceId = line.serviceId;
    done.uses = int(uses);
    done.billNo = line.billNo;
    done.saleId = record.id;
    done.balanceId = balance.id;
    // Computed from the balance read inside the transaction, not read again. A balance of 4 with 2
    // given back gives {4, 6}.
    done.usesLeft = {balance.enabledCount, balance.enabledCount + uses};
    return done;
}

QuerySource CountRefund::Records(qint64 memberId)
{
    return {RecordColumns + QStringLiteral("WHERE s.FUserID = ? ORDER BY s.FID"), {memberId}};
}

QuerySource CountRefund::EmptyRecords()
{
    return {RecordColumns + QStringLiteral("WHERE s.FID = -1"), {}};
}

QuerySource CountRefund::MemberLines(qint64 memberId)
{
    return {LineColumns + QStringLiteral("WHERE h.FUserID = ? ORDER BY h.FID"), {memberId}};
}

QuerySource CountRefund::BillLines(const QString &billNo)
{
    // The bill number is trimmed, so " B001 " matches a stored "B001".
    return {LineColumns + QStringLiteral("WHERE h.FBillNo = ? ORDER BY h.FID"),
            {NotNullText(billNo.trimmed())}};
}

QuerySource CountRefund::EmptyLines()
{
    return {LineColumns + QStringLiteral("WHERE h.FID = -1"), {}};
}

QString CountRefund::Question()
{
    return QStringLiteral("确实需要退次吗?");
}

QString CountRefund::DoneMessage(const CountRefundResult &done)
{
    // Shows the trimmed bill number, the uses given back and the "after" side of usesLeft.
    return QStringLiteral("退次操作成功!\n单据号：%1\n退回次数：%2\n可用次数：%3")
        .arg(done.billNo.trimmed(), QString::number(done.uses),
             QString::number(done.usesLeft.after));
}

QString CountRefund::AlreadyRefundedMessage()
{
    return QStringLiteral("该记录已经退次!");
}
