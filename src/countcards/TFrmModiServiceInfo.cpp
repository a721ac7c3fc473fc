/*
 * Edits the name, memo and 是否显示 flag of one service item, chosen by its code. EditItem keeps the
 * trimmed code and runs the dialog modally. The program's own showing loads the stored values into
 * the boxes. 确定 sends them through Perform with the change notices, and the dialog closes as
 * Accepted only when the edit neither fails nor is refused. The code is shown but can't be edited.
 */
#include "countcards/TFrmModiServiceInfo.h"

#include "countcards/ServiceItems.h"
#include "members/MemoWidget.h"
#include "widgets/FormWidget.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TFrmModiServiceInfo::TFrmModiServiceInfo(AppContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_ctx(ctx)
{
    setObjectName(QStringLiteral("TFrmModiServiceInfo"));
    setWindowTitle(QStringLiteral("修改计次项目"));

    QLabel *heading = MakeHeading(this, QStringLiteral("计次项目信息"), 20);

    edt_ServiceCode = MakeLineEdit(this, "edt_ServiceCode", ServiceItems::MaxCodeLength);
    edt_ServiceCode->setReadOnly(true);
    edt_ServiceName = MakeLineEdit(this, "edt_ServiceName", ServiceItems::MaxNameLength);
    mmOther = new MemoWidget(ServiceItems::MaxMemoLength, this);
    mmOther->setObjectName(QStringLiteral("mmOther"));
    // Tab moves out of the memo instead of being typed into it.
    mmOther->setTabChangesFocus(true);
    chkShow = new QCheckBox(QStringLiteral("是否显示"), this);
    chkShow->setObjectName(QStringLiteral("chkShow"));
    btnOk = MakeButton(this, "btnOk", QStringLiteral("确定"));
    btnClose = MakeButton(this, "btnClose", QStringLiteral("关闭"));

    auto *form = new QGridLayout;
    const auto caption = [&](const QString &text, QWidget *buddy, int row) {
        auto *label = new QLabel(text, this);
        label->setBuddy(buddy);
        form->addWidget(label, row, 0, Qt::AlignRight | Qt::AlignTop);
    };
    caption(QStringLiteral("服务项目代码："), edt_ServiceCode, 0);
    form->addWidget(edt_ServiceCode, 0, 1);
    caption(QStringLiteral("服务项目名称："), edt_ServiceName, 1);
    form->addWidget(edt_ServiceName, 1, 1);
    caption(QStringLiteral("备注："), mmOther, 2);
    form->addWidget(mmOther, 2, 1);
    form->addWidget(chkShow, 3, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnClose);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setFixedSize(400, 300);

    connect(btnOk, &QPushButton::clicked, this, &TFrmModiServiceInfo::btnOkClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in the name box confirms, like 确定.
    connect(edt_ServiceName, &QLineEdit::returnPressed, btnOk, &QPushButton::click);
}

bool TFrmModiServiceInfo::EditItem(const QString &code)
{
    // Trimmed once here; FormShow looks the item up by this value.
    m_code = code.trimmed();
    edt_ServiceCode->setText(m_code);
    // Blocks until accept() after a successful save, or until reject() from 关闭 or Esc. It returns
    // true only in the first case.
    return exec() == QDialog::Accepted;
}

void TFrmModiServiceInfo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    CenterOnScreen(this);
    FormShow();
}

void TFrmModiServiceInfo::FormShow()
{
    std::optional<ServiceItem> item;
    // If the lookup fails or finds nothing, the boxes keep what the previous editing left in them.
    if (Guarded(m_ctx.prompter, [&] { item = ServiceItems::FindByCode(m_ctx.db, m_code); }) &&
        item) {
        edt_ServiceName->setText(item->name.trimmed());
        mmOther->setPlainText(item->memo.trimmed());
        // Any other stored value leaves the box as it was.
        if (item->showed == 1)
            chkShow->setChecked(true);
        else if (item->showed == 0)
            chkShow->setChecked(false);
    }
    // Focus goes to the read-only code box, with its text selected.
    edt_ServiceCode->selectAll();
    edt_ServiceCode->setFocus();
}

void TFrmModiServiceInfo::btnOkClick()
{
    ServiceItemInput input;
    input.code = edt_ServiceCode->text();
    input.name = edt_ServiceName->text();
    input.memo = mmOther->toPlainText();
    input.shown = chkShow->isChecked();
    Outcome outcome;
    // A failing update is shown; the dialog stays open with what was typed.
    if (!Guarded(m_ctx.prompter, [&] {
            outcome =
                Perform(m_ctx.notices, ServiceItemEdit(m_ctx.db), ServiceItemChangeRequest{input});
        }))
        return;
    if (outcome.refusal) {
        ShowRefusal(m_ctx.prompter, this, *outcome.refusal);
        return;
    }
    accept();
}
