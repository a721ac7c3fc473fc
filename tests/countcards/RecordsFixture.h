#pragma once

#include "data/Database.h"

#include <QMap>
#include <QString>

// A small shop of count-card records for the records query, on a fresh
// database (the schema seeds the store 总店 (1) and the operator admin (1)):
//
//   members   3001 林小雨, 3002 周强 and 3003 周强 (two of one name),
//             3004 百分%_O’Neil (wildcards and a stored quote),
//             3005 王五 and 3005 王六 (two members of one card)
//   items     X01 洗车, X02 按摩, X03 理发 (hidden), X04 洗车 (a second
//             item of the name 洗车)
//   shop assistants 小王 (1), 小李 (2); stores 总店 (1), 二分店 (2);
//   operators admin (1), 收银员 (2)
//   balances  林小雨: X01 3 of 10 left, X04 7 of 10, X03 5 of 5;
//             3002 周强: X01 1 of 5; 3003 周强: X02 4 of 4
//   top-ups   t1 林小雨 X01 10, t2 林小雨 X04 10, t3 3002 周强 X01 5,
//             t4 3003 周强 X02 4, t5 林小雨 X03 5
//   consumptions, bill B1 (one showing, two members; two records of the
//             bill in TblCardCountSale): c1 林小雨 X01 3 by 小王 at 总店,
//             c2 3002 周强 X01 4 by 小李 at 二分店;
//             c3 the refund of c1: 林小雨 X01 -3 by 小李 at 二分店, operator
//             收银员, remark 洗车退货, stamped with the day alone;
//             c4 林小雨 X04 3 (bill B2)
struct RecordsFixture {
    QMap<QString, qint64> id; // lin, zhou1, zhou2, odd, twin1, twin2, wash, massage, haircut,
                              // wash2, t1..t5, c1..c4

    explicit RecordsFixture(Database &db)
    {
        const auto member = [&](const char *key, const QString &card, const QString &name) {
            id[QLatin1String(key)] = db.insert(
                QStringLiteral("INSERT INTO User_Info (User_Card, User_Name, User_Sex, User_Num, "
                               "User_MoneyAll, User_ChuZhi, User_Date) VALUES (?, ?, '女', 12, "
                               "300, 88, '2026-01-01')"),
                {card, name});
        };
        member("lin", QStringLiteral("3001"), QStringLiteral("林小雨"));
        member("zhou1", QStringLiteral("3002"), QStringLiteral("周强"));
        member("zhou2", QStringLiteral("3003"), QStringLiteral("周强"));
        member("odd", QStringLiteral("3004"), QStringLiteral("百分%_O’Neil"));
        member("twin1", QStringLiteral("3005"), QStringLiteral("王五"));
        member("twin2", QStringLiteral("3005"), QStringLiteral("王六"));

        db.exec(QStringLiteral("INSERT INTO SL_DaoGou (DaoGouName) VALUES ('小王'), ('小李')"));
        db.exec(QStringLiteral("INSERT INTO SL_Store (StoreName) VALUES ('二分店')"));
        db.exec(QStringLiteral("INSERT INTO admin (Admin_Name, Admin_Pwd, Admin_Group) "
                               "VALUES ('收银员', '1234', '1')"));

        const auto item = [&](const char *key, const QString &code, const QString &name,
                              int shown) {
            id[QLatin1String(key)] = db.insert(
                QStringLiteral("INSERT INTO TblServiceInfo (FServiceCard, FServiceName, FShowed) "
                               "VALUES (?, ?, ?)"),
                {code, name, shown});
        };
        item("wash", QStringLiteral("X01"), QStringLiteral("洗车"), 1);
        item("massage", QStringLiteral("X02"), QStringLiteral("按摩"), 1);
        item("haircut", QStringLiteral("X03"), QStringLiteral("理发"), 0);
        item("wash2", QStringLiteral("X04"), QStringLiteral("洗车"), 1);

        const auto balance = [&](const char *who, const char *what, int count, int left) {
            db.exec(QStringLiteral("INSERT INTO TblAddCardCount (FUserID, FServiceID, FCount, "
                                   "FEnabledCount, FPayMoney, FScore, FAdminID, FDaoGouID, "
                                   "FStoreID, FDate, FMemo) VALUES (?, ?, ?, ?, 100, 6, 1, 1, 1, "
                                   "'2024-02-01 10:00:00', '首充')"),
                    {id[QLatin1String(who)], id[QLatin1String(what)], count, left});
        };
        balance("lin", "wash", 10, 3);
        balance("lin", "wash2", 10, 7);
        balance("lin", "haircut", 5, 5);
        balance("zhou1", "wash", 5, 1);
        balance("zhou2", "massage", 4, 4);

        const auto topUp = [&](const char *key, const char *who, const char *what, int count,
                               const QString &at) {
            id[QLatin1String(key)] = db.insert(
                QStringLiteral("INSERT INTO TblAddCardCountHistory (FUserID, FServiceID, FCount, "
                               "FBeforeCount, FAfterCount, FPayMoney, FScore, FAdminID, "
                               "FDaoGouID, FStoreID, FDate, FMemo) VALUES (?, ?, ?, 0, ?, 100, "
                               "6, 1, 1, 1, ?, '首充')"),
                {id[QLatin1String(who)], id[QLatin1String(what)], count, count, at});
        };
        topUp("t1", "lin", "wash", 10, QStringLiteral("2024-02-01 10:00:00"));
        topUp("t2", "lin", "wash2", 10, QStringLiteral("2024-02-01 10:05:00"));
        topUp("t3", "zhou1", "wash", 5, QStringLiteral("2024-02-02 11:00:00"));
        topUp("t4", "zhou2", "massage", 4, QStringLiteral("2024-02-03 12:00:00"));
        topUp("t5", "lin", "haircut", 5, QStringLiteral("2024-02-04 13:00:00"));

        const auto use = [&](const char *key, const QString &bill, const char *who,
                             const char *what, int count, int daogou, int store, int admin,
                             const QString &at, const QString &memo) {
            id[QLatin1String(key)] = db.insert(
                QStringLiteral("INSERT INTO TblCardCountSaleHistory (FBillNo, FUserID, FServiceID, "
                               "FCount, FDaoGouID, FStoreID, FAdminID, FDate, FScore, FMemo) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, ?)"),
                {bill, id[QLatin1String(who)], id[QLatin1String(what)], count, daogou, store, admin,
                 at, memo});
        };
        use("c1", QStringLiteral("B1"), "lin", "wash", 3, 1, 1, 1,
            QStringLiteral("2024-03-01 09:00:00"), QStringLiteral("洗车"));
        use("c2", QStringLiteral("B1"), "zhou1", "wash", 4, 2, 2, 1,
            QStringLiteral("2024-03-01 09:10:00"), QStringLiteral(""));
        use("c3", QStringLiteral("B1"), "lin", "wash", -3, 2, 2, 2, QStringLiteral("2024-03-02"),
            QStringLiteral("洗车退货"));
        use("c4", QStringLiteral("B2"), "lin", "wash2", 3, 1, 1, 1,
            QStringLiteral("2024-03-03 15:00:00"), QStringLiteral(""));
        // The consumption records of the bills, as the consumption writes them.
        db.exec(QStringLiteral(
            "INSERT INTO TblCardCountSale (FBillNo, FUserID, FServiceID, FCount, FDaoGouID, "
            "FStoreID, FAdminID, FDate, FMemo) SELECT FBillNo, FUserID, FServiceID, FCount, "
            "FDaoGouID, FStoreID, FAdminID, FDate, FMemo FROM TblCardCountSaleHistory "
            "WHERE FCount > 0 ORDER BY FID"));
    }

    QString text(const char *key) const { return QString::number(id.value(QLatin1String(key))); }
};
