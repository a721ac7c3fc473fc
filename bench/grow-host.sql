-- Grows the demo host database (memberpos-initdb --host-demo: 30 items in 5
-- categories) to 20,000 items in 50 categories, the range of a supermarket,
-- for the product search of sale mode "3". Run by bench.sh with the sqlite3
-- shell on bench-data/host.db. Names are a brand, a product and a size (so a
-- search for "牛奶" finds a few hundred); barcodes are 13 digits and never
-- repeat.
BEGIN IMMEDIATE;
INSERT INTO Ptype_CateGory (Code, Name)
WITH RECURSIVE
  c(names) AS (SELECT '冷冻食品乳品冷藏面包糕点糖果零食坚果炒货方便速食罐头食品调味酱料南北干货茶叶冲饮咖啡麦片保健食品婴幼食品宠物用品个人护理口腔护理洗发护发沐浴用品纸品湿巾衣物清洁家居清洁厨房用具餐具水杯收纳整理文具用品玩具益智小家电器五金工具床上用品服饰鞋袜箱包皮具运动户外汽车用品园艺绿植灯具照明电池电工生鲜水果新鲜蔬菜菌菇豆制肉禽蛋品水产海鲜熟食卤味散装称重进口食品节日礼盒'),
  n(k) AS (SELECT 16 UNION ALL SELECT k + 1 FROM n WHERE k < 60)
SELECT k, substr(names, 1 + 4 * (k - 16), 4) FROM n, c;
INSERT INTO PType (TypeID, UserCode, FullName, BarCode, Category, RetailPrice, Comment)
WITH RECURSIVE
  w(brands, goods) AS (SELECT
    '金龙康师统一蒙牛伊利农夫娃哈雀巢立白蓝月舒肤高露恒顺海天老干鲁花福临三只良品旺旺达利洽洽徐福乐事奥利德芙箭牌白象今麦五谷维达清风心相洁柔光明君乐青岛雪花百威汇源',
    '牛奶酸奶果汁可乐绿茶红茶咖啡饼干薯片瓜子坚果面包蛋糕大米面粉香油酱油香醋食盐白糖挂面火腿香肠牛肉鸡蛋水饺汤圆雪糕纸巾牙膏牙刷洗发沐浴香皂洗衣毛巾拖鞋袜子电池灯泡水杯碗筷啤酒白酒黄酒米酒'),
  n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000 - (SELECT COUNT(*) FROM PType))
SELECT 1030 + i,
       printf('%02d%05d', 11 + i % 50, i),
       substr(brands, 1 + 2 * ((i * 7) % (length(brands) / 2)), 2)
         || substr(goods, 1 + 2 * ((i / 7) % (length(goods) / 2)), 2) || ' '
         || CASE i % 12 WHEN 0 THEN '250ml' WHEN 1 THEN '500ml' WHEN 2 THEN '1L'
              WHEN 3 THEN '100g' WHEN 4 THEN '200g' WHEN 5 THEN '500g' WHEN 6 THEN '1kg'
              WHEN 7 THEN '5kg' WHEN 8 THEN '10片' WHEN 9 THEN '大号' WHEN 10 THEN '小号'
              ELSE '家庭装' END,
       '69' || printf('%011d', (i * 7919) % 100000000000),
       -(11 + i % 50),
       1 + ((i * 37) % 2000) / 10.0,
       CASE i % 20 WHEN 0 THEN '促销' WHEN 1 THEN '新品' ELSE '' END
FROM n, w;
COMMIT;
ANALYZE;
