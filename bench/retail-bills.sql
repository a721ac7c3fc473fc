-- The lines a retail till (sale mode "2", 零售录单) leaves in S_Order: its
-- checkout books the bill and keeps the bill's lines, so they pile up.
-- Run by bench.sh with the sqlite3 shell on bench-data/large.db (million.db
-- is grown from it): 100,000 lines in 20,000 bills of five over the last two
-- years, of the inventory's barcodes, each bill numbered as the till numbers
-- it (the day's digits, then the lines on file + 1). Only the lines: the
-- sales their checkout books are left out, so every other figure stays that
-- of the --large file.
PRAGMA journal_mode = WAL;
BEGIN IMMEDIATE;
INSERT INTO S_Order (UserID, StoreID, BrandID, ProSortID, DaoGouID, AdminID, ProName, ProPrice,
                     ProSalePrice, ProJiFen, ProShuLiang, ProSalePrice2, ProJifen2, OrderOther,
                     FTiaoID, FBillNo, FBillDate)
WITH RECURSIVE
  n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99999),
  f(first, count, lines) AS (SELECT MIN(Pro_TiaoID), COUNT(*), (SELECT COUNT(*) FROM S_Order)
                             FROM Pro_Tiao),
  l AS (SELECT i, i / 5 AS bill, first + (i * 7919) % count AS tiao, lines,
               date('now', 'localtime', '-' || (730 - (i / 5) * 730 / 20000) || ' days') AS day
        FROM n, f),
  p AS (SELECT l.*, h.Pro_HuoName AS name, h.Pro_BrankID AS brand, h.Pro_SordID AS sort,
               h.Pro_ShouJia AS price, round(h.Pro_ShouJia * 0.9, 2) AS sale, 1 + l.i % 3 AS qty
        FROM l JOIN Pro_Tiao t ON t.Pro_TiaoID = l.tiao JOIN Pro_Kuan k ON k.Pro_KuanID = t.Pro_KuanID
        JOIN Pro_Huo h ON h.Pro_HuoID = k.Pro_HuoID)
SELECT 0, 1, brand, sort, 1 + bill % 2, 1 + bill % 2, name, price, sale, floor(sale), qty,
       sale * qty, floor(sale) * qty, CASE WHEN i % 7 = 0 THEN '赠品袋' ELSE '' END, tiao,
       CAST(strftime('%Y', day) AS INT) || CAST(strftime('%m', day) AS INT)
         || CAST(strftime('%d', day) AS INT) || (lines + bill * 5 + 1),
       day
FROM p ORDER BY i;
COMMIT;
ANALYZE;
PRAGMA wal_checkpoint(TRUNCATE);
