#include "data/Database.h"
#include "data/LedgerKind.h"
#include "data/TextRules.h"
#include "sales/SaleReturn.h"
#include "sales/SaleVoid.h"
#include "support/FaultInjection.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"

#include <QProcess>
#include <QtTest>
#include <algorithm>

// Taking back a whole sale: what each kind of sale gives back, what is
// refused with nothing written, a fault at each write, two tills voiding
// the same sales at once.
class TestSaleVoid : public QObject
{
    Q_OBJECT
private slots:
    void voids_data();
    void voids();
    void refusalsWriteNothing_data();
    void refusalsWriteNothing();
    void reasonKeptAsTyped_data();
    void reasonKeptAsTyped();
    void lineReturnedMeanwhile();
    void failingWriteLeavesNothing_data();
    void failingWriteLeavesNothing();
    void pointsBelowZeroOnlyAsAgreed_data();
    void pointsBelowZeroOnlyAsAgreed();
    void twoTillsVoidAtOnce();
};

namespace
{

const QDateTime Now(QDate(2024, 3, 5), QTime(9, 7, 2));

// A member (500 stored, 100 points, 200 spent), or a walk-in, with one
// sale of 100 and 20 points: `cash` and `card` paid, a line of 2 pieces at
// 30 (3 points a piece) and one of 40 (2 points).
struct Fixture {
    qint64 member = 0, sale = 0, line = 0, otherLine = 0;
};

Fixture MakeSale(TestDatabase &t, const QString &cash, const QString &card, bool walkIn = false,
                 qint64 tiaoId = 0)
{
    Fixture f;
    if (!walkIn)
        f.member = t.db.insert(
            "INSERT INTO User_Info (User_Card, User_Name, User_ChuZhi, User_Num, User_MoneyAll) "
            "VALUES ('8001', '退货会员', 500, 100, 200)");
    f.sale = t.db.insert("INSERT INTO S_Sale (UserID, PriceAll, JiFenAll, SaleDate, FCashAll, "
                         "FCardAll, FBillNo) VALUES (?, 100, 20, '2024-03-01 12:00:00', ?, ?, ?)",
                         {f.member, Money::parse(cash)->toVariant(),
                          Money::parse(card)->toVariant(), walkIn ? "LS0001" : ""});
    f.line = t.db.insert("INSERT INTO S_SaleDetail (SaleID, UserID, ProName, ProPrice, "
                         "ProSalePrice, ProJiFen, ProShuliang, FTiaoID) "
                         "VALUES (?, ?, '宫保鸡丁', 35, 30, 3, 2, ?)",
                         {f.sale, f.member, tiaoId});
    f.otherLine = t.db.insert("INSERT INTO S_SaleDetail (SaleID, UserID, ProName, ProPrice, "
                              "ProSalePrice, ProJiFen, ProShuliang) "
                              "VALUES (?, ?, '米饭', 40, 40, 2, 1)",
                              {f.sale, f.member});
    return f;
}

qint64 MakeClerk(TestDatabase &t)
{
    return t.db.insert("INSERT INTO admin (Admin_Name, Admin_Pwd, Admin_Group) "
                       "VALUES ('收银员', '1234', '1')");
}

SaleVoid::Request VoidOf(qint64 sale, qint64 admin = 1,
                         const QString &reason = QStringLiteral("顾客不要了"))
{
    return {sale, reason, admin, Now, std::nullopt};
}

Money M(const QString &text)
{
    return *Money::parse(text);
}

Money Amount(TestDatabase &t, const QString &sql, const QVariantList &binds = {})
{
    return Money::fromVariant(t.value(sql, binds));
}

double Num(TestDatabase &t, const QString &sql, const QVariantList &binds = {})
{
    return t.value(sql, binds).toDouble();
}

const QStringList VoidSnapshot = {
    QStringLiteral("SELECT * FROM S_Sale ORDER BY SaleID"),
    QStringLiteral("SELECT * FROM S_SaleDetail ORDER BY SaleDetailID"),
    QStringLiteral("SELECT * FROM User_Info ORDER BY User_ID"),
    QStringLiteral("SELECT * FROM TblSaleVoid ORDER BY FID"),
    QStringLiteral("SELECT * FROM TblMemberLedger ORDER BY FID"),
    QStringLiteral("SELECT * FROM Pro_Tiao ORDER BY Pro_TiaoID"),
    QStringLiteral("SELECT * FROM Pro_Kuan ORDER BY Pro_KuanID"),
    QStringLiteral("SELECT * FROM Pro_Huo ORDER BY Pro_HuoID")};

} // namespace

void TestSaleVoid::voids_data()
{
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("card");
    QTest::addColumn<bool>("walkIn");
    QTest::addColumn<QString>("earlierCash"); // the first line returned before, this in cash
    QTest::addColumn<QString>("earlierCard"); // ... and this to the card; empty: no return
    QTest::addColumn<QString>("refundCash");
    QTest::addColumn<QString>("refundCard");
    QTest::addColumn<QString>("amount"); // the goods taken back by the void
    QTest::addColumn<double>("points");  // the points taken back by the void
    QTest::newRow("cash sale") << "100"
                               << "0" << false << ""
                               << ""
                               << "100"
                               << "0"
                               << "100" << 8.0;
    QTest::newRow("stored-value sale") << "0"
                                       << "100" << false << ""
                                       << ""
                                       << "0"
                                       << "100"
                                       << "100" << 8.0;
    QTest::newRow("mixed sale") << "30"
                                << "70" << false << ""
                                << ""
                                << "30"
                                << "70"
                                << "100" << 8.0;
    // The refund is what the sale kept, not its goods' amount: a rounded
    // amount due, cents.
    QTest::newRow("paid less than the goods (rounded)") << "29.4"
                                                        << "70.1" << false << ""
                                                        << ""
                                                        << "29.4"
                                                        << "70.1"
                                                        << "100" << 8.0;
    // The first line (60) went back before, 20 in cash and 40 to the card:
    // the void gives back what is left of each.
    QTest::newRow("a line returned before") << "50"
                                            << "50" << false << "20"
                                            << "40"
                                            << "30"
                                            << "10"
                                            << "40" << 2.0;
    QTest::newRow("nothing paid") << "0"
                                  << "0" << false << ""
                                  << ""
                                  << "0"
                                  << "0"
                                  << "100" << 8.0;
    QTest::newRow("walk-in's sale") << "100"
                                    << "0" << true << ""
                                    << ""
                                    << "100"
                                    << "0"
                                    << "100" << 8.0;
}

void TestSaleVoid::voids()
{
    QFETCH(QString, cash);
    QFETCH(QString, card);
    QFETCH(bool, walkIn);
    QFETCH(QString, earlierCash);
    QFETCH(QString, earlierCard);
    QFETCH(QString, refundCash);
    QFETCH(QString, refundCard);
    QFETCH(QString, amount);
    QFETCH(double, points);
    TestDatabase t;
    const Fixture f = MakeSale(t, cash, card, walkIn);
    if (!earlierCash.isEmpty()) {
        const SaleReturn::Result earlier = SaleReturn(t.db).Run(
            {f.member, f.line, Tender{M(earlierCash), M(earlierCard)}, 1, Now, std::nullopt});
        QVERIFY(!earlier.refusal);
    }
    const Money balanceBefore = walkIn ? Money() : Amount(t, "SELECT User_ChuZhi FROM User_Info");
    const double pointsBefore = walkIn ? 0 : Num(t, "SELECT User_Num FROM User_Info");
    const double spendingBefore = walkIn ? 0 : Num(t, "SELECT User_MoneyAll FROM User_Info");

    SaleVoid voids(t.db);
    const auto prepared = voids.Prepare(f.sale);
    QVERIFY(std::holds_alternative<SaleVoid::Plan>(prepared));
    const SaleVoid::Plan plan = std::get<SaleVoid::Plan>(prepared);
    QCOMPARE(plan.refund, (Tender{M(refundCash), M(refundCard)}));
    QCOMPARE(plan.amount, M(amount));
    QCOMPARE(plan.points, points);
    QCOMPARE(plan.memberId, f.member);
    QCOMPARE(plan.pointsAfter().has_value(), !walkIn);

    const SaleVoid::Request request = VoidOf(f.sale);
    QVERIFY(!voids.Check(request));
    const SaleVoid::Result r = voids.Run(request);
    QVERIFY2(!r.refusal, r.refusal ? qPrintable(r.refusal->message) : "");
    QVERIFY(!r.pointsToConfirm);
    QCOMPARE(r.memberId, f.member);
    QCOMPARE(r.saleId, f.sale);
    QVERIFY(r.touched == (walkIn ? Touches(Touch::Sales) : (Touch::Sales | Touch::Member)));
    QCOMPARE(r.refund, (Tender{M(refundCash), M(refundCard)}));
    QCOMPARE(r.amount, M(amount));

    // Every sold line is returned; the negative lines of the void (price
    // and quantity both below zero) carry its refund, which is all the sale
    // had left.
    QCOMPARE(
        Num(t, "SELECT COUNT(*) FROM S_SaleDetail WHERE SaleID = ? AND FReturnFlag = 0", {f.sale}),
        0.0);
    QCOMPARE(
        Num(t, "SELECT COUNT(*) FROM S_SaleDetail WHERE SaleID = ? AND ProShuliang < 0", {f.sale}),
        2.0);
    const QString voidLines = QStringLiteral("FROM S_SaleDetail WHERE SaleID = ? AND "
                                             "ProShuliang < 0 AND SaleDetailID > ?");
    const qint64 lastBefore = f.otherLine + (earlierCash.isEmpty() ? 0 : 1);
    QCOMPARE(Amount(t, "SELECT SUM(FRefundCash) " + voidLines, {f.sale, lastBefore}),
             M(refundCash));
    QCOMPARE(Amount(t, "SELECT SUM(FRefundCard) " + voidLines, {f.sale, lastBefore}),
             M(refundCard));
    QCOMPARE(Amount(t, "SELECT SUM(ProSalePrice * ProShuliang) " + voidLines, {f.sale, lastBefore}),
             M(amount));
    // No line gives back more than its own amount, nor less than nothing.
    QCOMPARE(Num(t,
                 "SELECT COUNT(*) " + voidLines +
                     " AND (FRefundCash < 0 OR FRefundCard < 0 OR FRefundCash + FRefundCard > "
                     "ProSalePrice * ProShuliang + 0.00001)",
                 {f.sale, lastBefore}),
             0.0);
    // The sale keeps nothing.
    QCOMPARE(Amount(t, "SELECT PriceAll FROM S_Sale WHERE SaleID = ?", {f.sale}), Money());
    QCOMPARE(Num(t, "SELECT JiFenAll FROM S_Sale WHERE SaleID = ?", {f.sale}), 20.0 - 8.0);
    QCOMPARE(Amount(t, "SELECT FCashAll FROM S_Sale WHERE SaleID = ?", {f.sale}), Money());
    QCOMPARE(Amount(t, "SELECT FCardAll FROM S_Sale WHERE SaleID = ?", {f.sale}), Money());

    // The void's row says why, who, when and how much.
    QSqlQuery row = t.db.exec("SELECT FID, FSaleID, FReason, FAdminID, FDate, FAmount, FPoints, "
                              "FCash, FStoredValue FROM TblSaleVoid");
    QVERIFY(row.next());
    QCOMPARE(row.value(0).toLongLong(), r.id);
    QCOMPARE(row.value(1).toLongLong(), f.sale);
    QCOMPARE(row.value(2).toString(), QStringLiteral("顾客不要了"));
    QCOMPARE(row.value(3).toLongLong(), 1);
    QCOMPARE(row.value(4).toString(), QStringLiteral("2024-03-05 09:07:02"));
    QCOMPARE(Money::fromVariant(row.value(5)), M(amount));
    QCOMPARE(row.value(6).toDouble(), points);
    QCOMPARE(Money::fromVariant(row.value(7)), M(refundCash));
    QCOMPARE(Money::fromVariant(row.value(8)), M(refundCard));
    QVERIFY(!row.next());
    row.finish();

    const QString ledger = QStringLiteral("FROM TblMemberLedger WHERE FKind = '%1'")
                               .arg(LedgerKindText(LedgerKind::SaleVoid));
    if (walkIn) {
        // Nobody's account moves.
        QVERIFY(!r.points && !r.balance);
        QCOMPARE(Num(t, "SELECT COUNT(*) " + ledger), 0.0);
        return;
    }
    // The member: points and spending back as the line return takes them,
    // the stored value refunded, all in one ledger row naming the sale.
    const Money balanceAfter = balanceBefore + M(refundCard);
    QCOMPARE(Amount(t, "SELECT User_ChuZhi FROM User_Info"), balanceAfter);
    QCOMPARE(Num(t, "SELECT User_Num FROM User_Info"), pointsBefore - points);
    QCOMPARE(Num(t, "SELECT User_MoneyAll FROM User_Info"), spendingBefore - M(amount).toDouble());
    QCOMPARE(r.points->after, pointsBefore - points);
    QCOMPARE(r.balance.has_value(), !M(refundCard).isZero());
    QSqlQuery l = t.db.exec("SELECT FUserID, FRecord, FAdminID, FMoneyChange, FMoneyAfter, "
                            "FPointsChange, FSpendingChange " +
                            ledger);
    QVERIFY(l.next());
    QCOMPARE(l.value(0).toLongLong(), f.member);
    QCOMPARE(l.value(1).toString(), QString::number(f.sale));
    // The ledger's list and its reprint know the kind by its stored text.
    QCOMPARE(LedgerKindOfText(LedgerKindText(LedgerKind::SaleVoid)),
             std::optional<LedgerKind>(LedgerKind::SaleVoid));
    QCOMPARE(l.value(2).toLongLong(), 1);
    QCOMPARE(Money::fromVariant(l.value(3)), M(refundCard));
    QCOMPARE(Money::fromVariant(l.value(4)), balanceAfter);
    QCOMPARE(l.value(5).toDouble(), -points);
    QCOMPARE(Money::fromVariant(l.value(6)), -M(amount));
    QVERIFY(!l.next());
    QVERIFY(SaleVoid::DoneMessage(r).contains(
        QStringLiteral("退现金：%1\n退储值：%2")
            .arg(M(refundCash).toString(), M(refundCard).toString())));
}

void TestSaleVoid::refusalsWriteNothing_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("message");
    const QString reason = QStringLiteral("顾客不要了");
    QTest::newRow("a clerk") << "clerk" << reason << "你不是管理员，无此权限！";
    QTest::newRow("an operator removed") << "operator gone" << reason << "你不是管理员，无此权限！";
    QTest::newRow("no reason") << ""
                               << "" << SaleVoid::ReasonMissing;
    QTest::newRow("blanks for a reason") << ""
                                         << " \t　 " << SaleVoid::ReasonMissing;
    QTest::newRow("a reason too long")
        << "" << QString(101, QChar(0x9519)) << SaleVoid::ReasonTooLong;
    QTest::newRow("voided before") << "voided" << reason << SaleVoid::AlreadyVoided;
    QTest::newRow("every line returned") << "returned" << reason << SaleVoid::NothingLeft;
    QTest::newRow("the sale removed by another till") << "removed" << reason << SaleVoid::SaleGone;
    QTest::newRow("the member deleted")
        << "member gone" << reason << "该会员已不存在（可能已被删除），不能退货！";
    QTest::newRow("a walk-in's sale with stored value")
        << "walk-in card" << reason << "该单据没有会员，不能退回储值卡金额！";
}

void TestSaleVoid::refusalsWriteNothing()
{
    QFETCH(QString, situation);
    QFETCH(QString, reason);
    QFETCH(QString, message);
    TestDatabase t;
    const bool walkIn = situation == "walk-in card";
    const Fixture f = MakeSale(t, walkIn ? "50" : "100", walkIn ? "50" : "0", walkIn);
    qint64 admin = 1;
    if (situation == "clerk")
        admin = MakeClerk(t);
    else if (situation == "operator gone")
        admin = 999;
    else if (situation == "voided")
        QVERIFY(!SaleVoid(t.db).Run(VoidOf(f.sale)).refusal);
    else if (situation == "returned")
        for (const qint64 line : {f.line, f.otherLine})
            QVERIFY(!SaleReturn(t.db)
                         .Run({f.member, line, std::nullopt, 1, Now, std::nullopt})
                         .refusal);
    else if (situation == "removed")
        t.db.exec("DELETE FROM S_Sale WHERE SaleID = ?", {f.sale});
    else if (situation == "member gone")
        t.db.exec("DELETE FROM User_Info WHERE User_ID = ?", {f.member});

    const QStringList before = FaultInjection::Snapshot(t.db, VoidSnapshot);
    const SaleVoid::Request request = VoidOf(f.sale, admin, reason);
    const std::optional<Refusal> checked = SaleVoid(t.db).Check(request);
    QVERIFY(checked);
    QCOMPARE(checked->message, message);
    const SaleVoid::Result r = SaleVoid(t.db).Run(request);
    QVERIFY(r.refusal);
    QCOMPARE(r.refusal->message, message);
    QCOMPARE(r.refusal->focus,
             message.startsWith(QStringLiteral("请录入")) || message == SaleVoid::ReasonTooLong
                 ? SaleVoid::ReasonBox
                 : QString());
    QVERIFY(r.touched == Touches());
    QCOMPARE(FaultInjection::Snapshot(t.db, VoidSnapshot), before);
}

void TestSaleVoid::reasonKeptAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("blanks around") << "  填错单了 "
                                   << "填错单了";
    QTest::newRow("quotes") << "it's \"wrong\""
                            << "it’s \"wrong\"";
    QTest::newRow("statement") << "'; DELETE FROM S_Sale; --"
                               << "’; DELETE FROM S_Sale; --";
    QTest::newRow("emoji") << "😀退货🧾"
                           << "😀退货🧾";
    QTest::newRow("a hundred characters")
        << QString(100, QChar(0x9519)) << QString(100, QChar(0x9519));
}

void TestSaleVoid::reasonKeptAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    TestDatabase t;
    const Fixture f = MakeSale(t, "100", "0");
    QVERIFY(!SaleVoid(t.db).Run(VoidOf(f.sale, 1, typed)).refusal);
    QCOMPARE(t.value("SELECT FReason FROM TblSaleVoid").toString(), stored);
    QCOMPARE(Num(t, "SELECT COUNT(*) FROM S_Sale"), 1.0);
}

// The window read the plan; another till returned a line before 确定: the
// void gives back what the sale holds now.
void TestSaleVoid::lineReturnedMeanwhile()
{
    TestDatabase t;
    const Fixture f = MakeSale(t, "0", "100");
    const auto prepared = SaleVoid(t.db).Prepare(f.sale);
    QCOMPARE(std::get<SaleVoid::Plan>(prepared).refund, (Tender{Money(), M("100")}));
    Database other(QStringLiteral("second-till"));
    other.open(t.target());
    QVERIFY(!SaleReturn(other).Run({f.member, f.line, std::nullopt, 1, Now, std::nullopt}).refusal);
    const SaleVoid::Result r = SaleVoid(t.db).Run(VoidOf(f.sale));
    QVERIFY(!r.refusal);
    QCOMPARE(r.refund, (Tender{Money(), M("40")}));
    QCOMPARE(r.amount, M("40"));
    QCOMPARE(Amount(t, "SELECT User_ChuZhi FROM User_Info"), M("600"));
}

void TestSaleVoid::failingWriteLeavesNothing_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::newRow("void row") << "BEFORE INSERT ON TblSaleVoid";
    QTest::newRow("line marked") << "BEFORE UPDATE OF FReturnFlag ON S_SaleDetail";
    QTest::newRow("negative line") << "BEFORE INSERT ON S_SaleDetail";
    QTest::newRow("sale totals") << "BEFORE UPDATE ON S_Sale";
    QTest::newRow("barcode row") << "BEFORE UPDATE ON Pro_Tiao";
    QTest::newRow("style row") << "BEFORE UPDATE ON Pro_Kuan";
    QTest::newRow("article row") << "BEFORE UPDATE ON Pro_Huo";
    QTest::newRow("points") << "BEFORE UPDATE OF User_Num ON User_Info";
    QTest::newRow("spending") << "BEFORE UPDATE OF User_MoneyAll ON User_Info";
    QTest::newRow("stored value") << "BEFORE UPDATE OF User_ChuZhi ON User_Info";
    QTest::newRow("ledger row") << "BEFORE INSERT ON TblMemberLedger";
}

void TestSaleVoid::failingWriteLeavesNothing()
{
    QFETCH(QString, trigger);
    TestDatabase t(TestDatabase::Content::Demo);
    t.db.exec("UPDATE DataSeting SET SaoMaYes = '2'");
    const qint64 tiao = t.value("SELECT MIN(Pro_TiaoID) FROM Pro_Tiao").toLongLong();
    // A mixed sale with goods from the inventory: every kind of write happens.
    const Fixture f = MakeSale(t, "50", "50", false, tiao);
    FaultInjection::ExpectNothingWritten(t.db, trigger, VoidSnapshot,
                                         [&] { SaleVoid(t.db).Run(VoidOf(f.sale)); });
    if (QTest::currentTestFailed())
        return;
    // The sale is still there to void, and is voided once the fault is gone.
    QVERIFY(!SaleVoid(t.db).Run(VoidOf(f.sale)).refusal);
    QCOMPARE(Num(t, "SELECT COUNT(*) FROM TblSaleVoid WHERE FSaleID = ?", {f.sale}), 1.0);
}

void TestSaleVoid::pointsBelowZeroOnlyAsAgreed_data()
{
    QTest::addColumn<double>("stored");   // the member's points when the void runs
    QTest::addColumn<QVariant>("agreed"); // the figure agreed to; none: invalid
    QTest::addColumn<QVariant>("toAsk");  // the figure to ask about; none: voided
    const QVariant none;
    QTest::newRow("down to zero") << 8.0 << none << none;
    QTest::newRow("below zero, not agreed") << 3.0 << none << QVariant(-5.0);
    QTest::newRow("below zero, agreed") << 3.0 << QVariant(-5.0) << none;
    QTest::newRow("lower than agreed (points taken meanwhile)")
        << 1.0 << QVariant(-5.0) << QVariant(-7.0);
}

void TestSaleVoid::pointsBelowZeroOnlyAsAgreed()
{
    QFETCH(double, stored);
    QFETCH(QVariant, agreed);
    QFETCH(QVariant, toAsk);
    TestDatabase t;
    const Fixture f = MakeSale(t, "100", "0");
    t.db.exec("UPDATE User_Info SET User_Num = ? WHERE User_ID = ?", {stored, f.member});
    SaleVoid::Request request = VoidOf(f.sale);
    if (agreed.isValid())
        request.pointsConfirmed = agreed.toDouble();
    const QStringList before = FaultInjection::Snapshot(t.db, VoidSnapshot);
    const SaleVoid::Result r = SaleVoid(t.db).Run(request);
    QVERIFY(!r.refusal);
    if (toAsk.isValid()) {
        QCOMPARE(r.pointsToConfirm, std::optional<double>(toAsk.toDouble()));
        QCOMPARE(FaultInjection::Snapshot(t.db, VoidSnapshot), before);
        return;
    }
    QVERIFY(!r.pointsToConfirm);
    QCOMPARE(r.points->after, stored - 8);
    QCOMPARE(Num(t, "SELECT User_Num FROM User_Info"), stored - 8);
}

namespace
{

constexpr int SalesToVoid = 12;

// One till: voids every sale of the list, in the order given. Exit code:
// the number of sales it voided; 100 and above: a refusal other than "voided
// already" or a database error.
int RunVoidTill(const DatabaseTarget &target, const QStringList &sales)
{
    Database db(QStringLiteral("till"));
    db.open(target);
    int voided = 0;
    for (const QString &sale : sales) {
        try {
            const SaleVoid::Result r = SaleVoid(db).Run(VoidOf(sale.toLongLong()));
            if (!r.refusal) {
                ++voided;
                continue;
            }
            if (r.refusal->message != SaleVoid::AlreadyVoided) {
                qWarning("refused: %s", qPrintable(r.refusal->message));
                return 100;
            }
        } catch (const DbError &e) {
            qWarning("database error: %s", qPrintable(e.text()));
            return 101;
        }
    }
    return voided;
}

} // namespace

// Two tills void the same sales at once, one from the first and one from
// the last: each sale is voided by one of them, its refund paid once.
void TestSaleVoid::twoTillsVoidAtOnce()
{
    TestDatabase t;
    const Fixture first = MakeSale(t, "40", "60");
    QStringList sales{QString::number(first.sale)};
    for (int i = 1; i < SalesToVoid; ++i) {
        const qint64 sale =
            t.db.insert("INSERT INTO S_Sale (UserID, PriceAll, JiFenAll, SaleDate, FCashAll, "
                        "FCardAll) VALUES (?, 30, 3, '2024-03-01 12:00:00', 10, 20)",
                        {first.member});
        t.db.insert("INSERT INTO S_SaleDetail (SaleID, UserID, ProName, ProPrice, ProSalePrice, "
                    "ProJiFen, ProShuliang) VALUES (?, ?, '可乐', 10, 10, 1, 3)",
                    {sale, first.member});
        sales << QString::number(sale);
    }
    QStringList backwards = sales;
    std::reverse(backwards.begin(), backwards.end());
    const QStringList where = t.onServer()
                                  ? QStringList{QStringLiteral("server"), t.target().connInfo}
                                  : QStringList{QStringLiteral("file"), t.file()};
    QProcess a, b;
    for (QProcess *p : {&a, &b})
        p->setProcessChannelMode(QProcess::ForwardedChannels);
    a.start(QCoreApplication::applicationFilePath(),
            QStringList{QStringLiteral("--void-till")} + where + QStringList{sales.join(',')});
    b.start(QCoreApplication::applicationFilePath(),
            QStringList{QStringLiteral("--void-till")} + where + QStringList{backwards.join(',')});
    QVERIFY(a.waitForFinished(120000));
    QVERIFY(b.waitForFinished(120000));
    QVERIFY2(a.exitCode() < 100 && b.exitCode() < 100, "a till failed");
    QCOMPARE(a.exitCode() + b.exitCode(), SalesToVoid);

    QCOMPARE(Num(t, "SELECT COUNT(DISTINCT FSaleID) FROM TblSaleVoid"), double(SalesToVoid));
    QCOMPARE(Num(t, "SELECT COUNT(*) FROM TblSaleVoid"), double(SalesToVoid));
    QCOMPARE(Num(t, "SELECT COUNT(*) FROM S_SaleDetail WHERE FReturnFlag = 0"), 0.0);
    QCOMPARE(Num(t, "SELECT COUNT(*) FROM S_SaleDetail WHERE ProShuliang < 0"),
             double(SalesToVoid + 1));
    // 60 and eleven times 20 back to the card, once each.
    QCOMPARE(Amount(t, "SELECT User_ChuZhi FROM User_Info WHERE User_ID = ?", {first.member}),
             M("500") + M("60") + M("220"));
    QCOMPARE(Num(t, "SELECT COUNT(*) FROM TblMemberLedger WHERE FKind = '整单退货'"),
             double(SalesToVoid));
}

static int RunTests(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 5 && qstrcmp(argv[1], "--void-till") == 0) {
        const QString where = QString::fromLocal8Bit(argv[3]);
        const DatabaseTarget target = qstrcmp(argv[2], "server") == 0
                                          ? DatabaseTarget::Server(where)
                                          : DatabaseTarget::File(where);
        return RunVoidTill(target, QString::fromLocal8Bit(argv[4]).split(QLatin1Char(',')));
    }
    TestSaleVoid test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
MEMBERPOS_TEST_ENTRY(RunTests)

#include "tst_salevoid.moc"
