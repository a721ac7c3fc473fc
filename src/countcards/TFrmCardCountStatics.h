#pragma once

#include "context/AppContext.h"
#include "countcards/CountStatistics.h"

#include <QDialog>
#include <optional>

class CriteriaBar;
class DataGridWidget;
class GridPanel;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;

// 计次统计: the totals of the top-ups (money, uses, points) or of the
// consumptions (uses, net of refunds) of a range of days, for every item,
// shop assistant, store and operator or one of each, over the list of the
// rows summed, which can be exported. Only reads. Kept for the whole run
// and shown modeless; every showing starts on today with nothing counted.
class TFrmCardCountStatics : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmCardCountStatics(AppContext &ctx, QWidget *parent = nullptr);

    // 统计: the report kit's criteria bar under this window's names, the
    // item list and the two modes.
    CriteriaBar *Criteria;
    QDateEdit *BeginDate, *EndDate;
    QComboBox *cbService, *cbSalePerson, *cbStore, *cbAdmin;
    QRadioButton *rbAddCardCount;  // 显示充次信息
    QRadioButton *rbCardSaleCount; // 显示消费信息
    QPushButton *btnStatics, *btnClose;

    // 合计: the values beside their captions.
    QLabel *lblTotalCardCount;     // 总充次金额
    QLabel *lblTotalAddCardCount;  // 总充次次数
    QLabel *lblTotalAddCountScore; // 总充次积分
    QLabel *lblTotalSaleCount;     // 总消费次数

    // 记次明细记录: the rows summed and their export.
    DataGridWidget *DBGrid1;
    QPushButton *BitBtn1; // 导出EXCEL

    void FormShow();
    void btnStaticsClick();
    void BitBtn1Click();

    // What the controls choose now.
    CountStatistics::Criteria criteria() const;

    // Before the window (and the criteria bar with it) is shown: the store
    // list follows the operator logged in now.
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showTotals(const CountStatistics::Totals &totals);
    // Counts and lists what `criteria` choose in `mode`.
    void compute(const CountStatistics::Criteria &criteria, CountStatistics::Mode mode);
    void countCardsChanged();

    AppContext &m_ctx;
    GridPanel *m_panel;
    // What the figures and rows shown were computed for.
    std::optional<CountStatistics::Criteria> m_computed;
    CountStatistics::Mode m_computedMode = CountStatistics::Mode::TopUps;
};
