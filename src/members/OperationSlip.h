#pragma once

#include "data/LedgerKind.h"
#include "printing/Slip.h"

#include <QList>
#include <QString>
#include <optional>

class Database;

// The slips of the operations that change a member's account, built from
// the account ledger (TblMemberLedger): one ledger row says who, when,
// which operation and record, and each quantity before, changed and after.

// The lines one ledger row gives: the member (卡号, 姓名), then for each
// quantity the row changed its change and what is left (储值, 积分, the
// count-card item's uses and the money paid for them). Throws DbError; no
// lines for a row that is not there.
QList<SlipLine> LedgerSlipLines(Database &db, qint64 ledgerRow);

// The slip of an operation from its ledger rows (one operation writes one
// row per count-card item it changes): heading the operation's kind,
// record, operator and time from the first row, the member once and each
// row's changes. An empty slip (no heading) when no row is found. Throws DbError.
Slip LedgerSlip(Database &db, const QList<qint64> &ledgerRows);

// The ledger rows an operation wrote for the member, by its kind and record
// (a recharge's bill number, a count consumption's bill, a redemption's
// record id ...), oldest first. Throws DbError.
QList<qint64> LedgerRowsOf(Database &db, qint64 memberId, LedgerKind kind, const QString &record);

// What a ledger row prints again: a sale's receipt (the checkouts' rows), or
// the rows of its operation (those of its kind and record; a return's or a
// count refund's row alone, as several share the record they took back).
// Neither for an opening row or a row that is not there. Throws DbError.
// The member an operation's record belongs to, from the record's own table
// (a recharge's or withdrawal's bill, a redemption, a count top-up, a count
// consumption's bill, a card replacement); 0 when it is not found or the
// kind keeps no such record. Throws DbError.
qint64 OperationMember(Database &db, LedgerKind kind, const QString &record);

struct ReprintTarget {
    std::optional<qint64> saleId;
    QList<qint64> ledgerRows;
};
ReprintTarget ReprintTargetOf(Database &db, qint64 ledgerRow);
