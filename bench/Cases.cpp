/*
 * Defines what the bench measures: the reads and writes of the program's windows, with real
 * values, in labelled groups. PickValues runs first and looks up rows that exist: a busy member
 * and sale, a member able to pay, a count-card balance and a retail bill. Later cases therefore
 * work on real data, and PickValues throws when a needed row is missing. ReadCases walks the
 * windows group by group and hands each read to Bench::Plain, Bench::List or Bench::Click.
 * HostCases measures the product search on a host database, and WriteCases times writing
 * operations on a scratch database through Bench::Write, with a setup that resets state before
 * each timed run.
 */
#include "Cases.h"

#include "Bench.h"
#include "Report.h"
#include "app/Login.h"
#include "app/MainRules.h"
#include "backup/DatabaseBackup.h"
#include "countcards/CountBalance.h"
#include "countcards/CountConsumption.h"
#include "countcards/CountRecords.h"
#include "countcards/CountRefund.h"
#include "countcards/CountStatistics.h"
#include "countcards/CountTopUp.h"
#include "countcards/ServiceItems.h"
#include "data/Database.h"
#include "data/Lookups.h"
#include "data/ReportCriteria.h"
#include "data/ShopSettings.h"
#include "data/TextRules.h"
#include "members/Member.h"
#include "members/MemberCard.h"
#include "members/MemberLedger.h"
#include "members/MemberRules.h"
#include "members/OperationSlip.h"
#include "printing/ReceiptLayout.h"
#include "products/ProductQueries.h"
#include "reports/SalesStatistics.h"
#include "reports/TillClosing.h"
#include "sales/AmountDue.h"
#include "sales/Checkout.h"
#include "sales/OpenBill.h"
#include "sales/PointsRule.h"
#include "sales/RetailBill.h"
#include "sales/SaleLine.h"
#include "sales/SaleLists.h"
#include "sales/SaleReturn.h"
#include "sales/SaleVoid.h"
#include "settings/SettingsStore.h"
#include "wallet/Recharge.h"
#include "wallet/Redemption.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QSqlTableModel>
#include <stdexcept>

namespace
{

// What an operator types into the search boxes: short texts that match
// many members, rare ones, and texts that match nothing.
struct Typed {
    // The text as typed into the search box.
    QString text;
    // A short label that Quoted prints in parentheses after the text.
    const char *note;
};

// Card searches from one character up to a full eight-character number, one that matches and one
// that does not.
const QList<Typed> CardTexts = {
    {QStringLiteral("5"), "1 char"},
    {QStringLiteral("12"), "2 chars"},
    {QStringLiteral("123"), "3 chars"},
    {QStringLiteral("80012345"), "8 chars, one"},
    {QStringLiteral("88888888"), "8 chars, none"},
};

// Name searches. ReadCases picks some by index, so the order matters: entries 0 to 2 feed the
// newest-member searches, and entries 0, 1, 2 and 5 feed the matches lists.
const QList<Typed> NameTexts = {
    {QStringLiteral("王"), "1 char, frequent"},
    {QStringLiteral("璇"), "1 char, rare"},
    {QStringLiteral("会员"), "2 chars"},
    {QStringLiteral("张伟"), "2 chars"},
    {QStringLiteral("李秀英"), "3 chars"},
    {QStringLiteral("欧阳王李张刘陈杨"), "8 chars, none"},
};

// The id used in the id lookups and in FindNewestMember by id.
const QString SomeId = QStringLiteral("12345");
// The card used in the card checks of the sale screens and the consumption query.
const QString SomeCard = QStringLiteral("80012345");

QString Quoted(const Typed &t)
{
    // Example: {"12", "2 chars"} becomes "12" in quotes followed by "(2 chars)" in a line's label.
    return QStringLiteral("\"%1\" (%2)").arg(t.text, QLatin1String(t.note));
}

qint64 Found(bool found)
{
    // Turns a found/not-found result into a row count of 1 or 0 for Bench::Plain.
    return found ? 1 : 0;
}

// The first value of a program list (a drop-down's first entry).
QVariant FirstOf(Database &db, const QuerySource &source, int column = 0)
{
    // Runs the list's select on the given connection and returns one column of its first row, so a
    // case can use the entry a drop-down would show first.
    QSqlQuery q = db.exec(source.sql, source.binds);
    // A list with no rows throws "empty list", which stops the calling case set.
    if (!q.next())
        throw std::runtime_error("empty list");
    return q.value(column);
}

// A page of the settings dialog reads its table through a QSqlTableModel
// ordered by the page's order (TOptionForm's list pages: table, order).
class SettingsPageModel : public QSqlTableModel
{
public:
    // The model has no parent, so the caller's stack object owns it.
    SettingsPageModel(const QSqlDatabase &db, const QString &order)
        : QSqlTableModel(nullptr, db), m_order(order)
    {
    }

protected:
    // QSqlTableModel::select builds its statement with this clause, so each page reads its rows in
    // the order given in SettingsPages.
    QString orderByClause() const override { return QStringLiteral("ORDER BY ") + m_order; }

private:
    QString m_order;
};

// The caption goes into the line's label; table and order are ASCII identifiers, read with
// fromLatin1.
struct SettingsPage {
    const char *caption;
    const char *table;
    const char *order;
};

// One entry per settings page. The discount page orders by two columns.
const QList<SettingsPage> SettingsPages = {
    {"操作员", "admin", "Admin_ID"},     {"导购", "SL_DaoGou", "DaoGouID"},
    {"店名", "SL_Store", "StoreID"},     {"品牌", "SL_Brand", "BrandID"},
    {"分类", "SL_ProSort", "ProSortID"}, {"折扣", "SL_Zhekou", "zhekouOrder, ZhekouID"},
};

} // namespace

Picks PickValues(Database &db)
{
    // Each lookup below throws a runtime_error when it finds nothing, so a database missing any of
    // these rows fails here, before any case runs.
    Picks p;
    // The card is grouped by too: the server wants every column selected
    // grouped (one card per member, so the groups are the same).
    QSqlQuery q = db.exec(QStringLiteral(
        "SELECT s.UserID, u.User_Card, COUNT(*) FROM S_Sale s JOIN User_Info u ON u.User_ID = "
        "s.UserID GROUP BY s.UserID, u.User_Card ORDER BY 3 DESC, 1 LIMIT 1"));
    // The member with the most sales; ties go to the lowest id, from the second ORDER BY term.
    if (!q.next())
        throw std::runtime_error("no sales in the database");
    p.busyMember = q.value(0).toLongLong();
    p.busyCard = q.value(1).toString();
    // That member's newest sale by id.
    p.busySale =
        db.scalar(QStringLiteral("SELECT MAX(SaleID) FROM S_Sale WHERE UserID = ?"), {p.busyMember})
            .toLongLong();
    // The first line of that sale that is not flagged as returned; the return cases prepare this
    // line.
    p.busyLine = db.scalar(QStringLiteral("SELECT MIN(SaleDetailID) FROM S_SaleDetail WHERE "
                                          "SaleID = ? AND FReturnFlag = 0"),
                           {p.busySale})
                     .toLongLong();
    // A card valid past next month ("yyyy-MM-dd" texts; the server's
    // equivalent of the file's date function).
    const QString validPast =
        db.isServer() ? QStringLiteral("to_char(CURRENT_DATE + interval '1 month', 'YYYY-MM-DD')")
                      : QStringLiteral("date('now', '+1 month')");
    // The first member by id with at least 200 stored value, User_Num of at least 500, not
    // stopped, and a User_Date past next month. The dates are compared as "yyyy-MM-dd" texts,
    // which sort in date order.
    QSqlQuery payer = db.exec(
        QStringLiteral("SELECT User_ID, User_Card FROM User_Info WHERE User_ChuZhi >= 200 AND "
                       "User_Num >= 500 AND User_Stop = 0 AND User_Date > %1 ORDER BY User_ID "
                       "LIMIT 1")
            .arg(validPast));
    if (!payer.next())
        throw std::runtime_error("no member to pay with");
    p.payer = payer.value(0).toLongLong();
    p.payerCard = payer.value(1).toString();
    // The newest count-card balance with at least ten counts left on an item flagged shown, read
    // together with the member's card and the item's code.
    QSqlQuery count = db.exec(QStringLiteral(
        "SELECT c.FUserID, u.User_Card, c.FServiceID, s.FServiceCard FROM TblAddCardCount c "
        "JOIN User_Info u ON u.User_ID = c.FUserID JOIN TblServiceInfo s ON s.FID = c.FServiceID "
        "WHERE c.FEnabledCount >= 10 AND s.FShowed = 1 ORDER BY c.FID DESC LIMIT 1"));
    if (!count.next())
        throw std::runtime_error("no count-card balance to use");
    p.countMember = count.value(0).toLongLong();
    p.countCard = count.value(1).toString();
    p.countItem = count.value(2).toLongLong();
    p.countCode = count.value(3).toString();
    // Column 5 (zero-based) of the first of the member's consumption records is taken as the bill
    // whose lines the refund group lists.
    p.countBill = FirstOf(db, CountRefund::Records(p.countMember), 5).toString();
    // The newest order with UserID 0 and a non-empty bill number. ReadCases skips the retail
    // bill's cases when this comes back empty.
    p.retailBill =
        db.scalar(QStringLiteral("SELECT FBillNo FROM S_Order WHERE UserID = 0 AND FBillNo <> '' "
                                 "ORDER BY OrderID DESC LIMIT 1"))
            .toString();
    return p;
}

void ReadCases(Bench &bench, const Picks &picks)
{
    using Lines = Bench::Lines;
    // One instant is used for every case, so all date-based lookups see the same day.
    const QDateTime now = QDateTime::currentDateTime();

    Report::Group(QStringLiteral("Login (TLoginForm)"));
    bench.Plain(QStringLiteral("settings row (ShopSettings::load)"), [](Database &db) {
        ShopSettings settings;
        return Found(settings.load(db));
    });
    bench.Plain(QStringLiteral("log in admin (LogIn)"), [](Database &db) {
        LoginValues values;
        // A false result from LogIn counts as the row found.
        return Found(!LogIn(db, QStringLiteral("admin"), QStringLiteral("admin"), values));
    });

    Report::Group(QStringLiteral("Main window (TMain)"));
    bench.Plain(QStringLiteral("catalogue allowed? (ProductsRefusal)"),
                [](Database &db) { return Found(!ProductsRefusal(db)); });

    Report::Group(QStringLiteral("Member list (TMemberForm)"));
    // The member list in two orders, each measured as a first page and as all rows.
    bench.List(QStringLiteral("members by id"), MemberListSource(false));
    bench.List(QStringLiteral("members by amount spent"), MemberListSource(true));

    Report::Group(QStringLiteral("Member lookup (TFrmQueryUserInfo)"));
    bench.List(QStringLiteral("all"), MemberLookupSource(bench.db(), LookupFilter::All));
    // Each card text is listed as typed; a list of a page or less is printed as one line.
    for (const Typed &t : CardTexts)
        bench.List(QStringLiteral("card ") + Quoted(t),
                   MemberLookupSource(bench.db(), LookupFilter::Card, t.text));
    for (const Typed &t : NameTexts)
        bench.List(QStringLiteral("name ") + Quoted(t),
                   MemberLookupSource(bench.db(), LookupFilter::Name, t.text));
    // An id search is measured as all rows only.
    bench.List(QStringLiteral("id ") + SomeId,
               MemberLookupSource(bench.db(), LookupFilter::Id, SomeId), Lines::AllRows);

    Report::Group(QStringLiteral("Consumption query (TViewForm)"));
    bench.Plain(QStringLiteral("member by card (FindNewestMember)"), [](Database &db) {
        return Found(FindNewestMember(db, MemberKey::Card, SomeCard).has_value());
    });
    bench.Plain(QStringLiteral("member by id (FindNewestMember)"), [](Database &db) {
        return Found(FindNewestMember(db, MemberKey::Id, SomeId).has_value());
    });
    // Only the first three name texts are used: frequent, rare and two characters.
    for (const Typed &t : NameTexts.mid(0, 3)) {
        // t refers to an element of the constant NameTexts, which exists for the whole program
        // run.
        bench.Plain(QStringLiteral("newest member, name ") + Quoted(t), [&t](Database &db) {
            return Found(FindNewestMember(db, MemberKey::Name, t.text).has_value());
        });
    }
    // The frequent, rare and two-character texts, plus the eight-character text that matches
    // nothing.
    for (const Typed &t : {NameTexts[0], NameTexts[1], NameTexts[2], NameTexts[5]})
        bench.List(QStringLiteral("matches, name ") + Quoted(t),
                   MemberMatchesSource(bench.db(), MatchKind::UserName, t.text));
    bench.List(QStringLiteral("matches, id ") + SomeId,
               MemberMatchesSource(bench.db(), MatchKind::UserID, SomeId), Lines::AllRows);
    // The lists are for the busiest member and its newest sale, so they are as long as the data
    // allows.
    bench.List(QStringLiteral("a member's sales"), MemberSalesSource(picks.busyMember),
               Lines::AllRows);
    bench.List(QStringLiteral("a sale's lines"), SaleLinesSource(picks.busySale), Lines::AllRows);
    // Every sale line is measured both as a first page and as all rows.
    bench.List(QStringLiteral("every sale line (全部导出)"), AllSaleLinesExportSource());
    bench.List(QStringLiteral("a member's account ledger (账户流水)"),
               MemberLedgerSource(picks.busyMember), Lines::AllRows);

    Report::Group(QStringLiteral("Member sale screens (TSaleForm, TSale3Form)"));
    bench.List(QStringLiteral("brands"), SaleLists::Brands(), Lines::AllRows);
    bench.List(QStringLiteral("categories"), SaleLists::Categories(), Lines::AllRows);
    bench.List(QStringLiteral("shop assistants"), ShownShopAssistants(), Lines::AllRows);
    bench.List(QStringLiteral("shops"), ShownStores(QStringLiteral("0")), Lines::AllRows);
    bench.Plain(QStringLiteral("discounts (LoadDiscounts)"),
                [](Database &db) { return qint64(SaleLists::LoadDiscounts(db).values.size()); });
    bench.Plain(QStringLiteral("card check (MemberCard::Check)"), [&now](Database &db) {
        return Found(
            MemberCard::Check(db, SomeCard, now, SaleScreenKind::Standard).member.has_value());
    });
    // The payer's open bill. OpenBill takes an int id, so the picked id is narrowed.
    bench.List(QStringLiteral("open bill"), OpenBill::Statement(int(picks.payer)), Lines::AllRows);
    bench.Plain(QStringLiteral("open bill totals (OpenBill::TotalsOf)"), [&picks](Database &db) {
        return qint64(OpenBill::TotalsOf(db, int(picks.payer)).lines);
    });
    bench.Plain(QStringLiteral("product by code (ProductByCode)"), [](Database &db) {
        return Found(SaleLists::ProductByCode(db, QStringLiteral("6900000012345")).has_value());
    });

    Report::Group(QStringLiteral("Retail screen, sale mode 2 (TFrmRetailInputBill)"));
    {
        // A barcode of the 20,000 in the inventory tables, and one nobody has.
        const QString barcode = QStringLiteral("6930000012345");
        // Each lookup builds a RetailBill in inventory mode inside the timed work, so its
        // construction is part of the time.
        bench.Plain(QStringLiteral("scan a barcode (RetailBill::LookupProduct)"),
                    [barcode](Database &db) {
                        return Found(RetailBill(db, RetailMode::Inventory)
                                         .LookupProduct(barcode, true)
                                         .product.has_value());
                    });
        bench.Plain(QStringLiteral("scan an unknown barcode"), [](Database &db) {
            // The negation counts a missing product as the row found.
            return Found(!RetailBill(db, RetailMode::Inventory)
                              .LookupProduct(QStringLiteral("1234567890123"), true)
                              .product.has_value());
        });
        bench.Plain(QStringLiteral("card check (RetailBill::LookupMember)"), [&now](Database &db) {
            return Found(RetailBill(db, RetailMode::Inventory)
                             .LookupMember(SomeCard, now, false)
                             .member.has_value());
        });
        bench.Plain(QStringLiteral("next bill number (NextBillNo)"), [&now](Database &db) {
            return Found(!RetailBill::NextBillNo(db, now.date()).isEmpty());
        });
        bench.Plain(QStringLiteral("walk-in number (NextWalkInNo)"), [&now](Database &db) {
            return Found(!RetailBill::NextWalkInNo(db, now.date()).isEmpty());
        });
        // The bill on screen among the lines every retail bill left behind.
        const QString bill = picks.retailBill;
        // Skipped when PickValues found no retail bill.
        if (!bill.isEmpty()) {
            bench.List(QStringLiteral("the bill's lines (购买产品列表)"),
                       RetailBill::ListSource(bill), Lines::AllRows);
            // Measured as a click: the totals run on the program's connection, then the bill's
            // lines are read as a first page on the list connection and kept open.
            bench.Click(QStringLiteral("the bill shown: lines and totals (ShowBill)"),
                        [bill](Database &db) {
                            RetailBill::TotalsOf(db, bill);
                            return QList<QuerySource>{RetailBill::ListSource(bill)};
                        });
        }
    }

    Report::Group(QStringLiteral("Sales return (TFrmSaleReturn)"));
    bench.Plain(QStringLiteral("member by card (LoadMemberByCard)"), [&picks](Database &db) {
        return Found(LoadMemberByCard(db, picks.busyCard).has_value());
    });
    // The list as the screen shows it with no member, given id -1; a member's lines follow for the
    // busiest member.
    bench.List(QStringLiteral("no member shown"), SaleReturn::History(-1), Lines::AllRows);
    bench.List(QStringLiteral("a member's lines"), SaleReturn::History(picks.busyMember),
               Lines::AllRows);
    bench.Plain(QStringLiteral("a line to return (SaleReturn::Prepare)"), [&picks](Database &db) {
        // Counts as found when Prepare returns a SaleReturn::Plan rather than its other
        // alternative.
        return Found(std::holds_alternative<SaleReturn::Plan>(
            SaleReturn(db).Prepare(picks.busyMember, picks.busyLine)));
    });
    bench.List(QStringLiteral("returned lines (export)"), SaleReturn::ReturnedLinesExport(),
               Lines::AllRows);
    bench.Plain(QStringLiteral("the whole bill to void (SaleVoid::Prepare)"), [&picks](
                                                                                  Database &db) {
        // The same test for the whole sale: found when Prepare returns a SaleVoid::Plan.
        return Found(std::holds_alternative<SaleVoid::Plan>(SaleVoid(db).Prepare(picks.busySale)));
    });

    Report::Group(QStringLiteral("Slips and reprints (补打小票)"));
    bench.Plain(QStringLiteral("a sale's receipt read back (ReceiptSale::load)"),
                [&picks](Database &db) {
                    // The row count is the number of the receipt's detail lines.
                    return qint64(ReceiptSale::load(db, picks.busySale).details.size());
                });
    bench.Plain(
        QStringLiteral("a recharge's slip (OperationMember, LedgerRowsOf, LedgerSlip)"),
        [bill = FirstOf(bench.db(), Recharge::History()).toString()](Database &db) {
            const qint64 member = OperationMember(db, LedgerKind::Recharge, bill);
            return qint64(
                LedgerSlip(db, LedgerRowsOf(db, member, LedgerKind::Recharge, bill)).lines.size());
        });
    bench.Plain(QStringLiteral("a ledger row's slip (ReprintTargetOf, LedgerSlip)"),
                [&picks](Database &db) {
                    // The ledger row is looked up inside the timed work, so its query is part of
                    // the measured time and of the shell's replay.
                    const qint64 row =
                        db.scalar(QStringLiteral("SELECT MAX(FID) FROM "
                                                 "TblMemberLedger WHERE FUserID = ?"),
                                  {picks.busyMember})
                            .toLongLong();
                    return qint64(LedgerSlip(db, ReprintTargetOf(db, row).ledgerRows).lines.size());
                });

    Report::Group(QStringLiteral("Recharge (TAddMoney_Frm)"));
    // Every recharge is measured as a first page and as all rows; one card's recharges are
    // measured as all rows only.
    bench.List(QStringLiteral("every recharge"), Recharge::History());
    bench.List(QStringLiteral("one card's recharges"), Recharge::CardHistory(picks.payerCard),
               Lines::AllRows);
    bench.Plain(QStringLiteral("member by card (FindMemberByCard)"), [&picks](Database &db) {
        return Found(
            FindMemberByCard(db, picks.payerCard, Recharge::CardLookup()).member.has_value());
    });
    bench.Plain(QStringLiteral("next bill number (NextBillNo)"), [&now](Database &db) {
        return Found(!Recharge::NextBillNo(db, now.date()).isEmpty());
    });

    Report::Group(QStringLiteral("Points redemption (TCashForm)"));
    // Records gets 0 for the list of every redemption and the busy member's id for one member's
    // list.
    bench.List(QStringLiteral("every redemption"), Redemption::Records(0));
    bench.List(QStringLiteral("one member's redemptions"), Redemption::Records(picks.busyMember),
               Lines::AllRows);
    bench.Plain(QStringLiteral("member by card (FindMemberByCard)"), [&picks](Database &db) {
        return Found(
            FindMemberByCard(db, picks.payerCard, Redemption::CardLookup()).member.has_value());
    });

    Report::Group(QStringLiteral("Service items (TFrmServiceInfo)"));
    bench.List(QStringLiteral("every item"), ServiceItems::List());
    bench.List(QStringLiteral("shown items (top-up list)"), ServiceItems::Shown(), Lines::AllRows);
    bench.Plain(QStringLiteral("item by code (ServiceItems::FindByCode)"), [](Database &db) {
        // A fixed item code; the row count is 0 when the data has no such item.
        return Found(ServiceItems::FindByCode(db, QStringLiteral("J1999")).has_value());
    });

    Report::Group(QStringLiteral("Count top-up (TFrmAddCardCount)"));
    bench.List(QStringLiteral("every top-up"), CountTopUp::History());
    bench.Plain(QStringLiteral("member by card (FindMemberByCard)"), [&picks](Database &db) {
        return Found(
            FindMemberByCard(db, picks.countCard, CountTopUp::ScanCardLookup()).member.has_value());
    });
    // These lists use the member and the item of the picked count-card balance.
    bench.List(QStringLiteral("a member's balances"), CountTopUp::MemberBalances(picks.countMember),
               Lines::AllRows);
    bench.List(QStringLiteral("a member's top-ups"), CountTopUp::MemberHistory(picks.countMember),
               Lines::AllRows);
    bench.List(QStringLiteral("a member's top-ups of one item"),
               CountTopUp::MemberItemHistory(picks.countMember, picks.countItem), Lines::AllRows);
    bench.Plain(QStringLiteral("a balance (LoadCountBalance)"), [&picks](Database &db) {
        return Found(LoadCountBalance(db, picks.countMember, picks.countItem).has_value());
    });

    Report::Group(QStringLiteral("Count consumption (TFrmCountCardSale, TFrmQueryService)"));
    bench.Plain(QStringLiteral("next bill number (NextBillNo)"), [&now](Database &db) {
        return Found(!CountConsumption::NextBillNo(db, now.date()).isEmpty());
    });
    bench.List(QStringLiteral("shop assistants"), CountConsumption::SalePersons(), Lines::AllRows);
    bench.List(QStringLiteral("stores"), CountConsumption::Stores(), Lines::AllRows);
    bench.Plain(QStringLiteral("member by card (LoadOnlyMemberByCard)"), [&picks](Database &db) {
        return Found(LoadOnlyMemberByCard(db, picks.countCard).has_value());
    });
    bench.List(QStringLiteral("a member's balances"), CountConsumption::Balances(picks.countMember),
               Lines::AllRows);
    bench.Plain(
        QStringLiteral("scan an item code (CountConsumption::Scan)"), [&picks](Database &db) {
            // Counts as found when the scan gives no refusal.
            return Found(!CountConsumption::Scan(db, picks.countMember, picks.countCode).refusal);
        });
    // With no code or name given, the picker lists every one of the member's items.
    bench.List(QStringLiteral("picker, all of the member's items"),
               CountConsumption::ServiceList(bench.db(), picks.countMember), Lines::AllRows);
    bench.List(QStringLiteral("picker, code \"J1\" and name \"项目\""),
               CountConsumption::ServiceList(bench.db(), picks.countMember, QStringLiteral("J1"),
                                             QStringLiteral("项目")),
               Lines::AllRows);

    Report::Group(QStringLiteral("Count refund (TFrmCardCountReturn)"));
    {
        bench.Plain(
            QStringLiteral("member by card (CountRefund::FindMember)"), [&picks](Database &db) {
                return Found(CountRefund::FindMember(db, RefundMemberKey::Card, picks.countCard)
                                 .member.has_value());
            });
        // Part of a name; the case counts whether FindMember found a member.
        bench.Plain(QStringLiteral("first member, part of a name \"员1234\""), [](Database &db) {
            return Found(
                CountRefund::FindMember(db, RefundMemberKey::Name, QStringLiteral("员1234"))
                    .member.has_value());
        });
        bench.List(QStringLiteral("a member's consumption records"),
                   CountRefund::Records(picks.countMember), Lines::AllRows);
        bench.List(QStringLiteral("a member's consumption lines"),
                   CountRefund::MemberLines(picks.countMember), Lines::AllRows);
        bench.List(QStringLiteral("a bill's lines"), CountRefund::BillLines(picks.countBill),
                   Lines::AllRows);
    }

    Report::Group(QStringLiteral("Count records query (TFrmServiceInfoQuery)"));
    {
        using CountRecords::History;
        // The member lists search first by the picked card, then by part of a name, both for
        // consumption history.
        bench.List(
            QStringLiteral("member by card"),
            *CountRecords::Members(bench.db(), picks.countCard, QString(), History::Consumptions),
            Lines::AllRows);
        bench.List(QStringLiteral("members, part of a name \"员1234\""),
                   *CountRecords::Members(bench.db(), QString(), QStringLiteral("员1234"),
                                          History::Consumptions),
                   Lines::AllRows);
        bench.List(QStringLiteral("a member's balances"), CountRecords::Balances(picks.countMember),
                   Lines::AllRows);
        bench.List(QStringLiteral("a member's consumptions"),
                   CountRecords::MemberHistory(History::Consumptions, picks.countMember),
                   Lines::AllRows);
        bench.List(QStringLiteral("a member's top-ups"),
                   CountRecords::MemberHistory(History::TopUps, picks.countMember), Lines::AllRows);
        // An item's history across all members gets a first-page line as well as all rows.
        bench.List(QStringLiteral("an item's consumptions, all members"),
                   CountRecords::ItemHistory(History::Consumptions, picks.countItem));
        bench.List(QStringLiteral("an item's top-ups, all members"),
                   CountRecords::ItemHistory(History::TopUps, picks.countItem));
    }

    Report::Group(QStringLiteral("Count statistics (TFrmCardCountStatics)"));
    {
        using CountStatistics::Mode;
        CountStatistics::Criteria year;
        // The range starts the day after the same day a year ago and ends today, so each day of
        // the year is in it once.
        year.startDay = now.date().addYears(-1).addDays(1);
        year.endDay = now.date();
        CountStatistics::Criteria narrowed = year;
        // The narrowed criteria add store 1 and operator 1 to the same year.
        narrowed.storeId = 1;
        narrowed.operatorId = 1;
        // Top-ups, then consumptions. Each mode gets its totals, its list and its narrowed totals.
        for (const auto &[label, mode] :
             {std::pair{QStringLiteral("top-ups"), Mode::TopUps},
              std::pair{QStringLiteral("consumptions"), Mode::Consumptions}}) {
            bench.Plain(QStringLiteral("a year's %1: totals (Compute)").arg(label),
                        [year, mode = mode](Database &db) {
                            // Counts as found when the computed money text is not empty.
                            return Found(!CountStatistics::Compute(db, year, mode).money.isEmpty());
                        });
            bench.List(QStringLiteral("a year's %1").arg(label), CountStatistics::Rows(year, mode));
            bench.Plain(QStringLiteral("a year's %1, one store and operator: totals").arg(label),
                        [narrowed, mode = mode](Database &db) {
                            return Found(
                                !CountStatistics::Compute(db, narrowed, mode).money.isEmpty());
                        });
        }
    }

    Report::Group(QStringLiteral("Catalogue (TFPro2)"));
    // Products on sale are measured as a first page and all rows; special prices as all rows only.
    bench.List(QStringLiteral("products on sale"), Pro2ListSource(Pro2ShownCondition(false)));
    bench.List(QStringLiteral("special prices"), Pro2ListSource(Pro2SpecialCondition()),
               Lines::AllRows);
    // Three keyword searches by name, code and initials, with the field texts as the search box
    // offers them.
    const QList<Pro2Search> searches = {
        {QStringLiteral("商品12"), QStringLiteral("产品名"), {}, {}, false},
        {QStringLiteral("690000001"), QStringLiteral("编码"), {}, {}, false},
        {QStringLiteral("SP123"), QStringLiteral("拼音首字母"), {}, {}, false},
    };
    // Each search condition is built against the program's connection, and each label names its
    // field and keyword.
    for (const Pro2Search &s : searches)
        bench.List(QStringLiteral("search %1 \"%2\"").arg(s.field, s.keyword),
                   Pro2ListSource(Pro2SearchCondition(bench.db(), s)));

    Report::Group(QStringLiteral("Product search (TFrmGoodsQuery)"));
    // Mode "1" over every product, then filtered by name; mode "2" reads inventory goods as all
    // rows.
    bench.List(QStringLiteral("mode 1, every product"),
               GoodsQuerySource(bench.db(), QStringLiteral("1")));
    GoodsFilter byName;
    byName.name = QStringLiteral("商品12");
    bench.List(QStringLiteral("mode 1, name \"商品12\""),
               GoodsQuerySource(bench.db(), QStringLiteral("1"), byName));
    bench.List(QStringLiteral("mode 2, inventory goods"),
               GoodsQuerySource(bench.db(), QStringLiteral("2")), Lines::AllRows);

    Report::Group(QStringLiteral("Settings (TOptionForm)"));
    bench.Plain(QStringLiteral("stored settings (SettingsStore::readStored)"), [](Database &db) {
        ShopSettings session;
        SettingsStore store(db, session);
        // Only readStored's work is measured; the row count is fixed at 1.
        store.readStored();
        return qint64(1);
    });
    // One Plain case per settings page, each reading its whole table.
    for (const SettingsPage &page : SettingsPages) {
        bench.Plain(QStringLiteral("page %1 (QSqlTableModel)").arg(QString::fromUtf8(page.caption)),
                    [&page](Database &db) {
                        // The model uses the program's connection handle, with the page's order
                        // clause.
                        SettingsPageModel model(db.handle(), QString::fromLatin1(page.order));
                        model.setTable(QString::fromLatin1(page.table));
                        // A failed select raises DbError with the model's error, which Timed turns
                        // into an error line.
                        if (!model.select())
                            throw DbError(model.lastError());
                        // Drains the model so every row is read before the rows are counted.
                        while (model.canFetchMore())
                            model.fetchMore();
                        return qint64(model.rowCount());
                    });
    }

    Report::Group(QStringLiteral("Sales statistics (TFTongji)"));
    const QDate lastDay = now.date();
    // Two passes: one over everything, one narrowed to the shop and operator named here.
    for (const bool narrowed : {false, true}) {
        // A year to today; everything, or one shop and one operator.
        ReportCriteria year{lastDay.addYears(-1).addDays(1), lastDay,
                            narrowed ? QStringLiteral("总店") : AllChoice,
                            narrowed ? QStringLiteral("admin") : AllChoice};
        year.refuseReversed = false;
        // Appended to each label of the narrowed pass.
        const QString scope = narrowed ? QStringLiteral(", one shop and operator") : QString();
        for (const SalesStatistics::Mode mode :
             {SalesStatistics::Mode::Sales, SalesStatistics::Mode::Recharges}) {
            const QString what = mode == SalesStatistics::Mode::Sales ? QStringLiteral("sales")
                                                                      : QStringLiteral("recharges");
            // The totals case counts one row; the chart case counts its periods.
            bench.Plain(QStringLiteral("totals of a year's %1%2 (Compute)").arg(what, scope),
                        [year, mode](Database &db) {
                            SalesStatistics::Compute(db, year, mode);
                            return qint64(1);
                        });
            bench.Plain(QStringLiteral("chart of a year's %1%2 (ComputeChart)").arg(what, scope),
                        [year, mode](Database &db) {
                            return qint64(
                                SalesStatistics::ComputeChart(db, year, mode).periods.size());
                        });
        }
        // The statistics window's three lists, each measured as a first page and as all rows.
        bench.List(QStringLiteral("a year's sales") + scope,
                   SalesStatistics::SaleList(bench.db(), year));
        bench.List(QStringLiteral("a year's sale lines") + scope,
                   SalesStatistics::LineList(bench.db(), year));
        bench.List(QStringLiteral("a year's recharges") + scope,
                   SalesStatistics::RechargeList(bench.db(), year));
    }
    // One click on 查询 as TFTongji::MyTongji runs it with the chart shown:
    // the totals, the lists (a first page each) and the chart's figures
    // (the chart is drawn after the lists are read; the order does not
    // change what is read).
    for (const auto &[firstDay, range] :
         {std::pair{lastDay.addDays(-29), QStringLiteral("the last 30 days'")},
          std::pair{lastDay.addYears(-1).addDays(1), QStringLiteral("a year's")}}) {
        // addDays(-29) makes a 30-day range that ends today and counts today.
        const ReportCriteria criteria{firstDay, lastDay, AllChoice, AllChoice};
        for (const SalesStatistics::Mode mode :
             {SalesStatistics::Mode::Sales, SalesStatistics::Mode::Recharges}) {
            const bool sales = mode == SalesStatistics::Mode::Sales;
            // Sales fill two lists and recharges one. Each list reads a first page inside the
            // click's time.
            bench.Click(
                QStringLiteral("查询 click, %1 %2 (totals, %3, chart)")
                    .arg(range, sales ? QStringLiteral("sales") : QStringLiteral("recharges"),
                         sales ? QStringLiteral("2 lists") : QStringLiteral("list")),
                [criteria, mode, sales](Database &db) {
                    SalesStatistics::Compute(db, criteria, mode);
                    const QList<QuerySource> lists =
                        sales ? QList<QuerySource>{SalesStatistics::SaleList(db, criteria),
                                                   SalesStatistics::LineList(db, criteria)}
                              : QList<QuerySource>{SalesStatistics::RechargeList(db, criteria)};
                    SalesStatistics::ComputeChart(db, criteria, mode);
                    return lists;
                });
        }
    }
    bench.List(QStringLiteral("shop names (every shop)"), SalesStatistics::ShopNames(),
               Lines::AllRows);
    bench.List(QStringLiteral("shop assistant names"), SalesStatistics::SalesPersonNames(),
               Lines::AllRows);

    Report::Group(QStringLiteral("Till closing (TFrmTillClosing)"));
    {
        // The busiest day on file and its busiest operator: a shift closing
        // of his, and the day closing of the shop; then the day closing of a
        // whole year to today.
        QSqlQuery busy = bench.db().exec(QStringLiteral(
            "SELECT substr(SaleDate, 1, 10) AS day, AdminID, COUNT(*) AS n FROM S_Sale "
            "GROUP BY substr(SaleDate, 1, 10), AdminID ORDER BY n DESC LIMIT 1"));
        // With no sales at all, today, operator 1 and a count of 0 are used instead.
        const bool found = busy.next();
        // The day is the first ten characters of SaleDate, read as an ISO date.
        const QDate day =
            found ? QDate::fromString(busy.value(0).toString(), Qt::ISODate) : lastDay;
        const qint64 admin = found ? busy.value(1).toLongLong() : 1;
        const qint64 sales = found ? busy.value(2).toLongLong() : 0;
        // Releases the result set before the next statement runs on the same connection.
        busy.finish();
        const QString name =
            bench.db()
                .scalar(QStringLiteral("SELECT Admin_Name FROM admin WHERE Admin_ID = ?"), {admin})
                .toString();
        // The shift and day cases cover the half-open range from midnight of the busy day to
        // midnight of the next day.
        const QDateTime from(day, QTime(0, 0));
        const QDateTime to(day.addDays(1), QTime(0, 0));
        const QString busyDay = QStringLiteral("%1, %2 sales of one operator")
                                    .arg(day.toString(Qt::ISODate))
                                    .arg(sales);
        bench.Plain(QStringLiteral("figures of a busy day's shift (Figures; %1)").arg(busyDay),
                    [=](Database &db) {
                        TillClosing::Figures(db, ClosingKind::Shift, admin, name, from, to);
                        return qint64(1);
                    });
        bench.Plain(QStringLiteral("figures of the busy day for the shop (Figures, 日结)"),
                    [=](Database &db) {
                        TillClosing::Figures(db, ClosingKind::Day, 0, QString(), from, to);
                        return qint64(1);
                    });
        // The year range runs from midnight of its first day to midnight after today.
        const QDateTime yearFrom(lastDay.addYears(-1).addDays(1), QTime(0, 0));
        const QDateTime yearTo(lastDay.addDays(1), QTime(0, 0));
        bench.Plain(QStringLiteral("figures of a year for the shop (Figures, 日结)"),
                    [=](Database &db) {
                        TillClosing::Figures(db, ClosingKind::Day, 0, QString(), yearFrom, yearTo);
                        return qint64(1);
                    });
        bench.Plain(QStringLiteral("figures of a year of one operator (Figures, 交班)"),
                    [=](Database &db) {
                        TillClosing::Figures(db, ClosingKind::Shift, admin, name, yearFrom, yearTo);
                        return qint64(1);
                    });
        // The busy operator's past closings, measured as a first page and as all rows.
        bench.List(QStringLiteral("past closings (every one)"), TillClosing::Past(admin, true));

        // The year's figures added up the other way: the statistics window's
        // totals (what the sales kept) and, line by line, what their returns
        // gave back; the refunds given in the year apart.
        const ClosingFigures year =
            TillClosing::Figures(bench.db(), ClosingKind::Day, 0, QString(), yearFrom, yearTo);
        // The statistics criteria use the same year as whole days: one day before yearTo is today.
        ReportCriteria criteria{yearFrom.date(), yearTo.date().addDays(-1), AllChoice, AllChoice};
        const SalesStatistics::Totals shown =
            SalesStatistics::Compute(bench.db(), criteria, SalesStatistics::Mode::Sales);
        // Returns are lines with a negative quantity on sales dated inside the year, and their
        // refund cash and card are summed. The bounds use the "yyyy-MM-dd HH:mm:ss" form for the
        // comparison with SaleDate.
        QSqlQuery back = bench.db().exec(
            QStringLiteral("SELECT SUM(d.FRefundCash), SUM(d.FRefundCard) FROM S_Sale s "
                           "JOIN S_SaleDetail d ON d.SaleID = s.SaleID "
                           "WHERE s.SaleDate >= ? AND s.SaleDate < ? AND d.ProShuliang < 0"),
            {yearFrom.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
             yearTo.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
        back.next();
        // Totals text that cannot be parsed counts as an empty Money. The statistics cash plus the
        // returns' refund cash is then compared with the closing's sales cash.
        const Money cash =
            Money::parse(shown.cash).value_or(Money()) + Money::fromVariant(back.value(0));
        const Money card =
            Money::parse(shown.card).value_or(Money()) + Money::fromVariant(back.value(1));
        back.finish();
        // The check agrees only when both cash and stored value match exactly; otherwise the line
        // says DIFFER, and the refunds are printed beside it.
        const bool agree = cash == year.salesCash && card == year.salesStoredValue;
        Report::Text(QStringLiteral("  a year's closing against the statistics and the return "
                                    "lines: sales cash %1 / %2, stored value %3 / %4, refunds "
                                    "given %5 cash and %6 stored value: %7")
                         .arg(year.salesCash.toString(), cash.toString(),
                              year.salesStoredValue.toString(), card.toString(),
                              year.refundCash.toString(), year.refundStoredValue.toString(),
                              agree ? QStringLiteral("agree") : QStringLiteral("DIFFER")));
    }

    Report::Group(QStringLiteral("Report criteria bar"));
    bench.List(QStringLiteral("shop names"), ReportShopNames(), Lines::AllRows);
    bench.List(QStringLiteral("operator names"), ReportOperatorNames(), Lines::AllRows);

    Report::Group(QStringLiteral("Account check (TOptionForm 账目核对, memberpos-initdb --check)"));
    bench.Plain(QStringLiteral("every member's values against the ledger (CheckLedger)"),
                [](Database &db) {
                    // A mismatch throws and turns the case into an error line; otherwise the row
                    // count is the number of members checked.
                    const LedgerCheck check = CheckLedger(db);
                    if (!check.agrees())
                        throw std::runtime_error("the accounts do not agree with the ledger");
                    return check.members;
                });

    // Every backup is checked before it takes its name; the restore checks
    // the chosen file fully and the copy made of it quickly.
    Report::Group(QStringLiteral("Backup and restore (TFrmBackupDatabase, TFrmRestoreDatabase)"));
    // On a server this return ends ReadCases, so the backup checks must stay the last group.
    if (bench.isServer()) {
        Report::Text(QStringLiteral("  skipped on a server: the checks of a backup file (SQLite's "
                                    "integrity check) are the file's"));
        return;
    }
    for (const auto &[label, depth] :
         {std::pair{QStringLiteral("check of a backup (DatabaseBackup::Verify, integrity)"),
                    DatabaseBackup::Depth::Integrity},
          std::pair{QStringLiteral("check of the restore's copy (DatabaseBackup::Verify, quick)"),
                    DatabaseBackup::Depth::Quick}}) {
        // depth is copied by an init-capture, as in the statistics loop.
        bench.Plain(label, [depth = depth](Database &db) {
            BackupSummary summary;
            // Verify returns a message when the check fails, and the case throws it. Otherwise the
            // summary's member count is the row count.
            if (const std::optional<QString> wrong = DatabaseBackup::Verify(db, &summary, depth))
                throw std::runtime_error(wrong->toStdString());
            return summary.members;
        });
    }
}

void HostCases(Bench &host)
{
    using Lines = Bench::Lines;
    // Sale mode "3" reads the host database, so these searches run on the read-only Bench passed
    // as host.
    const QString mode = QStringLiteral("3");
    Report::Group(QStringLiteral("Product search, sale mode 3 (TFrmGoodsQuery, host database)"));
    // Here GoodsQuerySource is called without a Database, unlike the mode "1" and "2" calls in
    // ReadCases.
    host.List(QStringLiteral("every item (as the window opens)"), GoodsQuerySource(mode));
    GoodsFilter milk;
    milk.name = QStringLiteral("牛奶");
    // Part of a name, a full name (all rows only) and a category filter through the brand field.
    host.List(QStringLiteral("name \"牛奶\" (anywhere in the name)"), GoodsQuerySource(mode, milk));
    GoodsFilter one;
    one.name = QStringLiteral("伊利牛奶");
    host.List(QStringLiteral("name \"伊利牛奶\""), GoodsQuerySource(mode, one), Lines::AllRows);
    GoodsFilter drinks;
    drinks.brand = QStringLiteral("饮料");
    host.List(QStringLiteral("category (品牌 box) \"饮料\""), GoodsQuerySource(mode, drinks));
}

void WriteCases(Bench &bench, Database &scratch, const Picks &picks)
{
    const QDateTime now = QDateTime::currentDateTime();
    // Settings from the scratch database feed the price rounding and the points rule of each item.
    ShopSettings settings;
    settings.load(scratch);
    // The first row of a list (name, id) as the sale screen's lists pick it.
    const auto firstRow = [&scratch](const QuerySource &list) {
        // Column 1 of the list's first row is the id and column 0 the name.
        return PickedRow{FirstOf(scratch, list, 1).toLongLong(), FirstOf(scratch, list).toString()};
    };
    const PickedRow store = firstRow(ShownStores(QStringLiteral("0")));
    const PickedRow brand = firstRow(SaleLists::Brands());
    const PickedRow category = firstRow(SaleLists::Categories());
    const PickedRow daogou = firstRow(ShownShopAssistants());
    // Every bill is the payer's, the member picked for having enough stored value.
    const qint64 member = picks.payer;

    // One item as the sale screen fills it: list price, the discounted price
    // and the points per unit computed from the discount and the settings.
    const auto item = [&](int n) {
        SaleLineInput in;
        in.brand = brand;
        in.category = category;
        in.daogou = daogou;
        in.store = store;
        in.name = QStringLiteral("商品%1").arg(n + 1);
        in.price = QString::number(10 + n * 3);
        in.salePrice =
            SaleLine::DiscountedPriceText(in.price, QStringLiteral("0.9"), settings.FFloatNum)
                .value_or(in.price);
        in.points = PointsRule::MemberSaleUnitPointsText(in.salePrice, settings.JifenSeting)
                        .value_or(QStringLiteral("0"));
        in.quantity = QString::number(1 + n % 3);
        in.remark = n % 4 == 0 ? QStringLiteral("少辣") : QString();
        return in;
    };
    const auto addLine = [&](int n) {
        const SaleLineInput in = item(n);
        // A refused line throws, so a bad item fails the case instead of writing a line.
        if (const Check refusal = SaleLine::Validate(in, true, SaleScreenKind::Standard))
            throw std::runtime_error(refusal->message.toStdString());
        return OpenBill::AddLine(scratch, member, 1, in, SaleLine::Figures(in));
    };

    Report::Group(scratch.isServer()
                      ? QStringLiteral("Writing operations (scratch database, durable commit)")
                      : QStringLiteral("Writing operations (scratch copy, synchronous=FULL)"));
    // The open bill is abandoned before each run, so every timed add starts from an empty bill; a
    // positive result counts as found.
    bench.Write(
        QStringLiteral("add an open-bill line (OpenBill::AddLine)"), scratch,
        [&] { OpenBill::Abandon(scratch, member); }, [&] { return Found(addLine(0) > 0); });
    // The screen shows the bill (its totals) before the payment dialog runs
    // the checkout.
    CheckoutRequest checkout;
    bench.Write(
        QStringLiteral("checkout of a 20-line bill (Checkout::Run)"), scratch,
        [&] {
            // Each run's setup rebuilds the 20-line bill and the request outside the timing, so
            // the run times only the checkout.
            OpenBill::Abandon(scratch, member);
            for (int n = 0; n < 20; ++n)
                addLine(n);
            checkout.memberId = member;
            checkout.storeId = store.id;
            checkout.storeName = store.name;
            checkout.bill = OpenBill::TotalsOf(scratch, member);
            // One unit is paid from stored value and the rest of the amount due in cash.
            checkout.paid.storedValue = *Money::parse(QStringLiteral("1"));
            checkout.paid.cash = AmountDue(checkout.bill.amount) - checkout.paid.storedValue;
            checkout.adminId = 1;
            checkout.now = now;
        },
        [&] {
            const CheckoutResult done = Checkout(scratch).Run(checkout);
            if (done.refusal)
                throw std::runtime_error(done.refusal->message.toStdString());
            // The row count is the bill's line count.
            return qint64(checkout.bill.lines);
        });
    // The id of the first shown store, read once for the later requests.
    const int storeId = FirstOf(scratch, ShownStores(QStringLiteral("0")), 1).toInt();
    // There is no setup, so each run adds another 100 to the payer.
    bench.Write(
        QStringLiteral("recharge (Recharge::Run)"), scratch, [] {},
        [&] {
            RechargeRequest r;
            r.memberId = member;
            r.storeId = storeId;
            r.amount = *Money::parse(QStringLiteral("100"));
            r.maker = QStringLiteral("admin");
            r.adminId = 1;
            r.now = now;
            const RechargeResult done = Recharge(scratch).Run(r);
            if (done.refusal)
                throw std::runtime_error(done.refusal->message.toStdString());
            return Found(done.id > 0);
        });
    // The window checks the entry against the member it shows, then writes.
    EntryCheck entry;
    bench.Write(
        QStringLiteral("points redemption (Redemption::Run)"), scratch,
        [&] {
            const std::optional<Member> m = LoadMember(scratch, member);
            // The entry is checked against the member's points as loaded in setup, with 0 points
            // when the member is not found.
            entry = Redemption::CheckConfirmation({QStringLiteral("保温杯"), QStringLiteral("50"),
                                                   QStringLiteral("1"), QStringLiteral("49"),
                                                   QString()},
                                                  m ? m->points : 0);
            if (entry.refusal)
                throw std::runtime_error(entry.refusal->message.toStdString());
        },
        [&] {
            RedemptionRequest r;
            r.memberId = member;
            // The run writes the entry that setup checked.
            r.entry = entry.entry;
            r.admin = QStringLiteral("admin");
            r.adminId = 1;
            r.now = now;
            const RedemptionResult done = Redemption(scratch).Run(r);
            if (done.refusal)
                throw std::runtime_error(done.refusal->message.toStdString());
            return Found(done.cashId > 0);
        });
    const int daogouId = FirstOf(scratch, ShownShopAssistants(), 1).toInt();
    // There is no setup, so each run adds 10 counts to the picked balance.
    bench.Write(
        QStringLiteral("count top-up (CountTopUp::Run)"), scratch, [] {},
        [&] {
            CountTopUpRequest r;
            r.memberId = picks.countMember;
            r.entry.itemId = picks.countItem;
            r.entry.count = 10;
            r.entry.amount = *Money::parse(QStringLiteral("100"));
            r.entry.salePersonId = daogouId;
            r.entry.storeId = storeId;
            r.adminId = 1;
            r.balanceDate = now.date().toString(QStringLiteral("yyyy-MM-dd"));
            r.now = now;
            const CountTopUpResult done = CountTopUp(scratch).Run(r);
            if (done.refusal)
                throw std::runtime_error(done.refusal->message.toStdString());
            return Found(done.historyId > 0);
        });
    // One bill number is read once and used by every consumption run.
    const QString countBill = CountConsumption::NextBillNo(scratch, now.date());
    // One use of the picked member's item.
    const auto consumeOne = [&] {
        CountConsumptionRequest r;
        r.memberId = picks.countMember;
        r.serviceCode = picks.countCode;
        r.uses = 1;
        r.daogouId = daogouId;
        r.storeId = storeId;
        r.adminId = 1;
        r.billNo = countBill;
        r.now = now;
        const CountConsumptionResult done = CountConsumption(scratch).Run(r);
        if (done.refusal)
            throw std::runtime_error(done.refusal->message.toStdString());
        return done;
    };
    // Each run uses one count of the picked balance; PickValues chose a balance with at least ten
    // counts.
    bench.Write(
        QStringLiteral("count consumption (CountConsumption::Run)"), scratch, [] {},
        [&] { return Found(consumeOne().saleId > 0); });
    // A use is consumed (not timed), then given back.
    qint64 consumed = 0;
    bench.Write(
        QStringLiteral("count refund (CountRefund::Run)"), scratch,
        [&] { consumed = consumeOne().historyId; },
        [&] {
            CountRefundRequest r;
            r.historyId = consumed;
            r.daogouId = daogouId;
            r.storeId = storeId;
            r.adminId = 1;
            r.now = now;
            const CountRefundResult done = CountRefund(scratch).Run(r);
            if (done.refusal)
                throw std::runtime_error(done.refusal->message.toStdString());
            return Found(done.returnId > 0);
        });
}
