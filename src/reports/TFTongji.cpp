/*
 * A fixed-size, always-on-top dialog with three parts: a criteria bar with the mode buttons, eight
 * total labels, and a splitter holding the chart over two grid panels. Each show that does not
 * come from the system resets the totals and grids, sets the range to today and computes. MyTongji
 * reads the criteria and mode, computes the totals and then the lists through Guarded, and records
 * m_computed and m_computedMode only when both steps succeed. DrawChart and btnReprintClick read
 * that record, not the radio buttons, so the chart and the reprint always match what the grids
 * show. Switching modes only relabels the export buttons until 统计 is pressed again.
 */
#include "reports/TFTongji.h"

#include "members/OperationSlipPrint.h"
#include "reports/StatisticsChartWidget.h"
#include "widgets/BusyCursor.h"
#include "widgets/CriteriaBarWidget.h"
#include "widgets/DataGridWidget.h"
#include "widgets/FormWidget.h"
#include "widgets/GridPanelWidget.h"
#include "widgets/NavigatorBarWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSplitter>
#include <QVBoxLayout>

using SalesStatistics::Mode;

TFTongji::TFTongji(AppContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_ctx(ctx)
{
    setObjectName(QStringLiteral("TFTongji"));
    setWindowTitle(QStringLiteral("销售统计"));

    // 统 计: the kit's criteria bar under this window's names, every shop
    // (shown or not), and any two days (a start after the end finds nothing).
    auto *criteria = new QGroupBox(QStringLiteral(" 统 计  "), this);
    criteria->setObjectName(QStringLiteral("GroupBox1"));
    Criteria = new CriteriaBar(
        ctx, CriteriaBar::Shop | CriteriaBar::SalesPerson | CriteriaBar::Operator, criteria);
    Criteria->setNames(CriteriaBar::Shop, SalesStatistics::ShopNames());
    Criteria->setNames(CriteriaBar::SalesPerson, SalesStatistics::SalesPersonNames());
    Criteria->setNames(CriteriaBar::Operator, SalesStatistics::OperatorNames());
    Criteria->setRangeChecked(false);
    DateTimePicker1 = Criteria->dtpStart;
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker2 = Criteria->dtpEnd;
    DateTimePicker2->setObjectName(QStringLiteral("DateTimePicker2"));
    Criteria->caption(DateTimePicker2)->setText(QStringLiteral("至"));
    cbStore = Criteria->cbShop;
    cbStore->setObjectName(QStringLiteral("cbStore"));
    cbAdmin = Criteria->cbOperator;
    cbAdmin->setObjectName(QStringLiteral("cbAdmin"));
    // The shop assistant is never chosen here: the list stays hidden on 全部.
    cbSalePerson = Criteria->cbSalePerson;
    cbSalePerson->hide();
    Criteria->caption(cbSalePerson)->hide();
    BitBtn1 = Criteria->btnQuery;
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setText(QStringLiteral("   统  计   "));
    BitBtn1->setDefault(true);

    rbSaleQuery = new QRadioButton(QStringLiteral("销售统计"), criteria);
    rbSaleQuery->setObjectName(QStringLiteral("rbSaleQuery"));
    rbSaleQuery->setChecked(true);
    rbAddQuery = new QRadioButton(QStringLiteral("充值统计"), criteria);
    rbAddQuery->setObjectName(QStringLiteral("rbAddQuery"));
    chkShowChart = new QCheckBox(QStringLiteral("显示图表"), criteria);
    chkShowChart->setObjectName(QStringLiteral("chkShowChart"));
    chkShowChart->setChecked(true);
    BitBtn2 = MakeButton(criteria, "BitBtn2", QStringLiteral("   关  闭   "));
    auto *modes = new QHBoxLayout;
    modes->addWidget(rbSaleQuery);
    modes->addWidget(rbAddQuery);
    modes->addSpacing(24);
    modes->addWidget(chkShowChart);
    modes->addStretch();
    modes->addWidget(BitBtn2);
    auto *criteriaLayout = new QVBoxLayout(criteria);
    criteriaLayout->addWidget(Criteria);
    criteriaLayout->addLayout(modes);

    // 合 计: caption and value, four to a row.
    auto *totals = new QGroupBox(QStringLiteral(" 合 计 "), this);
    totals->setObjectName(QStringLiteral("GroupBox2"));
    auto *totalsLayout = new QGridLayout(totals);
    int at = 0;
    // `at` counts the labels added so far. Each pair goes to row at / 4, with the caption in
    // column (at % 4) * 2 and the value beside it. For example, the sixth label (at = 5) lands in
    // row 1, caption column 2, value column 3, so the eight labels fill two rows of four.
    const auto total = [&](const char *name, const QString &caption) {
        auto *value = new QLabel(QStringLiteral("0"), totals);
        value->setObjectName(QLatin1String(name));
        value->setMinimumWidth(110);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        totalsLayout->addWidget(new QLabel(caption, totals), at / 4, (at % 4) * 2, Qt::AlignRight);
        totalsLayout->addWidget(value, at / 4, (at % 4) * 2 + 1);
        ++at;
        return value;
    };
    Label5 = total("Label5", QStringLiteral("总消费金额："));
    lbl_TotalSaleJiFenAll = total("lbl_TotalSaleJiFenAll", QStringLiteral("总消费积分："));
    Label10 = total("Label10", QStringLiteral("总消费件数："));
    lbl_TotalCash = total("lbl_TotalCash", QStringLiteral("总消费现金："));
    lbl_TotalSaleCard = total("lbl_TotalSaleCard", QStringLiteral("总消费储值："));
    lbl_TotalAddCardMoney = total("lbl_TotalAddCardMoney", QStringLiteral("总充值金额："));
    lbl_TotalEnabledMoney = total("lbl_TotalEnabledMoney", QStringLiteral("总卡内余额："));
    lbl_TotalReturnMoney = total("lbl_TotalReturnMoney", QStringLiteral("总退货金额："));

    // 明 细: the chart, then the sales (or recharges) over their lines, one
    // over the other in a splitter the operator can drag; the two export
    // buttons share one row under them.
    auto *lists = new QGroupBox(QStringLiteral(" 明 细 "), this);
    lists->setObjectName(QStringLiteral("GroupBox3"));
    m_lists = new QSplitter(Qt::Vertical, lists);
    m_lists->setObjectName(QStringLiteral("splitter"));
    m_lists->setChildrenCollapsible(false);
    chartView = new StatisticsChartView(lists);
    chartView->setObjectName(QStringLiteral("chartView"));
    chartView->setMinimumHeight(90);
    m_top = new GridPanel(ctx, lists);
    m_top->navigator()->hide();
    DBGrid1 = m_top->grid();
    btnExcel = m_top->exportButton();
    m_detail = new GridPanel(ctx, lists);
    m_detail->navigator()->hide();
    m_detail->navigator()->setObjectName(QStringLiteral("DBNavigator2"));
    DBGrid2 = m_detail->grid();
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    btnExportDetail = m_detail->exportButton();
    btnExportDetail->setObjectName(QStringLiteral("btnExportDetail"));
    btnExportDetail->setText(QStringLiteral("导出明细"));
    // The panels' own rows keep only their (hidden) navigators.
    m_top->buttonRow()->removeWidget(btnExcel);
    m_detail->buttonRow()->removeWidget(btnExportDetail);
    btnReprint = MakeReprintButton(lists);
    auto *exports = new QHBoxLayout;
    exports->addStretch();
    exports->addWidget(btnReprint);
    exports->addWidget(btnExcel);
    exports->addWidget(btnExportDetail);
    m_lists->addWidget(chartView);
    m_lists->addWidget(m_top);
    m_lists->addWidget(m_detail);
    // The lists take the room the window gains or loses; at first each list
    // is as high as the chart or higher (the proportions hold at any size).
    m_lists->setStretchFactor(0, 0);
    m_lists->setStretchFactor(1, 1);
    m_lists->setStretchFactor(2, 1);
    // These are starting heights only; the operator can drag the splitter afterwards. Collapsing
    // is off, so the chart never drops below its minimum height of 90.
    m_lists->setSizes({140, 155, 155});
    auto *listsLayout = new QVBoxLayout(lists);
    listsLayout->addWidget(m_lists, 1);
    listsLayout->addLayout(exports);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(criteria);
    layout->addWidget(totals);
    layout->addWidget(lists, 1);
    // The fixed size overrides the layout's preferred size. The splitter's proportions therefore
    // decide how the room inside the 明 细 box is shared.
    setFixedSize(1000, 720);

    setTabOrder(DateTimePicker1, DateTimePicker2);
    setTabOrder(DateTimePicker2, cbStore);
    setTabOrder(cbStore, cbAdmin);
    setTabOrder(cbAdmin, BitBtn1);
    setTabOrder(BitBtn1, rbSaleQuery);
    setTabOrder(rbSaleQuery, rbAddQuery);
    setTabOrder(rbAddQuery, chkShowChart);
    setTabOrder(chkShowChart, BitBtn2);
    setTabOrder(BitBtn2, DBGrid1);
    setTabOrder(DBGrid1, DBGrid2);
    setTabOrder(DBGrid2, btnExcel);
    setTabOrder(btnExcel, btnExportDetail);

    // 统计 hands over the criteria once the bar has read them.
    connect(Criteria, &CriteriaBar::queryRequested, this, &TFTongji::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFTongji::BitBtn2Click);
    // By mouse or by arrow key: the mode chosen changes the export buttons.
    connect(rbSaleQuery, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            rbSaleQueryClick();
    });
    connect(rbAddQuery, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            rbAddQueryClick();
    });
    connect(chkShowChart, &QCheckBox::toggled, this, &TFTongji::chkShowChartClick);
    connect(btnReprint, &QPushButton::clicked, this, &TFTongji::btnReprintClick);
    // btnExcel and btnExportDetail are the grid panels': each writes the rows
    // of its grid (btnExcelClick, btnExportDetailClick).
}

TFTongji::~TFTongji() = default;

void TFTongji::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows, such as a restore from minimized, come from the system. They are skipped
    // so the operator's criteria and figures are not reset to today.
    if (event->spontaneous())
        return;
    // Centring happens only on the first show, so a later show keeps wherever the operator moved
    // the window.
    if (!m_placed) {
        m_placed = true;
        CenterOnScreen(this);
    }
    FormShow();
}

void TFTongji::FormShow()
{
    ShowTotals(SalesStatistics::Totals::Initial());
    // Headings without rows until the figures are in.
    for (GridPanel *panel : {m_top, m_detail}) {
        // Both panels get the line list's columns and an empty source. The grids show headings
        // only, and if the first computation fails, no list from an earlier opening remains.
        panel->setColumnWidths(SalesStatistics::LineListWidths());
        panel->setSource(SalesStatistics::EmptyLineList());
    }
    const QDate today = m_ctx.clock.today();
    // The range starts and ends today, so the first computation covers one day.
    Criteria->setRange(today, today);
    // The shop, shop assistant and operator lists were read again as the
    // bar was shown.
    MyTongji();
}

void TFTongji::MyTongji()
{
    // The criteria and mode are read once, so the totals, lists and chart are computed from the
    // same values even if the controls change meanwhile.
    const ReportCriteria criteria = Criteria->criteria();
    const Mode mode = rbSaleQuery->isChecked() ? Mode::Sales : Mode::Recharges;
    const BusyCursor busy;
    SalesStatistics::Totals totals;
    // If the totals fail, the method stops before anything is shown. The labels, lists and
    // m_computed keep their previous values.
    if (!Guarded(m_ctx.prompter,
                 [&] { totals = SalesStatistics::Compute(m_ctx.db, criteria, mode); }))
        return;
    ShowTotals(totals);

    QuerySource first, lines;
    // Both lists are built before either is shown. If this step fails, the new totals stay on
    // screen while the lists, chart and m_computed still hold the previous computation.
    if (!Guarded(m_ctx.prompter, [&] {
            if (mode == Mode::Sales) {
                first = SalesStatistics::SaleList(m_ctx.db, criteria);
                lines = SalesStatistics::LineList(m_ctx.db, criteria);
            } else {
                first = SalesStatistics::RechargeList(m_ctx.db, criteria);
            }
        }))
        return;
    // This record is set only after every query has succeeded. DrawChart, and later a toggle of
    // 显示图表, redraw from it, and btnReprintClick picks sale or recharge by it.
    m_computed = criteria;
    m_computedMode = mode;
    // This runs before the sources are set. In recharge mode the detail panel is hidden and
    // emptied, and it is not given a new source below.
    ShowListsFor(mode);
    if (mode == Mode::Sales) {
        m_top->setColumnWidths(SalesStatistics::SaleListWidths());
        m_top->setSource(first);
        m_detail->setColumnWidths(SalesStatistics::LineListWidths());
        m_detail->setSource(lines);
    } else {
        m_top->setColumnWidths(SalesStatistics::RechargeListWidths());
        m_top->setSource(first);
    }
    // The chart is drawn last, from m_computed, which at this point holds this computation's
    // criteria.
    DrawChart();
}

void TFTongji::ShowTotals(const SalesStatistics::Totals &totals)
{
    Label5->setText(totals.amount);
    lbl_TotalSaleJiFenAll->setText(totals.points);
    Label10->setText(totals.pieces);
    lbl_TotalCash->setText(totals.cash);
    lbl_TotalSaleCard->setText(totals.card);
    lbl_TotalAddCardMoney->setText(totals.recharged);
    lbl_TotalEnabledMoney->setText(totals.balance);
    lbl_TotalReturnMoney->setText(totals.returned);
}

void TFTongji::ShowListsFor(Mode mode)
{
    const bool sales = mode == Mode::Sales;
    m_detail->setVisible(sales);
    // Hiding the panel does not drop its rows. Clearing them means an export or lookup on the
    // hidden grid cannot return the previous sales' lines.
    if (!sales)
        m_detail->grid()->clearRows();
}

void TFTongji::DrawChart()
{
    // Visibility always follows the check box. The query runs only when the chart is shown and
    // there is a computation to draw.
    chartView->setVisible(chkShowChart->isChecked());
    if (!chkShowChart->isChecked() || !m_computed)
        return;
    SalesStatistics::Chart chart;
    // When the chart query fails, the old chart is cleared rather than left beside figures it no
    // longer matches.
    if (Guarded(m_ctx.prompter, [&] {
            chart = SalesStatistics::ComputeChart(m_ctx.db, *m_computed, m_computedMode);
        }))
        chartView->showChart(chart);
    else
        chartView->clearChart();
}

void TFTongji::BitBtn1Click()
{
    MyTongji();
}

void TFTongji::BitBtn2Click()
{
    close();
}

void TFTongji::rbSaleQueryClick()
{
    // Sales mode exports two lists, so both buttons are labelled and the detail button is shown
    // again after recharge mode hid it.
    btnExcel->setText(QStringLiteral("导出销售记录"));
    btnExportDetail->setText(QStringLiteral("导出明细记录"));
    btnExportDetail->show();
}

void TFTongji::rbAddQueryClick()
{
    btnExportDetail->hide();
    btnExcel->setText(QStringLiteral("导出充值记录"));
}

void TFTongji::btnReprintClick()
{
    // The list shows what was last computed: sales, or recharges.
    if (m_computedMode == SalesStatistics::Mode::Sales)
        ReprintChosenSale(m_ctx, *DBGrid1);
    else
        ReprintChosenRecharge(m_ctx, *DBGrid1);
}

void TFTongji::btnExcelClick()
{
    m_top->exportRows();
}

void TFTongji::btnExportDetailClick()
{
    m_detail->exportRows();
}

void TFTongji::chkShowChartClick()
{
    // Checking the box runs the grouped chart query, which can take a while. Unchecking only hides
    // the view.
    const BusyCursor busy;
    DrawChart();
}
