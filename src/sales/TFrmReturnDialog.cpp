/*
 * A modal, frameless, always-on-top dialog that asks how a mixed sale's line refund splits between
 * cash and stored value. AskSplit fills the boxes from the plan and its offered refund, then
 * blocks in exec(). btnOkClick parses both boxes and runs SaleReturn::CheckSplit, and only on
 * acceptance stores the split and closes. The event filter moves Enter from the cash box to the
 * card box and then to OK, and drops keys that AcceptsAmountKey rejects. LayOutReturnDialog
 * arranges the grid, a wrapped note and the buttons.
 */
#include "sales/TFrmReturnDialog.h"

#include "data/TextRules.h"
#include "platform/Prompter.h"
#include "widgets/FormWidget.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrmReturnDialog::TFrmReturnDialog(Prompter &prompter, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_prompter(prompter)
{
    setObjectName(QStringLiteral("TFrmReturnDialog"));
    setWindowTitle(QStringLiteral("退货提示"));
    setModal(true);
    setStyleSheet(QStringLiteral("#TFrmReturnDialog { border: 2px solid #3c3c3c; }"));

    const auto box = [this](const char *name) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        // Every box takes at most 9 characters, right-aligned. The filter installed here handles
        // Enter and key screening for the boxes.
        edit->setMaxLength(9);
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edit->installEventFilter(this);
        return edit;
    };
    edtPayMoney = box("edtPayMoney");
    // The amount to refund is display only. Being read-only also keeps the event filter from
    // acting on it.
    edtPayMoney->setReadOnly(true);
    edt_Cash = box("edt_Cash");
    edt_Card = box("edt_Card");
    btnOk = MakeButton(this, "btnOk", QStringLiteral("确定"));
    btnClose = MakeButton(this, "btnClose", QStringLiteral("关闭"));

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("应退金额："), this), 0, 0, Qt::AlignRight);
    grid->addWidget(edtPayMoney, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("现金"), this), 1, 0, Qt::AlignRight);
    grid->addWidget(edt_Cash, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("储值卡"), this), 2, 0, Qt::AlignRight);
    grid->addWidget(edt_Card, 2, 1);
    LayOutReturnDialog(this, grid,
                       QStringLiteral("注：1、录入现金和储值卡金额不能大于消费时现金和储值卡金额。"
                                      "2  、录入的现金和储值卡金额之和不能大于应退金额。"),
                       btnOk, btnClose);

    connect(btnOk, &QPushButton::clicked, this, &TFrmReturnDialog::btnOkClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

std::optional<SaleReturn::Split> TFrmReturnDialog::AskSplit(const SaleReturn::Plan &plan)
{
    m_plan = plan;
    // Clearing the previous split means closing with 关闭 or Escape returns nothing.
    m_split.reset();
    edtPayMoney->setText(NumberText(plan.amount.toDouble()));
    const SaleReturn::Split offered = plan.offeredRefund();
    edt_Cash->setText(NumberText(offered.cash.toDouble()));
    edt_Card->setText(NumberText(offered.storedValue.toDouble()));
    edt_Cash->selectAll();
    edt_Cash->setFocus();
    // exec() blocks until accept or reject. Only btnOkClick's accepting path sets m_split.
    exec();
    return m_split;
}

void TFrmReturnDialog::btnOkClick()
{
    SaleReturn::Split split;
    const struct {
        QLineEdit *box;
        const char *caption;
        Money *into;
    } parts[] = {{edt_Cash, "现金金额", &split.cash}, {edt_Card, "储值卡金额", &split.storedValue}};
    for (const auto &p : parts) {
        const QString text = p.box->text().trimmed();
        // An empty box counts as 0, so a blank card box means everything in cash.
        const std::optional<Money> amount =
            Money::parse(text.isEmpty() ? QStringLiteral("0") : text);
        if (!amount) {
            const QString caption = QString::fromUtf8(p.caption);
            // A failed parse chooses between the out-of-range message and the digits-only message.
            // The box's object name becomes the refusal's focus, as with CheckSplit's refusals.
            ShowRefusal(m_prompter, this,
                        {Money::outOfRange(text) ? Money::OutOfRangeMessage(caption)
                                                 : caption + QStringLiteral("只能为数字!"),
                         p.box->objectName()});
            return;
        }
        *p.into = *amount;
    }
    // Both parts have parsed by now, so CheckSplit's refusals concern the amounts, not the text.
    if (const std::optional<Refusal> refusal = SaleReturn::CheckSplit(m_plan, split)) {
        ShowRefusal(m_prompter, this, *refusal);
        return;
    }
    m_split = split;
    accept();
}

bool TFrmReturnDialog::eventFilter(QObject *watched, QEvent *event)
{
    auto *box = qobject_cast<QLineEdit *>(watched);
    if (event->type() == QEvent::KeyPress && box && !box->isReadOnly()) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Enter in the cash box moves to the card box, and Enter in the card box submits. The key
        // is consumed either way.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (box == edt_Cash)
                edt_Card->setFocus();
            else
                btnOkClick();
            return true;
        }
        const QString typed = key->text();
        // Only single printable characters are screened. Keys such as Backspace and the arrows
        // carry no printable text and pass through.
        if (typed.size() == 1 && typed.at(0).isPrint() &&
            !AcceptsAmountKey(box->text(), typed.at(0)))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void LayOutReturnDialog(QDialog *dialog, QGridLayout *grid, const QString &note, QPushButton *ok,
                        QPushButton *close)
{
    auto *noteLabel = new QLabel(note, dialog);
    noteLabel->setWordWrap(true);
    noteLabel->setMaximumWidth(320);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(20, 16, 20, 14);
    layout->addLayout(grid);
    layout->addWidget(noteLabel);
    layout->addLayout(buttons);
    // A fixed size makes the dialog take its layout's size and not be resizable. The note wraps
    // within 320 pixels.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
