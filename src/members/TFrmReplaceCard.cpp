#include "members/TFrmReplaceCard.h"

#include "members/CardReplacement.h"
#include "members/MemberRules.h"
#include "members/OperationSlipPrint.h"
#include "widgets/FormWidget.h"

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

// Read-only value labels: NoTextInteraction keeps their text from being selected or focused.
QLabel *ValueLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setMinimumWidth(160);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

} // namespace

// A fixed-size dialog that replaces a member's card. ShowMember loads the member, fills the value
// labels, empties the entry boxes and shows the password rows only when passwords are on. 确定
// builds a CardReplacementRequest from the loaded member and the entries and runs it with Perform.
// A success marks the dialog replaced, shows the message, prints the slip from the ledger rows and
// accepts. The event filter chains Enter from the new number through the password boxes to 确定.
// ReplaceCard runs ShowMember and then exec(), and reports m_replaced.
TFrmReplaceCard::TFrmReplaceCard(AppContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_ctx(ctx)
{
    setObjectName(QStringLiteral("TFrmReplaceCard"));
    setWindowTitle(QStringLiteral("补卡"));

    auto *heading = MakeHeading(this, QStringLiteral("挂 失 补 卡"));

    auto *shown = new QGroupBox(QStringLiteral("  会员信息  "), this);
    shown->setObjectName(QStringLiteral("GroupBox1"));
    lbl_Card = ValueLabel(shown, "lbl_Card");
    lbl_Name = ValueLabel(shown, "lbl_Name");
    lbl_Balance = ValueLabel(shown, "lbl_Balance");
    lbl_Points = ValueLabel(shown, "lbl_Points");
    auto *shownGrid = new QGridLayout(shown);
    shownGrid->addWidget(new QLabel(QStringLiteral("原卡号："), shown), 0, 0, Qt::AlignRight);
    shownGrid->addWidget(lbl_Card, 0, 1);
    shownGrid->addWidget(new QLabel(QStringLiteral("姓名："), shown), 0, 2, Qt::AlignRight);
    shownGrid->addWidget(lbl_Name, 0, 3);
    shownGrid->addWidget(new QLabel(QStringLiteral("储值金额："), shown), 1, 0, Qt::AlignRight);
    shownGrid->addWidget(lbl_Balance, 1, 1);
    shownGrid->addWidget(new QLabel(QStringLiteral("积分："), shown), 1, 2, Qt::AlignRight);
    shownGrid->addWidget(lbl_Points, 1, 3);

    auto *entry = new QGroupBox(QStringLiteral("  新卡  "), this);
    entry->setObjectName(QStringLiteral("GroupBox2"));
    edt_NewCard = MakeLineEdit(entry, "edt_NewCard", CardNumberMaxLength);
    QFont big = edt_NewCard->font();
    // The new number's box uses a font four points larger than the default.
    big.setPointSize(big.pointSize() + 4);
    edt_NewCard->setFont(big);
    edt_FirstPwd = MakeLineEdit(entry, "edt_FirstPwd", 20, true);
    edt_ConfirmPwd = MakeLineEdit(entry, "edt_ConfirmPwd", 20, true);
    auto *entryGrid = new QGridLayout(entry);
    entryGrid->addWidget(MakeCaption(QStringLiteral("新卡号："), edt_NewCard, entry), 0, 0);
    entryGrid->addWidget(edt_NewCard, 0, 1);
    auto *firstCaption = MakeCaption(QStringLiteral("卡密码："), edt_FirstPwd, entry);
    auto *confirmCaption = MakeCaption(QStringLiteral("确认密码："), edt_ConfirmPwd, entry);
    entryGrid->addWidget(firstCaption, 1, 0);
    entryGrid->addWidget(edt_FirstPwd, 1, 1);
    entryGrid->addWidget(confirmCaption, 2, 0);
    entryGrid->addWidget(edt_ConfirmPwd, 2, 1);
    // These four widgets are shown or hidden together by ShowMember, according to the password
    // setting at each showing.
    m_passwordRows = {firstCaption, edt_FirstPwd, confirmCaption, edt_ConfirmPwd};
    auto *hint =
        new QLabel(QStringLiteral("补卡后原卡作废，原卡的储值、积分和消费记录转到新卡。"), entry);
    hint->setObjectName(QStringLiteral("Label1"));
    entryGrid->addWidget(hint, 3, 0, 1, 2);

    BtnOk = MakeButton(this, "BtnOk", QStringLiteral("   确  定   "));
    BtnCancel = MakeButton(this, "BtnCancel", QStringLiteral("   取  消   "));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addSpacing(30);
    buttons->addWidget(BtnCancel);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(shown);
    layout->addWidget(entry);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The filter lets Enter in these boxes move focus or confirm, as handled in eventFilter.
    for (QLineEdit *box : {edt_NewCard, edt_FirstPwd, edt_ConfirmPwd})
        box->installEventFilter(this);
    connect(BtnOk, &QPushButton::clicked, this, &TFrmReplaceCard::BtnOkClick);
    // Cancel rejects the dialog, and m_replaced stays false as ShowMember set it, so ReplaceCard
    // returns false.
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TFrmReplaceCard::passwordsOn() const
{
    return m_ctx.session.settings.FEnabledCard == 1;
}

bool TFrmReplaceCard::ShowMember(qint64 memberId)
{
    std::optional<Member> found;
    if (!Guarded(m_ctx.prompter, [&] { found = LoadMember(m_ctx.db, memberId); }))
        return false;
    // On a failure or a missing member, m_member and the labels are left as they were, and the
    // dialog is not opened.
    if (!found) {
        m_ctx.prompter.information(QStringLiteral("没有查到此用户！"));
        return false;
    }
    m_member = found;
    // Each showing starts unreplaced with 确定 enabled again, since a success disables it.
    m_replaced = false;
    lbl_Card->setText(MemberFieldText(*found, MemberField::Card));
    lbl_Name->setText(MemberFieldText(*found, MemberField::Name));
    lbl_Balance->setText(MemberFieldText(*found, MemberField::Balance));
    lbl_Points->setText(MemberFieldText(*found, MemberField::Points));
    for (QLineEdit *box : {edt_NewCard, edt_FirstPwd, edt_ConfirmPwd})
        box->clear();
    for (QWidget *w : m_passwordRows)
        w->setVisible(passwordsOn());
    BtnOk->setEnabled(true);
    edt_NewCard->setFocus();
    return true;
}

bool TFrmReplaceCard::ReplaceCard(qint64 memberId)
{
    if (!ShowMember(memberId))
        return false;
    // exec() blocks until BtnOkClick accepts or the user cancels.
    exec();
    return m_replaced;
}

void TFrmReplaceCard::BtnOkClick()
{
    // Once replaced, the dialog is done: a second press (a double click)
    // finds nothing to do.
    if (!m_member || m_replaced)
        return;
    CardReplacementRequest request;
    request.memberId = m_member->id;
    request.shownCard = m_member->card;
    request.newCard = edt_NewCard->text();
    request.cardPasswords = passwordsOn();
    if (request.cardPasswords) {
        request.password = edt_FirstPwd->text();
        request.confirmPassword = edt_ConfirmPwd->text();
    }
    // The operator and the time go with the request from the session and the shared clock.
    request.adminId = m_ctx.session.login.MyAdminID;
    request.now = m_ctx.clock.now();
    CardReplacementResult result;
    // A failing write is shown and undone as a whole; the entries stay.
    if (!Guarded(m_ctx.prompter,
                 [&] { result = Perform(m_ctx.notices, CardReplacement(m_ctx.db), request); }))
        return;
    if (result.refusal) {
        ShowRefusal(m_ctx.prompter, this, *result.refusal);
        return;
    }
    // The dialog is marked done and 确定 disabled before the modal message, so the early return at
    // the top ignores any further press.
    m_replaced = true;
    BtnOk->setEnabled(false);
    m_ctx.prompter.information(CardReplacement::DoneMessage(result.newCard));
    // The result carries the ledger rows that the replacement wrote; PrintOperationSlip prints
    // from those rows.
    PrintOperationSlip(m_ctx, result);
    accept();
}

bool TFrmReplaceCard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && IsEnterKey(static_cast<QKeyEvent *>(event))) {
        // Enter (a scanner's, after the number) moves on to the next box,
        // and confirms from the last one.
        if (watched == edt_NewCard && passwordsOn())
            FocusControl(this, edt_FirstPwd->objectName());
        else if (watched == edt_FirstPwd)
            FocusControl(this, edt_ConfirmPwd->objectName());
        else if (watched == edt_NewCard || watched == edt_ConfirmPwd)
            BtnOk->click();
        else
            return QDialog::eventFilter(watched, event);
        // Returning true consumes the Enter, so the dialog's own key handling does not also act on
        // it. For example, with passwords off, Enter in the new number's box presses 确定 once.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmReplaceCard::keyPressEvent(QKeyEvent *event)
{
    // Enter presses the focused button only.
    if (PressFocusedButton(this, event))
        return;
    // Other keys keep QDialog's handling, such as Esc rejecting the dialog.
    QDialog::keyPressEvent(event);
}
