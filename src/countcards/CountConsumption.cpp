/*
 * Implements the count-card consumption operation and the queries and texts its window uses.
 * FindTarget checks a request against the stored data. Check runs it alone, and Run runs it inside
 * the write transaction and then inserts the history row and the consumption record, and lowers
 * the balance through CountUses::Use. Bill numbers come from the count of consumption records,
 * skipping numbers already used in either table. The static members are pure or read-only: entry
 * parsing, the scan of an item code, the grid and picker queries, and the messages.
 */
#include "countcards/CountConsumption.h"

#include "countcards/CountBalance.h"
#include "data/Database.h"
#include "data/Lookups.h"
#include "data/SqlDialect.h"
#include "data/TextRules.h"
#include "members/Member.h"
#include "members/MemberAccount.h"

namespace
{

const QString CodeBox = QStringLiteral("edtServiceCard");
const QString CountBox = QStringLiteral("edtSaleCount");

// (The hidden id columns' names are quoted: the server gives an unquoted
// name back in lower case, and the windows find these columns by name.)
const QString BalanceColumns = QStringLiteral(
    "SELECT User_Name AS 会员名称, FServiceName AS 计次项目, FEnabledCount AS 可用次数, "
    "FCount AS 总次数, FPayMoney AS 交费金额, FDate AS 交费日期, FScore AS 积分, "
    "FBeforeCount AS 充次前次数, FMemo AS 备注, FUserID AS \"FUserID\", "
    "FServiceID AS \"FServiceID\" FROM ServiceView ");

// " AND column contains text": the text searched as it stands; a typed '
// also finds the ’ the windows store it as.
void AddContains(const Database &db, QString &sql, QVariantList &binds, const QString &column,
                 const QString &text)
{
    // An empty text adds no condition and no bind.
    if (text.isEmpty())
        return;
    // Sql::Like picks the matching operator for the database, and LikeEscape follows the
    // placeholder, so LikeEscaped text matches % and _ literally.
    const QString like =
        column + QLatin1Char(' ') + Sql::Like(db) + QStringLiteral(" ?") + LikeEscape;
    const QString stored = ReplaceQuote(text);
    // Text without a quote needs one condition. Text with one gets an OR of the typed form and the
    // stored form, with one bind each in that order; for example a'b binds %a'b% and then %a’b%.
    if (stored == text) {
        sql += QStringLiteral(" AND ") + like;
        binds << QStringLiteral("%") + LikeEscaped(text) + QStringLiteral("%");
        return;
    }
    sql += QStringLiteral(" AND (") + like + QStringLiteral(" OR ") + like + QStringLiteral(")");
    binds << QStringLiteral("%") + LikeEscaped(text) + QStringLiteral("%")
          << QStringLiteral("%") + LikeEscaped(stored) + QStringLiteral("%");
}

} // namespace

QString CountConsumption::BillNo(const QDate &date, qint64 rows)
{
    // The suffix is not padded. On 2026-01-21 with 41 records on file this gives 2026012142.
    return date.toString(QStringLiteral("yyyyMMdd")) + QString::number(rows + 1);
}

QString CountConsumption::NextBillNo(Database &db, const QDate &date)
{
    // The count covers every record on file, not just those of the date. A null result reads as 0,
    // so an empty table starts at suffix 1.
    const qint64 rows =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM TblCardCountSale"), {}, 0).toLongLong();
    // The first candidate is built from the record count. A number counts as taken if either the
    // consumption table or the history table already carries it.
    return NextFreeBillNo(
        rows, [&](qint64 n) { return BillNo(date, n); },
        [&](const QString &billNo) {
            // Refunds add lines under the consumption's number.
            return db
                .scalar(QStringLiteral(
                            "SELECT EXISTS (SELECT 1 FROM TblCardCountSale WHERE FBillNo = ?) "
                            "OR EXISTS (SELECT 1 FROM TblCardCountSaleHistory WHERE FBillNo = ?)"),
                        {billNo, billNo}, 0)
                .toBool();
        });
}

ParsedUses CountConsumption::CheckEntry(const CountConsumptionTexts &typed)
{
    // Entries are refused in the window's order, and the first failing one gives the message and
    // the focus box.
    if (typed.memberId == 0)
        return Refused<ParsedUses>(QStringLiteral("请先录入会员卡信息!"),
                                   QStringLiteral("edtUserCard"));
    // Only an empty optional is refused; a picked id of 0 passes here and is left for Check.
    if (!typed.daogouId)
        return Refused<ParsedUses>(QStringLiteral("请指定销售员!"), QStringLiteral("cbSalePerson"));
    if (!typed.storeId)
        return Refused<ParsedUses>(QStringLiteral("请指定门店!"), QStringLiteral("cbStore"));
    return ParseUses(typed.uses);
}

ParsedUses CountConsumption::ParseUses(const QString &typed)
{
    const QString text = typed.trimmed();
    ParsedUses parsed;
    // The checks run in order (empty, then non-digits, then length), so a long text of letters
    // gets the digits message.
    if (text.isEmpty())
        parsed.refusal = Refusal{QStringLiteral("请录入当前消费次数!"), CountBox};
    else if (!IsDigitsText(text))
        parsed.refusal = Refusal{QStringLiteral("当前消费次数只能为数字!"), CountBox};
    else if (text.size() > MaxUsesLength)
        parsed.refusal = Refusal{QStringLiteral("当前消费次数不能超过5位!"), CountBox};
    else
        parsed.uses = text.toInt();
    return parsed;
}

ServiceScan CountConsumption::Scan(Database &db, qint64 memberId, const QString &typedCode)
{
    ServiceScan scan;
    // An empty code is refused before any query runs.
    if (typedCode.trimmed().isEmpty()) {
        scan.refusal =
            Refusal{QStringLiteral("服务项目代码不能为空,请先录入服务项目代码!"), CodeBox};
        return scan;
    }
    const std::optional<ServiceItem> item = ServiceItems::FindByCode(db, typedCode);
    if (!item) {
        scan.refusal = Refusal{QStringLiteral("录入的服务项目代码不存在,请查看服务项目定义屏幕中"
                                              "是否定义了该服务项目!"),
                               CodeBox};
        return scan;
    }
    // An item the member has never topped up is refused here with the same message that FindTarget
    // uses.
    const std::optional<CountBalance> balance = LoadCountBalance(db, memberId, item->id);
    if (!balance) {
        scan.refusal = Refusal{NoBalanceMessage(), CodeBox};
        return scan;
    }
    scan.item = *item;
    scan.balance = *balance;
    return scan;
}

struct CountConsumption::Target {
    std::optional<Refusal> refusal;
    ServiceItem item;
    CountBalance balance;
};

CountConsumption::Target CountConsumption::FindTarget(const CountConsumptionRequest &r)
{
    const auto refused = [](const QString &message, const QString &focus) {
        return Refused<Target>(message, focus);
    };
    // The window's parsing never yields a negative value; this guards requests built in other
    // ways.
    if (r.uses < 0)
        return refused(QStringLiteral("当前消费次数只能为数字!"), CountBox);
    // The member is loaded again because it may have been deleted since the window loaded it.
    if (!LoadMember(m_db, r.memberId))
        return refused(QStringLiteral("该会员已不存在（可能已被删除），不能消费！"),
                       QStringLiteral("edtUserCard"));
    // The shop assistant is checked before the store, and only the first missing one is reported.
    for (const std::optional<Refusal> &gone :
         {MissingShopAssistant(m_db, r.daogouId), MissingStore(m_db, r.storeId)}) {
        if (gone)
            return Refused<Target>(*gone);
    }
    const std::optional<ServiceItem> item = ServiceItems::FindByCode(m_db, r.serviceCode);
    if (!item)
        return refused(QStringLiteral("录入的服务项目代码不正确,请核对录入!"), CodeBox);
    const std::optional<CountBalance> balance = LoadCountBalance(m_db, r.memberId, item->id);
    if (!balance)
        return refused(NoBalanceMessage(), CodeBox);
    // Equal is allowed, leaving 0: with 3 left, 3 passes and 4 is refused. Zero uses always pass.
    if (r.uses > balance->enabledCount)
        return refused(OverLimitMessage(), CountBox);
    return {std::nullopt, *item, *balance};
}

std::optional<Refusal> CountConsumption::Check(const CountConsumptionRequest &r)
{
    // Runs outside any transaction, so what it checked can change before Run, which checks again.
    return FindTarget(r).refusal;
}

CountConsumptionResult CountConsumption::Run(const CountConsumptionRequest &r)
{
    // From the first check to the last write one transaction: the uses
    // left are those stored now, and no other till writes in between.
    Transaction tx(m_db);
    const Target target = FindTarget(r);
    // A refusal returns before any write; the transaction is left without a commit.
    if (target.refusal)
        return Refused<CountConsumptionResult>(*target.refusal);
    const ServiceItem &item = target.item;
    const CountBalance &balance = target.balance;
    MemberAccount account(m_db, r.memberId,
                          {LedgerKind::CountConsumption, QString(), r.adminId, r.now});

    // The showing's first consumption takes its number here, where no
    // other till can take the same one before it is written.
    const QString billNo =
        r.billNo.isEmpty() ? NextBillNo(m_db, r.now.date()) : NotNullText(r.billNo);
    // The bill number is set on the account before CountUses::Use records the change through it.
    account.setRecord(billNo);
    const QString at = StampText(r.now);
    const QString memo = CleanText(r.memo);
    // Both inserts bind this same list, so their column lists must stay in the same order.
    const QVariantList values = {billNo,    r.memberId, item.id, r.uses, r.daogouId,
                                 r.storeId, r.adminId,  at,      memo};
    CountConsumptionResult done;
    // Each WriteStep puts its message in front of a failure from its step. The history row is
    // written first, then the record, then the balance.
    done.historyId = WriteStep(QStringLiteral("更新计次消费历史记录时异常,错误SQL如下："), [&] {
        return m_db.insert(
            QStringLiteral("INSERT INTO TblCardCountSaleHistory (FBillNo, FUserID, FServiceID, "
                           "FCount, FDaoGouID, FStoreID, FAdminID, FDate, FMemo) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            values);
    });
    done.saleId = WriteStep(QStringLiteral("添加消费记录时异常, 错误SQL如下:"), [&] {
        return m_db.insert(
            QStringLiteral("INSERT INTO TblCardCountSale (FBillNo, FUserID, FServiceID, FCount, "
                           "FDaoGouID, FStoreID, FAdminID, FDate, FMemo) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            values);
    });
    WriteStep(QStringLiteral("更新计次记录时异常,错误SQL如下:"),
              [&] { CountUses::Use(account, balance.id, -r.uses); });
    tx.commit();

    // Filled only after the commit. The record's id is taken as the outcome's id, together with
    // the member and the ledger rows the account collected.
    done.markWritten(OperationKind::CountConsumption, done.saleId, r.memberId,
                     account.ledgerRows());
    done.balanceId = balance.id;
    done.serviceId = item.id;
    done.serviceName = item.name;
    done.billNo = billNo;
    // Computed from the balance read inside this transaction: 9 left and 3 used give {9, 6}.
    done.uses = {balance.enabledCount, balance.enabledCount - r.uses};
    return done;
}

QuerySource CountConsumption::Balances(qint64 memberId)
{
    return {BalanceColumns + QStringLiteral("WHERE FUserID = ? ORDER BY FID"), {memberId}};
}

QuerySource CountConsumption::EmptyBalances()
{
    // It keeps Balances' columns and titles, so the grid can show an empty list; the only rows it
    // could return are those with FUserID -1.
    return {BalanceColumns + QStringLiteral("WHERE FUserID = -1"), {}};
}

QuerySource CountConsumption::ServiceList(const Database &db, qint64 memberId, const QString &code,
                                          const QString &name)
{
    // Only items with FShowed = 1 are listed. The member id is the first bind, followed by any
    // code binds and then any name binds, in the order their conditions are appended.
    QuerySource source{
        QStringLiteral("SELECT FID AS 序号, FServiceCard AS 计次项目代码, "
                       "FServiceName AS 计次项目名称, FMemo AS 备注, FServiceID AS \"FServiceID\" "
                       "FROM QueryServiceView WHERE FShowed = 1 AND FUserID = ?"),
        {memberId}};
    // The texts are trimmed here, so a box holding only blanks adds no filter.
    AddContains(db, source.sql, source.binds, QStringLiteral("FServiceCard"), code.trimmed());
    AddContains(db, source.sql, source.binds, QStringLiteral("FServiceName"), name.trimmed());
    source.sql += QStringLiteral(" ORDER BY FID");
    return source;
}

QuerySource CountConsumption::SalePersons()
{
    // The name comes first and the id second, which is the (name, id) pair the pickers read.
    return {QStringLiteral("SELECT DaoGouName, DaoGouID FROM SL_DaoGou ORDER BY DaoGouID"), {}};
}

QuerySource CountConsumption::Stores()
{
    return {QStringLiteral("SELECT StoreName, StoreID FROM SL_Store ORDER BY StoreID"), {}};
}

CardMessages CountConsumption::CardLookup()
{
    // In order: the empty-card message, the unknown-card message and the box to focus.
    return {QStringLiteral("会员卡卡号不能为空,请先输入会员卡号!"),
            QStringLiteral("录入的卡号不正确,请核对录入的卡号是否正确!"),
            QStringLiteral("edtUserCard")};
}

QString CountConsumption::QuestionAfterSale(const CountConsumptionResult &done)
{
    // It shows uses.after, the uses left as this consumption computed them.
    return QStringLiteral("结算成功！\n单据号：%1\n计次项目：%2\n可用次数：%3\n\n是否继续消费？")
        .arg(done.billNo, done.serviceName.trimmed(), QString::number(done.uses.after));
}

QString CountConsumption::OverLimitMessage()
{
    return QStringLiteral("您的消费次数不能超过可用次数,请及时充次!");
}

QString CountConsumption::NoBalanceMessage()
{
    return QStringLiteral("录入的服务项目没有充次记录!");
}
