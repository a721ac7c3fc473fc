/*
 * Builds a small always-on-top window with three buttons, each exporting one of three selects
 * through ExportDataSetToExcel. The window holds no data of its own. setSources() stores the
 * selects and arms the buttons, and clearSources() empties them and disarms the buttons. Each
 * click handler checks the armed flag first, so a click before setSources() or after
 * clearSources() does nothing.
 */
#include "export/TFrmExcelOption.h"

#include "export/ExcelExport.h"

#include <QPushButton>
#include <QVBoxLayout>

TFrmExcelOption::TFrmExcelOption(AppContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_ctx(ctx)
{
    setObjectName(QStringLiteral("TFrmExcelOption"));
    setWindowTitle(QStringLiteral("导出Excel"));

    btnSale = new QPushButton(QStringLiteral("导出销售主表数据"), this);
    btnSale->setObjectName(QStringLiteral("btnSale"));
    btnSaleDetail = new QPushButton(QStringLiteral("导出销售明细数据"), this);
    btnSaleDetail->setObjectName(QStringLiteral("btnSaleDetail"));
    btnLedger = new QPushButton(QStringLiteral("导出账户流水"), this);
    btnLedger->setObjectName(QStringLiteral("btnLedger"));
    // autoDefault is off so that pressing Enter in the dialog does not trigger an export through a
    // default button.
    for (QPushButton *b : {btnSale, btnSaleDetail, btnLedger}) {
        b->setMinimumSize(200, 36);
        b->setAutoDefault(false);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(36, 24, 36, 24);
    layout->setSpacing(14);
    layout->addWidget(btnSale);
    layout->addWidget(btnSaleDetail);
    layout->addWidget(btnLedger);
    // The size is fixed from the layout's hint, so this must come after all three buttons are
    // added.
    setFixedSize(sizeHint());

    connect(btnSale, &QPushButton::clicked, this, &TFrmExcelOption::btnSaleClick);
    connect(btnSaleDetail, &QPushButton::clicked, this, &TFrmExcelOption::btnSaleDetailClick);
    connect(btnLedger, &QPushButton::clicked, this, &TFrmExcelOption::btnLedgerClick);
}

void TFrmExcelOption::setSources(const QuerySource &sales, const QuerySource &details,
                                 const QuerySource &ledger)
{
    m_sales = sales;
    m_details = details;
    m_ledger = ledger;
    // The flag, not the emptiness of the sources, decides whether the buttons act. An armed but
    // empty source still reaches ExportDataSetToExcel, which reports that there is nothing to
    // export.
    m_armed = true;
}

void TFrmExcelOption::clearSources()
{
    // Replacing the sources with default ones also drops the previous selects, not only the flag.
    m_sales = QuerySource();
    m_details = QuerySource();
    m_ledger = QuerySource();
    m_armed = false;
}

void TFrmExcelOption::btnSaleClick()
{
    // Each handler exports only its own source, and m_ctx is shared with the rest of the program.
    if (m_armed)
        ExportDataSetToExcel(m_ctx, m_sales);
}

void TFrmExcelOption::btnSaleDetailClick()
{
    if (m_armed)
        ExportDataSetToExcel(m_ctx, m_details);
}

void TFrmExcelOption::btnLedgerClick()
{
    if (m_armed)
        ExportDataSetToExcel(m_ctx, m_ledger);
}
