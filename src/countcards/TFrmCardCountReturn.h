#pragma once

#include "context/AppContext.h"
#include "members/Member.h"

#include <QDialog>
#include <optional>

class DataGridWidget;
class MemberPanel;
class QComboBox;
class QLineEdit;
class QPushButton;

// 计次卡退次: gives the uses of a count-card consumption back. The operator
// finds a member by card or name, sees the member's consumption records
// and lines, picks a line (all lines of a record's bill show when the
// record is clicked) and confirms. Kept for the whole run and shown
// modeless.
class TFrmCardCountReturn : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmCardCountReturn(AppContext &ctx, QWidget *parent = nullptr);

    QComboBox *cbSelectUser; // 会员卡号 or 会员姓名
    QLineEdit *edtUserInfo;
    QComboBox *cbStore, *cbDaoGou;
    QPushButton *btnOk, *btnClose;
    MemberPanel *MemberInfo;
    DataGridWidget *DBGrid1; // the member's consumption records
    DataGridWidget *DBGrid2; // consumption lines: the member's, or one bill's
    QPushButton *btnReturn, *btnMaster, *btnDetail;
    QPushButton *btnReprint; // 补打小票: the chosen consumption's slip

    void FormShow();
    void btnOkClick();
    void btnCloseClick();
    void DBGrid1CellClick();
    void btnReturnClick();
    void btnMasterClick();
    void btnDetailClick();
    void btnReprintClick();

    // The member found last; nothing before the first 确定.
    const std::optional<Member> &member() const { return m_member; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ShowMember(const Member &member);
    void ShowEmpty();
    void LayoutGrids();
    void countCardsChanged(qint64 memberId);
    // Shows a refusal of the operation, focusing this window's list.
    void showRefusal(Refusal refusal);

    AppContext &m_ctx;
    std::optional<Member> m_member;
};
