#include "data/TextRules.h"
#include "products/HostDatabase.h"
#include "sales/Checkout.h"
#include "sales/RetailCheckout.h"
#include "sales/RetailFixture.h"
#include "sales/SaleReturn.h"
#include "support/TestRunner.h"

#include <QtTest>

using namespace RetailFixture;

// The checkout of the retail screens (sale modes "2" and "3"): what a sale
// books, what is refused with nothing written, a fault at each write, a
// bill booked once, and the stock and the member back where they were
// after the sale is returned.
class TestRetailCheckout : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void sale_data();
    void sale();
    void walkInCustomer_data();
    void walkInCustomer();
    void refusalsWriteNothing_data();
    void refusalsWriteNothing();
    void secondConfirmationWritesNothing_data();
    void secondConfirmationWritesNothing();
    void failingWriteLeavesNothing_data();
    void failingWriteLeavesNothing();
    void saleAndReturnComeBack();
    void autoPrintSwitch_data();
    void autoPrintSwitch();

private:
    // A bill of two lines: 2 shirts (690001) at 24 and a tie (690003) at
    // 40, 88 in all and 88 points (JifenSeting 100). In mode "3" the same
    // figures from the host's products 1 (红茶) and 7 (蛋糕).
    RetailCheckoutRequest MakeBill(RetailMode mode, bool walkIn, const QString &cash,
                                   const QString &card);

    std::unique_ptr<TestDatabase> t;
    std::unique_ptr<HostDatabase> host;
    Shop shop;
    QString billNo;
};

namespace
{

RetailMode ModeOf(const QString &mode)
{
    return mode == QLatin1String("3") ? RetailMode::Host : RetailMode::Inventory;
}

Money M(const QString &text)
{
    return Money::parse(text).value_or(Money());
}

// The stock totals of a row: bought in, sold, returned, in stock (counts),
// then sold, returned and in-stock amounts.
QList<double> Stock(TestDatabase &t, const char *table, const char *prefix, const char *key,
                    qint64 id)
{
    const QString p = QString::fromLatin1(prefix);
    QSqlQuery q = t.db.exec(
        QStringLiteral("SELECT %2JinNum, %2SaleNum, %2TuiNum, %2CunNum, %2SaleJinE, %2TuiJinE, "
                       "%2CunJinE FROM %1 WHERE %3 = ?")
            .arg(QLatin1String(table), p, QLatin1String(key)),
        {id});
    QList<double> v;
    if (q.next()) {
        for (int i = 0; i < 7; ++i)
            v << q.value(i).toDouble();
    }
    return v;
}

QList<double> Minus(const QList<double> &a, const QList<double> &b)
{
    QList<double> d;
    for (int i = 0; i < a.size() && i < b.size(); ++i)
        d << a[i] - b[i];
    return d;
}

double Num(TestDatabase &t, const QString &sql, const QVariantList &binds = {})
{
    return t.value(sql, binds).toDouble();
}

} // namespace

void TestRetailCheckout::init()
{
    t = std::make_unique<TestDatabase>();
    shop = MakeShop(*t);
    t->db.exec("UPDATE DataSeting SET JifenSeting = 100");
    host = std::make_unique<HostDatabase>();
    host->open(MakeHostDatabase(t->folder()));
    billNo = RetailBill::NextBillNo(t->db, t->clock.now().date());
}

void TestRetailCheckout::cleanup()
{
    host.reset();
    t.reset();
}

RetailCheckoutRequest TestRetailCheckout::MakeBill(RetailMode mode, bool walkIn,
                                                   const QString &cash, const QString &card)
{
    RetailBill bill(t->db, mode, &host->db());
    const bool inventory = mode == RetailMode::Inventory;
    RetailLineRequest first = Line(shop, billNo, inventory ? "690001" : "6930000000011", "24", "2");
    first.remark = "加急";
    AddLine(bill, first);
    AddLine(bill, Line(shop, billNo, inventory ? "690003" : "6930000000073", "40", "1"));

    RetailCheckoutRequest r;
    r.mode = mode;
    r.billNo = billNo;
    r.walkIn = walkIn;
    r.memberId = walkIn ? 0 : shop.member;
    r.walkInNo = walkIn ? RetailBill::NextWalkInNo(t->db, t->clock.now().date()) : QString();
    r.storeId = shop.store;
    r.shown = RetailBill::TotalsOf(t->db, billNo);
    r.paid.cash = M(cash);
    r.paid.storedValue = M(card);
    r.adminId = 1;
    r.now = t->clock.now();
    return r;
}

void TestRetailCheckout::sale_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("walkIn");
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("card");
    QTest::addColumn<double>("cashAll");
    QTest::addColumn<double>("cardAll");
    QTest::addColumn<double>("balance");
    for (const QString mode : {"2", "3"}) {
        const auto row = [&](const char *name) {
            return &(QTest::newRow(qPrintable(mode + ": " + name)) << mode);
        };
        // Due 88, cash 100: the change is given back, 88 are kept.
        *row("member, cash") << false << "100"
                             << "0" << 88.0 << 0.0 << 60.0;
        *row("member, card and cash") << false << "38"
                                      << "50" << 38.0 << 50.0 << 10.0;
        *row("member, card only") << false << "28"
                                  << "60" << 28.0 << 60.0 << 0.0;
        *row("walk-in, cash") << true << "100"
                              << "0" << 88.0 << 0.0 << 60.0;
    }
}

void TestRetailCheckout::sale()
{
    QFETCH(QString, mode);
    QFETCH(bool, walkIn);
    QFETCH(QString, cash);
    QFETCH(QString, card);
    QFETCH(double, cashAll);
    QFETCH(double, cardAll);
    QFETCH(double, balance);
    const RetailMode m = ModeOf(mode);
    const RetailCheckoutRequest request = MakeBill(m, walkIn, cash, card);
    QCOMPARE(request.shown.amount, Money::fromDouble(88.0));
    QCOMPARE(request.shown.points, 88.0);
    const QList<double> huoBefore = Stock(*t, "Pro_Huo", "Pro_All", "Pro_HuoID", shop.huo);
    const QStringList inventoryBefore =
        FaultInjection::Snapshot(t->db, Snapshot.mid(4)); // Pro_Tiao, Pro_Kuan, Pro_Huo

    const RetailCheckoutResult r = RetailCheckout(t->db).Run(request);
    QVERIFY2(!r.refusal, r.refusal ? qPrintable(r.refusal->message) : "");
    QVERIFY(r.id > 0);
    const qint64 customer = walkIn ? 0 : shop.member;
    QCOMPARE(r.customerId, customer);

    QSqlQuery sale = t->db.exec("SELECT UserID, AdminID, StoreID, PriceAll, JiFenAll, NumAll, "
                                "SaleDate, SaleInputDate, FBillNo, FCashAll, FCardAll "
                                "FROM S_Sale WHERE SaleID = ?",
                                {r.id});
    QVERIFY(sale.next());
    QCOMPARE(sale.value(0).toLongLong(), customer);
    QCOMPARE(sale.value(1).toInt(), 1);
    QCOMPARE(sale.value(2).toLongLong(), shop.store);
    QCOMPARE(sale.value(3).toDouble(), 88.0);
    QCOMPARE(sale.value(4).toDouble(), 88.0);
    QCOMPARE(sale.value(5).toInt(), 3);
    QCOMPARE(sale.value(6).toString(), QStringLiteral("2024-03-05 09:07:02"));
    QCOMPARE(sale.value(7).toString(), QStringLiteral("2024-03-05 09:07:02"));
    QCOMPARE(sale.value(8).toString(), QStringLiteral("零售") + billNo);
    QCOMPARE(sale.value(9).toDouble(), cashAll);
    QCOMPARE(sale.value(10).toDouble(), cardAll);
    QVERIFY(!sale.next());
    sale.finish();

    // One sale line per bill line, with the item id.
    QSqlQuery detail = t->db.exec("SELECT UserID, ProName, ProPrice, ProSalePrice, ProShuliang, "
                                  "ProJiFen, FTiaoID, OrderOther, DaoGouID, ProSortID, BrandID "
                                  "FROM S_SaleDetail WHERE SaleID = ? ORDER BY SaleDetailID",
                                  {r.id});
    const bool inventory = m == RetailMode::Inventory;
    QVERIFY(detail.next());
    QCOMPARE(detail.value(0).toLongLong(), customer);
    QCOMPARE(detail.value(1).toString(),
             inventory ? QStringLiteral("衬衫") : QStringLiteral("红茶"));
    QCOMPARE(detail.value(2).toDouble(), inventory ? 128.5 : 3.5);
    QCOMPARE(detail.value(3).toDouble(), 24.0);
    QCOMPARE(detail.value(4).toInt(), 2);
    QCOMPARE(detail.value(5).toDouble(), 24.0);
    QCOMPARE(detail.value(6).toLongLong(), inventory ? shop.shirt : qint64(1));
    QCOMPARE(detail.value(7).toString(), QStringLiteral("加急"));
    QCOMPARE(detail.value(8).toLongLong(), shop.guide);
    QCOMPARE(detail.value(9).toLongLong(), shop.sort);
    QCOMPARE(detail.value(10).toLongLong(), inventory ? shop.brand : qint64(12));
    QVERIFY(detail.next());
    QCOMPARE(detail.value(3).toDouble(), 40.0);
    QCOMPARE(detail.value(6).toLongLong(), inventory ? shop.tie : qint64(7));
    QVERIFY(!detail.next());
    detail.finish();

    // The bill's lines stay under the bill number.
    QCOMPARE(RetailBill::TotalsOf(t->db, billNo).lines, 2);

    // The member: stored value, points and spending (a walk-in sale touches none).
    const auto member = [&](const char *column) {
        return Num(
            *t,
            QStringLiteral("SELECT %1 FROM User_Info WHERE User_ID = ?").arg(QLatin1String(column)),
            {shop.member});
    };
    QCOMPARE(member("User_ChuZhi"), balance);
    QCOMPARE(member("User_Num"), walkIn ? 100.0 : 188.0);
    QCOMPARE(member("User_MoneyAll"), walkIn ? 200.0 : 288.0);

    // Mode "2" takes the goods out of stock; the host's goods are not ours.
    if (!inventory) {
        QCOMPARE(FaultInjection::Snapshot(t->db, Snapshot.mid(4)), inventoryBefore);
        return;
    }
    // The article sold 2 shirts at 24 and nothing else of it.
    QCOMPARE(Minus(Stock(*t, "Pro_Huo", "Pro_All", "Pro_HuoID", shop.huo), huoBefore),
             (QList<double>{0, 2, 0, -2, 48, 0, -48}));
    const QList<double> tiao = Stock(*t, "Pro_Tiao", "Pro_TiaoAll", "Pro_TiaoID", shop.shirt);
    QCOMPARE(tiao, (QList<double>{10, 2, 0, 8, 48, 0, 1285 - 48}));
    const QList<double> kuan = Stock(*t, "Pro_Kuan", "Pro_KuanAll", "Pro_KuanID", shop.kuan);
    QCOMPARE(kuan, (QList<double>{10, 2, 0, 8, 48, 0, 1285 - 48}));
    const QList<double> tie = Stock(*t, "Pro_Tiao", "Pro_TiaoAll", "Pro_TiaoID", shop.tie);
    QCOMPARE(tie, (QList<double>{10, 1, 0, 9, 40, 0, 400 - 40}));
}

void TestRetailCheckout::walkInCustomer_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("column"); // the member's column holding the walk-in number
    QTest::addColumn<int>("holders");
    QTest::addColumn<bool>("booked"); // booked to that member
    QTest::newRow("2: by name") << "2"
                                << "User_Name" << 1 << true;
    QTest::newRow("2: a card is no name") << "2"
                                          << "User_Card" << 1 << false;
    QTest::newRow("3: by card") << "3"
                                << "User_Card" << 1 << true;
    QTest::newRow("3: a name is no card") << "3"
                                          << "User_Name" << 1 << false;
    QTest::newRow("2: two members with the name") << "2"
                                                  << "User_Name" << 2 << false;
    QTest::newRow("3: matches no card") << "3"
                                        << "User_Card" << 0 << false;
}

void TestRetailCheckout::walkInCustomer()
{
    QFETCH(QString, mode);
    QFETCH(QString, column);
    QFETCH(int, holders);
    QFETCH(bool, booked);
    const RetailCheckoutRequest request = MakeBill(ModeOf(mode), true, "88", "0");
    qint64 holder = 0;
    for (int i = 0; i < holders; ++i)
        holder = t->db.insert(
            QStringLiteral("INSERT INTO User_Info (%1, User_Num, User_MoneyAll) VALUES (?, 5, 5)")
                .arg(column),
            {request.walkInNo});
    const RetailCheckoutResult r = RetailCheckout(t->db).Run(request);
    QVERIFY(!r.refusal);
    QCOMPARE(r.customerId, booked ? holder : qint64(0));
    QCOMPARE(t->value("SELECT UserID FROM S_Sale WHERE SaleID = ?", {r.id}).toLongLong(),
             r.customerId);
    // A walk-in sale credits no member.
    QCOMPARE(Num(*t, "SELECT COALESCE(SUM(User_Num), 0) FROM User_Info"), 100.0 + 5 * holders);
    QCOMPARE(Num(*t, "SELECT COALESCE(SUM(User_MoneyAll), 0) FROM User_Info"), 200.0 + 5 * holders);
}

void TestRetailCheckout::refusalsWriteNothing_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("walkIn");
    QTest::addColumn<QString>("setup"); // between showing the bill and paying; ? is the bill
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("closeDialog");
    const QString none;
    const QString changed = Checkout::BillChangedMessage();
    QTest::newRow("both zero") << "2" << false << none << "0"
                               << "0"
                               << "现金和储值卡金额不能同时为空，请重新输入现金或储值卡金额!"
                               << "edt_Cash" << false;
    QTest::newRow("walk-in, both zero")
        << "3" << true << none << "0.00"
        << "0"
        << "现金和储值卡金额不能同时为空，请重新输入现金或储值卡金额!"
        << "edt_Cash" << false;
    QTest::newRow("negative cash") << "2" << false << none << "-12"
                                   << "100"
                                   << "现金和储值卡金额不能为负数!"
                                   << "edt_Cash" << false;
    QTest::newRow("walk-in paying by card") << "2" << true << none << "38"
                                            << "50"
                                            << "散客零售不能使用储值卡付款!"
                                            << "edt_Card" << false;
    QTest::newRow("2: low balance") << "2" << false << none << "18"
                                    << "70"
                                    << "对不起,储值卡内余额不足,请充值!"
                                    << "edt_Card" << false;
    QTest::newRow("3: low balance") << "3" << false << none << "18"
                                    << "70"
                                    << "储值卡内余额不足，请充值!"
                                    << "edt_Card" << false;
    QTest::newRow("balance spent at another till")
        << "2" << false << "UPDATE User_Info SET User_ChuZhi = 20 WHERE User_Card = '8001'"
        << "38"
        << "50"
        << "对不起,储值卡内余额不足,请充值!"
        << "edt_Card" << false;
    QTest::newRow("card above the amount due")
        << "2" << false << "UPDATE User_Info SET User_ChuZhi = 100 WHERE User_Card = '8001'"
        << "0"
        << "90"
        << "收付款方式中所输入的储值金额[90]不能大于卡面金额[100 ]和应付金额[88]!"
        << "edt_Card" << false;
    QTest::newRow("not covered") << "2" << false << none << "37.99"
                                 << "50"
                                 << "收款方式中实收金额必须大于等于应收金额!"
                                 << "edt_Cash" << false;
    QTest::newRow("walk-in not covered") << "3" << true << none << "87.99"
                                         << "0"
                                         << "收款方式中实收金额必须大于等于应收金额!"
                                         << "edt_Cash" << false;
    QTest::newRow("member deleted meanwhile")
        << "2" << false << "DELETE FROM User_Info WHERE User_Card = '8001'"
        << "100"
        << "0"
        << "该会员已不存在（可能已被删除），不能结帐！"
        << "" << false;
    QTest::newRow("store removed meanwhile")
        << "3" << false << "DELETE FROM SL_Store WHERE StoreName = '二分店'"
        << "100"
        << "0"
        << "所选门店已不存在，请重新选择门店！"
        << "" << false;
    QTest::newRow("line added at another till")
        << "2" << false
        << "INSERT INTO S_Order (FBillNo, ProSalePrice, ProShuLiang) VALUES (?, 0, 1)"
        << "100"
        << "0" << changed << "" << true;
    QTest::newRow("line removed at another till")
        << "3" << true << "DELETE FROM S_Order WHERE ProSalePrice = 40 AND FBillNo = ?"
        << "100"
        << "0" << changed << "" << true;
    QTest::newRow("price changed at another till")
        << "2" << false
        << "UPDATE S_Order SET ProSalePrice = 40.01 WHERE ProSalePrice = 40 "
           "AND FBillNo = ?"
        << "100"
        << "0" << changed << "" << true;
    QTest::newRow("points changed at another till")
        << "2" << false
        << "UPDATE S_Order SET ProJiFen = 41 WHERE ProSalePrice = 40 AND FBillNo = ?"
        << "100"
        << "0" << changed << "" << true;
    QTest::newRow("booked at another till")
        << "2" << false << "INSERT INTO S_Sale (FBillNo) VALUES ('零售' || ?)"
        << "100"
        << "0" << RetailCheckout::AlreadyBookedMessage() << "" << true;
    QTest::newRow("nothing on the bill") << "2" << true << "DELETE FROM S_Order WHERE FBillNo = ?"
                                         << "100"
                                         << "0"
                                         << "该单据没有购买产品，不能结帐！"
                                         << "" << false;
}

void TestRetailCheckout::refusalsWriteNothing()
{
    QFETCH(QString, mode);
    QFETCH(bool, walkIn);
    QFETCH(QString, setup);
    QFETCH(QString, cash);
    QFETCH(QString, card);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    QFETCH(bool, closeDialog);
    RetailCheckoutRequest request = MakeBill(ModeOf(mode), walkIn, cash, card);
    if (!setup.isEmpty())
        t->db.exec(setup, setup.contains('?') ? QVariantList{billNo} : QVariantList{});
    if (message == QStringLiteral("该单据没有购买产品，不能结帐！"))
        request.shown = RetailTotals(); // the screen showed the empty bill
    const QStringList before = Take(*t);

    // The check alone finds the same refusal and writes nothing either.
    const std::optional<Refusal> checked = RetailCheckout(t->db).Check(request);
    QVERIFY(checked);
    QCOMPARE(checked->message, message);
    QCOMPARE(checked->focus, focus);
    QCOMPARE(Take(*t), before);

    const RetailCheckoutResult r = RetailCheckout(t->db).Run(request);
    QVERIFY(r.refusal);
    QCOMPARE(r.refusal->message, message);
    QCOMPARE(r.refusal->focus, focus);
    QCOMPARE(r.closeDialog, closeDialog);
    QCOMPARE(r.id, 0);
    QVERIFY(!r.written());
    QCOMPARE(Take(*t), before);
}

void TestRetailCheckout::secondConfirmationWritesNothing_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("walkIn");
    QTest::newRow("2: member") << "2" << false;
    QTest::newRow("2: walk-in") << "2" << true;
    QTest::newRow("3: member") << "3" << false;
}

void TestRetailCheckout::secondConfirmationWritesNothing()
{
    QFETCH(QString, mode);
    QFETCH(bool, walkIn);
    const RetailCheckoutRequest request =
        MakeBill(ModeOf(mode), walkIn, walkIn ? "88" : "38", walkIn ? "0" : "50");
    const RetailCheckoutResult first = RetailCheckout(t->db).Run(request);
    QVERIFY(!first.refusal);
    const QStringList after = Take(*t);
    const RetailCheckoutResult again = RetailCheckout(t->db).Run(request);
    QVERIFY(again.refusal);
    QCOMPARE(again.refusal->message, RetailCheckout::AlreadyBookedMessage());
    QVERIFY(again.closeDialog);
    QCOMPARE(Take(*t), after);
    QCOMPARE(t->value("SELECT COUNT(*) FROM S_Sale").toInt(), 1);
    // A second till on its own connection confirms the same bill: nothing.
    {
        Database other(QStringLiteral("second-till"));
        other.open(t->target());
        const RetailCheckoutResult there = RetailCheckout(other).Run(request);
        QVERIFY(there.refusal);
        QCOMPARE(there.refusal->message, RetailCheckout::AlreadyBookedMessage());
    }
    QCOMPARE(Take(*t), after);
    // A hostile bill number is just a bill with no line.
    RetailCheckoutRequest hostile = request;
    hostile.billNo = billNo + "' OR '1'='1";
    const RetailCheckoutResult refused = RetailCheckout(t->db).Run(hostile);
    QVERIFY(refused.refusal);
    QCOMPARE(refused.refusal->message, Checkout::BillChangedMessage());
    QCOMPARE(Take(*t), after);
}

void TestRetailCheckout::failingWriteLeavesNothing_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("trigger");
    QTest::newRow("2: sale header") << "2"
                                    << "BEFORE INSERT ON S_Sale";
    QTest::newRow("2: barcode stock") << "2"
                                      << "BEFORE UPDATE ON Pro_Tiao";
    QTest::newRow("2: style stock") << "2"
                                    << "BEFORE UPDATE ON Pro_Kuan";
    QTest::newRow("2: article stock") << "2"
                                      << "BEFORE UPDATE ON Pro_Huo";
    QTest::newRow("2: stored-value debit") << "2"
                                           << "BEFORE UPDATE OF User_ChuZhi ON User_Info";
    QTest::newRow("2: sale line") << "2"
                                  << "BEFORE INSERT ON S_SaleDetail";
    QTest::newRow("2: points") << "2"
                               << "BEFORE UPDATE OF User_Num ON User_Info";
    QTest::newRow("2: spending") << "2"
                                 << "BEFORE UPDATE OF User_MoneyAll ON User_Info";
    QTest::newRow("3: sale header") << "3"
                                    << "BEFORE INSERT ON S_Sale";
    QTest::newRow("3: stored-value debit") << "3"
                                           << "BEFORE UPDATE OF User_ChuZhi ON User_Info";
    QTest::newRow("3: sale line") << "3"
                                  << "BEFORE INSERT ON S_SaleDetail";
    QTest::newRow("3: points") << "3"
                               << "BEFORE UPDATE OF User_Num ON User_Info";
    QTest::newRow("3: spending") << "3"
                                 << "BEFORE UPDATE OF User_MoneyAll ON User_Info";
}

void TestRetailCheckout::failingWriteLeavesNothing()
{
    QFETCH(QString, mode);
    QFETCH(QString, trigger);
    const RetailCheckoutRequest request = MakeBill(ModeOf(mode), false, "38", "50");
    FaultInjection::ExpectNothingWritten(t->db, trigger, Snapshot,
                                         [&] { RetailCheckout(t->db).Run(request); });
    if (QTest::currentTestFailed())
        return;
    // Once the fault is gone the same bill is paid normally.
    const RetailCheckoutResult r = RetailCheckout(t->db).Run(request);
    QVERIFY(!r.refusal);
    QCOMPARE(Num(*t, "SELECT User_ChuZhi FROM User_Info WHERE User_ID = ?", {shop.member}), 10.0);
}

void TestRetailCheckout::saleAndReturnComeBack()
{
    t->db.exec("UPDATE DataSeting SET SaoMaYes = '2'");
    t->db.exec("UPDATE User_Info SET User_ChuZhi = 100 WHERE User_ID = ?", {shop.member});
    const RetailCheckoutRequest request = MakeBill(RetailMode::Inventory, false, "0", "88");
    const auto stock = [&] {
        return QList<QList<double>>{Stock(*t, "Pro_Tiao", "Pro_TiaoAll", "Pro_TiaoID", shop.shirt),
                                    Stock(*t, "Pro_Tiao", "Pro_TiaoAll", "Pro_TiaoID", shop.tie),
                                    Stock(*t, "Pro_Kuan", "Pro_KuanAll", "Pro_KuanID", shop.kuan),
                                    Stock(*t, "Pro_Huo", "Pro_All", "Pro_HuoID", shop.huo)};
    };
    const auto member = [&] {
        return FaultInjection::Snapshot(
            t->db, {QStringLiteral("SELECT User_ChuZhi, User_Num, User_MoneyAll FROM User_Info "
                                   "WHERE User_ID = %1")
                        .arg(shop.member)});
    };
    const QList<QList<double>> before = stock();
    const QStringList memberBefore = member();

    const RetailCheckoutResult sale = RetailCheckout(t->db).Run(request);
    QVERIFY(!sale.refusal);
    QVERIFY(stock() != before);
    QSqlQuery lines =
        t->db.exec("SELECT SaleDetailID FROM S_SaleDetail WHERE SaleID = ?", {sale.id});
    QList<qint64> ids;
    while (lines.next())
        ids << lines.value(0).toLongLong();
    lines.finish();
    QCOMPARE(ids.size(), 2);
    for (const qint64 id : ids) {
        const SaleReturn::Result r =
            SaleReturn(t->db).Run({shop.member, id, std::nullopt, 1, QDateTime(), std::nullopt});
        QVERIFY2(!r.refusal, r.refusal ? qPrintable(r.refusal->message) : "");
    }

    // Sold and in-stock counts and amounts are where they were; the return
    // is recorded in the bought-in and returned totals.
    const QList<QList<double>> after = stock();
    const QList<QList<double>> returned = {{2, 0, 2, 0, 0, 48, 0},
                                           {1, 0, 1, 0, 0, 40, 0},
                                           {2, 0, 2, 0, 0, 48, 0},
                                           {2, 0, 2, 0, 0, 48, 0}};
    for (int row = 0; row < before.size(); ++row)
        QCOMPARE(Minus(after[row], before[row]), returned[row]);
    // The member has the stored value, points and spending of before.
    QCOMPARE(member(), memberBefore);
    QCOMPARE(Num(*t, "SELECT PriceAll FROM S_Sale WHERE SaleID = ?", {sale.id}), 0.0);
    QCOMPARE(Num(*t, "SELECT JiFenAll FROM S_Sale WHERE SaleID = ?", {sale.id}), 0.0);
    QCOMPARE(Num(*t, "SELECT FCardAll FROM S_Sale WHERE SaleID = ?", {sale.id}), 0.0);
}

void TestRetailCheckout::autoPrintSwitch_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("on");
    QTest::newRow("on") << "" << true;
    QTest::newRow("off") << "UPDATE TblPrintSet SET FAutoPrint = 0" << false;
    QTest::newRow("no row") << "DELETE FROM TblPrintSet" << false;
}

void TestRetailCheckout::autoPrintSwitch()
{
    QFETCH(QString, setup);
    QFETCH(bool, on);
    if (!setup.isEmpty())
        t->db.exec(setup);
    QCOMPARE(RetailCheckout::AutoPrint(t->db), on);
}

MEMBERPOS_TEST_GUILESS_MAIN(TestRetailCheckout)
#include "tst_retailcheckout.moc"
