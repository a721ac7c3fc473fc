/*
 * Lays out a read-only grid over a row holding a navigator bound to that grid and an export
 * button. setSource and refresh run the grid's select inside Guarded with the context's prompter
 * and return its flag instead of letting the grid's DbError through. The export works from the
 * select the grid last showed.
 */
#include "widgets/GridPanelWidget.h"

#include "context/AppContext.h"
#include "export/ExcelExport.h"
#include "widgets/DataGridWidget.h"
#include "widgets/NavigatorBarWidget.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

GridPanel::GridPanel(AppContext &ctx, QWidget *parent) : QWidget(parent), m_ctx(ctx)
{
    m_grid = new DataGridWidget(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_navigator = new NavigatorBar(NavigatorMoves, NavigatorBar::Look::Icons, this);
    m_navigator->setObjectName(QStringLiteral("DBNavigator1"));
    m_navigator->setView(m_grid);
    m_export = new QPushButton(QStringLiteral("导出Excel"), this);
    m_export->setObjectName(QStringLiteral("btnExcel"));
    m_export->setAutoDefault(false);

    m_buttons = new QHBoxLayout;
    m_buttons->addWidget(m_navigator);
    m_buttons->addStretch();
    m_buttons->addWidget(m_export);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Stretch factor 1 gives the grid all the spare height, while the button row keeps its own.
    layout->addWidget(m_grid, 1);
    layout->addLayout(m_buttons);

    connect(m_export, &QPushButton::clicked, this, &GridPanel::exportRows);
}

bool GridPanel::setSource(const QuerySource &source)
{
    return Guarded(m_ctx.prompter, [&] { m_grid->setSource(m_ctx.db, source); });
}

bool GridPanel::refresh()
{
    return Guarded(m_ctx.prompter, [&] { m_grid->refresh(m_ctx.db); });
}

void GridPanel::setColumnWidths(const QList<int> &widths)
{
    // The panel keeps its own copy of the widths, and the grid fits its columns to them at once.
    m_widths = widths;
    m_grid->setColumnWidths(widths);
}

void GridPanel::exportRows()
{
    // Hands over the grid's last shown select, which is empty after clearRows.
    ExportDataSetToExcel(m_ctx, m_grid->source());
}
