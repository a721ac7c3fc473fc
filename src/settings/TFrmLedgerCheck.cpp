/*
 * Builds the read-only list of what the ledger check found. The constructor fills everything once
 * from the LedgerCheck it is given: a summary line from LedgerCheckSummary, a grey hint that
 * explains the two value columns, a seven-column table with one row per difference, and a close
 * button. Nothing is reloaded afterwards, so the table always shows the check that was passed in.
 */
#include "settings/TFrmLedgerCheck.h"

#include "data/TextRules.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TFrmLedgerCheck::TFrmLedgerCheck(const LedgerCheck &check, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("TFrmLedgerCheck"));
    setWindowTitle(QStringLiteral("账目核对"));

    lblSummary = new QLabel(LedgerCheckSummary(check), this);
    lblSummary->setObjectName(QStringLiteral("lblSummary"));
    lblSummary->setWordWrap(true);
    auto *hint =
        new QLabel(QStringLiteral("账面值是会员资料或计次余额中保存的数，"
                                  "按流水应为是账户流水的变动合计（单条流水则为变动前加变动）。"),
                   this);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: #666"));

    const QStringList titles = {QStringLiteral("会员序号"), QStringLiteral("卡号"),
                                QStringLiteral("姓名"),     QStringLiteral("核对项目"),
                                QStringLiteral("账面值"),   QStringLiteral("按流水应为"),
                                QStringLiteral("差额")};
    // The row count comes from the differences, so every setItem below falls inside the table. The
    // column count comes from the titles.
    gridDifferences = new QTableWidget(int(check.differences.size()), int(titles.size()), this);
    gridDifferences->setObjectName(QStringLiteral("gridDifferences"));
    gridDifferences->setHorizontalHeaderLabels(titles);
    gridDifferences->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridDifferences->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridDifferences->verticalHeader()->setVisible(false);
    gridDifferences->verticalHeader()->setDefaultSectionSize(22);
    gridDifferences->horizontalHeader()->setStretchLastSection(true);
    // Each difference gives one row, with the cells in the same order as the titles. The gap is
    // shown as the value the difference object reports.
    for (int r = 0; r < check.differences.size(); ++r) {
        const LedgerDifference &d = check.differences[r];
        const QStringList cells = {QString::number(d.memberId),
                                   d.card,
                                   d.name,
                                   d.what(),
                                   NumberText(d.stored),
                                   NumberText(d.ledgerSum),
                                   NumberText(d.gap())};
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            // Column 0 (the member's number) and columns 4 to 6 (stored value, ledger value,
            // difference) hold numbers and are right-aligned. Card, name and item stay
            // left-aligned.
            if (c == 0 || c >= 4)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            gridDifferences->setItem(r, c, item);
        }
    }
    // These are the widths of the seven titles, in the same order. The last column still stretches
    // to fill the dialog, because of setStretchLastSection above.
    const QList<int> widths = {70, 90, 80, 260, 80, 80, 70};
    for (int c = 0; c < widths.size(); ++c)
        gridDifferences->setColumnWidth(c, widths[c]);

    btnClose = new QPushButton(QStringLiteral("关闭"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // Enter closes the list, wherever the focus is.
    btnClose->setDefault(true);
    btnClose->setFocus();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnClose);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblSummary);
    layout->addWidget(hint);
    layout->addWidget(gridDifferences, 1);
    layout->addLayout(buttons);
    resize(780, 420);

    // accept() ends the exec() loop that shows the list modally.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
}
