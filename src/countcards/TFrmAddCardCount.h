#pragma once

#include "context/AppContext.h"
#include "data/QuerySource.h"
#include "members/Member.h"

#include <QDialog>

class DataGridWidget;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

// 计次卡充次: sells uses of a service item onto a member's card. Shows the
// member's balances (right) and the top-up history (below); a click on a
// balance shows that balance's history. Kept for the whole run and shown
// modeless; every showing starts afresh (empty inputs, fresh lists, the
// whole history). The window keeps no member between actions: 确定 looks
// the member of the card box up again.
class TFrmAddCardCount : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmAddCardCount(AppContext &ctx, QWidget *parent = nullptr);

    QLabel *lblTitle; // the heading "计次卡充次"
    QLineEdit *edtUserCard;
    QPushButton *btnScan, *btnQuery;
    QComboBox *cbServiceName;
    QLineEdit *edtAddCount, *edtPayMoney, *edtDate, *edtScore;
    QComboBox *cbStore, *cbSalePerson;
    QLineEdit *edtMemo;
    // Hidden: the uses left of the member and item last looked at. The
    // top-up itself reads the uses left from the database.
    QLineEdit *edtAfterCount;
    QPushButton *btnOk, *btnCancel;
    QPushButton *btnReprint; // 补打小票: the chosen top-up's slip
    DataGridWidget *DBGrid2; // the member's balances
    DataGridWidget *DBGrid1; // the top-up history
    QStatusBar *StatusBar1;

    void FormShow();
    void btnScanClick();
    void btnQueryClick();
    void cbServiceNameChange();
    void DBGrid2CellClick(int row);
    void btnOkClick();
    void btnCancelClick();
    void btnReprintClick();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Empty card, count "0", amount "0.00", points "0", uses left "0", no
    // remark; the item list on its first entry.
    void ResetInputs();
    void LoadLists();
    void showHistory(const QuerySource &source);
    void showBalances(const QuerySource &source, qint64 memberId);
    // Widths and hidden id columns, after every reload of the grids.
    void LayoutGrids();
    void setDate(const QString &date);
    // The member of the card box, or why there is none. Throws DbError.
    FoundMember findCard(const CardMessages &messages);
    // Another window changed a member's uses: the grids showing them reload.
    void countCardsChanged(qint64 memberId);

    AppContext &m_ctx;
    // What the date box shows (交费日期), as set; never read back from it.
    QString m_date;
    // The member whose balances the right-hand grid shows (0: none).
    qint64 m_balancesMember = 0;
    // Typing in the item list opens it once a member with history is loaded.
    bool m_itemsDropDown = false;
    // Set while this window runs (and announces) its own top-up.
    bool m_ownNotice = false;
};
