// The till's closing (交班 / 日结): its figures counted as the statistics
// count them, on a shop day with every kind of operation and on the demo
// data; the closing as stored; a fault leaves nothing; a range closed once
// only, also by two tills at once; whose closings a login sees.

#include "countcards/CountStatistics.h"
#include "countcards/CountTopUp.h"
#include "data/Database.h"
#include "data/TextRules.h"
#include "reports/SalesStatistics.h"
#include "reports/TillClosing.h"
#include "sales/SaleReturn.h"
#include "support/FaultInjection.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"
#include "wallet/Recharge.h"
#include "wallet/Redemption.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

namespace
{

// Operator ids the tests pass as adminId and AdminID. Admin goes with the name "admin" wherever a
// name is needed, and Clerk goes with ClerkName. In the figure helpers an id of 0 stands for the
// whole shop instead of one operator.
const qint64 Admin = 1;
const qint64 Clerk = 2;
const QString ClerkName = QStringLiteral("收银员");

// Reads only the fixed "yyyy-MM-dd HH:mm:ss" shape. Text in any other shape yields an invalid
// QDateTime, which would make a request's range invalid.
QDateTime At(const char *stamp)
{
    return QDateTime::fromString(QString::fromLatin1(stamp), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Dereferences the optional from Money::parse without checking it, so every literal passed here
// must be a number Money accepts, such as "99.5", "0" or "-40".
Money M(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// Writes one S_Sale row straight into the table rather than through a sale operation. PriceAll is
// cash plus stored value, so "16" and "10" give 26. Both dates are the same stamp and the store is
// 1. A non-empty billNo marks a retail screen's sale, which FromTheStatistics counts a second time
// as retail.
qint64 AddSale(TestDatabase &t, const char *stamp, qint64 admin, qint64 user, const char *cash,
               const char *card, const QString &billNo = QString())
{
    return t.db.insert(QStringLiteral("INSERT INTO S_Sale (UserID, AdminID, StoreID, PriceAll, "
                                      "JiFenAll, SaleDate, SaleInputDate, FBillNo, FCashAll, "
                                      "FCardAll) VALUES (?, ?, 1, ?, 0, ?, ?, ?, ?, ?)"),
                       {user, admin, (M(cash) + M(card)).toVariant(), QString::fromLatin1(stamp),
                        QString::fromLatin1(stamp), NotNullText(billNo), M(cash).toVariant(),
                        M(card).toVariant()});
}

// Adds one line to a sale with list price and sale price equal and no points. It returns the
// line's id so that Returned can name that line later.
qint64 AddLine(TestDatabase &t, qint64 sale, qint64 user, const char *price, int quantity)
{
    return t.db.insert(QStringLiteral("INSERT INTO S_SaleDetail (SaleID, UserID, ProName, "
                                      "ProPrice, ProSalePrice, ProJiFen, ProShuliang) "
                                      "VALUES (?, ?, '菜', ?, ?, 0, ?)"),
                       {sale, user, M(price).toVariant(), M(price).toVariant(), quantity});
}

// Runs a real recharge as of the given time; a negative amount such as "-40" makes it a
// withdrawal. maker carries the operator's name, "admin" for the administrator. A failed QVERIFY
// here returns only from this helper: the test is marked failed, but the caller goes on.
void Recharged(TestDatabase &t, qint64 admin, qint64 member, const char *amount, const char *at)
{
    RechargeRequest r;
    r.memberId = member;
    r.storeId = 1;
    r.amount = M(amount);
    r.maker = admin == Admin ? QStringLiteral("admin") : ClerkName;
    r.adminId = admin;
    r.now = At(at);
    QVERIFY(Recharge(t.db).Run(r).written());
}

// Returns one sale line through the SaleReturn operation, always as the clerk. Prepare must yield
// a Plan, not a refusal. The refusal message, if there is one, becomes the failure text of
// QVERIFY2.
void Returned(TestDatabase &t, qint64 member, qint64 line, const char *at)
{
    SaleReturn op(t.db);
    SaleReturn::Request r;
    r.memberId = member;
    r.saleDetailId = line;
    const auto plan = op.Prepare(member, line);
    QVERIFY(std::holds_alternative<SaleReturn::Plan>(plan));
    // Only a Mixed plan gets its split set, taken from the plan's offered refund; any other plan
    // leaves split as the Request default.
    if (std::get<SaleReturn::Plan>(plan).payment == SaleReturn::Payment::Mixed)
        r.split = std::get<SaleReturn::Plan>(plan).offeredRefund();
    r.adminId = Clerk;
    r.now = At(at);
    r.pointsConfirmed = -1e9;
    const SaleReturn::Result done = op.Run(r);
    QVERIFY2(done.written(), done.refusal ? qPrintable(done.refusal->message) : "");
}

// A shop day, 5 March 2024, of the clerk (id 2) and the administrator (1),
// between a day before and a day after:
//
//   03-04 14:00  clerk  member sale 30 x 1 + 10 x 2, cash 50
//   03-05 09:30  clerk  member sale 20 x 1 + 6 x 1, cash 16, stored value 10
//   03-05 10:00  clerk  walk-in retail sale 15 x 2, cash 30
//   03-05 10:30  admin  member's retail sale 25, stored value 25
//   03-05 11:00  clerk  recharge 200; 11:30 withdrawal 40
//   03-05 12:00  clerk  count-card top-up, 99.50
//   03-05 12:30  clerk  points redemption with 5.25 cash added
//   03-05 13:00  clerk  return of the 03-04 sale's 10 x 2 (cash back)
//   03-05 13:30  clerk  return of the 09:30 sale's 6 x 1 (back to the stored value)
//   03-05 14:00  admin  recharge 100
//   03-06 09:00  clerk  member sale 7, cash 7
struct ShopDay {
    // Member ids filled in by the constructor. wang carries every clerk operation of the day, and
    // li carries the administrator's sale and recharge.
    qint64 wang = 0;
    qint64 li = 0;

    // Sales and lines are inserted directly, while recharges, the top-up, the redemption and the
    // returns run as the real operations, so their records are as those write them. The order
    // matters: each return names a line inserted above it.
    explicit ShopDay(TestDatabase &t)
    {
        // Adds the clerk as an operator row named ClerkName. The redemption figures are matched by
        // this name, and the closings list it as the operator.
        t.db.exec(QStringLiteral("INSERT INTO admin (Admin_Name, Admin_Pwd, Admin_Group) "
                                 "VALUES (?, '1234', '1')"),
                  {ClerkName});
        // wang starts with stored value 500 and User_Num 100. li starts with stored value 50.
        wang = t.db.insert(
            QStringLiteral("INSERT INTO User_Info (User_Card, User_Name, "
                           "User_ChuZhi, User_Num) VALUES ('1001', '王建国', 500, 100)"));
        li = t.db.insert(QStringLiteral("INSERT INTO User_Info (User_Card, User_Name, User_ChuZhi) "
                                        "VALUES ('1002', '李秀英', 50)"));
        // An assistant and a service item for the count-card top-up to refer to.
        const qint64 assistant =
            t.db.insert(QStringLiteral("INSERT INTO SL_DaoGou (DaoGouName) VALUES ('张丽')"));
        const qint64 item = t.db.insert(QStringLiteral(
            "INSERT INTO TblServiceInfo (FServiceCard, FServiceName) VALUES ('01', '洗车')"));

        // s0 on the day before is all cash, 50 = 30 + 10 x 2. Its 10 x 2 line is returned on
        // 03-05, so that refund of 20 lands in the 03-05 figures, while 03-04 still shows the 50
        // as paid.
        const qint64 s0 = AddSale(t, "2024-03-04 14:00:00", Clerk, wang, "50", "0");
        AddLine(t, s0, wang, "30", 1);
        const qint64 s0b = AddLine(t, s0, wang, "10", 2);
        // 16 cash plus 10 stored value gives 26 = 20 + 6. The 6 line is returned at 13:30, and the
        // refund goes back to the stored value.
        const qint64 s1 = AddSale(t, "2024-03-05 09:30:00", Clerk, wang, "16", "10");
        AddLine(t, s1, wang, "20", 1);
        const qint64 s1b = AddLine(t, s1, wang, "6", 1);
        // Walk-in sale with UserID 0 and a bill number. Its 30 counts in the sales cash and again
        // in the retail cash.
        const qint64 s2 = AddSale(t, "2024-03-05 10:00:00", Clerk, 0, "30", "0",
                                  QStringLiteral("LS202403050001"));
        AddLine(t, s2, 0, "15", 2);
        // The administrator's retail sale for li, all 25 from the stored value, with no cash.
        const qint64 s3 = AddSale(t, "2024-03-05 10:30:00", Admin, li, "0", "25",
                                  QStringLiteral("LS202403050002"));
        AddLine(t, s3, li, "25", 1);

        // The 11:30 withdrawal is the point where figuresOfAShiftWithinTheDay splits the clerk's
        // day. It falls in the afternoon, because a range's end is not included in it.
        Recharged(t, Clerk, wang, "200", "2024-03-05 11:00:00");
        Recharged(t, Clerk, wang, "-40", "2024-03-05 11:30:00");

        // 99.50 paid money at 12:00, the count-card money of the clerk's afternoon.
        CountTopUpRequest top;
        top.memberId = wang;
        top.entry = {item, 10, M("99.5"), assistant, 1, 0, QString()};
        top.adminId = Clerk;
        top.now = At("2024-03-05 12:00:00");
        const CountTopUpResult topped = CountTopUp(t.db).Run(top);
        QVERIFY2(topped.written(), topped.refusal ? qPrintable(topped.refusal->message) : "");

        // Of the redemption entry only the 5.25, the cash added, shows in the closing, as
        // redemptionCash.
        RedemptionRequest red;
        red.memberId = wang;
        red.entry = {QStringLiteral("毛巾"), M("55.25"), 50, M("5.25"), QString()};
        red.admin = ClerkName;
        red.adminId = Clerk;
        red.now = At("2024-03-05 12:30:00");
        QVERIFY(Redemption(t.db).Run(red).written());

        // Both returns are dated in the clerk's 03-05 afternoon: 20 back in cash for s0b and 6
        // back to the stored value for s1b.
        Returned(t, wang, s0b, "2024-03-05 13:00:00");
        Returned(t, wang, s1b, "2024-03-05 13:30:00");
        Recharged(t, Admin, li, "100", "2024-03-05 14:00:00");
        // s4 on 03-06 falls outside every single-day range. Only the "three days of the shop" row
        // counts it.
        const qint64 s4 = AddSale(t, "2024-03-06 09:00:00", Clerk, wang, "7", "0");
        AddLine(t, s4, wang, "7", 1);
    }
};

// The figures a closing shows, as texts with two decimals (the refunds
// given apart: the statistics know the sales' returns by the sale's day).
QStringList Texts(const ClosingFigures &f)
{
    QStringList out;
    // The nine texts come in the same order as FromTheStatistics returns them, because QCOMPARE
    // matches the two lists whole.
    for (const Money m : {f.salesCash, f.salesStoredValue, f.retailCash, f.retailStoredValue,
                          f.recharged, f.withdrawn, f.countCardMoney, f.redemptionCash})
        out << m.toString();
    // The statistics' 总充值金额: recharges less withdrawals.
    out << (f.recharged - f.withdrawn).toString();
    return out;
}

// The same figures from the statistics windows' own figures of whole days
// and one operator (0: every one), the count statistics' top-ups and the
// redemption records: what an operator reads in 统计, 计次统计 and 兑分.
// The sales as paid: sale by sale of the statistics' list, the cash and
// stored value the sale kept and what its returns gave back.
QStringList FromTheStatistics(TestDatabase &t, const QDate &first, const QDate &last,
                              qint64 adminId, const QString &adminName)
{
    // Whole days from first to last, with AllChoice for the two other choices. The operator is set
    // only for a nonzero adminId, so 0 reads every operator's records.
    ReportCriteria c{first, last, AllChoice, AllChoice};
    if (adminId) {
        c.operatorName = adminName;
        c.operatorId = adminId;
    }
    const SalesStatistics::Totals sales =
        SalesStatistics::Compute(t.db, c, SalesStatistics::Mode::Sales);
    const SalesStatistics::Totals recharges =
        SalesStatistics::Compute(t.db, c, SalesStatistics::Mode::Recharges);
    // The lists, added up here: the retail sales and the two signs of the
    // recharges, which the statistics show only row by row.
    Money retailCash, retailCard, recharged, withdrawn;
    // Added up row by row from the sales list: 总现金, 总储值 and their refunds.
    Money cash, card;
    {
        // For each listed sale, its lines' refund sums are added back to the sale's columns 9 and
        // 10. The sale row holds what was left after its returns: s1 keeps stored value 4 after
        // the 6 return, and 4 + 6 gives back the 10 it was paid.
        const QuerySource list = SalesStatistics::SaleList(t.db, c);
        QSqlQuery q = t.db.exec(list.sql, list.binds);
        while (q.next()) {
            // An aggregate without GROUP BY yields exactly one row, so the unchecked back.next()
            // always lands on it.
            QSqlQuery back = t.db.exec(QStringLiteral("SELECT SUM(FRefundCash), SUM(FRefundCard) "
                                                      "FROM S_SaleDetail WHERE SaleID = ?"),
                                       {q.value(0)});
            back.next();
            const Money backCash = Money::fromVariant(back.value(0));
            const Money backCard = Money::fromVariant(back.value(1));
            cash += Money::fromVariant(q.value(9)) + backCash;
            card += Money::fromVariant(q.value(10)) + backCard;
            // 序号 ... 总现金, 总储值; a retail screen's sale has a bill number.
            if (t.value(QStringLiteral("SELECT FBillNo FROM S_Sale WHERE SaleID = ?"), {q.value(0)})
                    .toString()
                    .isEmpty())
                continue;
            retailCash += Money::fromVariant(q.value(9)) + backCash;
            retailCard += Money::fromVariant(q.value(10)) + backCard;
        }
    }
    {
        // Column 3 is the signed amount. A withdrawal of -40 adds 40 to withdrawn, and a recharge
        // of 200 adds 200 to recharged.
        const QuerySource list = SalesStatistics::RechargeList(t.db, c);
        QSqlQuery q = t.db.exec(list.sql, list.binds);
        while (q.next()) {
            const Money m = Money::fromVariant(q.value(3));
            if (m.isNegative())
                withdrawn -= m;
            else
                recharged += m;
        }
    }
    // The count statistics get the same days and the same operator id, with 0 for all operators.
    CountStatistics::Criteria counts;
    counts.startDay = first;
    counts.endDay = last;
    counts.operatorId = adminId;
    const CountStatistics::Totals topUps =
        CountStatistics::Compute(t.db, counts, CountStatistics::Mode::TopUps);
    Money redemption;
    {
        // Records(0) is read unfiltered here. Rows are kept by the first ten characters of column
        // 10, compared as ISO date text, which orders like the dates. They are also filtered by
        // column 9's trimmed operator name against adminName, since those records hold a name, not
        // an id.
        QSqlQuery q = t.db.exec(Redemption::Records(0).sql);
        while (q.next()) {
            const QString day = q.value(10).toString().left(10);
            if (day < first.toString(Qt::ISODate) || day > last.toString(Qt::ISODate))
                continue;
            if (adminId && q.value(9).toString().trimmed() != adminName)
                continue;
            redemption += Money::fromVariant(q.value(6));
        }
    }
    // These statistics figures are texts. A zero one arrives as "0" and is turned into "0.00" to
    // match Money::toString.
    const auto shown = [](const QString &figure) {
        return figure == QLatin1String("0") ? QStringLiteral("0.00") : figure;
    };
    // The last text is the statistics' own recharge total, which Texts matches with recharged
    // minus withdrawn; for the clerk's day that is 200 - 40 = 160.
    return {cash.toString(),       card.toString(),       retailCash.toString(),
            retailCard.toString(), recharged.toString(),  withdrawn.toString(),
            shown(topUps.money),   redemption.toString(), shown(recharges.recharged)};
}

// Every request closes at the same till, with float 100 and counted 400. now is 2024-03-07 08:00,
// later than every range the tests close, so the end-in-the-future check passes. administrator is
// set only for Admin.
TillClosingRequest Request(ClosingKind kind, qint64 admin, const QString &name, const char *from,
                           const char *to)
{
    TillClosingRequest r;
    r.kind = kind;
    r.till = QStringLiteral("前台一号");
    r.adminId = admin;
    r.adminName = name;
    // The refusals test relies on this: the clerk asking for a Day closing is refused.
    r.administrator = admin == Admin;
    r.from = At(from);
    r.to = At(to);
    r.openingFloat = M("100");
    r.counted = M("400");
    r.now = At("2024-03-07 08:00:00");
    return r;
}

// The query FaultInjection snapshots: after a fault or a refusal, the closing rows must read
// exactly as before.
const QStringList ClosingRows{QStringLiteral("SELECT * FROM TblTillClosing ORDER BY FID")};

// Closings of the clerk's shift, run as a till of its own. Exit code 0:
// stored, 5: refused, 4: a database failure.
int RunTill(const DatabaseTarget &target, const QString &till)
{
    // A connection named "till" of its own, opened on the parent's test database. The parent
    // filled that database with ShopDay, and the child does not build it again. Both children
    // close the same clerk range, 03-05 00:00 to 03-06 00:00, so only one can store it.
    Database db(QStringLiteral("till"));
    try {
        db.open(target);
        TillClosingRequest r = Request(ClosingKind::Shift, Clerk, ClerkName, "2024-03-05 00:00:00",
                                       "2024-03-06 00:00:00");
        r.till = till;
        // A stored closing exits 0 and a refusal exits 5. A DbError from opening or running exits
        // 4, which the parent's counts reject.
        return TillClosing(db).Run(r).written() ? 0 : 5;
    } catch (const DbError &e) {
        qWarning("database error: %s", qPrintable(e.text()));
        return 4;
    }
}

} // namespace

// Each test slot builds its own TestDatabase and ShopDay, so no test sees another's closings.
class TestTillClosing : public QObject
{
    Q_OBJECT
private slots:
    void figuresAgreeWithTheStatistics_data();
    void figuresAgreeWithTheStatistics();
    void figuresOfAShiftWithinTheDay();
    void figuresAgreeOnTheDemoData();
    void figuresAgreeOnAManyDaysShop();
    void storedClosing_data();
    void storedClosing();
    void aFaultLeavesNothing();
    void refusals_data();
    void refusals();
    void aRangeIsClosedOnce();
    void twoTillsCloseAtOnce();
    void nextRangeStartsWhereTheLastEnded();
    void whoSeesWhichClosings();
};

void TestTillClosing::figuresAgreeWithTheStatistics_data()
{
    // Shift rows name an operator, and Day rows pass 0 for the whole shop. The 03-04 row checks
    // the earlier sale as paid, without its next-day return. The three-days row takes in the 03-06
    // sale.
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<int>("kind");
    QTest::addColumn<qint64>("admin");
    QTest::newRow("the clerk's day")
        << QDate(2024, 3, 5) << QDate(2024, 3, 5) << int(ClosingKind::Shift) << Clerk;
    QTest::newRow("the administrator's day")
        << QDate(2024, 3, 5) << QDate(2024, 3, 5) << int(ClosingKind::Shift) << Admin;
    QTest::newRow("the shop's day")
        << QDate(2024, 3, 5) << QDate(2024, 3, 5) << int(ClosingKind::Day) << qint64(0);
    QTest::newRow("the day before: the earlier sale and its return")
        << QDate(2024, 3, 4) << QDate(2024, 3, 4) << int(ClosingKind::Shift) << Clerk;
    QTest::newRow("three days of the shop")
        << QDate(2024, 3, 4) << QDate(2024, 3, 6) << int(ClosingKind::Day) << qint64(0);
}

void TestTillClosing::figuresAgreeWithTheStatistics()
{
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(int, kind);
    QFETCH(qint64, admin);
    TestDatabase t;
    ShopDay day(t);
    const QString name = admin == Clerk ? ClerkName : QStringLiteral("admin");
    // Whole days as a range: from first at 00:00 up to the day after last at 00:00, which covers
    // the same days the statistics read by date.
    const ClosingFigures f =
        TillClosing::Figures(t.db, ClosingKind(kind), admin, name, QDateTime(first, QTime(0, 0)),
                             QDateTime(last.addDays(1), QTime(0, 0)));
    QCOMPARE(Texts(f), FromTheStatistics(t, first, last, admin, name));
}

void TestTillClosing::figuresOfAShiftWithinTheDay()
{
    TestDatabase t;
    ShopDay day(t);
    // The clerk's morning up to 11:30: the two sales as paid (the 09:30
    // one's stored value 10, though its 13:30 return gave 6 of it back) and
    // the recharge; the withdrawal at 11:30 opens the next shift.
    const ClosingFigures morning =
        TillClosing::Figures(t.db, ClosingKind::Shift, Clerk, ClerkName, At("2024-03-05 00:00:00"),
                             At("2024-03-05 11:30:00"));
    QCOMPARE(Texts(morning), (QStringList{"46.00", "10.00", "30.00", "0.00", "200.00", "0.00",
                                          "0.00", "0.00", "200.00"}));
    QVERIFY(morning.refundCash.isZero() && morning.refundStoredValue.isZero());
    // The afternoon gave the refunds: 20 in cash for the day before's sale,
    // 6 to the stored value for the morning's.
    const ClosingFigures afternoon =
        TillClosing::Figures(t.db, ClosingKind::Shift, Clerk, ClerkName, At("2024-03-05 11:30:00"),
                             At("2024-03-06 00:00:00"));
    QCOMPARE(Texts(afternoon), (QStringList{"0.00", "0.00", "0.00", "0.00", "0.00", "40.00",
                                            "99.50", "5.25", "-40.00"}));
    QCOMPARE(afternoon.refundCash.toString(), QStringLiteral("20.00"));
    QCOMPARE(afternoon.refundStoredValue.toString(), QStringLiteral("6.00"));
    // Cash in the drawer: 100 + 46 + 200 + 99.50 + 5.25 - 40 - 20 over both.
    QCOMPARE((morning.expectedCash(M("100")) + afternoon.expectedCash(Money())).toString(),
             QStringLiteral("390.75"));
    // The day before is counted as it was paid, the return of its sale
    // the next day changes nothing of it.
    const ClosingFigures dayBefore =
        TillClosing::Figures(t.db, ClosingKind::Shift, Clerk, ClerkName, At("2024-03-04 00:00:00"),
                             At("2024-03-05 00:00:00"));
    QCOMPARE(dayBefore.salesCash.toString(), QStringLiteral("50.00"));
    QVERIFY(dayBefore.refundCash.isZero());
    // The administrator gave no refund that day.
    const ClosingFigures admin =
        TillClosing::Figures(t.db, ClosingKind::Shift, Admin, QStringLiteral("admin"),
                             At("2024-03-05 00:00:00"), At("2024-03-06 00:00:00"));
    QVERIFY(admin.refundCash.isZero() && admin.refundStoredValue.isZero());
}

void TestTillClosing::figuresAgreeOnTheDemoData()
{
    // Demo content in place of ShopDay. The operator list starts with {0, empty name}, which gives
    // the shop's Day closing, followed by each admin row as a Shift.
    TestDatabase t(TestDatabase::Content::Demo);
    QSqlQuery admins = t.db.exec(QStringLiteral("SELECT Admin_ID, Admin_Name FROM admin"));
    QList<QPair<qint64, QString>> operators{{0, QString()}};
    while (admins.next())
        operators.append({admins.value(0).toLongLong(), admins.value(1).toString()});
    // From 2000-01-01 through the test clock's date, with the same range given to both sides.
    const QDate first(2000, 1, 1);
    const QDate last = t.clock.now().date();
    for (const auto &[id, name] : operators) {
        const ClosingFigures f = TillClosing::Figures(
            t.db, id ? ClosingKind::Shift : ClosingKind::Day, id, name,
            QDateTime(first, QTime(0, 0)), QDateTime(last.addDays(1), QTime(0, 0)));
        QCOMPARE(Texts(f), FromTheStatistics(t, first, last, id, name));
        // The shop's row must show sales cash and recharges, so the comparison is not between two
        // lists of zeros.
        if (id == 0)
            QVERIFY(!f.salesCash.isZero() && !f.recharged.isZero());
    }
}

void TestTillClosing::figuresAgreeOnAManyDaysShop()
{
    // Ten days of three operators, written as the operations write them:
    // member and retail sales in cash, stored value or both, some lines
    // returned (the sale's cash or stored value lowered by the line),
    // recharges and withdrawals, count-card top-ups, redemptions with cash.
    TestDatabase t;
    ShopDay day(t);
    // A third operator for the random operations.
    t.db.exec(QStringLiteral("INSERT INTO admin (Admin_Name, Admin_Pwd, Admin_Group) "
                             "VALUES ('二号收银', '1', '1')"));
    // A fixed seed, so every run writes the same 600 sales and a failing comparison repeats.
    QRandomGenerator random(20240305);
    // bounded(1, most) gives 1 to most - 1, times 100 units, so cents(300) lies between 100 and
    // 29900 units.
    const auto cents = [&random](int most) {
        return Money::fromUnits(qint64(random.bounded(1, most)) * 100);
    };
    // A random second of the given day, counting day 0 as 2024-04-01, rendered in the stamp shape
    // At reads.
    const auto stamp = [&random](int day) {
        return QDateTime(QDate(2024, 4, 1).addDays(day), QTime(0, 0))
            .addSecs(random.bounded(0, 86400))
            .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    };
    // All rows are written in one transaction, committed before any figure is read.
    Transaction tx(t.db);
    for (int i = 0; i < 600; ++i) {
        // 1 to 3: Admin, Clerk and the operator added above. The check loop below names that
        // operator as id 3.
        const qint64 admin = random.bounded(1, 4);
        const QString at = stamp(random.bounded(0, 10));
        // A whole part of 1 to 4999 (times 100 units) plus 0 to 99 steps of 25 units. The amount
        // is the price's units times a quantity of 1 to 3.
        const Money price = cents(5000) + Money::fromUnits(random.bounded(0, 100) * 25);
        const int quantity = random.bounded(1, 4);
        const Money amount = Money::fromUnits(price.units() * quantity);
        const int how = random.bounded(0, 3); // cash, stored value, both
        // how 2 puts a third of the amount on the stored value, rounded down in units, and the
        // rest in cash: 1000 units gives 333 and 667.
        Money card = how == 0 ? Money() : how == 1 ? amount : Money::fromUnits(amount.units() / 3);
        Money cash = amount - card;
        const bool retail = random.bounded(0, 4) == 0;
        const bool returned = random.bounded(0, 6) == 0;
        Money backCard, backCash;
        // Each sale has this one line, so a return gives back all of it: backCard equals card
        // (card never exceeds amount), and backCash is the rest. The sale row then keeps cash 0
        // and card 0, and the statistics recover what was paid from the refunds alone.
        if (returned) {
            // The line came back: taken from the stored value first.
            backCard = std::min(card, amount);
            backCash = amount - backCard;
            card -= backCard;
            cash -= backCash;
        }
        // Member sales go to day.wang with an empty bill number, and retail ones to UserID 0 with
        // bill "LS<i>", the same split FromTheStatistics makes.
        const qint64 sale = t.db.insert(
            QStringLiteral("INSERT INTO S_Sale (UserID, AdminID, StoreID, PriceAll, JiFenAll, "
                           "SaleDate, SaleInputDate, FBillNo, FCashAll, FCardAll) "
                           "VALUES (?, ?, 1, ?, 0, ?, ?, ?, ?, ?)"),
            {retail ? 0 : day.wang, admin, (cash + card).toVariant(), at, at,
             retail ? QStringLiteral("LS%1").arg(i) : QString(QLatin1String("")), cash.toVariant(),
             card.toVariant()});
        // The sold line is flagged when it was returned. The return is a second line with negative
        // price and quantity, carrying the refunds, its own random return day among the ten, and
        // the operator.
        t.db.exec(QStringLiteral("INSERT INTO S_SaleDetail (SaleID, UserID, ProName, ProPrice, "
                                 "ProSalePrice, ProJiFen, ProShuliang, FReturnFlag) "
                                 "VALUES (?, 1, '菜', ?, ?, 0, ?, ?)"),
                  {sale, price.toVariant(), price.toVariant(), quantity, returned ? 1 : 0});
        if (returned)
            t.db.exec(
                QStringLiteral("INSERT INTO S_SaleDetail (SaleID, UserID, ProName, "
                               "ProPrice, ProSalePrice, ProJiFen, ProShuliang, "
                               "FReturnFlag, FRefundCash, FRefundCard, FReturnDate, "
                               "FReturnAdminID) VALUES (?, 1, '菜', ?, ?, 0, ?, 1, ?, ?, ?, ?)"),
                {sale, (-price).toVariant(), (-price).toVariant(), -quantity, backCash.toVariant(),
                 backCard.toVariant(), stamp(random.bounded(0, 10)), admin});
        // Every third i: for odd i, that is i = 3, 9, 15 and so on, a withdrawal of 1 to 299 whole
        // units; for even i a recharge of 1 to 2999, so both signs appear.
        if (i % 3 == 0)
            t.db.exec(QStringLiteral("INSERT INTO TblAddMoney (FBillNo, UserID, FStoreID, "
                                     "FAddMoney, FDate, FAdminID) VALUES (?, 1, 1, ?, ?, ?)"),
                      {QStringLiteral("B%1").arg(i),
                       (i % 2 ? -cents(300) : cents(3000)).toVariant(),
                       stamp(random.bounded(0, 10)), admin});
        // Every fifth i: a count-card top-up with paid money, dated on a random day.
        if (i % 5 == 0)
            t.db.exec(
                QStringLiteral("INSERT INTO TblAddCardCountHistory (FUserID, FServiceID, "
                               "FCount, FAdminID, FPayMoney, FDate) VALUES (1, 1, 5, ?, ?, ?)"),
                {admin, cents(900).toVariant(), stamp(random.bounded(0, 10))});
        // Every seventh i: a redemption with cash added. CashAdmin is filled with the operator's
        // name, looked up by id in the same statement, because redemptions are matched by name.
        if (i % 7 == 0)
            t.db.exec(QStringLiteral("INSERT INTO User_Cash (UserID, CashAddMoney, CashAdmin, "
                                     "CashDate) VALUES (1, ?, (SELECT Admin_Name FROM admin "
                                     "WHERE Admin_ID = ?), ?)"),
                      {(cents(50) + Money::fromUnits(2500)).toVariant(), admin,
                       stamp(random.bounded(0, 10))});
    }
    tx.commit();
    // The names must match the admin rows, since the redemption figures on both sides go by name.
    const QList<QPair<qint64, QString>> operators{{0, QString()},
                                                  {Admin, QStringLiteral("admin")},
                                                  {Clerk, ClerkName},
                                                  {3, QStringLiteral("二号收银")}};
    // d = 0, 3, 6, 9 gives the ranges days 0–2, 3–5, 6–8, and day 9 alone, together the ten days
    // without overlap.
    for (int d = 0; d < 10; d += 3) {
        const QDate first = QDate(2024, 4, 1).addDays(d);
        const QDate last = first.addDays(d == 9 ? 0 : 2);
        for (const auto &[id, name] : operators) {
            const ClosingFigures f = TillClosing::Figures(
                t.db, id ? ClosingKind::Shift : ClosingKind::Day, id, name,
                QDateTime(first, QTime(0, 0)), QDateTime(last.addDays(1), QTime(0, 0)));
            QCOMPARE(Texts(f), FromTheStatistics(t, first, last, id, name));
            // The shop's days hold every kind of figure.
            if (id == 0)
                QVERIFY(!f.salesCash.isZero() && !f.refundCash.isZero() &&
                        !f.refundStoredValue.isZero() && !f.retailCash.isZero());
        }
    }
}

void TestTillClosing::storedClosing_data()
{
    QTest::addColumn<QString>("remark");
    // The remark as the closing keeps it. Quotes and SQL text stay as typed. Blanks at both ends
    // go, and the line break between two texts becomes one space: "  现金😀\n短款\r\n " gives "现金😀 短款".
    QTest::addColumn<QString>("stored");
    QTest::newRow("plain") << QStringLiteral("少了一张五十") << QStringLiteral("少了一张五十");
    QTest::newRow("quotes and SQL") << QStringLiteral("'); DROP TABLE TblTillClosing; --\"")
                                    << QStringLiteral("'); DROP TABLE TblTillClosing; --\"");
    QTest::newRow("emoji, lines and blanks")
        << QStringLiteral("  现金😀\n短款\r\n ") << QStringLiteral("现金😀 短款");
    // A remark of exactly MaxRemark characters is accepted unchanged.
    QTest::newRow("the longest") << QString(TillClosing::MaxRemark, QChar(0x4E00))
                                 << QString(TillClosing::MaxRemark, QChar(0x4E00));
}

void TestTillClosing::storedClosing()
{
    QFETCH(QString, remark);
    QFETCH(QString, stored);
    TestDatabase t;
    ShopDay day(t);
    TillClosingRequest r =
        Request(ClosingKind::Shift, Clerk, ClerkName, "2024-03-05 00:00:00", "2024-03-06 00:00:00");
    r.openingFloat = M("100");
    // Counted 380.5 against an expected 390.75 leaves a difference of -10.25.
    r.counted = M("380.5");
    r.remark = remark;
    const TillClosingResult done = TillClosing(t.db).Run(r);
    QVERIFY2(done.written(), done.refusal ? qPrintable(done.refusal->message) : "");
    // A stored closing reports a default Touches().
    QVERIFY(done.touched == Touches());
    const ClosingRecord &c = done.closing;
    // The stored figures equal a fresh Figures over the same range, kind and operator.
    QCOMPARE(c.figures,
             TillClosing::Figures(t.db, ClosingKind::Shift, Clerk, ClerkName, r.from, r.to));
    // 100 + 46 + 200 + 99.50 + 5.25 - 40 - 20 (the refund for the day before's sale).
    QCOMPARE(c.expected.toString(), QStringLiteral("390.75"));
    QCOMPARE(c.counted.toString(), QStringLiteral("380.50"));
    QCOMPARE(c.difference.toString(), QStringLiteral("-10.25"));
    QCOMPARE(c.remark, stored);
    // What is read back is what was stored, every figure of it.
    const std::optional<ClosingRecord> loaded = TillClosing::Load(t.db, done.id);
    QVERIFY(loaded);
    QCOMPARE(*loaded, c);
    QCOMPARE(loaded->till, QStringLiteral("前台一号"));
    QCOMPARE(loaded->adminId, Clerk);
    QCOMPARE(loaded->at, r.now);
    // The slip says all of it.
    const Slip slip = TillClosing::SlipOf(*loaded);
    QCOMPARE(slip.heading, QStringLiteral("交班"));
    QCOMPARE(slip.operatorName, ClerkName);
    // Finds a slip line by label. A missing label gives "(none)", so the failure shows a value
    // instead of an empty one.
    const auto line = [&slip](const QString &label) {
        for (const SlipLine &l : slip.lines)
            if (l.label == label)
                return l.value;
        return QStringLiteral("(none)");
    };
    QCOMPARE(line(QStringLiteral("销售现金")), QStringLiteral("46.00"));
    QCOMPARE(line(QStringLiteral("退货退现金")), QStringLiteral("20.00"));
    QCOMPARE(line(QStringLiteral("退货退储值")), QStringLiteral("6.00"));
    QCOMPARE(line(QStringLiteral("应有现金")), QStringLiteral("390.75"));
    QCOMPARE(line(QStringLiteral("差额")), QStringLiteral("-10.25"));
    QCOMPARE(line(QStringLiteral("备注")), stored);
}

void TestTillClosing::aFaultLeavesNothing()
{
    TestDatabase t;
    ShopDay day(t);
    // The fault is injected before the insert into TblTillClosing. The rows read by ClosingRows
    // must match before and after the attempt.
    FaultInjection::ExpectNothingWritten(
        t.db, QStringLiteral("BEFORE INSERT ON TblTillClosing"), ClosingRows, [&] {
            TillClosing(t.db).Run(Request(ClosingKind::Shift, Clerk, ClerkName,
                                          "2024-03-05 00:00:00", "2024-03-06 00:00:00"));
        });
    // Nothing of it stands in the way of the closing afterwards.
    QVERIFY(TillClosing(t.db)
                .Run(Request(ClosingKind::Shift, Clerk, ClerkName, "2024-03-05 00:00:00",
                             "2024-03-06 00:00:00"))
                .written());
}

void TestTillClosing::refusals_data()
{
    // what picks the one field refusals spoils. focus names the input the message points at, empty
    // when the refusal concerns no field.
    QTest::addColumn<int>("what");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("the clerk closes the day") << 0 << "你不是管理员，无此权限！"
                                              << "";
    QTest::newRow("no start") << 1 << "开始时间无效，请重新选择！"
                              << "dtpFrom";
    QTest::newRow("end before start") << 2 << "结束时间必须晚于开始时间！"
                                      << "dtpTo";
    QTest::newRow("end in the future") << 3 << "结束时间不能晚于当前时间！"
                                       << "dtpTo";
    QTest::newRow("negative float") << 4 << "备用金不能为负数!"
                                    << "edt_Float";
    QTest::newRow("negative counted") << 5 << "实点现金不能为负数!"
                                      << "edt_Counted";
    QTest::newRow("10 000 characters of remark") << 6 << "备注不能超过200个字!"
                                                 << "edt_Remark";
    QTest::newRow("no till name") << 7 << "本机名称为空，不能交班！"
                                  << "";
    QTest::newRow("an operator gone") << 8 << "当前操作员已不存在，不能交班！"
                                      << "";
}

void TestTillClosing::refusals()
{
    QFETCH(int, what);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    TestDatabase t;
    ShopDay day(t);
    TillClosingRequest r =
        Request(ClosingKind::Shift, Clerk, ClerkName, "2024-03-05 00:00:00", "2024-03-06 00:00:00");
    // Each case spoils one field of an otherwise valid clerk shift. Case 3 ends one second after
    // now, case 7's till name is only blanks, and case 8 names an operator id with no admin row.
    switch (what) {
    case 0:
        r.kind = ClosingKind::Day;
        break;
    case 1:
        r.from = QDateTime();
        break;
    case 2:
        r.to = r.from;
        break;
    case 3:
        r.to = r.now.addSecs(1);
        break;
    case 4:
        r.openingFloat = -M("0.01");
        break;
    case 5:
        r.counted = -M("1");
        break;
    case 6:
        r.remark = QString(10000, QLatin1Char('x'));
        break;
    case 7:
        r.till = QStringLiteral("   ");
        break;
    case 8:
        r.adminId = 99;
        break;
    }
    TillClosing op(t.db);
    // Check alone and Run must give the same message, and Run must leave the closing rows as they
    // were.
    const std::optional<Refusal> checked = op.Check(r);
    QVERIFY(checked);
    QCOMPARE(checked->message, message);
    QCOMPARE(checked->focus, focus);
    const QStringList before = FaultInjection::Snapshot(t.db, ClosingRows);
    const TillClosingResult done = op.Run(r);
    QVERIFY(done.refusal);
    QCOMPARE(done.refusal->message, message);
    QCOMPARE(FaultInjection::Snapshot(t.db, ClosingRows), before);
}

void TestTillClosing::aRangeIsClosedOnce()
{
    TestDatabase t;
    ShopDay day(t);
    TillClosing op(t.db);
    QVERIFY(op.Run(Request(ClosingKind::Shift, Clerk, ClerkName, "2024-03-05 08:00:00",
                           "2024-03-05 16:00:00"))
                .written());
    // The clerk's 08:00–16:00 shift is stored first. Overlaps of one second at either end are
    // refused, while a range starting exactly at 16:00 stores. The administrator's shift and the
    // shop's day are kept apart from the clerk's, but a second day closing inside the stored day
    // is refused.
    const struct {
        ClosingKind kind;
        qint64 admin;
        const char *from;
        const char *to;
        bool stored;
    } tries[] = {
        {ClosingKind::Shift, Clerk, "2024-03-05 08:00:00", "2024-03-05 16:00:00", false},
        {ClosingKind::Shift, Clerk, "2024-03-05 15:59:59", "2024-03-05 20:00:00", false},
        {ClosingKind::Shift, Clerk, "2024-03-05 00:00:00", "2024-03-05 08:00:01", false},
        {ClosingKind::Shift, Admin, "2024-03-05 08:00:00", "2024-03-05 16:00:00", true},
        {ClosingKind::Shift, Clerk, "2024-03-05 16:00:00", "2024-03-05 20:00:00", true},
        {ClosingKind::Day, Admin, "2024-03-05 00:00:00", "2024-03-06 00:00:00", true},
        {ClosingKind::Day, Admin, "2024-03-05 12:00:00", "2024-03-05 13:00:00", false},
    };
    for (const auto &attempt : tries) {
        const QString name = attempt.admin == Clerk ? ClerkName : QStringLiteral("admin");
        const TillClosingResult done =
            op.Run(Request(attempt.kind, attempt.admin, name, attempt.from, attempt.to));
        QCOMPARE(done.written(), attempt.stored);
        if (!attempt.stored)
            QVERIFY2(done.refusal->message.contains(QStringLiteral("不能重复")),
                     qPrintable(done.refusal->message));
    }
    // The first run plus the three tries marked stored make 4 rows.
    QCOMPARE(t.value(QStringLiteral("SELECT COUNT(*) FROM TblTillClosing")).toInt(), 4);
}

void TestTillClosing::twoTillsCloseAtOnce()
{
    TestDatabase t;
    ShopDay day(t);
    // The children reach the same database by its server connection info or file path, given as
    // two arguments after "--till".
    const QStringList where = t.onServer()
                                  ? QStringList{QStringLiteral("server"), t.target().connInfo}
                                  : QStringList{QStringLiteral("file"), t.target().file};
    QProcess a, b;
    for (QProcess *p : {&a, &b})
        p->setProcessChannelMode(QProcess::ForwardedChannels);
    // The test binary starts itself twice, and RunTests sends both calls to RunTill. The till
    // names differ, while the closing range is the same.
    a.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--till")} + where +
                                                         QStringList{QStringLiteral("前台一号")});
    b.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--till")} + where +
                                                         QStringList{QStringLiteral("前台二号")});
    // Each child gets up to 120 seconds.
    QVERIFY(a.waitForFinished(120000));
    QVERIFY(b.waitForFinished(120000));
    // One of them stored the closing, the other was refused.
    QCOMPARE(QList<int>({a.exitCode(), b.exitCode()}).count(0), 1);
    QCOMPARE(QList<int>({a.exitCode(), b.exitCode()}).count(5), 1);
    QCOMPARE(t.value(QStringLiteral("SELECT COUNT(*) FROM TblTillClosing")).toInt(), 1);
}

void TestTillClosing::nextRangeStartsWhereTheLastEnded()
{
    TestDatabase t;
    ShopDay day(t);
    // now sets the day NextFrom starts from and the end of the second shift.
    const QDateTime now = At("2024-03-05 18:00:00");
    // Before any closing: from the start of the day.
    QCOMPARE(TillClosing::NextFrom(t.db, ClosingKind::Shift, Clerk, now),
             At("2024-03-05 00:00:00"));
    TillClosingRequest r =
        Request(ClosingKind::Shift, Clerk, ClerkName, "2024-03-05 00:00:00", "2024-03-05 14:00:00");
    r.now = now;
    QVERIFY(TillClosing(t.db).Run(r).written());
    // After a closing ending at 14:00, the clerk's next shift starts at that end.
    QCOMPARE(TillClosing::NextFrom(t.db, ClosingKind::Shift, Clerk, now),
             At("2024-03-05 14:00:00"));
    // The administrator's own shift and the shop's day have their own.
    QCOMPARE(TillClosing::NextFrom(t.db, ClosingKind::Shift, Admin, now),
             At("2024-03-05 00:00:00"));
    // No Day closing is stored, so the day also starts at 00:00.
    QCOMPARE(TillClosing::NextFrom(t.db, ClosingKind::Day, Admin, now), At("2024-03-05 00:00:00"));
    // The next shift from there stores.
    r.from = At("2024-03-05 14:00:00");
    r.to = now;
    QVERIFY(TillClosing(t.db).Run(r).written());
}

void TestTillClosing::whoSeesWhichClosings()
{
    TestDatabase t;
    ShopDay day(t);
    TillClosing op(t.db);
    QVERIFY(op.Run(Request(ClosingKind::Shift, Clerk, ClerkName, "2024-03-05 00:00:00",
                           "2024-03-05 12:00:00"))
                .written());
    QVERIFY(op.Run(Request(ClosingKind::Shift, Admin, QStringLiteral("admin"),
                           "2024-03-05 00:00:00", "2024-03-05 12:00:00"))
                .written());
    QVERIFY(op.Run(Request(ClosingKind::Day, Admin, QStringLiteral("admin"), "2024-03-05 00:00:00",
                           "2024-03-06 00:00:00"))
                .written());
    // Joins columns 1 and 3 of each listed row, e.g. "交班" + "收银员".
    const auto listed = [&t](const QuerySource &source) {
        QStringList out;
        QSqlQuery q = t.db.exec(source.sql, source.binds);
        while (q.next())
            out << q.value(1).toString() + q.value(3).toString();
        return out;
    };
    // The clerk, passing false, sees only the own closing. The administrator, passing true, sees
    // all three, listed in the reverse of the order they were stored.
    QCOMPARE(listed(TillClosing::Past(Clerk, false)), QStringList{"交班收银员"});
    QCOMPARE(listed(TillClosing::Past(Admin, true)),
             (QStringList{"日结admin", "交班admin", "交班收银员"}));
}

static int RunTests(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Child mode takes exactly five arguments: program, "--till", "server" or "file", the
    // connection info or file path, and the till name.
    if (argc == 5 && qstrcmp(argv[1], "--till") == 0) {
        const QString w = QString::fromLocal8Bit(argv[3]);
        // Any word other than "server" is taken as a file path.
        return RunTill(qstrcmp(argv[2], "server") == 0 ? DatabaseTarget::Server(w)
                                                       : DatabaseTarget::File(w),
                       QString::fromLocal8Bit(argv[4]));
    }
    TestTillClosing test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
MEMBERPOS_TEST_ENTRY(RunTests)

#include "tst_tillclosing.moc"
