#pragma once

#include "countcards/CountTopUp.h"
#include "data/Database.h"
#include "members/MemberFixture.h"

#include <QDateTime>
#include <QStringList>

// The rows the count top-up tests put into a fresh database: members (two
// of one name, two holding one card), service items (one hidden), stores
// and shop assistants (one of each hidden).
namespace TopUpFixture
{

struct Ids {
    qint64 wang = 0;    // 1001 王建国
    qint64 li = 0;      // 1002 李秀英
    qint64 wang2 = 0;   // 1003 王建国, the second member of that name
    qint64 shared1 = 0; // 2000 张三, a card two members hold
    qint64 shared2 = 0; // 2000 张四
    qint64 wash = 0;    // X01 洗车
    qint64 massage = 0; // A01 按摩
    qint64 haircut = 0; // L01 理发, hidden
    int zhang = 0;      // 张丽
    int qiang = 0;      // 李强
    int hiddenAssistant = 0;
    int headStore = 1; // 总店, seeded
    int secondStore = 0;
    int oldStore = 0; // hidden
};

inline qint64 AddItem(Database &db, const QString &code, const QString &name, int shown = 1)
{
    return db.insert(QStringLiteral("INSERT INTO TblServiceInfo (FServiceCard, FServiceName, "
                                    "FShowed, FMemo) VALUES (?, ?, ?, '')"),
                     {code, name, shown});
}

inline Ids Fill(Database &db)
{
    using MemberFixture::addMember;
    Ids ids;
    ids.wang = addMember(db, QStringLiteral("1001"), QStringLiteral("王建国"), 500);
    ids.li = addMember(db, QStringLiteral("1002"), QStringLiteral("李秀英"), 0);
    ids.wang2 = addMember(db, QStringLiteral("1003"), QStringLiteral("王建国"), 0);
    ids.shared1 = addMember(db, QStringLiteral("2000"), QStringLiteral("张三"), 0);
    ids.shared2 = addMember(db, QStringLiteral("2000"), QStringLiteral("张四"), 0);
    ids.wash = AddItem(db, QStringLiteral("X01"), QStringLiteral("洗车"));
    ids.massage = AddItem(db, QStringLiteral("A01"), QStringLiteral("按摩"));
    ids.haircut = AddItem(db, QStringLiteral("L01"), QStringLiteral("理发"), 0);
    const auto assistant = [&](const char *name, const char *shown) {
        return int(db.insert(
            QStringLiteral("INSERT INTO SL_DaoGou (DaoGouName, DaoGouShow) VALUES (?, ?)"),
            {QString::fromUtf8(name), QLatin1String(shown)}));
    };
    ids.zhang = assistant(" 张丽 ", "1");
    ids.hiddenAssistant = assistant("王五", "0");
    ids.qiang = assistant("李强", "1");
    const auto store = [&](const char *name, const char *shown) {
        return int(
            db.insert(QStringLiteral("INSERT INTO SL_Store (StoreName, StoreShow) VALUES (?, ?)"),
                      {QString::fromUtf8(name), QLatin1String(shown)}));
    };
    ids.secondStore = store("二分店", "1");
    ids.oldStore = store("旧店", "0");
    return ids;
}

// An accepted entry: `count` uses of `item` for `amount`.
inline CountTopUpEntry Entry(const Ids &ids, qint64 item, qint64 count, const char *amount,
                             qint64 points = 0, const QString &memo = QString())
{
    CountTopUpEntry e;
    e.itemId = item;
    e.count = count;
    e.amount = *Money::parse(QLatin1String(amount));
    e.salePersonId = ids.zhang;
    e.storeId = ids.secondStore;
    e.points = points;
    e.memo = memo;
    return e;
}

inline CountTopUpRequest Request(qint64 member, const CountTopUpEntry &entry,
                                 const QString &balanceDate = QStringLiteral("2024-03-05"))
{
    CountTopUpRequest r;
    r.memberId = member;
    r.entry = entry;
    r.adminId = 1;
    r.balanceDate = balanceDate;
    r.now = QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2));
    return r;
}

// Everything a top-up may touch.
inline QStringList Snapshot()
{
    return {QStringLiteral("SELECT * FROM TblAddCardCount ORDER BY FID"),
            QStringLiteral("SELECT * FROM TblAddCardCountHistory ORDER BY FID"),
            QStringLiteral("SELECT * FROM User_Info ORDER BY User_ID")};
}

} // namespace TopUpFixture
