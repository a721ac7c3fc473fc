/*
 * Runs a retail checkout from the payment dialog. Run copies the stored request, fills in the
 * confirmed amounts and the clock's time, passes it through Perform to RetailCheckout, and copies
 * the refusal, closeDialog flag and sale id into a PaymentOutcome. After the commit, AfterCommit
 * works out the receipt copies and the cash drawer action from the settings, then prints the
 * receipt that fits the mode.
 */
#include "sales/RetailPayment.h"

#include "data/TextRules.h"
#include "printing/ReceiptLayout.h"
#include "printing/ReceiptPrinter.h"

RetailPayment::RetailPayment(AppContext &ctx, const RetailCheckoutRequest &request,
                             const QString &card)
    : m_ctx(ctx), m_request(request), m_card(card)
{
}

PaymentOutcome RetailPayment::Run(const PaymentAmounts &amounts)
{
    RetailCheckoutRequest r = m_request;
    r.paid = amounts.paid;
    r.now = m_ctx.clock.now();
    const RetailCheckoutResult result = Perform(m_ctx.notices, RetailCheckout(m_ctx.db), r);
    PaymentOutcome outcome;
    outcome.refusal = result.refusal;
    // A bill changed or booked elsewhere: back to the sale screen.
    outcome.closeDialog = result.closeDialog;
    outcome.id = result.id;
    return outcome;
}

void RetailPayment::AfterCommit(const PaymentAmounts &amounts, qint64 saleId)
{
    // Mode "3" (Host) reads the copy count without asking the auto-print switch; mode "2" reads it
    // only when TblPrintSet.FAutoPrint is on, and otherwise copies stays 0.
    const bool host = m_request.mode == RetailMode::Host;
    int copies = 0;
    Guarded(m_ctx.prompter, [&] {
        if (host || RetailCheckout::AutoPrint(m_ctx.db))
            copies = ReceiptCopies(m_ctx.db, m_ctx.session.settings);
    });
    const CashDrawer drawer = DrawerAfterSale(m_ctx.session.settings, amounts.paid.cash);
    // With no copies and a drawer that stays shut, no receipt figures are built.
    if (copies <= 0 && drawer == CashDrawer::Keep)
        return;
    const ReceiptFigures figures =
        PaidReceiptFigures(m_card, m_request.shown.amount.toString(), amounts);
    if (host)
        PrintThirdModelReceipt(m_ctx, saleId, copies, figures, drawer);
    else
        PrintSaleReceipt(m_ctx, saleId, copies, figures, drawer);
}

QString RetailPayment::SuccessMessage() const
{
    return RetailCheckout::SuccessMessage();
}
