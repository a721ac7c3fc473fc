/*
 * Drives member and retail checkouts against a FakePrinter listening on a local port. It decodes
 * the single job the printer receives with PrintedJob::read and compares the printed lines, cuts
 * and drawer kicks with the receipt layout rebuilt from the stored sale. The namespace helpers
 * prepare the shared pieces: UsePrinter points the till at the port, PrintCopies sets the copy
 * count, and MemberBill gives member 1 an open line. printerOffKeepsTheSale checks that a missing
 * printer costs one message and bounded time but not the sale. testReceipt calls PrintTestReceipt
 * directly, including its failure text.
 */
#include "data/TextRules.h"
#include "printing/PrinterPort.h"
#include "printing/ReceiptPrinter.h"
#include "sales/MemberSalePayment.h"
#include "sales/OpenBill.h"
#include "sales/RetailFixture.h"
#include "sales/RetailPayment.h"
#include "support/FakePrinter.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"

#include <QElapsedTimer>
#include <QtTest>

namespace
{

// The exact message the prompter must record once when printing fails; after a successful print
// the prompter must record nothing.
const QString PrintError = QStringLiteral("打印小票错误，请查看小票打印机设置！");

// The receipt printer of the till: a network printer on 127.0.0.1.
void UsePrinter(TestDatabase &t, int port, PaperCut cut, bool drawer)
{
    ReceiptPrinterSettings &p = t.session.settings.Printer;
    p.target = ReceiptTarget::Network;
    p.host = QStringLiteral("127.0.0.1");
    p.port = port;
    p.cut = cut;
    p.cashDrawer = drawer;
}

// Zero copies switches printing off through PrintYesOrNo, but FPrintCount is never written below
// 1: copies 0 stores 1, and copies 2 stores 2.
void PrintCopies(TestDatabase &t, int copies)
{
    t.session.settings.PrintYesOrNo = copies > 0 ? 1 : 0;
    t.db.exec(QStringLiteral("UPDATE DataSeting SET FPrintCount = ?"), {std::max(copies, 1)});
}

// Unparseable or empty cash and card text becomes a default Money, while the change text passes
// through unchanged.
PaymentAmounts Amounts(const QString &cash, const QString &card, const QString &change)
{
    return {{Money::parse(cash).value_or(Money()), Money::parse(card).value_or(Money())},
            cash,
            card,
            change};
}

// Member 1001 (500 stored) owes 59.70 for one open line.
CheckoutRequest MemberBill(TestDatabase &t)
{
    t.db.exec(QStringLiteral("UPDATE User_Info SET User_ChuZhi = 500 WHERE User_ID = 1"));
    const SaleLineInput in{{1, QStringLiteral("招牌菜")}, {1, QStringLiteral("热菜")},
                           {1, QStringLiteral("张丽")},   {1, QStringLiteral("总店")},
                           QStringLiteral("宫保鸡丁"),    QStringLiteral("19.9"),
                           QStringLiteral("19.9"),        QStringLiteral("1"),
                           QStringLiteral("3"),           QString()};
    OpenBill::AddLine(t.db, 1, 1, in, SaleLine::Figures(in));
    CheckoutRequest request;
    request.memberId = 1;
    request.storeId = 1; // 总店
    request.bill = OpenBill::TotalsOf(t.db, 1);
    request.adminId = 1;
    return request;
}

// The receipt the sale should print, as the layout has it.
ReceiptPage ExpectedPage(TestDatabase &t, ReceiptKind kind, qint64 saleId,
                         const ReceiptFigures &figures)
{
    const ShopSettings &s = t.session.settings;
    return ReceiptLayout::lines(
        kind, ReceiptPaperFor(s), ReceiptSale::load(t.db, saleId),
        ReceiptInputsOf(s, t.session.login.MyAdminID, figures, t.clock.now()));
}

int Count(TestDatabase &t, const QString &sql)
{
    return t.value(sql).toInt();
}

} // namespace

// The checkouts with a receipt printer spoken to directly: what the printer
// receives (the layout's lines, the cut, the drawer kick after cash), and a
// printer that is not there.
class TestDirectPrinter : public QObject
{
    Q_OBJECT
private slots:
    void memberCheckout_data();
    void memberCheckout();
    void printerOffKeepsTheSale_data();
    void printerOffKeepsTheSale();
    void retailCheckouts_data();
    void retailCheckouts();
    void testReceipt_data();
    void testReceipt();
};

void TestDirectPrinter::memberCheckout_data()
{
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("drawer"); // the setting
    QTest::addColumn<int>("cut");
    QTest::addColumn<int>("copies");
    QTest::addColumn<int>("paper"); // PrintBig
    QTest::addColumn<int>("kicks");
    // Cash rows pay 100 against 59.70, which leaves 40.3 in change; the mixed row pays 29.70 cash
    // plus 30 stored value, exactly 59.70. Kicks is 1 wherever cash was paid with the drawer
    // setting on, and 0 for stored value alone or with the drawer off.
    QTest::newRow("cash, 58 mm, partial cut")
        << "100"
        << ""
        << "40.3" << true << int(PaperCut::Partial) << 1 << 1 << 1;
    QTest::newRow("stored value only") << ""
                                       << "59.70"
                                       << "0" << true << int(PaperCut::Partial) << 1 << 1 << 0;
    QTest::newRow("cash and stored value, 80 mm, full cut, two copies")
        << "29.70"
        << "30"
        << "0" << true << int(PaperCut::Full) << 2 << 2 << 1;
    QTest::newRow("drawer not set") << "100"
                                    << ""
                                    << "40.3" << false << int(PaperCut::None) << 1 << 1 << 0;
    QTest::newRow("no receipt, the drawer still opens")
        << "100"
        << ""
        << "40.3" << true << int(PaperCut::Partial) << 0 << 1 << 1;
}

void TestDirectPrinter::memberCheckout()
{
    QFETCH(QString, cash);
    QFETCH(QString, card);
    QFETCH(QString, change);
    QFETCH(bool, drawer);
    QFETCH(int, cut);
    QFETCH(int, copies);
    QFETCH(int, paper);
    QFETCH(int, kicks);
    TestDatabase t(TestDatabase::Content::Demo);
    t.loginAs();
    FakePrinter printer;
    UsePrinter(t, printer.port(), PaperCut(cut), drawer);
    PrintCopies(t, copies);
    t.session.settings.PrintBig = paper;
    t.session.settings.Biaoti = QStringLiteral("百纳餐厅（中山路店）");
    t.session.settings.piaowei1 = QStringLiteral("谢谢惠顾，欢迎再次光临！Thank you!");
    const CheckoutRequest request = MemberBill(t);
    MemberSalePayment payment(t.ctx, request, QStringLiteral("1001"));
    const PaymentAmounts amounts = Amounts(cash, card, change);

    const PaymentOutcome outcome = payment.Run(amounts);
    QVERIFY2(!outcome.refusal, outcome.refusal ? qPrintable(outcome.refusal->message) : "");
    payment.AfterCommit(amounts, outcome.id);
    QCOMPARE(t.prompter.messages, QStringList());

    // All copies must arrive together as a single job.
    const QList<QByteArray> jobs = printer.jobs(1);
    QCOMPARE(jobs.size(), 1);
    // With the receipt off, the job must equal the drawer-only bytes, and nothing else is checked.
    if (copies == 0) {
        QCOMPARE(jobs.first(), EscPos::DrawerOnly());
        return;
    }
    const PrintedJob job = PrintedJob::read(jobs.first());
    // An empty unknown field means every part of the job was recognised by the reader.
    QCOMPARE(job.unknown, QString());
    QCOMPARE(job.drawerKicks, kicks);
    const bool cuts = PaperCut(cut) != PaperCut::None;
    // One cut per copy when a cut is set, and none for PaperCut::None.
    QCOMPARE(job.cuts.size(), cuts ? copies : 0);
    QCOMPARE(job.receipts.size(), copies);
    const ReceiptPage page =
        ExpectedPage(t, ReceiptKind::MemberSale, outcome.id,
                     PaidReceiptFigures(QStringLiteral("1001"), QStringLiteral("59.70"), amounts));
    const QStringList expected = ExpectedPrintedLines(page, cuts);
    for (const QStringList &receipt : job.receipts) {
        QCOMPARE(receipt, expected);
        for (const QString &line : receipt)
            QVERIFY2(ReceiptColumns(line) <= (paper == 2 ? 48 : 32), qPrintable(line));
    }
    QVERIFY(expected.contains(QStringLiteral("百纳餐厅（中山路店）")));
    // The card and cashier line shows that the member card and the logged-in admin reach the
    // printed text.
    QVERIFY(expected.contains(QStringLiteral("会员卡：1001        收银员：001")));
}

void TestDirectPrinter::printerOffKeepsTheSale_data()
{
    QTest::addColumn<bool>("answers");
    QTest::newRow("connection refused") << true;
    QTest::newRow("no answer") << false;
}

// A printer that refuses the connection or does not answer: the message
// once, within the timeout, and the sale stays stored.
void TestDirectPrinter::printerOffKeepsTheSale()
{
    QFETCH(bool, answers);
    TestDatabase t(TestDatabase::Content::Demo);
    t.loginAs();
    const UnansweredPort silent;
    // When answers is true, a closed port refuses at once, so AfterCommit must return within a
    // second. When it is false, the UnansweredPort never replies, and the limit becomes
    // DefaultPrinterTimeoutMs plus a second. silent exists in both cases but is only used in the
    // second.
    UsePrinter(t, answers ? FakePrinter::closedPort() : silent.port(), PaperCut::Partial, true);
    PrintCopies(t, 2);
    const CheckoutRequest request = MemberBill(t);
    const int salesBefore = Count(t, QStringLiteral("SELECT count(*) FROM S_Sale"));
    MemberSalePayment payment(t.ctx, request, QStringLiteral("1001"));
    const PaymentAmounts amounts =
        Amounts(QStringLiteral("100"), QString(), QStringLiteral("40.3"));
    const PaymentOutcome outcome = payment.Run(amounts);
    QVERIFY(!outcome.refusal);
    // Only AfterCommit is timed; the sale made by Run is counted afterwards.
    QElapsedTimer timer;
    timer.start();
    payment.AfterCommit(amounts, outcome.id);
    QVERIFY(timer.elapsed() < (answers ? 1000 : DefaultPrinterTimeoutMs + 1000));
    QCOMPARE(t.prompter.messages, QStringList{PrintError});
    QCOMPARE(Count(t, QStringLiteral("SELECT count(*) FROM S_Sale")), salesBefore + 1);
    // The single detail line of the bill is stored under the new sale, and no S_Order row is left
    // for member 1.
    QCOMPARE(Count(t, QStringLiteral("SELECT count(*) FROM S_SaleDetail WHERE SaleID = %1")
                          .arg(outcome.id)),
             1);
    QCOMPARE(Count(t, QStringLiteral("SELECT count(*) FROM S_Order WHERE UserID = 1")), 0);
}

void TestDirectPrinter::retailCheckouts_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("walkIn");
    QTest::newRow("inventory goods") << "2" << false;
    QTest::newRow("inventory goods, walk-in") << "2" << true;
    QTest::newRow("external inventory") << "3" << false;
}

void TestDirectPrinter::retailCheckouts()
{
    using namespace RetailFixture;
    QFETCH(QString, mode);
    QFETCH(bool, walkIn);
    TestDatabase t;
    const Shop s = MakeShop(t);
    const bool third = mode == "3";
    const OneLineBill retail(t, s, third);
    t.db.exec("UPDATE TblPrintSet SET FAutoPrint = 1");
    PrintCopies(t, 1);
    FakePrinter printer;
    UsePrinter(t, printer.port(), PaperCut::Partial, true);

    const RetailCheckoutRequest r = CheckoutOf(t, s, retail.bill, retail.billNo, walkIn);
    const QString card = walkIn ? QString() : QStringLiteral("8001");
    RetailPayment payment(t.ctx, r, card);
    // 50 cash less 2 change pays the 48 the retail bill shows.
    const PaymentAmounts amounts = Amounts(QStringLiteral("50"), QString(), QStringLiteral("2"));
    const PaymentOutcome outcome = payment.Run(amounts);
    QVERIFY2(!outcome.refusal, outcome.refusal ? qPrintable(outcome.refusal->message) : "");
    payment.AfterCommit(amounts, outcome.id);
    QCOMPARE(t.prompter.messages, QStringList());

    const QList<QByteArray> jobs = printer.jobs(1);
    QCOMPARE(jobs.size(), 1);
    const PrintedJob job = PrintedJob::read(jobs.first());
    QCOMPARE(job.unknown, QString());
    QCOMPARE(job.drawerKicks, 1);
    // One copy with the Partial setting gives a single cut, recorded as 66.
    QCOMPARE(job.cuts, QList<int>{66});
    QCOMPARE(job.receipts.size(), 1);
    const ReceiptPage page =
        ExpectedPage(t, third ? ReceiptKind::ThirdModel : ReceiptKind::MemberSale, outcome.id,
                     PaidReceiptFigures(card, r.shown.amount.toString(), amounts));
    QCOMPARE(job.receipts.first(), ExpectedPrintedLines(page, true));
    // The total line is 总价格, then 17 spaces, then "RMB 48.00". At two columns per Chinese
    // character, that makes 32 columns.
    QVERIFY(job.receipts.first().contains(QStringLiteral("总价格") + QString(17, QLatin1Char(' ')) +
                                          QStringLiteral("RMB 48.00")));
}

void TestDirectPrinter::testReceipt_data()
{
    QTest::addColumn<int>("paper");
    QTest::addColumn<int>("columns");
    QTest::newRow("58 mm") << int(ReceiptPaper::Mm58) << 32;
    QTest::newRow("80 mm") << int(ReceiptPaper::Mm80) << 48;
}

// The settings dialog's 测试打印: a short receipt whose ruler and Chinese
// line fill the printer's line exactly.
void TestDirectPrinter::testReceipt()
{
    QFETCH(int, paper);
    QFETCH(int, columns);
    TestDatabase t;
    FakePrinter printer;
    ReceiptPrinterSettings settings;
    settings.target = ReceiptTarget::Network;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = printer.port();
    settings.cut = PaperCut::Full;
    // nullopt means the test receipt went through; a failure comes back as text.
    QCOMPARE(PrintTestReceipt(t.ctx, settings, ReceiptPaper(paper), QStringLiteral("百纳餐厅"),
                              {QStringLiteral("谢谢惠顾")}),
             std::nullopt);
    const QList<QByteArray> jobs = printer.jobs(1);
    QCOMPARE(jobs.size(), 1);
    const PrintedJob job = PrintedJob::read(jobs.first());
    // No drawer kick for a test receipt, and the Full setting appears as a single cut recorded as
    // 65.
    QCOMPARE(job.drawerKicks, 0);
    QCOMPARE(job.cuts, QList<int>{65});
    const QStringList lines = job.receipts.value(0);
    QVERIFY(lines.contains(QStringLiteral("打印测试")));
    QVERIFY(lines.contains(QStringLiteral("百纳餐厅")));
    QVERIFY(lines.contains(QStringLiteral("谢谢惠顾")));
    // The receipt reports the network address with its port, and the paper width in millimetres
    // with its column count: 80 for 48 columns, 58 for 32.
    QVERIFY(lines.contains(QStringLiteral("网络打印机：127.0.0.1:%1").arg(printer.port())));
    QVERIFY(lines.contains(
        QStringLiteral("纸宽：%1毫米，每行%2列").arg(columns == 48 ? 80 : 58).arg(columns)));
    int fullLines = 0;
    for (const QString &line : lines)
        fullLines += ReceiptColumns(line) == columns ? 1 : 0;
    QCOMPARE(fullLines, 2 + (columns == 32 ? 2 : 0)); // ruler, Chinese; the stars on 58 mm

    // Nobody listening: the reason comes back.
    settings.port = FakePrinter::closedPort();
    // Even with an empty title and footer, a closed port must yield a failure whose text starts
    // with 无法连接到.
    const std::optional<QString> failure =
        PrintTestReceipt(t.ctx, settings, ReceiptPaper(paper), QString(), {});
    QVERIFY(failure);
    QVERIFY2(failure->startsWith(QStringLiteral("无法连接到")), qPrintable(*failure));
}

MEMBERPOS_TEST_MAIN(TestDirectPrinter)
#include "tst_directprinter_gui.moc"
