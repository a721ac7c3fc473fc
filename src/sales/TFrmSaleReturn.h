#pragma once

#include "context/AppContext.h"
#include "members/Member.h"

#include <QDialog>
#include <optional>

class DataGridWidget;
class MemberPanel;
class QCheckBox;
class QLineEdit;
class QPushButton;
class TFrmReturnDialog;
class TFrmVoidDialog;

// 销售退货: a member's lines that can still be returned, and the return of
// one of them (SaleReturn) with the refund split asked for a sale paid both
// in cash and from stored value; the whole sale of the chosen line taken
// back at once (整单退货, SaleVoid, administrators only) with its reason;
// the chosen line's sale receipt printed again (补打小票).
class TFrmSaleReturn : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmSaleReturn(AppContext &ctx, QWidget *parent = nullptr);

    QLineEdit *edt_CardNo;
    QPushButton *btnOk;
    QPushButton *btnCancel;
    MemberPanel *MemberInfo;
    DataGridWidget *DBGrid1; // the member's lines that can be returned
    QPushButton *btnReturn;
    QPushButton *btnVoid;    // 整单退货
    QPushButton *btnReprint; // 补打小票
    QPushButton *BtnClose;
    QPushButton *btnExcel;
    QCheckBox *chk_ExcelAll;

    void FormShow();
    void btnOkClick();
    void btnCancelClick();
    void btnReturnClick();
    void btnVoidClick();
    void btnReprintClick();
    void btnExcelClick();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // No member: empty panel, empty grid.
    void ClearMember();
    void ShowHistory(qint64 memberId);
    // The sale of the line chosen in the list; nothing (a message shown
    // where the line is gone) when no line is chosen.
    std::optional<qint64> ChosenSale();
    // The member looked up again: the returned lines leave the list, the
    // points and amounts show as they are now.
    void Refresh();

    AppContext &m_ctx;
    std::optional<Member> m_member;
    TFrmReturnDialog *m_dialog;
    TFrmVoidDialog *m_voidDialog;
};
