/*
 * Shows a receipt page in a modal window at screen size, drawn by the same line drawing the
 * printer uses. The operator can print it on the configured printer or save it as a PDF.
 * ReceiptPageView sizes itself from the page's paper width and height and paints the lines.
 * ReceiptPreview wraps that view in a scroll area above three buttons.
 */
#include "printing/ReceiptPreview.h"

#include "context/AppContext.h"
#include "printing/ReceiptPrinter.h"
#include "widgets/FormWidget.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace
{

// Receipt units per inch, 8 per mm, the same scale the printer code uses.
constexpr double UnitsPerInch = 203.2;
constexpr double MmPerInch = 25.4;

} // namespace

ReceiptPageView::ReceiptPageView(const ReceiptPage &page, QWidget *parent)
    : QWidget(parent), m_page(page)
{
    setObjectName(QStringLiteral("receiptPage"));
    // A fixed size makes the scroll area scroll the page instead of squeezing it.
    setFixedSize(sizeHint());
}

QSize ReceiptPageView::sizeHint() const
{
    const double dotsPerMm = logicalDpiX() / MmPerInch;
    // Worked: 80 mm at 96 dpi is 80 × 3.78 ≈ 302.4, rounded up to 303 pixels.
    return {int(std::ceil(m_page.paperWidthMm * dotsPerMm)),
            int(std::ceil(ReceiptPrinter::pageHeightMm(m_page) * logicalDpiY() / MmPerInch))};
}

void ReceiptPageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(Qt::black);
    // At 96 dpi one receipt unit is 96 / 203.2 ≈ 0.47 pixel.
    ReceiptPrinter::drawLines(painter, m_page.lines, logicalDpiY() / UnitsPerInch);
}

ReceiptPreview::ReceiptPreview(AppContext &ctx, const ReceiptPage &page, QWidget *parent)
    : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("ReceiptPreview"));
    setWindowTitle(QStringLiteral("小票预览"));

    receiptPage = new ReceiptPageView(page, this);
    scrollReceipt = new QScrollArea(this);
    scrollReceipt->setObjectName(QStringLiteral("scrollReceipt"));
    scrollReceipt->setWidget(receiptPage);
    scrollReceipt->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scrollReceipt->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollReceipt->setBackgroundRole(QPalette::Dark);
    const int frame = 2 * scrollReceipt->frameWidth();
    const int barWidth = scrollReceipt->verticalScrollBar()->sizeHint().width();
    // Wide enough for the page, the frame and a vertical bar plus 24 pixels, since horizontal
    // scrolling is off.
    scrollReceipt->setMinimumWidth(receiptPage->width() + frame + barWidth + 24);
    // A short receipt fits without scrolling; a longer one caps the starting height at 560.
    scrollReceipt->setMinimumHeight(std::min(receiptPage->height() + frame, 560));

    btnPrint = MakeButton(this, "btnPrint", QStringLiteral("打印"));
    btnSavePdf = MakeButton(this, "btnSavePdf", QStringLiteral("保存PDF"));
    btnClose = MakeButton(this, "btnClose", QStringLiteral("关闭"));
    btnPrint->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnSavePdf);
    buttons->addWidget(btnClose);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(scrollReceipt, 1);
    layout->addLayout(buttons);

    connect(btnPrint, &QPushButton::clicked, this, &ReceiptPreview::btnPrintClick);
    connect(btnSavePdf, &QPushButton::clicked, this, &ReceiptPreview::btnSavePdfClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    btnPrint->setFocus();
}

void ReceiptPreview::btnPrintClick()
{
    // Only a successful print closes the window. A failure shows the message and keeps the window
    // open.
    if (!PrintReceiptPage(m_ctx, page())) {
        m_ctx.prompter.information(ReceiptPrintErrorText());
        return;
    }
    accept();
}

void ReceiptPreview::btnSavePdfClick()
{
    std::optional<QString> name = m_ctx.files.saveFileName(QStringLiteral("保存PDF"));
    if (!name || name->trimmed().isEmpty())
        return;
    QString path = name->trimmed();
    // Worked: "receipt" becomes "receipt.pdf", while a name with any suffix, such as "a.txt", is
    // kept.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    const QString shown = QDir::toNativeSeparators(path);
    // The PDF printer sizes its page to the receipt, so the file holds one page as long as the
    // receipt.
    if (!ReceiptPrinter::pdf(path).printReceipt(page())) {
        m_ctx.prompter.information(
            QStringLiteral("小票没有保存：不能写入文件 %1，请检查文件夹是否存在、是否可以写入。")
                .arg(shown));
        return;
    }
    m_ctx.prompter.information(QStringLiteral("小票已保存为PDF文件：%1").arg(shown));
}

void ShowReceiptPreview(AppContext &ctx, const ReceiptPage &page)
{
    // The dialog lives on the stack, and exec blocks until it is closed.
    ReceiptPreview preview(ctx, page, QApplication::activeWindow());
    preview.exec();
}
