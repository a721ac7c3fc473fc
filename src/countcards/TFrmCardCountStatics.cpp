/*
 * A modeless dialog that totals count-card top-ups or consumptions over a day range, filtered by
 * item, store, shop assistant and operator. The kit's CriteriaBar supplies the date, store,
 * shop-assistant and operator widgets and the 统计 button, renamed for this window. Its
 * queryRequested signal runs btnStaticsClick, which reads and checks the criteria and calls
 * compute. compute fills the four total labels and the grid panel's rows. It keeps the criteria
 * and mode in m_computed and m_computedMode so that countCardsChanged can count again with the
 * same choices. setVisible refreshes the store names before showing, and FormShow resets
 * everything on each program-made show.
 */
#include "countcards/TFrmCardCountStatics.h"

#include "widgets/BusyCursor.h"
#include "widgets/CriteriaBarWidget.h"
#include "widgets/DataGridWidget.h"
#include "widgets/FormWidget.h"
#include "widgets/GridPanelWidget.h"
#include "widgets/NavigatorBarWidget.h"
#include "widgets/ScreenFit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

using CountStatistics::Mode;

TFrmCardCountStatics::TFrmCardCountStatics(AppContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_ctx(ctx)
{
    setObjectName(QStringLiteral("TFrmCardCountStatics"));
    setWindowTitle(QStringLiteral("计次统计"));

    QLabel *heading = MakeHeading(this, QStringLiteral("计次统计"));
    heading->setObjectName(QStringLiteral("lblTitle"));

    // 统计: the kit's criteria bar (days, store, shop assistant, operator,
    // 统计) with this window's names and lists, then the item, the modes
    // and 关闭. The days are checked here, with this window's message.
    auto *criteriaGroup = new QGroupBox(QStringLiteral("  统计  "), this);
    criteriaGroup->setObjectName(QStringLiteral("GroupBox1"));
    // Only the store, shop-assistant and operator lists are asked of the bar, besides its days and
    // query button.
    Criteria = new CriteriaBar(
        ctx, CriteriaBar::Shop | CriteriaBar::SalesPerson | CriteriaBar::Operator, criteriaGroup);
    Criteria->setNames(CriteriaBar::SalesPerson, CountStatistics::SalesPersonNames());
    Criteria->setNames(CriteriaBar::Operator, CountStatistics::OperatorNames());
    Criteria->setRangeChecked(false);
    BeginDate = Criteria->dtpStart;
    BeginDate->setObjectName(QStringLiteral("BeginDate"));
    EndDate = Criteria->dtpEnd;
    EndDate->setObjectName(QStringLiteral("EndDate"));
    Criteria->caption(EndDate)->setText(QStringLiteral("至"));
    cbStore = Criteria->cbShop;
    cbStore->setObjectName(QStringLiteral("cbStore"));
    cbSalePerson = Criteria->cbSalePerson;
    cbAdmin = Criteria->cbOperator;
    cbAdmin->setObjectName(QStringLiteral("cbAdmin"));
    btnStatics = Criteria->btnQuery;
    btnStatics->setObjectName(QStringLiteral("btnStatics"));
    // The & makes Alt+S press 统计, as Alt+C presses 关闭 below.
    btnStatics->setText(QStringLiteral("统计(&S)"));

    cbService = new QComboBox(criteriaGroup);
    cbService->setObjectName(QStringLiteral("cbService"));
    cbService->setMinimumWidth(140);
    auto *serviceCaption = new QLabel(QStringLiteral("计次项目："), criteriaGroup);
    serviceCaption->setBuddy(cbService);
    rbAddCardCount = new QRadioButton(QStringLiteral("显示充次信息"), criteriaGroup);
    rbAddCardCount->setObjectName(QStringLiteral("rbAddCardCount"));
    // Top-ups is the default mode, and FormShow selects it again at every showing.
    rbAddCardCount->setChecked(true);
    rbCardSaleCount = new QRadioButton(QStringLiteral("显示消费信息"), criteriaGroup);
    rbCardSaleCount->setObjectName(QStringLiteral("rbCardSaleCount"));
    btnClose = MakeButton(criteriaGroup, "btnClose", QStringLiteral("关闭(&C)"));
    auto *secondRow = new QHBoxLayout;
    secondRow->addWidget(serviceCaption);
    secondRow->addWidget(cbService);
    secondRow->addSpacing(24);
    secondRow->addWidget(rbAddCardCount);
    secondRow->addWidget(rbCardSaleCount);
    secondRow->addStretch();
    secondRow->addWidget(btnClose);
    auto *criteriaLayout = new QVBoxLayout(criteriaGroup);
    criteriaLayout->addWidget(Criteria);
    criteriaLayout->addLayout(secondRow);

    // 合计: caption and value, the four side by side under the criteria (so
    // that the window fits a 1024 pixel screen).
    auto *totals = new QGroupBox(QStringLiteral("  合计  "), this);
    totals->setObjectName(QStringLiteral("GroupBox2"));
    auto *totalsLayout = new QGridLayout(totals);
    int column = 0;
    // Each call puts a caption and its value in the next two columns of row 0. The first pair
    // lands in columns 0 and 1, and the fourth in columns 6 and 7. column is captured by
    // reference, so the calls must run in display order.
    const auto total = [&](const char *name, const QString &caption) {
        auto *value = new QLabel(totals);
        value->setObjectName(QLatin1String(name));
        value->setMinimumWidth(110);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        totalsLayout->addWidget(new QLabel(caption, totals), 0, column, Qt::AlignRight);
        totalsLayout->addWidget(value, 0, column + 1);
        column += 2;
        return value;
    };
    // lblTotalCardCount shows totals.money, and lblTotalAddCardCount shows the uses topped up (see
    // showTotals).
    lblTotalCardCount = total("lblTotalCardCount", QStringLiteral("总充次金额："));
    lblTotalAddCardCount = total("lblTotalAddCardCount", QStringLiteral("总充次次数："));
    lblTotalAddCountScore = total("lblTotalAddCountScore", QStringLiteral("总充次积分："));
    lblTotalSaleCount = total("lblTotalSaleCount", QStringLiteral("总消费次数："));

    // 记次明细记录: the rows summed, exported through the grid panel.
    auto *caption = new QLabel(QStringLiteral("记次明细记录"), this);
    caption->setObjectName(QStringLiteral("Panel1"));
    caption->setAlignment(Qt::AlignCenter);
    caption->setFrameShape(QFrame::Panel);
    caption->setFrameShadow(QFrame::Raised);
    caption->setMinimumHeight(24);
    m_panel = new GridPanel(ctx, this);
    // Only the grid and its export button of the panel are used; the navigator is hidden.
    m_panel->navigator()->hide();
    DBGrid1 = m_panel->grid();
    BitBtn1 = m_panel->exportButton();
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setText(QStringLiteral("导出EXCEL"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(criteriaGroup);
    layout->addWidget(totals);
    layout->addWidget(caption);
    layout->addWidget(m_panel, 1);
    setFixedSize(ScreenFitted(this, QSize(1180, 680)));

    setTabOrder(BeginDate, EndDate);
    setTabOrder(EndDate, cbService);
    setTabOrder(cbService, cbSalePerson);
    setTabOrder(cbSalePerson, cbStore);
    setTabOrder(cbStore, cbAdmin);
    setTabOrder(cbAdmin, rbAddCardCount);
    setTabOrder(rbAddCardCount, rbCardSaleCount);
    setTabOrder(rbCardSaleCount, btnStatics);
    setTabOrder(btnStatics, btnClose);
    setTabOrder(btnClose, DBGrid1);
    setTabOrder(DBGrid1, BitBtn1);

    // 统计 reaches this window once the bar has read the days.
    connect(Criteria, &CriteriaBar::queryRequested, this, &TFrmCardCountStatics::btnStaticsClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
    // BitBtn1 is the grid panel's export: it writes the rows of the grid
    // (BitBtn1Click).
    connect(&m_ctx.notices, &ChangeNotices::countCardsChanged, this,
            &TFrmCardCountStatics::countCardsChanged);
}

void TFrmCardCountStatics::setVisible(bool visible)
{
    // Store names are reloaded only on the hidden-to-visible change, and before
    // QDialog::setVisible. Repeated show() calls on a visible window do not reload them.
    if (visible && !isVisible())
        Criteria->setNames(CriteriaBar::Shop,
                           CountStatistics::StoreNames(m_ctx.session.login.MyDianMianID));
    QDialog::setVisible(visible);
}

void TFrmCardCountStatics::showEvent(QShowEvent *event)
{
    // The criteria bar has read its lists again by now (children are shown
    // before their window).
    QDialog::showEvent(event);
    // Spontaneous shows, such as restoring from minimised, keep the last counts on screen.
    if (event->spontaneous())
        return;
    CenterOnScreen(this);
    FormShow();
}

void TFrmCardCountStatics::FormShow()
{
    // Both ends of the range start at today, read from the context's clock.
    const QDate today = m_ctx.clock.today();
    Criteria->setRange(today, today);
    rbAddCardCount->setChecked(true);
    showTotals(CountStatistics::Totals::Initial());
    // Clearing m_computed stops countCardsChanged from recounting until the next successful 统计.
    m_computed.reset();
    m_panel->setColumnWidths(CountStatistics::Widths(Mode::TopUps));
    m_panel->setSource(CountStatistics::EmptyRows());

    // 全部 and the shown items, by id.
    Guarded(m_ctx.prompter, [&] {
        FillComboBox(cbService, m_ctx.db, CountStatistics::ItemNames());
        // 全部 goes first, ahead of the items. If the fill throws, the rest of the lambda is
        // skipped; the list can then be empty, and the check below adds 全部 alone.
        cbService->insertItem(0, AllChoice);
    });
    if (cbService->count() == 0)
        cbService->addItem(AllChoice);
    // Every list starts on its first entry.
    for (QComboBox *box : {cbService, cbSalePerson, cbStore, cbAdmin})
        box->setCurrentIndex(0);
    // The operator's store (or every shown store) must be on file.
    if (cbStore->count() <= 1) {
        m_ctx.prompter.information(CountStatistics::NoStoreMessage());
        cbStore->setCurrentIndex(-1);
    }
    BeginDate->setFocus();
}

CountStatistics::Criteria TFrmCardCountStatics::criteria() const
{
    // Read from the widgets at call time, so a recount through compute(*m_computed) does not
    // depend on later edits.
    CountStatistics::Criteria c;
    c.startDay = BeginDate->date();
    c.endDay = EndDate->date();
    c.serviceId = ChosenIdOrAll(cbService);
    c.salesPersonId = ChosenIdOrAll(cbSalePerson);
    c.storeId = ChosenIdOrAll(cbStore);
    c.operatorId = ChosenIdOrAll(cbAdmin);
    return c;
}

void TFrmCardCountStatics::btnStaticsClick()
{
    // Totals are reset first, so a refused or failed count shows the initial totals rather than
    // the last run's.
    showTotals(CountStatistics::Totals::Initial());
    const CountStatistics::Criteria chosen = criteria();
    if (const Check refusal = chosen.check()) {
        ShowRefusal(m_ctx.prompter, this, *refusal);
        return;
    }
    compute(chosen, rbAddCardCount->isChecked() ? Mode::TopUps : Mode::Consumptions);
}

void TFrmCardCountStatics::compute(const CountStatistics::Criteria &chosen, Mode mode)
{
    const BusyCursor busy;
    CountStatistics::Totals totals;
    // If Compute fails, the grid and the remembered criteria stay as they were, and only the reset
    // totals show.
    if (!Guarded(m_ctx.prompter,
                 [&] { totals = CountStatistics::Compute(m_ctx.db, chosen, mode); }))
        return;
    showTotals(totals);
    m_panel->setColumnWidths(CountStatistics::Widths(mode));
    // When the rows fail to load, the new totals stay on show but the criteria are not remembered.
    // The next change notice then recounts the earlier choices, if there were any.
    if (!m_panel->setSource(CountStatistics::Rows(chosen, mode)))
        return;
    m_computed = chosen;
    m_computedMode = mode;
}

void TFrmCardCountStatics::showTotals(const CountStatistics::Totals &totals)
{
    lblTotalCardCount->setText(totals.money);
    lblTotalAddCardCount->setText(totals.topUpUses);
    lblTotalAddCountScore->setText(totals.topUpPoints);
    lblTotalSaleCount->setText(totals.consumedUses);
}

void TFrmCardCountStatics::BitBtn1Click()
{
    m_panel->exportRows();
}

void TFrmCardCountStatics::countCardsChanged()
{
    // What is shown is counted again for the same choices.
    if (isVisible() && m_computed)
        compute(*m_computed, m_computedMode);
}

void TFrmCardCountStatics::keyPressEvent(QKeyEvent *event)
{
    if (!IsEnterKey(event)) {
        QDialog::keyPressEvent(event);
        return;
    }
    // Enter presses the focused button; in the criteria it counts.
    QWidget *focus = focusWidget();
    // An Enter on a focused button presses that button.
    if (qobject_cast<QPushButton *>(focus)) {
        PressFocusedButton(this, event);
        return;
    }
    // The key is accepted in every other case, so Enter in the grid or on the export row does
    // nothing instead of reaching the dialog's default button.
    event->accept();
    if (focus && (Criteria->isAncestorOf(focus) || focus == cbService || focus == rbAddCardCount ||
                  focus == rbCardSaleCount))
        btnStatics->click();
}
