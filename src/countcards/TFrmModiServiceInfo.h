#pragma once

#include "context/AppContext.h"

#include <QDialog>

class MemoWidget;
class QCheckBox;
class QLineEdit;
class QPushButton;

// 修改计次项目: changes name, remark and shown flag of one service item; its
// code stays. Opened by the item definition window, which keeps it.
class TFrmModiServiceInfo : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmModiServiceInfo(AppContext &ctx, QWidget *parent = nullptr);

    // Shows the item with that code modally; true when a change was saved.
    bool EditItem(const QString &code);

    QLineEdit *edt_ServiceCode, *edt_ServiceName;
    MemoWidget *mmOther;
    QCheckBox *chkShow;
    QPushButton *btnOk, *btnClose;

    void FormShow();
    void btnOkClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    AppContext &m_ctx;
    QString m_code; // the item being changed, as the list gave it
};
