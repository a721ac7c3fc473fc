/*
 * A dialog that issues a new member card from a form of personal details, expiry date, lock flag
 * and, when card passwords are on, a password typed twice. Each program-initiated show runs
 * FormShow, which refills the sex and birth-date lists from their tables, sets the three
 * configurable captions and resets the expiry. 确定 gathers the entries with collect() and passes
 * them as a NewMemberRequest to Perform. A database error or a refusal leaves the entries in place
 * for correcting. A success clears the text boxes for the next card.
 */
#include "members/TCreateCard.h"

#include "context/AppInfo.h"
#include "members/MemoWidget.h"
#include "widgets/FormWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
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

// Drop-down lists for sex and birth date: at most 15 entries show at once when the list opens, and
// the width is a minimum only.
QComboBox *makeList(QWidget *parent, const char *name, int width)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setMinimumWidth(width);
    box->setMaxVisibleItems(15);
    return box;
}
} // namespace

// MSWindowsFixedSizeDialogHint, together with the layout's fixed size constraint below, keeps the
// dialog from being resized.
TCreateCard::TCreateCard(AppContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_ctx(ctx)
{
    setObjectName(QStringLiteral("TCreateCard"));
    setWindowTitle(QStringLiteral("建卡"));

    auto *heading = new QLabel(QStringLiteral(" - - -  建  卡 - - -"), this);
    heading->setObjectName(QStringLiteral("Label17"));
    heading->setAlignment(Qt::AlignCenter);
    QFont big = heading->font();
    big.setPointSize(16);
    big.setBold(true);
    heading->setFont(big);

    auto *group = new QGroupBox(QStringLiteral("   建   卡   "), this);
    group->setObjectName(QStringLiteral("GroupBox1"));

    UserCard = MakeLineEdit(group, "UserCard", CardNumberMaxLength);
    UserName = MakeLineEdit(group, "UserName", 20);
    UserSex = makeList(group, "UserSex", 80);
    UserYear = makeList(group, "UserYear", 70);
    UserMonth = makeList(group, "UserMonth", 50);
    UserDay = makeList(group, "UserDay", 50);
    UserTel = MakeLineEdit(group, "UserTel", 30);
    UserMobi = MakeLineEdit(group, "UserMobi", 30);
    UserAddress = MakeLineEdit(group, "UserAddress", 100);
    UserWork = MakeLineEdit(group, "UserWork", 20);
    UserWenhua = MakeLineEdit(group, "UserWenhua", 20);
    UserLikeColor = MakeLineEdit(group, "UserLikeColor", 20);
    UserSize = MakeLineEdit(group, "UserSize", 20);
    UserYaowei = MakeLineEdit(group, "UserYaowei", 20);
    // These three captions are left empty here; FormShow sets them on each show from AppInfo's
    // configurable member field captions.
    Label5 = new QLabel(group);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label14 = new QLabel(group);
    Label14->setObjectName(QStringLiteral("Label14"));
    Label16 = new QLabel(group);
    Label16->setObjectName(QStringLiteral("Label16"));
    auto *memo = new MemoWidget(150, group);
    memo->setObjectName(QStringLiteral("UserOther"));
    memo->setFixedHeight(60);
    UserOther = memo;
    dtp_CardDate = new QDateEdit(group);
    dtp_CardDate->setObjectName(QStringLiteral("dtp_CardDate"));
    dtp_CardDate->setCalendarPopup(true);
    dtp_CardDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edt_FirstPwd = MakeLineEdit(group, "edt_FirstPwd", 20, true);
    edt_ConfirmPwd = MakeLineEdit(group, "edt_ConfirmPwd", 20, true);
    chk_CardStop = new QCheckBox(QStringLiteral("卡锁定"), group);
    chk_CardStop->setObjectName(QStringLiteral("chk_CardStop"));

    auto *grid = new QGridLayout(group);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    // Each caption is a right-aligned label in the given grid cell; the returned label is not used
    // by the callers here.
    const auto caption = [&](const QString &text, int row, int column) {
        auto *label = new QLabel(text, group);
        grid->addWidget(label, row, column, Qt::AlignRight);
        return label;
    };
    caption(QStringLiteral("卡号："), 0, 0);
    grid->addWidget(UserCard, 0, 1);
    caption(QStringLiteral("姓名："), 0, 2);
    grid->addWidget(UserName, 0, 3);

    caption(QStringLiteral("性别："), 1, 0);
    grid->addWidget(UserSex, 1, 1, Qt::AlignLeft);
    caption(QStringLiteral("出生日期："), 1, 2);
    // Year, month and day lists sit with their 年/月/日 labels in one grid cell; the trailing stretch
    // keeps them packed to the left.
    auto *birth = new QHBoxLayout;
    birth->addWidget(UserYear);
    birth->addWidget(new QLabel(QStringLiteral("年"), group));
    birth->addWidget(UserMonth);
    birth->addWidget(new QLabel(QStringLiteral("月"), group));
    birth->addWidget(UserDay);
    birth->addWidget(new QLabel(QStringLiteral("日"), group));
    birth->addStretch();
    grid->addLayout(birth, 1, 3);

    caption(QStringLiteral("电话："), 2, 0);
    grid->addWidget(UserTel, 2, 1);
    caption(QStringLiteral("手机："), 2, 2);
    grid->addWidget(UserMobi, 2, 3);

    caption(QStringLiteral("职业："), 3, 0);
    grid->addWidget(UserWork, 3, 1);
    caption(QStringLiteral("文化程度："), 3, 2);
    grid->addWidget(UserWenhua, 3, 3);

    grid->addWidget(Label5, 4, 0, Qt::AlignRight);
    grid->addWidget(UserLikeColor, 4, 1);
    grid->addWidget(Label14, 4, 2, Qt::AlignRight);
    grid->addWidget(UserSize, 4, 3);

    grid->addWidget(Label16, 5, 0, Qt::AlignRight);
    grid->addWidget(UserYaowei, 5, 1);
    caption(QStringLiteral("有效日期："), 5, 2);
    grid->addWidget(dtp_CardDate, 5, 3, Qt::AlignLeft);

    caption(QStringLiteral("密码："), 6, 0);
    grid->addWidget(edt_FirstPwd, 6, 1);
    caption(QStringLiteral("确认密码："), 6, 2);
    grid->addWidget(edt_ConfirmPwd, 6, 3);

    caption(QStringLiteral("详细地址："), 7, 0);
    // The address and the memo below span columns 1 to 3, so they get the full width of the form.
    grid->addWidget(UserAddress, 7, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("备注："), group), 8, 0,
                    Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(UserOther, 8, 1, 1, 3);
    grid->addWidget(chk_CardStop, 9, 1);
    grid->setColumnMinimumWidth(1, 170);
    grid->setColumnMinimumWidth(3, 230);

    BtnOk = new QPushButton(QStringLiteral("   确  定 "), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    // With auto-default off on both buttons, Enter typed in a text box does not press 确定 or 取消.
    BtnOk->setAutoDefault(false);
    BtnCancel = new QPushButton(QStringLiteral("   取 消 "), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addSpacing(30);
    buttons->addWidget(BtnCancel);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(group);
    layout->addLayout(buttons);
    // SetFixedSize sizes the dialog to its layout's size hint and keeps it at that size.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(BtnOk, &QPushButton::clicked, this, &TCreateCard::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TCreateCard::BtnCancelClick);
}

// Spontaneous show events come from the window system, for example when a minimized window is
// restored. Skipping them means FormShow resets the entries only when the program itself shows the
// dialog.
void TCreateCard::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TCreateCard::FormShow()
{
    // Passwords are taken only when the setting is exactly 1; collect() and the request in
    // BtnOkClick test the same value.
    const bool passwords = m_ctx.session.settings.FEnabledCard == 1;
    edt_FirstPwd->setEnabled(passwords);
    edt_ConfirmPwd->setEnabled(passwords);
    UserOther->clear();
    // All four list fills run inside one Guarded call, so a failing query skips the fills after
    // it.
    Guarded(m_ctx.prompter, [&] {
        FillComboBox(UserSex, m_ctx.db,
                     {QStringLiteral("SELECT SexName FROM User_Sex ORDER BY SexID"), {}});
        // The first entry is selected, or none (-1) when the table gave no rows.
        UserSex->setCurrentIndex(UserSex->count() > 0 ? 0 : -1);
        FillComboBox(UserYear, m_ctx.db,
                     {QStringLiteral("SELECT YearName FROM Date_Year ORDER BY YearID"), {}});
        // Index 20 is selected when there are more than 20 year names, otherwise the last one. For
        // example, 15 names select index 14, and an empty list gives -1, meaning no selection.
        UserYear->setCurrentIndex(UserYear->count() > 20 ? 20 : UserYear->count() - 1);
        FillComboBox(UserMonth, m_ctx.db,
                     {QStringLiteral("SELECT MonthName FROM Date_Month ORDER BY MonthID"), {}});
        UserMonth->setCurrentIndex(UserMonth->count() > 0 ? 0 : -1);
        FillComboBox(UserDay, m_ctx.db,
                     {QStringLiteral("SELECT DayName FROM Date_Day ORDER BY DayID"), {}});
        UserDay->setCurrentIndex(UserDay->count() > 0 ? 0 : -1);
    });
    Label5->setText(AppInfo::MemberFieldCaption1 + QStringLiteral("："));
    Label14->setText(AppInfo::MemberFieldCaption2 + QStringLiteral("："));
    Label16->setText(AppInfo::MemberFieldCaption3 + QStringLiteral("："));
    // The expiry is reset to this fixed date on every show, whatever was chosen before.
    dtp_CardDate->setDate(QDate(2999, 1, 1));
    UserCard->setFocus();
}

// Gathers the entries into a MemberFields. The password fields are filled only when passwords are
// on; otherwise they keep whatever MemberFields starts with.
MemberFields TCreateCard::collect() const
{
    MemberFields f;
    f.card = UserCard->text();
    f.name = UserName->text();
    f.sex = UserSex->currentText();
    f.year = UserYear->currentText();
    f.month = UserMonth->currentText();
    f.day = UserDay->currentText();
    f.tel = UserTel->text();
    f.mobi = UserMobi->text();
    f.address = UserAddress->text();
    f.work = UserWork->text();
    f.wenhua = UserWenhua->text();
    f.likeColor = UserLikeColor->text();
    f.size = UserSize->text();
    f.yaowei = UserYaowei->text();
    f.other = UserOther->toPlainText();
    f.expiry = dtp_CardDate->date();
    f.locked = chk_CardStop->isChecked();
    if (m_ctx.session.settings.FEnabledCard == 1) {
        f.password = edt_FirstPwd->text();
        f.confirmPassword = edt_ConfirmPwd->text();
    }
    return f;
}

// The request carries the entries, the password setting and the clock's time. DbError is caught
// here rather than by Guarded so that the message is the member-specific MemberText::IssueFailed.
void TCreateCard::BtnOkClick()
{
    Outcome outcome;
    try {
        outcome = Perform(m_ctx.notices, MemberRecords(m_ctx.db),
                          NewMemberRequest{collect(), m_ctx.session.settings.FEnabledCard == 1,
                                           m_ctx.clock.now()});
    } catch (const DbError &) {
        m_ctx.prompter.error(MemberText::IssueFailed);
        return;
    }
    // A refusal is shown against this dialog and the entries are kept, so the user can correct
    // them and press 确定 again.
    if (outcome.refusal) {
        ShowRefusal(m_ctx.prompter, this, *outcome.refusal);
        return;
    }
    // The form is cleared before the success message, so the box behind the message is already
    // empty for the next card.
    clearAfterIssue();
    m_ctx.prompter.information(MemberText::Issued);
    UserCard->setFocus();
}

// Clears the text boxes, passwords and memo, and deselects sex. The birth date, expiry and 卡锁定
// keep their values for the next card.
void TCreateCard::clearAfterIssue()
{
    for (QLineEdit *edit :
         {UserCard, UserName, UserTel, UserMobi, UserAddress, UserWork, UserLikeColor, UserWenhua,
          UserSize, UserYaowei, edt_FirstPwd, edt_ConfirmPwd})
        edit->clear();
    UserSex->setCurrentIndex(-1);
    UserOther->clear();
}

// Clears the listed text boxes and the memo, then closes the dialog. The object stays alive, and
// the next show runs FormShow again.
void TCreateCard::BtnCancelClick()
{
    for (QLineEdit *edit : {UserCard, UserName, UserWenhua, UserLikeColor, UserYaowei, UserTel,
                            UserMobi, UserAddress})
        edit->clear();
    UserOther->clear();
    close();
}
