/*
 * A window to enter new service items and to list all of them. OK gathers the four inputs into a
 * request and runs it through Perform with ServiceItemEdit. A duplicate code, another refusal and
 * success each leave the boxes and grid in their own state. 修改, or activating a row, opens one
 * change dialog that is created once and reused; when it saves, the form is reset and the full
 * list reloaded. Each non-spontaneous show runs FormShow, so every showing starts with empty boxes
 * and the whole list.
 */
#include "countcards/TFrmServiceInfo.h"

#include "countcards/ServiceItems.h"
#include "countcards/TFrmModiServiceInfo.h"
#include "widgets/DataGridWidget.h"
#include "widgets/FormWidget.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace
{

// Widths for the four grid columns. LayoutItemGrid applies them, and each path that loads the grid
// calls it afterwards.
const QList<int> ItemWidths = {80, 120, 70, 150};

} // namespace

TFrmServiceInfo::TFrmServiceInfo(AppContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_ctx(ctx)
{
    setObjectName(QStringLiteral("TFrmServiceInfo"));
    setWindowTitle(QStringLiteral("服务项目定义"));

    auto *group = new QGroupBox(QStringLiteral("  服务项目信息录入区  "), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    // Maximum lengths come from ServiceItems, so a box cannot hold more than the item allows.
    edt_ServiceCard = MakeLineEdit(group, "edt_ServiceCard", ServiceItems::MaxCodeLength);
    edt_ServiceName = MakeLineEdit(group, "edt_ServiceName", ServiceItems::MaxNameLength);
    edtMemo = MakeLineEdit(group, "edtMemo", ServiceItems::MaxMemoLength);
    chkShow = new QCheckBox(QStringLiteral("是否显示"), group);
    chkShow->setObjectName(QStringLiteral("chkShow"));
    btnOk = MakeButton(group, "btnOk", QStringLiteral("确定(&O)"));
    btnCancel = MakeButton(group, "btnCancel", QStringLiteral("取消(&C)"));
    btnModify = MakeButton(group, "btnModify", QStringLiteral("修改(&M)"));

    auto *form = new QGridLayout(group);
    const auto caption = [&](const QString &text, QWidget *buddy, int row, int column) {
        auto *label = new QLabel(text, group);
        label->setBuddy(buddy);
        form->addWidget(label, row, column, Qt::AlignRight);
    };
    caption(QStringLiteral("服务项目代码："), edt_ServiceCard, 0, 0);
    form->addWidget(edt_ServiceCard, 0, 1);
    caption(QStringLiteral("服务项目名称："), edt_ServiceName, 0, 2);
    form->addWidget(edt_ServiceName, 0, 3);
    caption(QStringLiteral("备注："), edtMemo, 1, 0);
    form->addWidget(edtMemo, 1, 1, 1, 3);
    form->addWidget(chkShow, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnModify);
    form->addLayout(buttons, 2, 2, 1, 2);

    DBGrid1 = new DataGridWidget(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(MakeHeading(this, QStringLiteral("服务项目定义")));
    layout->addWidget(group);
    layout->addWidget(DBGrid1, 1);
    setFixedSize(560, 480);

    // Tab follows the form's reading order and ends in the grid.
    setTabOrder(edt_ServiceCard, edt_ServiceName);
    setTabOrder(edt_ServiceName, edtMemo);
    setTabOrder(edtMemo, chkShow);
    setTabOrder(chkShow, btnOk);
    setTabOrder(btnOk, btnCancel);
    setTabOrder(btnCancel, btnModify);
    setTabOrder(btnModify, DBGrid1);

    connect(btnOk, &QPushButton::clicked, this, &TFrmServiceInfo::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TFrmServiceInfo::btnCancelClick);
    connect(btnModify, &QPushButton::clicked, this, &TFrmServiceInfo::btnModifyClick);
    // Activating a row does the same as pressing 修改.
    connect(DBGrid1, &DataGridWidget::rowActivated, this, &TFrmServiceInfo::btnModifyClick);
    // Enter goes from box to box; in the remark it adds the item.
    connect(edt_ServiceCard, &QLineEdit::returnPressed, edt_ServiceName,
            qOverload<>(&QWidget::setFocus));
    connect(edt_ServiceName, &QLineEdit::returnPressed, edtMemo, qOverload<>(&QWidget::setFocus));
    connect(edtMemo, &QLineEdit::returnPressed, btnOk, &QPushButton::click);
}

void TFrmServiceInfo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only shows started by the program reset the form, not a restore from the window system.
    if (event->spontaneous())
        return;
    CenterOnScreen(this);
    FormShow();
}

void TFrmServiceInfo::keyPressEvent(QKeyEvent *event)
{
    // Enter belongs to the boxes and to the focused button, never to a
    // default button.
    if (PressFocusedButton(this, event))
        return;
    QDialog::keyPressEvent(event);
}

void TFrmServiceInfo::FormShow()
{
    // ResetItemForm ends with an empty list, and ShowAllItems then replaces it with every item, so
    // each showing ends with the full list.
    ResetItemForm();
    ShowAllItems();
    LayoutItemGrid();
}

void TFrmServiceInfo::ClearItemInputs()
{
    edt_ServiceCard->clear();
    edt_ServiceName->clear();
    edtMemo->clear();
    // A new item starts out shown unless the box is unticked.
    chkShow->setChecked(true);
}

void TFrmServiceInfo::showItems(const QuerySource &source)
{
    Guarded(m_ctx.prompter, [&] { DBGrid1->setSource(m_ctx.db, source); });
}

void TFrmServiceInfo::ShowEmptyItemList()
{
    showItems(ServiceItems::EmptyList());
}

void TFrmServiceInfo::ShowAllItems()
{
    showItems(ServiceItems::List());
    LayoutItemGrid();
}

void TFrmServiceInfo::ResetItemForm()
{
    ClearItemInputs();
    // Leaves the grid empty. Callers that want the items follow this with ShowAllItems.
    ShowEmptyItemList();
    edt_ServiceCard->setFocus();
}

void TFrmServiceInfo::LayoutItemGrid()
{
    // Titles centred (the grid's own heading), cells left-aligned.
    DBGrid1->setColumnWidths(ItemWidths);
}

void TFrmServiceInfo::btnOkClick()
{
    ServiceItemInput input;
    // The texts are passed untrimmed; any trimming or checking happens inside the edit run by
    // Perform.
    input.code = edt_ServiceCard->text();
    input.name = edt_ServiceName->text();
    input.memo = edtMemo->text();
    input.shown = chkShow->isChecked();
    Outcome outcome;
    // A failing insert is shown; the boxes keep what was typed.
    if (!Guarded(m_ctx.prompter, [&] {
            outcome =
                Perform(m_ctx.notices, ServiceItemEdit(m_ctx.db), NewServiceItemRequest{input});
        }))
        return;
    if (const std::optional<Refusal> &refusal = outcome.refusal) {
        // A duplicate is recognised only when the refusal text equals DuplicateMessage. Any other
        // wording takes the general ShowRefusal path below.
        if (refusal->message == ServiceItems::DuplicateMessage()) {
            m_ctx.prompter.information(refusal->message);
            // The grid is emptied and the code selected, so typing a new code replaces the old one
            // while the name and remark are kept.
            ShowEmptyItemList();
            edt_ServiceCard->selectAll();
            edt_ServiceCard->setFocus();
            LayoutItemGrid();
            return;
        }
        // Other refusals leave both the inputs and the grid as they were.
        ShowRefusal(m_ctx.prompter, this, *refusal);
        return;
    }
    // On success the list is reloaded, so the new item appears, and the boxes are emptied for the
    // next entry.
    ShowAllItems();
    ClearItemInputs();
    edt_ServiceCard->setFocus();
}

void TFrmServiceInfo::btnCancelClick()
{
    // Empties the form before closing. FormShow reloads it on the next showing anyway.
    ClearItemInputs();
    ShowEmptyItemList();
    LayoutItemGrid();
    close();
}

void TFrmServiceInfo::btnModifyClick()
{
    // With no rows or no selection there is nothing to change.
    if (DBGrid1->rowCount() == 0 || !DBGrid1->hasCurrentRow())
        return;
    // The code is read from the column titled 代码, so this title must match the one in the list's
    // source.
    const QString code = DBGrid1->currentValue(QStringLiteral("代码")).toString().trimmed();
    if (!m_modify)
        m_modify = new TFrmModiServiceInfo(m_ctx, this);
    // The dialog runs the change, which tells the other windows.
    if (!m_modify->EditItem(code))
        return;
    // After a saved change the boxes are cleared and the list emptied, then refilled with every
    // item. LayoutItemGrid runs again here, even though ShowAllItems has already applied the
    // widths.
    ResetItemForm();
    ShowAllItems();
    LayoutItemGrid();
}
