#pragma once

#include "data/Money.h"

class Database;

// The stock totals of the inventory front end (sale mode "2"): a barcoded
// item (Pro_Tiao), its style (Pro_Kuan) and its article (Pro_Huo) each
// keep counts and amounts of what was bought in, sold, returned and is in
// stock. A sale and the return of it move the same three rows, in opposite
// directions.
namespace Inventory
{

enum class Direction {
    Out,  // a sale: sold count and amount up, stock count and amount down
    Back, // a return: the goods come back into stock
};

// Moves `quantity` pieces worth `amount` of the item `tiaoId` (a line's
// FTiaoID) on its barcode, style and article rows. A sale adds to the sold
// count and amount and takes off the stock count and amount. A return takes
// off the sold count and amount, puts back the stock count and amount, and
// adds the pieces to the bought-in and returned counts and the amount to the
// returned amount. An item no longer on file moves nothing. Throws DbError.
void Move(Database &db, qint64 tiaoId, qint64 quantity, Money amount, Direction direction);

} // namespace Inventory
