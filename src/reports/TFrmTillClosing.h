#pragma once

#include "context/AppContext.h"
#include "reports/TillClosing.h"

#include <QDialog>
#include <optional>

class DataGridWidget;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// 交班: the logged-in operator's figures since his last closing (or over a
// range he picks), the cash the drawer should hold with the opening float,
// the cash he counted and the difference as he types it, a remark; 交班
// stores the closing and prints its slip. An administrator may pick 日结
// instead: every operator's figures, the shop's day. Below, the past
// closings (the administrator's every one, anyone else's his own) with 补打.
class TFrmTillClosing : public QDialog
{
    Q_OBJECT
public:
    // `tillName`: this till's name (TillSettings::TillName()).
    TFrmTillClosing(AppContext &ctx, const QString &tillName, QWidget *parent = nullptr);

    QLabel *lblTill, *lblOperator;
    QComboBox *cbKind; // 交班, and 日结 for an administrator
    QDateTimeEdit *dtpFrom, *dtpTo;
    QPushButton *btnQuery; // 统计: the figures of the range again, up to now
    // The figures, in ClosingFigures' order, then cash in and cash out.
    QLabel *lblSalesCash, *lblSalesCard, *lblRetailCash, *lblRetailCard, *lblRefundCash,
        *lblRefundCard, *lblRecharged, *lblWithdrawn, *lblCountMoney, *lblRedemptionCash,
        *lblCashIn, *lblCashOut;
    QLineEdit *edt_Float, *edt_Counted, *edt_Remark;
    QLabel *lblExpected, *lblDifference;
    QPushButton *BtnOk, *BtnCancel, *btnReprint;
    DataGridWidget *DBGrid1;

    // The figures shown (those of the range as last counted).
    const std::optional<ClosingFigures> &figures() const { return m_figures; }

    void FormShow();
    void CountFigures();
    void BtnOkClick();
    void btnReprintClick();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ClosingKind kind() const;
    void kindChanged();
    void startRange();
    void showFigures();
    void showCash();
    void showPast();

    AppContext &m_ctx;
    QString m_till;
    std::optional<ClosingFigures> m_figures;
};
