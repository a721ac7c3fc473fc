#pragma once

#include "members/MemberLedger.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

// "账目核对": the differences the ledger check found, one row each (member,
// quantity, stored value, what the ledger gives, the difference). Shown
// modally from the settings dialog; 关闭 closes it.
class TFrmLedgerCheck : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmLedgerCheck(const LedgerCheck &check, QWidget *parent = nullptr);

    QLabel *lblSummary; // how many differences, how much was checked
    QTableWidget *gridDifferences; // 会员序号, 卡号, 姓名, 核对项目, 账面值, 按流水应为, 差额
    QPushButton *btnClose;
};
