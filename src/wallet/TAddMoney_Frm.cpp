/*
 * Runs the recharge dialog. A card lookup (BtnCardClick) fills the member panel, keeps the member
 * in m_member and narrows the history grid to that card. BtnOkClick then reads the amount and
 * store through Recharge::CheckEntry, asks for the withdrawal and large-amount confirmations, and
 * runs the Recharge through Perform, reacting to a refusal according to the box it names.
 * ClearStatus returns the window to card entry with the full history. The amount box is guarded
 * three ways: the event filter drops keys, amountEdited clears any other text IsAmountText
 * rejects, and a deferred length check runs when focus leaves.
 */
#include "wallet/TAddMoney_Frm.h"

#include "data/Lookups.h"
#include "data/TextRules.h"
#include "export/ExcelExport.h"
#include "members/MemberPanelWidget.h"
#include "members/OperationSlipPrint.h"
#include "wallet/Recharge.h"
#include "widgets/DataGridWidget.h"
#include "widgets/FormWidget.h"
#include "widgets/LargeAmount.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace
{

// The date column is the wide one.
const QList<int> HistoryWidths = {80, 80, 80, 80, 80, 80, 120, 80, 80};

// The twelve member fields shown in the panel, each with its box name, caption, member field and
// grid row and column.
QList<MemberPanelField> RechargeFields()
{
    using F = MemberField;
    return {
        {QStringLiteral("edt_Card"), QStringLiteral("卡号"), F::Card, 0, 0},
        {QStringLiteral("edt_UserName"), QStringLiteral("姓名"), F::Name, 0, 1},
        {QStringLiteral("edt_Gender"), QStringLiteral("性别"), F::Sex, 0, 2},
        {QStringLiteral("edt_Birthday"), QStringLiteral("录入日期"), F::InputDate, 1, 0},
        {QStringLiteral("edt_Score"), QStringLiteral("积分"), F::WholePoints, 1, 1},
        {QStringLiteral("edt_CardMoney"), QStringLiteral("储值金额"), F::Balance, 1, 2},
        {QStringLiteral("edt_ConsumeMoney"), QStringLiteral("消费金额"), F::Spending, 2, 0},
        {QStringLiteral("edt_xueli"), QStringLiteral("学历"), F::Wenhua, 2, 1},
        {QStringLiteral("edt_tel"), QStringLiteral("电话"), F::Tel, 2, 2},
        {QStringLiteral("edt_mobi"), QStringLiteral("手机"), F::Mobi, 3, 0},
        {QStringLiteral("edt_address"), QStringLiteral("地址"), F::Address, 3, 1, 3},
        {QStringLiteral("edt_memo"), QStringLiteral("备注"), F::Other, 4, 0, 5},
    };
}

} // namespace

// The dialog stays above other windows and has a fixed size.
TAddMoney_Frm::TAddMoney_Frm(AppContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_ctx(ctx)
{
    setObjectName(QStringLiteral("TAddMoney_Frm"));
    setWindowTitle(QStringLiteral("充值单"));

    auto *billCaption = new QLabel(QStringLiteral("单据号："), this);
    lbl_BillNo = new QLabel(this);
    lbl_BillNo->setObjectName(QStringLiteral("lbl_BillNo"));
    lbl_BillNo->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    lbl_BillNo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *billRow = new QHBoxLayout;
    billRow->addStretch();
    billRow->addWidget(billCaption);
    billRow->addWidget(lbl_BillNo);

    // 刷卡区: card, amount, store and the two buttons.
    auto *cardGroup = new QGroupBox(QStringLiteral(" 刷卡区 "), this);
    cardGroup->setObjectName(QStringLiteral("GroupBox1"));
    edt_CardNo = new QLineEdit(cardGroup);
    edt_CardNo->setObjectName(QStringLiteral("edt_CardNo"));
    edt_CardNo->setToolTip(QStringLiteral("输入完毕后,直接回车即可继续操作。"));
    BtnCard = MakeButton(cardGroup, "BtnCard", QStringLiteral(" 刷 卡"));
    edt_AddMoney = new QLineEdit(cardGroup);
    edt_AddMoney->setObjectName(QStringLiteral("edt_AddMoney"));
    // Matching the box's limit to MaxAmountLength keeps typed and pasted text to nine characters.
    edt_AddMoney->setMaxLength(Recharge::MaxAmountLength);
    cbStore = new QComboBox(cardGroup);
    cbStore->setObjectName(QStringLiteral("cbStore"));
    // Not editable: a store can only be picked from the list LoadStores fills.
    cbStore->setEditable(false);
    BtnOk = MakeButton(cardGroup, "BtnOk", QStringLiteral(" 确认(&O)"));
    BtnCancel = MakeButton(cardGroup, "BtnCancel", QStringLiteral(" 取消(&C)"));

    auto *cardForm = new QGridLayout(cardGroup);
    cardForm->setVerticalSpacing(10);
    const auto caption = [&](const QString &text, QWidget *buddy, int row) {
        auto *label = new QLabel(text, cardGroup);
        label->setBuddy(buddy);
        cardForm->addWidget(label, row, 0, Qt::AlignRight);
    };
    caption(QStringLiteral("卡    号"), edt_CardNo, 0);
    cardForm->addWidget(edt_CardNo, 0, 1);
    cardForm->addWidget(BtnCard, 0, 2);
    caption(QStringLiteral("充值金额"), edt_AddMoney, 1);
    cardForm->addWidget(edt_AddMoney, 1, 1, 1, 2);
    caption(QStringLiteral("店    名"), cbStore, 2);
    cardForm->addWidget(cbStore, 2, 1, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    cardForm->addLayout(buttons, 3, 0, 1, 3);
    // The empty stretching row keeps the form's rows packed at the top of the group.
    cardForm->setRowStretch(4, 1);
    cardGroup->setFixedWidth(290);

    // 基本信息: the member found.
    MemberInfo = new MemberPanel(RechargeFields(), this, MemberPanel::Style::Boxes,
                                 QStringLiteral(" 基本信息 "));

    // 数据浏览区: the history.
    auto *gridGroup = new QGroupBox(QStringLiteral(" 数据浏览区 "), this);
    gridGroup->setObjectName(QStringLiteral("GroupBox3"));
    DBGrid1 = new DataGridWidget(gridGroup);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    auto *gridLayout = new QVBoxLayout(gridGroup);
    gridLayout->setContentsMargins(4, 4, 4, 4);
    gridLayout->addWidget(DBGrid1);

    btnExcel = MakeButton(this, "btnExcel", QStringLiteral("导出Excel"));
    btnReprint = MakeReprintButton(this);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnReprint);
    bottom->addWidget(btnExcel);

    auto *top = new QHBoxLayout;
    top->addWidget(cardGroup);
    top->addWidget(MemberInfo, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(billRow);
    layout->addLayout(top);
    layout->addWidget(gridGroup, 1);
    layout->addLayout(bottom);
    setFixedSize(860, 640);

    // The tab order follows the recharge: card, lookup, amount, store, confirm, cancel.
    setTabOrder(edt_CardNo, BtnCard);
    setTabOrder(BtnCard, edt_AddMoney);
    setTabOrder(edt_AddMoney, cbStore);
    setTabOrder(cbStore, BtnOk);
    setTabOrder(BtnOk, BtnCancel);

    // The filter turns Enter into the lookup or the confirmation, drops keys in the amount box and
    // watches the amount box's focus loss.
    edt_CardNo->installEventFilter(this);
    edt_AddMoney->installEventFilter(this);
    connect(BtnCard, &QPushButton::clicked, this, &TAddMoney_Frm::BtnCardClick);
    connect(BtnOk, &QPushButton::clicked, this, &TAddMoney_Frm::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TAddMoney_Frm::BtnCancelClick);
    connect(btnExcel, &QPushButton::clicked, this, &TAddMoney_Frm::btnExcelClick);
    connect(btnReprint, &QPushButton::clicked, this, &TAddMoney_Frm::btnReprintClick);
    // textEdited fires only for user edits, so the clear() calls in ClearStatus and BtnCardClick
    // do not reach amountEdited.
    connect(edt_AddMoney, &QLineEdit::textEdited, this, &TAddMoney_Frm::amountEdited);
}

void TAddMoney_Frm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events, such as restoring the window, skip the reset, so a half-finished
    // recharge survives them.
    if (event->spontaneous())
        return;
    CenterOnScreen(this);
    FormShow();
}

void TAddMoney_Frm::FormShow()
{
    NewBillNo();
    LoadStores();
    OpenHistory();
    ClearStatus();
    edt_AddMoney->setEnabled(false);
}

void TAddMoney_Frm::NewBillNo()
{
    QString billNo;
    // The label changes only when Guarded reports success; otherwise the previous number stays.
    if (Guarded(m_ctx.prompter,
                [&] { billNo = Recharge::NextBillNo(m_ctx.db, m_ctx.clock.today()); }))
        lbl_BillNo->setText(billNo);
}

void TAddMoney_Frm::LoadStores()
{
    cbStore->clear();
    const bool read = Guarded(m_ctx.prompter, [&] {
        // The list holds the stores ShownStores gives for the operator's MyDianMianID.
        FillComboBox(cbStore, m_ctx.db, ShownStores(m_ctx.session.login.MyDianMianID));
    });
    if (!read)
        return;
    // An empty list leaves currentIndex at -1, so BtnOkClick sets no store and CheckEntry refuses
    // any typed amount with 请指定门店.
    if (cbStore->count() == 0)
        m_ctx.prompter.information(QStringLiteral("数据库中没有找到本店的资料，请与管理员联系。"));
    else
        cbStore->setCurrentIndex(0);
}

void TAddMoney_Frm::showHistory(const QuerySource &source)
{
    // The column widths are applied even when setting the source failed.
    Guarded(m_ctx.prompter, [&] { DBGrid1->setSource(m_ctx.db, source); });
    ShowGrid();
}

void TAddMoney_Frm::OpenHistory()
{
    showHistory(Recharge::History());
}

void TAddMoney_Frm::ShowGrid()
{
    // Titles centred (the grid's own heading), cells left-aligned.
    DBGrid1->setColumnWidths(HistoryWidths);
}

void TAddMoney_Frm::ClearStatus()
{
    // Forgets the member, shows the full history again and returns the focus to the card box;
    // BtnOk and BtnCancel are left as they are.
    m_member.reset();
    MemberInfo->Clear();
    OpenHistory();
    edt_CardNo->clear();
    edt_AddMoney->clear();
    edt_CardNo->setEnabled(true);
    BtnCard->setEnabled(true);
    edt_AddMoney->setEnabled(false);
    edt_CardNo->setFocus();
}

void TAddMoney_Frm::BtnCardClick()
{
    FoundMember found;
    if (!Guarded(m_ctx.prompter, [&] {
            found = FindMemberByCard(m_ctx.db, edt_CardNo->text(), Recharge::CardLookup());
        }))
        return;
    // An empty card only shows its message; the window keeps the member and entries it already
    // shows.
    if (found.card.isEmpty()) {
        m_ctx.prompter.information(found.refusal->message);
        return;
    }
    if (found.member) {
        // The bill number as it stands now, not as the window opened.
        NewBillNo();
        // m_member is the only place BtnOkClick takes the member id from, and it is set only after
        // a successful lookup.
        m_member = found.member;
        edt_CardNo->setEnabled(false);
        edt_AddMoney->setEnabled(true);
        // The buttons may have been disabled by a failed lookup, so both are enabled and shown
        // again.
        for (QPushButton *b : {BtnOk, BtnCancel}) {
            b->setEnabled(true);
            b->setVisible(true);
        }
        MemberInfo->ShowMember(*found.member);
        // The grid shows just this card's recharges until ClearStatus reopens the full history.
        showHistory(Recharge::CardHistory(found.card));
        edt_AddMoney->clear();
        edt_AddMoney->setFocus();
        return;
    }
    // No such card, a replaced card, or one held by two members: nobody is
    // recharged. A member shown before is forgotten with it.
    m_member.reset();
    // The panel is cleared with the member, so the window never shows a member it would not
    // recharge.
    MemberInfo->Clear();
    m_ctx.prompter.information(found.refusal->message);
    edt_CardNo->setEnabled(true);
    edt_CardNo->clear();
    edt_CardNo->setFocus();
    edt_AddMoney->setEnabled(false);
    // The buttons stay disabled until a member is found or amountEdited enables them.
    BtnOk->setEnabled(false);
    BtnCancel->setEnabled(false);
    ShowGrid();
}

void TAddMoney_Frm::BtnOkClick()
{
    RechargeTexts typed;
    // Without a member the id is 0, which CheckEntry refuses first, with the focus on the card
    // box.
    typed.memberId = m_member ? m_member->id : 0;
    // An index of -1 means the list is empty; storeId then stays unset.
    if (cbStore->currentIndex() >= 0)
        typed.storeId = cbStore->currentData().toLongLong();
    typed.amount = edt_AddMoney->text();
    const RechargeAmount read = Recharge::CheckEntry(typed);
    if (read.refusal) {
        ShowRefusal(m_ctx.prompter, this, *read.refusal);
        return;
    }
    // CheckEntry returns an amount whenever it returns no refusal.
    const Money amount = *read.amount;
    // A negative amount is a withdrawal: declining the question abandons the recharge and keeps
    // the entries.
    if (amount.isNegative() &&
        !m_ctx.prompter.confirm(Recharge::WithdrawalQuestion(), Prompter::MemberSoftwareTitle))
        return;
    // The large-amount confirmation can also stop the recharge, keeping the entries.
    if (!LargeAmount::Confirm(m_ctx, edt_AddMoney, amount))
        return;

    RechargeRequest request;
    request.memberId = typed.memberId;
    // Set here: CheckEntry refuses a non-empty amount without a store, and ParseAmount refuses an
    // empty one.
    request.storeId = *typed.storeId;
    request.amount = amount;
    // The operator's name is trimmed before it is stored as FMaker.
    request.maker = m_ctx.session.login.MyAdminName.trimmed();
    request.adminId = m_ctx.session.login.MyAdminID;
    request.now = m_ctx.clock.now();
    RechargeResult result;
    // A failing write is shown and undone as a whole; the entries stay.
    if (!Guarded(m_ctx.prompter,
                 [&] { result = Perform(m_ctx.notices, Recharge(m_ctx.db), request); }))
        return;
    if (result.refusal) {
        // The refusal's focus names a box. A vanished member restarts at the card and a missing
        // store reloads the list; any other refusal is shown on its box.
        const QString focus = result.refusal->focus;
        if (focus == edt_CardNo->objectName()) {
            // The member is gone: the window starts over with a card.
            m_ctx.prompter.information(result.refusal->message);
            ClearStatus();
        } else if (focus == cbStore->objectName()) {
            m_ctx.prompter.information(result.refusal->message);
            LoadStores();
            cbStore->setFocus();
        } else {
            ShowRefusal(m_ctx.prompter, this, *result.refusal);
        }
        return;
    }
    // The refresh keeps the grid's current source, the card's history.
    Guarded(m_ctx.prompter, [&] { DBGrid1->refresh(m_ctx.db); });
    ShowGrid();
    // What was stored, which another till may have moved on from what
    // this window showed: the bill number and the balance of the record.
    m_ctx.prompter.information(Recharge::DoneMessage(result));
    // The slip is printed from the stored result, with its bill number and balances.
    PrintOperationSlip(m_ctx, result);
    // The record just written raises the count, so the next bill number is fetched before the
    // reset.
    NewBillNo();
    ClearStatus();
}

// Cancelling resets the window to card entry and then closes it.
void TAddMoney_Frm::BtnCancelClick()
{
    edt_CardNo->clear();
    edt_CardNo->setEnabled(true);
    edt_CardNo->setFocus();
    edt_AddMoney->clear();
    ClearStatus();
    close();
}

void TAddMoney_Frm::btnReprintClick()
{
    // Reprints the recharge chosen in the grid.
    ReprintChosenRecharge(m_ctx, *DBGrid1);
}

void TAddMoney_Frm::btnExcelClick()
{
    // Exports whatever query the grid currently shows, the full history or one card's.
    ExportDataSetToExcel(m_ctx, DBGrid1->source());
}

void TAddMoney_Frm::amountEdited(const QString &text)
{
    // Keys are filtered as they come; what arrives otherwise (pasted,
    // dropped, an input method's text) and is no amount is thrown away.
    if (!Recharge::IsAmountText(text)) {
        edt_AddMoney->clear();
        edt_AddMoney->setFocus();
        return;
    }
    // Any accepted edit enables both buttons, including one that empties the box.
    BtnOk->setEnabled(true);
    BtnCancel->setEnabled(true);
}

void TAddMoney_Frm::edt_AddMoneyExit()
{
    // A focus loss while the window is hidden or the box disabled is not checked.
    if (!isVisible() || !edt_AddMoney->isEnabled())
        return;
    // Confirming checks the length itself, and cancelling throws the
    // amount away: leaving for those two buttons is no exit to check.
    const QWidget *next = QApplication::focusWidget();
    if (next == BtnOk || next == BtnCancel)
        return;
    if (edt_AddMoney->text().trimmed().size() > Recharge::MaxAmountLength)
        ShowRefusal(
            m_ctx.prompter, this,
            Refusal{QStringLiteral("充值金额长度不能超过9位!"), edt_AddMoney->objectName()});
}

bool TAddMoney_Frm::eventFilter(QObject *watched, QEvent *event)
{
    // Only the two boxes are handled here; other objects go straight to QDialog.
    if (watched != edt_CardNo && watched != edt_AddMoney)
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (IsEnterKey(key)) {
            // Enter in the card box looks the card up; in the amount box it confirms.
            (watched == edt_CardNo ? BtnCard : BtnOk)->click();
            return true;
        }
        if (watched == edt_AddMoney) {
            // Digits, '-', one '.', Backspace; every other key is discarded.
            // Shortcuts (Ctrl+V) pass: what they bring is checked as edited.
            const QString typed = key->text();
            // With Ctrl, Alt or Meta held the key is a shortcut and passes; what it pastes is
            // checked by amountEdited.
            const bool shortcut =
                key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
            // Only single printable characters are judged, and '-' always passes. AcceptsAmountKey
            // judges the character against the current text, and a rejected key is swallowed.
            // Backspace and arrows carry no printable text and go through.
            if (!shortcut && typed.size() == 1 && typed.at(0).isPrint() &&
                typed.at(0) != QLatin1Char('-') &&
                !AcceptsAmountKey(edt_AddMoney->text(), typed.at(0)))
                return true;
        }
    } else if (watched == edt_AddMoney && event->type() == QEvent::FocusOut) {
        // Losing focus to another window or to a popup, such as the store list, is not an exit
        // from the box.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            isVisible()) {
            // The check runs once the focus has settled: its message and
            // its return of the focus must not happen inside the change.
            QTimer::singleShot(0, this, [this] { edt_AddMoneyExit(); });
        }
    }
    // Keys that were not swallowed still reach the box itself.
    return QDialog::eventFilter(watched, event);
}

void TAddMoney_Frm::keyPressEvent(QKeyEvent *event)
{
    // Enter belongs to the boxes' own handling and to the focused button.
    if (PressFocusedButton(this, event))
        return;
    QDialog::keyPressEvent(event);
}
