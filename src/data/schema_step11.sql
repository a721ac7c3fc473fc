-- Step 11: a whole bill taken back at once (整单退货). One row per voided
-- sale, never two (FSaleID is unique): why, who, when, the goods' amount and
-- points taken back, and the refund in cash and to the stored value.
-- Every return, of one line or of a whole bill, also keeps on the negative
-- line it writes the refund that line gave back (FRefundCash, FRefundCard),
-- when and by whom it was given (FReturnDate 'yyyy-MM-dd HH:mm:ss',
-- FReturnAdminID), so that a return's slip is printed again from what is
-- stored and the till's closing counts the refund when it left the drawer.
CREATE TABLE TblSaleVoid (
    FID INTEGER PRIMARY KEY AUTOINCREMENT,
    FSaleID INTEGER NOT NULL UNIQUE,
    FReason TEXT NOT NULL,
    FAdminID INTEGER NOT NULL DEFAULT 0,
    FDate TEXT NOT NULL,
    FAmount REAL NOT NULL DEFAULT 0,
    FPoints REAL NOT NULL DEFAULT 0,
    FCash REAL NOT NULL DEFAULT 0,
    FStoredValue REAL NOT NULL DEFAULT 0
);
ALTER TABLE S_SaleDetail ADD COLUMN FRefundCash REAL NOT NULL DEFAULT 0;
ALTER TABLE S_SaleDetail ADD COLUMN FRefundCard REAL NOT NULL DEFAULT 0;
ALTER TABLE S_SaleDetail ADD COLUMN FReturnDate TEXT NOT NULL DEFAULT '';
ALTER TABLE S_SaleDetail ADD COLUMN FReturnAdminID INTEGER NOT NULL DEFAULT 0;
-- The statistics read the refunds of a range's sales from the lines' index;
-- the closing reads the refunds given in a range from their own.
DROP INDEX IF EXISTS idx_detail_stats;
CREATE INDEX IF NOT EXISTS idx_detail_figures
    ON S_SaleDetail(SaleID, ProSalePrice, ProShuliang, DaoGouID, FRefundCash, FRefundCard);
CREATE INDEX IF NOT EXISTS idx_detail_refunds
    ON S_SaleDetail(FReturnDate, FReturnAdminID, FRefundCash, FRefundCard);
