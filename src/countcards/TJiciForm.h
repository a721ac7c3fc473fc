#pragma once

#include <QDialog>

class QLabel;
class QToolButton;

// 计次卡: the launcher of the count-card windows, a row of picture buttons
// over a large picture. It holds no data; each button asks for its window
// (the main window keeps the windows and shows them modeless), and 退出计次
// closes the launcher only.
class TJiciForm : public QDialog
{
    Q_OBJECT
public:
    explicit TJiciForm(QWidget *parent = nullptr);

    // In their order on the bar; BitBtn3 (计次退货) is never shown.
    QToolButton *BitBtn1, *BitBtn2, *BitBtn4, *BitBtn5, *BitBtn6, *BitBtn7, *BitBtn8, *BitBtn9,
        *BitBtn3;

signals:
    // A button other than 退出计次 was pressed: the object name of the
    // button (BitBtn1 建卡, BitBtn2 计次消费, ...).
    void windowRequested(const QString &button);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QToolButton *addButton(QWidget *bar, const char *name, const QString &caption);
};
