#pragma once

#include <QString>
#include <optional>

class Database;

// One member's balance of one service item (a TblAddCardCount row): made
// by the first top-up, raised by later ones, lowered by consumptions.
struct CountBalance {
    qint64 id = 0;           // FID
    qint64 count = 0;        // FCount: every use bought
    qint64 enabledCount = 0; // FEnabledCount: the uses left
    qint64 points = 0;       // FScore of the first top-up
    QString date;            // FDate
    QString memo;            // FMemo of the first top-up
};

// The member's balance of the item; nothing before its first top-up. There
// is one row per member and item; should an old file hold two, the first is
// the one shown, raised and consumed. Throws DbError.
std::optional<CountBalance> LoadCountBalance(Database &db, qint64 memberId, qint64 itemId);
