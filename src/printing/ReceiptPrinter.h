#pragma once

#include "data/Money.h"
#include "data/ShopSettings.h"
#include "platform/ReceiptOutput.h"
#include "printing/ReceiptLayout.h"

#include <QString>
#include <optional>

struct AppContext;
class QPainter;

// Draws receipts on a printer: the system's default printer, or a PDF file
// (previews and tests). Positions are scaled from the receipt printer's units
// to the device, fonts keep their point size.
class ReceiptPrinter : public ReceiptOutput
{
public:
    // The system's default printer.
    ReceiptPrinter();
    // A PDF file, one page per receipt, as wide as the paper.
    static ReceiptPrinter pdf(const QString &path);

    bool printReceipt(const ReceiptPage &page) override;
    // A PDF file can always be written; the system's printing needs at
    // least one printer set up.
    bool available() const override;

    // The height of the page's paper in millimetres: down to its last line
    // and a little beyond.
    static double pageHeightMm(const ReceiptPage &page);

    // Draws the lines; `unitsToDevice` converts receipt units to device pixels.
    static void drawLines(QPainter &painter, const QList<ReceiptLine> &lines, double unitsToDevice);

private:
    QString m_pdfPath;
};

// Whether receipts through the system's printing (or the context's own
// output) have a printer to go to.
bool SystemPrinterPresent(const AppContext &ctx);

// Prints one copy of `page` on the printer as set: the receipt printer
// spoken to directly, else the system's printing (or the context's own
// output). Shows nothing; false when it was not printed.
bool PrintReceiptPage(AppContext &ctx, const ReceiptPage &page);

// The message shown when a receipt could not be printed.
QString ReceiptPrintErrorText();
// The message shown when the cash drawer could not be opened.
QString CashDrawerErrorText();

// Whether a checkout opens the cash drawer: a sale that took cash, with a
// receipt printer spoken to directly and its drawer set to open.
enum class CashDrawer { Keep, Open };
CashDrawer DrawerAfterSale(const ShopSettings &settings, const Money &cash);

// Prints `copies` receipts of the stored sale `saleId` (none when copies < 1),
// 58 or 80 mm by the settings (PrintBig). The caller decides whether to print
// (PrintYesOrNo, FPrintCount: see ReceiptCopies). Call after the sale is
// committed; the sale is never touched.
// With the system's printing (or the context's own output) each copy is
// printed by itself, and a failed copy shows "打印小票错误，请查看小票打印机设置！"
// (the next copy is still tried). A receipt printer spoken to directly gets
// every copy in one job, with the drawer kick first when `drawer` asks for
// it (also when no copy is printed); when the printer cannot be reached
// within its timeout the message is shown once. Returns false on a failure.
// When RouteOfReceipt says so (打印方式 预览, or no printer at all) and a
// copy is asked for, the receipt is shown in the preview window instead
// (the drawer still opens as above).
// This form prints the figures stored with the sale (StoredReceiptFigures):
// the cash part as stored and a change of 0.
bool PrintSaleReceipt(AppContext &ctx, qint64 saleId, int copies);
// The same with the checkout dialog's own texts (card number, bill total,
// cash tendered, stored value, change), as the member-sale checkout prints.
bool PrintSaleReceipt(AppContext &ctx, qint64 saleId, int copies, const ReceiptFigures &figures,
                      CashDrawer drawer = CashDrawer::Keep);
// Prints the stored sale's receipt again, one copy, whether or not automatic
// printing is on (the preview when RouteOfReceipt says so): rebuilt from
// what is stored (StoredReceiptFigures), marked "补打" with the time of the
// reprint, in the member sale's layout. Shows the receipt printer's message
// on a failure.
bool ReprintSaleReceipt(AppContext &ctx, qint64 saleId);
// The external-inventory checkout's receipt (sale mode "3"): no title, no
// cash lines, no footer; `figures.cardNo` and `figures.total` are printed.
bool PrintThirdModelReceipt(AppContext &ctx, qint64 saleId, int copies,
                            const ReceiptFigures &figures, CashDrawer drawer = CashDrawer::Keep);

// Opens the cash drawer of the receipt printer spoken to directly. Returns
// nothing when the kick went out, else the reason (also when the receipts go
// through the system's printing, which cannot open a drawer).
std::optional<QString> OpenCashDrawer(AppContext &ctx);

// Prints a short test receipt on `printer` on `paper` with `title` and
// `footer` (all of them the print page's values, saved or not): the title,
// the printer, the paper's columns, a line of Chinese and the footer.
// Returns nothing when it was printed, else the reason.
std::optional<QString> PrintTestReceipt(AppContext &ctx, const ReceiptPrinterSettings &printer,
                                        ReceiptPaper paper, const QString &title,
                                        const QStringList &footer);
