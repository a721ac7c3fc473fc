/*
 * Builds and runs the 整单退货 confirmation dialog. AskReason fills the read-only labels from a
 * SaleVoid::Plan, empties the reason box and blocks in exec(). btnOkClick, reached through 确定 or
 * Enter in the reason box, accepts only a reason that SaleVoid::CheckReason lets through. m_reason
 * is reset at the start of each AskReason, so a dialog closed with 关闭 returns nothing instead of
 * an earlier reason.
 */
#include "sales/TFrmVoidDialog.h"

#include "data/TextRules.h"
#include "platform/Prompter.h"
#include "printing/ReceiptLayout.h"
#include "sales/TFrmReturnDialog.h"
#include "widgets/FormWidget.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFrmVoidDialog::TFrmVoidDialog(Prompter &prompter, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_prompter(prompter)
{
    setObjectName(QStringLiteral("TFrmVoidDialog"));
    setWindowTitle(QStringLiteral("整单退货"));
    setModal(true);

    // Makes a right-aligned value label, at least 160 pixels wide, for each figure row.
    const auto value = [this](const char *name) {
        auto *label = new QLabel(this);
        label->setObjectName(QLatin1String(name));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setMinimumWidth(160);
        return label;
    };
    lbl_BillNo = value("lbl_BillNo");
    lbl_Amount = value("lbl_Amount");
    lbl_Cash = value("lbl_Cash");
    lbl_Card = value("lbl_Card");
    lbl_Points = value("lbl_Points");
    edt_Reason = new QLineEdit(this);
    // Refusals point at a widget by its object name, so the box takes its name and its length
    // limit from SaleVoid.
    edt_Reason->setObjectName(SaleVoid::ReasonBox);
    edt_Reason->setMaxLength(SaleVoid::ReasonMaxLength);
    edt_Reason->installEventFilter(this);
    btnOk = MakeButton(this, "btnOk", QStringLiteral("确定"));
    btnClose = MakeButton(this, "btnClose", QStringLiteral("关闭"));

    auto *grid = new QGridLayout;
    const QList<QPair<QString, QWidget *>> rows = {
        {QStringLiteral("单号："), lbl_BillNo},       {QStringLiteral("退货金额："), lbl_Amount},
        {QStringLiteral("退现金："), lbl_Cash},       {QStringLiteral("退储值："), lbl_Card},
        {QStringLiteral("退货后积分："), lbl_Points}, {QStringLiteral("退货原因："), edt_Reason}};
    for (int i = 0; i < rows.size(); ++i) {
        grid->addWidget(new QLabel(rows.at(i).first, this), i, 0, Qt::AlignRight);
        grid->addWidget(rows.at(i).second, i, 1);
    }
    LayOutReturnDialog(this, grid,
                       QStringLiteral("注：该单据所有未退货的商品将全部退货，"
                                      "按原付款方式退回现金和储值卡。"),
                       btnOk, btnClose);

    connect(btnOk, &QPushButton::clicked, this, &TFrmVoidDialog::btnOkClick);
    // 关闭 rejects without setting m_reason, so AskReason returns nothing.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

std::optional<QString> TFrmVoidDialog::AskReason(const SaleVoid::Plan &plan)
{
    m_reason.reset();
    lbl_BillNo->setText(ReceiptLayout::receiptNumber(plan.saleId));
    lbl_Amount->setText(plan.amount.toString());
    lbl_Cash->setText(plan.refund.cash.toString());
    lbl_Card->setText(plan.refund.storedValue.toString());
    const std::optional<double> after = plan.pointsAfter();
    // With no points figure the label is left empty.
    lbl_Points->setText(after ? NumberText(*after) : QString());
    edt_Reason->clear();
    edt_Reason->setFocus();
    exec();
    return m_reason;
}

void TFrmVoidDialog::btnOkClick()
{
    // On a refusal the dialog stays open with the typed text kept for correction.
    if (const std::optional<Refusal> refusal = SaleVoid::CheckReason(edt_Reason->text())) {
        ShowRefusal(m_prompter, this, *refusal);
        return;
    }
    // Stores the text exactly as checked, without trimming.
    m_reason = edt_Reason->text();
    accept();
}

bool TFrmVoidDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edt_Reason && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter in the reason box works like 确定, and the key is swallowed.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            btnOkClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
