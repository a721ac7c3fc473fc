-- Step 2: indexes for the member list's orders and the returned lines, and the
-- trigram indexes (pg_trgm) behind the "contains" searches of member names and
-- cards: ILIKE on these byte-sorted texts folds ASCII letters only, as the
-- file's LIKE does.
CREATE INDEX IF NOT EXISTS idx_detail_user_return ON S_SaleDetail(UserID, FReturnFlag);
-- The member list by amount orders by User_MoneyAll, then User_ID: the id is
-- in the index (the file's indexes end with the rowid of themselves).
CREATE INDEX IF NOT EXISTS idx_user_moneyall ON User_Info(User_MoneyAll, User_ID);
CREATE INDEX IF NOT EXISTS idx_detail_returned ON S_SaleDetail(SaleDetailID)
    WHERE FReturnFlag = 1;
CREATE EXTENSION IF NOT EXISTS pg_trgm;
CREATE INDEX IF NOT EXISTS idx_user_name_trgm ON User_Info USING gin (User_Name gin_trgm_ops);
CREATE INDEX IF NOT EXISTS idx_user_card_trgm ON User_Info USING gin (User_Card gin_trgm_ops);
