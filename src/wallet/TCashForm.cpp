/*
 * Records 兑分 redemptions, in which a member found by card gives points and cash for an item. The
 * constructor lays out the entry box, the member panel and a grid panel of records. Every
 * programmatic show resets the form: no member, the five entry boxes disabled, and everybody's
 * records listed. BtnMemberClick fills m_member after the optional card password and the points
 * threshold, and that opens the boxes. BtnOkClick checks the typed texts, performs the redemption,
 * prints its slip and lists the member's records again. Focus filters on three boxes move the
 * default button and fill in the cash, and memberChanged notices reread the member shown.
 */
#include "wallet/TCashForm.h"

#include "data/TextRules.h"
#include "members/MemberCard.h"
#include "members/MemberPanelWidget.h"
#include "members/OperationSlipPrint.h"
#include "members/TFrmCardPwd.h"
#include "widgets/DataGridWidget.h"
#include "widgets/FormWidget.h"
#include "widgets/GridPanelWidget.h"
#include "widgets/NavigatorBarWidget.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace
{

// The member area: fourteen values in three columns. The captions of the
// three free member fields are replaced by the program's texts on showing.
QList<MemberPanelField> CashFormFields()
{
    using F = MemberField;
    return {
        {QStringLiteral("UserCard"), QStringLiteral("卡号："), F::Card, 0, 0},
        {QStringLiteral("UserName"), QStringLiteral("姓名："), F::Name, 0, 1},
        {QStringLiteral("UserSex"), QStringLiteral("性别："), F::Sex, 0, 2},
        {QStringLiteral("UserNum"), QStringLiteral("积分："), F::Points, 1, 0},
        {QStringLiteral("UserMoneyAll"), QStringLiteral("金额："), F::Spending, 1, 1},
        {QStringLiteral("UserBrithday"), QStringLiteral("出生日期："), F::Birthday, 1, 2},
        {QStringLiteral("UserLikeColor"), QStringLiteral("爱好颜色："), F::LikeColor, 2, 0, 1,
         QStringLiteral("lblLikeColorCaption")},
        {QStringLiteral("UserYaowei"), QStringLiteral("腰围："), F::Yaowei, 2, 1, 1,
         QStringLiteral("lblYaoweiCaption")},
        {QStringLiteral("UserSize"), QStringLiteral("码号："), F::Size, 2, 2, 1,
         QStringLiteral("lblSizeCaption")},
        {QStringLiteral("UserTel"), QStringLiteral("电话："), F::Tel, 3, 0},
        {QStringLiteral("UserMobi"), QStringLiteral("手机："), F::Mobi, 3, 1},
        {QStringLiteral("UserWork"), QStringLiteral("职业："), F::Work, 3, 2},
        {QStringLiteral("UserWenhua"), QStringLiteral("文化程度："), F::Wenhua, 4, 0},
        {QStringLiteral("UserAddress"), QStringLiteral("地址："), F::Address, 4, 1, 3},
    };
}

// A button that, as any in a dialog, Enter presses when it has the focus.
QPushButton *NamedButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    // Object names matter: a Refusal names the box to focus by it, as showRefusal compares with
    // Edit5's name and the password refusal names Edit1, so renaming a box breaks those.
    button->setObjectName(QLatin1String(name));
    return button;
}

} // namespace

TCashForm::TCashForm(AppContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_ctx(ctx)
{
    setObjectName(QStringLiteral("TCashForm"));
    setWindowTitle(QStringLiteral("兑分"));
    // Modeless, so other windows keep working alongside it, which is why their memberChanged
    // notices are followed in MemberChanged.
    setModal(false);

    // 兑分: the card and the redemption's boxes.
    auto *entry = new QGroupBox(QStringLiteral("   兑分   "), this);
    entry->setObjectName(QStringLiteral("GroupBox1"));
    Edit1 = MakeLineEdit(entry, "Edit1", 18);
    BtnMember = NamedButton(entry, "BtnMember", QStringLiteral(" 会  员 "));
    Edit2 = MakeLineEdit(entry, "Edit2", 100);
    Edit3 = MakeLineEdit(entry, "Edit3", 9);
    Edit4 = MakeLineEdit(entry, "Edit4", 9);
    Edit5 = MakeLineEdit(entry, "Edit5", 9);
    Edit6 = MakeLineEdit(entry, "Edit6", 150);
    BtnOk = NamedButton(entry, "BtnOk", QStringLiteral(" 确 定 "));
    auto *form = new QGridLayout(entry);
    form->setVerticalSpacing(8);
    const auto row = [&](int at, const QString &caption, QLineEdit *edit) {
        auto *label = new QLabel(caption, entry);
        label->setBuddy(edit);
        form->addWidget(label, at, 0, Qt::AlignRight);
        form->addWidget(edit, at, 1);
    };
    row(0, QStringLiteral("卡号："), Edit1);
    form->addWidget(BtnMember, 0, 2);
    row(1, QStringLiteral("物品："), Edit2);
    row(2, QStringLiteral("价值："), Edit3);
    row(3, QStringLiteral("所兑积分："), Edit4);
    row(4, QStringLiteral("加现金："), Edit5);
    row(5, QStringLiteral("备注："), Edit6);
    form->addWidget(BtnOk, 6, 1, Qt::AlignRight);
    form->setRowStretch(7, 1);
    entry->setMinimumWidth(330);

    MemberInfo = new MemberPanel(CashFormFields(), this, MemberPanel::Style::Labels,
                                 QStringLiteral("   用户信息   "));

    // 兑分记录: the redemptions, their export and 关闭. The list has no
    // navigator of its own.
    auto *records = new QGroupBox(QStringLiteral("   兑分记录   "), this);
    records->setObjectName(QStringLiteral("GroupBox3"));
    // The records list is the panel's own grid: DBGrid1 and btnExcel are only handles to the
    // panel's widgets, and 补打小票 and 关闭 are added to its button row.
    m_records = new GridPanel(ctx, records);
    m_records->navigator()->hide();
    m_records->setColumnWidths(Redemption::RecordColumnWidths());
    DBGrid1 = m_records->grid();
    btnExcel = m_records->exportButton();
    btnClose = NamedButton(records, "btnClose", QStringLiteral("关闭"));
    btnReprint = MakeReprintButton(records);
    m_records->buttonRow()->addWidget(btnReprint);
    m_records->buttonRow()->addWidget(btnClose);
    auto *recordsLayout = new QVBoxLayout(records);
    recordsLayout->addWidget(m_records);

    auto *top = new QHBoxLayout;
    top->addWidget(entry);
    top->addWidget(MemberInfo, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(records, 1);
    setFixedSize(960, 640);

    // Tab runs down the form in entry order, from the card to 确定, then into the records grid.
    setTabOrder(Edit1, BtnMember);
    setTabOrder(BtnMember, Edit2);
    setTabOrder(Edit2, Edit3);
    setTabOrder(Edit3, Edit4);
    setTabOrder(Edit4, Edit5);
    setTabOrder(Edit5, Edit6);
    setTabOrder(Edit6, BtnOk);
    setTabOrder(BtnOk, DBGrid1);

    // Only these three boxes react to gaining focus; see eventFilter.
    for (QLineEdit *edit : {Edit1, Edit2, Edit5})
        edit->installEventFilter(this);

    connect(BtnMember, &QPushButton::clicked, this, &TCashForm::BtnMemberClick);
    connect(BtnOk, &QPushButton::clicked, this, &TCashForm::BtnOkClick);
    connect(btnClose, &QPushButton::clicked, this, &TCashForm::btnCloseClick);
    connect(btnReprint, &QPushButton::clicked, this, &TCashForm::btnReprintClick);
    // btnExcel is the grid panel's: it exports the rows shown (btnExcelClick).
    connect(&ctx.notices, &ChangeNotices::memberChanged, this, &TCashForm::MemberChanged);
}

TCashForm::~TCashForm() = default;

TFrmCardPwd *TCashForm::PasswordPrompt()
{
    // Created on first need and kept, parented to this window, so one prompt serves every lookup.
    if (!m_pwdPrompt)
        m_pwdPrompt = new TFrmCardPwd(m_ctx, this);
    return m_pwdPrompt;
}

void TCashForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A show the system sends, such as a minimized window restored, leaves the form as it was;
    // only shows from code reset it.
    if (event->spontaneous())
        return;
    // Centred the first time only, so a window the operator moved stays where it is on later
    // openings.
    if (!m_placed) {
        m_placed = true;
        CenterOnScreen(this);
    }
    SashFormOnshow();
}

void TCashForm::SashFormOnshow()
{
    m_cardPwd.clear();
    ClearMemberLabels();
    SetInputsEnabled(false);
    for (QLineEdit *edit : {Edit2, Edit3, Edit4, Edit5, Edit6})
        edit->clear();
    MemberInfo->SetFieldCaptions();
    // 0 lists every member's redemptions, since no member is shown.
    LoadCashGrid(0);
    Edit1->setFocus();
    // Called directly because setFocus sends no FocusIn when Edit1 already has the focus, so the
    // filter would not make 会员 the default.
    Edit1OnEnter();
}

void TCashForm::FormClose()
{
    m_cardPwd.clear();
}

void TCashForm::done(int result)
{
    // close(), Escape and 关闭 all end in done. The check keeps a done on an already hidden window
    // from running FormClose.
    if (isVisible())
        FormClose();
    QDialog::done(result);
}

bool TCashForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        // Focus coming back with the window (after a message box, say) is
        // no entering of the box.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Only Edit5 uses this: its cash is recalculated only on a real entering, while Edit1 and
        // Edit2 switch the default button on any focus-in.
        const bool entered =
            reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
        if (watched == Edit1)
            Edit1OnEnter();
        else if (watched == Edit2)
            Edit2OnEnter();
        else if (watched == Edit5 && entered)
            Edit5Enter();
    }
    // The event always passes on, so the box still takes the focus.
    return QDialog::eventFilter(watched, event);
}

// In a dialog only one push button is default at a time, so this takes the role from BtnOk.
void TCashForm::Edit1OnEnter()
{
    // Enter in the card box looks the member up.
    BtnMember->setDefault(true);
}

// This takes the default role from BtnMember.
void TCashForm::Edit2OnEnter()
{
    // From the item on, Enter records the redemption.
    BtnOk->setDefault(true);
}

// The texts are passed as typed, as strings only; parsing is left to the Redemption checks.
RedemptionTexts TCashForm::TypedTexts() const
{
    return {Edit2->text(), Edit3->text(), Edit4->text(), Edit5->text(), Edit6->text()};
}

// The card box and the buttons stay usable, so with the boxes disabled the operator can still look
// up a card.
void TCashForm::SetInputsEnabled(bool enabled)
{
    for (QLineEdit *edit : {Edit2, Edit3, Edit4, Edit5, Edit6})
        edit->setEnabled(enabled);
}

void TCashForm::ClearMemberLabels()
{
    // Resetting m_member makes currentMemberId 0, makes Edit5Enter do nothing and makes
    // MemberChanged refresh everybody's list.
    m_member.reset();
    MemberInfo->Clear();
}

void TCashForm::ShowLoadedMember(const Member &member)
{
    m_member = member;
    MemberInfo->ShowMember(member);
}

void TCashForm::LoadCashGrid(qint64 memberId)
{
    m_records->setSource(Redemption::Records(memberId));
}

void TCashForm::BtnMemberClick()
{
    FoundMember found;
    // If the lookup throws, Guarded returns false and the form is left as it was.
    if (!Guarded(m_ctx.prompter, [&] {
            found = FindMemberByCard(m_ctx.db, Edit1->text(), Redemption::CardLookup());
        }))
        return;
    if (found.refusal) {
        // A refusal carrying no card keeps the member shown and the boxes as they were; only a
        // card that is not found clears them.
        if (!found.card.isEmpty()) {
            // An unknown card: nobody is shown any more.
            ClearMemberLabels();
            SetInputsEnabled(false);
        }
        ShowRefusal(m_ctx.prompter, this, *found.refusal);
        return;
    }
    const Member &member = *found.member;
    // Passwords are asked for only when FEnabledCard is 1; any other value skips them.
    if (m_ctx.session.settings.FEnabledCard == 1) {
        // 关闭 hands nothing back: the last password handed back is compared.
        if (const std::optional<QString> typed = PasswordPrompt()->AskPassword())
            m_cardPwd = *typed;
        // The prompt took the activation, so this window gets it back before the refusal or the
        // entry.
        activateWindow();
        // A failed password shows the refusal but leaves any member shown before untouched.
        if (!MemberCard::PasswordMatches(member, m_cardPwd)) {
            ShowRefusal(m_ctx.prompter, this,
                        {QStringLiteral("录入的卡密码不正确!"), QStringLiteral("Edit1")});
            return;
        }
    }
    // A member refused by the threshold check is cleared along with the boxes, unlike after a
    // wrong password.
    if (const std::optional<Refusal> refusal =
            Redemption::ThresholdRefusal(member, m_ctx.session.settings.CashSeting)) {
        SetInputsEnabled(false);
        ClearMemberLabels();
        ShowRefusal(m_ctx.prompter, this, *refusal);
        return;
    }
    SetInputsEnabled(true);
    // Focusing Edit2 runs Edit2OnEnter through the filter, so Enter now presses 确定.
    Edit2->setFocus();
    ShowLoadedMember(member);
    // The card box is emptied for the next card, while the member found stays in m_member.
    Edit1->clear();
    // The list narrows to this member's redemptions.
    LoadCashGrid(member.id);
}

void TCashForm::Edit5Enter()
{
    // Without a member there are no points to check against.
    if (!m_member)
        return;
    // Checked against the points last read into m_member, not against the database.
    const EntryCheck check = Redemption::CheckItem(TypedTexts(), m_member->points);
    if (check.refusal) {
        // ShowRefusal is used here rather than showRefusal, because showRefusal calls back into
        // Edit5Enter when it sends the focus to this box.
        ShowRefusal(m_ctx.prompter, this, *check.refusal);
        return;
    }
    // Reached only when the check passes: the cash box is overwritten with the computed amount,
    // whatever was typed.
    Edit5->setText(Redemption::AutomaticCashText(check.entry));
}

void TCashForm::BtnOkClick()
{
    // Empty when no member is shown. request.memberId below reads m_member, so this relies on
    // CheckConfirmation refusing when no points are given.
    std::optional<double> shownPoints;
    if (m_member)
        shownPoints = m_member->points;
    const EntryCheck check = Redemption::CheckConfirmation(TypedTexts(), shownPoints);
    if (check.refusal) {
        showRefusal(*check.refusal);
        return;
    }
    RedemptionRequest request;
    request.memberId = m_member->id;
    request.entry = check.entry;
    request.admin = m_ctx.session.login.MyAdminName;
    request.adminId = m_ctx.session.login.MyAdminID;
    request.now = m_ctx.clock.now();
    RedemptionResult result;
    const bool ran = Guarded(
        m_ctx.prompter, [&] { result = Perform(m_ctx.notices, Redemption(m_ctx.db), request); });
    // A lookup that threw (ran is false) and a refusal from Perform both reread the member; only a
    // refusal is shown here.
    if (!ran || result.refusal) {
        // The member may have changed at another window: show what is stored.
        ReloadMember();
        if (result.refusal)
            showRefusal(*result.refusal);
        return;
    }

    // The member shown (read again on the notice) with the points stored.
    if (m_member) {
        // Only the points are overwritten, with the stored value after the redemption; the rest of
        // m_member stays as read. If a notice during Perform cleared m_member, nothing is shown.
        m_member->points = result.points.after;
        MemberInfo->ShowMember(*m_member);
    }
    // At zero or fewer points nothing more can be redeemed, so the boxes close and the focus
    // returns to the card box. For example, 50 points redeeming 50 leaves 0.
    const bool pointsLeft = result.points.after > 0;
    if (!pointsLeft)
        SetInputsEnabled(false);
    // The message comes first, then the slip, and the boxes clear after both.
    m_ctx.prompter.information(Redemption::DoneMessage(result));
    PrintOperationSlip(m_ctx, result);
    for (QLineEdit *edit : {Edit2, Edit3, Edit4, Edit5, Edit6})
        edit->clear();
    if (pointsLeft)
        Edit2->setFocus();
    else
        Edit1->setFocus();
    // Uses request.memberId rather than m_member, which a notice may have cleared in the meantime.
    LoadCashGrid(request.memberId);
}

void TCashForm::showRefusal(const Refusal &refusal)
{
    ShowRefusal(m_ctx.prompter, this, refusal);
    // Sent to the cash box, the operator finds it filled in. After a message
    // box the focus may come only with the window, which is no entering.
    if (refusal.focus == Edit5->objectName() && QApplication::focusWidget() != Edit5)
        Edit5Enter();
}

void TCashForm::MemberChanged(qint64 memberId)
{
    if (!isVisible())
        return;
    // With nobody shown the list is everybody's, so any change refreshes it. With a member shown,
    // id 0 or that member's id rereads it, and changes to other members are ignored.
    if (!m_member)
        m_records->refresh();
    else if (memberId == 0 || memberId == m_member->id)
        ReloadMember();
}

void TCashForm::ReloadMember()
{
    // With nobody shown, not even the list is reloaded.
    if (!m_member)
        return;
    std::optional<Member> now;
    // If reading throws, the member shown stays as it was, and the list is still reloaded below.
    if (Guarded(m_ctx.prompter, [&] { now = LoadMember(m_ctx.db, m_member->id); })) {
        if (!now) {
            // Deleted meanwhile: nobody to redeem for.
            ClearMemberLabels();
            SetInputsEnabled(false);
        } else {
            ShowLoadedMember(*now);
            if (now->points <= 0)
                SetInputsEnabled(false);
        }
    }
    // currentMemberId is 0 after a deletion, so the list then widens to everybody's.
    LoadCashGrid(currentMemberId());
}

void TCashForm::btnCloseClick()
{
    close();
}

void TCashForm::btnReprintClick()
{
    // The chosen row's 序号 value, as text, names the slip; with no row chosen nothing is printed.
    if (const std::optional<QVariant> id =
            ChosenForReprint(m_ctx, *DBGrid1, QStringLiteral("序号")))
        ReprintOperationSlip(m_ctx, LedgerKind::Redemption, id->toString());
}

void TCashForm::btnExcelClick()
{
    // Exports what the panel shows, whether everybody's records or one member's.
    m_records->exportRows();
}
