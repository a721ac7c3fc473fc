/*
 * Turns a stored sale into receipt pages and prints them. Each print function goes through
 * printCopies. For each copy, it loads the sale and lays out the lines with the shop's title,
 * footer, operator and time. The page goes to the context's receipt output when one is set,
 * otherwise to a ReceiptPrinter. That printer draws on the default printer or into a PDF sized to
 * the content. A failed copy shows an error, and the remaining copies still print.
 */
#include "sales/ReceiptPrinter.h"

#include "context/AppContext.h"
#include "data/Database.h"

#include <QFontMetricsF>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <memory>

namespace
{

// Receipt units are the dots of a 203 dpi thermal printer.
constexpr double UnitsPerInch = 203.2;
// 203.2 dots per inch over 25.4 mm per inch is 8 dots per mm.
constexpr double UnitsPerMm = 8.0;

// The receipt's fonts with what stands in for them where they are missing.
QFont receiptFont(const ReceiptLine &line)
{
    QFont font;
    // Each list ends with WenQuanYi Micro Hei, so both kinds of line share one last fallback.
    if (line.fontFamily == QLatin1String("Arial Narrow"))
        font.setFamilies({QStringLiteral("Arial Narrow"), QStringLiteral("Liberation Sans Narrow"),
                          QStringLiteral("Nimbus Sans Narrow"),
                          QStringLiteral("WenQuanYi Micro Hei")});
    else
        font.setFamilies({line.fontFamily, QStringLiteral("KaiTi"), QStringLiteral("AR PL UKai CN"),
                          QStringLiteral("WenQuanYi Micro Hei")});
    font.setPointSize(line.pointSize);
    font.setBold(line.bold);
    return font;
}

int bottomOf(const QList<ReceiptLine> &lines)
{
    int bottom = 0;
    for (const ReceiptLine &l : lines)
        bottom = std::max(bottom, l.y);
    // The 60 units below the lowest line's top leave room for its text. A lowest y of 800 gives
    // 860 units, a PDF page 107.5 mm tall.
    return bottom + 60;
}

bool printOnce(AppContext &ctx, const ReceiptPage &page)
{
    // A receipt output set on the context takes every page in place of a printer.
    if (ctx.receiptOutput)
        return ctx.receiptOutput->printReceipt(page);
    ReceiptPrinter printer;
    return printer.printReceipt(page);
}

bool printCopies(AppContext &ctx, qint64 saleId, int copies, ReceiptKind kind,
                 const ReceiptFigures &figures)
{
    bool allPrinted = true;
    // Each copy reloads the sale and lays it out anew. Zero copies print nothing and return true.
    for (int i = 0; i < copies; ++i) {
        bool printed = false;
        try {
            const ShopSettings &s = ctx.session.settings;
            ReceiptInputs inputs;
            inputs.figures = figures;
            inputs.title = s.Biaoti;
            inputs.footer = {s.piaowei1, s.piaowei2, s.piaowei3, s.piaowei4, s.piaowei5};
            inputs.operatorId = ctx.session.login.MyAdminID;
            inputs.printedAt = ctx.clock.now();
            const ReceiptSale sale = ReceiptSale::load(ctx.db, saleId);
            printed = printOnce(ctx, ReceiptLayout::lines(kind, ReceiptPaperFor(s), sale, inputs));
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

} // namespace

ReceiptPrinter::ReceiptPrinter() = default;

ReceiptPrinter ReceiptPrinter::pdf(const QString &path)
{
    ReceiptPrinter p;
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
        // unitsToDevice is the device resolution over 203.2: at 1200 dpi, a line at y 100 starts
        // about 590.6 device units down.
        painter.drawText(QPointF(0, line.y * unitsToDevice + metrics.ascent()), text);
    }
}

bool ReceiptPrinter::printReceipt(const ReceiptPage &page)
{
    std::unique_ptr<QPrinter> printer;
    if (m_pdfPath.isEmpty()) {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        // With no default printer there is no receipt: false is returned without drawing.
        if (info.isNull())
            return false;
        printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        printer->setDocName(QStringLiteral("小票"));
    } else {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(m_pdfPath);
        // The PDF page is the paper width by the content height, with no margins.
        const QSizeF size(page.paperWidthMm, bottomOf(page.lines) / UnitsPerMm);
        printer->setPageLayout(QPageLayout(QPageSize(size, QPageSize::Millimeter),
                                           QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                           QPageLayout::Millimeter));
    }
    QPainter painter;
    if (!painter.begin(printer.get()))
        return false;
    drawLines(painter, page.lines, printer->resolution() / UnitsPerInch);
    if (!painter.end())
        return false;
    // Begin, end and the printer's final state must all succeed for true.
    return printer->printerState() != QPrinter::Error &&
           printer->printerState() != QPrinter::Aborted;
}

QString ReceiptPrintErrorText()
{
    return QStringLiteral("打印小票错误，请查看小票打印机设置！");
}

bool PrintSaleReceipt(AppContext &ctx, qint64 saleId, int copies)
{
    ReceiptFigures figures;
    try {
        figures = StoredReceiptFigures(ctx.db, saleId);
    } catch (const DbError &) {
        // The copies below fail the same way and say so.
    }
    return printCopies(ctx, saleId, copies, ReceiptKind::MemberSale, figures);
}

// Takes the figures from the caller, such as the amounts the payment dialog confirmed, in place of
// the stored ones.
bool PrintSaleReceipt(AppContext &ctx, qint64 saleId, int copies, const ReceiptFigures &figures)
{
    return printCopies(ctx, saleId, copies, ReceiptKind::MemberSale, figures);
}

// Prints the same copies, laid out as the ThirdModel kind.
bool PrintThirdModelReceipt(AppContext &ctx, qint64 saleId, int copies,
                            const ReceiptFigures &figures)
{
    return printCopies(ctx, saleId, copies, ReceiptKind::ThirdModel, figures);
}

std::optional<QString> PrintTestReceipt(AppContext &, const ReceiptPrinterSettings &, ReceiptPaper)
{
    return QStringLiteral("未完成");
}
