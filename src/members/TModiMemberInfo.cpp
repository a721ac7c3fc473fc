/*
 * A modal dialog that edits one member record, picked by its User_ID. EditMember checks that the
 * member exists, stores the id with SetMember and runs exec(). The show event then calls FormShow,
 * which reads m_userId and fills the fields and lookup lists from the database. BtnOkClick gathers
 * the fields into a MemberFields, hands them to Perform as a MemberEditRequest and, on success,
 * emits memberSaved and accepts. The id must be set before the dialog is shown, because FormShow
 * loads whatever m_userId holds; while it is 0, only the captions are set.
 */
#include "members/TModiMemberInfo.h"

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
#include <QSqlQuery>
#include <QVBoxLayout>

namespace
{

// Builds an editable list that never adds typed text as a new entry (NoInsert). Its editor is
// capped at `maxLength` characters: 4 for the year, 2 for the month and the day.
QComboBox *makeDateList(QWidget *parent, const char *name, int maxLength, int width)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->lineEdit()->setMaxLength(maxLength);
    box->setMinimumWidth(width);
    box->setMaxVisibleItems(15);
    return box;
}

// Shows `text` in an editable list, selecting its entry when there is one.
void SetListText(QComboBox *box, const QString &text)
{
    // Empty text gives index -1, so no entry is chosen; text that is not in the list also gives -1
    // from findText. setEditText runs after setCurrentIndex because changing the index rewrites
    // the edit text. This way a value missing from the list is still shown.
    const int index = text.isEmpty() ? -1 : box->findText(text);
    box->setCurrentIndex(index);
    box->setEditText(text);
}
} // namespace

// The dialog stays on top of other windows and cannot be resized by the user; the layout's
// SetFixedSize below fixes its size.
TModiMemberInfo::TModiMemberInfo(AppContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_ctx(ctx)
{
    setObjectName(QStringLiteral("TModiMemberInfo"));
    setWindowTitle(QStringLiteral("修改用户信息"));
    setModal(true);

    auto *group = new QGroupBox(QStringLiteral("   修改用户信息   "), this);
    group->setObjectName(QStringLiteral("GroupBox1"));

    Edit1 = MakeLineEdit(group, "Edit1", CardNumberMaxLength);
    Edit2 = MakeLineEdit(group, "Edit2", 20);
    ComboBox1 = new QComboBox(group);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(80);
    ComboBox2 = makeDateList(group, "ComboBox2", 4, 70);
    ComboBox3 = makeDateList(group, "ComboBox3", 2, 50);
    ComboBox4 = makeDateList(group, "ComboBox4", 2, 50);
    Edit3 = MakeLineEdit(group, "Edit3", 20);
    Edit4 = MakeLineEdit(group, "Edit4", 20);
    Edit5 = MakeLineEdit(group, "Edit5", 20);
    Edit6 = MakeLineEdit(group, "Edit6", 20);
    Edit7 = MakeLineEdit(group, "Edit7", 20);
    Edit8 = MakeLineEdit(group, "Edit8", 30);
    Edit9 = MakeLineEdit(group, "Edit9", 30);
    Edit10 = MakeLineEdit(group, "Edit10", 100);
    Label5 = new QLabel(group);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label2 = new QLabel(group);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label6 = new QLabel(group);
    Label6->setObjectName(QStringLiteral("Label6"));
    auto *memo = new MemoWidget(150, group);
    memo->setObjectName(QStringLiteral("Memo1"));
    memo->setFixedHeight(60);
    Memo1 = memo;
    dtp_CardDate = new QDateEdit(group);
    dtp_CardDate->setObjectName(QStringLiteral("dtp_CardDate"));
    dtp_CardDate->setCalendarPopup(true);
    dtp_CardDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    chk_UserCardStop = new QCheckBox(QStringLiteral("锁定"), group);
    chk_UserCardStop->setObjectName(QStringLiteral("chk_UserCardStop"));
    // The stored password is shown here only for reference. Only the two fields below are typed
    // into, and only they are read on save.
    edt_FirstPwd = MakeLineEdit(group, "edt_FirstPwd", 10, true);
    edt_FirstPwd->setReadOnly(true);
    edt_SecondPwd = MakeLineEdit(group, "edt_SecondPwd", 10, true);
    edt_ConfirmPwd = MakeLineEdit(group, "edt_ConfirmPwd", 10, true);

    auto *grid = new QGridLayout(group);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    // Puts a right-aligned caption label into the given grid cell.
    const auto caption = [&](const QString &text, int row, int column) {
        grid->addWidget(new QLabel(text, group), row, column, Qt::AlignRight);
    };
    caption(QStringLiteral("会员卡号："), 0, 0);
    grid->addWidget(Edit1, 0, 1);
    caption(QStringLiteral("姓名："), 0, 2);
    grid->addWidget(Edit2, 0, 3);

    caption(QStringLiteral("性别："), 1, 0);
    grid->addWidget(ComboBox1, 1, 1, Qt::AlignLeft);
    caption(QStringLiteral("出生日期："), 1, 2);
    auto *birth = new QHBoxLayout;
    birth->addWidget(ComboBox2);
    birth->addWidget(new QLabel(QStringLiteral("年"), group));
    birth->addWidget(ComboBox3);
    birth->addWidget(new QLabel(QStringLiteral("月"), group));
    birth->addWidget(ComboBox4);
    birth->addWidget(new QLabel(QStringLiteral("日"), group));
    birth->addStretch();
    grid->addLayout(birth, 1, 3);

    caption(QStringLiteral("职业："), 2, 0);
    grid->addWidget(Edit3, 2, 1);
    caption(QStringLiteral("文化程度："), 2, 2);
    grid->addWidget(Edit4, 2, 3);

    // Label5, Label2 and Label6 start blank; FormShow sets their text from AppInfo on each
    // showing.
    grid->addWidget(Label5, 3, 0, Qt::AlignRight);
    grid->addWidget(Edit5, 3, 1);
    grid->addWidget(Label2, 3, 2, Qt::AlignRight);
    grid->addWidget(Edit6, 3, 3);

    grid->addWidget(Label6, 4, 0, Qt::AlignRight);
    grid->addWidget(Edit7, 4, 1);
    caption(QStringLiteral("电话号码："), 4, 2);
    grid->addWidget(Edit8, 4, 3);

    caption(QStringLiteral("手机："), 5, 0);
    grid->addWidget(Edit9, 5, 1);
    caption(QStringLiteral("有效日期："), 5, 2);
    auto *validity = new QHBoxLayout;
    validity->addWidget(dtp_CardDate);
    validity->addSpacing(12);
    validity->addWidget(chk_UserCardStop);
    validity->addStretch();
    grid->addLayout(validity, 5, 3);

    caption(QStringLiteral("原始密码："), 6, 0);
    grid->addWidget(edt_FirstPwd, 6, 1);
    caption(QStringLiteral("修改密码："), 6, 2);
    grid->addWidget(edt_SecondPwd, 6, 3);
    caption(QStringLiteral("确认密码："), 7, 2);
    grid->addWidget(edt_ConfirmPwd, 7, 3);

    caption(QStringLiteral("详细地址："), 8, 0);
    grid->addWidget(Edit10, 8, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("备注："), group), 9, 0,
                    Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(Memo1, 9, 1, 1, 3);
    grid->setColumnMinimumWidth(1, 170);
    grid->setColumnMinimumWidth(3, 230);

    BtnOk = new QPushButton(QStringLiteral("   确   定   "), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    // With auto-default off on both buttons, pressing Enter in a field neither saves nor cancels.
    BtnOk->setAutoDefault(false);
    BtnCancel = new QPushButton(QStringLiteral("   取   消   "), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addSpacing(30);
    buttons->addWidget(BtnCancel);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(BtnOk, &QPushButton::clicked, this, &TModiMemberInfo::BtnOkClick);
    // Cancel rejects the dialog, so EditMember returns false.
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TModiMemberInfo::EditMember(qint64 userId)
{
    bool exists = false;
    // If Guarded reports a failed lookup, EditMember returns false without opening the dialog.
    if (!Guarded(m_ctx.prompter, [&] { exists = LoadMember(m_ctx.db, userId).has_value(); }))
        return false;
    if (!exists) {
        m_ctx.prompter.information(QStringLiteral("没有查到此用户！"));
        return false;
    }
    // The id is set before exec() because exec() shows the dialog, and the show event's FormShow
    // loads m_userId.
    SetMember(userId);
    return exec() == QDialog::Accepted;
}

void TModiMemberInfo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, for example restoring a minimized window.
    // Skipping them keeps unsaved typing from being overwritten by a reload.
    if (!event->spontaneous())
        FormShow();
}

void TModiMemberInfo::FormShow()
{
    // The three free-field captions are read from AppInfo on every showing, so a changed caption
    // is picked up the next time the dialog opens.
    Label5->setText(AppInfo::MemberFieldCaption1 + QStringLiteral("："));
    Label2->setText(AppInfo::MemberFieldCaption2 + QStringLiteral("："));
    Label6->setText(AppInfo::MemberFieldCaption3 + QStringLiteral("："));
    // No member is chosen, so the fields keep whatever they last held.
    if (m_userId == 0)
        return;

    Guarded(m_ctx.prompter, [&] {
        const std::optional<Member> m = LoadMember(m_ctx.db, m_userId);
        // A member removed since EditMember checked it leaves the fields unchanged.
        if (!m)
            return;
        Edit1->setText(m->card.trimmed());
        Edit2->setText(m->name.trimmed());
        Edit3->setText(m->work.trimmed());
        Edit4->setText(m->wenhua.trimmed());
        Edit5->setText(m->likeColor.trimmed());
        Edit6->setText(m->size.trimmed());
        Edit7->setText(m->yaowei.trimmed());
        Edit8->setText(m->tel.trimmed());
        Edit9->setText(m->mobi.trimmed());
        Edit10->setText(m->address.trimmed());
        Memo1->setPlainText(m->other.trimmed());
        // A card without a readable expiry date shows today, which must be
        // changed before saving.
        const QDate expiry = ParseStoredDate(m->validUntil.trimmed());
        dtp_CardDate->setDate(expiry.isValid() ? expiry : m_ctx.clock.today());
        chk_UserCardStop->setChecked(m->locked());

        // Password editing depends on FEnabledCard being 1. All three fields are cleared on each
        // load so one member's typed passwords never carry over to the next.
        const bool passwords = m_ctx.session.settings.FEnabledCard == 1;
        for (QLineEdit *edit : {edt_FirstPwd, edt_SecondPwd, edt_ConfirmPwd}) {
            edit->setEnabled(passwords);
            edit->clear();
        }
        if (passwords)
            edt_FirstPwd->setText(m->cardPassword.trimmed());

        const QString sex = m->sex.trimmed();
        ComboBox1->clear();
        // The chosen row comes from SexID minus 1, which assumes the IDs run 1, 2, … in list
        // order. For example, a match on SexID 2 selects row 1. With no match the index stays 0.
        int sexIndex = 0;
        QSqlQuery sexes =
            m_ctx.db.exec(QStringLiteral("SELECT SexID, SexName FROM User_Sex ORDER BY SexID"));
        while (sexes.next()) {
            ComboBox1->addItem(sexes.value(1).toString());
            if (sexes.value(1).toString() == sex)
                sexIndex = sexes.value(0).toInt() - 1;
        }
        // An index outside the list, such as one from a gap in SexID, falls back to the first
        // entry.
        ComboBox1->setCurrentIndex(sexIndex >= 0 && sexIndex < ComboBox1->count() ? sexIndex : 0);

        // The year, month and day lists are reloaded from their tables on every showing.
        FillComboBox(ComboBox2, m_ctx.db,
                     {QStringLiteral("SELECT YearName FROM Date_Year ORDER BY YearID"), {}});
        FillComboBox(ComboBox3, m_ctx.db,
                     {QStringLiteral("SELECT MonthName FROM Date_Month ORDER BY MonthID"), {}});
        FillComboBox(ComboBox4, m_ctx.db,
                     {QStringLiteral("SELECT DayName FROM Date_Day ORDER BY DayID"), {}});
        // A birth date that is empty or no date shows empty lists; saving then
        // asks for one.
        const QDate birth = ParseStoredDate(m->birthday.trimmed());
        // Parts are written without zero padding. For example, 1985-03-07 gives "1985", "3" and
        // "7"; SetListText shows each one even if the list spells it differently.
        SetListText(ComboBox2, birth.isValid() ? QString::number(birth.year()) : QString());
        SetListText(ComboBox3, birth.isValid() ? QString::number(birth.month()) : QString());
        SetListText(ComboBox4, birth.isValid() ? QString::number(birth.day()) : QString());
    });
    // Focus goes to the card number after each load, whether or not loading succeeded.
    Edit1->setFocus();
}

void TModiMemberInfo::BtnOkClick()
{
    // The raw text of every field is collected here; checking and trimming are left to Perform.
    MemberFields f;
    f.card = Edit1->text();
    f.name = Edit2->text();
    f.sex = ComboBox1->currentText();
    f.year = ComboBox2->currentText();
    f.month = ComboBox3->currentText();
    f.day = ComboBox4->currentText();
    f.work = Edit3->text();
    f.wenhua = Edit4->text();
    f.likeColor = Edit5->text();
    f.size = Edit6->text();
    f.yaowei = Edit7->text();
    f.tel = Edit8->text();
    f.mobi = Edit9->text();
    f.address = Edit10->text();
    f.other = Memo1->toPlainText();
    f.expiry = dtp_CardDate->date();
    f.locked = chk_UserCardStop->isChecked();
    // When card passwords are off, the password fields stay empty in the request, and Perform is
    // told through `passwords`.
    const bool passwords = m_ctx.session.settings.FEnabledCard == 1;
    if (passwords) {
        f.password = edt_SecondPwd->text();
        f.confirmPassword = edt_ConfirmPwd->text();
    }
    // The id is copied so the request carries the member this showing loaded.
    const qint64 userId = m_userId;

    Outcome outcome;
    if (!Guarded(m_ctx.prompter, [&] {
            outcome = Perform(m_ctx.notices, MemberRecords(m_ctx.db),
                              MemberEditRequest{userId, f, passwords, m_ctx.clock.now()});
        }))
        return;
    if (const Check refusal = outcome.refusal) {
        // A card number that already belongs to another member is cleared so that a different one
        // can be typed.
        if (refusal->message == MemberText::CardTakenOnEdit)
            Edit1->clear();
        ShowRefusal(m_ctx.prompter, this, *refusal);
        return;
    }
    m_ctx.prompter.information(MemberText::Saved);
    // The signal is emitted before accept(), and accept() makes exec() in EditMember return
    // Accepted, so EditMember returns true.
    emit memberSaved(userId);
    accept();
}
