#pragma once

#include "data/Money.h"
#include "data/Outcome.h"
#include "data/PaymentSplit.h"
#include "sales/RetailBill.h"

#include <QDateTime>
#include <QString>
#include <optional>

class Database;

// A retail checkout as the retail screen and its payment dialog hand it
// over: the bill and the customer the screen shows, and the amounts the
// dialog parsed.
struct RetailCheckoutRequest {
    RetailMode mode = RetailMode::Inventory;
    QString billNo;      // the screen's bill number
    bool walkIn = false; // 散客零售
    qint64 memberId = 0; // the member loaded (not for a walk-in customer)
    QString walkInNo;    // the walk-in number shown (walk-in customer only)
    qint64 storeId = 0;  // the store picked in the screen's list
    RetailTotals shown;  // the bill as the screen showed it
    Tender paid;         // cash tendered, stored value used
    qint64 adminId = 0;  // the logged-in operator
    QDateTime now;
};

// Written: id is the new S_Sale row; memberId the member whose account the
// sale changed (0 for a walk-in customer).
struct RetailCheckoutResult : Outcome {
    qint64 customerId = 0; // the UserID the sale was booked to (0: none)
    // Refused because the bill as stored is no longer the one shown, or it
    // has been booked already: nothing in the payment dialog can mend that.
    bool closeDialog = false;
};

// The checkout of both retail screens (sale modes "2" and "3"), which
// differ only in how a walk-in customer is looked up, the message of a low
// balance and whether the stock totals move. Everything is checked and
// written in one transaction: the sale header (FBillNo "零售" + bill
// number), the stock totals of the goods sold (mode "2"), the stored-value
// debit, one sale line per bill line, and the member's points and spending.
// The bill's lines stay in S_Order. A refusal writes nothing; a database
// failure throws DbError and leaves everything as it was.
class RetailCheckout
{
public:
    explicit RetailCheckout(Database &db) : m_db(db) {}

    // Every refusal, in this order: the bill booked already, the store, the
    // customer, the amounts, the bill as stored against the bill shown, the
    // stored value. Reads the database, writes nothing.
    std::optional<Refusal> Check(const RetailCheckoutRequest &request);
    // Checks again and writes, in one transaction.
    RetailCheckoutResult Run(const RetailCheckoutRequest &request);

    // The refusal of a bill that has been booked already.
    static QString AlreadyBookedMessage();
    // The refusal of a balance below the stored-value amount, by mode.
    static QString LowBalanceMessage(RetailMode mode);
    // The message once a sale is done.
    static QString SuccessMessage();

    // The auto-print switch of the retail checkout (TblPrintSet.FAutoPrint
    // is 1). Throws DbError.
    static bool AutoPrint(Database &db);

private:
    // The checks: refused (closeDialog set where the dialog cannot mend it),
    // or the customer the sale is booked to.
    RetailCheckoutResult Checked(const RetailCheckoutRequest &request);

    Database &m_db;
};
