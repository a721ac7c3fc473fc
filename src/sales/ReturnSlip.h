#pragma once

#include "printing/Slip.h"

#include <QList>

class Database;

// The slips of the returns, built from what the return stored, so that
// they print the same figures again: heading, the sale's receipt number,
// 退货金额, 退现金 and 退储值, the reason of a whole bill's void, then the
// member's lines of the ledger row (card, name, stored value and points
// changed and left) when the sale had a member. Each throws DbError and
// gives an empty slip (no heading) for a row that is not there.

// One line taken back (SaleReturn): its negative line and the ledger rows
// the return wrote (SaleReturn::Result's ledgerRows).
Slip SaleReturnSlip(Database &db, qint64 returnLineId, const QList<qint64> &ledgerRows);
// A whole bill taken back (SaleVoid), by the void's row; its ledger row is
// found again by the sale.
Slip SaleVoidSlip(Database &db, qint64 voidId);
