-- Step 4: indexes for the count-card records query and statistics. The
-- totals of a range of days are read from the indexes alone: the top-ups
-- and the consumptions (refunds included) by date with item, shop
-- assistant, store, operator and the sums; the history row's id follows the
-- date, so lists in date order need no sorting. The history of one service
-- item for all members is found by the item.
CREATE INDEX IF NOT EXISTS idx_addcounthist_stats
    ON TblAddCardCountHistory(FDate, FID, FServiceID, FDaoGouID, FStoreID, FAdminID, FPayMoney,
                              FCount, FScore);
CREATE INDEX IF NOT EXISTS idx_countsalehist_stats
    ON TblCardCountSaleHistory(FDate, FID, FServiceID, FDaoGouID, FStoreID, FAdminID, FCount);
CREATE INDEX IF NOT EXISTS idx_addcounthist_service ON TblAddCardCountHistory(FServiceID);
CREATE INDEX IF NOT EXISTS idx_countsalehist_service ON TblCardCountSaleHistory(FServiceID);
