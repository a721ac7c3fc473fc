#pragma once

#include "context/AppContext.h"
#include "data/QuerySource.h"

#include <QDialog>

class DataGridWidget;
class QCheckBox;
class QLineEdit;
class QPushButton;
class TFrmModiServiceInfo;

// 服务项目定义: enters new service items of the count cards and lists all
// of them; 修改 opens the item of the selected row for changing. Kept for the
// run; every showing starts with empty boxes and the whole list.
class TFrmServiceInfo : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmServiceInfo(AppContext &ctx, QWidget *parent = nullptr);

    QLineEdit *edt_ServiceCard, *edt_ServiceName, *edtMemo;
    QCheckBox *chkShow;
    QPushButton *btnOk, *btnCancel, *btnModify;
    DataGridWidget *DBGrid1;

    void FormShow();
    void btnOkClick();
    void btnCancelClick();
    void btnModifyClick();

    void ClearItemInputs();
    void ShowEmptyItemList();
    void ShowAllItems();
    void ResetItemForm();
    void LayoutItemGrid();

    // The change dialog, once it has been opened.
    TFrmModiServiceInfo *modifyDialog() const { return m_modify; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showItems(const QuerySource &source);

    AppContext &m_ctx;
    TFrmModiServiceInfo *m_modify = nullptr;
};
