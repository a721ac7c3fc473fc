#pragma once

#include "context/AppContext.h"
#include "members/Member.h"
#include "sales/RetailBill.h"

#include <QDialog>
#include <memory>
#include <optional>

class DataGridWidget;
class HostDatabase;
class MemberPanel;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TFrmCardPwd;
class TFrmGoodsQuery;
class TPayType_Frm;

// The retail sale screen of sale modes "2" (零售录单, barcoded inventory
// goods) and "3" (销售, the host system's products): a member by card or a
// walk-in customer, products by barcode (or picked by hand), each line
// written at once under the screen's bill number, the list and its totals
// read back from what is stored, and the hand-over to the retail checkout.
class TRetailScreen : public QDialog
{
    Q_OBJECT
public:
    TRetailScreen(AppContext &ctx, RetailMode mode, QWidget *parent);
    ~TRetailScreen() override;

    RetailMode mode() const { return m_mode; }
    QString billNo() const { return m_billNo; }
    // The member loaded (nothing for a walk-in customer or none yet).
    const std::optional<Member> &member() const { return m_member; }

    QLabel *lbl_BillNo, *lbl_BillDate;
    QRadioButton *RB_CardNo, *RB_ClientRetail;
    QLineEdit *edt_CardNo;
    QLabel *lbl_RetailNo;
    QPushButton *btnok, *BtnClose, *BtnView;
    MemberPanel *MemberInfo;
    QLineEdit *edt_ProdTiao;
    QPushButton *BtnScanCode, *btnQuery;
    QLineEdit *edt_SortName, *edt_Brand, *edt_ProdName, *edt_Price;
    QComboBox *cb_DisCount;
    QLineEdit *edt_DisCountPrice, *edt_JiFen;
    QComboBox *cb_DaoGou, *cb_Store;
    QLineEdit *edt_Memo, *edt_Num;
    QPushButton *btnJoinIn;
    DataGridWidget *DBGrid1; // the bill's lines
    QLabel *lbl_TotalPrice, *lbl_TotalNum;
    QPushButton *btnDeletItem, *btnPayMoney;

    void FormShow();
    void RB_CardNoClick();
    void RB_ClientRetailClick();
    void btnokClick();
    void BtnCloseClick();
    void BtnScanCodeClick();
    void btnQueryClick();
    void edt_PriceChange();
    void edt_DisCountPriceChange();
    void btnJoinInClick();
    void btnDeletItemClick();
    void btnPayMoneyClick();
    void BtnViewClick();

signals:
    // The operator asked for the loaded member's consumption history.
    void consumptionHistoryRequested(const QString &card);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    RetailBill bill();
    bool customerLoaded() const;
    void NewBillNo();
    void ResetBill();
    void ClearCustomer();
    void ClearEntry();
    // The bill's lines and totals as stored.
    void ShowBill();
    void LoadLists();
    void showRefusal(Refusal refusal);
    TPayType_Frm *PayForm();

    AppContext &m_ctx;
    RetailMode m_mode;
    QString m_billNo;
    std::optional<Member> m_member;
    QString m_walkInNo; // the walk-in number shown (散客零售), empty: none
    // The product of the last barcode looked up, as the entry shows it.
    std::optional<RetailProduct> m_product;
    RetailTotals m_totals;
    std::unique_ptr<HostDatabase> m_host; // mode "3": the host system's products
    TFrmCardPwd *m_pwdPrompt = nullptr;
    TFrmGoodsQuery *m_goodsQuery = nullptr;
    TPayType_Frm *m_payForm = nullptr;
};

// 零售录单 (sale mode "2"): barcoded goods of the inventory tables.
class TFrmRetailInputBill : public TRetailScreen
{
    Q_OBJECT
public:
    explicit TFrmRetailInputBill(AppContext &ctx, QWidget *parent = nullptr)
        : TRetailScreen(ctx, RetailMode::Inventory, parent)
    {
    }
};

// 销售 (sale mode "3"): the products of the host system's database.
class TFrmThirdModel : public TRetailScreen
{
    Q_OBJECT
public:
    explicit TFrmThirdModel(AppContext &ctx, QWidget *parent = nullptr)
        : TRetailScreen(ctx, RetailMode::Host, parent)
    {
    }
};
