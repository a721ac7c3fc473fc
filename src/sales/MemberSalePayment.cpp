/*
 * Runs the member checkout for the amounts the payment dialog confirmed, then prints. Run works on
 * a copy of the stored request, so each try starts from the same member, shop and bill. It fills
 * in the tender and the clock's time.
 */
#include "sales/MemberSalePayment.h"

#include "data/TextRules.h"
#include "printing/ReceiptLayout.h"
#include "printing/ReceiptPrinter.h"

MemberSalePayment::MemberSalePayment(AppContext &ctx, const CheckoutRequest &request,
                                     const QString &card)
    : m_ctx(ctx), m_request(request), m_card(card)
{
}

PaymentOutcome MemberSalePayment::Run(const PaymentAmounts &amounts)
{
    CheckoutRequest r = m_request;
    r.paid = amounts.paid;
    r.now = m_ctx.clock.now();
    const CheckoutResult result = Perform(m_ctx.notices, Checkout(m_ctx.db), r);
    PaymentOutcome outcome;
    outcome.refusal = result.refusal;
    // Nothing in the dialog can mend a bill changed elsewhere: back to the
    // sale screen, which shows it afresh.
    outcome.closeDialog = result.billChanged;
    outcome.id = result.id;
    return outcome;
}

void MemberSalePayment::AfterCommit(const PaymentAmounts &amounts, qint64 saleId)
{
    int copies = 0;
    // copies starts at 0, so if the lambda does not finish, no copies are asked for.
    Guarded(m_ctx.prompter, [&] { copies = ReceiptCopies(m_ctx.db, m_ctx.session.settings); });
    const CashDrawer drawer = DrawerAfterSale(m_ctx.session.settings, amounts.paid.cash);
    // Nothing is done when no copy is wanted and the drawer is kept.
    if (copies <= 0 && drawer == CashDrawer::Keep)
        return;
    PrintSaleReceipt(m_ctx, saleId, copies,
                     PaidReceiptFigures(m_card, m_request.bill.amount.toString(), amounts), drawer);
}

QString MemberSalePayment::SuccessMessage() const
{
    return QStringLiteral("收款结帐成功，请刷卡，操作下一位客户！");
}
