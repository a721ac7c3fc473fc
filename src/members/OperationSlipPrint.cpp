/*
 * Prints an operation's slip from the account-ledger rows it wrote, either right after a commit or
 * again as a 补打 from a record, a single ledger row or a list's chosen row. Each path builds the
 * Slip with LedgerSlip inside Guarded, which returns false when the read fails, and stops there. A
 * slip with an empty heading means LedgerSlip found no row. After a commit that case prints
 * nothing and says nothing; a reprint tells the user with NoSlipText and returns false. The list
 * helpers read the chosen row's columns and hand them to ReprintSaleReceipt or
 * ReprintOperationSlip.
 */
#include "members/OperationSlipPrint.h"

#include "context/AppContext.h"
#include "data/Outcome.h"
#include "members/OperationSlip.h"
#include "printing/ReceiptPrinter.h"
#include "printing/Slip.h"
#include "widgets/DataGridWidget.h"
#include "widgets/FormWidget.h"

#include <QPushButton>

void PrintOperationSlip(AppContext &ctx, const Outcome &outcome)
{
    // An operation that wrote no ledger rows has no slip, so the database is not read at all.
    if (outcome.ledgerRows.isEmpty())
        return;
    Slip slip;
    if (!Guarded(ctx.prompter, [&] { slip = LedgerSlip(ctx.db, outcome.ledgerRows); }))
        return;
    if (!slip.heading.isEmpty())
        PrintSlip(ctx, slip);
}

bool ReprintOperationSlip(AppContext &ctx, LedgerKind kind, const QString &record)
{
    Slip slip;
    if (!Guarded(ctx.prompter, [&] {
            // The rows are looked up per member, so the record's member is first found from the
            // record's own table.
            const qint64 member = OperationMember(ctx.db, kind, record);
            slip = LedgerSlip(ctx.db, LedgerRowsOf(ctx.db, member, kind, record));
        }))
        return false;
    if (slip.heading.isEmpty()) {
        ctx.prompter.information(NoSlipText());
        return false;
    }
    return ReprintSlip(ctx, slip);
}

bool ReprintLedgerRow(AppContext &ctx, qint64 ledgerRow)
{
    ReprintTarget target;
    Slip slip;
    if (!Guarded(ctx.prompter, [&] {
            target = ReprintTargetOf(ctx.db, ledgerRow);
            slip = LedgerSlip(ctx.db, target.ledgerRows);
        }))
        return false;
    // A sale target goes to its receipt whatever slip was built from its rows; only a non-sale
    // target needs the empty-heading check below.
    if (target.saleId)
        return ReprintSaleReceipt(ctx, *target.saleId);
    if (slip.heading.isEmpty()) {
        ctx.prompter.information(NoSlipText());
        return false;
    }
    return ReprintSlip(ctx, slip);
}

QString NoSlipText()
{
    return QStringLiteral("没有找到这笔业务的账户流水，不能补打！");
}

QPushButton *MakeReprintButton(QWidget *parent)
{
    return MakeButton(parent, "btnReprint", QStringLiteral("补打小票"));
}

std::optional<QVariant> ChosenForReprint(AppContext &ctx, const DataGridWidget &grid,
                                         const QString &title)
{
    // Without a current row there is nothing to reprint; callers stop on the empty result.
    if (!grid.hasCurrentRow()) {
        ctx.prompter.information(QStringLiteral("请先选择要补打的记录！"));
        return std::nullopt;
    }
    return grid.currentValue(title);
}

void ReprintChosenSale(AppContext &ctx, const DataGridWidget &grid)
{
    if (const std::optional<QVariant> sale = ChosenForReprint(ctx, grid, QStringLiteral("序号")))
        ReprintSaleReceipt(ctx, sale->toLongLong());
}

void ReprintChosenRecharge(AppContext &ctx, const DataGridWidget &grid)
{
    const std::optional<QVariant> bill = ChosenForReprint(ctx, grid, QStringLiteral("单据号"));
    if (!bill)
        return;
    // A negative amount marks a withdrawal, which is looked up under the same 单据号. For example,
    // -50 gives Withdrawal and 100 gives Recharge; zero, or a value that does not read as a
    // number, counts as a recharge.
    const bool withdrawal = grid.currentValue(QStringLiteral("充值金额")).toDouble() < 0;
    ReprintOperationSlip(ctx, withdrawal ? LedgerKind::Withdrawal : LedgerKind::Recharge,
                         bill->toString());
}
