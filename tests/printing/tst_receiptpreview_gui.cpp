/*
 * Drives the receipt preview window and the checkout paths that open it, against a test database
 * that holds one stored member sale. Most tests build the expected page with LaidOut from the same
 * sale and settings, then compare it with the page the window holds. Printing goes either to a
 * RecordingReceiptOutput, which collects pages, or to a FakePrinter on a local port, whose jobs
 * are read back to count receipts, drawer kicks and cuts. Tests that go through PrintSaleReceipt
 * install a WhenModal handler first, because the window is modal and only the handler can inspect
 * and close it.
 */
#include "printing/ReceiptPreview.h"
#include "printing/ReceiptPrinter.h"
#include "sales/ModalDriver.h"
#include "support/FakePrinter.h"
#include "support/RecordingReceiptOutput.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"

#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QtTest>

// The receipt window: the receipt as it prints, 打印, 保存PDF, 关闭; and
// the checkout's receipt shown there instead of printed when 打印方式 says
// so or no printer is set up.
class TestReceiptPreview : public QObject
{
    Q_OBJECT
private slots:
    void checkoutShowsThePreview_data();
    void checkoutShowsThePreview();
    void showsThePageAsLaidOut_data();
    void showsThePageAsLaidOut();
    void printButton_data();
    void printButton();
    void printsOnTheDirectPrinter();
    void previewStillOpensTheDrawer();
    void savesAPdf();
    void pdfThatCannotBeWrittenIsTold();
    void escapeCloses();
};

namespace
{

// Whole text of the prompter message expected when a receipt fails to print; printButton compares
// the message list against it exactly.
const QString PrintError = QStringLiteral("打印小票错误，请查看小票打印机设置！");

// A stored sale of member 8001: two lines, 59.70 in all, many lines more
// when `extraLines` asks for a long receipt.
qint64 StoreSale(TestDatabase &t, int extraLines = 0)
{
    // The member row is inserted first so its id can go into both the sale row and each detail
    // line. PriceAll 59.7 equals FCashAll 29.7 plus FCardAll 30.
    const qint64 member = t.db.insert("INSERT INTO User_Info (User_Card, User_Name, User_Num) "
                                      "VALUES ('8001', '王建国', 132)");
    const qint64 sale = t.db.insert("INSERT INTO S_Sale (UserID, AdminID, PriceAll, JiFenAll, "
                                    "FCashAll, FCardAll) VALUES (?, 7, 59.7, 12, 29.7, 30)",
                                    {member});
    t.db.exec("INSERT INTO S_SaleDetail (SaleID, UserID, ProSortID, ProName, ProShuliang, "
              "ProSalePrice) VALUES (?, ?, 2, '宫保鸡丁', 3, 17.91)",
              {sale, member});
    // Each extra detail line makes the receipt longer; showsThePageAsLaidOut uses 40 of them so
    // the 80 mm page is taller than its scroll area.
    for (int i = 0; i < extraLines; ++i)
        t.db.exec("INSERT INTO S_SaleDetail (SaleID, UserID, ProSortID, ProName, ProShuliang, "
                  "ProSalePrice) VALUES (?, ?, 3, '青岛啤酒', 1, 5.97)",
                  {sale, member});
    // Matches AdminID 7 in the sale row; printsOnTheDirectPrinter expects this id printed
    // zero-padded as 007.
    t.session.login.MyAdminID = 7;
    t.session.settings.Biaoti = QStringLiteral("百纳餐厅");
    t.session.settings.piaowei1 = QStringLiteral("谢谢惠顾，欢迎再次光临！");
    return sale;
}

// Every print call and every LaidOut call use these same figures, so the window's page and the
// expected page come from identical inputs.
const ReceiptFigures Paid{QStringLiteral("8001"), QStringLiteral("59.70"), QStringLiteral("30"),
                          QStringLiteral("30"), QStringLiteral("0.3")};

// Builds the page the code under test should show from the same sale, the current session settings
// and the clock. Call it after changing any setting, because the paper width and the layout are
// read from those settings.
ReceiptPage LaidOut(TestDatabase &t, ReceiptKind kind, qint64 sale)
{
    const ShopSettings &s = t.session.settings;
    return ReceiptLayout::lines(kind, ReceiptPaperFor(s), ReceiptSale::load(t.db, sale),
                                ReceiptInputsOf(s, 7, Paid, t.clock.now()));
}

// Returns the text that pdftotext extracts from the file, or an empty string if the tool fails or
// runs past 30 seconds. An empty result makes every word check in savesAPdf fail, and each failure
// prints the text.
QString PdfText(const QString &path)
{
    QProcess p;
    p.start(QStandardPaths::findExecutable("pdftotext"), {path, "-"});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

void TestReceiptPreview::checkoutShowsThePreview_data()
{
    // Each row gives the print mode, whether a printer is present, the copies asked for, and
    // whether the preview should open. With 0 copies nothing opens and nothing prints, even in
    // preview mode. Otherwise, preview mode or a missing printer opens the window instead of
    // printing.
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("printerPresent");
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("preview");
    const int printer = int(ReceiptMode::Printer);
    const int preview = int(ReceiptMode::Preview);
    QTest::newRow("printer as before") << printer << true << 2 << false;
    QTest::newRow("no printer at all") << printer << false << 2 << true;
    QTest::newRow("preview asked for") << preview << true << 2 << true;
    QTest::newRow("preview, no printer") << preview << false << 1 << true;
    QTest::newRow("no copy asked for") << preview << false << 0 << false;
}

void TestReceiptPreview::checkoutShowsThePreview()
{
    QFETCH(int, mode);
    QFETCH(bool, printerPresent);
    QFETCH(int, copies);
    QFETCH(bool, preview);
    TestDatabase t;
    const qint64 sale = StoreSale(t);
    // Counted before printing so the last check proves that showing or printing a receipt adds no
    // sale.
    const int sales = t.value("SELECT COUNT(*) FROM S_Sale").toInt();
    t.session.settings.PrintMode = ReceiptMode(mode);
    RecordingReceiptOutput out;
    out.printerPresent = printerPresent;
    t.ctx.receiptOutput = &out;

    ReceiptPage shown;
    // Runs when the preview window goes modal: it records the page, checks that 打印 has focus, and
    // closes the window with 关闭. drive.ran() then tells whether the window opened at all.
    WhenModal<ReceiptPreview> drive([&](ReceiptPreview *d) {
        shown = d->page();
        QCOMPARE(QApplication::focusWidget(), d->btnPrint);
        QTest::mouseClick(d->btnClose, Qt::LeftButton);
        QVERIFY(!d->isVisible());
    });
    QVERIFY(PrintSaleReceipt(t.ctx, sale, copies, Paid));
    QCOMPARE(drive.ran(), preview);
    // Shown: one receipt on screen, nothing printed, no error.
    QCOMPARE(out.pages.size(), preview ? 0 : copies);
    QVERIFY(t.prompter.messages.isEmpty());
    // The shown page is captured only when the window opened, so the comparison is skipped
    // otherwise.
    if (preview)
        QCOMPARE(shown, LaidOut(t, ReceiptKind::MemberSale, sale));
    QCOMPARE(t.value("SELECT COUNT(*) FROM S_Sale").toInt(), sales);
}

void TestReceiptPreview::showsThePageAsLaidOut_data()
{
    // printBig picks the paper: in these rows, 1 gives a 58 mm page and 2 gives an 80 mm page.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("printBig");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("extraLines");
    QTest::newRow("member sale, 58 mm") << int(ReceiptKind::MemberSale) << 1 << 58 << 0;
    QTest::newRow("member sale, 80 mm, long") << int(ReceiptKind::MemberSale) << 2 << 80 << 40;
    QTest::newRow("external inventory, 80 mm") << int(ReceiptKind::ThirdModel) << 2 << 80 << 0;
}

void TestReceiptPreview::showsThePageAsLaidOut()
{
    QFETCH(int, kind);
    QFETCH(int, printBig);
    QFETCH(int, width);
    QFETCH(int, extraLines);
    TestDatabase t;
    const qint64 sale = StoreSale(t, extraLines);
    t.session.settings.PrintBig = printBig;
    t.session.settings.PrintMode = ReceiptMode::Preview;
    RecordingReceiptOutput out;
    t.ctx.receiptOutput = &out;

    bool checked = false;
    WhenModal<ReceiptPreview> drive([&](ReceiptPreview *d) {
        // Built inside the handler, after PrintBig was set, so the expected paper width follows
        // that setting.
        const ReceiptPage expected = LaidOut(t, ReceiptKind(kind), sale);
        QCOMPARE(d->page(), expected);
        QCOMPARE(d->page().paperWidthMm, width);
        // As wide as the paper and as long as the receipt, at the screen's
        // resolution.
        const double dotsPerMm = d->receiptPage->logicalDpiX() / 25.4;
        // Width is checked to within one pixel. For example, at 96 dpi a 58 mm page is 58 × 96 /
        // 25.4 ≈ 219.2 pixels wide.
        QVERIFY(qAbs(d->receiptPage->width() - width * dotsPerMm) <= 1.0);
        QVERIFY(qAbs(d->receiptPage->height() - ReceiptPrinter::pageHeightMm(expected) *
                                                    d->receiptPage->logicalDpiY() / 25.4) <= 1.0);
        // The whole width shows; a long receipt scrolls.
        QVERIFY(d->scrollReceipt->viewport()->width() >= d->receiptPage->width());
        // The scroll bar's maximum is above 0 only when the page is taller than the viewport. That
        // is expected for the row with 40 extra lines and for no other row.
        QCOMPARE(d->scrollReceipt->verticalScrollBar()->maximum() > 0, extraLines > 0);
        // Drawn: dark text on white paper.
        const QImage image = d->receiptPage->grab().toImage();
        // Counts pixels with a gray level under 128. More than 100 of them means text was drawn,
        // and a white bottom-right pixel means the paper background reaches the widget's corner.
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 128;
        QVERIFY(dark > 100);
        QCOMPARE(image.pixelColor(image.width() - 1, image.height() - 1), QColor(Qt::white));
        checked = true;
    });
    // The external inventory kind has its own print call. Both calls are expected to open the
    // preview, because PrintMode is Preview.
    if (ReceiptKind(kind) == ReceiptKind::ThirdModel)
        QVERIFY(PrintThirdModelReceipt(t.ctx, sale, 1, Paid));
    else
        QVERIFY(PrintSaleReceipt(t.ctx, sale, 1, Paid));
    QVERIFY(drive.ran());
    QVERIFY(checked);
}

void TestReceiptPreview::printButton_data()
{
    QTest::addColumn<bool>("prints");
    QTest::newRow("printed") << true;
    QTest::newRow("printer fails") << false;
}

void TestReceiptPreview::printButton()
{
    QFETCH(bool, prints);
    TestDatabase t;
    const qint64 sale = StoreSale(t);
    RecordingReceiptOutput out;
    // One queued result for the single print attempt: true makes it succeed and false makes it
    // fail.
    out.results << prints;
    t.ctx.receiptOutput = &out;
    const ReceiptPage page = LaidOut(t, ReceiptKind::MemberSale, sale);
    ReceiptPreview d(t.ctx, page);
    d.show();
    QTest::mouseClick(d.btnPrint, Qt::LeftButton);
    // In both cases, exactly the page the window was given is sent once.
    QCOMPARE(out.pages, QList<ReceiptPage>{page});
    if (prints) {
        QVERIFY(t.prompter.messages.isEmpty());
        // A successful print closes the window with Accepted.
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Accepted));
    } else {
        // The message of a failed receipt; the window stays for another try.
        QCOMPARE(t.prompter.messages, QStringList{PrintError});
        QVERIFY(d.isVisible());
    }
}

void TestReceiptPreview::printsOnTheDirectPrinter()
{
    TestDatabase t;
    const qint64 sale = StoreSale(t);
    FakePrinter printer;
    ReceiptPrinterSettings &p = t.session.settings.Printer;
    // A network target at the fake printer's host and port, so the raw job can be read back and
    // parsed.
    p.target = ReceiptTarget::Network;
    p.host = QStringLiteral("127.0.0.1");
    p.port = printer.port();
    p.cut = PaperCut::Full;
    p.cashDrawer = true;
    // Where the system's printing would have gone: never used here.
    RecordingReceiptOutput out;
    t.ctx.receiptOutput = &out;
    const ReceiptPage page = LaidOut(t, ReceiptKind::MemberSale, sale);
    ReceiptPreview d(t.ctx, page);
    d.show();
    QTest::mouseClick(d.btnPrint, Qt::LeftButton);
    const QList<QByteArray> jobs = printer.jobs(1);
    // Exactly one job reaches the fake printer, and it holds one receipt whose member and cashier
    // line is checked below.
    QCOMPARE(jobs.size(), 1);
    const PrintedJob job = PrintedJob::read(jobs.first());
    QCOMPARE(job.receipts.size(), 1);
    QVERIFY(job.receipts.first().contains(QStringLiteral("会员卡：8001        收银员：007")));
    // A reprint from the window opens no drawer.
    QCOMPARE(job.drawerKicks, 0);
    QCOMPARE(job.cuts, QList<int>{65});
    // The recording output stays empty because the network target takes the job. No message is
    // shown, and the window closes after printing.
    QVERIFY(out.pages.isEmpty());
    QVERIFY(t.prompter.messages.isEmpty());
    QVERIFY(!d.isVisible());
}

// 预览 with a receipt printer spoken to directly: the sale's cash still
// opens the drawer, the receipt waits on screen.
void TestReceiptPreview::previewStillOpensTheDrawer()
{
    TestDatabase t;
    const qint64 sale = StoreSale(t);
    FakePrinter printer;
    ReceiptPrinterSettings &p = t.session.settings.Printer;
    p.target = ReceiptTarget::Network;
    p.host = QStringLiteral("127.0.0.1");
    p.port = printer.port();
    p.cashDrawer = true;
    t.session.settings.PrintMode = ReceiptMode::Preview;
    ReceiptPage shown;
    WhenModal<ReceiptPreview> drive([&](ReceiptPreview *d) { shown = d->page(); });
    // CashDrawer::Open in preview mode: the handler only records the page and leaves the window,
    // yet a job still reaches the printer.
    QVERIFY(PrintSaleReceipt(t.ctx, sale, 2, Paid, CashDrawer::Open));
    QVERIFY(drive.ran());
    QCOMPARE(shown, LaidOut(t, ReceiptKind::MemberSale, sale));
    const QList<QByteArray> jobs = printer.jobs(1);
    QCOMPARE(jobs.size(), 1);
    const PrintedJob job = PrintedJob::read(jobs.first());
    QCOMPARE(job.drawerKicks, 1);
    // That job may hold no receipt or one empty receipt; either way only the drawer kick was sent,
    // not the receipt text.
    QVERIFY(job.receipts.isEmpty() || job.receipts == QList<QStringList>{QStringList()});
    QVERIFY(t.prompter.messages.isEmpty());
}

void TestReceiptPreview::savesAPdf()
{
    // Skipped where pdftotext is missing, since PdfText depends on it.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    TestDatabase t;
    const qint64 sale = StoreSale(t);
    const ReceiptPage page = LaidOut(t, ReceiptKind::MemberSale, sale);
    ReceiptPreview d(t.ctx, page);
    d.show();
    // Cancelled: nothing written, nothing said.
    t.files.saveAnswers << std::nullopt;
    QTest::mouseClick(d.btnSavePdf, Qt::LeftButton);
    QVERIFY(t.prompter.messages.isEmpty());
    QVERIFY(QDir(t.folder()).entryList({"*.pdf"}).isEmpty());

    // A name without an extension gets ".pdf".
    t.files.saveAnswers << t.folder() + "/小票";
    QTest::mouseClick(d.btnSavePdf, Qt::LeftButton);
    const QString path = t.folder() + "/小票.pdf";
    QVERIFY(QFile::exists(path));
    QCOMPARE(t.prompter.messages, QStringList{QStringLiteral("小票已保存为PDF文件：%1").arg(path)});
    // The window stays open after a save, so the receipt can still be printed.
    QVERIFY(d.isVisible());
    const QString text = PdfText(path);
    // Text from the shop settings, the serial number, the member card, the dish, the total and the
    // settings footer that StoreSale provides must each appear in the extracted text. A missing
    // word fails and prints the whole text.
    for (const QString &word :
         {QStringLiteral("百纳餐厅"), QStringLiteral("流水号：2008") + ReceiptLayout::add0(8, sale),
          QStringLiteral("会员卡：8001"), QStringLiteral("宫保鸡丁"), QStringLiteral("RMB 59.70"),
          QStringLiteral("谢谢惠顾")})
        QVERIFY2(text.contains(word), qPrintable(word + " not in:\n" + text));
}

void TestReceiptPreview::pdfThatCannotBeWrittenIsTold()
{
    TestDatabase t;
    const qint64 sale = StoreSale(t);
    ReceiptPreview d(t.ctx, LaidOut(t, ReceiptKind::MemberSale, sale));
    d.show();
    // A path inside a folder that does not exist, so writing fails. The expected message names the
    // full path, and the window stays open.
    const QString path = t.folder() + "/没有这个文件夹/小票.pdf";
    t.files.saveAnswers << path;
    QTest::mouseClick(d.btnSavePdf, Qt::LeftButton);
    QCOMPARE(t.prompter.messages,
             QStringList{QStringLiteral("小票没有保存：不能写入文件 %1，请检查文件夹是否存在、"
                                        "是否可以写入。")
                             .arg(path)});
    QVERIFY(!QFile::exists(path));
    QVERIFY(d.isVisible());
}

void TestReceiptPreview::escapeCloses()
{
    TestDatabase t;
    const qint64 sale = StoreSale(t);
    RecordingReceiptOutput out;
    t.ctx.receiptOutput = &out;
    ReceiptPreview d(t.ctx, LaidOut(t, ReceiptKind::MemberSale, sale));
    d.show();
    // Escape is sent only after the window is active and focus has settled on 打印, since
    // QTRY_COMPARE retries until then. Escape must reject the window without printing anything.
    QVERIFY(QTest::qWaitForWindowActive(&d));
    QTRY_COMPARE(QApplication::focusWidget(), d.btnPrint);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!d.isVisible());
    QCOMPARE(d.result(), int(QDialog::Rejected));
    QVERIFY(out.pages.isEmpty());
}

MEMBERPOS_TEST_MAIN(TestReceiptPreview)
#include "tst_receiptpreview_gui.moc"
