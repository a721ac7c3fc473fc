#pragma once

#include "context/AppContext.h"
#include "members/Member.h"

#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

// 补卡: gives a member a new card in place of a lost one. Shows the member's
// card, name, stored value and points, takes the new number (typed, or
// scanned with its Enter) and, when the shop's card passwords are on, the
// new card's password twice. The old number is void from then on.
class TFrmReplaceCard : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmReplaceCard(AppContext &ctx, QWidget *parent = nullptr);

    // Opens the dialog modally for member `memberId`; true when the card was
    // replaced.
    bool ReplaceCard(qint64 memberId);
    // Shows member `memberId` with empty boxes; false (after the message)
    // when the member is gone.
    bool ShowMember(qint64 memberId);
    bool replaced() const { return m_replaced; }

    QLabel *lbl_Card, *lbl_Name, *lbl_Balance, *lbl_Points;
    QLineEdit *edt_NewCard, *edt_FirstPwd, *edt_ConfirmPwd;
    QPushButton *BtnOk, *BtnCancel;

    void BtnOkClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool passwordsOn() const;

    AppContext &m_ctx;
    std::optional<Member> m_member;
    bool m_replaced = false;
    QList<QWidget *> m_passwordRows; // the password boxes and their captions
};
