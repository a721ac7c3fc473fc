#pragma once

#include "platform/ReceiptOutput.h"

#include <QDialog>
#include <QWidget>

struct AppContext;
class QPushButton;
class QScrollArea;

// One receipt drawn as the printer draws it (ReceiptPrinter::drawLines), at
// the screen's resolution: as wide as its paper, as long as its lines.
class ReceiptPageView : public QWidget
{
    Q_OBJECT

public:
    explicit ReceiptPageView(const ReceiptPage &page, QWidget *parent = nullptr);

    const ReceiptPage &page() const { return m_page; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ReceiptPage m_page;
};

// The receipt window: the receipt on its paper (scrolled when long), 打印 on
// the printer as set, 保存PDF to a file the operator names, 关闭 (or Esc).
// A receipt that cannot be printed or saved says so and the window stays.
class ReceiptPreview : public QDialog
{
    Q_OBJECT

public:
    ReceiptPreview(AppContext &ctx, const ReceiptPage &page, QWidget *parent = nullptr);

    const ReceiptPage &page() const { return receiptPage->page(); }

    ReceiptPageView *receiptPage; // the receipt on its paper
    QScrollArea *scrollReceipt;
    QPushButton *btnPrint;   // 打印
    QPushButton *btnSavePdf; // 保存PDF
    QPushButton *btnClose;   // 关闭

    void btnPrintClick();
    void btnSavePdfClick();

private:
    AppContext &m_ctx;
};

// Shows `page` in the receipt window over the active window until it is closed.
void ShowReceiptPreview(AppContext &ctx, const ReceiptPage &page);
