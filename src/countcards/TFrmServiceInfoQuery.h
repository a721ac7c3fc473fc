#pragma once

#include "context/AppContext.h"
#include "countcards/CountRecords.h"
#include "data/QuerySource.h"

#include <QDialog>
#include <optional>

class DataGridWidget;
class QLineEdit;
class QPushButton;
class QRadioButton;

// 计次信息查询: finds members by card or by part of the name and shows the
// first one's count balances and top-ups or consumptions (refunds
// included); a click on another member row shows that member's, a double
// click on a balance row the history of that item for all members. Only
// reads. Kept for the whole run and shown modeless; every showing starts
// with empty grids.
class TFrmServiceInfoQuery : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmServiceInfoQuery(AppContext &ctx, QWidget *parent = nullptr);

    QLineEdit *edt_UserCard, *edt_UserName;
    QRadioButton *DisplayCardSale;     // 显示消费信息
    QRadioButton *DisplayAddCardCount; // 显示充次信息
    QPushButton *btnResult, *btnClose;
    DataGridWidget *DBGrid1; // members
    DataGridWidget *DBGrid2; // the member's balances
    DataGridWidget *DBGrid3; // top-ups or consumptions

    void FormShow();
    void btnResultClick();
    void DBGrid1CellClick(int row);
    void DBGrid2DblClick();

    // The member whose balances are shown; nothing before a search found one.
    std::optional<qint64> member() const { return m_memberId; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    CountRecords::History chosenHistory() const;
    // The member's balances and history of the kind chosen now.
    void showMemberRecords(qint64 memberId);
    void showHistory(CountRecords::History history, const QuerySource &source);
    void load(DataGridWidget *grid, const QuerySource &source);
    // Column widths and hidden id columns, after every load.
    void layoutGrids();
    void countCardsChanged(qint64 memberId);

    AppContext &m_ctx;
    std::optional<qint64> m_memberId;
    // The kind of history DBGrid3 shows (the radio buttons may have changed since).
    CountRecords::History m_shownHistory = CountRecords::History::TopUps;
};
