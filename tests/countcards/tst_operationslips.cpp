/*
 * Runs each operation that changes a member's account on the demo database and checks the slip
 * that LedgerSlip builds from the ledger rows the operation reports. The slip's heading, record,
 * operator, time and label=value lines are checked for each operation. The tests also check that a
 * second consumption on the same bill is found again for a reprint, and that an unknown row gives
 * an empty slip. A hand-built slip is laid out by SlipPage for both paper widths, and the test
 * checks the page's texts, column width, line order and end mark.
 */
#include "countcards/CountConsumption.h"
#include "countcards/CountTopUp.h"
#include "data/TextRules.h"
#include "members/CardReplacement.h"
#include "members/OperationSlip.h"
#include "printing/ReceiptLayout.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"
#include "wallet/Recharge.h"
#include "wallet/Redemption.h"

#include <QtTest>

// The slips of the operations that change a member's account, built from
// the ledger rows each operation wrote, on the demo database (1001 王建国
// holds 500.00 and 120 points and 7 uses of S001 洗车).
class TestOperationSlips : public QObject
{
    Q_OBJECT
private slots:
    void slipOfEachOperation_data();
    void slipOfEachOperation();
    void reprintFindsTheSameRows();
    void missingRowsGiveNoSlip();
    void pageCarriesEverything_data();
    void pageCarriesEverything();
};

namespace
{

// Dereferences the parse result without a check, so callers pass only literals that Money::parse
// accepts, such as "100" or "-50.5".
Money Yuan(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// The enumerators are stored as plain ints in the data columns and turned back with Op(op).
enum class Op { Recharge, Withdrawal, Redemption, TopUp, Consumption, Replacement };

// Keeps only what the slip checks need, whatever the operation's result type was: its Outcome (the
// refusal and the ledger rows), the ledger kind the slip should show, and the record number the
// slip should print.
struct Done {
    Outcome outcome;
    LedgerKind kind;
    QString record;
};

// All operations act on member id 1, by admin id 1, at the test clock's time, so the slip's time
// must equal t.clock.now(). Store id 2 is passed where the request has one. The record taken from
// the result differs by kind: the bill number for recharge, withdrawal and consumption, and a
// numeric id turned into text for the others.
Done Run(TestDatabase &t, Op op)
{
    const QDateTime now = t.clock.now();
    switch (op) {
    case Op::Recharge:
    case Op::Withdrawal: {
        RechargeRequest r;
        r.memberId = 1;
        r.storeId = 2;
        // A withdrawal is a recharge with a negative amount. From the demo balance of 500.00 it
        // leaves 449.50, while the recharge leaves 600.00.
        r.amount = op == Op::Recharge ? Yuan("100") : Yuan("-50.5");
        r.maker = QStringLiteral("admin");
        r.adminId = 1;
        r.now = now;
        const RechargeResult done = Recharge(t.db).Run(r);
        return {done, op == Op::Recharge ? LedgerKind::Recharge : LedgerKind::Withdrawal,
                done.billNo};
    }
    case Op::Redemption: {
        RedemptionRequest r;
        r.memberId = 1;
        // The redemption costs 20 points and 10.00 in cash, taking the demo's 120 points down to
        // 100.
        r.entry = {QStringLiteral("雨伞"), Yuan("30"), 20, Yuan("10"), QString()};
        r.admin = QStringLiteral("admin");
        r.adminId = 1;
        r.now = now;
        const RedemptionResult done = Redemption(t.db).Run(r);
        return {done, LedgerKind::Redemption, QString::number(done.cashId)};
    }
    case Op::TopUp: {
        CountTopUpRequest r;
        r.memberId = 1;
        // The item id is looked up by its code S001 rather than assumed, since the request needs
        // the row's FID.
        r.entry.itemId =
            t.value(QStringLiteral("SELECT FID FROM TblServiceInfo WHERE FServiceCard = 'S001'"))
                .toLongLong();
        // Five uses on top of the demo's seven give 12 remaining, the figure the count top-up row
        // expects.
        r.entry.count = 5;
        r.entry.amount = Yuan("80");
        r.entry.storeId = 2;
        r.entry.salePersonId = 1;
        r.adminId = 1;
        r.balanceDate = now.date().toString(QStringLiteral("yyyy-MM-dd"));
        r.now = now;
        const CountTopUpResult done = CountTopUp(t.db).Run(r);
        return {done, LedgerKind::CountTopUp, QString::number(done.historyId)};
    }
    case Op::Consumption: {
        CountConsumptionRequest r;
        r.memberId = 1;
        r.serviceCode = QStringLiteral("S001");
        // Three uses taken from the demo's seven leave 4.
        r.uses = 3;
        r.daogouId = 1;
        r.storeId = 2;
        r.adminId = 1;
        r.now = now;
        const CountConsumptionResult done = CountConsumption(t.db).Run(r);
        return {done, LedgerKind::CountConsumption, done.billNo};
    }
    case Op::Replacement: {
        CardReplacementRequest r;
        r.memberId = 1;
        r.shownCard = QStringLiteral("1001");
        r.newCard = QStringLiteral("9001");
        r.adminId = 1;
        r.now = now;
        const Outcome done = CardReplacement(t.db).Run(r);
        return {done, LedgerKind::CardReplacement, QString::number(done.id)};
    }
    }
    // Reached only for a value outside the enum; the empty Done has no record and no kind.
    return {};
}

// Flattens each slip line to "label=value" so that whole slips compare as one string list in
// QCOMPARE.
QStringList Texts(const QList<SlipLine> &lines)
{
    QStringList out;
    for (const SlipLine &l : lines)
        out << l.label + QLatin1Char('=') + l.value;
    return out;
}

} // namespace

void TestOperationSlips::slipOfEachOperation_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QStringList>("lines");
    // Every slip but the replacement starts with the member's card and name, followed by lines
    // that depend on the operation.
    const QStringList member{QStringLiteral("会员卡=1001"), QStringLiteral("姓名=王建国")};
    QTest::newRow("recharge") << int(Op::Recharge) << QStringLiteral("充值")
                              << member + QStringList{QStringLiteral("充值金额=100.00"),
                                                      QStringLiteral("储值余额=600.00")};
    QTest::newRow("withdrawal") << int(Op::Withdrawal) << QStringLiteral("提现")
                                << member + QStringList{QStringLiteral("提现金额=50.50"),
                                                        QStringLiteral("储值余额=449.50")};
    QTest::newRow("redemption") << int(Op::Redemption) << QStringLiteral("积分兑换")
                                << member + QStringList{QStringLiteral("兑换物品=雨伞"),
                                                        QStringLiteral("现金=10.00"),
                                                        QStringLiteral("兑换积分=20"),
                                                        QStringLiteral("积分余额=100")};
    QTest::newRow("count top-up") << int(Op::TopUp) << QStringLiteral("计次充值")
                                  << member + QStringList{QStringLiteral("计次金额=80.00"),
                                                          QStringLiteral("计次项目=洗车"),
                                                          QStringLiteral("次数变动=+5"),
                                                          QStringLiteral("剩余次数=12")};
    QTest::newRow("count consumption")
        << int(Op::Consumption) << QStringLiteral("计次消费")
        << member + QStringList{QStringLiteral("计次项目=洗车"), QStringLiteral("次数变动=-3"),
                                QStringLiteral("剩余次数=4")};
    // The card replacement's ledger row carries the values unchanged; the
    // slip names the new card and says which card it replaced.
    QTest::newRow("card replacement")
        << int(Op::Replacement) << QStringLiteral("补卡")
        << QStringList{QStringLiteral("会员卡=9001"), QStringLiteral("姓名=王建国")};
}

void TestOperationSlips::slipOfEachOperation()
{
    QFETCH(int, op);
    QFETCH(QString, heading);
    QFETCH(QStringList, lines);
    // The demo content is needed because the expected balances, points and uses start from its
    // values.
    TestDatabase t(TestDatabase::Content::Demo);
    const Done done = Run(t, Op(op));
    // When the operation is refused, its message is shown as the failure text; value_or gives an
    // empty Refusal when there is none.
    QVERIFY2(done.outcome.written(), qPrintable(done.outcome.refusal.value_or(Refusal{}).message));
    QVERIFY(!done.outcome.ledgerRows.isEmpty());

    const Slip slip = LedgerSlip(t.db, done.outcome.ledgerRows);
    QCOMPARE(slip.heading, heading);
    // The record printed on the slip must be the one the operation returned, so a reprint can find
    // the same rows again by it.
    QCOMPARE(slip.record, done.record);
    QCOMPARE(slip.operatorName, QStringLiteral("admin"));
    QCOMPARE(slip.at, t.clock.now());
    QStringList got = Texts(slip.lines);
    // The replacement's remark names both cards; the rest have none.
    if (Op(op) == Op::Replacement) {
        QVERIFY(!got.isEmpty() && got.last().startsWith(QStringLiteral("备注=")));
        QVERIFY(got.last().contains(QStringLiteral("1001")));
        QVERIFY(got.last().contains(QStringLiteral("9001")));
        // The remark is dropped after its checks because its exact wording is not fixed here; only
        // the lines before it are compared exactly.
        got.removeLast();
    }
    QCOMPARE(got, lines);
}

void TestOperationSlips::reprintFindsTheSameRows()
{
    TestDatabase t(TestDatabase::Content::Demo);
    // Two consumptions of one showing share a bill: the reprint finds both rows.
    const Done first = Run(t, Op::Consumption);
    // Passing the first bill number as billNo puts this one-use consumption on the same bill, as a
    // second line of one showing.
    CountConsumptionRequest again;
    again.memberId = 1;
    again.serviceCode = QStringLiteral("S001");
    again.uses = 1;
    again.daogouId = 1;
    again.storeId = 2;
    again.adminId = 1;
    again.billNo = first.record;
    again.now = t.clock.now();
    const CountConsumptionResult second = CountConsumption(t.db).Run(again);
    QVERIFY2(second.written(), qPrintable(second.refusal.value_or(Refusal{}).message));
    QCOMPARE(second.billNo, first.record);

    const QList<qint64> rows = LedgerRowsOf(t.db, 1, LedgerKind::CountConsumption, first.record);
    // Rows come back in write order, first consumption then second.
    QCOMPARE(rows, first.outcome.ledgerRows + second.ledgerRows);
    // Another member's rows and another kind's are not taken.
    QVERIFY(LedgerRowsOf(t.db, 2, LedgerKind::CountConsumption, first.record).isEmpty());
    QVERIFY(LedgerRowsOf(t.db, 1, LedgerKind::CountRefund, first.record).isEmpty());

    const QStringList lines = Texts(LedgerSlip(t.db, rows).lines);
    // The member's card line appears once even though the slip draws on two rows, while each row
    // keeps its own remaining count: 7-3=4, then 4-1=3.
    QCOMPARE(lines.count(QStringLiteral("会员卡=1001")), 1);
    QVERIFY(lines.contains(QStringLiteral("剩余次数=4")));
    QVERIFY(lines.contains(QStringLiteral("剩余次数=3")));
}

void TestOperationSlips::missingRowsGiveNoSlip()
{
    TestDatabase t(TestDatabase::Content::Demo);
    // 987654 is an id with no ledger row, so both the slip and the per-row lines come back empty
    // rather than failing.
    const Slip slip = LedgerSlip(t.db, {987654});
    QVERIFY(slip.heading.isEmpty());
    QVERIFY(slip.lines.isEmpty());
    QVERIFY(LedgerSlipLines(t.db, 987654).isEmpty());
}

void TestOperationSlips::pageCarriesEverything_data()
{
    QTest::addColumn<int>("paper");
    QTest::addColumn<bool>("reprint");
    QTest::newRow("58 mm") << int(ReceiptPaper::Mm58) << false;
    QTest::newRow("80 mm reprint") << int(ReceiptPaper::Mm80) << true;
}

void TestOperationSlips::pageCarriesEverything()
{
    QFETCH(int, paper);
    QFETCH(bool, reprint);
    // Built by hand, with no database, so only SlipPage's layout is under test.
    Slip slip;
    slip.heading = QStringLiteral("充值");
    slip.record = QStringLiteral("CZ20240305001");
    slip.lines = {{QStringLiteral("充值金额"), QStringLiteral("100.00")},
                  {QStringLiteral("储值余额"), QStringLiteral("600.00")}};
    slip.operatorName = QStringLiteral("admin");
    slip.at = QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2));
    if (reprint)
        slip.reprintedAt = QDateTime(QDate(2024, 3, 6), QTime(10, 0, 0));
    const ReceiptPage page =
        SlipPage(ReceiptPaper(paper), slip, QStringLiteral("百纳小店"),
                 {QStringLiteral("谢谢惠顾"), QString(), QStringLiteral("欢迎再来")});

    QStringList texts;
    for (const ReceiptLine &l : page.lines)
        texts << l.text;
    // The 80 mm paper has 48 columns and the 58 mm paper 32; every value line must be padded out
    // to exactly that width.
    const int columns = paper == int(ReceiptPaper::Mm80) ? 48 : 32;
    QCOMPARE(page.paperWidthMm, paper == int(ReceiptPaper::Mm80) ? 80 : 58);
    QVERIFY(texts.contains(QStringLiteral("百纳小店")));
    QVERIFY(texts.contains(QStringLiteral("充值")));
    QVERIFY(texts.contains(QStringLiteral("单据号：CZ20240305001")));
    QVERIFY(texts.contains(QStringLiteral("操作员：admin")));
    // Month, day and hour are printed without leading zeros, while minutes and seconds keep two
    // digits.
    QVERIFY(texts.contains(QStringLiteral("时间：2024/3/5 9:07:02")));
    QVERIFY(texts.contains(QStringLiteral("谢谢惠顾")));
    QVERIFY(texts.contains(QStringLiteral("欢迎再来")));
    // The reprint line appears only when reprintedAt was set.
    QCOMPARE(texts.contains(QStringLiteral("补打  2024/3/6 10:00:00")), reprint);
    // Each value ends the printer's line.
    for (const SlipLine &l : slip.lines) {
        // The first text starting with the label is taken, so the labels must not begin any
        // earlier line of the page.
        const auto line = std::find_if(texts.begin(), texts.end(), [&](const QString &text) {
            return text.startsWith(l.label);
        });
        QVERIFY(line != texts.end());
        QVERIFY(line->endsWith(l.value));
        QCOMPARE(ReceiptColumns(*line), columns);
    }
    // Lines go down the paper; the last one marks where to tear it off.
    for (int i = 1; i < page.lines.size(); ++i)
        QVERIFY(page.lines[i].y > page.lines[i - 1].y);
    QVERIFY(page.lines.last().endMark);
}

MEMBERPOS_TEST_GUILESS_MAIN(TestOperationSlips)
#include "tst_operationslips.moc"
