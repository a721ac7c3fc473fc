#pragma once

#include "countcards/CountConsumption.h"
#include "data/Database.h"

#include <QString>
#include <QStringList>

// A small shop of count cards for the consumption tests, on a fresh
// database (the schema seeds the store 总店, StoreID 1):
//
//   members   2001 林小雨, 2002 周强 and 2003 周强 (two of one name),
//             2004 李四 (no balances)
//   items     X01 洗车, X02 按摩, X03 理发 (hidden), X04 洗车 (a second
//             item of the name 洗车), P%_1 五折'套餐 (wildcards and a quote)
//   balances  林小雨: X01 3 left, X02 0 left, X03 5 left, X04 7 left,
//                    P%_1 2 left
//             2002 周强: X01 1 left;  2003 周强: X02 4 left
//   shop assistants 小王 (1), 小李 (2); stores 总店 (1), 二分店 (2)
struct ConsumptionFixture {
    qint64 lin = 0, zhou1 = 0, zhou2 = 0, li = 0;
    qint64 wash = 0, massage = 0, haircut = 0, wash2 = 0, odd = 0;
    qint64 linWash = 0; // 林小雨's balance of X01

    explicit ConsumptionFixture(Database &db)
    {
        const auto member = [&](const QString &card, const QString &name, const QString &free) {
            return db.insert(
                QStringLiteral("INSERT INTO User_Info (User_Card, User_Name, User_Sex, User_Num, "
                               "User_MoneyAll, User_ChuZhi, User_Work, User_Mobi, User_Tel, "
                               "User_Address, User_Other, User_LikeColor, User_Yaowei, "
                               "User_Size, User_InputDate) VALUES (?, ?, '女', 12.5, 300, 88, "
                               "'教师', '0571-1234', '13800000000', '中山路1号', '老顾客', ?, "
                               "?, ?, '2024-01-02 10:00:00')"),
                {card, name, free, free + QStringLiteral("2"), free + QStringLiteral("3")});
        };
        lin = member(QStringLiteral("2001"), QStringLiteral("林小雨"), QStringLiteral(" 微辣 "));
        zhou1 = member(QStringLiteral("2002"), QStringLiteral("周强"), QStringLiteral("清淡"));
        zhou2 = member(QStringLiteral("2003"), QStringLiteral("周强"), QStringLiteral("甜"));
        li = member(QStringLiteral("2004"), QStringLiteral("李四"), QStringLiteral(""));

        db.exec(QStringLiteral("INSERT INTO SL_DaoGou (DaoGouName) VALUES ('小王'), ('小李')"));
        db.exec(QStringLiteral("INSERT INTO SL_Store (StoreName) VALUES ('二分店')"));

        const auto item = [&](const QString &code, const QString &name, int shown) {
            return db.insert(QStringLiteral("INSERT INTO TblServiceInfo (FServiceCard, "
                                            "FServiceName, FShowed, FMemo) VALUES (?, ?, ?, ?)"),
                             {code, name, shown, name + QStringLiteral("说明")});
        };
        wash = item(QStringLiteral("X01"), QStringLiteral("洗车"), 1);
        massage = item(QStringLiteral("X02"), QStringLiteral("按摩"), 1);
        haircut = item(QStringLiteral("X03"), QStringLiteral("理发"), 0);
        wash2 = item(QStringLiteral("X04"), QStringLiteral("洗车"), 1);
        odd = item(QStringLiteral("P%_1"), QStringLiteral("五折’套餐"), 1);

        linWash = balance(db, lin, wash, 3);
        balance(db, lin, massage, 0);
        balance(db, lin, haircut, 5);
        balance(db, lin, wash2, 7);
        balance(db, lin, odd, 2);
        balance(db, zhou1, wash, 1);
        balance(db, zhou2, massage, 4);
    }

    // A balance row as the top-up writes it: `left` uses of 10 bought.
    static qint64 balance(Database &db, qint64 member, qint64 item, int left)
    {
        return db.insert(
            QStringLiteral("INSERT INTO TblAddCardCount (FUserID, FServiceID, FCount, "
                           "FEnabledCount, FBeforeCount, FPayMoney, FScore, FAdminID, FDaoGouID, "
                           "FStoreID, FDate, FMemo) VALUES (?, ?, 10, ?, 0, 100, 6, 1, 1, 1, "
                           "'2024-02-01 10:00:00', '首充')"),
            {member, item, left});
    }

    // A consumption booked as the consumption window books it (shop
    // assistant, store and operator 1); the new line's id.
    static qint64 consume(Database &db, qint64 member, const QString &code, int uses,
                          const QString &billNo, const QDateTime &at,
                          const QString &memo = QString())
    {
        CountConsumptionRequest r;
        r.memberId = member;
        r.serviceCode = code;
        r.uses = uses;
        r.daogouId = 1;
        r.storeId = 1;
        r.adminId = 1;
        r.billNo = billNo;
        r.memo = memo;
        r.now = at;
        const CountConsumptionResult done = CountConsumption(db).Run(r);
        if (done.refusal)
            qFatal("consumption refused: %s", qPrintable(done.refusal->message));
        return done.historyId;
    }

    static int left(Database &db, qint64 member, qint64 item)
    {
        return db
            .scalar(QStringLiteral("SELECT FEnabledCount FROM TblAddCardCount WHERE FUserID = ? "
                                   "AND FServiceID = ?"),
                    {member, item})
            .toInt();
    }

    // Everything a consumption touches, to compare before and after.
    static QStringList Touched()
    {
        return {QStringLiteral("SELECT * FROM TblCardCountSaleHistory ORDER BY FID"),
                QStringLiteral("SELECT * FROM TblCardCountSale ORDER BY FID"),
                QStringLiteral("SELECT * FROM TblAddCardCount ORDER BY FID"),
                QStringLiteral("SELECT * FROM User_Info ORDER BY User_ID")};
    }
};
