-- Step 10: the closings of the till. A shift closing (交班) counts one
-- operator's operations, a day closing (日结) those of every operator of the
-- shop, over the moments FFrom (included) to FTo (excluded), both
-- 'yyyy-MM-dd HH:mm:ss'. Each row keeps the figures as they were counted
-- then: the sales' cash and stored value as paid (retail and walk-in sales
-- among them), the refunds given by the returns of the range, recharges,
-- withdrawals, count-card top-ups' money and the cash added to points
-- redemptions; the opening float, the cash the drawer should hold, the cash
-- counted, their difference and the operator's remark. FTill names the till
-- it was done at; FAdminID 0 with FKind '日结' stands for every operator.
CREATE TABLE TblTillClosing (
    FID INTEGER PRIMARY KEY AUTOINCREMENT,
    FTill TEXT NOT NULL DEFAULT '',
    FAdminID INTEGER NOT NULL DEFAULT 0,
    FAdminName TEXT NOT NULL DEFAULT '',
    FKind TEXT NOT NULL,
    FFrom TEXT NOT NULL,
    FTo TEXT NOT NULL,
    FSalesCash REAL NOT NULL DEFAULT 0,
    FSalesCard REAL NOT NULL DEFAULT 0,
    FRetailCash REAL NOT NULL DEFAULT 0,
    FRetailCard REAL NOT NULL DEFAULT 0,
    FRefundCash REAL NOT NULL DEFAULT 0,
    FRefundCard REAL NOT NULL DEFAULT 0,
    FRecharged REAL NOT NULL DEFAULT 0,
    FWithdrawn REAL NOT NULL DEFAULT 0,
    FCountMoney REAL NOT NULL DEFAULT 0,
    FRedemptionCash REAL NOT NULL DEFAULT 0,
    FOpeningFloat REAL NOT NULL DEFAULT 0,
    FExpectedCash REAL NOT NULL DEFAULT 0,
    FCountedCash REAL NOT NULL DEFAULT 0,
    FDifference REAL NOT NULL DEFAULT 0,
    FRemark TEXT NOT NULL DEFAULT '',
    FDate TEXT NOT NULL
);
-- The latest closing of a kind (and of an operator), and the list newest first.
CREATE INDEX idx_closing_kind ON TblTillClosing(FKind, FAdminID, FTo);
CREATE INDEX idx_closing_till ON TblTillClosing(FTill, FAdminID, FTo);
CREATE INDEX idx_closing_date ON TblTillClosing(FDate, FID);

-- The sales' figures of a range read from one index: the statistics' sums
-- with the bill number that tells a retail or walk-in sale from a member's.
DROP INDEX IF EXISTS idx_sale_stats;
CREATE INDEX IF NOT EXISTS idx_sale_figures
    ON S_Sale(SaleDate, SaleID, StoreID, AdminID, FCashAll, FCardAll, JiFenAll, FBillNo);
