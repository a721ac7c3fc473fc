#pragma once

#include "data/Database.h"

#include <QString>

// A small shop of count-card top-ups and consumptions around the range
// 5 to 7 March 2024, for the count statistics. On a fresh database (the
// schema seeds the store 总店 (1) and the operator admin (1)):
//
//   items      A 洗车 (1), B 按摩 (2), C 理发 (3, hidden)
//   assistants 小王 (1), 小李 (2), 老张 (3, not shown)
//   stores     总店 (1), O’Neil 100%_店 (2), 旧店 (3, not shown)
//   operators  admin (1), 收银员 (2)
//   members    4001 林小雨 (1), 4002 周强 (2)
//
//   top-ups  stamp                 item  assist. store  oper.  money  uses points
//   T1       2024-03-04 23:59:59   A     1       1      1      100    10   10
//   T2       2024-03-05 00:00:00   A     1       1      1      50.5    5    5
//   T3       2024-03-06 12:00:00   B     2       2      2      20      2    2
//   T4       2024-03-07 23:59:59   A     2       1      1      30.25   3    3
//   T5       2024-03-08 00:00:00   A     1       1      1      1000  100  100
//   T6       2024-03-06            B     1       2      1      7       1    1
//
//   consumptions  stamp                item  assist. store  oper.  uses
//   C1            2024-03-04 23:59:59  A     1       1      1       9
//   C2            2024-03-05 00:00:00  A     1       1      1       3
//   C3 (refund)   2024-03-06           A     2       2      2      -3   of C2, remark 洗车退货
//   C4            2024-03-07 23:59:59  B     1       1      1       2
//   C5            2024-03-08 00:00:00  A     1       1      1      50
//   C6            2024-03-08           B     1       1      1       7
//
// T6, C3 and C6 carry the day alone, as an older program stamped them.
namespace CountStatisticsFixture
{

inline qint64 TopUp(Database &db, const QString &at, int item, int daogou, int store, int admin,
                    double money, int uses, int member = 1)
{
    return db.insert(
        QStringLiteral("INSERT INTO TblAddCardCountHistory (FUserID, FServiceID, FCount, "
                       "FBeforeCount, FAfterCount, FPayMoney, FScore, FAdminID, FDaoGouID, "
                       "FStoreID, FDate, FMemo) VALUES (?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, '充次')"),
        {member, item, uses, uses + 1, money, uses, admin, daogou, store, at});
}

inline qint64 Use(Database &db, const QString &at, int item, int daogou, int store, int admin,
                  int uses, const QString &memo = QString(), int member = 2)
{
    return db.insert(
        QStringLiteral("INSERT INTO TblCardCountSaleHistory (FBillNo, FUserID, FServiceID, "
                       "FCount, FDaoGouID, FStoreID, FAdminID, FDate, FScore, FMemo) "
                       "VALUES ('2024351', ?, ?, ?, ?, ?, ?, ?, 0, ?)"),
        {member, item, uses, daogou, store, admin, at, memo.isNull() ? QStringLiteral("") : memo});
}

inline void Fill(Database &db)
{
    db.exec(QStringLiteral("INSERT INTO TblServiceInfo (FServiceCard, FServiceName, FShowed) "
                           "VALUES ('A', '洗车', 1), ('B', '按摩', 1), ('C', '理发', 0)"));
    db.exec(QStringLiteral("INSERT INTO SL_DaoGou (DaoGouName, DaoGouShow) "
                           "VALUES ('小王', '1'), ('小李', '1'), ('老张', '0')"));
    db.exec(QStringLiteral("INSERT INTO SL_Store (StoreName, StoreShow) "
                           "VALUES ('O’Neil 100%_店', '1'), ('旧店', '0')"));
    db.exec(QStringLiteral("INSERT INTO admin (Admin_Name, Admin_Pwd, Admin_Group) "
                           "VALUES ('收银员', '1234', '1')"));
    db.exec(QStringLiteral("INSERT INTO User_Info (User_Card, User_Name) "
                           "VALUES ('4001', '林小雨'), ('4002', '周强')"));

    TopUp(db, QStringLiteral("2024-03-04 23:59:59"), 1, 1, 1, 1, 100, 10);
    TopUp(db, QStringLiteral("2024-03-05 00:00:00"), 1, 1, 1, 1, 50.5, 5);
    TopUp(db, QStringLiteral("2024-03-06 12:00:00"), 2, 2, 2, 2, 20, 2);
    TopUp(db, QStringLiteral("2024-03-07 23:59:59"), 1, 2, 1, 1, 30.25, 3);
    TopUp(db, QStringLiteral("2024-03-08 00:00:00"), 1, 1, 1, 1, 1000, 100);
    TopUp(db, QStringLiteral("2024-03-06"), 2, 1, 2, 1, 7, 1);

    Use(db, QStringLiteral("2024-03-04 23:59:59"), 1, 1, 1, 1, 9);
    Use(db, QStringLiteral("2024-03-05 00:00:00"), 1, 1, 1, 1, 3, QStringLiteral("洗车"));
    Use(db, QStringLiteral("2024-03-06"), 1, 2, 2, 2, -3, QStringLiteral("洗车退货"));
    Use(db, QStringLiteral("2024-03-07 23:59:59"), 2, 1, 1, 1, 2);
    Use(db, QStringLiteral("2024-03-08 00:00:00"), 1, 1, 1, 1, 50);
    Use(db, QStringLiteral("2024-03-08"), 2, 1, 1, 1, 7);
}

} // namespace CountStatisticsFixture
