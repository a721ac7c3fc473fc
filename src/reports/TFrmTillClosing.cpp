/*
 * Builds the closing dialog and drives it. Each time the dialog is shown, it sets the range from
 * the last stored closing up to now, counts that range's figures into m_figures and lists the past
 * closings. Every figure label, the expected cash and the difference are drawn from m_figures
 * together with what is typed in the float and counted boxes. A failed count leaves m_figures
 * empty, so these show dashes. Changing the kind, pressing 统计 or finishing a closing counts again.
 * Pressing 交班 reads the boxes through CheckEntry, asks for confirmation, hands a
 * TillClosingRequest to Perform, prints the stored closing's slip and starts the next range.
 */
#include "reports/TFrmTillClosing.h"

#include "data/ReportCriteria.h"
#include "data/TextRules.h"
#include "printing/Slip.h"
#include "widgets/DataGridWidget.h"
#include "widgets/FormWidget.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

// Round-trips the time through the stamp text, so the result holds only what StampFormat writes.
// The range boxes then show and send the same value a stored stamp can hold.
QDateTime ToTheSecond(const QDateTime &at)
{
    return StampTime(StampText(at));
}

// Each range box uses the stamp format and is limited to the report days, from the start of
// FirstReportDay to the last second of LastReportDay.
QDateTimeEdit *MakeStampEdit(QWidget *parent, const char *name)
{
    auto *edit = new QDateTimeEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setDisplayFormat(StampFormat);
    edit->setCalendarPopup(true);
    edit->setMinimumDateTime(QDateTime(FirstReportDay, QTime(0, 0)));
    edit->setMaximumDateTime(QDateTime(LastReportDay, QTime(23, 59, 59)));
    return edit;
}

// A sunken, right-aligned amount panel that starts at 0.00 until showFigures or showCash writes an
// amount or a dash.
QLabel *MakeFigure(QWidget *parent, const char *name)
{
    auto *label = new QLabel(QStringLiteral("0.00"), parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(100);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    return label;
}

} // namespace

TFrmTillClosing::TFrmTillClosing(AppContext &ctx, const QString &tillName, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), m_till(tillName)
{
    setObjectName(QStringLiteral("TFrmTillClosing"));
    setWindowTitle(QStringLiteral("交班"));
    auto *root = new QVBoxLayout(this);

    auto *rangeGroup = new QGroupBox(QStringLiteral("交班范围"), this);
    auto *range = new QGridLayout(rangeGroup);
    lblTill = new QLabel(m_till, rangeGroup);
    lblTill->setObjectName(QStringLiteral("lblTill"));
    // The operator shown is the login's name with the blanks around it trimmed, the same name the
    // redemption figures match against.
    lblOperator = new QLabel(m_ctx.session.login.MyAdminName.trimmed(), rangeGroup);
    lblOperator->setObjectName(QStringLiteral("lblOperator"));
    cbKind = new QComboBox(rangeGroup);
    cbKind->setObjectName(QStringLiteral("cbKind"));
    cbKind->addItem(ClosingKindText(ClosingKind::Shift));
    // Only an administrator gets the second item, 日结. kind() maps index 1 to Day, so the order of
    // the items matters.
    if (m_ctx.session.login.isAdministrator())
        cbKind->addItem(ClosingKindText(ClosingKind::Day));
    // With a single item the box is disabled, so a non-administrator can only close his own shift.
    cbKind->setEnabled(cbKind->count() > 1);
    dtpFrom = MakeStampEdit(rangeGroup, "dtpFrom");
    dtpTo = MakeStampEdit(rangeGroup, "dtpTo");
    btnQuery = MakeButton(rangeGroup, "btnQuery", QStringLiteral("统计"));
    range->addWidget(MakeCaption(QStringLiteral("收银台："), lblTill, rangeGroup), 0, 0);
    range->addWidget(lblTill, 0, 1);
    range->addWidget(MakeCaption(QStringLiteral("操作员："), lblOperator, rangeGroup), 0, 2);
    range->addWidget(lblOperator, 0, 3);
    range->addWidget(MakeCaption(QStringLiteral("类别："), cbKind, rangeGroup), 0, 4);
    range->addWidget(cbKind, 0, 5);
    range->addWidget(MakeCaption(QStringLiteral("开始时间："), dtpFrom, rangeGroup), 1, 0);
    range->addWidget(dtpFrom, 1, 1);
    range->addWidget(MakeCaption(QStringLiteral("结束时间："), dtpTo, rangeGroup), 1, 2);
    range->addWidget(dtpTo, 1, 3);
    range->addWidget(btnQuery, 1, 5);
    root->addWidget(rangeGroup);

    auto *figuresGroup = new QGroupBox(QStringLiteral("本班收支"), this);
    auto *grid = new QGridLayout(figuresGroup);
    const struct {
        QLabel **label;
        const char *name;
        const char *caption;
    } figures[] = {
        {&lblSalesCash, "lblSalesCash", "销售现金："},
        {&lblSalesCard, "lblSalesCard", "销售储值："},
        {&lblRetailCash, "lblRetailCash", "其中零售现金："},
        {&lblRetailCard, "lblRetailCard", "其中零售储值："},
        {&lblRefundCash, "lblRefundCash", "退货退现金："},
        {&lblRefundCard, "lblRefundCard", "退货退储值："},
        {&lblRecharged, "lblRecharged", "充值："},
        {&lblWithdrawn, "lblWithdrawn", "提现："},
        {&lblCountMoney, "lblCountMoney", "计次充值："},
        {&lblRedemptionCash, "lblRedemptionCash", "兑分加现金："},
        {&lblCashIn, "lblCashIn", "现金收入合计："},
        {&lblCashOut, "lblCashOut", "现金支出合计："},
    };
    // Three figures per row: figure n goes to row n/3, with its caption in column 2*(n%3) and the
    // label beside it. For example, the fifth (at = 4) lands in row 1, columns 2 and 3, and the
    // twelve figures fill four rows.
    int at = 0;
    for (const auto &f : figures) {
        *f.label = MakeFigure(figuresGroup, f.name);
        grid->addWidget(MakeCaption(QString::fromUtf8(f.caption), *f.label, figuresGroup), at / 3,
                        (at % 3) * 2);
        grid->addWidget(*f.label, at / 3, (at % 3) * 2 + 1);
        ++at;
    }
    root->addWidget(figuresGroup);

    auto *cashGroup = new QGroupBox(QStringLiteral("钱箱"), this);
    auto *cash = new QGridLayout(cashGroup);
    // The amount boxes and the remark get the same length limits that CheckEntry checks again when
    // 交班 is pressed.
    edt_Float = MakeLineEdit(cashGroup, "edt_Float", TillClosing::MaxAmountLength);
    edt_Counted = MakeLineEdit(cashGroup, "edt_Counted", TillClosing::MaxAmountLength);
    edt_Remark = MakeLineEdit(cashGroup, "edt_Remark", TillClosing::MaxRemark);
    lblExpected = MakeFigure(cashGroup, "lblExpected");
    lblDifference = MakeFigure(cashGroup, "lblDifference");
    cash->addWidget(MakeCaption(QStringLiteral("备用金："), edt_Float, cashGroup), 0, 0);
    cash->addWidget(edt_Float, 0, 1);
    cash->addWidget(MakeCaption(QStringLiteral("应有现金："), lblExpected, cashGroup), 0, 2);
    cash->addWidget(lblExpected, 0, 3);
    cash->addWidget(MakeCaption(QStringLiteral("实点现金："), edt_Counted, cashGroup), 1, 0);
    cash->addWidget(edt_Counted, 1, 1);
    cash->addWidget(MakeCaption(QStringLiteral("差额："), lblDifference, cashGroup), 1, 2);
    cash->addWidget(lblDifference, 1, 3);
    cash->addWidget(MakeCaption(QStringLiteral("备注："), edt_Remark, cashGroup), 2, 0);
    // The remark spans the three columns to its right, under both figure columns.
    cash->addWidget(edt_Remark, 2, 1, 1, 3);
    root->addWidget(cashGroup);

    auto *buttons = new QHBoxLayout;
    BtnOk = MakeButton(this, "BtnOk", QStringLiteral("交班"));
    BtnCancel = MakeButton(this, "BtnCancel", QStringLiteral("关闭"));
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    root->addLayout(buttons);

    auto *pastGroup = new QGroupBox(QStringLiteral("交班记录"), this);
    auto *past = new QVBoxLayout(pastGroup);
    DBGrid1 = MakeGrid(pastGroup, "DBGrid1");
    DBGrid1->setMinimumHeight(160);
    btnReprint = MakeButton(pastGroup, "btnReprint", QStringLiteral("补打"));
    past->addWidget(DBGrid1);
    auto *pastButtons = new QHBoxLayout;
    pastButtons->addStretch();
    pastButtons->addWidget(btnReprint);
    past->addLayout(pastButtons);
    // The stretch factor 1 lets the past closings' group take any extra height, so the grid grows
    // with the dialog.
    root->addWidget(pastGroup, 1);

    // The filter handles Enter moving between these boxes and drops keys that would not form an
    // amount.
    for (QLineEdit *box : {edt_Float, edt_Counted, edt_Remark})
        box->installEventFilter(this);
    // A change of kind relabels the dialog and restarts the range, because a day closing starts
    // after the shop's last day closing, not the operator's last shift.
    connect(cbKind, &QComboBox::currentIndexChanged, this, [this] { kindChanged(); });
    connect(btnQuery, &QPushButton::clicked, this, [this] {
        // 统计 keeps the start as chosen but moves the end to this second before counting, so the
        // figures reach up to now.
        dtpTo->setDateTime(ToTheSecond(m_ctx.clock.now()));
        CountFigures();
    });
    // Typing only redraws the expected cash and the difference from the figures already counted;
    // the database is not read again.
    connect(edt_Float, &QLineEdit::textChanged, this, [this] { showCash(); });
    connect(edt_Counted, &QLineEdit::textChanged, this, [this] { showCash(); });
    connect(BtnOk, &QPushButton::clicked, this, &TFrmTillClosing::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnReprint, &QPushButton::clicked, this, &TFrmTillClosing::btnReprintClick);
    resize(760, 640);
}

// Index 1 exists only for an administrator, so anyone else always gets Shift.
ClosingKind TFrmTillClosing::kind() const
{
    return cbKind->currentIndex() == 1 ? ClosingKind::Day : ClosingKind::Shift;
}

// FormShow runs on every show, so a dialog shown again starts from a fresh range and a fresh list.
void TFrmTillClosing::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFrmTillClosing::FormShow()
{
    startRange();
    showPast();
    // Focus goes to the counted cash, the box an operator usually fills; the float keeps what was
    // typed before.
    edt_Counted->setFocus();
}

void TFrmTillClosing::kindChanged()
{
    const QString text = ClosingKindText(kind());
    BtnOk->setText(text);
    setWindowTitle(text);
    startRange();
}

// The start defaults to midnight of today and stays there if NextFrom fails under Guarded. For
// example, with a shift closed at 14:30:00 and the clock at 18:05:12, the range becomes 14:30:00
// to 18:05:12.
void TFrmTillClosing::startRange()
{
    const QDateTime now = ToTheSecond(m_ctx.clock.now());
    QDateTime from = QDateTime(now.date(), QTime(0, 0));
    Guarded(m_ctx.prompter, [&] {
        from = TillClosing::NextFrom(m_ctx.db, kind(), m_ctx.session.login.MyAdminID, now);
    });
    dtpFrom->setDateTime(from);
    dtpTo->setDateTime(now);
    CountFigures();
}

// The figures are reset first, so a count that fails shows dashes instead of the previous range's
// figures.
void TFrmTillClosing::CountFigures()
{
    m_figures.reset();
    Guarded(m_ctx.prompter, [&] {
        m_figures = TillClosing::Figures(m_ctx.db, kind(), m_ctx.session.login.MyAdminID,
                                         m_ctx.session.login.MyAdminName, dtpFrom->dateTime(),
                                         dtpTo->dateTime());
    });
    showFigures();
}

void TFrmTillClosing::showFigures()
{
    // The default figures serve only to have amounts to pair with the labels; when m_figures is
    // empty, every label shows a dash.
    const ClosingFigures f = m_figures.value_or(ClosingFigures());
    const QList<QPair<QLabel *, Money>> shown = {
        {lblSalesCash, f.salesCash},       {lblSalesCard, f.salesStoredValue},
        {lblRetailCash, f.retailCash},     {lblRetailCard, f.retailStoredValue},
        {lblRefundCash, f.refundCash},     {lblRefundCard, f.refundStoredValue},
        {lblRecharged, f.recharged},       {lblWithdrawn, f.withdrawn},
        {lblCountMoney, f.countCardMoney}, {lblRedemptionCash, f.redemptionCash},
        {lblCashIn, f.cashIn()},           {lblCashOut, f.cashOut()},
    };
    for (const auto &[label, amount] : shown)
        label->setText(m_figures ? amount.toString() : QStringLiteral("—"));
    showCash();
}

// The expected cash needs both the counted figures and a float that parses. For example, a float
// of 200, cash in of 1,350.50 and cash out of 80 give an expected 1,470.50; a count of 1,460 then
// shows -10.50 in red.
void TFrmTillClosing::showCash()
{
    // Shown as typed, before anything is stored: an empty box is zero,
    // anything that is no amount leaves the figure open.
    const auto typed = [](const QLineEdit *box) -> std::optional<Money> {
        const QString text = box->text().trimmed();
        if (text.isEmpty())
            return Money();
        return Money::parse(text);
    };
    const std::optional<Money> opening = typed(edt_Float);
    const std::optional<Money> counted = typed(edt_Counted);
    const bool known = m_figures && opening;
    const Money expected = known ? m_figures->expectedCash(*opening) : Money();
    lblExpected->setText(known ? expected.toString() : QStringLiteral("—"));
    // An empty counted box reads as zero above, but it still shows no difference until an amount
    // is actually typed.
    if (!known || !counted || edt_Counted->text().trimmed().isEmpty()) {
        lblDifference->setText(QStringLiteral("—"));
        lblDifference->setStyleSheet(QString());
        return;
    }
    const Money difference = *counted - expected;
    lblDifference->setText(difference.toString());
    // Any nonzero difference, over or short, is shown in red; zero clears the style.
    lblDifference->setStyleSheet(difference.isZero() ? QString()
                                                     : QStringLiteral("color: #c00000;"));
}

// The boxes are read once through CheckEntry, which stops at the first box it refuses. The request
// carries only the range and the amounts, not the figures shown, and the stored closing, figures
// included, comes back in the result.
void TFrmTillClosing::BtnOkClick()
{
    const ClosingEntry entry =
        TillClosing::CheckEntry({edt_Float->text(), edt_Counted->text(), edt_Remark->text()});
    if (entry.refusal) {
        ShowRefusal(m_ctx.prompter, this, *entry.refusal);
        return;
    }
    TillClosingRequest r;
    r.kind = kind();
    r.till = m_till;
    r.adminId = m_ctx.session.login.MyAdminID;
    r.adminName = m_ctx.session.login.MyAdminName;
    r.administrator = m_ctx.session.login.isAdministrator();
    r.from = dtpFrom->dateTime();
    r.to = dtpTo->dateTime();
    r.openingFloat = entry.openingFloat;
    r.counted = entry.counted;
    // The remark goes as typed; line breaks and surrounding blanks are removed when the closing is
    // checked and stored.
    r.remark = edt_Remark->text();
    // The unrounded clock time is sent; Check refuses an end later than it.
    r.now = m_ctx.clock.now();
    const QString kindText = ClosingKindText(r.kind);
    // Answering no leaves the boxes and the range as they were.
    if (!m_ctx.prompter.question(
            QStringLiteral("确定%1吗？\n%2 至 %3")
                .arg(kindText, r.from.toString(StampFormat), r.to.toString(StampFormat))))
        return;
    std::optional<TillClosingResult> done;
    // When Guarded reports a failure, nothing is printed and the dialog keeps its state.
    if (!Guarded(m_ctx.prompter, [&] { done = Perform(m_ctx.notices, TillClosing(m_ctx.db), r); }))
        return;
    // A refusal from the stored-side checks, such as an overlapping closing, is shown the same way
    // as a box's refusal.
    if (done->refusal) {
        ShowRefusal(m_ctx.prompter, this, *done->refusal);
        return;
    }
    const ClosingRecord &c = done->closing;
    // The closing stays stored whatever the printer does.
    PrintSlipNow(m_ctx, TillClosing::SlipOf(c));
    m_ctx.prompter.information(
        QStringLiteral("%1成功！\n应有现金：%2\n实点现金：%3\n差额：%4")
            .arg(kindText, c.expected.toString(), c.counted.toString(), c.difference.toString()));
    // The float is kept for the next closing, while the counted cash and the remark are cleared.
    edt_Counted->clear();
    edt_Remark->clear();
    // startRange now finds the new closing's end as the next start.
    startRange();
    showPast();
}

void TFrmTillClosing::btnReprintClick()
{
    if (!DBGrid1->hasCurrentRow()) {
        m_ctx.prompter.information(QStringLiteral("请先选择要补打的交班记录！"));
        return;
    }
    // 序号 is the alias that TillClosing::Past gives FID, so the grid's column yields the row id.
    const qint64 id = DBGrid1->currentValue(QStringLiteral("序号")).toLongLong();
    std::optional<ClosingRecord> closing;
    if (!Guarded(m_ctx.prompter, [&] { closing = TillClosing::Load(m_ctx.db, id); }))
        return;
    // The row was chosen from the grid but may have been deleted since the list was loaded.
    if (!closing) {
        m_ctx.prompter.information(QStringLiteral("该交班记录已不存在！"));
        return;
    }
    ReprintSlip(m_ctx, TillClosing::SlipOf(*closing));
}

// The column widths are applied even if loading the source failed under Guarded.
void TFrmTillClosing::showPast()
{
    Guarded(m_ctx.prompter, [&] {
        DBGrid1->setSource(m_ctx.db, TillClosing::Past(m_ctx.session.login.MyAdminID,
                                                       m_ctx.session.login.isAdministrator()));
    });
    DBGrid1->setColumnWidths(TillClosing::PastWidths());
}

bool TFrmTillClosing::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    // The cast holds because only KeyPress events get this far.
    auto *key = static_cast<QKeyEvent *>(event);
    if (IsEnterKey(key)) {
        // Enter moves on from the float to the counted cash and the remark,
        // and closes from the remark.
        if (watched == edt_Float)
            edt_Counted->setFocus();
        else if (watched == edt_Counted)
            edt_Remark->setFocus();
        else
            BtnOk->click();
        // Every Enter is consumed, so it never reaches QDialog's default-button handling; from the
        // remark it presses 交班 explicitly.
        return true;
    }
    if (watched == edt_Float || watched == edt_Counted) {
        // Digits, one point and Backspace; shortcuts (Ctrl+V) pass and what
        // they bring is checked when the closing is asked for.
        auto *box = static_cast<QLineEdit *>(watched);
        const QString typed = key->text();
        const bool shortcut =
            key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        // Only single printable characters typed without Ctrl, Alt or Meta are checked. Backspace,
        // Delete and the arrows carry no printable text and pass.
        if (!shortcut && typed.size() == 1 && typed.at(0).isPrint() &&
            !AcceptsAmountKey(box->text(), typed.at(0)))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmTillClosing::keyPressEvent(QKeyEvent *event)
{
    // When PressFocusedButton reports the key as handled, QDialog's own key handling is skipped.
    if (PressFocusedButton(this, event))
        return;
    QDialog::keyPressEvent(event);
}
