#pragma once

#include "data/Money.h"
#include "data/QuerySource.h"
#include "sales/SaleLine.h"

class Database;

// A member's open bill: the rows of S_Order under the member's id, from
// the first item added until the checkout (or an abandon) deletes them.
namespace OpenBill
{

// The select of the open-bill grid (titles are the grid's columns).
QuerySource Statement(qint64 memberId);
// Widths of the grid's columns, in column order.
QList<int> ColumnWidths();

struct Totals {
    Money amount;      // sum of the line amounts (总价格)
    double points = 0; // sum of the line points (总积分)
    int lines = 0;
};
// True when two readings of a bill are the same bill: as many lines, the
// same amount and the same points, compared as values.
bool SameBill(const Totals &a, const Totals &b);
Totals TotalsOf(Database &db, qint64 memberId);

// The writes below are each a transaction of their own: on a server too
// they wait for a checkout under way (its write lock), so a checkout never
// removes a line that came in after it read the bill.

// Adds one validated line for the member: the shop, brand, category and
// shop assistant as the ids of the rows picked. Returns the new OrderID.
// Throws DbError.
qint64 AddLine(Database &db, qint64 memberId, qint64 adminId, const SaleLineInput &input,
               const SaleLineFigures &figures);
// Deletes one line by its OrderID.
void DeleteLine(Database &db, qint64 orderId);
// Deletes every open line of the member.
void Abandon(Database &db, qint64 memberId);

} // namespace OpenBill
