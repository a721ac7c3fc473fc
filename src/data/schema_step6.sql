-- Step 6: the members' account ledger. Every change of a member's stored
-- value (User_ChuZhi), points (User_Num), spending (User_MoneyAll), count-card
-- spending (User_CardCountMoney) or uses left of one count-card item
-- (TblAddCardCount.FEnabledCount) writes one row here in the transaction of
-- the change: who, when, what kind of operation and which bill or record, and
-- for each quantity the value before, the change and the value after. A row
-- that changes no count-card uses has FServiceID 0. The sums of the changes
-- of a member are the values stored in the member's row.
CREATE TABLE TblMemberLedger (
    FID INTEGER PRIMARY KEY AUTOINCREMENT,
    FUserID INTEGER NOT NULL,
    FUserCard TEXT NOT NULL DEFAULT '',
    FDate TEXT NOT NULL,
    FAdminID INTEGER NOT NULL DEFAULT 0,
    FMaker TEXT NOT NULL DEFAULT '',
    FKind TEXT NOT NULL,
    FRecord TEXT NOT NULL DEFAULT '',
    FMoneyBefore REAL NOT NULL DEFAULT 0,
    FMoneyChange REAL NOT NULL DEFAULT 0,
    FMoneyAfter REAL NOT NULL DEFAULT 0,
    FPointsBefore REAL NOT NULL DEFAULT 0,
    FPointsChange REAL NOT NULL DEFAULT 0,
    FPointsAfter REAL NOT NULL DEFAULT 0,
    FSpendingBefore REAL NOT NULL DEFAULT 0,
    FSpendingChange REAL NOT NULL DEFAULT 0,
    FSpendingAfter REAL NOT NULL DEFAULT 0,
    FCountMoneyBefore REAL NOT NULL DEFAULT 0,
    FCountMoneyChange REAL NOT NULL DEFAULT 0,
    FCountMoneyAfter REAL NOT NULL DEFAULT 0,
    FServiceID INTEGER NOT NULL DEFAULT 0,
    FUsesBefore INTEGER NOT NULL DEFAULT 0,
    FUsesChange INTEGER NOT NULL DEFAULT 0,
    FUsesAfter INTEGER NOT NULL DEFAULT 0,
    FMemo TEXT NOT NULL DEFAULT ''
);
CREATE INDEX idx_ledger_user ON TblMemberLedger(FUserID, FID);

-- A lost card replaced by a new one: the member keeps its row (User_ID) and
-- takes the new number; the old number is kept here and refused wherever a
-- card is typed.
CREATE TABLE TblCardReplace (
    FID INTEGER PRIMARY KEY AUTOINCREMENT,
    FUserID INTEGER NOT NULL,
    FOldCard TEXT NOT NULL,
    FNewCard TEXT NOT NULL,
    FDate TEXT NOT NULL,
    FAdminID INTEGER NOT NULL DEFAULT 0,
    FMemo TEXT NOT NULL DEFAULT ''
);
CREATE INDEX idx_cardreplace_old ON TblCardReplace(FOldCard);
CREATE INDEX idx_cardreplace_user ON TblCardReplace(FUserID);
