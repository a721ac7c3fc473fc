-- The opening rows of the account ledger: every member without a ledger row
-- gets one carrying the values stored now, and every count-card balance
-- without one gets one carrying its uses left (the first balance row of a
-- member and item, the one every window uses). Running it again writes
-- nothing new.
INSERT INTO TblMemberLedger (FUserID, FUserCard, FDate, FKind, FMoneyChange, FMoneyAfter,
    FPointsChange, FPointsAfter, FSpendingChange, FSpendingAfter, FCountMoneyChange,
    FCountMoneyAfter)
SELECT User_ID, User_Card, to_char(localtimestamp, 'YYYY-MM-DD HH24:MI:SS'), '期初', User_ChuZhi, User_ChuZhi,
    User_Num, User_Num, User_MoneyAll, User_MoneyAll, User_CardCountMoney, User_CardCountMoney
FROM User_Info u
WHERE NOT EXISTS (SELECT 1 FROM TblMemberLedger l WHERE l.FUserID = u.User_ID)
ORDER BY User_ID;

INSERT INTO TblMemberLedger (FUserID, FUserCard, FDate, FKind, FMoneyBefore, FMoneyAfter,
    FPointsBefore, FPointsAfter, FSpendingBefore, FSpendingAfter, FCountMoneyBefore,
    FCountMoneyAfter, FServiceID, FUsesChange, FUsesAfter)
SELECT c.FUserID, u.User_Card, to_char(localtimestamp, 'YYYY-MM-DD HH24:MI:SS'), '期初', u.User_ChuZhi,
    u.User_ChuZhi, u.User_Num, u.User_Num, u.User_MoneyAll, u.User_MoneyAll,
    u.User_CardCountMoney, u.User_CardCountMoney, c.FServiceID, c.FEnabledCount,
    c.FEnabledCount
FROM TblAddCardCount c JOIN User_Info u ON u.User_ID = c.FUserID
WHERE c.FID = (SELECT MIN(d.FID) FROM TblAddCardCount d
               WHERE d.FUserID = c.FUserID AND d.FServiceID = c.FServiceID)
  AND NOT EXISTS (SELECT 1 FROM TblMemberLedger l
                  WHERE l.FUserID = c.FUserID AND l.FServiceID = c.FServiceID)
ORDER BY c.FID;
