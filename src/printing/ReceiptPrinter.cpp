/*
 * Sends receipt pages out by one of three routes: the preview window, one ESC/POS job to a receipt
 * printer spoken to directly, or the system's printing through QPainter on a QPrinter. The public
 * print functions build a PageMaker and pass it, with a copy count and a drawer choice, to
 * printCopies, which picks the route. The page is made inside each route, so a DbError from
 * reading the sale becomes the printing error message instead of escaping. ReceiptPrinter draws
 * the lines in receipt units scaled to the device, on the default printer or into a PDF; the
 * preview widget uses the same drawLines. A receiptOutput in the context takes the place of the
 * system printer.
 */
#include "printing/ReceiptPrinter.h"

#include "context/AppContext.h"
#include "data/Database.h"
#include "data/TextRules.h"
#include "printing/EscPos.h"
#include "printing/PrinterPort.h"
#include "printing/ReceiptPreview.h"
#include "printing/ReceiptRoute.h"
#include "printing/Slip.h"
#include "widgets/BusyCursor.h"

#include <QDebug>
#include <QFontMetricsF>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <functional>
#include <memory>

namespace
{

// Receipt units are the dots of a 203 dpi thermal printer.
constexpr double UnitsPerInch = 203.2;
// 203.2 / 25.4 is exactly 8, so page heights in mm divide by this.
constexpr double UnitsPerMm = 8.0;
// A column of the receipt printer's own font (12 x 24 dots).
constexpr double ColumnUnits = 12.0;

// The receipt's fonts with what stands in for them where they are missing.
QFont receiptFont(const ReceiptLine &line)
{
    // Each family list is tried in order, so a machine without the first font falls back to the
    // next.
    QFont font;
    if (line.fontFamily == QLatin1String("Mono")) {
        // Set character by character in the printer's columns (drawLines).
        font.setFamilies(
            {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")});
    } else if (line.fontFamily == QLatin1String("Arial Narrow")) {
        font.setFamilies({QStringLiteral("Arial Narrow"), QStringLiteral("Liberation Sans Narrow"),
                          QStringLiteral("Nimbus Sans Narrow"),
                          QStringLiteral("WenQuanYi Micro Hei")});
    } else {
        // Any other family, Kaiti included, goes first, followed by the Kaiti fallbacks.
        font.setFamilies({line.fontFamily, QStringLiteral("KaiTi"), QStringLiteral("AR PL UKai CN"),
                          QStringLiteral("WenQuanYi Micro Hei")});
    }
    font.setPointSize(line.pointSize);
    font.setBold(line.bold);
    return font;
}

bool printOnce(AppContext &ctx, const ReceiptPage &page)
{
    // A receiptOutput in the context takes every system print, so no real printer is opened.
    if (ctx.receiptOutput)
        return ctx.receiptOutput->printReceipt(page);
    ReceiptPrinter printer;
    return printer.printReceipt(page);
}

ReceiptPage salePage(AppContext &ctx, qint64 saleId, ReceiptKind kind,
                     const ReceiptFigures &figures, bool reprint = false)
{
    const ShopSettings &s = ctx.session.settings;
    const ReceiptSale sale = ReceiptSale::load(ctx.db, saleId);
    // A reprint names the operator who booked the sale, not the one printing it again.
    ReceiptInputs inputs = ReceiptInputsOf(s, reprint ? sale.adminId : ctx.session.login.MyAdminID,
                                           figures, ctx.clock.now());
    inputs.reprint = reprint;
    return ReceiptLayout::lines(kind, ReceiptPaperFor(s), sale, inputs);
}

// Makes the page to print; throws DbError when what it shows cannot be read.
using PageMaker = std::function<ReceiptPage()>;

// One copy at a time through the system's printing.
bool printCopiesOnSystem(AppContext &ctx, const PageMaker &make, int copies)
{
    bool allPrinted = true;
    // make runs once per copy, so the sale is read again for each one. A failing copy shows its
    // own message and the loop goes on: three failing copies give three messages.
    for (int i = 0; i < copies; ++i) {
        bool printed = false;
        try {
            printed = printOnce(ctx, make());
        } catch (const DbError &) {
            printed = false;
        }
        if (!printed) {
            allPrinted = false;
            ctx.prompter.information(ReceiptPrintErrorText());
        }
    }
    return allPrinted;
}

std::optional<QString> sendJob(const ReceiptPrinterSettings &printer, const QByteArray &job)
{
    // The busy cursor stays for the whole send, up to the port's timeout.
    const BusyCursor busy;
    const std::optional<QString> failure = SendToPrinter(printer, job);
    if (failure)
        qWarning().noquote() << "receipt printer:" << *failure;
    return failure;
}

// Every copy in one job to the receipt printer spoken to directly.
bool printCopiesDirect(AppContext &ctx, const PageMaker &make, int copies, CashDrawer drawer)
{
    const ReceiptPrinterSettings &printer = ctx.session.settings.Printer;
    const bool kick = drawer == CashDrawer::Open;
    // With no copies only the drawer kick is sent. Without a kick nothing is sent, and the call
    // returns success.
    if (copies < 1) {
        if (!kick)
            return true;
        const bool opened = !sendJob(printer, EscPos::DrawerOnly());
        if (!opened)
            ctx.prompter.information(CashDrawerErrorText());
        return opened;
    }
    QList<ReceiptPage> pages;
    try {
        // The page is made once and repeated, so every copy shows the same time.
        pages.fill(make(), copies);
    } catch (const DbError &) {
        // What the page shows cannot be read back: the drawer still opens for the cash.
        if (kick)
            sendJob(printer, EscPos::DrawerOnly());
        ctx.prompter.information(ReceiptPrintErrorText());
        return false;
    }
    // All copies, the cuts and the drawer kick go out as one job, so one failure fails every copy.
    const bool printed = !sendJob(printer, EscPos::Receipts(pages, printer.cut, kick));
    if (!printed)
        ctx.prompter.information(ReceiptPrintErrorText());
    return printed;
}

// One receipt, no drawer kick, on `printer` (a receipt printer spoken to
// directly) or through the system's printing. Nothing when it was printed,
// else the reason.
std::optional<QString> printPage(AppContext &ctx, const ReceiptPrinterSettings &printer,
                                 const ReceiptPage &page)
{
    if (printer.direct())
        return sendJob(printer, EscPos::Receipts({page}, printer.cut, false));
    const BusyCursor busy;
    // The system route gives no reason of its own, so one fixed text covers any failure.
    if (!printOnce(ctx, page))
        return QStringLiteral("系统打印机不存在或打印失败");
    return std::nullopt;
}

// The page in the preview window instead of on paper; the drawer of a
// receipt printer spoken to directly still opens for the cash.
bool previewPage(AppContext &ctx, const PageMaker &make, CashDrawer drawer)
{
    // sendJob gives a reason only on failure, so this condition means the kick failed. The drawer
    // opens before the page is made, so it opens even when the page cannot be read.
    if (drawer == CashDrawer::Open && sendJob(ctx.session.settings.Printer, EscPos::DrawerOnly()))
        ctx.prompter.information(CashDrawerErrorText());
    ReceiptPage page;
    try {
        page = make();
    } catch (const DbError &) {
        ctx.prompter.information(ReceiptPrintErrorText());
        return false;
    }
    // Printing from the window goes through PrintReceiptPage. This returns true once the window
    // closes, printed or not.
    ShowReceiptPreview(ctx, page);
    return true;
}

bool printCopies(AppContext &ctx, const PageMaker &make, int copies, CashDrawer drawer)
{
    // With no copies the preview is skipped, so a preview setting never opens a window for zero
    // copies.
    if (copies >= 1 &&
        RouteOfReceipt(ctx.session.settings, SystemPrinterPresent(ctx)) == ReceiptRoute::Preview)
        return previewPage(ctx, make, drawer);
    if (ctx.session.settings.Printer.direct())
        return printCopiesDirect(ctx, make, copies, drawer);
    // On the system route, zero copies loop no times and return true.
    return printCopiesOnSystem(ctx, make, copies);
}

bool printSaleCopies(AppContext &ctx, qint64 saleId, int copies, ReceiptKind kind,
                     const ReceiptFigures &figures, CashDrawer drawer)
{
    return printCopies(
        ctx, [&] { return salePage(ctx, saleId, kind, figures); }, copies, drawer);
}

ReceiptPage slipPage(const AppContext &ctx, const Slip &slip)
{
    const ShopSettings &s = ctx.session.settings;
    return SlipPage(ReceiptPaperFor(s), slip, s.Biaoti,
                    {s.piaowei1, s.piaowei2, s.piaowei3, s.piaowei4, s.piaowei5});
}

QString printerText(const ReceiptPrinterSettings &printer)
{
    switch (printer.target) {
    case ReceiptTarget::Network:
        return QStringLiteral("网络打印机：%1:%2").arg(printer.host).arg(printer.port);
    case ReceiptTarget::LocalPort:
        return QStringLiteral("本地端口：%1").arg(printer.device);
    case ReceiptTarget::System:
        break;
    }
    return QStringLiteral("系统打印机");
}

QString paperText(const ReceiptPrinterSettings &printer, ReceiptPaper paper)
{
    const int width = paper == ReceiptPaper::Mm80 ? 80 : 58;
    if (!printer.direct())
        return QStringLiteral("纸宽：%1毫米").arg(width);
    // Only a direct printer reports columns: the ESC/POS count for that width.
    return QStringLiteral("纸宽：%1毫米，每行%2列").arg(width).arg(EscPos::Columns(width));
}

} // namespace

ReceiptPrinter::ReceiptPrinter() = default;

ReceiptPrinter ReceiptPrinter::pdf(const QString &path)
{
    ReceiptPrinter p;
    // A non-empty path switches printReceipt from the default printer to a PDF file.
    p.m_pdfPath = path;
    return p;
}

void ReceiptPrinter::drawLines(QPainter &painter, const QList<ReceiptLine> &lines,
                               double unitsToDevice)
{
    for (const ReceiptLine &line : lines) {
        QString text = line.text;
        text.remove(QLatin1Char('\r'));
        const QFont font = receiptFont(line);
        painter.setFont(font);
        // A line's position is the top of its text cell; Qt draws from the baseline.
        const QFontMetricsF metrics(font, painter.device());
        // Worked: a line at y 98 on a 600 dpi printer starts at 98 × 600 / 203.2 ≈ 289 device
        // pixels, plus the font's ascent.
        const double baseline = line.y * unitsToDevice + metrics.ascent();
        if (line.fontFamily != QLatin1String("Mono")) {
            painter.drawText(QPointF(0, baseline), text);
            continue;
        }
        // Each character in its columns, as the receipt printer's own font
        // sets it: one for ASCII, two for the rest.
        double x = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            // A surrogate pair stays together as one character, while a lone high surrogate at the
            // end is drawn alone.
            const qsizetype units = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            const QString character = text.mid(i, units);
            painter.drawText(QPointF(x, baseline), character);
            // Worked: at 600 dpi a Chinese character advances 2 × 12 × 2.95 ≈ 70.9 pixels, and an
            // ASCII character half that.
            x += ReceiptColumns(character) * ColumnUnits * unitsToDevice;
            i += units - 1;
        }
    }
}

bool ReceiptPrinter::printReceipt(const ReceiptPage &page)
{
    std::unique_ptr<QPrinter> printer;
    if (m_pdfPath.isEmpty()) {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        // Without a default printer nothing is opened, and the print fails.
        if (info.isNull())
            return false;
        printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        printer->setDocName(QStringLiteral("小票"));
    } else {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(m_pdfPath);
        // Only the PDF gets the receipt's own size and no margins; the system printer keeps its
        // own paper setup.
        const QSizeF size(page.paperWidthMm, pageHeightMm(page));
        printer->setPageLayout(QPageLayout(QPageSize(size, QPageSize::Millimeter),
                                           QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                           QPageLayout::Millimeter));
    }
    QPainter painter;
    // begin fails when the file cannot be opened or the printer cannot be started.
    if (!painter.begin(printer.get()))
        return false;
    drawLines(painter, page.lines, printer->resolution() / UnitsPerInch);
    if (!painter.end())
        return false;
    // A successful end is not enough: an error or abort state on the printer also counts as a
    // failure.
    return printer->printerState() != QPrinter::Error &&
           printer->printerState() != QPrinter::Aborted;
}

bool ReceiptPrinter::available() const
{
    // A PDF target always counts as available. Otherwise any installed printer counts, not only
    // the default one.
    return !m_pdfPath.isEmpty() || !QPrinterInfo::availablePrinters().isEmpty();
}

double ReceiptPrinter::pageHeightMm(const ReceiptPage &page)
{
    int bottom = 0;
    for (const ReceiptLine &l : page.lines)
        bottom = std::max(bottom, l.y);
    // Worked: a lowest line at 1000 gives (1000 + 60) / 8 = 132.5 mm, where the 60 units leave
    // room for that line's text.
    return (bottom + 60) / UnitsPerMm;
}

bool SystemPrinterPresent(const AppContext &ctx)
{
    if (ctx.receiptOutput)
        return ctx.receiptOutput->available();
    return ReceiptPrinter().available();
}

bool PrintReceiptPage(AppContext &ctx, const ReceiptPage &page)
{
    // printPage returns a reason only on failure.
    return !printPage(ctx, ctx.session.settings.Printer, page);
}

QString ReceiptPrintErrorText()
{
    return QStringLiteral("打印小票错误，请查看小票打印机设置！");
}

QString CashDrawerErrorText()
{
    return QStringLiteral("打开钱箱错误，请查看小票打印机设置！");
}

CashDrawer DrawerAfterSale(const ShopSettings &settings, const Money &cash)
{
    // The drawer opens only for a direct printer with the drawer option set and cash above zero.
    const bool open = settings.Printer.direct() && settings.Printer.cashDrawer && !cash.isZero() &&
                      !cash.isNegative();
    return open ? CashDrawer::Open : CashDrawer::Keep;
}

bool PrintSaleReceipt(AppContext &ctx, qint64 saleId, int copies)
{
    ReceiptFigures figures;
    try {
        figures = StoredReceiptFigures(ctx.db, saleId);
    } catch (const DbError &) {
        // The copies below fail the same way and say so.
    }
    return printSaleCopies(ctx, saleId, copies, ReceiptKind::MemberSale, figures, CashDrawer::Keep);
}

bool PrintSaleReceipt(AppContext &ctx, qint64 saleId, int copies, const ReceiptFigures &figures,
                      CashDrawer drawer)
{
    return printSaleCopies(ctx, saleId, copies, ReceiptKind::MemberSale, figures, drawer);
}

bool ReprintSaleReceipt(AppContext &ctx, qint64 saleId)
{
    const auto make = [&] {
        // The stored figures are read inside the page maker, so a database failure becomes the
        // printing error message.
        return salePage(ctx, saleId, ReceiptKind::MemberSale, StoredReceiptFigures(ctx.db, saleId),
                        true);
    };
    // A reprint is one copy, never kicks the drawer, and takes the same route as a sale.
    return printCopies(ctx, make, 1, CashDrawer::Keep);
}

bool PrintThirdModelReceipt(AppContext &ctx, qint64 saleId, int copies,
                            const ReceiptFigures &figures, CashDrawer drawer)
{
    return printSaleCopies(ctx, saleId, copies, ReceiptKind::ThirdModel, figures, drawer);
}

std::optional<QString> OpenCashDrawer(AppContext &ctx)
{
    const ReceiptPrinterSettings &printer = ctx.session.settings.Printer;
    // The system route cannot send a drawer kick, so this is refused with a reason.
    if (!printer.direct())
        return QStringLiteral("系统打印机不能打开钱箱，请在设置中选择网络打印机或本地端口。");
    return sendJob(printer, EscPos::DrawerOnly());
}

std::optional<QString> PrintTestReceipt(AppContext &ctx, const ReceiptPrinterSettings &printer,
                                        ReceiptPaper paper, const QString &title,
                                        const QStringList &footer)
{
    // The printer argument decides between direct and system, not the saved settings, so a printer
    // other than the saved one can be tried.
    return printPage(ctx, printer,
                     ReceiptLayout::testPage(paper, title,
                                             {printerText(printer), paperText(printer, paper)},
                                             footer, ctx.clock.now()));
}

bool PrintSlip(AppContext &ctx, const Slip &slip)
{
    int copies = 0;
    try {
        // Printing switched off gives 0 copies; printCopies then prints nothing and returns true.
        copies = ReceiptCopies(ctx.db, ctx.session.settings);
    } catch (const DbError &) {
        ctx.prompter.information(ReceiptPrintErrorText());
        return false;
    }
    return printCopies(
        ctx, [&] { return slipPage(ctx, slip); }, copies, CashDrawer::Keep);
}

bool PrintSlipNow(AppContext &ctx, const Slip &slip)
{
    int copies = 1;
    try {
        // At least one copy, even when printing is switched off or the count is 0.
        copies = std::max(1, CopiesSet(ctx.db));
    } catch (const DbError &) {
        // One copy, as when nothing is set.
    }
    return printCopies(
        ctx, [&] { return slipPage(ctx, slip); }, copies, CashDrawer::Keep);
}

bool ReprintSlip(AppContext &ctx, Slip slip)
{
    // The slip is taken by value, so the reprint time marks only this copy of it.
    slip.reprintedAt = ctx.clock.now();
    return printCopies(
        ctx, [&] { return slipPage(ctx, slip); }, 1, CashDrawer::Keep);
}
