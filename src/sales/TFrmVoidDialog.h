#pragma once

#include "sales/SaleVoid.h"

#include <QDialog>
#include <optional>

class Prompter;
class QLabel;
class QLineEdit;
class QPushButton;

// The void of a whole sale (整单退货) before it is done: the sale's receipt
// number, the goods taken back and the refund it will give in cash and to
// the stored value, and the reason, which must be typed.
class TFrmVoidDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmVoidDialog(Prompter &prompter, QWidget *parent = nullptr);

    // Shows the dialog modally, filled from the plan. The reason typed
    // (accepted by SaleVoid::CheckReason); nothing on 关闭.
    std::optional<QString> AskReason(const SaleVoid::Plan &plan);

    QLabel *lbl_BillNo;
    QLabel *lbl_Amount;
    QLabel *lbl_Cash;
    QLabel *lbl_Card;
    QLabel *lbl_Points; // the member's points after the void; empty for a walk-in
    QLineEdit *edt_Reason;
    QPushButton *btnOk;
    QPushButton *btnClose;

    void btnOkClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Prompter &m_prompter;
    std::optional<QString> m_reason;
};
