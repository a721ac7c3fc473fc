#pragma once

#include "data/Money.h"
#include "data/Outcome.h"
#include "data/PaymentSplit.h"
#include "sales/OpenBill.h"

#include <QDateTime>
#include <QString>

class Database;

// A member checkout as the sale screen and its payment dialog hand it over:
// the member the screen accepted, the bill as the screen showed it, and the
// amounts the dialog parsed.
struct CheckoutRequest {
    qint64 memberId = 0;
    qint64 storeId = 0;    // the shop picked on the screen (ComboBox4)
    QString storeName;     // its name as the list shows it: a refusal names it
    OpenBill::Totals bill; // the open bill as shown and confirmed
    Tender paid;
    qint64 adminId = 0; // the logged-in operator
    QDateTime now;
};

// Written: id is the new S_Sale row.
struct CheckoutResult : Outcome {
    // Refused because the member's open lines no longer add up to the bill
    // shown: the screen must show the bill afresh before anything is paid.
    bool billChanged = false;
};

// The member checkout: stores the sale, debits the stored value, copies the
// open lines into the sale's detail lines, adds the bill's points and
// amount to the member and deletes the open lines, all in one transaction.
// A refusal writes nothing; a database failure throws DbError and leaves
// everything as it was.
class Checkout
{
public:
    explicit Checkout(Database &db) : m_db(db) {}

    // Every refusal, in this order: the member, the shop, the amounts, the
    // bill as stored against the bill shown, the stored value. Reads the
    // database, writes nothing.
    std::optional<Refusal> Check(const CheckoutRequest &request);
    // Checks again and writes, in one transaction.
    CheckoutResult Run(const CheckoutRequest &request);

    static QString BillChangedMessage();

private:
    // The checks: refused (billChanged set for a changed bill), or nothing.
    CheckoutResult Checked(const CheckoutRequest &request);

    Database &m_db;
};
