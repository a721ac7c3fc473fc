#pragma once

#include "data/Database.h"
#include "products/HostDatabase.h"
#include "sales/RetailBill.h"
#include "sales/RetailCheckout.h"
#include "support/FaultInjection.h"
#include "support/TestDatabase.h"

#include <QtTest>

// A shop of the retail screens on an empty database (5 March 2024): the
// store 二分店, the shop assistant 张丽, the inventory goods with their
// barcodes, members with every kind of card, and the host system's
// database of sale mode "3".
namespace RetailFixture
{

struct Shop {
    qint64 store = 0;  // 二分店
    qint64 guide = 0;  // 张丽
    qint64 sort = 0;   // 上衣
    qint64 brand = 0;  // 百纳
    qint64 shirt = 0;  // Pro_TiaoID of barcode 690001 (衬衫, 128.5)
    qint64 shirt2 = 0; // Pro_TiaoID of barcode 690002 (the same article, another style row)
    qint64 tie = 0;    // Pro_TiaoID of barcode 690003 (领带, 40)
    qint64 kuan = 0, huo = 0;
    qint64 member = 0; // card 8001: 60 stored, 100 points, 200 spent
};

// The inventory rows of one article: Pro_Huo, one Pro_Kuan, Pro_Tiao rows
// for the barcodes; 10 pieces of each barcode in stock.
inline qint64 AddArticle(TestDatabase &t, const QString &card, const QString &name, qint64 sort,
                         qint64 brand, const QVariant &price, const QString &other,
                         const QStringList &barcodes, qint64 *kuanId = nullptr,
                         QList<qint64> *tiaoIds = nullptr)
{
    const double unit = price.toDouble();
    const qint64 pieces = 10 * barcodes.size();
    const qint64 huo = t.db.insert(
        "INSERT INTO Pro_Huo (Pro_HuoCard, Pro_HuoName, Pro_SordID, Pro_BrankID, Pro_ShouJia, "
        "Pro_Other, Pro_AllJinNum, Pro_AllCunNum, Pro_AllCunJinE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
        "?)",
        {card, name, sort, brand, price, other, pieces, pieces, unit * pieces});
    const qint64 kuan = t.db.insert(
        "INSERT INTO Pro_Kuan (Pro_HuoID, Pro_KuanCard, Pro_KuanXing, Pro_KuanAllJinNum, "
        "Pro_KuanAllCunNum, Pro_KuanAllCunJinE) VALUES (?, ?, '修身', ?, ?, ?)",
        {huo, card + "-K", pieces, pieces, unit * pieces});
    for (const QString &code : barcodes) {
        const qint64 tiao =
            t.db.insert("INSERT INTO Pro_Tiao (Pro_KuanID, Pro_TiaoTiaoMa, Pro_TiaoAllJinNum, "
                        "Pro_TiaoAllCunNum, Pro_TiaoAllCunJinE) VALUES (?, ?, 10, 10, ?)",
                        {kuan, code, unit * 10});
        if (tiaoIds)
            *tiaoIds << tiao;
    }
    if (kuanId)
        *kuanId = kuan;
    return huo;
}

inline Shop MakeShop(TestDatabase &t)
{
    Shop s;
    t.loginAs();
    s.store = t.db.insert("INSERT INTO SL_Store (StoreName) VALUES ('二分店')");
    s.guide = t.db.insert("INSERT INTO SL_DaoGou (DaoGouName) VALUES ('张丽')");
    s.sort = t.db.insert("INSERT INTO SL_ProSort (ProSortName) VALUES ('上衣 ')");
    t.db.insert("INSERT INTO SL_ProSort (ProSortName) VALUES ('裤子')");
    s.brand = t.db.insert("INSERT INTO SL_Brand (BrandName) VALUES (' 百纳')");

    QList<qint64> tiaos;
    s.huo =
        AddArticle(t, "H001", "衬衫", s.sort, s.brand, 128.5, "纯棉", {"690001"}, &s.kuan, &tiaos);
    s.shirt = tiaos.takeFirst();
    // A second style of the same article.
    const qint64 kuan2 = t.db.insert(
        "INSERT INTO Pro_Kuan (Pro_HuoID, Pro_KuanCard) VALUES (?, 'H001-K2')", {s.huo});
    s.shirt2 = t.db.insert("INSERT INTO Pro_Tiao (Pro_KuanID, Pro_TiaoTiaoMa) VALUES (?, '690002')",
                           {kuan2});
    AddArticle(t, "H002", "领带", s.sort, s.brand, 40, "", {"690003"}, nullptr, &tiaos);
    s.tie = tiaos.takeFirst();

    // Barcodes whose chain breaks somewhere.
    t.db.exec("INSERT INTO Pro_Tiao (Pro_KuanID, Pro_TiaoTiaoMa) VALUES (999, '690009')");
    const qint64 orphanKuan =
        t.db.insert("INSERT INTO Pro_Kuan (Pro_HuoID, Pro_KuanCard) VALUES (999, 'K-bad')");
    t.db.exec("INSERT INTO Pro_Tiao (Pro_KuanID, Pro_TiaoTiaoMa) VALUES (?, '690008')",
              {orphanKuan});
    AddArticle(t, "H-nosort", "无类", 99, s.brand, 10, "", {"690007"});
    AddArticle(t, "H-nobrand", "无牌", s.sort, 99, 10, "", {"690006"});
    // A price that is no amount: a text in the file; the server's numeric
    // column holds no text, but a price below zero.
    AddArticle(t, "H-badprice", "坏价", s.sort, s.brand,
               t.onServer() ? QVariant(-0.5) : QVariant("abc"), "", {"690005"});

    const QString members =
        "INSERT INTO User_Info (User_Card, User_Name, User_ChuZhi, User_Num, User_MoneyAll, "
        "User_Date, User_Stop, User_CardPWD) VALUES (?, ?, ?, ?, ?, ?, ?, ?)";
    s.member = t.db.insert(members, {"8001", "王建国", 60, 100, 200, "2025-01-01", 0, ""});
    t.db.insert(members, {"8002", "锁定", 0, 0, 0, "2025-01-01", 1, ""});
    t.db.insert(members, {"8003", "今天到期", 0, 0, 0, "2024-03-05", 0, ""});
    t.db.insert(members, {"8004", "没有日期", 0, 0, 0, QVariant(), 0, ""});
    t.db.insert(members, {"8005", "一号", 0, 0, 0, "2025-01-01", 0, ""});
    t.db.insert(members, {"8005", "二号", 0, 0, 0, "2025-01-01", 0, ""});
    t.db.insert(members, {"8006", "有密码", 0, 0, 0, "2025-01-01", 0, " 123 "});
    t.db.insert(members, {"8007", "明天到期", 0, 0, 0, "2024-03-06", 0, ""});
    // A locked card that has expired too: the lock is told first.
    t.db.insert(members, {"8008", "锁定过期", 0, 0, 0, "2020-01-01", 1, ""});
    return s;
}

// The host system's database: categories 12 and 13, products with their
// barcodes; an item's Category holds its category's Code, mostly negated.
inline QString MakeHostDatabase(const QString &folder)
{
    const QString path = folder + "/host.db";
    Database host("retail-host-fixture");
    host.openForCreate(path);
    host.exec("CREATE TABLE PType_Category (Code INTEGER, Name TEXT)");
    host.exec("CREATE TABLE PType (TypeID INTEGER, UserCode TEXT, FullName TEXT, BarCode TEXT, "
              "RetailPrice TEXT, Category INTEGER, Comment TEXT)");
    host.exec("INSERT INTO PType_Category VALUES (12, '饮料 '), (13, '烘焙')");
    host.exec("INSERT INTO PType VALUES "
              "(1, 'U01', '红茶', '6930000000011', '3.5', -12, '冰镇'), "
              "(2, 'U02', '可颂', '6930000000042', '8', -99, ''), "
              "(3, 'U03', '坏价格', '6930000000059', 'abc', -12, ''), "
              "(7, 'U07', '蛋糕', '6930000000073', '12.5', 13, '新品')");
    host.close();
    return path;
}

// A line of `count` pieces of `barcode` at `price` into the bill.
inline RetailLineRequest Line(const Shop &s, const QString &billNo, const QString &barcode,
                              const QString &price, const QString &count)
{
    RetailLineRequest r;
    r.billNo = billNo;
    r.billDate = QDate(2024, 3, 5);
    r.barcode = barcode;
    r.discountPrice = price;
    r.quantity = count;
    r.storeId = s.store;
    r.daoGouId = s.guide;
    r.adminId = 1;
    r.priceExponent = -2;
    return r;
}

inline qint64 AddLine(RetailBill &bill, const RetailLineRequest &request)
{
    const RetailLineResult r = bill.AddLine(request);
    if (r.refusal)
        qWarning("line refused: %s", qPrintable(r.refusal->message));
    return r.orderId;
}

// Everything the retail screens and their checkout write.
const QStringList Snapshot = {QStringLiteral("SELECT * FROM S_Order ORDER BY OrderID"),
                              QStringLiteral("SELECT * FROM S_Sale ORDER BY SaleID"),
                              QStringLiteral("SELECT * FROM S_SaleDetail ORDER BY SaleDetailID"),
                              QStringLiteral("SELECT * FROM User_Info ORDER BY User_ID"),
                              QStringLiteral("SELECT * FROM Pro_Tiao ORDER BY Pro_TiaoID"),
                              QStringLiteral("SELECT * FROM Pro_Kuan ORDER BY Pro_KuanID"),
                              QStringLiteral("SELECT * FROM Pro_Huo ORDER BY Pro_HuoID")};

inline QStringList Take(TestDatabase &t)
{
    return FaultInjection::Snapshot(t.db, Snapshot);
}

// An open retail bill of one line, two pieces at 24: the shirt (690001) in
// mode "2", the host system's water (6930000000011) in mode "3", with the
// host database open.
struct OneLineBill {
    OneLineBill(TestDatabase &t, const Shop &s, bool third)
        : bill(t.db, third ? RetailMode::Host : RetailMode::Inventory, openHost(t)),
          billNo(RetailBill::NextBillNo(t.db, t.clock.now().date()))
    {
        AddLine(bill, Line(s, billNo, third ? "6930000000011" : "690001", "24", "2"));
    }
    OneLineBill(const OneLineBill &) = delete;
    OneLineBill &operator=(const OneLineBill &) = delete;

    HostDatabase host;
    RetailBill bill;
    QString billNo;

private:
    Database *openHost(TestDatabase &t)
    {
        host.open(MakeHostDatabase(t.folder()));
        return &host.db();
    }
};

// The checkout of the open bill as the payment dialog confirms it: member
// 8001 or the next walk-in customer, at 二分店, the totals as shown, by
// operator 1.
inline RetailCheckoutRequest CheckoutOf(TestDatabase &t, const Shop &s, const RetailBill &bill,
                                        const QString &billNo, bool walkIn)
{
    RetailCheckoutRequest r;
    r.mode = bill.mode();
    r.billNo = billNo;
    r.walkIn = walkIn;
    r.memberId = walkIn ? 0 : s.member;
    r.walkInNo = walkIn ? RetailBill::NextWalkInNo(t.db, t.clock.now().date()) : QString();
    r.storeId = s.store;
    r.shown = RetailBill::TotalsOf(t.db, billNo);
    r.adminId = 1;
    return r;
}

} // namespace RetailFixture
