/*
 * Tests taking back one sold line of a member's sale. A Plan from Prepare gives the amount, the
 * points and the offered refund split. Check and Run share the same refusals, and a refused Run
 * leaves the listed tables exactly as the snapshot taken before it. The tests cover the negated
 * copy of the line and the new sale totals. They also cover the member's points, spending and
 * stored value, the inventory counters in inventory mode, and the list queries before and after.
 * Each write is made to fail in turn, a line cannot be returned twice from two connections, and a
 * return that would take points below zero needs the figure confirmed.
 */
#include "data/Database.h"
#include "sales/SaleReturn.h"
#include "support/FaultInjection.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"

#include <QSqlRecord>
#include <QtTest>

// Taking back one sold line: what each kind of sale gives back, what is
// refused with nothing written, a fault at each write, a line returned once.
class TestSaleReturn : public QObject
{
    Q_OBJECT
private slots:
    void returns_data();
    void returns();
    void refusalsWriteNothing_data();
    void refusalsWriteNothing();
    void lineReturnedOnlyOnce();
    void refundOffered_data();
    void refundOffered();
    void listsFollowTheReturn();
    void inventoryTakesTheGoodsBack_data();
    void inventoryTakesTheGoodsBack();
    void failingWriteLeavesNothing_data();
    void failingWriteLeavesNothing();
    void pointsBelowZeroOnlyAsAgreed_data();
    void pointsBelowZeroOnlyAsAgreed();
};

namespace
{

// A member (500 stored, 100 points, 200 spent) with one sale: `cash` and
// `card` paid, total 100, 20 points, one line of 2 pieces at 30 (list price
// 35, 3 points a piece) and one line of 40. Returns the member, the sale
// and the first line.
struct Fixture {
    // otherLine is the 40 line, left unreturned or used for an earlier return.
    qint64 member = 0, sale = 0, line = 0, otherLine = 0;
};

// priceAll can be set below the line's 60 to provoke the over-total refusal. A nonzero tiaoId
// links the line to a barcode row so inventory can be checked.
Fixture MakeSale(TestDatabase &t, double cash, double card, double priceAll = 100,
                 qint64 tiaoId = 0)
{
    Fixture f;
    f.member = t.db.insert(
        "INSERT INTO User_Info (User_Card, User_Name, User_ChuZhi, User_Num, User_MoneyAll) "
        "VALUES ('8001', '退货会员', 500, 100, 200)");
    // Inserted right after the member, so a fresh database gives it the id f.member + 1, which the
    // other-member refusal relies on.
    t.db.insert("INSERT INTO User_Info (User_Card, User_Name) VALUES ('8002', '别人')");
    // The sale holds 20 points, and the cash and card parts are kept apart, so returns can be
    // checked against what each part still holds.
    f.sale = t.db.insert("INSERT INTO S_Sale (UserID, PriceAll, JiFenAll, SaleDate, FCashAll, "
                         "FCardAll) VALUES (?, ?, 20, '2024-03-01 12:00:00', ?, ?)",
                         {f.member, priceAll, cash, card});
    f.line = t.db.insert("INSERT INTO S_SaleDetail (SaleID, UserID, ProName, ProPrice, "
                         "ProSalePrice, ProJiFen, ProShuliang, OrderOther, FTiaoID) "
                         "VALUES (?, ?, '宫保鸡丁', 35, 30, 3, 2, '少辣', ?)",
                         {f.sale, f.member, tiaoId});
    f.otherLine = t.db.insert("INSERT INTO S_SaleDetail (SaleID, UserID, ProName, ProPrice, "
                              "ProSalePrice, ProJiFen, ProShuliang) "
                              "VALUES (?, ?, '米饭', 40, 40, 2, 1)",
                              {f.sale, f.member});
    return f;
}

double Num(TestDatabase &t, const QString &sql, const QVariantList &binds = {})
{
    return t.value(sql, binds).toDouble();
}

// Every table a return can write, each read in key order, so two snapshots compare as equal only
// if nothing was written.
const QStringList ReturnSnapshot = {
    QStringLiteral("SELECT * FROM S_Sale ORDER BY SaleID"),
    QStringLiteral("SELECT * FROM S_SaleDetail ORDER BY SaleDetailID"),
    QStringLiteral("SELECT * FROM User_Info ORDER BY User_ID"),
    QStringLiteral("SELECT * FROM Pro_Tiao ORDER BY Pro_TiaoID"),
    QStringLiteral("SELECT * FROM Pro_Kuan ORDER BY Pro_KuanID"),
    QStringLiteral("SELECT * FROM Pro_Huo ORDER BY Pro_HuoID")};

// One column of every row a list's select gives, as text, and its titles.
QStringList ColumnOf(TestDatabase &t, const QuerySource &source, int column,
                     QStringList *titles = nullptr)
{
    // Titles are read from the query's record before any row is fetched, so a list with no rows
    // still reports its columns.
    QSqlQuery q = t.db.exec(source.sql, source.binds);
    if (titles) {
        titles->clear();
        for (int i = 0; i < q.record().count(); ++i)
            *titles << q.record().fieldName(i);
    }
    QStringList values;
    while (q.next())
        values << q.value(column).toString();
    return values;
}

// An empty cash text means no split is requested; the card text is then ignored.
std::optional<SaleReturn::Split> SplitOf(const QString &cash, const QString &card)
{
    if (cash.isEmpty())
        return std::nullopt;
    return SaleReturn::Split{*Money::parse(cash), *Money::parse(card)};
}

} // namespace

// The line returned is 60. A cash sale keeps 100 - 60 = 40 cash. A stored-value sale keeps 40 on
// its card part and refunds 60 to the balance, giving 560. The split 20/40 of a 50/50 sale leaves
// 30 cash, 10 card and a balance of 540.
void TestSaleReturn::returns_data()
{
    QTest::addColumn<double>("cash");
    QTest::addColumn<double>("card");
    QTest::addColumn<QString>("splitCash"); // empty: no split asked
    QTest::addColumn<QString>("splitCard");
    QTest::addColumn<double>("cashAfter");
    QTest::addColumn<double>("cardAfter");
    QTest::addColumn<double>("balanceAfter");
    QTest::newRow("cash sale") << 100.0 << 0.0 << ""
                               << "" << 40.0 << 0.0 << 500.0;
    QTest::newRow("stored-value sale") << 0.0 << 100.0 << ""
                                       << "" << 0.0 << 40.0 << 560.0;
    QTest::newRow("mixed, 20 cash and 40 card") << 50.0 << 50.0 << "20"
                                                << "40" << 30.0 << 10.0 << 540.0;
    // Cash and card here add to 110 against a total of 100; the whole 60 goes back to the card and
    // empties the sale's card part.
    QTest::newRow("mixed, all to the card") << 50.0 << 60.0 << "0"
                                            << "60" << 50.0 << 0.0 << 560.0;
    // Nothing was paid, so nothing is refunded and the balance stays at 500.
    QTest::newRow("nothing paid") << 0.0 << 0.0 << ""
                                  << "" << 0.0 << 0.0 << 500.0;
}

void TestSaleReturn::returns()
{
    QFETCH(double, cash);
    QFETCH(double, card);
    QFETCH(QString, splitCash);
    QFETCH(QString, splitCard);
    QFETCH(double, cashAfter);
    QFETCH(double, cardAfter);
    QFETCH(double, balanceAfter);
    TestDatabase t;
    const Fixture f = MakeSale(t, cash, card);

    const auto prepared = SaleReturn(t.db).Prepare(f.member, f.line);
    QVERIFY(std::holds_alternative<SaleReturn::Plan>(prepared));
    const SaleReturn::Plan plan = std::get<SaleReturn::Plan>(prepared);
    // The amount uses the sale price (2 x 30 = 60), not the list price of 35; points are 2 x 3 =
    // 6.
    QCOMPARE(plan.amount, *Money::parse("60"));
    QCOMPARE(plan.points, 6.0);
    // The plan is mixed exactly in the rows that supply a split.
    QCOMPARE(plan.payment == SaleReturn::Payment::Mixed, !splitCash.isEmpty());

    const SaleReturn::Request request{f.member, f.line,      SplitOf(splitCash, splitCard),
                                      1,        QDateTime(), std::nullopt};
    // Check alone finds nothing to refuse before Run is called.
    QVERIFY(!SaleReturn(t.db).Check(request));
    const SaleReturn::Result r = SaleReturn(t.db).Run(request);
    QVERIFY2(!r.refusal, r.refusal ? qPrintable(r.refusal->message) : "");
    // The outcome names the member and what the return touched.
    QCOMPARE(r.memberId, f.member);
    QVERIFY(r.touched == (Touch::Sales | Touch::Member));
    // The sold line is marked; a negative copy joins the same sale.
    QCOMPARE(Num(t, "SELECT FReturnFlag FROM S_SaleDetail WHERE SaleDetailID = ?", {f.line}), 1.0);
    // The copy negates each figure (price -35, sale price -30, points -3, quantity -2), carries
    // the return flag and keeps the line's note.
    QSqlQuery neg = t.db.exec("SELECT SaleID, UserID, ProName, ProPrice, ProSalePrice, ProJiFen, "
                              "ProShuliang, FReturnFlag, OrderOther FROM S_SaleDetail "
                              "WHERE SaleDetailID = ?",
                              {r.id});
    QVERIFY(neg.next());
    QCOMPARE(neg.value(0).toLongLong(), f.sale);
    QCOMPARE(neg.value(1).toLongLong(), f.member);
    QCOMPARE(neg.value(2).toString(), QStringLiteral("宫保鸡丁"));
    QCOMPARE(neg.value(3).toDouble(), -35.0);
    QCOMPARE(neg.value(4).toDouble(), -30.0);
    QCOMPARE(neg.value(5).toDouble(), -3.0);
    QCOMPARE(neg.value(6).toInt(), -2);
    QCOMPARE(neg.value(7).toInt(), 1);
    QCOMPARE(neg.value(8).toString(), QStringLiteral("少辣"));
    // The sale's totals and the member.
    QCOMPARE(Num(t, "SELECT PriceAll FROM S_Sale WHERE SaleID = ?", {f.sale}), 40.0);
    QCOMPARE(Num(t, "SELECT JiFenAll FROM S_Sale WHERE SaleID = ?", {f.sale}), 14.0);
    QCOMPARE(Num(t, "SELECT FCashAll FROM S_Sale WHERE SaleID = ?", {f.sale}), cashAfter);
    QCOMPARE(Num(t, "SELECT FCardAll FROM S_Sale WHERE SaleID = ?", {f.sale}), cardAfter);
    // The member loses 100 - 6 = 94 points and spending drops 200 - 60 = 140.
    QCOMPARE(Num(t, "SELECT User_Num FROM User_Info WHERE User_ID = ?", {f.member}), 94.0);
    QCOMPARE(Num(t, "SELECT User_MoneyAll FROM User_Info WHERE User_ID = ?", {f.member}), 140.0);
    QCOMPARE(Num(t, "SELECT User_ChuZhi FROM User_Info WHERE User_ID = ?", {f.member}),
             balanceAfter);
    // The result names what was written.
    QCOMPARE(r.points.before, 100.0);
    QCOMPARE(r.points.after, 94.0);
    // The refund's two parts add to the line's 60, except when nothing was paid.
    QCOMPARE(r.refund.cash + r.refund.storedValue,
             cash == 0 && card == 0 ? Money() : *Money::parse("60"));
    // A balance change is reported only when stored value actually moved.
    QCOMPARE(r.balance.has_value(), balanceAfter != 500.0);
    if (r.balance)
        QCOMPARE(r.balance->after, Money::fromDouble(balanceAfter));
    // The other line can still be returned.
    QCOMPARE(Num(t, "SELECT FReturnFlag FROM S_SaleDetail WHERE SaleDetailID = ?", {f.otherLine}),
             0.0);
}

// The rows are ordered by the check each one trips. A line total of 60 sits above a sale total of
// 50. The split sums 100 and 50 miss 60 in either direction. The cash of 70 and the card of 61
// each exceed 60. The cash of 40 exceeds the sale's cash of 30. The card of 50 exceeds the sale's
// card of 20.
void TestSaleReturn::refusalsWriteNothing_data()
{
    QTest::addColumn<double>("cash");
    QTest::addColumn<double>("card");
    QTest::addColumn<double>("priceAll");
    QTest::addColumn<bool>("otherMember");
    QTest::addColumn<QString>("splitCash");
    QTest::addColumn<QString>("splitCard");
    QTest::addColumn<QString>("message");
    QTest::newRow("above the sale's total") << 50.0 << 0.0 << 50.0 << false << ""
                                            << ""
                                            << "当前销售明细退货金额大于总销售金额,不能退出!";
    QTest::newRow("another member's line") << 100.0 << 0.0 << 100.0 << true << ""
                                           << ""
                                           << "该销售明细不属于当前会员，不能退货！";
    QTest::newRow("mixed without a split") << 50.0 << 50.0 << 100.0 << false << ""
                                           << ""
                                           << "该笔消费由现金和储值卡共同支付，请先确定退款方式！";
    QTest::newRow("split above the amount") << 50.0 << 50.0 << 100.0 << false << "50"
                                            << "50"
                                            << "录入的现金金额、储值卡金额之和不能大于应退金额!";
    QTest::newRow("split below the amount") << 50.0 << 50.0 << 100.0 << false << "30"
                                            << "20"
                                            << "录入的现金金额、储值卡金额之和不能小于应退金额!";
    QTest::newRow("cash above the amount") << 80.0 << 20.0 << 100.0 << false << "70"
                                           << "0"
                                           << "录入的现金金额不能大于应退金额!";
    QTest::newRow("card above the amount") << 80.0 << 20.0 << 100.0 << false << "0"
                                           << "61"
                                           << "录入的储值卡金额不能大于应退金额!";
    QTest::newRow("cash above the sale's cash") << 30.0 << 70.0 << 100.0 << false << "40"
                                                << "20"
                                                << "录入的现金金额不能大于实际退货现金金额!";
    QTest::newRow("card above the sale's card") << 80.0 << 20.0 << 100.0 << false << "10"
                                                << "50"
                                                << "录入的储值卡金额不能大于实际退货储值卡金额!";
}

void TestSaleReturn::refusalsWriteNothing()
{
    QFETCH(double, cash);
    QFETCH(double, card);
    QFETCH(double, priceAll);
    QFETCH(bool, otherMember);
    QFETCH(QString, splitCash);
    QFETCH(QString, splitCard);
    QFETCH(QString, message);
    TestDatabase t;
    const Fixture f = MakeSale(t, cash, card, priceAll);
    // The next member id belongs to the other member, whose line this is not.
    const qint64 member = otherMember ? f.member + 1 : f.member;
    const QStringList before = FaultInjection::Snapshot(t.db, ReturnSnapshot);
    const SaleReturn::Request request{member, f.line,      SplitOf(splitCash, splitCard),
                                      1,      QDateTime(), std::nullopt};
    // The check alone finds the same refusal.
    const std::optional<Refusal> checked = SaleReturn(t.db).Check(request);
    QVERIFY(checked);
    QCOMPARE(checked->message, message);
    const SaleReturn::Result r = SaleReturn(t.db).Run(request);
    QVERIFY(r.refusal);
    QCOMPARE(r.refusal->message, message);
    // A refusal touches nothing, and the snapshot below proves no row changed.
    QVERIFY(r.touched == Touches());
    QCOMPARE(FaultInjection::Snapshot(t.db, ReturnSnapshot), before);
}

// A second Database on the same target returns the line first, then this connection's attempt must
// see the flag and be refused. A balance of 560 shows the 60 was refunded once.
void TestSaleReturn::lineReturnedOnlyOnce()
{
    TestDatabase t;
    const Fixture f = MakeSale(t, 0, 100);
    // A second window on another connection returns the same line first.
    Database other(QStringLiteral("second-window"));
    other.open(t.target());
    QVERIFY(!SaleReturn(other)
                 .Run({f.member, f.line, std::nullopt, 1, QDateTime(), std::nullopt})
                 .refusal);
    const QStringList after = FaultInjection::Snapshot(t.db, ReturnSnapshot);
    const SaleReturn::Result again =
        SaleReturn(t.db).Run({f.member, f.line, std::nullopt, 1, QDateTime(), std::nullopt});
    QVERIFY(again.refusal);
    QCOMPARE(again.refusal->message, QStringLiteral("该商品已经退货!"));
    QCOMPARE(FaultInjection::Snapshot(t.db, ReturnSnapshot), after);
    QCOMPARE(Num(t, "SELECT User_ChuZhi FROM User_Info WHERE User_ID = ?", {f.member}), 560.0);
}

// Each row gives the offer for the 60 line. A card part of 60 covers it all. A card part of 50
// leaves 10 in cash. An earlier return of 40 to the card leaves only 10 on the card, so 50 goes in
// cash. Cents split as 29.50 to the card and 30.50 in cash.
void TestSaleReturn::refundOffered_data()
{
    QTest::addColumn<double>("cash");
    QTest::addColumn<double>("card");
    QTest::addColumn<QString>("earlierCard"); // the other line returned first, to the card
    QTest::addColumn<QString>("offeredCash");
    QTest::addColumn<QString>("offeredCard");
    // The line returned is 2 x 30 = 60.
    QTest::newRow("stored value covers the line") << 40.0 << 60.0 << ""
                                                  << "0"
                                                  << "60";
    QTest::newRow("stored value short of it") << 50.0 << 50.0 << ""
                                              << "10"
                                              << "50";
    QTest::newRow("an earlier return took stored value") << 50.0 << 50.0 << "40"
                                                         << "50"
                                                         << "10";
    QTest::newRow("cents") << 70.5 << 29.5 << ""
                           << "30.5"
                           << "29.5";
}

// A mixed sale's return offers the line's amount, not the sale's totals:
// the stored value still held by the sale first, the rest in cash; the
// offer as it stands is accepted.
void TestSaleReturn::refundOffered()
{
    QFETCH(double, cash);
    QFETCH(double, card);
    QFETCH(QString, earlierCard);
    QFETCH(QString, offeredCash);
    QFETCH(QString, offeredCard);
    TestDatabase t;
    const Fixture f = MakeSale(t, cash, card);
    SaleReturn returns(t.db);
    // Tracks the expected stored value, starting from the fixture's 500.
    double balance = 500;
    if (!earlierCard.isEmpty()) {
        const Money back = *Money::parse(earlierCard);
        // Returns the 40 line first, putting earlierCard back on stored value and the rest, 40 -
        // earlierCard, in cash.
        QVERIFY(
            !returns
                 .Run({f.member, f.otherLine, SaleReturn::Split{*Money::parse("40") - back, back},
                       1, QDateTime(), std::nullopt})
                 .refusal);
        balance += back.toDouble();
    }
    const auto prepared = returns.Prepare(f.member, f.line);
    QVERIFY(std::holds_alternative<SaleReturn::Plan>(prepared));
    const SaleReturn::Split offer = std::get<SaleReturn::Plan>(prepared).offeredRefund();
    QCOMPARE(offer, (SaleReturn::Split{*Money::parse(offeredCash), *Money::parse(offeredCard)}));
    const SaleReturn::Result done =
        returns.Run({f.member, f.line, offer, 1, QDateTime(), std::nullopt});
    QVERIFY(!done.refusal);
    // The balance ends at 500 plus any earlier card refund plus the stored-value part of the
    // offer.
    QCOMPARE(Num(t, "SELECT User_ChuZhi FROM User_Info WHERE User_ID = ?", {f.member}),
             balance + offer.storedValue.toDouble());
}

void TestSaleReturn::listsFollowTheReturn()
{
    TestDatabase t;
    const Fixture f = MakeSale(t, 100, 0);
    // A line of another member never shows in this member's list.
    const qint64 stranger =
        t.value("SELECT User_ID FROM User_Info WHERE User_Card = '8002'").toLongLong();
    t.db.insert("INSERT INTO S_SaleDetail (SaleID, UserID, ProName, ProPrice, ProSalePrice, "
                "ProJiFen, ProShuliang) VALUES (?, ?, '可乐', 5, 5, 0, 1)",
                {f.sale, stranger});
    const auto ids = [](qint64 a, qint64 b = 0) {
        QStringList l{QString::number(a)};
        if (b)
            l << QString::number(b);
        return l;
    };

    QStringList titles;
    // With no member the history is empty but still has its 13 columns, the first titled 序号.
    QCOMPARE(ColumnOf(t, SaleReturn::History(-1), 0, &titles), QStringList());
    QCOMPARE(titles.size(), 13);
    QCOMPARE(titles.first(), QStringLiteral("序号"));
    // Column 0 holds the line ids; the stranger's line is absent.
    QCOMPARE(ColumnOf(t, SaleReturn::History(f.member), 0), ids(f.line, f.otherLine));
    // Column 7 is the quantity; no line has been returned yet.
    QCOMPARE(ColumnOf(t, SaleReturn::ReturnedLinesExport(), 7), QStringList());

    const SaleReturn::Result r =
        SaleReturn(t.db).Run({f.member, f.line, std::nullopt, 1, QDateTime(), std::nullopt});
    QVERIFY(!r.refusal);
    // The returned line and its negative copy leave the list; the export of
    // returns holds both (quantities 2 and -2).
    QCOMPARE(ColumnOf(t, SaleReturn::History(f.member), 0), ids(f.otherLine));
    QCOMPARE(ColumnOf(t, SaleReturn::ReturnedLinesExport(), 7, &titles),
             (QStringList{QStringLiteral("2"), QStringLiteral("-2")}));
    QCOMPARE(titles.size(), 12);
    QCOMPARE(titles.at(7), QStringLiteral("数量"));
}

// Only the inventory front end, SaoMaYes "2", moves stock on a return; "0" leaves every counter as
// it was.
void TestSaleReturn::inventoryTakesTheGoodsBack_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("changed");
    QTest::newRow("inventory front end") << "2" << true;
    QTest::newRow("standard screen") << "0" << false;
}

void TestSaleReturn::inventoryTakesTheGoodsBack()
{
    QFETCH(QString, mode);
    QFETCH(bool, changed);
    // Demo content supplies the barcode, style and article rows used below.
    TestDatabase t(TestDatabase::Content::Demo);
    t.db.exec("UPDATE DataSeting SET SaoMaYes = ?", {mode});
    // Takes the first barcode row, then its style row and its article row.
    const qint64 tiao = t.value("SELECT MIN(Pro_TiaoID) FROM Pro_Tiao").toLongLong();
    const qint64 kuan =
        t.value("SELECT Pro_KuanID FROM Pro_Tiao WHERE Pro_TiaoID = ?", {tiao}).toLongLong();
    const qint64 huo =
        t.value("SELECT Pro_HuoID FROM Pro_Kuan WHERE Pro_KuanID = ?", {kuan}).toLongLong();
    const Fixture f = MakeSale(t, 100, 0, 100, tiao);
    // Reads the seven counters of one row in a fixed order, matching the delta list.
    const auto read = [&](const char *sql, qint64 id) {
        QSqlQuery q = t.db.exec(QString::fromLatin1(sql), {id});
        q.next();
        QList<double> v;
        for (int i = 0; i < 7; ++i)
            v << q.value(i).toDouble();
        return v;
    };
    const char *tiaoSql = "SELECT Pro_TiaoAllJinNum, Pro_TiaoAllSaleNum, Pro_TiaoAllTuiNum, "
                          "Pro_TiaoAllCunNum, Pro_TiaoAllSaleJinE, Pro_TiaoAllTuiJinE, "
                          "Pro_TiaoAllCunJinE FROM Pro_Tiao WHERE Pro_TiaoID = ?";
    const char *kuanSql = "SELECT Pro_KuanAllJinNum, Pro_KuanAllSaleNum, Pro_KuanAllTuiNum, "
                          "Pro_KuanAllCunNum, Pro_KuanAllSaleJinE, Pro_KuanAllTuiJinE, "
                          "Pro_KuanAllCunJinE FROM Pro_Kuan WHERE Pro_KuanID = ?";
    const char *huoSql = "SELECT Pro_AllJinNum, Pro_AllSaleNum, Pro_AllTuiNum, Pro_AllCunNum, "
                         "Pro_AllSaleJinE, Pro_AllTuiJinE, Pro_AllCunJinE FROM Pro_Huo "
                         "WHERE Pro_HuoID = ?";
    const QList<QList<double>> before = {read(tiaoSql, tiao), read(kuanSql, kuan),
                                         read(huoSql, huo)};
    QVERIFY(!SaleReturn(t.db)
                 .Run({f.member, f.line, std::nullopt, 1, QDateTime(), std::nullopt})
                 .refusal);
    const QList<QList<double>> after = {read(tiaoSql, tiao), read(kuanSql, kuan),
                                        read(huoSql, huo)};
    // 2 pieces at 30 come back: purchased +2, sold -2, returned +2, stock +2,
    // sold amount -60, returned amount +60, stock amount +60.
    const QList<double> delta = {2, -2, 2, 2, -60, 60, 60};
    for (int row = 0; row < 3; ++row) {
        for (int i = 0; i < 7; ++i)
            QCOMPARE(after[row][i] - before[row][i], changed ? delta[i] : 0.0);
    }
}

// Each row names where ExpectNothingWritten makes one write of the return fail. Column-specific
// rows fail only the update of that column.
void TestSaleReturn::failingWriteLeavesNothing_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::newRow("line marked") << "BEFORE UPDATE OF FReturnFlag ON S_SaleDetail";
    QTest::newRow("negative line") << "BEFORE INSERT ON S_SaleDetail";
    QTest::newRow("sale totals") << "BEFORE UPDATE ON S_Sale";
    QTest::newRow("barcode row") << "BEFORE UPDATE ON Pro_Tiao";
    QTest::newRow("style row") << "BEFORE UPDATE ON Pro_Kuan";
    QTest::newRow("article row") << "BEFORE UPDATE ON Pro_Huo";
    QTest::newRow("points") << "BEFORE UPDATE OF User_Num ON User_Info";
    QTest::newRow("spending") << "BEFORE UPDATE OF User_MoneyAll ON User_Info";
    QTest::newRow("stored value") << "BEFORE UPDATE OF User_ChuZhi ON User_Info";
}

void TestSaleReturn::failingWriteLeavesNothing()
{
    QFETCH(QString, trigger);
    TestDatabase t(TestDatabase::Content::Demo);
    // Inventory mode is set so the barcode, style and article writes also happen.
    t.db.exec("UPDATE DataSeting SET SaoMaYes = '2'");
    const qint64 tiao = t.value("SELECT MIN(Pro_TiaoID) FROM Pro_Tiao").toLongLong();
    // A mixed sale: every kind of write happens.
    const Fixture f = MakeSale(t, 50, 50, 100, tiao);
    const SaleReturn::Request request{f.member, f.line,      SplitOf("20", "40"),
                                      1,        QDateTime(), std::nullopt};
    FaultInjection::ExpectNothingWritten(t.db, trigger, ReturnSnapshot,
                                         [&] { SaleReturn(t.db).Run(request); });
    // Stops if nothing-written was not shown, so the retry below does not mask that failure.
    if (QTest::currentTestFailed())
        return;
    // The line is still returnable, and is returned once the fault is gone.
    QVERIFY(!SaleReturn(t.db).Run(request).refusal);
}

// The line takes back 6 points. From 10 or 6 the member ends at 4 or 0 with no question. From 1
// the result is -5, which must be agreed first. An agreement to -5 holds only while the result is
// not lower: from -39 the result is -45 and is asked again, while from 3 it is -3 and proceeds.
void TestSaleReturn::pointsBelowZeroOnlyAsAgreed_data()
{
    QTest::addColumn<double>("stored");   // the member's points when the return runs
    QTest::addColumn<QVariant>("agreed"); // the figure the operator agreed to; none: invalid
    QTest::addColumn<QVariant>("toAsk");  // the figure to ask about; none: returned
    const QVariant none;
    QTest::newRow("stays above zero") << 10.0 << none << none;
    QTest::newRow("down to zero") << 6.0 << none << none;
    QTest::newRow("below zero, not agreed") << 1.0 << none << QVariant(-5.0);
    QTest::newRow("below zero, agreed") << 1.0 << QVariant(-5.0) << none;
    QTest::newRow("lower than agreed (points taken meanwhile)")
        << -39.0 << QVariant(-5.0) << QVariant(-45.0);
    QTest::newRow("higher than agreed (points given meanwhile)") << 3.0 << QVariant(-5.0) << none;
}

void TestSaleReturn::pointsBelowZeroOnlyAsAgreed()
{
    QFETCH(double, stored);
    QFETCH(QVariant, agreed);
    QFETCH(QVariant, toAsk);
    TestDatabase t;
    const Fixture f = MakeSale(t, 100, 0);
    t.db.exec("UPDATE User_Info SET User_Num = ? WHERE User_ID = ?", {stored, f.member});
    const auto prepared = SaleReturn(t.db).Prepare(f.member, f.line);
    // pointsAfter is the stored points less the line's 6.
    QCOMPARE(std::get<SaleReturn::Plan>(prepared).pointsAfter(), stored - 6);

    SaleReturn::Request request{f.member, f.line, std::nullopt, 1, QDateTime(), std::nullopt};
    if (agreed.isValid())
        request.pointsConfirmed = agreed.toDouble();
    const QStringList before = FaultInjection::Snapshot(t.db, ReturnSnapshot);
    const SaleReturn::Result r = SaleReturn(t.db).Run(request);
    // Asking for confirmation is not a refusal; nothing is written and only the figure is
    // returned.
    QVERIFY(!r.refusal);
    if (toAsk.isValid()) {
        // Nothing written; the figure the return would leave is named.
        QCOMPARE(r.pointsToConfirm, std::optional<double>(toAsk.toDouble()));
        QCOMPARE(FaultInjection::Snapshot(t.db, ReturnSnapshot), before);
        // The question inserts the figure the member would be left with, here -5 or -45.
        QCOMPARE(SaleReturn::PointsBelowZeroQuestion(*r.pointsToConfirm),
                 QStringLiteral("退货后会员积分将为 %1，是否继续?").arg(toAsk.toDouble()));
        return;
    }
    QVERIFY(!r.pointsToConfirm);
    QCOMPARE(r.points.before, stored);
    QCOMPARE(r.points.after, stored - 6);
    QCOMPARE(Num(t, "SELECT User_Num FROM User_Info WHERE User_ID = ?", {f.member}), stored - 6);
    // The member ledger's return row records the points left after the return.
    QCOMPARE(Num(t, "SELECT FPointsAfter FROM TblMemberLedger WHERE FKind = '退货'"), stored - 6);
}

MEMBERPOS_TEST_GUILESS_MAIN(TestSaleReturn)
#include "tst_salereturn.moc"
