/*
 * Checks the slip printed for a one-line return and for a whole-bill void. Each data row seeds a
 * member (none for a walk-in) and a sale of 100 with two lines. The row then runs SaleReturn or
 * SaleVoid and builds the slip from the Outcome that run returned. The test compares the heading,
 * the record number, the flattened lines, the operator and the time. It rebuilds the slip after a
 * recharge and expects an identical value. A second test expects an empty heading and empty lines
 * when the slip's rows are missing or are not a return's.
 */
#include "data/Database.h"
#include "sales/ReturnSlip.h"
#include "sales/SaleReturn.h"
#include "sales/SaleVoid.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"
#include "wallet/Recharge.h"

#include <QtTest>

// The slips of a line return and of a whole bill's void: the refund, the
// reason, the member's figures after, from what the return stored, the
// same when printed again after the member's account moved on.
class TestReturnSlip : public QObject
{
    Q_OBJECT
private slots:
    void slipOfEachReturn_data();
    void slipOfEachReturn();
    void missingRowsGiveNoSlip();
};

namespace
{

// One fixed moment, so slip.at compares exactly and the later recharge can be placed 60 seconds
// after it.
const QDateTime Now(QDate(2024, 3, 5), QTime(9, 7, 2));

// Dereferences the parse result directly; only well-formed amount literals from this file are
// passed in.
Money M(const QString &text)
{
    return *Money::parse(text);
}

// Flattens each slip line to "label=value", so a whole slip compares against one QStringList; a
// line labelled 退现金 with value 60.00 becomes "退现金=60.00".
QStringList Texts(const QList<SlipLine> &lines)
{
    QStringList out;
    for (const SlipLine &l : lines)
        out << l.label + QLatin1Char('=') + l.value;
    return out;
}

} // namespace

void TestReturnSlip::slipOfEachReturn_data()
{
    QTest::addColumn<bool>("wholeBill");
    QTest::addColumn<bool>("walkIn");
    QTest::addColumn<QString>("cash"); // what the sale of 100 was paid
    QTest::addColumn<QString>("card");
    QTest::addColumn<QStringList>("lines");
    // The line returned is 2 x 30, 6 points; the whole bill 100, 8 points.
    QTest::newRow("a line of a cash sale")
        << false << false << "100"
        << "0" << QStringList{"退货金额=60.00", "退现金=60.00", "退储值=0.00", "会员卡=8001",
                              "姓名=退货会员",  "积分变动=-6",  "积分余额=94"};
    // All 100 was paid from stored value, so the line's 60 goes back to the card: 500 + 60 = 560.
    QTest::newRow("a line of a stored-value sale")
        << false << false << "0"
        << "100" << QStringList{"退货金额=60.00",  "退现金=0.00",   "退储值=60.00",
                                "会员卡=8001",     "姓名=退货会员", "储值变动=+60.00",
                                "储值余额=560.00", "积分变动=-6",   "积分余额=94"};
    // The sale took only 29.50 from stored value, so the offered split puts 29.50 back on the card
    // and the remaining 30.50 in cash; the balance becomes 500 + 29.50 = 529.50.
    QTest::newRow("a line of a mixed sale, the offer")
        << false << false << "70.5"
        << "29.5" << QStringList{"退货金额=60.00",  "退现金=30.50",  "退储值=29.50",
                                 "会员卡=8001",     "姓名=退货会员", "储值变动=+29.50",
                                 "储值余额=529.50", "积分变动=-6",   "积分余额=94"};
    // A void refunds the whole 100 split as it was paid, takes back all 8 points (100 - 8 = 92)
    // and, unlike a line return, carries a reason line.
    QTest::newRow("a whole mixed bill")
        << true << false << "70.5"
        << "29.5" << QStringList{"退货金额=100.00",      "退现金=70.50",    "退储值=29.50",
                                 "退货原因=顾客’s 退单", "会员卡=8001",     "姓名=退货会员",
                                 "储值变动=+29.50",      "储值余额=529.50", "积分变动=-8",
                                 "积分余额=92"};
    // With no member there are no card, name, stored-value or points lines.
    QTest::newRow("a walk-in's whole bill")
        << true << true << "100"
        << "0"
        << QStringList{"退货金额=100.00", "退现金=100.00", "退储值=0.00", "退货原因=顾客’s 退单"};
}

void TestReturnSlip::slipOfEachReturn()
{
    QFETCH(bool, wholeBill);
    QFETCH(bool, walkIn);
    QFETCH(QString, cash);
    QFETCH(QString, card);
    QFETCH(QStringList, lines);
    TestDatabase t;
    // Member id 0 stands for the walk-in and is written as the sale's UserID.
    const qint64 member =
        walkIn ? 0
               : t.db.insert("INSERT INTO User_Info (User_Card, User_Name, User_ChuZhi, User_Num, "
                             "User_MoneyAll) VALUES ('8001', '退货会员', 500, 100, 200)");
    const qint64 sale =
        t.db.insert("INSERT INTO S_Sale (UserID, PriceAll, JiFenAll, SaleDate, FCashAll, "
                    "FCardAll) VALUES (?, 100, 8, '2024-03-01 12:00:00', ?, ?)",
                    {member, M(cash).toVariant(), M(card).toVariant()});
    // The line that is returned is 2 pieces at a sale price of 30 and 3 points a piece, giving the
    // 60 and the 6 points in the expected rows.
    const qint64 line = t.db.insert("INSERT INTO S_SaleDetail (SaleID, UserID, ProName, ProPrice, "
                                    "ProSalePrice, ProJiFen, ProShuliang) "
                                    "VALUES (?, ?, '宫保鸡丁', 35, 30, 3, 2)",
                                    {sale, member});
    // A second line of 40 brings the sale to its total of 100, so a void refunds more than a line
    // return does.
    t.db.insert("INSERT INTO S_SaleDetail (SaleID, UserID, ProName, ProPrice, ProSalePrice, "
                "ProJiFen, ProShuliang) VALUES (?, ?, '米饭', 40, 40, 2, 1)",
                {sale, member});

    // A void slip is read by the sale id alone, a return slip by the return's id plus the ledger
    // rows it wrote, so calling this again later rebuilds the slip from what the return stored.
    const auto build = [&](const Outcome &done) {
        return wholeBill ? SaleVoidSlip(t.db, done.id)
                         : SaleReturnSlip(t.db, done.id, done.ledgerRows);
    };
    Outcome done;
    if (wholeBill) {
        done = SaleVoid(t.db).Run({sale, QStringLiteral(" 顾客's 退单 "), 1, Now, std::nullopt});
    } else {
        // std::get assumes Prepare gave a Plan; the fixture line belongs to the member and has not
        // been returned.
        const auto plan = std::get<SaleReturn::Plan>(SaleReturn(t.db).Prepare(member, line));
        std::optional<Tender> split;
        // Only a mixed payment needs an explicit split; the test accepts the offer as it stands.
        // Other payments pass nullopt and are refunded the way they were paid.
        if (plan.payment == SaleReturn::Payment::Mixed)
            split = plan.offeredRefund();
        done = SaleReturn(t.db).Run({member, line, split, 1, Now, std::nullopt});
    }
    // Prints the refusal's message when the run was refused.
    QVERIFY2(!done.refusal, done.refusal ? qPrintable(done.refusal->message) : "");
    const Slip slip = build(done);
    QCOMPARE(slip.heading, wholeBill ? QStringLiteral("整单退货") : QStringLiteral("退货"));
    // The record is "2008" followed by the sale id zero-padded to 8 digits; sale 1 gives
    // "200800000001".
    QCOMPARE(slip.record, QStringLiteral("2008%1").arg(sale, 8, 10, QLatin1Char('0')));
    QCOMPARE(Texts(slip.lines), lines);
    QCOMPARE(slip.operatorName, QStringLiteral("admin"));
    QCOMPARE(slip.at, Now);
    // A first build is not a reprint, so it has no reprint time.
    QVERIFY(!slip.reprintedAt);

    // Printed again after a recharge moved the member's stored value on:
    // the same figures, those of the return.
    if (!walkIn) {
        // Adds 100 to the member's stored value; a slip that read the current balance would then
        // show 660 instead of 560.
        RechargeRequest r;
        r.memberId = member;
        r.storeId = 1;
        r.amount = M("100");
        r.maker = QStringLiteral("admin");
        r.adminId = 1;
        r.now = Now.addSecs(60);
        QVERIFY(!Recharge(t.db).Run(r).refusal);
    }
    // The whole Slip must be equal, including the balance and points lines and the unset reprint
    // time.
    QCOMPARE(build(done), slip);
}

void TestReturnSlip::missingRowsGiveNoSlip()
{
    TestDatabase t;
    // A sold line (not a return's) gives no return slip either.
    const qint64 sale = t.db.insert("INSERT INTO S_Sale (UserID, PriceAll) VALUES (0, 5)");
    const qint64 line =
        t.db.insert("INSERT INTO S_SaleDetail (SaleID, ProName, ProSalePrice, ProShuliang) "
                    "VALUES (?, '可乐', 5, 1)",
                    {sale});
    // Three misses: an id with no row, a sold line that no return wrote, and a void slip for an id
    // where no void has run.
    for (const Slip &slip : {SaleReturnSlip(t.db, 987654, {}), SaleReturnSlip(t.db, line, {}),
                             SaleVoidSlip(t.db, 1)}) {
        QVERIFY(slip.heading.isEmpty());
        QVERIFY(slip.lines.isEmpty());
    }
}

MEMBERPOS_TEST_GUILESS_MAIN(TestReturnSlip)
#include "tst_returnslip.moc"
