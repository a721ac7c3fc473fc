/*
 * Tests the sale logic below the screen: the member card check, the open bill kept in S_Order, and
 * Checkout's check and writes, all on the demo database without a GUI. Lines are added through
 * OpenBill::AddLine after SaleLine::Validate, much as the sale screen adds them. Request builds a
 * CheckoutRequest the way the screen and its payment dialog would, reading the bill totals at the
 * time it is called. Checkout::Check and Checkout::Run are run on that request, and a snapshot of
 * the four tables a checkout touches is compared before and after to prove that refused or failed
 * checkouts write nothing.
 */
#include "data/TextRules.h"
#include "members/MemberCard.h"
#include "sales/AmountDue.h"
#include "sales/Checkout.h"
#include "sales/OpenBill.h"
#include "support/FaultInjection.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"

#include <QtTest>

// The open bill, the card check and the checkout's writes on the demo
// database (5 March 2024, 09:07:02).
class TestCheckout : public QObject
{
    Q_OBJECT
private slots:
    void cardCheck_data();
    void cardCheck();
    void sharedCardBelongsToNeither_data();
    void sharedCardBelongsToNeither();
    void openBillLinesAndTotals();
    void splitPayment();
    void pointsPerUnitRoundedInDetail();
    void billComparedAsValues_data();
    void billComparedAsValues();
    void refusalsWriteNothing_data();
    void refusalsWriteNothing();
    void failingWriteLeavesNothing_data();
    void failingWriteLeavesNothing();
};

namespace
{

// Looks up the member's id by card; an unknown card gives an invalid value, which toInt turns into
// 0.
int MemberId(TestDatabase &t, const QString &card)
{
    return t.value(QStringLiteral("SELECT User_ID FROM User_Info WHERE User_Card = ?"), {card})
        .toInt();
}

// Adds one open line with fixed lookups: brand, category and assistant 1 and shop 2, each with its
// name, booked by admin 1.
void AddLine(TestDatabase &t, int userId, const QString &name, const QString &price,
             const QString &salePrice, const QString &points, const QString &qty,
             const QString &remark = QString())
{
    const SaleLineInput in{{1, QStringLiteral("招牌菜")},
                           {1, QStringLiteral("热菜")},
                           {1, QStringLiteral("张丽")},
                           {2, QStringLiteral("二分店")},
                           name,
                           price,
                           salePrice,
                           points,
                           qty,
                           remark};
    // Validate returns a refusal when the input is rejected; a failed QVERIFY here returns only
    // from this helper, and the test goes on marked as failed.
    QVERIFY(!SaleLine::Validate(in, true, SaleScreenKind::Standard));
    OpenBill::AddLine(t.db, userId, 1, in, SaleLine::Figures(in));
}

// The checkout of the member's open bill as the sale screen and its dialog
// hand it over.
CheckoutRequest Request(TestDatabase &t, const QString &card, const QString &cash,
                        const QString &stored, const QString &shop = QStringLiteral("二分店"))
{
    CheckoutRequest r;
    r.memberId = MemberId(t, card);
    // The shop picked in the list: its id (0: no such shop on file) and name.
    r.storeId =
        t.value(QStringLiteral("SELECT MIN(StoreID) FROM SL_Store WHERE StoreName = ?"), {shop})
            .toLongLong();
    r.storeName = shop;
    // The totals are read now; statements a test runs later play the part of another till changing
    // the bill after it was shown.
    r.bill = OpenBill::TotalsOf(t.db, r.memberId);
    // Empty or unparsable amounts become a zero Money rather than failing the request.
    r.paid.cash = Money::parse(cash).value_or(Money());
    r.paid.storedValue = Money::parse(stored).value_or(Money());
    r.adminId = 1;
    r.now = t.clock.now();
    return r;
}

// Everything a checkout touches, to compare before and after.
const QStringList CheckoutSnapshot = {
    QStringLiteral("SELECT * FROM S_Sale ORDER BY SaleID"),
    QStringLiteral("SELECT * FROM S_SaleDetail ORDER BY SaleDetailID"),
    QStringLiteral("SELECT * FROM S_Order ORDER BY OrderID"),
    QStringLiteral("SELECT * FROM User_Info ORDER BY User_ID")};

QStringList Snapshot(TestDatabase &t)
{
    return FaultInjection::Snapshot(t.db, CheckoutSnapshot);
}

} // namespace

void TestCheckout::cardCheck_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("validUntil"); // empty: as in the demo data
    QTest::addColumn<QString>("message");    // empty: accepted
    // Short names for the two screen kinds, so the rows below fit on one line each.
    const int std = int(SaleScreenKind::Standard);
    const int scan = int(SaleScreenKind::Scan);
    // Blanks around the card are trimmed before the lookup.
    QTest::newRow("accepted, blanks trimmed") << " 1001 " << std << ""
                                              << "";
    QTest::newRow("empty") << "   " << std << ""
                           << "卡号不能为空!";
    // The scan screen's empty-card message differs from the standard one only in its exclamation
    // mark.
    QTest::newRow("scan: empty") << "" << scan << ""
                                 << "卡号不能为空！";
    QTest::newRow("unknown") << "9999" << std << ""
                             << "没有找到该用户";
    // A quote in the card is looked up as part of the value, so it just finds no member.
    QTest::newRow("quote is no statement") << "10'01" << std << ""
                                           << "没有找到该用户";
    QTest::newRow("locked") << "1006" << std << ""
                            << "该用户已被锁定!";
    QTest::newRow("expired last month") << "1007" << scan << ""
                                        << "该卡已过期!";
    // A User_Date equal to the clock's day already counts as expired; the next day is the first
    // that passes.
    QTest::newRow("valid until today") << "1001" << std << "2024-03-05"
                                       << "该卡已过期!";
    QTest::newRow("valid until tomorrow") << "1001" << std << "2024-03-06"
                                          << "";
    // A NULL User_Date is refused as expired rather than treated as having no limit.
    QTest::newRow("no date") << "1001" << std << "none"
                             << "该卡已过期!";
}

void TestCheckout::cardCheck()
{
    QFETCH(QString, typed);
    QFETCH(int, kind);
    QFETCH(QString, validUntil);
    QFETCH(QString, message);
    TestDatabase t(TestDatabase::Content::Demo);
    // validUntil "none" writes a NULL date; any other non-empty value is written as given; empty
    // leaves the demo row untouched.
    if (!validUntil.isEmpty())
        t.db.exec(QStringLiteral("UPDATE User_Info SET User_Date = ? WHERE User_Card = '1001'"),
                  {validUntil == QLatin1String("none") ? QVariant() : QVariant(validUntil)});

    const CardCheckResult r = MemberCard::Check(t.db, typed, t.clock.now(), SaleScreenKind(kind));
    if (message.isEmpty()) {
        QVERIFY(!r.refusal);
        QVERIFY(r.member);
        QCOMPARE(r.member->id, MemberId(t, QStringLiteral("1001")));
        QCOMPARE(r.member->name, QStringLiteral("王建国"));
        // Money counts ten-thousandths: 500 × 10000 units make the 500.00 shown.
        QCOMPARE(r.member->balance, Money::fromUnits(500 * 10000));
        QCOMPARE(MemberFieldText(*r.member, MemberField::Balance), QStringLiteral("500.00"));
        QCOMPARE(r.member->points, 120.0);
    } else {
        QVERIFY(r.refusal);
        QVERIFY(!r.member);
        QCOMPARE(r.refusal->message, message);
        // Each refusal names UserCard as the widget to focus.
        QCOMPARE(r.refusal->focus, QStringLiteral("UserCard"));
    }
}

void TestCheckout::sharedCardBelongsToNeither_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("standard screen") << int(SaleScreenKind::Standard);
    QTest::newRow("scan screen") << int(SaleScreenKind::Scan);
}

// A card held by two members is refused on both screen kinds, and the card is not kept in the
// field.
void TestCheckout::sharedCardBelongsToNeither()
{
    QFETCH(int, kind);
    TestDatabase t(TestDatabase::Content::Demo);
    // A second member entered with the card of 王建国: the card is no
    // longer his alone, and nothing is sold to either of them.
    t.db.exec(QStringLiteral("INSERT INTO User_Info (User_Card, User_Name, User_Date) "
                             "VALUES ('1001', '同卡会员', '2099-01-01')"));
    const CardCheckResult r =
        MemberCard::Check(t.db, QStringLiteral("1001"), t.clock.now(), SaleScreenKind(kind));
    QVERIFY(!r.member);
    QVERIFY(r.refusal);
    QCOMPARE(r.refusal->message, SharedCardMessage);
    QCOMPARE(r.refusal->focus, QStringLiteral("UserCard"));
    QVERIFY(!r.keepCard);
}

// The open bill is kept per member: totals, grid statement, deleting a line and abandoning touch
// only that member's lines.
void TestCheckout::openBillLinesAndTotals()
{
    TestDatabase t(TestDatabase::Content::Demo);
    const int a = MemberId(t, QStringLiteral("1001"));
    const int b = MemberId(t, QStringLiteral("1002"));
    AddLine(t, a, QStringLiteral("宫保鸡丁"), "19.9", "19.9", "1", "3", QStringLiteral("少辣"));
    AddLine(t, a, QStringLiteral("水煮鱼"), "100", "85", "8", "1");
    AddLine(t, b, QStringLiteral("拍黄瓜"), "12", "12", "1", "1");

    const OpenBill::Totals totals = OpenBill::TotalsOf(t.db, a);
    QCOMPARE(totals.lines, 2);
    // 19.9 × 3 + 85 = 144.70; member b's 12 is not included.
    QCOMPARE(totals.amount.toString(), QStringLiteral("144.70"));
    // 1 × 3 + 8 = 11 points.
    QCOMPARE(TotalText(totals.points), QStringLiteral("11.00"));

    // The grid's select names the lookups, and the line amount is the double.
    const QuerySource grid = OpenBill::Statement(a);
    QSqlQuery q = t.db.exec(grid.sql, grid.binds);
    QVERIFY(q.next());
    QCOMPARE(q.value(QStringLiteral("产品")).toString(), QStringLiteral("宫保鸡丁"));
    // As on the screen, the line amount is the raw double product, not a rounded figure.
    QCOMPARE(q.value(QStringLiteral("总价格")).toDouble(), 19.9 * 3);
    QCOMPARE(q.value(QStringLiteral("品牌")).toString(), QStringLiteral("招牌菜"));
    QCOMPARE(q.value(QStringLiteral("类别")).toString(), QStringLiteral("热菜"));
    QCOMPARE(q.value(QStringLiteral("导购")).toString(), QStringLiteral("张丽"));
    QCOMPARE(q.value(QStringLiteral("店名")).toString(), QStringLiteral("二分店"));
    // Column 0 is the line's id, which DeleteLine takes.
    const qint64 first = q.value(0).toLongLong();
    QVERIFY(q.next());
    // Only member a's two lines are returned, not member b's.
    QVERIFY(!q.next());

    OpenBill::DeleteLine(t.db, first);
    QCOMPARE(OpenBill::TotalsOf(t.db, a).lines, 1);
    OpenBill::Abandon(t.db, a);
    QCOMPARE(OpenBill::TotalsOf(t.db, a).lines, 0);
    QCOMPARE(OpenBill::TotalsOf(t.db, b).lines, 1);
}

// Pays one bill with cash and stored value together, then checks every column the checkout writes.
void TestCheckout::splitPayment()
{
    TestDatabase t(TestDatabase::Content::Demo);
    const int a = MemberId(t, QStringLiteral("1001"));
    const int other = MemberId(t, QStringLiteral("1002"));
    AddLine(t, a, QStringLiteral("宫保鸡丁"), "19.9", "19.9", "1", "3", QStringLiteral("少辣"));
    AddLine(t, other, QStringLiteral("拍黄瓜"), "12", "12", "1", "1");
    const double moneyBefore =
        t.value(QStringLiteral("SELECT User_MoneyAll FROM User_Info WHERE User_ID = ?"), {a})
            .toDouble();

    const CheckoutRequest request =
        Request(t, QStringLiteral("1001"), QStringLiteral("29.7"), QStringLiteral("30"));
    // 19.9 × 3 = 59.70 due; 29.7 cash + 30 stored covers it exactly.
    QCOMPARE(request.bill.amount.toString(), QStringLiteral("59.70"));
    // Check finds no refusal for a request that Run then carries out.
    QVERIFY(!Checkout(t.db).Check(request));
    const CheckoutResult r = Checkout(t.db).Run(request);
    QVERIFY(!r.refusal);
    QVERIFY(r.id > 0);
    QCOMPARE(r.memberId, qint64(a));
    // A split payment reports touching both the sales tables and the member row.
    QVERIFY(r.touched == (Touch::Sales | Touch::Member));

    QSqlQuery sale =
        t.db.exec(QStringLiteral("SELECT UserID, AdminID, StoreID, PriceAll, JiFenAll, "
                                 "SaleDate, FCashAll, FCardAll, SaleInputDate "
                                 "FROM S_Sale WHERE SaleID = ?"),
                  {r.id});
    QVERIFY(sale.next());
    QCOMPARE(sale.value(0).toInt(), a);
    QCOMPARE(sale.value(1).toInt(), 1);
    // The shop id comes from the name passed in the request.
    QCOMPARE(sale.value(2).toInt(), 2); // 二分店
    QCOMPARE(sale.value(3).toDouble(), 59.7);
    QCOMPARE(sale.value(4).toDouble(), 3.0);
    QCOMPARE(sale.value(5).toString(), QStringLiteral("2024-03-05 09:07:02"));
    QCOMPARE(sale.value(6).toDouble(), 29.7);
    QCOMPARE(sale.value(7).toDouble(), 30.0);
    // SaleDate and SaleInputDate both take the request's time from the fixed clock.
    QCOMPARE(sale.value(8).toString(), QStringLiteral("2024-03-05 09:07:02"));

    QSqlQuery member = t.db.exec(
        QStringLiteral(
            "SELECT User_ChuZhi, User_Num, User_MoneyAll FROM User_Info WHERE User_ID = ?"),
        {a});
    QVERIFY(member.next());
    // 500 stored − 30 paid from the card = 470.
    QCOMPARE(member.value(0).toDouble(), 470.0);
    // 120 points + 3 earned = 123.
    QCOMPARE(member.value(1).toDouble(), 123.0);
    QCOMPARE(member.value(2).toDouble(), moneyBefore + 59.7);

    QSqlQuery detail =
        t.db.exec(QStringLiteral(
                      "SELECT UserID, BrandID, ProSortID, DaoGouID, ProName, OrderOther, ProJiFen, "
                      "ProPrice, ProSalePrice, ProShuliang FROM S_SaleDetail WHERE SaleID = ?"),
                  {r.id});
    QVERIFY(detail.next());
    QCOMPARE(detail.value(0).toInt(), a);
    QCOMPARE(detail.value(1).toInt(), 1);
    QCOMPARE(detail.value(2).toInt(), 1);
    QCOMPARE(detail.value(3).toInt(), 1);
    QCOMPARE(detail.value(4).toString(), QStringLiteral("宫保鸡丁"));
    // The remark given to AddLine is carried into the detail line's OrderOther.
    QCOMPARE(detail.value(5).toString(), QStringLiteral("少辣"));
    QCOMPARE(detail.value(6).toDouble(), 1.0);
    QCOMPARE(detail.value(7).toDouble(), 19.9);
    QCOMPARE(detail.value(8).toDouble(), 19.9);
    QCOMPARE(detail.value(9).toInt(), 3);
    QVERIFY(!detail.next());

    QCOMPARE(OpenBill::TotalsOf(t.db, a).lines, 0);
    // Only the paid member's open lines are removed; the other member's line stays.
    QCOMPARE(OpenBill::TotalsOf(t.db, other).lines, 1);
}

// Each detail line records its per-unit points rounded to whole points, while the member is
// credited the bill's exact total.
void TestCheckout::pointsPerUnitRoundedInDetail()
{
    TestDatabase t(TestDatabase::Content::Demo);
    const int a = MemberId(t, QStringLiteral("1002"));
    AddLine(t, a, QStringLiteral("甲"), "10", "10", "2.5", "2");
    AddLine(t, a, QStringLiteral("乙"), "10", "10", "3.5", "1");
    const CheckoutRequest request =
        Request(t, QStringLiteral("1002"), QStringLiteral("30"), QStringLiteral("0"));
    // 2.5 × 2 + 3.5 × 1 = 8.5 points.
    QCOMPARE(request.bill.points, 8.5);
    const CheckoutResult r = Checkout(t.db).Run(request);
    QVERIFY(!r.refusal);
    QSqlQuery q = t.db.exec(
        QStringLiteral("SELECT ProJiFen FROM S_SaleDetail WHERE SaleID = ? ORDER BY SaleDetailID"),
        {r.id});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toDouble(), 2.0); // 2.5: half to even
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toDouble(), 4.0); // 3.5: half to even
    // The member earns the bill's unrounded points.
    QCOMPARE(
        t.value(QStringLiteral("SELECT User_Num FROM User_Info WHERE User_ID = ?"), {a}).toDouble(),
        860 + 8.5);
    QCOMPARE(
        t.value(QStringLiteral("SELECT FCashAll FROM S_Sale WHERE SaleID = ?"), {r.id}).toDouble(),
        30.0);
}

void TestCheckout::billComparedAsValues_data()
{
    // Each line is one piece whose price also serves as its points, so amount and points move
    // together.
    QTest::addColumn<QStringList>("prices");  // one piece each, earning its price in points
    QTest::addColumn<QString>("shownAmount"); // as the screen showed the bill; empty: as read
    QTest::addColumn<QString>("shownPoints");
    QTest::addColumn<QString>("meanwhile"); // at another till, after the bill was shown
    QTest::addColumn<bool>("changed");
    const QStringList one{"19.9"};
    QTest::newRow("as read") << QStringList{"19.9", "19.9", "19.9"} << ""
                             << ""
                             << "" << false;
    // 0.1 + 0.2 as doubles is not exactly 0.3, yet a bill shown as 0.3 must still match, because
    // the bill is compared as a value.
    QTest::newRow("binary fractions, equal as values") << QStringList{"0.1", "0.2"} << "0.3"
                                                       << "0.3"
                                                       << "" << false;
    // A change under a cent leaves the shown amount the same but must still count as a changed
    // bill.
    QTest::newRow("a line dearer by less than a cent")
        << one << ""
        << ""
        << "UPDATE S_Order SET ProSalePrice2 = ProSalePrice2 + 0.004" << true;
    QTest::newRow("a line cheaper by less than a cent")
        << one << ""
        << ""
        << "UPDATE S_Order SET ProSalePrice2 = ProSalePrice2 - 0.004" << true;
    QTest::newRow("points changed after the second decimal")
        << one << ""
        << ""
        << "UPDATE S_Order SET ProJifen2 = ProJifen2 + 0.004" << true;
}

// Checkout re-reads the bill and compares it with the one shown; any difference refuses the
// payment and writes nothing.
void TestCheckout::billComparedAsValues()
{
    QFETCH(QStringList, prices);
    QFETCH(QString, shownAmount);
    QFETCH(QString, shownPoints);
    QFETCH(QString, meanwhile);
    QFETCH(bool, changed);
    TestDatabase t(TestDatabase::Content::Demo);
    const int a = MemberId(t, QStringLiteral("1002"));
    for (const QString &price : prices)
        AddLine(t, a, QStringLiteral("拍黄瓜"), price, price, price, QStringLiteral("1"));
    CheckoutRequest request = Request(t, QStringLiteral("1002"), QString(), QStringLiteral("0"));
    if (!shownAmount.isEmpty())
        request.bill.amount = *Money::parse(shownAmount);
    if (!shownPoints.isEmpty())
        request.bill.points = shownPoints.toDouble();
    // Pays exactly the due amount the screen would show for the bill as shown.
    request.paid.cash = AmountDue(request.bill.amount);
    if (!meanwhile.isEmpty())
        t.db.exec(meanwhile);
    // What the screen shows is the same either way.
    QCOMPARE(AmountDue(OpenBill::TotalsOf(t.db, a).amount), AmountDue(request.bill.amount));
    const QStringList before = Snapshot(t);

    const CheckoutResult r = Checkout(t.db).Run(request);
    // billChanged tells a changed bill apart from other refusals.
    QCOMPARE(r.billChanged, changed);
    if (changed) {
        QVERIFY(r.refusal);
        QCOMPARE(r.refusal->message, Checkout::BillChangedMessage());
        QCOMPARE(Snapshot(t), before);
        return;
    }
    QVERIFY2(!r.refusal, qPrintable(r.refusal ? r.refusal->message : QString()));
    // The sale records the cash paid, i.e. the due amount of the bill as shown.
    QCOMPARE(
        t.value(QStringLiteral("SELECT FCashAll FROM S_Sale WHERE SaleID = ?"), {r.id}).toDouble(),
        request.paid.cash.toDouble());
    QCOMPARE(OpenBill::TotalsOf(t.db, a).lines, 0);
}

void TestCheckout::refusalsWriteNothing_data()
{
    // setup runs after the request is built, as if done at another till while the payment dialog
    // was open.
    QTest::addColumn<QString>("setup"); // what happens between showing and paying
    QTest::addColumn<QString>("shop");
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("message");
    // The widget to focus after the refusal; empty when no payment field is at fault.
    QTest::addColumn<QString>("focus");
    const QString none;
    QTest::newRow("member deleted meanwhile") << "DELETE FROM User_Info WHERE User_Card = '1001'"
                                              << "二分店"
                                              << "100"
                                              << "0"
                                              << "该会员已不存在（可能已被删除），不能结帐！"
                                              << "";
    QTest::newRow("unknown shop") << none << "三分店"
                                  << "100"
                                  << "0"
                                  << "没有找到店名为[三分店]的店面，请在消费界面重新选择店名！"
                                  << "";
    QTest::newRow("shop removed meanwhile")
        << "DELETE FROM SL_Store WHERE StoreName = '二分店'"
        << "二分店"
        << "100"
        << "0"
        << "没有找到店名为[二分店]的店面，请在消费界面重新选择店名！"
        << "";
    // Zero cash and zero stored value are refused even when written with decimals, so the amounts
    // are compared as values, not as text.
    QTest::newRow("both zero") << none << "二分店"
                               << "0"
                               << "0"
                               << "现金和储值卡金额不能同时为空，请重新输入现金或储值卡金额!"
                               << "edt_Cash";
    QTest::newRow("both zero, with decimals")
        << none << "二分店"
        << "0.00"
        << "0.0"
        << "现金和储值卡金额不能同时为空，请重新输入现金或储值卡金额!"
        << "edt_Cash";
    QTest::newRow("negative cash") << none << "二分店"
                                   << "-60"
                                   << "0"
                                   << "现金和储值卡金额不能为负数!"
                                   << "edt_Cash";
    const QString changed = "账单已被修改（可能在其他收银台），请核对后重新结帐！";
    // Copies every open line, which doubles the bill behind the request.
    QTest::newRow("line added at another till")
        << "INSERT INTO S_Order (UserID, StoreID, BrandID, ProSortID, DaoGouID, AdminID, "
           "ProName, ProPrice, ProSalePrice, ProShuLiang, ProJiFen, ProSalePrice2, ProJifen2, "
           "OrderOther) SELECT UserID, StoreID, BrandID, ProSortID, DaoGouID, AdminID, ProName, "
           "ProPrice, ProSalePrice, ProShuLiang, ProJiFen, ProSalePrice2, ProJifen2, OrderOther "
           "FROM S_Order"
        << "二分店"
        << "100"
        << "0" << changed << "";
    QTest::newRow("line removed at another till") << "DELETE FROM S_Order"
                                                  << "二分店"
                                                  << "100"
                                                  << "0" << changed << "";
    // The member's stored value drops to 20, below the 30 asked from the card.
    QTest::newRow("balance spent at another till")
        << "UPDATE User_Info SET User_ChuZhi = 20 WHERE User_Card = '1001'"
        << "二分店"
        << "29.70"
        << "30"
        << "储值卡内金额不足,请充值!"
        << "edt_Card";
    // 500.01 is one cent more than the 500 on the card.
    QTest::newRow("balance too small") << none << "二分店"
                                       << "0"
                                       << "500.01"
                                       << "储值卡内金额不足,请充值!"
                                       << "edt_Card";
    // 70 from the card is more than the 59.70 due.
    QTest::newRow("stored value above due")
        << none << "二分店"
        << "0"
        << "70"
        << "收付款方式中所输入的储值金额[70]不能大于卡面金额[500 ]和应付金额[59.70]!"
        << "edt_Card";
    // 29.69 + 30 = 59.69, one cent short of 59.70.
    QTest::newRow("not covered") << none << "二分店"
                                 << "29.69"
                                 << "30"
                                 << "收款方式中实收金额必须大于等于应收金额!"
                                 << "edt_Cash";
}

// Check and Run must refuse with the same message and focus, and neither may change the snapshot.
void TestCheckout::refusalsWriteNothing()
{
    QFETCH(QString, setup);
    QFETCH(QString, shop);
    QFETCH(QString, cash);
    QFETCH(QString, stored);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    TestDatabase t(TestDatabase::Content::Demo);
    const int a = MemberId(t, QStringLiteral("1001"));
    AddLine(t, a, QStringLiteral("宫保鸡丁"), "19.9", "19.9", "1", "3");
    const CheckoutRequest request = Request(t, QStringLiteral("1001"), cash, stored, shop);
    if (!setup.isEmpty())
        t.db.exec(setup);
    const QStringList before = Snapshot(t);

    // The check alone finds the same refusal and writes nothing either.
    const std::optional<Refusal> checked = Checkout(t.db).Check(request);
    QVERIFY(checked);
    QCOMPARE(checked->message, message);
    QCOMPARE(checked->focus, focus);
    QCOMPARE(Snapshot(t), before);

    const CheckoutResult r = Checkout(t.db).Run(request);
    QVERIFY(r.refusal);
    QCOMPARE(r.refusal->message, message);
    QCOMPARE(r.refusal->focus, focus);
    QCOMPARE(r.billChanged, message == Checkout::BillChangedMessage());
    // A refused checkout creates no sale, so its id stays 0.
    QCOMPARE(r.id, 0);
    QCOMPARE(Snapshot(t), before);
}

void TestCheckout::failingWriteLeavesNothing_data()
{
    // Each row is an SQLite trigger timing and table for one of the writes a checkout makes, so
    // the fault hits each write in turn.
    QTest::addColumn<QString>("trigger");
    QTest::newRow("sale row") << "BEFORE INSERT ON S_Sale";
    QTest::newRow("stored-value debit") << "BEFORE UPDATE OF User_ChuZhi ON User_Info";
    QTest::newRow("detail line") << "BEFORE INSERT ON S_SaleDetail";
    QTest::newRow("points") << "BEFORE UPDATE OF User_Num ON User_Info";
    QTest::newRow("spending") << "BEFORE UPDATE OF User_MoneyAll ON User_Info";
    QTest::newRow("open lines removed") << "BEFORE DELETE ON S_Order";
}

// A checkout that fails at any one of its writes must leave all four tables as they were, and the
// same request must succeed afterwards.
void TestCheckout::failingWriteLeavesNothing()
{
    QFETCH(QString, trigger);
    TestDatabase t(TestDatabase::Content::Demo);
    const int a = MemberId(t, QStringLiteral("1001"));
    AddLine(t, a, QStringLiteral("宫保鸡丁"), "19.9", "19.9", "1", "3");
    AddLine(t, a, QStringLiteral("水煮鱼"), "100", "85", "8", "1");
    const CheckoutRequest request =
        Request(t, QStringLiteral("1001"), QStringLiteral("44.7"), QStringLiteral("100"));

    FaultInjection::ExpectNothingWritten(t.db, trigger, CheckoutSnapshot,
                                         [&] { Checkout(t.db).Run(request); });
    // A failure inside ExpectNothingWritten returns only from that helper, so the test stops here
    // rather than paying the bill again.
    if (QTest::currentTestFailed())
        return;
    // Both lines are still open after the failed checkout.
    QCOMPARE(OpenBill::TotalsOf(t.db, a).lines, 2);

    // Once the fault is gone the same bill is paid normally.
    const CheckoutResult r = Checkout(t.db).Run(request);
    QVERIFY(!r.refusal);
    // 500 stored − 100 paid from the card = 400, once the fault no longer applies.
    QCOMPARE(t.value(QStringLiteral("SELECT User_ChuZhi FROM User_Info WHERE User_ID = ?"), {a})
                 .toDouble(),
             400.0);
}

MEMBERPOS_TEST_GUILESS_MAIN(TestCheckout)
#include "tst_checkout.moc"
