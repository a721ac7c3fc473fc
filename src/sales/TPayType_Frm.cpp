/*
 * Runs the payment dialog shared by the checkouts. Pay stores the PaymentOperation, starts the
 * PaymentEntry with the amount due and the stored value, and blocks in exec(). BtnOkClick takes
 * the confirmed split from the entry and lets the operation write it. Only after a successful
 * write does it keep the id, run AfterCommit, show the success message and accept. m_operation is
 * set only while Pay runs, and at any other time 确定 does nothing.
 */
#include "sales/TPayType_Frm.h"

#include "widgets/FormWidget.h"
#include "widgets/PaymentEntryWidget.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TPayType_Frm::TPayType_Frm(AppContext &ctx, QWidget *parent, const QString &name,
                           const QString &caption, bool frameless)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint |
                          (frameless ? Qt::FramelessWindowHint
                                     : Qt::WindowTitleHint | Qt::WindowCloseButtonHint)),
      m_ctx(ctx)
{
    setObjectName(name);
    setWindowTitle(caption);
    setModal(true);
    // The #name selector matches only the dialog itself, so its child widgets keep their own look.
    setStyleSheet(
        QStringLiteral("#%1 { background-color: #808080; border: 2px solid #3c3c3c; }").arg(name));

    Entry = new PaymentEntry(ctx.prompter, this);
    edt_PayMoney = Entry->edt_PayMoney;
    edt_Cash = Entry->edt_Cash;
    edt_Card = Entry->edt_Card;
    edt_RealMoney = Entry->edt_RealMoney;
    edt_PayZero = Entry->edt_PayZero;

    BtnOk = new QPushButton(QStringLiteral("   确  定"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    // Neither button is auto-default, so QDialog does not turn Enter into a click of one of them;
    // keyPressEvent hands Enter to the focused button instead.
    BtnOk->setAutoDefault(false);
    BtnOk->setMinimumHeight(34);
    btnCancel = new QPushButton(QStringLiteral("   取  消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    btnCancel->setMinimumHeight(34);
    // Clicking 取消 must not first run the stored-value check of the field
    // the operator leaves: nothing is paid anyway.
    btnCancel->setFocusPolicy(Qt::TabFocus);
    Entry->setConfirmButton(BtnOk);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 24, 28, 20);
    layout->addWidget(Entry);
    layout->addSpacing(10);
    layout->addLayout(buttons);
    // The dialog keeps exactly the size its layout asks for.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setTabOrder(edt_PayMoney, BtnOk);
    setTabOrder(BtnOk, btnCancel);

    connect(BtnOk, &QPushButton::clicked, this, &TPayType_Frm::BtnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

std::optional<qint64> TPayType_Frm::Pay(const PaymentDue &due, PaymentOperation &operation)
{
    m_operation = &operation;
    // 0 means nothing paid, so an accepted dialog with an id of 0 still makes Pay return nothing.
    m_paidId = 0;
    Entry->Start(due.due, due.dueText, due.balance, due.balanceText);
    const bool paid = exec() == QDialog::Accepted && m_paidId != 0;
    m_operation = nullptr;
    if (!paid)
        return std::nullopt;
    return m_paidId;
}

void TPayType_Frm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window without a frame is not always activated by the window manager.
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            activateWindow();
    });
}

void TPayType_Frm::BtnOkClick()
{
    // Ignores 确定 when no Pay call is running.
    if (!m_operation)
        return;
    const std::optional<PaymentSplit> split = Entry->Confirmed();
    // When the entry gives no confirmed split, the dialog simply stays open.
    if (!split)
        return;
    const PaymentAmounts amounts{split->paid, Entry->cashText(), Entry->storedValueText(),
                                 Entry->changeText()};
    PaymentOutcome outcome;
    // A failing write is shown and undone as a whole; the dialog stays open.
    if (!Guarded(m_ctx.prompter, [&] { outcome = m_operation->Run(amounts); }))
        return;
    if (outcome.refusal) {
        ShowRefusal(m_ctx.prompter, this, *outcome.refusal);
        // Some refusals close the dialog with reject, so Pay returns nothing; the rest keep it
        // open for another try.
        if (outcome.closeDialog)
            reject();
        return;
    }
    m_paidId = outcome.id;
    // Everything is stored: what follows (receipts) undoes nothing.
    m_operation->AfterCommit(amounts, m_paidId);
    m_ctx.prompter.information(m_operation->SuccessMessage());
    accept();
}

void TPayType_Frm::keyPressEvent(QKeyEvent *event)
{
    // Enter belongs to the fields' own checks and to the focused button.
    if (PressFocusedButton(this, event))
        return;
    QDialog::keyPressEvent(event);
}
