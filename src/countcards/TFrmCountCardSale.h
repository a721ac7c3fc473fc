#pragma once

#include "context/AppContext.h"
#include "data/QuerySource.h"
#include "members/Member.h"

#include <QDialog>
#include <optional>

class DataGridWidget;
class MemberPanel;
class MemoWidget;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class TFrmQueryService;

// 计次卡消费: takes uses of a service item off a member's count balance. The
// operator loads the member by card, scans (or picks) an item the member
// holds uses of, enters how many uses are consumed and confirms. Kept for
// the whole run and shown modeless; every showing starts afresh with a new
// bill, which all consumptions until the next showing carry. The number
// shown at first is a preview: the showing's first consumption takes the
// next free number as it is written, and the window shows that one. The
// shop assistant and store are the till's last choices (Session::till).
class TFrmCountCardSale : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmCountCardSale(AppContext &ctx, QWidget *parent = nullptr);

    QLabel *lblBillNo; // the bill number: a preview, then the one stored
    QLineEdit *edtUserCard;
    QPushButton *btnOk, *btnCancel;
    MemberPanel *MemberInfo; // the member loaded (lbl_CardNo ... lblSize)
    QLineEdit *edtServiceCard;
    QPushButton *btnScan, *btnQuery;
    QLineEdit *edtEnabledCount; // uses left of the item scanned
    QLineEdit *edtScore;        // hidden: points of the balance scanned
    QLineEdit *edtSaleCount;
    QComboBox *cbSalePerson, *cbStore;
    MemoWidget *mmOther;
    QPushButton *btnSale, *btnCancelSale, *btnClose;
    DataGridWidget *DBGrid1; // the member's balances
    QStatusBar *StatusBar1;

    void FormShow();
    void btnOkClick();
    void btnCancelClick();
    void btnScanClick();
    void btnQueryClick();
    void btnSaleClick();
    void btnCancelSaleClick();
    void DBGrid1DblClick();

    // The member loaded; every consumption is booked to this member.
    const std::optional<Member> &member() const { return m_member; }
    // The bill number shown: the preview until this showing's first
    // consumption, then the number it was stored under.
    QString billNo() const;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // 可用次数 and the balances as stored now (after a refusal for too few uses).
    void showStoredUses();
    void ClearMember();
    void ResetSaleFields();
    void ShowBalances(const QuerySource &source);
    void LayoutGrid();
    void FillLists();
    void PreviewBillNo();
    void showMember(const Member &member);
    void countCardsChanged(qint64 memberId);

    AppContext &m_ctx;
    std::optional<Member> m_member;
    // The number this showing's consumptions are stored under; empty until
    // its first.
    QString m_billNo;
    TFrmQueryService *m_picker = nullptr;
};
