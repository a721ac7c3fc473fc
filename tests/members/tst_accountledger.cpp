// The account ledger seen from every operation that changes a member's
// account: one row per operation whose values before and after are the
// member's, written in the operation's transaction, and no code outside the
// two account writers that touches the account's columns.
#include "countcards/CountConsumption.h"
#include "countcards/CountRefund.h"
#include "countcards/CountTopUp.h"
#include "data/SchemaSteps.h"
#include "sales/Checkout.h"
#include "sales/OpenBill.h"
#include "sales/RetailBill.h"
#include "sales/RetailCheckout.h"
#include "sales/RetailFixture.h"
#include "sales/SaleLine.h"
#include "sales/SaleReturn.h"
#include "support/FaultInjection.h"
#include "support/TestRunner.h"
#include "wallet/Recharge.h"
#include "wallet/Redemption.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QtTest>
#include <functional>

using namespace RetailFixture;

namespace
{

// Each test row builds its own Fixture: a fresh database, the shop from MakeShop, one service item
// and the opening ledger rows. Operations therefore never see one another's rows.
struct Fixture {
    TestDatabase t;
    Shop shop;
    qint64 item = 0; // a count-card service item, code "S9"
    QString billNo;  // the retail bill prepared

    Fixture()
    {
        shop = MakeShop(t);
        // The item's id is kept so that Account and LedgerSums can read the S9 balance and the
        // ledger's uses.
        item = t.db.insert(QStringLiteral("INSERT INTO TblServiceInfo (FServiceCard, "
                                          "FServiceName) VALUES ('S9', '洗车')"));
        // The shop's members were written before the ledger began.
        SchemaSteps::OpenLedger(t.db);
    }
    // Passed to every request. The ledger row's FDate is compared with one fixed text for all
    // operations.
    QDateTime now() { return t.clock.now(); }
};

Money Yuan(const char *text)
{
    // Dereferences the parse result unchecked, so only well-formed literals are passed.
    return *Money::parse(QString::fromLatin1(text));
}

// Puts one line of `price` yuan (`points` points) on the member's open bill.
void OpenLine(Fixture &f, const char *price, const char *points)
{
    // The price text fills both price fields and the quantity is 1. SaleLine::Figures derives the
    // line's figures from this input.
    const SaleLineInput in{{f.shop.brand, QStringLiteral("百纳")},
                           {f.shop.sort, QStringLiteral("上衣")},
                           {f.shop.guide, QStringLiteral("张丽")},
                           {f.shop.store, QStringLiteral("二分店")},
                           QStringLiteral("衬衫"),
                           QString::fromLatin1(price),
                           QString::fromLatin1(price),
                           QString::fromLatin1(points),
                           QStringLiteral("1"),
                           QString()};
    OpenBill::AddLine(f.t.db, int(f.shop.member), 1, in, SaleLine::Figures(in));
}

qint64 MemberCheckout(Fixture &f, const char *cash, const char *stored)
{
    // Pays the member's open bill at the shop's store, split into cash and stored value. A refusal
    // is thrown as DbError so the operation fails, and the sale id becomes the expected ledger
    // record.
    CheckoutRequest r;
    r.memberId = f.shop.member;
    r.storeId = f.shop.store; // 二分店
    // Totals are read from the open bill, so lines have to be added before this call.
    r.bill = OpenBill::TotalsOf(f.t.db, r.memberId);
    r.paid.cash = Yuan(cash);
    r.paid.storedValue = Yuan(stored);
    r.adminId = 1;
    r.now = f.now();
    const CheckoutResult done = Checkout(f.t.db).Run(r);
    if (done.refusal)
        throw DbError(done.refusal->message);
    return done.id;
}

CountTopUpResult TopUp(Fixture &f, qint64 count)
{
    // Buys count uses of S9 for 80 and 8 points. Its historyId is the record the top-up's ledger
    // row names.
    CountTopUpRequest r;
    r.memberId = f.shop.member;
    r.entry.itemId = f.item;
    r.entry.count = count;
    r.entry.amount = Yuan("80");
    r.entry.salePersonId = int(f.shop.guide);
    r.entry.storeId = int(f.shop.store);
    r.entry.points = 8;
    r.adminId = 1;
    r.now = f.now();
    const CountTopUpResult done = CountTopUp(f.t.db).Run(r);
    if (done.refusal)
        throw DbError(done.refusal->message);
    return done;
}

CountConsumptionResult Consume(Fixture &f, int uses, const QString &billNo)
{
    // Uses up uses of S9 under billNo. Callers pass that same text as the record the ledger row
    // must name.
    CountConsumptionRequest r;
    r.memberId = f.shop.member;
    r.serviceCode = QStringLiteral("S9");
    r.uses = uses;
    r.daogouId = int(f.shop.guide);
    r.storeId = int(f.shop.store);
    r.adminId = 1;
    r.billNo = billNo;
    r.now = f.now();
    const CountConsumptionResult done = CountConsumption(f.t.db).Run(r);
    if (done.refusal)
        throw DbError(done.refusal->message);
    return done;
}

// One operation of the program on member 8001: `prepare` makes what it
// needs, `run` does it and gives the bill or record its ledger row names.
struct Operation {
    const char *name;
    // The FKind text its ledger row must carry.
    const char *kind;
    // Decides whether the row is checked for the uses columns or for a service id of 0.
    bool uses; // changes the uses left of item S9
    // May be null when the operation needs nothing beforehand.
    std::function<void(Fixture &)> prepare;
    // Performs the operation and returns the text FRecord must hold.
    std::function<QString(Fixture &)> run;
};

const QList<Operation> &Operations()
{
    // Built once, on the first call. The data rows store indexes into this list, so the order must
    // not change between the data function and the test.
    static const QList<Operation> all = {
        {"member checkout, cash and stored value", "消费结帐", false,
         [](Fixture &f) { OpenLine(f, "50", "5"); },
         [](Fixture &f) { return QString::number(MemberCheckout(f, "40", "10")); }},
        {"retail checkout", "零售结帐", false,
         [](Fixture &f) {
             // Takes the next retail bill number for the clock's date and keeps it in the fixture
             // for run.
             f.billNo = RetailBill::NextBillNo(f.t.db, f.now().date());
             RetailBill bill(f.t.db, RetailMode::Inventory, nullptr);
             AddLine(bill, Line(f.shop, f.billNo, QStringLiteral("690003"), QStringLiteral("40"),
                                QStringLiteral("1")));
         },
         [](Fixture &f) {
             const QString &billNo = f.billNo;
             RetailCheckoutRequest r;
             r.mode = RetailMode::Inventory;
             r.billNo = billNo;
             r.memberId = f.shop.member;
             r.storeId = f.shop.store;
             r.shown = RetailBill::TotalsOf(f.t.db, billNo);
             r.paid.cash = Yuan("15");
             r.paid.storedValue = Yuan("25");
             r.adminId = 1;
             r.now = f.now();
             const RetailCheckoutResult done = RetailCheckout(f.t.db).Run(r);
             if (done.refusal)
                 throw DbError(done.refusal->message);
             // The ledger names the sale bill derived from the retail bill number, not the retail
             // number itself.
             return RetailBill::SaleBillNo(billNo);
         }},
        {"return to the stored value", "退货", false,
         [](Fixture &f) {
             // Stored value pays all 30, so the return has stored value to give back.
             OpenLine(f, "30", "3");
             MemberCheckout(f, "0", "30");
         },
         [](Fixture &f) {
             // The highest sale line id is the line just checked out in prepare.
             const qint64 line =
                 f.t.value(QStringLiteral("SELECT MAX(SaleDetailID) FROM S_SaleDetail"))
                     .toLongLong();
             const SaleReturn::Result done = SaleReturn(f.t.db).Run(
                 {f.shop.member, line, std::nullopt, 1, f.now(), std::nullopt});
             if (done.refusal)
                 throw DbError(done.refusal->message);
             // The expected record is the highest sale id after the return.
             return f.t.value(QStringLiteral("SELECT MAX(SaleID) FROM S_Sale")).toString();
         }},
        {"recharge", "充值", false, nullptr,
         [](Fixture &f) {
             const RechargeResult done = Recharge(f.t.db).Run(
                 {f.shop.member, int(f.shop.store), Yuan("100.5"), "admin", 1, f.now()});
             if (done.refusal)
                 throw DbError(done.refusal->message);
             return done.billNo;
         }},
        {"withdrawal below zero", "提现", false, nullptr,
         [](Fixture &f) {
             // A negative amount through Recharge. A refusal would throw, so this withdrawal has
             // to go through.
             const RechargeResult done = Recharge(f.t.db).Run(
                 {f.shop.member, int(f.shop.store), Yuan("-75"), "admin", 1, f.now()});
             if (done.refusal)
                 throw DbError(done.refusal->message);
             return done.billNo;
         }},
        {"redemption", "积分兑换", false, nullptr,
         [](Fixture &f) {
             RedemptionRequest r;
             r.memberId = f.shop.member;
             r.entry = {QStringLiteral("雨伞"), Yuan("30"), 20, Yuan("10"), QString()};
             r.admin = QStringLiteral("admin");
             r.adminId = 1;
             r.now = f.now();
             const RedemptionResult done = Redemption(f.t.db).Run(r);
             if (done.refusal)
                 throw DbError(done.refusal->message);
             return QString::number(done.cashId);
         }},
        {"count top-up, first", "计次充值", true, nullptr,
         [](Fixture &f) { return QString::number(TopUp(f, 10).historyId); }},
        {"count top-up, again", "计次充值", true, [](Fixture &f) { TopUp(f, 10); },
         [](Fixture &f) { return QString::number(TopUp(f, 5).historyId); }},
        {"count consumption", "计次消费", true, [](Fixture &f) { TopUp(f, 10); },
         [](Fixture &f) {
             // Uses three of the ten uses that prepare bought.
             Consume(f, 3, QStringLiteral("2024357"));
             return QStringLiteral("2024357");
         }},
        {"count refund", "计次退次", true,
         [](Fixture &f) {
             // Ten uses bought and four used, so the refund has a consumption history row to undo.
             TopUp(f, 10);
             Consume(f, 4, QStringLiteral("2024358"));
         },
         [](Fixture &f) {
             // The newest consumption history row is the one prepare just wrote.
             const qint64 history =
                 f.t.value(QStringLiteral("SELECT MAX(FID) FROM TblCardCountSaleHistory"))
                     .toLongLong();
             const CountRefundResult done = CountRefund(f.t.db).Run(
                 {history, int(f.shop.guide), int(f.shop.store), 1, f.now()});
             if (done.refusal)
                 throw DbError(done.refusal->message);
             return done.billNo;
         }},
    };
    return all;
}

// The member's four values and the uses left of S9 (-1: no balance).
QList<double> Account(Fixture &f)
{
    // The subquery takes the member's first balance row for the item by FID. COALESCE gives -1
    // when there is none.
    QSqlQuery q = f.t.db.exec(
        QStringLiteral("SELECT User_ChuZhi, User_Num, User_MoneyAll, User_CardCountMoney, "
                       "COALESCE((SELECT FEnabledCount FROM TblAddCardCount WHERE FUserID = "
                       "User_ID AND FServiceID = ? ORDER BY FID LIMIT 1), -1) FROM User_Info "
                       "WHERE User_ID = ?"),
        {f.item, f.shop.member});
    // Reads the member's single row.
    q.next();
    return {q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble(),
            q.value(3).toDouble(), q.value(4).toDouble()};
}

// The sums of the member's ledger changes, in Account's order.
QList<double> LedgerSums(Fixture &f)
{
    // COALESCE turns a member without ledger rows into zeros. The uses column is -1 when no row
    // names the item, matching Account, and otherwise it is the sum of the uses changes.
    QSqlQuery q = f.t.db.exec(
        QStringLiteral("SELECT COALESCE(SUM(FMoneyChange), 0), COALESCE(SUM(FPointsChange), 0), "
                       "COALESCE(SUM(FSpendingChange), 0), COALESCE(SUM(FCountMoneyChange), 0), "
                       "(SELECT CASE WHEN COUNT(*) = 0 THEN -1 ELSE "
                       "SUM(FUsesChange) END FROM TblMemberLedger WHERE FUserID = ? AND FServiceID "
                       "= ?) FROM TblMemberLedger WHERE FUserID = ?"),
        {f.shop.member, f.item, f.shop.member});
    q.next();
    return {q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble(),
            q.value(3).toDouble(), q.value(4).toDouble()};
}

bool Near(double a, double b)
{
    // Half a cent of tolerance absorbs floating-point error in the money values.
    return std::abs(a - b) < 0.005;
}

// Everything the operations write.
const QStringList Everything = {
    QStringLiteral("SELECT * FROM User_Info ORDER BY User_ID"),
    QStringLiteral("SELECT * FROM TblMemberLedger ORDER BY FID"),
    QStringLiteral("SELECT * FROM S_Order ORDER BY OrderID"),
    QStringLiteral("SELECT * FROM S_Sale ORDER BY SaleID"),
    QStringLiteral("SELECT * FROM S_SaleDetail ORDER BY SaleDetailID"),
    QStringLiteral("SELECT * FROM Pro_Tiao ORDER BY Pro_TiaoID"),
    QStringLiteral("SELECT * FROM TblAddMoney ORDER BY FID"),
    QStringLiteral("SELECT * FROM User_Cash ORDER BY CashID"),
    QStringLiteral("SELECT * FROM TblAddCardCount ORDER BY FID"),
    QStringLiteral("SELECT * FROM TblAddCardCountHistory ORDER BY FID"),
    QStringLiteral("SELECT * FROM TblCardCountSale ORDER BY FID"),
    QStringLiteral("SELECT * FROM TblCardCountSaleHistory ORDER BY FID"),
    QStringLiteral("SELECT * FROM TblCardCountReturn ORDER BY FID")};

} // namespace

// Each test builds the fixture, runs one operation and then reads the ledger and the member row
// back.
class TestAccountLedger : public QObject
{
    Q_OBJECT
private slots:
    void oneRowPerOperation_data();
    void oneRowPerOperation();
    void faultAtTheLedgerUndoesTheOperation_data();
    void faultAtTheLedgerUndoesTheOperation();
    void noOtherCodeWritesTheAccount();
};

void TestAccountLedger::oneRowPerOperation_data()
{
    QTest::addColumn<int>("operation");
    // One data row per operation, named after it.
    for (int i = 0; i < Operations().size(); ++i)
        QTest::newRow(Operations()[i].name) << i;
}

void TestAccountLedger::oneRowPerOperation()
{
    QFETCH(int, operation);
    const Operation &op = Operations()[operation];
    Fixture f;
    if (op.prepare)
        op.prepare(f);
    // Before the operation, the opening rows and prepare's own rows must already add up to the
    // account exactly.
    QCOMPARE(LedgerSums(f), Account(f));
    const QList<double> before = Account(f);
    // The highest ledger id so far. Rows above it belong to the operation.
    const qint64 last =
        f.t.value(QStringLiteral("SELECT MAX(FID) FROM TblMemberLedger")).toLongLong();

    const QString record = op.run(f);
    const QList<double> after = Account(f);
    // Every operation must change at least one of the five values.
    QVERIFY(after != before);

    QCOMPARE(f.t.value(QStringLiteral("SELECT COUNT(*) FROM TblMemberLedger WHERE FID > ?"), {last})
                 .toInt(),
             1);
    QSqlQuery q = f.t.db.exec(
        QStringLiteral("SELECT FUserID, FUserCard, FKind, FRecord, FAdminID, FMaker, FDate, "
                       "FMoneyBefore, FMoneyChange, FMoneyAfter, FPointsBefore, FPointsChange, "
                       "FPointsAfter, FSpendingBefore, FSpendingChange, FSpendingAfter, "
                       "FCountMoneyBefore, FCountMoneyChange, FCountMoneyAfter, FServiceID, "
                       "FUsesBefore, FUsesChange, FUsesAfter FROM TblMemberLedger WHERE FID > ?"),
        {last});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toLongLong(), f.shop.member);
    QCOMPARE(q.value(1).toString(), QStringLiteral("8001"));
    QCOMPARE(q.value(2).toString(), QString::fromUtf8(op.kind));
    QCOMPARE(q.value(3).toString(), record);
    // Every operation here runs as admin id 1 and must record the maker admin.
    QCOMPARE(q.value(4).toInt(), 1);
    QCOMPARE(q.value(5).toString(), QStringLiteral("admin"));
    QCOMPARE(q.value(6).toString(), QStringLiteral("2024-03-05 09:07:02"));
    // Each of the four values: before, change, after as stored around the
    // operation.
    for (int i = 0; i < 4; ++i) {
        // The values come in triples from column 7. For example, i = 0 reads 7, 8 and 9 for stored
        // value, and i = 3 reads 16, 17 and 18 for count-card spending.
        const int at = 7 + 3 * i;
        QVERIFY2(Near(q.value(at).toDouble(), before[i]), qPrintable(QString::number(i)));
        QVERIFY2(Near(q.value(at + 1).toDouble(), after[i] - before[i]),
                 qPrintable(QString::number(i)));
        QVERIFY2(Near(q.value(at + 2).toDouble(), after[i]), qPrintable(QString::number(i)));
    }
    if (op.uses) {
        QCOMPARE(q.value(19).toLongLong(), f.item);
        // A top-up that creates the balance has -1 before in Account, which the row records as 0.
        // A first top-up of 10 therefore gives before 0, change 10 and after 10.
        QCOMPARE(q.value(20).toDouble(), std::max(before[4], 0.0));
        QCOMPARE(q.value(21).toDouble(), after[4] - std::max(before[4], 0.0));
        QCOMPARE(q.value(22).toDouble(), after[4]);
    } else {
        // Operations that leave the uses alone name no service item.
        QCOMPARE(q.value(19).toLongLong(), 0);
    }
    // The ledger still adds up to what the member has.
    const QList<double> sums = LedgerSums(f);
    // All five values, uses included. After the first top-up, the uses sum of 10 matches Account's
    // 10.
    for (int i = 0; i < sums.size(); ++i)
        QVERIFY2(Near(sums[i], after[i]), qPrintable(QString::number(i)));
}

void TestAccountLedger::faultAtTheLedgerUndoesTheOperation_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QString>("fault");
    // Two rows per operation, one naming an insert into the ledger and one an update of it. The
    // fault text is passed to ExpectNothingWritten along with Everything.
    for (int i = 0; i < Operations().size(); ++i) {
        const QString name = QString::fromUtf8(Operations()[i].name);
        QTest::newRow(qPrintable(name + QStringLiteral(", row written")))
            << i << QStringLiteral("BEFORE INSERT ON TblMemberLedger");
        QTest::newRow(qPrintable(name + QStringLiteral(", change added")))
            << i << QStringLiteral("BEFORE UPDATE ON TblMemberLedger");
    }
}

void TestAccountLedger::faultAtTheLedgerUndoesTheOperation()
{
    QFETCH(int, operation);
    QFETCH(QString, fault);
    const Operation &op = Operations()[operation];
    Fixture f;
    if (op.prepare)
        op.prepare(f);
    FaultInjection::ExpectNothingWritten(f.t.db, fault, Everything, [&] { op.run(f); });
    // The database is still usable: the same operation then goes through.
    const QString record = op.run(f);
    QVERIFY(!record.isEmpty());
}

void TestAccountLedger::noOtherCodeWritesTheAccount()
{
    // SQL that writes a member's stored value, points, spending, count-card
    // spending or uses left, anywhere in the program but the two writers
    // that keep the ledger (and the demo data, which opens the ledger after
    // writing its members directly).
    const QString src = QFINDTESTDATA("../../src/members/MemberAccount.cpp").section('/', 0, -3);
    QVERIFY(!src.isEmpty());
    // Paths are relative to src, the same form that name takes below.
    const QStringList allowed = {QStringLiteral("members/MemberAccount.cpp"),
                                 QStringLiteral("countcards/CountBalance.cpp"),
                                 QStringLiteral("tools/DatabaseInitializer.cpp")};
    const QString columns =
        QStringLiteral("(User_ChuZhi|User_Num|User_MoneyAll|User_CardCountMoney)\\b");
    // In order: an UPDATE of User_Info that sets one of the columns before the next semicolon, an
    // INSERT that names one in its column list, any REPLACE into User_Info, any write to
    // TblAddCardCount, and a change of FEnabledCount computed from itself.
    const QList<QRegularExpression> writes = {
        QRegularExpression(QStringLiteral("UPDATE\\s+User_Info\\s+SET\\b[^;]*?\\b") + columns),
        QRegularExpression(
            QStringLiteral("INSERT\\s+(OR\\s+\\w+\\s+)?INTO\\s+User_Info\\s*\\([^)]*\\b") +
            columns),
        QRegularExpression(QStringLiteral("REPLACE\\s+INTO\\s+User_Info\\b")),
        QRegularExpression(QStringLiteral("(INSERT\\s+(OR\\s+\\w+\\s+)?INTO|UPDATE|REPLACE\\s+INTO)"
                                          "\\s+TblAddCardCount\\b")),
        QRegularExpression(QStringLiteral("\\bFEnabledCount\\s*=\\s*FEnabledCount"))};
    int files = 0;
    QStringList found;
    QDirIterator it(src, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // A path relative to src, for example members/MemberAccount.cpp.
        const QString name = path.mid(src.size() + 1);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Allowed files still count toward the total checked below.
        ++files;
        if (allowed.contains(name))
            continue;
        // Adjacent string literals are one statement.
        QString text = QString::fromUtf8(file.readAll());
        // Removes a closing quote, the whitespace and the next opening quote, so SQL split over
        // several C++ literals becomes one string the patterns can match.
        text.replace(QRegularExpression(QStringLiteral("\"\\s*\"")), QString());
        for (const QRegularExpression &write : writes) {
            const QRegularExpressionMatch m = write.match(text);
            if (m.hasMatch())
                found << name + QStringLiteral(": ") + m.captured(0).left(80);
        }
    }
    // A low count would mean the wrong directory was scanned, and an empty result would then prove
    // nothing.
    QVERIFY(files > 100);
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
}

MEMBERPOS_TEST_GUILESS_MAIN(TestAccountLedger)
#include "tst_accountledger.moc"
