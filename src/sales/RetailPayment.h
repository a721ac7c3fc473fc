#pragma once

#include "context/AppContext.h"
#include "sales/PaymentOperation.h"
#include "sales/RetailCheckout.h"

// The retail checkout as the payment dialog of a retail screen runs it:
// the RetailCheckout for the amounts confirmed, run through Perform (which
// announces the sale), then the receipts.
class RetailPayment : public PaymentOperation
{
public:
    // `request` holds the mode, bill, customer, store, the totals shown and
    // the operator; the amounts and the time are filled in when the dialog
    // confirms. `card` is the card number the screen shows (empty for a
    // walk-in customer), printed on the receipt.
    RetailPayment(AppContext &ctx, const RetailCheckoutRequest &request, const QString &card);

    PaymentOutcome Run(const PaymentAmounts &amounts) override;
    // Receipts: in mode "3" the external-inventory receipt, FPrintCount
    // copies when PrintYesOrNo is 1; in mode "2" the sale receipt with the
    // cash, stored value and change, as many copies, when the retail
    // auto-print switch (TblPrintSet.FAutoPrint) is on as well.
    void AfterCommit(const PaymentAmounts &amounts, qint64 saleId) override;
    QString SuccessMessage() const override;

private:
    AppContext &m_ctx;
    RetailCheckoutRequest m_request;
    QString m_card;
};
