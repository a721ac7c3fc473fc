#include "platform/ReceiptOutput.h"
#include "sales/RetailFixture.h"
#include "sales/RetailPayment.h"
#include "support/RecordingReceiptOutput.h"
#include "support/TestRunner.h"

#include <QSignalSpy>
#include <QtTest>

using namespace RetailFixture;

namespace
{

using RecordingOutput = RecordingReceiptOutput;

QString LineStarting(const ReceiptPage &page, const QString &start)
{
    for (const ReceiptLine &l : page.lines) {
        if (l.text.trimmed().startsWith(start))
            return l.text;
    }
    return QString();
}

} // namespace

// The retail checkout as the payment dialog runs it: the sale, the notices,
// and the receipts each mode prints after the commit.
class TestRetailPayment : public QObject
{
    Q_OBJECT
private slots:
    void receipts_data();
    void receipts();
    void refusalClosesTheDialogWhenTheBillIsGone();
};

void TestRetailPayment::receipts_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("walkIn");
    QTest::addColumn<int>("autoPrint");    // TblPrintSet.FAutoPrint
    QTest::addColumn<int>("printYesOrNo"); // PrintYesOrNo
    QTest::addColumn<int>("printBig");     // PrintBig
    QTest::addColumn<int>("copies");       // FPrintCount
    QTest::addColumn<int>("printed");
    QTest::addColumn<int>("width");
    QTest::newRow("3: two 80 mm") << "3" << false << 0 << 1 << 2 << 2 << 2 << 80;
    QTest::newRow("3: walk-in, one 58 mm") << "3" << true << 1 << 1 << 1 << 1 << 1 << 58;
    QTest::newRow("3: printing off") << "3" << false << 1 << 0 << 2 << 2 << 0 << 0;
    QTest::newRow("3: no copies") << "3" << false << 1 << 1 << 2 << 0 << 0 << 0;
    QTest::newRow("2: auto-print on") << "2" << false << 1 << 1 << 1 << 1 << 1 << 58;
    QTest::newRow("2: auto-print off") << "2" << false << 0 << 1 << 1 << 1 << 0 << 0;
    QTest::newRow("2: printing off") << "2" << true << 1 << 0 << 1 << 1 << 0 << 0;
}

void TestRetailPayment::receipts()
{
    QFETCH(QString, mode);
    QFETCH(bool, walkIn);
    QFETCH(int, autoPrint);
    QFETCH(int, printYesOrNo);
    QFETCH(int, printBig);
    QFETCH(int, copies);
    QFETCH(int, printed);
    QFETCH(int, width);
    TestDatabase t;
    const Shop s = MakeShop(t);
    const bool third = mode == "3";
    const OneLineBill retail(t, s, third);
    t.db.exec("UPDATE TblPrintSet SET FAutoPrint = ?", {autoPrint});
    t.db.exec("UPDATE DataSeting SET FPrintCount = ?", {copies});
    t.session.settings.PrintYesOrNo = printYesOrNo;
    t.session.settings.PrintBig = printBig;
    RecordingOutput out;
    t.ctx.receiptOutput = &out;

    const RetailCheckoutRequest r = CheckoutOf(t, s, retail.bill, retail.billNo, walkIn);
    RetailPayment payment(t.ctx, r, walkIn ? QString() : QStringLiteral("8001"));
    const PaymentAmounts amounts{{*Money::parse("50"), Money()}, "50", "0", "2"};

    QSignalSpy sales(&t.ctx.notices, &ChangeNotices::salesChanged);
    QSignalSpy members(&t.ctx.notices, &ChangeNotices::memberChanged);
    const PaymentOutcome outcome = payment.Run(amounts);
    QVERIFY2(!outcome.refusal, outcome.refusal ? qPrintable(outcome.refusal->message) : "");
    QVERIFY(outcome.id > 0);
    // The time is the clock's, when the dialog confirmed.
    QCOMPARE(t.value("SELECT SaleDate FROM S_Sale WHERE SaleID = ?", {outcome.id}).toString(),
             QStringLiteral("2024-03-05 09:07:02"));
    payment.AfterCommit(amounts, outcome.id);
    QCOMPARE(payment.SuccessMessage(), QStringLiteral("收款结帐成功，请刷卡，操作下一位客户!"));
    QCOMPARE(sales.count(), 1);
    QCOMPARE(members.count(), walkIn ? 0 : 1);
    QCOMPARE(t.prompter.messages, QStringList());

    QCOMPARE(out.pages.size(), printed);
    for (const ReceiptPage &page : out.pages) {
        QCOMPARE(page.paperWidthMm, width);
        QVERIFY(LineStarting(page, "会员卡：")
                    .contains(walkIn ? "会员卡：        收银员：001"
                                     : "会员卡：8001        收银员：001"));
        QVERIFY(LineStarting(page, "总价格").endsWith("RMB 48.00"));
        QVERIFY(!LineStarting(page, "流水号：2008").isEmpty());
        // The external-inventory receipt has no cash lines; the retail
        // receipt shows what the dialog took.
        if (third)
            QVERIFY(LineStarting(page, "现金").isEmpty());
        else
            QVERIFY(LineStarting(page, "现金").endsWith(" 50.00"));
    }
}

void TestRetailPayment::refusalClosesTheDialogWhenTheBillIsGone()
{
    TestDatabase t;
    const Shop s = MakeShop(t);
    RetailBill bill(t.db, RetailMode::Inventory);
    const QString billNo = RetailBill::NextBillNo(t.db, t.clock.now().date());
    AddLine(bill, Line(s, billNo, "690001", "24", "2"));
    RetailCheckoutRequest r;
    r.billNo = billNo;
    r.memberId = s.member;
    r.storeId = s.store;
    r.shown = RetailBill::TotalsOf(t.db, billNo);
    r.adminId = 1;
    RetailPayment payment(t.ctx, r, QStringLiteral("8001"));
    const PaymentAmounts tooLittle{{*Money::parse("40"), Money()}, "40", "0", "-8"};
    const PaymentOutcome short_ = payment.Run(tooLittle);
    QVERIFY(short_.refusal);
    QVERIFY(!short_.closeDialog); // the operator can mend the amounts
    const PaymentAmounts enough{{*Money::parse("48"), Money()}, "48", "0", "0"};
    QVERIFY(!payment.Run(enough).refusal);
    const PaymentOutcome again = payment.Run(enough);
    QVERIFY(again.refusal);
    QVERIFY(again.closeDialog);
    QCOMPARE(t.value("SELECT COUNT(*) FROM S_Sale").toInt(), 1);
}

MEMBERPOS_TEST_MAIN(TestRetailPayment)
#include "tst_retailpayment_gui.moc"
