/*
 * Builds and runs the member sale dialog that both sale screens share: the card field, member
 * panel, item lists and edits, the open-bill grid and its total, with each button routed to one
 * handler. Control runs from CardCheck, which may ask for the card password, to m_member being
 * set; AddItem then writes lines to the open bill in the database, and each change ends in
 * RefreshOrderGrid, which reloads grid and totals for currentMemberId(). StartCheckout hands the
 * shown bill to the pay form, and a paid bill leads to ResetSaleScreen. A subclass constructor
 * must call CreateButtons before AssembleScreen, because the card and bill groups place the
 * buttons that CreateButtons makes. Closing through done abandons the shown member's unpaid bill.
 */
#include "sales/TSaleScreen.h"

#include "data/Lookups.h"
#include "data/TextRules.h"
#include "members/MemberCard.h"
#include "members/MemberPanelWidget.h"
#include "members/TFrmCardPwd.h"
#include "sales/MemberSalePayment.h"
#include "sales/OpenBill.h"
#include "sales/PointsRule.h"
#include "sales/SaleLists.h"
#include "sales/TPayType_Frm.h"
#include "widgets/DataGridWidget.h"
#include "widgets/FormWidget.h"
#include "widgets/LargeAmount.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace
{

QLineEdit *MakeEdit(const QString &name, int maxLength, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(maxLength);
    return edit;
}

// Lists are not editable, so only a row that was filled in can be picked.
QComboBox *MakeList(const QString &name, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(false);
    box->setMinimumWidth(110);
    return box;
}

} // namespace

// With no current row the item data is invalid, so the id comes back 0 and the name empty.
PickedRow PickedIn(const QComboBox *list)
{
    return {list->currentData().toLongLong(), list->currentText()};
}

// The window stays on top and keeps a fixed size; it is modeless, so the operator can work in
// other windows while it is open.
TSaleScreen::TSaleScreen(AppContext &ctx, SaleScreenKind kind, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_ctx(ctx), m_kind(kind)
{
    setWindowTitle(QStringLiteral("消费"));
    setModal(false);
    // Fields the operator cannot change look filled in, not typed in.
    setStyleSheet(QStringLiteral("QLineEdit[readOnly=\"true\"] { background-color: #eeeeee; }"));

    UserCard = MakeEdit(QStringLiteral("UserCard"), 18, this);
    MemberInfo =
        new MemberPanel(MemberPanel::SaleScreenFields(
                            kind == SaleScreenKind::Scan ? QStringLiteral("Label2022") : QString()),
                        this);
    ComboBox3 = MakeList(QStringLiteral("ComboBox3"), this);
    ComboBox4 = MakeList(QStringLiteral("ComboBox4"), this);
    ComboBox5 = MakeList(QStringLiteral("ComboBox5"), this);
    ComboBox5->setMinimumWidth(80);
    EditProName = MakeEdit(QStringLiteral("EditProName"), 100, this);
    EditProPrice = MakeEdit(QStringLiteral("EditProPrice"), 9, this);
    EditProSalePrice = MakeEdit(QStringLiteral("EditProSalePrice"), 9, this);
    EditProJIfen = MakeEdit(QStringLiteral("EditProJIfen"), 9, this);
    EditProShuliang = MakeEdit(QStringLiteral("EditProShuliang"), 9, this);
    // Quantity starts at 1; FormOnShow puts the 1 back after SaleFormOnClose has cleared it.
    EditProShuliang->setText(QStringLiteral("1"));
    EditOrderOther = MakeEdit(QStringLiteral("EditOrderOther"), 150, this);

    DBGrid2 = new DataGridWidget(this);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setMinimumHeight(200);
    LabelMoneyAll = new QLabel(QStringLiteral("0"), this);
    LabelMoneyAll->setObjectName(QStringLiteral("LabelMoneyAll"));
    LabelMoneyAll->setStyleSheet(QStringLiteral("color: red"));
    QFont big = LabelMoneyAll->font();
    big.setPointSize(22);
    big.setBold(true);
    LabelMoneyAll->setFont(big);
    LabelMoneyAll->setMinimumWidth(150);
    JifenAll = new QLabel(QStringLiteral("0"), this);
    JifenAll->setObjectName(QStringLiteral("JifenAll"));
    // Hidden, but ShowTotals and ForgetMember still keep its text current.
    JifenAll->setVisible(false);

    // Each printable key typed into the list price is checked by eventFilter before the field sees
    // it.
    EditProPrice->installEventFilter(this);
    // focusChanged is application-wide; only focus moves inside this window update the default
    // button, so the password prompt and pay form do not change it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && now->window() == this)
            ShowEnterButton();
    });

    // Typing a price or picking a discount recomputes the discounted price, and that text change
    // in turn recomputes the points through ProSalePriceOnChange.
    connect(EditProPrice, &QLineEdit::textChanged, this, &TSaleScreen::EditProPriceChange);
    connect(ComboBox5, &QComboBox::currentIndexChanged, this, &TSaleScreen::EditProPriceChange);
    connect(EditProSalePrice, &QLineEdit::textChanged, this, &TSaleScreen::ProSalePriceOnChange);
}

TSaleScreen::~TSaleScreen() = default;

QPushButton *TSaleScreen::MakeButton(const QString &name, const QString &caption)
{
    auto *button = new QPushButton(caption, this);
    button->setObjectName(name);
    // Enter is routed by keyPressEvent: to the focused button, else to the
    // button the focused field asks for.
    button->setAutoDefault(false);
    return button;
}

void TSaleScreen::CreateButtons(const QString &cardOk, const QString &close, const QString &join,
                                const QString &history, const QString &historyCaption,
                                const QString &abandon, const QString &remove, const QString &pay)
{
    m_cardOkButton = MakeButton(cardOk, QStringLiteral("   确  定 "));
    m_closeButton = MakeButton(close, QStringLiteral("   取  消  "));
    m_joinButton = MakeButton(join, QStringLiteral("   加入购买 "));
    m_historyButton = MakeButton(history, historyCaption);
    m_abandonButton = MakeButton(abandon, QStringLiteral("   放弃购买 "));
    m_deleteButton = MakeButton(remove, QStringLiteral("   删除一项 "));
    m_payButton = MakeButton(pay, QStringLiteral("   收款j结帐 "));

    // Closing goes through QWidget::close, which on a dialog reaches reject and so done, where the
    // open bill is abandoned.
    connect(m_cardOkButton, &QPushButton::clicked, this, &TSaleScreen::CardCheck);
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);
    connect(m_joinButton, &QPushButton::clicked, this, &TSaleScreen::AddItem);
    connect(m_historyButton, &QPushButton::clicked, this, &TSaleScreen::ShowHistory);
    connect(m_abandonButton, &QPushButton::clicked, this, &TSaleScreen::AbandonBill);
    connect(m_deleteButton, &QPushButton::clicked, this, &TSaleScreen::DeleteItem);
    connect(m_payButton, &QPushButton::clicked, this, &TSaleScreen::StartCheckout);
}

void TSaleScreen::AssembleScreen(QGroupBox *items, int height)
{
    auto *top = new QHBoxLayout;
    top->addWidget(BuildCardGroup());
    top->addWidget(MemberInfo, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(items);
    layout->addWidget(BuildBillGroup(), 1);
    // 980 pixels wide on both screens; only the height comes from the subclass.
    setFixedSize(980, height);
}

QGroupBox *TSaleScreen::BuildCardGroup()
{
    auto *group = new QGroupBox(QStringLiteral("   刷卡区   "), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto *layout = new QGridLayout(group);
    layout->addWidget(new QLabel(QStringLiteral("卡号："), group), 0, 0);
    layout->addWidget(UserCard, 0, 1);
    UserCard->setMinimumWidth(150);
    QFont f = UserCard->font();
    f.setPointSize(f.pointSize() + 3);
    UserCard->setFont(f);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_cardOkButton);
    buttons->addWidget(m_closeButton);
    layout->addLayout(buttons, 1, 0, 1, 2);
    // The empty stretch row keeps the card field and its buttons at the top of the group.
    layout->setRowStretch(2, 1);
    return group;
}

QGroupBox *TSaleScreen::BuildBillGroup()
{
    auto *group = new QGroupBox(QStringLiteral("   购买产品列表  "), this);
    group->setObjectName(QStringLiteral("GroupBox4"));
    auto *side = new QVBoxLayout;
    auto *dueCaption = new QLabel(QStringLiteral("应收款："), group);
    QFont f = dueCaption->font();
    f.setPointSize(14);
    f.setBold(true);
    dueCaption->setFont(f);
    side->addWidget(dueCaption);
    side->addWidget(LabelMoneyAll);
    side->addStretch();
    side->addWidget(m_historyButton);
    side->addWidget(m_abandonButton);
    side->addWidget(m_deleteButton);
    side->addWidget(m_payButton);
    m_payButton->setMinimumHeight(36);
    auto *layout = new QHBoxLayout(group);
    layout->addWidget(DBGrid2, 1);
    layout->addLayout(side);
    return group;
}

QPushButton *TSaleScreen::EnterButtonFor(const QWidget *focused) const
{
    if (focused == UserCard)
        return m_cardOkButton;
    // On the scan screen Enter outside the card field presses nothing unless a subclass overrides
    // this.
    return m_kind == SaleScreenKind::Standard ? m_joinButton : nullptr;
}

// When a button has the focus it is left alone, since keyPressEvent clicks the focused button
// anyway.
void TSaleScreen::ShowEnterButton()
{
    QWidget *focused = focusWidget();
    if (qobject_cast<QPushButton *>(focused))
        return;
    QPushButton *target = EnterButtonFor(focused);
    const QList<QPushButton *> buttons = findChildren<QPushButton *>();
    // findChildren also returns buttons of child windows such as the password prompt and pay form;
    // the window() test keeps their default buttons untouched.
    for (QPushButton *b : buttons) {
        if (b->window() == this && b != target)
            b->setDefault(false);
    }
    if (target)
        target->setDefault(true);
}

// Made on first use, parented to this screen and reused for every later card check; PayForm does
// the same for the pay form.
TFrmCardPwd *TSaleScreen::PasswordPrompt()
{
    if (!m_pwdPrompt)
        m_pwdPrompt = new TFrmCardPwd(m_ctx, this);
    return m_pwdPrompt;
}

TPayType_Frm *TSaleScreen::PayForm()
{
    if (!m_payForm)
        m_payForm = new TPayType_Frm(m_ctx, this);
    return m_payForm;
}

void TSaleScreen::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored; only a show requested by the program resets the screen.
    if (!event->spontaneous())
        FormOnShow();
}

void TSaleScreen::FormOnShow()
{
    const ShopSettings &s = m_ctx.session.settings;
    m_cardPwd.clear();
    UserCard->clear();
    UserCard->setFocus();
    ForgetMember();
    EditProShuliang->setText(QStringLiteral("1"));
    MemberInfo->SetFieldCaptions();
    // A setting of 1 makes the field editable; any other value makes it read-only.
    EditProJIfen->setReadOnly(s.JifenModiYesOrNo != 1);
    EditProSalePrice->setReadOnly(s.JinEModiYesOrNo != 1);
    // The style sheet selects on the readOnly property, which Qt does not re-evaluate when the
    // property changes, so each field is repolished to pick up the grey background.
    for (QLineEdit *edit : {EditProJIfen, EditProSalePrice}) {
        edit->style()->unpolish(edit);
        edit->style()->polish(edit);
    }
    // ForgetMember has run, so the grid is loaded for member id 0.
    RefreshOrderGrid();
    ShowEnterButton();
}

void TSaleScreen::FillDaogouAndDiscountLists()
{
    Guarded(m_ctx.prompter, [&] {
        FillComboBox(ComboBox3, m_ctx.db, ShownShopAssistants());
        // The first shop assistant is picked, or none when the list is empty.
        ComboBox3->setCurrentIndex(ComboBox3->count() > 0 ? 0 : -1);
        const SaleLists::Discounts d = SaleLists::LoadDiscounts(m_ctx.db);
        ComboBox5->clear();
        ComboBox5->addItems(d.values);
        // d.selected is the preset discount row; with no values no row is picked.
        ComboBox5->setCurrentIndex(d.values.isEmpty() ? -1 : d.selected);
    });
}

bool TSaleScreen::FillShopList()
{
    bool any = false;
    Guarded(m_ctx.prompter, [&] {
        FillComboBox(ComboBox4, m_ctx.db, ShownStores(m_ctx.session.login.MyDianMianID));
        ComboBox4->setCurrentIndex(ComboBox4->count() > 0 ? 0 : -1);
        // Set only at the end of the guarded work, so it stays false if that work stops early.
        any = ComboBox4->count() > 0;
    });
    return any;
}

void TSaleScreen::CardCheck()
{
    if (!BeforeCardCheck())
        return;
    CardCheckResult found;
    if (!Guarded(m_ctx.prompter, [&] {
            found = MemberCard::Check(m_ctx.db, UserCard->text(), m_ctx.clock.now(), m_kind);
        }))
        return;
    // keepCard decides whether the typed card text stays for correction or is cleared before the
    // refusal is shown.
    if (found.refusal) {
        if (!found.keepCard)
            UserCard->clear();
        ShowRefusal(m_ctx.prompter, this, *found.refusal);
        return;
    }
    const Member &member = *found.member;
    // The card password is asked only when the setting is exactly 1.
    if (m_ctx.session.settings.FEnabledCard == 1) {
        // 关闭 hands nothing back: the last password handed back is compared.
        if (const std::optional<QString> typed = PasswordPrompt()->AskPassword())
            m_cardPwd = *typed;
        // The prompt took the focus; the sale screen is brought back to the front before any
        // refusal is shown.
        activateWindow();
        if (!MemberCard::PasswordMatches(member, m_cardPwd)) {
            ShowRefusal(m_ctx.prompter, this, MemberCard::WrongPassword(m_kind));
            return;
        }
    }
    // The card field is cleared only once the card is accepted.
    UserCard->clear();
    MemberInfo->ShowMember(member);
    // Must come before RefreshOrderGrid, which loads the bill for currentMemberId(); set later,
    // the grid would show member 0's bill.
    m_member = member;
    // The bill shown is always the member's own: lines left from an earlier
    // visit reappear, and another member's lines never stay on screen.
    RefreshOrderGrid();
    AfterCardAccepted();
}

void TSaleScreen::EditProPriceChange()
{
    // The price comes from ItemProduct, so on the scan screen it is the price of the product kept
    // from the scan.
    const QString price = ItemProduct().price;
    if (price.trimmed().isEmpty())
        return;
    // When no discounted price can be worked out, the sale price field keeps its text.
    if (const std::optional<QString> salePrice = SaleLine::DiscountedPriceText(
            price, ComboBox5->currentText(), m_ctx.session.settings.FFloatNum))
        EditProSalePrice->setText(*salePrice);
}

void TSaleScreen::ProSalePriceOnChange()
{
    const QString salePrice = EditProSalePrice->text().trimmed();
    if (salePrice.isEmpty())
        return;
    // A non-numeric sale price brings a refusal naming the field, and the points are left as they
    // were.
    if (!IsNumberText(salePrice)) {
        ShowRefusal(m_ctx.prompter, this,
                    {QStringLiteral("打折价只能为数字!"), QStringLiteral("EditProSalePrice")});
        return;
    }
    // A number still being typed ("." alone) waits for the next key.
    if (const std::optional<QString> points =
            PointsRule::MemberSaleUnitPointsText(salePrice, m_ctx.session.settings.JifenSeting))
        EditProJIfen->setText(*points);
}

SaleLineInput TSaleScreen::ItemInput() const
{
    // The product fields come from the subclass; the rest is read from the fields both screens
    // share.
    SaleLineInput in = ItemProduct();
    in.daogou = PickedIn(ComboBox3);
    in.store = PickedIn(ComboBox4);
    in.salePrice = EditProSalePrice->text();
    in.points = EditProJIfen->text();
    in.quantity = EditProShuliang->text();
    in.remark = EditOrderOther->text();
    return in;
}

void TSaleScreen::AddItem()
{
    const SaleLineInput input = ItemInput();
    // Validate is told whether a member is shown; the line is written for m_member only after it
    // and the large-amount confirmation pass.
    if (const Check refusal = SaleLine::Validate(input, m_member.has_value(), m_kind)) {
        ShowRefusal(m_ctx.prompter, this, *refusal);
        return;
    }
    // A false return stops the add, leaving the entry as typed.
    if (!LargeAmount::ConfirmTyped(m_ctx, EditProSalePrice))
        return;
    const SaleLineFigures figures = SaleLine::Figures(input);
    const qint64 adminId = m_ctx.session.login.MyAdminID;
    if (!Guarded(m_ctx.prompter,
                 [&] { OpenBill::AddLine(m_ctx.db, m_member->id, adminId, input, figures); }))
        return;
    // The entry is emptied only after a successful write, so a failed write leaves it for another
    // try.
    RefreshOrderGrid();
    AfterItemAdded();
}

void TSaleScreen::DeleteItem()
{
    // The line is found by the 序号 column of the current grid row; with no row, or a blank id,
    // nothing happens.
    const QVariant id = DBGrid2->currentValue(QStringLiteral("序号"));
    if (!id.isValid() || id.toString().trimmed().isEmpty())
        return;
    if (!Guarded(m_ctx.prompter, [&] { OpenBill::DeleteLine(m_ctx.db, id.toLongLong()); }))
        return;
    RefreshOrderGrid();
}

void TSaleScreen::AbandonBill()
{
    if (!m_member)
        return;
    if (!Guarded(m_ctx.prompter, [&] { OpenBill::Abandon(m_ctx.db, m_member->id); }))
        return;
    // The grid is reloaded while the member is still set, so it shows that member's now empty
    // bill; ForgetMember then drops the member and zeroes the totals.
    RefreshOrderGrid();
    ForgetMember();
    UserCard->clear();
    AfterAbandon();
}

void TSaleScreen::StartCheckout()
{
    // Needs a member and at least one row in the grid.
    if (!m_member || DBGrid2->rowCount() < 1)
        return;
    CheckoutRequest request;
    request.memberId = m_member->id;
    const PickedRow store = PickedIn(ComboBox4);
    request.storeId = store.id;
    request.storeName = store.name;
    // The totals as last shown by ShowTotals, not reread from the database here.
    request.bill = m_bill;
    request.adminId = m_ctx.session.login.MyAdminID;
    PaymentDue due = PaymentDue::ForTotal(m_bill.amount);
    due.balance = m_member->balance;
    due.balanceText = MemberFieldText(*m_member, MemberField::Balance);
    MemberSalePayment operation(m_ctx, request, m_member->card);
    // An empty result means the bill was not paid.
    const std::optional<qint64> paid = PayForm()->Pay(due, operation);
    activateWindow();
    if (!paid) {
        // The bill may have changed at another till meanwhile.
        RefreshOrderGrid();
        return;
    }
    UserCard->setFocus();
    ResetSaleScreen();
}

void TSaleScreen::ShowHistory()
{
    if (!m_member)
        return;
    // The screen itself shows nothing; whoever connects to the signal shows the history.
    emit consumptionHistoryRequested(m_member->card.trimmed());
}

void TSaleScreen::RefreshOrderGrid()
{
    Guarded(m_ctx.prompter, [&] {
        const qint64 id = currentMemberId();
        DBGrid2->setSource(m_ctx.db, OpenBill::Statement(id));
        DBGrid2->setColumnWidths(OpenBill::ColumnWidths());
        // The totals are kept in m_bill, which StartCheckout hands on as the bill to pay.
        ShowTotals(OpenBill::TotalsOf(m_ctx.db, id));
    });
}

void TSaleScreen::ShowTotals(const OpenBill::Totals &bill)
{
    m_bill = bill;
    LabelMoneyAll->setText(bill.amount.toString());
    JifenAll->setText(TotalText(bill.points));
}

// The grid is not reloaded here; callers refresh it where they need to.
void TSaleScreen::ForgetMember()
{
    m_member.reset();
    m_bill = OpenBill::Totals();
    MemberInfo->Clear();
    LabelMoneyAll->setText(QStringLiteral("0"));
    JifenAll->setText(QStringLiteral("0"));
}

void TSaleScreen::ResetSaleScreen()
{
    UserCard->clear();
    ForgetMember();
    EditProName->clear();
    EditProPrice->clear();
    EditOrderOther->clear();
    RefreshOrderGrid();
    UserCard->setFocus();
}

void TSaleScreen::SaleFormOnClose()
{
    m_cardPwd.clear();
    EditProShuliang->clear();
    EditProName->clear();
    EditProPrice->clear();
    EditProSalePrice->clear();
    EditProJIfen->clear();
    EditOrderOther->clear();
    LabelMoneyAll->setText(QStringLiteral("0"));
    JifenAll->setText(QStringLiteral("0"));
    // The open bill is abandoned only when a member is shown; if that fails the grid is not
    // reloaded.
    if (m_member) {
        if (Guarded(m_ctx.prompter, [&] { OpenBill::Abandon(m_ctx.db, m_member->id); }))
            RefreshOrderGrid();
    }
}

void TSaleScreen::done(int result)
{
    // The cleanup runs only while the screen is still shown, so a done on a hidden screen leaves
    // its bill alone.
    if (isVisible())
        SaleFormOnClose();
    QDialog::done(result);
}

void TSaleScreen::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        auto *focusedButton = qobject_cast<QPushButton *>(focusWidget());
        QPushButton *target = focusedButton ? focusedButton : EnterButtonFor(focusWidget());
        // A disabled or hidden target is not clicked; the key is accepted either way, so QDialog's
        // own default-button handling never runs.
        if (target && target->isEnabled() && target->isVisible())
            target->click();
        event->accept();
        return;
    }
    case Qt::Key_Escape:
        // Esc must not close the screen: closing abandons the open bill.
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

bool TSaleScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == EditProPrice && event->type() == QEvent::KeyPress) {
        const QString typed = static_cast<QKeyEvent *>(event)->text();
        // Keys without one printable character, such as Backspace and the arrows, always pass; a
        // rejected character is swallowed by returning true.
        if (typed.size() == 1 && typed.at(0).isPrint() &&
            !AcceptsAmountKey(EditProPrice->text(), typed.at(0)))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}
