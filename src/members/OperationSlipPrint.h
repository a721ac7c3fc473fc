#pragma once

#include "data/LedgerKind.h"

#include <QString>
#include <optional>

struct AppContext;
struct Outcome;
class DataGridWidget;
class QPushButton;
class QVariant;
class QWidget;

// Printing the slips of OperationSlip from the windows.

// After an operation is committed: prints its slip from the ledger rows it
// wrote as PrintSlip does (the automatic printing's copies, the printer or
// the preview). A slip that cannot be read shows the receipt printer's
// message; the operation stays done either way.
void PrintOperationSlip(AppContext &ctx, const Outcome &outcome);

// 补打: prints the slip of the operation of `kind` and `record` (a history
// list's bill or record number) again, marked "补打" with the time of the
// reprint. Says so when the ledger holds no such row (a record from before
// the ledger began). False when nothing was printed.
bool ReprintOperationSlip(AppContext &ctx, LedgerKind kind, const QString &record);
// Prints what ReprintTargetOf finds again, marked "补打"; says so when there
// is nothing. False when nothing was printed.
bool ReprintLedgerRow(AppContext &ctx, qint64 ledgerRow);

// The button 补打小票 of a list (object name btnReprint).
QPushButton *MakeReprintButton(QWidget *parent);
// The chosen row's value of the column `title`, for a reprint; without a
// chosen row it says "请先选择要补打的记录！" and gives nothing.
std::optional<QVariant> ChosenForReprint(AppContext &ctx, const DataGridWidget &grid,
                                         const QString &title);

// 补打 of the chosen row of the lists that show them (序号 the sale's id;
// 单据号 and 充值金额 of a recharge, negative for a withdrawal).
void ReprintChosenSale(AppContext &ctx, const DataGridWidget &grid);
void ReprintChosenRecharge(AppContext &ctx, const DataGridWidget &grid);

// The message when a record has no slip to print again.
QString NoSlipText();
