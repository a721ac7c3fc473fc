/*
 * Builds new databases: an SQLite file, or an empty schema on a PostgreSQL server. Each gets the
 * latest schema and, optionally, a small demo data set and a large data set; a separate host demo
 * file serves sale mode "3". File creation goes through createNewFile, which refuses existing
 * files and removes partial output on a DbError. createServer refuses a non-empty schema and does
 * everything in one transaction. Demo data always comes before large data, and the large set is
 * generated in SQL with recursive number sequences written to run on both engines. Rows written
 * directly are followed by SchemaSteps::OpenLedger, so the ledger opens over them.
 */
#include "tools/DatabaseInitializer.h"

#include "countcards/CountConsumption.h"
#include "countcards/CountRefund.h"
#include "data/Database.h"
#include "data/Money.h"
#include "data/SchemaSteps.h"
#include "data/SqlDialect.h"
#include "data/TextRules.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <functional>

namespace DatabaseInitializer
{

namespace
{

// Runs one statement per row and has no transaction of its own; every caller here already holds
// one.
void insertMany(Database &db, const QString &sql, const QList<QVariantList> &rows)
{
    for (const QVariantList &row : rows)
        db.exec(sql, row);
}

// One demo sale line. Consecutive lines of the same user form one sale, and discount is the factor
// applied to price, such as 0.9.
struct DemoLine {
    int user;
    const char *name;
    int brand, sort, daogou;
    double price, discount;
    int qty;
};

} // namespace

void createSchema(Database &db)
{
    SchemaSteps::CreateLatest(db);
}

// Returns the cash-paid sale lines that `where` picks among those not yet
// returned: each line marked, one negative copy in its sale with the cash
// it gave back (on the sale's day, by its operator), the sale's totals
// lowered by that copy alone.
void returnLines(Database &db, const QString &where)
{
    // The chosen line ids are captured first, so that marking, copying and adjusting totals all
    // work on the same set even as new rows enter S_SaleDetail. Only unreturned lines with
    // positive quantity qualify, so the negative copies can never be picked later.
    db.exec(QStringLiteral("CREATE TEMP TABLE picked_lines AS SELECT SaleDetailID FROM "
                           "S_SaleDetail WHERE FReturnFlag = 0 AND ProShuliang > 0 AND (") +
            where + QStringLiteral(")"));
    db.exec(QStringLiteral("UPDATE S_SaleDetail SET FReturnFlag = 1 "
                           "WHERE SaleDetailID IN (SELECT SaleDetailID FROM picked_lines)"));
    // A file of a version before the returns kept their refund (step 11)
    // gets the negative copies as they were written then.
    const bool refunds = SchemaSteps::Version(db) >= 11;
    // Each copy negates price, sale price, points and quantity, and is flagged as returned. The
    // refund cash is the original's line amount, taken from the sale's date (or '') and the sale's
    // operator. For example, 8.0 × 4 gives a copy with quantity -4 and FRefundCash 32. The ORDER
    // BY keeps the new ids in the originals' order.
    db.exec(QStringLiteral(
                "INSERT INTO S_SaleDetail (SaleID, BrandID, ProSortID, UserID, DaoGouID, ProName, "
                "ProPrice, ProSalePrice, ProJiFen, ProShuliang, FReturnFlag, OrderOther%1) "
                "SELECT d.SaleID, d.BrandID, d.ProSortID, d.UserID, d.DaoGouID, d.ProName, "
                "-d.ProPrice, -d.ProSalePrice, -d.ProJiFen, -d.ProShuliang, 1, d.OrderOther%2 "
                "FROM S_SaleDetail d JOIN S_Sale s ON s.SaleID = d.SaleID WHERE d.SaleDetailID "
                "IN (SELECT SaleDetailID FROM picked_lines) ORDER BY d.SaleDetailID")
                .arg(refunds ? QStringLiteral(", FRefundCash, FRefundCard, FReturnDate, "
                                              "FReturnAdminID")
                             : QString(),
                     refunds ? QStringLiteral(", d.ProSalePrice * d.ProShuliang, 0, "
                                              "COALESCE(s.SaleDate, ''), s.AdminID")
                             : QString()));
    // The totals are summed over the picked originals, whose amounts are positive, and subtracted
    // from price, cash and points. For example, a sale of 32 + 8 × 4 = 64 drops to 32 when the
    // beer line returns.
    db.exec(QStringLiteral(
        "UPDATE S_Sale SET PriceAll = PriceAll - r.amount, JiFenAll = JiFenAll - r.points, "
        "FCashAll = FCashAll - r.amount FROM (SELECT SaleID, SUM(ProSalePrice * ProShuliang) "
        "AS amount, SUM(ProJiFen * ProShuliang) AS points FROM S_SaleDetail WHERE SaleDetailID "
        "IN (SELECT SaleDetailID FROM picked_lines) GROUP BY SaleID) r "
        "WHERE S_Sale.SaleID = r.SaleID"));
    // Dropped so the next call can create it again; addLargeData calls this function a second
    // time.
    db.exec(QStringLiteral("DROP TABLE picked_lines"));
}

// Count cards of the demo members, written as the count-card windows write
// them: a top-up raises the balance (made on the first one) and the
// member's spending and adds a history row; a consumption gets the bill
// number of its day, writes its history row and record and lowers the
// balance. Events in the order they happened.
void addCountCardDemo(Database &db, const QDateTime &now)
{
    // The retired item, which is not shown, exists only in the demo; one member's events below use
    // it.
    db.exec(
        QStringLiteral("INSERT INTO TblServiceInfo (FServiceCard, FServiceName, FShowed, FMemo) "
                       "VALUES ('S004', '旧卡项目', 0, '已停用')"));
    enum Kind { TopUp, Use };
    // count is the uses bought for a top-up or used for a consumption; amount and points apply to
    // top-ups only.
    struct Event {
        Kind kind;
        const char *card, *code;
        int count; // uses bought or used
        double amount;
        int points, daysAgo;
        const char *memo;
    };
    // In time order, with daysAgo falling, because each event reads the balance the earlier ones
    // left, and each bill number depends on the consumptions already on file.
    const QList<Event> events = {
        {TopUp, "1001", "S001", 10, 200.0, 20, 30, "办卡"},
        {TopUp, "1002", "S002", 5, 400.0, 40, 28, ""},
        {TopUp, "1002", "S003", 6, 150.0, 15, 26, ""},
        {TopUp, "1008", "S004", 4, 100.0, 10, 25, ""},
        {Use, "1001", "S001", 2, 0, 0, 21, ""},
        {Use, "1002", "S003", 6, 0, 0, 18, "一次用完"},
        {TopUp, "1005", "S001", 3, 60.0, 6, 15, ""},
        {Use, "1002", "S002", 2, 0, 0, 12, ""},
        {TopUp, "1002", "S002", 5, 380.0, 38, 10, "续卡"},
        {Use, "1001", "S001", 1, 0, 0, 5, ""},
        {Use, "1008", "S004", 2, 0, 0, 4, ""},
        {Use, "1002", "S002", 1, 0, 0, 2, "周末"},
    };
    for (const Event &e : events) {
        // Each event falls three hours before the same time of day, daysAgo days back.
        const QDateTime at = now.addDays(-e.daysAgo).addSecs(-3600 * 3);
        const QVariant member = db.scalar(
            QStringLiteral("SELECT User_ID FROM User_Info WHERE User_Card = ?"), {e.card}, 0);
        const QVariant item = db.scalar(
            QStringLiteral("SELECT FID FROM TblServiceInfo WHERE FServiceCard = ?"), {e.code}, 0);
        // -1 means no balance row exists yet, so this top-up creates it. Otherwise the current
        // balance becomes the history's "before" count.
        const int left = db.scalar(QStringLiteral("SELECT FEnabledCount FROM TblAddCardCount "
                                                  "WHERE FUserID = ? AND FServiceID = ?"),
                                   {member, item}, -1)
                             .toInt();
        const QString memo = QString::fromUtf8(e.memo);
        if (e.kind == Use) {
            // Computed before this event's rows are written, so each consumption gets the next
            // number of its day.
            const QString billNo = CountConsumption::NextBillNo(db, at.date());
            // The same consumption goes into both tables, with the same bill number.
            for (const char *table : {"TblCardCountSaleHistory", "TblCardCountSale"}) {
                db.exec(QStringLiteral("INSERT INTO %1 (FBillNo, FUserID, FServiceID, FCount, "
                                       "FDaoGouID, FStoreID, FAdminID, FDate, FMemo) "
                                       "VALUES (?, ?, ?, ?, 1, 1, 1, ?, ?)")
                            .arg(QLatin1String(table)),
                        {billNo, member, item, e.count, StampText(at), memo});
            }
            db.exec(QStringLiteral("UPDATE TblAddCardCount SET FEnabledCount = FEnabledCount - ? "
                                   "WHERE FUserID = ? AND FServiceID = ?"),
                    {e.count, member, item});
            // Consumptions change neither the top-up history nor the member's spending.
            continue;
        }
        if (left < 0) {
            // The first top-up starts the balance at its count, with 0 before it.
            db.exec(QStringLiteral("INSERT INTO TblAddCardCount (FUserID, FServiceID, FCount, "
                                   "FAdminID, FDaoGouID, FStoreID, FPayMoney, FScore, "
                                   "FBeforeCount, FEnabledCount, FDate, FMemo) "
                                   "VALUES (?, ?, ?, 1, 2, 1, ?, ?, 0, ?, ?, ?)"),
                    {member, item, e.count, e.amount, e.points, e.count, StampText(at), memo});
        } else {
            // A later top-up adds to both the bought and the usable counts, and keeps only the
            // date. For example, 5 bought, 2 used and 5 more gives FCount 10 and FEnabledCount 8.
            db.exec(QStringLiteral("UPDATE TblAddCardCount SET FCount = FCount + ?, "
                                   "FEnabledCount = FEnabledCount + ?, FDate = ? "
                                   "WHERE FUserID = ? AND FServiceID = ?"),
                    {e.count, e.count, at.toString(QStringLiteral("yyyy-MM-dd")), member, item});
        }
        // The history's before and after counts. For example, 3 left and 5 bought gives 3 and 8; a
        // new balance starts from 0.
        const int before = std::max(left, 0);
        db.exec(QStringLiteral("INSERT INTO TblAddCardCountHistory (FUserID, FServiceID, FCount, "
                               "FAdminID, FDaoGouID, FStoreID, FPayMoney, FScore, FBeforeCount, "
                               "FAfterCount, FDate, FMemo) "
                               "VALUES (?, ?, ?, 1, 2, 1, ?, ?, ?, ?, ?, ?)"),
                {member, item, e.count, e.amount, e.points, before, before + e.count, StampText(at),
                 memo});
        // The top-up amount is added to the member's spending and card-count money; addDemoData
        // has already recomputed User_MoneyAll from sales before this runs.
        db.exec(QStringLiteral("UPDATE User_Info SET User_MoneyAll = User_MoneyAll + ?, "
                               "User_CardCountMoney = User_CardCountMoney + ? WHERE User_ID = ?"),
                {e.amount, e.amount, member});
    }
    // Everything above was written directly: the ledger opens with it before
    // the first operation through the program writes its own row (a member
    // with a ledger row gets no opening row).
    SchemaSteps::OpenLedger(db);
    // The day after, 1008's consumption of the retired item was given back
    // at the count refund window.
    CountRefundRequest refund;
    // The one consumption of this member on the retired item. Top-ups are kept in a different
    // table, so this query matches that consumption alone; with no match it gives 0.
    refund.historyId =
        db.scalar(QStringLiteral("SELECT h.FID FROM TblCardCountSaleHistory h "
                                 "JOIN User_Info u ON u.User_ID = h.FUserID "
                                 "JOIN TblServiceInfo i ON i.FID = h.FServiceID "
                                 "WHERE u.User_Card = '1008' AND i.FServiceCard = 'S004'"),
                  {}, 0)
            .toLongLong();
    refund.daogouId = 1;
    refund.storeId = 1;
    refund.adminId = 1;
    // Three days and two hours back, after that consumption, which falls four days and three hours
    // back.
    refund.now = now.addDays(-3).addSecs(-3600 * 2);
    // A refusal becomes a DbError and aborts the demo build.
    if (const CountRefundResult done = CountRefund(db).Run(refund); done.refusal)
        throw DbError(done.refusal->message);
}

void addDemoData(Database &db, const QDateTime &now)
{
    // The demo data goes in together; nothing of it is committed unless every step succeeds.
    Transaction tx(db);
    // Today's sale below is made at StoreID 2.
    db.exec(QStringLiteral("INSERT INTO SL_Store (StoreName) VALUES ('二分店')"));
    insertMany(db, QStringLiteral("INSERT INTO SL_DaoGou (DaoGouName) VALUES (?)"),
               {{QStringLiteral("张丽")}, {QStringLiteral("王强")}, {QStringLiteral("李娜")}});
    insertMany(db, QStringLiteral("INSERT INTO SL_Brand (BrandName, BrandOrder) VALUES (?, ?)"),
               {{QStringLiteral("招牌菜"), 4},
                {QStringLiteral("饮品"), 3},
                {QStringLiteral("点心"), 2},
                {QStringLiteral("本店周边"), 1}});
    insertMany(db,
               QStringLiteral("INSERT INTO SL_ProSort (ProSortName, ProSortOrder) VALUES (?, ?)"),
               {{QStringLiteral("热菜"), 6},
                {QStringLiteral("凉菜"), 5},
                {QStringLiteral("酒水"), 4},
                {QStringLiteral("主食"), 3},
                {QStringLiteral("服装"), 2},
                {QStringLiteral("日用品"), 1}});
    insertMany(db, QStringLiteral("INSERT INTO SL_Color (ColorName) VALUES (?)"),
               {{QStringLiteral("红色")}, {QStringLiteral("黑色")}, {QStringLiteral("白色")}});
    insertMany(db, QStringLiteral("INSERT INTO SL_Size (SizeName) VALUES (?)"),
               {{QStringLiteral("S")}, {QStringLiteral("M")}, {QStringLiteral("L")}});
    // The later demo sale and the large recharges refer to AdminID 2 for this operator.
    db.exec(QStringLiteral("INSERT INTO admin (Admin_Name, Admin_Pwd, Admin_Group) "
                           "VALUES ('收银员', '1234', '1')"));

    // Most cards are valid until next year. The one given lastMonth has expired, one member is
    // locked (User_Stop 1), and one has a card password.
    const QString nextYear = now.date().addYears(1).toString(QStringLiteral("yyyy-MM-dd"));
    const QString lastMonth = now.date().addMonths(-1).toString(QStringLiteral("yyyy-MM-dd"));
    // card, name, sex, birthday, mobile, valid until, locked, password, stored value, points
    const QList<QVariantList> members = {
        {"1001", "王建国", "男", "1970-5-12", "13800000001", nextYear, 0, "", 500.0, 120},
        {"1002", "李秀英", "女", "1982-11-3", "13800000002", nextYear, 0, "", 1200.0, 860},
        {"1003", "张伟", "男", "1990-1-20", "13800000003", nextYear, 0, "8888", 300.0, 45},
        {"1004", "刘芳", "女", "1975-7-8", "13800000004", nextYear, 0, "", 0.0, 0},
        {"1005", "陈静", "女", "1988-2-14", "13800000005", nextYear, 0, "", 88.5, 230},
        {"1006", "杨洋", "男", "1995-9-30", "13800000006", nextYear, 1, "", 50.0, 10},
        {"1007", "赵敏", "女", "1979-4-1", "13800000007", lastMonth, 0, "", 20.0, 5},
        {"1008", "黄磊", "男", "1968-12-25", "13800000008", nextYear, 0, "", 2000.0, 1500},
    };
    // The ten list values bind, in order, to the first ten columns. The address and User_Xiaofei
    // are fixed, and every member is entered 60 days back.
    for (const QVariantList &m : members) {
        db.exec(
            QStringLiteral("INSERT INTO User_Info (User_Card, User_Name, User_Sex, User_Brithday, "
                           "User_Mobi, User_Date, User_Stop, User_CardPWD, User_ChuZhi, User_Num, "
                           "User_Address, User_Xiaofei, User_InputDate) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '本市中山路', 'y', ?)"),
            {m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9],
             StampText(now.addDays(-60))});
    }

    // code, name, pinyin, purchase, retail, wholesale, category, brand, unit, special
    const QList<QVariantList> products = {
        {"6901000000011", "宫保鸡丁", "GBJD", 15.0, 32.0, 28.0, 1, 1, 3, 0},
        {"6901000000028", "水煮鱼", "SZY", 30.0, 68.0, 60.0, 1, 1, 3, 0},
        {"6901000000035", "拍黄瓜", "PHG", 3.0, 12.0, 10.0, 2, 1, 3, 0},
        {"6901000000042", "夫妻肺片", "FQFP", 12.0, 28.0, 25.0, 2, 1, 3, 1},
        {"6901000000059", "青岛啤酒", "QDPJ", 4.0, 8.0, 7.0, 3, 2, 4, 0},
        {"6901000000066", "鲜榨橙汁", "XZCZ", 6.0, 18.0, 15.0, 3, 2, 4, 0},
        {"6901000000073", "扬州炒饭", "YZCF", 5.0, 15.0, 13.0, 4, 3, 3, 0},
        {"6901000000080", "小笼包", "XLB", 6.0, 16.0, 14.0, 4, 3, 5, 1},
    };
    // The row's ten values bind directly to the ten placeholders, so their order must follow the
    // column list.
    for (const QVariantList &p : products) {
        db.exec(QStringLiteral(
                    "INSERT INTO Pro2 (Pro2Card, Pro2Name, Pro2PinYing, Pro2JinJia, Pro2ShouJia, "
                    "Pro2PifaJia, Pro2SortID, Pro2BrandID, Pro2DanweiID, Pro2TejiaYes, "
                    "Pro2Chandi, Pro2Show) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '本店', 1)"),
                p);
    }

    // Inventory goods, the few things the restaurant sells over the counter
    // (category 服装 or 日用品, brand 本店周边): article, style, barcoded items
    // in stock.
    // article, name, category, brand, price, style, style name, barcode, colour, size
    const QList<QVariantList> goods = {
        {"H001", "纯棉T恤", 5, 4, 99.0, "K001", "圆领", "6920000000017", 1, 2},
        {"H001", "纯棉T恤", 5, 4, 99.0, "K001", "圆领", "6920000000024", 2, 3},
        {"H002", "厨师围裙", 5, 4, 59.0, "K002", "棉麻", "6920000000031", 2, 2},
        {"H003", "保温杯", 6, 4, 49.0, "K003", "500ml", "6920000000048", 3, 1},
    };
    // Articles and styles are looked up by code and made on first sight. The two T-shirt rows
    // therefore share one article and one style, and add two barcodes to them.
    for (const QVariantList &g : goods) {
        int huo = db.scalar(QStringLiteral("SELECT Pro_HuoID FROM Pro_Huo WHERE Pro_HuoCard = ?"),
                            {g[0]}, 0)
                      .toInt();
        if (huo == 0) {
            // A new article starts with zero totals; each of its barcodes then adds its stock
            // below.
            huo = int(db.insert(QStringLiteral("INSERT INTO Pro_Huo (Pro_HuoCard, Pro_HuoName, "
                                               "Pro_SordID, Pro_BrankID, Pro_ShouJia, "
                                               "Pro_AllJinNum, Pro_AllCunNum, Pro_AllCunJinE) "
                                               "VALUES (?, ?, ?, ?, ?, 0, 0, 0)"),
                                {g[0], g[1], g[2], g[3], g[4]}));
        }
        int kuan =
            db.scalar(QStringLiteral("SELECT Pro_KuanID FROM Pro_Kuan WHERE Pro_KuanCard = ?"),
                      {g[5]}, 0)
                .toInt();
        if (kuan == 0) {
            kuan = int(db.insert(QStringLiteral("INSERT INTO Pro_Kuan (Pro_HuoID, Pro_KuanCard, "
                                                "Pro_KuanXing) VALUES (?, ?, ?)"),
                                 {huo, g[5], g[6]}));
        }
        // Every barcode is stocked with 50 pieces at the article's price. For example, at 99, one
        // barcode adds 4950, and the two T-shirt barcodes give the article 100 pieces worth 9900.
        const int stock = 50;
        const double value = stock * g[4].toDouble();
        db.exec(QStringLiteral("INSERT INTO Pro_Tiao (Pro_KuanID, Pro_TiaoTiaoMa, Pro_TiaoColorID, "
                               "Pro_TiaoSizeID, Pro_TiaoAllJinNum, Pro_TiaoAllCunNum, "
                               "Pro_TiaoAllCunJinE) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {kuan, g[7], g[8], g[9], stock, stock, value});
        db.exec(QStringLiteral("UPDATE Pro_Kuan SET Pro_KuanAllJinNum = Pro_KuanAllJinNum + ?, "
                               "Pro_KuanAllCunNum = Pro_KuanAllCunNum + ?, "
                               "Pro_KuanAllCunJinE = Pro_KuanAllCunJinE + ? WHERE Pro_KuanID = ?"),
                {stock, stock, value, kuan});
        db.exec(QStringLiteral("UPDATE Pro_Huo SET Pro_AllJinNum = Pro_AllJinNum + ?, "
                               "Pro_AllCunNum = Pro_AllCunNum + ?, "
                               "Pro_AllCunJinE = Pro_AllCunJinE + ? WHERE Pro_HuoID = ?"),
                {stock, stock, value, huo});
    }

    // These visible items come before the retired one that addCountCardDemo adds.
    insertMany(db,
               QStringLiteral("INSERT INTO TblServiceInfo (FServiceCard, FServiceName, FShowed, "
                              "FMemo) VALUES (?, ?, 1, ?)"),
               {{"S001", QStringLiteral("洗车"), QStringLiteral("普通洗车")},
                {"S002", QStringLiteral("足疗"), QStringLiteral("60分钟")},
                {"S003", QStringLiteral("理发"), QStringLiteral("")}});

    // Paid sales of the last days, paid partly from stored value.
    const QList<DemoLine> lines = {
        {1, "宫保鸡丁", 1, 1, 1, 32.0, 1.0, 1},  {1, "青岛啤酒", 2, 3, 1, 8.0, 1.0, 4},
        {2, "水煮鱼", 1, 1, 2, 68.0, 0.9, 1},    {2, "鲜榨橙汁", 2, 3, 2, 18.0, 0.9, 2},
        {3, "扬州炒饭", 3, 4, 3, 15.0, 1.0, 2},  {5, "小笼包", 3, 4, 1, 16.0, 0.95, 3},
        {8, "夫妻肺片", 1, 2, 2, 28.0, 0.88, 1}, {8, "水煮鱼", 1, 1, 2, 68.0, 0.88, 1},
    };
    // Each new user's first line opens a sale, one day and one hour nearer than the last. The five
    // users give sales 6, 5, 4, 3 and 2 days back.
    int dayOffset = 6;
    int lastUser = -1;
    qint64 saleId = 0;
    for (const DemoLine &l : lines) {
        // Amounts as Money holds them: the server keeps exact decimals, and
        // 15.2 * 3 in double precision is not 45.6.
        const Money salePrice = Money::fromDouble(l.price * l.discount);
        const Money lineAmount = Money::fromDouble(salePrice.toDouble() * l.qty);
        // One point per ten of unit sale price, cut down. For example, 61.2 gives 6, 32 gives 3,
        // and 8 gives 0.
        const double points = double(int(salePrice.toDouble() / 100.0 * 10));
        if (l.user != lastUser) {
            const QString at = StampText(now.addDays(-dayOffset).addSecs(-3600 * dayOffset));
            saleId = db.insert(QStringLiteral("INSERT INTO S_Sale (UserID, AdminID, StoreID, "
                                              "PriceAll, JiFenAll, SaleDate, SaleInputDate, "
                                              "FCashAll, FCardAll) "
                                              "VALUES (?, 1, 1, 0, 0, ?, ?, 0, 0)"),
                               {l.user, at, at});
            lastUser = l.user;
            --dayOffset;
        }
        // The line keeps both the list price and the discounted sale price.
        db.exec(QStringLiteral("INSERT INTO S_SaleDetail (SaleID, UserID, BrandID, ProSortID, "
                               "DaoGouID, ProName, ProPrice, ProSalePrice, ProJiFen, ProShuliang) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {saleId, l.user, l.brand, l.sort, l.daogou, QString::fromUtf8(l.name), l.price,
                 salePrice.toVariant(), points, l.qty});
        // The sale's totals grow by the line amount, and by the unit points times the quantity.
        db.exec(
            QStringLiteral("UPDATE S_Sale SET PriceAll = PriceAll + ?, JiFenAll = JiFenAll + ?, "
                           "FCashAll = FCashAll + ? WHERE SaleID = ?"),
            {lineAmount.toVariant(), points * l.qty, lineAmount.toVariant(), saleId});
    }
    // The first beer line came back.
    returnLines(db, QStringLiteral("SaleDetailID = (SELECT MIN(SaleDetailID) FROM S_SaleDetail "
                                   "WHERE ProName = '青岛啤酒')"));
    // Today's sale at the second shop by the clerk: two lines, cash. The
    // statistics window opens on today's figures, and its shop and operator
    // lists have a sale to narrow to.
    {
        // Half an hour back, so it falls on today. 46 = 32 + 7 × 2 and 3 = 3 + 0 match the two
        // lines below.
        const QString today = StampText(now.addSecs(-1800));
        const qint64 sale = db.insert(
            QStringLiteral("INSERT INTO S_Sale (UserID, AdminID, StoreID, PriceAll, JiFenAll, "
                           "SaleDate, SaleInputDate, FCashAll, FCardAll) "
                           "VALUES (2, 2, 2, 46, 3, ?, ?, 46, 0)"),
            {today, today});
        insertMany(db,
                   QStringLiteral("INSERT INTO S_SaleDetail (SaleID, UserID, BrandID, ProSortID, "
                                  "DaoGouID, ProName, ProPrice, ProSalePrice, ProJiFen, "
                                  "ProShuliang) VALUES (?, 2, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {{sale, 1, 1, 2, QStringLiteral("宫保鸡丁"), 32.0, 32.0, 3.0, 1},
                    {sale, 2, 3, 2, QStringLiteral("青岛啤酒"), 7.0, 7.0, 0.0, 2}});
    }
    // Recomputed from the sales as they stand after the return, so the returned beer is already
    // left out. This runs before the count-card top-ups, which add to it.
    db.exec(QStringLiteral(
        "UPDATE User_Info SET User_MoneyAll = (SELECT COALESCE(SUM(PriceAll), 0) FROM S_Sale "
        "WHERE S_Sale.UserID = User_Info.User_ID)"));

    // Recharges that brought the demo balances about.
    int n = 0;
    // Only members with a positive stored value get a recharge. n counts them, so dates step one
    // day forward from 29 days back, and the bill number is the day as yyyyMMdd followed by n.
    for (const QVariantList &m : members) {
        const double amount = m[8].toDouble();
        if (amount <= 0)
            continue;
        ++n;
        const QDateTime at = now.addDays(-30 + n);
        // Joined by card, so the row gets the member's id; a card not on file would insert
        // nothing.
        db.exec(QStringLiteral("INSERT INTO TblAddMoney (FBillNo, UserID, FStoreID, FAddMoney, "
                               "FBeforeMoney, FAfterMoney, FDate, FMaker, FAdminID) "
                               "SELECT ?, User_ID, 1, ?, 0, ?, ?, 'admin', 1 FROM User_Info "
                               "WHERE User_Card = ?"),
                {at.toString(QStringLiteral("yyyyMMdd")) + QString::number(n), amount, amount,
                 StampText(at), m[0]});
    }
    // Points redeemed for articles: item, value, points before, points taken,
    // points after, cash on top, days ago, remark, card.
    insertMany(db,
               QStringLiteral("INSERT INTO User_Cash (UserID, UserCard, UserName, CashProName, "
                              "CashProPrice, CashNumOld, CashNum, CashNumNew, CashAddMoney, "
                              "CashAdmin, CashDate, CashOther) "
                              "SELECT User_ID, User_Card, User_Name, ?, ?, ?, ?, ?, ?, 'admin', "
                              "?, ? FROM User_Info WHERE User_Card = ?"),
               {{QStringLiteral("保温杯"), 120.0, 1000.0, 100, 900.0, 20.0,
                 StampText(now.addDays(-10)), QStringLiteral("会员日活动"), "1002"},
                {QStringLiteral("毛巾"), 50.0, 280.0, 50, 230.0, 0.0, StampText(now.addDays(-7)),
                 QStringLiteral(""), "1005"},
                {QStringLiteral("电饭煲"), 399.0, 1800.0, 300, 1500.0, 99.0,
                 StampText(now.addDays(-5)), QStringLiteral("老顾客"), "1008"},
                {QStringLiteral("雨伞"), 45.0, 900.0, 40, 860.0, 5.0, StampText(now.addDays(-3)),
                 QStringLiteral(""), "1002"}});
    // After the User_MoneyAll recomputation above, which would otherwise overwrite the card
    // top-ups' amounts.
    addCountCardDemo(db, now);
    // Sale mode "3" reads the demo host database beside the working one; a
    // relative name is found from the working folder, where the program runs.
    db.exec(QStringLiteral("UPDATE DataSeting SET FHostDbPath = ?"),
            {QString::fromLatin1(HostDemoFileName)});
    tx.commit();
}

namespace
{

// The text of `number` (an integer SQL expression from 0 to 10^digits - 1)
// after `prefix`, written with `digits` digits, leading zeros included:
// printf('H%05d', i) in the SQL of both engines.
QString Padded(const char *prefix, const QString &number, int digits)
{
    // 10^digits is added, and the text then loses its leading "1". For example, digits 5 and i 42
    // give 100042, which becomes 00042, giving 'H00042'. Only numbers in the stated range give
    // their own digits.
    qint64 power = 1;
    for (int i = 0; i < digits; ++i)
        power *= 10;
    return QStringLiteral("'%1' || substr(CAST(%2 + (%3) AS text), 2)")
        .arg(QLatin1String(prefix))
        .arg(power)
        .arg(number);
}

// The numbers 1 to `count` as the rows of n(i).
QString Numbers(int count)
{
    // Callers append either a SELECT ... FROM n, or ", name AS (...)" to add a second common table
    // expression. A count below 1 still yields the row 1.
    return QStringLiteral(
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ")
        .arg(count);
}

// A large member's card: 8 and seven digits.
QString LargeCard(const QString &number)
{
    // For example, 1 gives 80000001.
    return Padded("8", number, 7);
}

// The count consumption's bill number of the date-time text `at`, as
// CountConsumption::NextBillNo writes it: the year, the month and the day
// without leading zeros, then `number`.
QString CountBillNo(const QString &at, const QString &number)
{
    // Assumes the text begins yyyy-MM-dd. Month 03 and day 05 give the four year digits, then 3, 5
    // and the number.
    return QStringLiteral("substr(%1, 1, 4) || CAST(CAST(substr(%1, 6, 2) AS integer) AS text) || "
                          "CAST(CAST(substr(%1, 9, 2) AS integer) AS text) || CAST(%2 AS text)")
        .arg(at, number);
}

} // namespace

// The large shop's count cards: 2,000 service items (one in fifty hidden);
// members 8000001 to 8050000 hold two balances each (100,000). Each balance
// was bought once (10 to 20 uses), used a day later (1 or 2 uses); every
// second one was bought again (5 uses) and used once more: 150,000 top-ups,
// 150,000 consumptions with their records, numbered by the bill-number
// rule in the order they happened.
void addLargeCountCards(Database &db, const QDateTime &now)
{
    // Bound as the ? inside large_balance's time expression; every other time below is derived
    // from t.
    const QString base = StampText(now);
    // Each time offset below goes through Sql::StampPlusSeconds with this db.
    const auto later = [&db](const QString &stamp, const QString &seconds) {
        return Sql::StampPlusSeconds(db, stamp, seconds);
    };
    // Codes J0001 to J2000; every fiftieth item is hidden, which makes 40.
    db.exec(QStringLiteral("INSERT INTO TblServiceInfo (FServiceCard, FServiceName, FShowed, "
                           "FMemo) ") +
            Numbers(2000) +
            QStringLiteral("SELECT %1, '服务项目' || CAST(i AS text), "
                           "CASE i % 50 WHEN 0 THEN 0 ELSE 1 END, '' FROM n")
                .arg(Padded("J", QStringLiteral("i"), 4)));
    // One row per balance i: member, item, first purchase c1, first use u1,
    // the day bought (t), and whether it was bought again (1 or 0).
    // The temporary tables that take values are made first and filled
    // after: the server takes no values in a statement that makes a table.
    db.exec(QStringLiteral("CREATE TEMP TABLE large_balance (i integer, member integer, "
                           "item integer, c1 integer, u1 integer, again integer, t text)"));
    // Balance i belongs to card LargeCard(1 + (i - 1) / 2), so balances 1 and 2 share 80000001.
    // Item ids are counted from J0001's id, which assumes the 2,000 items have consecutive ids. A
    // member's two balances lie 37 items apart, so their items always differ. c1 is 10 to 20, u1
    // is 1 or 2, even i are bought again, and t is 4 to 703 days plus a few minutes back. The
    // large members must already exist, or the join yields no rows.
    db.exec(QStringLiteral("INSERT INTO large_balance (i, member, item, c1, u1, again, t) ") +
                Numbers(100000) +
                QStringLiteral(
                    "SELECT i, u.User_ID AS member, "
                    "(SELECT MIN(FID) FROM TblServiceInfo WHERE FServiceCard = 'J0001') - 1 + "
                    "1 + ((i - 1) * 37) % 2000 AS item, 10 + i % 11 AS c1, 1 + i % 2 AS u1, "
                    "CASE WHEN i % 2 = 0 THEN 1 ELSE 0 END AS again, %1 AS t "
                    "FROM n JOIN User_Info u ON u.User_Card = %2")
                    .arg(later(QStringLiteral("?"),
                               QStringLiteral("(i % 600) * 60 - (4 + i % 700) * 86400")),
                         LargeCard(QStringLiteral("1 + (i - 1) / 2"))),
            {base});
    // Bought in all: c1 + 5 × again. Left: the bought count minus u1 and the second use. For
    // example, i 2 gives c1 12, u1 1 and again 1, so 17 bought and 15 left. A balance bought again
    // keeps only the date of its second purchase, as in the demo.
    db.exec(QStringLiteral(
                "INSERT INTO TblAddCardCount (FUserID, FServiceID, FCount, FAdminID, FDaoGouID, "
                "FStoreID, FPayMoney, FScore, FBeforeCount, FEnabledCount, FDate, FMemo) "
                "SELECT member, item, c1 + again * 5, 1 + i % 2, 1 + i % 3, 1 + i % 2, c1 * 20.0, "
                "c1, 0, c1 + again * 5 - u1 - again, "
                "CASE again WHEN 1 THEN substr(%1, 1, 10) ELSE t END, '' FROM large_balance "
                "ORDER BY i")
                .arg(later(QStringLiteral("t"), QStringLiteral("2 * 86400"))));
    // One purchase row per balance at t, starting from 0, plus one at t + 2 days, starting from c1
    // - u1, for those bought again. For example, i 2 gives 0 to 12, then 11 to 16. Rows are
    // ordered by time so that ids follow it.
    db.exec(QStringLiteral(
                "INSERT INTO TblAddCardCountHistory (FUserID, FServiceID, FCount, FAdminID, "
                "FDaoGouID, FStoreID, FPayMoney, FScore, FBeforeCount, FAfterCount, FDate, FMemo) "
                "SELECT member, item, c, 1 + i % 2, 1 + i % 3, 1 + i % 2, c * 20.0, c, b, b + c, "
                "at, '' FROM (SELECT i, member, item, c1 AS c, 0 AS b, t AS at FROM large_balance "
                "UNION ALL SELECT i, member, item, 5, c1 - u1, %1 FROM large_balance "
                "WHERE again = 1) bought ORDER BY at, i")
                .arg(later(QStringLiteral("t"), QStringLiteral("2 * 86400"))));
    // Each balance's first use falls at t + 1 day, and the second at t + 3 days for those bought
    // again. k numbers all 150,000 uses in time order.
    db.exec(QStringLiteral("CREATE TEMP TABLE large_use AS "
                           "SELECT row_number() OVER (ORDER BY at, i) AS k, used.* FROM "
                           "(SELECT i, member, item, u1 AS u, %1 AS at FROM large_balance "
                           "UNION ALL SELECT i, member, item, 1, %2 FROM large_balance "
                           "WHERE again = 1) used")
                .arg(later(QStringLiteral("t"), QStringLiteral("86400")),
                     later(QStringLiteral("t"), QStringLiteral("3 * 86400"))));
    // The numbers continue after the consumption records already on file: use k gets onFile + k
    // after its date.
    const qint64 onFile =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM TblCardCountSale"), {}, 0).toLongLong();
    // Both tables get the same rows in k order, so their ids and bill numbers follow time.
    for (const char *table : {"TblCardCountSaleHistory", "TblCardCountSale"}) {
        db.exec(
            QStringLiteral("INSERT INTO %1 (FBillNo, FUserID, FServiceID, FCount, FDaoGouID, "
                           "FStoreID, FAdminID, FDate, FMemo) "
                           "SELECT %2, member, item, u, 1 + i % 3, 1 + i % 2, 1 + i % 2, at, "
                           "'' FROM large_use ORDER BY k")
                .arg(QLatin1String(table),
                     CountBillNo(QStringLiteral("at"), QStringLiteral("CAST(? AS integer) + k"))),
            {onFile});
    }
    // Each history row joins exactly one balance, because a member's two items differ. For
    // example, i 2 adds 12 × 20 + 5 × 20 = 340; the demo members' rows have no large balance and
    // are not joined.
    db.exec(QStringLiteral("UPDATE User_Info SET User_MoneyAll = User_MoneyAll + p.paid, "
                           "User_CardCountMoney = User_CardCountMoney + p.paid FROM "
                           "(SELECT FUserID, SUM(FPayMoney) AS paid FROM TblAddCardCountHistory h "
                           "JOIN large_balance b ON b.member = h.FUserID AND b.item = h.FServiceID "
                           "GROUP BY FUserID) p WHERE User_Info.User_ID = p.FUserID"));
    // One consumption in a hundred was given back an hour later, as the
    // count refund writes it: a negative line, the record down to 0, the
    // uses back on the balance and a refund record with the bill number.
    db.exec(QStringLiteral("CREATE TEMP TABLE large_refund (record integer, bill text, "
                           "member integer, item integer, uses integer, at text, "
                           "daogou integer, store integer)"));
    // Every hundredth use (k % 100 = 0), 1,500 in all. Its history row and record are found again
    // by recomputing the same bill number from the same onFile, together with member, item and
    // time. The refund falls one hour after the consumption.
    db.exec(
        QStringLiteral("INSERT INTO large_refund (record, bill, member, item, uses, at, daogou, "
                       "store) "
                       "SELECT s.FID AS record, h.FBillNo AS bill, h.FUserID AS member, "
                       "h.FServiceID AS item, h.FCount AS uses, %1 AS at, "
                       "1 + u.i % 3 AS daogou, 1 + u.i % 2 AS store "
                       "FROM large_use u JOIN TblCardCountSaleHistory h ON h.FBillNo = %2 "
                       "AND h.FUserID = u.member AND h.FServiceID = u.item AND h.FDate = u.at "
                       "JOIN TblCardCountSale s ON s.FBillNo = h.FBillNo AND s.FUserID = h.FUserID "
                       "AND s.FServiceID = h.FServiceID AND s.FDate = h.FDate WHERE u.k % 100 = 0")
            .arg(later(QStringLiteral("h.FDate"), QStringLiteral("3600")),
                 CountBillNo(QStringLiteral("u.at"), QStringLiteral("CAST(? AS integer) + u.k"))),
        {onFile});
    // A negative history row under the consumption's bill number.
    db.exec(QStringLiteral(
        "INSERT INTO TblCardCountSaleHistory (FBillNo, FUserID, FServiceID, FCount, FDaoGouID, "
        "FStoreID, FDate, FAdminID, FScore, FMemo) "
        "SELECT bill, member, item, -uses, daogou, store, at, 1, 0, '退货' FROM large_refund "
        "ORDER BY at, record"));
    db.exec(QStringLiteral("UPDATE TblCardCountSale SET FCount = 0 "
                           "WHERE FID IN (SELECT record FROM large_refund)"));
    // Summed per balance, because both uses of one balance can fall on a multiple of 100; each
    // must come back.
    db.exec(QStringLiteral("UPDATE TblAddCardCount SET FEnabledCount = FEnabledCount + r.uses "
                           "FROM (SELECT member, item, SUM(uses) AS uses FROM large_refund "
                           "GROUP BY member, item) r "
                           "WHERE TblAddCardCount.FUserID = r.member "
                           "AND TblAddCardCount.FServiceID = r.item"));
    db.exec(QStringLiteral(
        "INSERT INTO TblCardCountReturn (FBillNo, FUserID, FAdminID, FStoreID, FServiceID, FDate, "
        "FCount, FMemo) SELECT bill, member, 1, store, item, at, -uses, '退货' FROM large_refund "
        "ORDER BY at, record"));
    // The temporary tables live as long as the connection, so they are dropped once their data is
    // written.
    db.exec(QStringLiteral("DROP TABLE large_refund"));
    db.exec(QStringLiteral("DROP TABLE large_use"));
    db.exec(QStringLiteral("DROP TABLE large_balance"));
}

void addLargeInventory(Database &db)
{
    Transaction tx(db);
    // The ids before this step, so the statements below work only on the new articles and styles,
    // not the demo's.
    const QVariant huoBefore =
        db.scalar(QStringLiteral("SELECT COALESCE(MAX(Pro_HuoID), 0) FROM Pro_Huo"));
    const QVariant kuanBefore =
        db.scalar(QStringLiteral("SELECT COALESCE(MAX(Pro_KuanID), 0) FROM Pro_Kuan"));
    // 2,000 articles, H00001 to H02000, cycling through eight kinds; the eighth kind goes to
    // category 6. Prices run 19 to 214 in steps of 5. In the barcode step below, row number t
    // gives receipts 20 + t % 31 and sales t % 7. For example, t 1 gives 21 received, 1 sold and
    // 20 in stock.
    db.exec(
        QStringLiteral("INSERT INTO Pro_Huo (Pro_HuoCard, Pro_HuoName, Pro_SordID, "
                       "Pro_BrankID, Pro_ShouJia, Pro_Other) ") +
        Numbers(2000) +
        QStringLiteral(
            "SELECT %1, CASE i % 8 WHEN 0 THEN '纯棉T恤' WHEN 1 THEN '休闲裤' "
            "WHEN 2 THEN '连衣裙' WHEN 3 THEN '运动鞋' WHEN 4 THEN '羊毛衫' WHEN 5 THEN '牛仔裤' "
            "WHEN 6 THEN '衬衫' ELSE '保温杯' END || CAST(i AS text), "
            "CASE i % 8 WHEN 7 THEN 6 ELSE 5 END, 4, 19.0 + (i % 40) * 5, "
            "CASE i % 10 WHEN 0 THEN '新品' ELSE '' END FROM n")
            .arg(Padded("H", QStringLiteral("i"), 5)));
    // Two styles of each new article, five barcodes (colour and size) of
    // each new style, numbered in order.
    db.exec(QStringLiteral(
                "INSERT INTO Pro_Kuan (Pro_HuoID, Pro_KuanCard, Pro_KuanXing) "
                "SELECT huo, %1, CASE s WHEN 1 THEN '常规款' ELSE '修身款' END "
                "FROM (SELECT h.Pro_HuoID AS huo, s.s, "
                "row_number() OVER (ORDER BY h.Pro_HuoID, s.s) AS k FROM Pro_Huo h, "
                "(SELECT 1 AS s UNION ALL SELECT 2) s WHERE h.Pro_HuoID > CAST(? AS integer)) "
                "styles ORDER BY k")
                .arg(Padded("K", QStringLiteral("k"), 5)),
            {huoBefore});
    // Each barcode: received 20 to 50, sold 0 to 6, the rest in stock, the
    // amounts at the article's retail price.
    db.exec(
        QStringLiteral("INSERT INTO Pro_Tiao (Pro_KuanID, Pro_TiaoTiaoMa, Pro_TiaoColorID, "
                       "Pro_TiaoSizeID, Pro_TiaoAllJinNum, Pro_TiaoAllSaleNum, Pro_TiaoAllCunNum, "
                       "Pro_TiaoAllSaleJinE, Pro_TiaoAllCunJinE) "
                       "SELECT kuan, %1, 1 + j % 3, 1 + j / 3, jin, sold, jin - sold, "
                       "sold * price, (jin - sold) * price "
                       "FROM (SELECT kuan, j, t, price, 20 + t % 31 AS jin, t % 7 AS sold "
                       "FROM (SELECT k.Pro_KuanID AS kuan, j.j, h.Pro_ShouJia AS price, "
                       "row_number() OVER (ORDER BY k.Pro_KuanID, j.j) AS t "
                       "FROM Pro_Kuan k JOIN Pro_Huo h ON h.Pro_HuoID = k.Pro_HuoID, "
                       "(SELECT 0 AS j UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3 "
                       "UNION ALL SELECT 4) j WHERE k.Pro_KuanID > CAST(? AS integer)) numbered) "
                       "barcodes ORDER BY t")
            .arg(Padded("693", QStringLiteral("t"), 10)),
        {kuanBefore});
    // Each new style's totals are summed from its five barcodes.
    db.exec(QStringLiteral(
                "UPDATE Pro_Kuan SET Pro_KuanAllJinNum = s.jin, Pro_KuanAllSaleNum = s.sold, "
                "Pro_KuanAllTuiNum = s.back, Pro_KuanAllCunNum = s.stock, "
                "Pro_KuanAllSaleJinE = s.soldAmount, Pro_KuanAllTuiJinE = s.backAmount, "
                "Pro_KuanAllCunJinE = s.stockAmount FROM (SELECT Pro_KuanID AS id, "
                "SUM(Pro_TiaoAllJinNum) AS jin, SUM(Pro_TiaoAllSaleNum) AS sold, "
                "SUM(Pro_TiaoAllTuiNum) AS back, SUM(Pro_TiaoAllCunNum) AS stock, "
                "SUM(Pro_TiaoAllSaleJinE) AS soldAmount, SUM(Pro_TiaoAllTuiJinE) AS backAmount, "
                "SUM(Pro_TiaoAllCunJinE) AS stockAmount FROM Pro_Tiao "
                "WHERE Pro_KuanID > CAST(? AS integer) GROUP BY Pro_KuanID) s "
                "WHERE Pro_Kuan.Pro_KuanID = s.id"),
            {kuanBefore});
    // Run after the style totals above, since it sums them per new article.
    db.exec(QStringLiteral(
                "UPDATE Pro_Huo SET Pro_AllJinNum = s.jin, Pro_AllSaleNum = s.sold, "
                "Pro_AllTuiNum = s.back, Pro_AllCunNum = s.stock, Pro_AllSaleJinE = s.soldAmount, "
                "Pro_AllTuiJinE = s.backAmount, Pro_AllCunJinE = s.stockAmount "
                "FROM (SELECT Pro_HuoID AS id, SUM(Pro_KuanAllJinNum) AS jin, "
                "SUM(Pro_KuanAllSaleNum) AS sold, SUM(Pro_KuanAllTuiNum) AS back, "
                "SUM(Pro_KuanAllCunNum) AS stock, SUM(Pro_KuanAllSaleJinE) AS soldAmount, "
                "SUM(Pro_KuanAllTuiJinE) AS backAmount, SUM(Pro_KuanAllCunJinE) AS stockAmount "
                "FROM Pro_Kuan WHERE Pro_HuoID > CAST(? AS integer) GROUP BY Pro_HuoID) s "
                "WHERE Pro_Huo.Pro_HuoID = s.id"),
            {huoBefore});
    tx.commit();
}

void addLargeData(Database &db, const QDateTime &now)
{
    // The large data goes in together with its count cards; addLargeInventory opens its own
    // Transaction inside.
    Transaction tx(db);
    const QString base = StampText(now);
    // Each use adds a ? for the base time. Bound values follow the order in which the ? marks
    // appear in the text, those inside ago() included.
    const auto ago = [&db](const QString &seconds) {
        return Sql::StampPlusSeconds(db, QStringLiteral("?"), QStringLiteral("-(%1)").arg(seconds));
    };
    // Cards 80000001 to 80100000, mobiles 139 plus eight digits, and birthdays without leading
    // zeros. Cards are valid for two years; stored value is i % 500 and points i % 1000. The first
    // ? is the validity date and the one inside ago() is base, in text order.
    db.exec(QStringLiteral("INSERT INTO User_Info (User_Card, User_Name, User_Sex, User_Brithday, "
                           "User_Mobi, User_Date, User_Xiaofei, User_ChuZhi, User_Num, "
                           "User_InputDate) ") +
                Numbers(100000) +
                QStringLiteral("SELECT %1, '会员' || CAST(i AS text), "
                               "CASE i % 2 WHEN 0 THEN '男' ELSE '女' END, "
                               "CAST(1950 + i % 50 AS text) || '-' || CAST(1 + i % 12 AS text) || "
                               "'-' || CAST(1 + i % 28 AS text), %2, CAST(? AS text), 'y', "
                               "(i % 500) * 1.0, i % 1000, %3 FROM n")
                    .arg(LargeCard(QStringLiteral("i")), Padded("139", QStringLiteral("i"), 8),
                         ago(QStringLiteral("(i % 700) * 86400"))),
            {now.date().addYears(2).toString(QStringLiteral("yyyy-MM-dd")), base});
    // 20,000 products. For example, i % 90 = 10 gives purchase 11, retail 22 and wholesale 21.5.
    db.exec(QStringLiteral("INSERT INTO Pro2 (Pro2Card, Pro2Name, Pro2PinYing, Pro2JinJia, "
                           "Pro2ShouJia, Pro2PifaJia, Pro2SortID, Pro2BrandID, Pro2DanweiID, "
                           "Pro2Show) ") +
            Numbers(20000) +
            QStringLiteral("SELECT %1, '商品' || CAST(i AS text), 'SP' || CAST(i AS text), "
                           "(i % 90) + 1.0, (i % 90) * 2 + 2.0, (i % 90) * 2 + 1.5, 1 + i % 4, "
                           "1 + i % 3, 1 + i % 5, 1 FROM n")
                .arg(Padded("69", QStringLiteral("i"), 11)));
    // 200,000 sales of five lines each.
    db.exec(QStringLiteral("INSERT INTO S_Sale (UserID, AdminID, StoreID, PriceAll, JiFenAll, "
                           "SaleDate, SaleInputDate, FCashAll, FCardAll) ") +
                Numbers(200000) +
                QStringLiteral("SELECT 1 + (i * 7919) % 100000, 1, 1, 50.0, 5, %1, %1, 50.0, 0 "
                               "FROM n")
                    .arg(ago(QStringLiteral("(i % 730) * 86400"))),
            {base, base});
    // The large shop's sales by both shops and both operators, a quarter to
    // each pair, so that the statistics of one shop and one operator narrow.
    db.exec(QStringLiteral("UPDATE S_Sale SET StoreID = 1 + SaleID % 2, "
                           "AdminID = 1 + SaleID / 2 % 2 "
                           "WHERE SaleID > (SELECT MAX(SaleID) - 200000 FROM S_Sale)"));
    // Five lines (k 0 to 4) for each row of S_Sale, each 10.0 × 1 with 1 point. Five lines make
    // the 50.0 and 5 points the large sales carry. Names cycle through the 20,000 generated
    // products.
    db.exec(QStringLiteral(
        "INSERT INTO S_SaleDetail (SaleID, UserID, BrandID, ProSortID, DaoGouID, ProName, "
        "ProPrice, ProSalePrice, ProJiFen, ProShuliang) "
        "SELECT s.SaleID, s.UserID, 1 + k.k % 3, 1 + k.k % 4, 1, "
        "'商品' || CAST(1 + (s.SaleID * 5 + k.k) % 20000 AS text), 10.0, 10.0, 1, 1 "
        "FROM S_Sale s, (SELECT 0 AS k UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL "
        "SELECT 3 UNION ALL SELECT 4) k ORDER BY s.SaleID, k.k"));
    // One line in a hundred sales came back.
    returnLines(db, QStringLiteral("SaleDetailID % 500 = 0"));
    // Recharges: one for every large member with a balance, numbered by the
    // bill-number rule (date + records on file + 1), oldest first.
    const qint64 rechargesOnFile =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM TblAddMoney"), {}, 0).toLongLong();
    // Members whose i is a multiple of 500 have a balance of 0 and get no recharge, leaving
    // 99,800. k numbers the rest, and the bill is the date yyyyMMdd followed by rechargesOnFile +
    // k. Times climb with i: i 100000 falls 63,072,000 - 63,000,000 = 72,000 seconds (20 hours)
    // back. Every third recharge is made by admin 2.
    db.exec(QStringLiteral("INSERT INTO TblAddMoney (FBillNo, UserID, FStoreID, FAddMoney, "
                           "FBeforeMoney, FAfterMoney, FDate, FMaker, FAdminID) ") +
                Numbers(100000) +
                QStringLiteral(", r AS (SELECT i, row_number() OVER (ORDER BY i) AS k, %1 AS at "
                               "FROM n WHERE i % 500 <> 0) "
                               "SELECT replace(substr(r.at, 1, 10), '-', '') || "
                               "CAST(CAST(? AS integer) + r.k AS text), u.User_ID, 1 + r.i % 2, "
                               "(r.i % 500) * 1.0, 0, (r.i % 500) * 1.0, r.at, "
                               "CASE r.i % 3 WHEN 0 THEN '收银员' ELSE 'admin' END, "
                               "CASE r.i % 3 WHEN 0 THEN 2 ELSE 1 END "
                               "FROM r JOIN User_Info u ON u.User_Card = %2 ORDER BY r.i")
                    .arg(ago(QStringLiteral("730 * 86400 - i * 630")),
                         LargeCard(QStringLiteral("r.i"))),
            {base, rechargesOnFile});
    // 50,000 points redemptions, oldest first.
    db.exec(QStringLiteral("INSERT INTO User_Cash (UserID, UserCard, UserName, CashProName, "
                           "CashProPrice, CashNumOld, CashNum, CashNumNew, CashAddMoney, "
                           "CashAdmin, CashDate, CashOther) ") +
                Numbers(50000) +
                QStringLiteral("SELECT u.User_ID, u.User_Card, u.User_Name, "
                               "'礼品' || CAST(1 + i % 40 AS text), "
                               "(10 + i % 90) + (i % 50) * 1.0, 200.0 + i % 800, 10 + i % 90, "
                               "200.0 + i % 800 - (10 + i % 90), (i % 50) * 1.0, 'admin', %1, "
                               "'' FROM n JOIN User_Info u ON u.User_Card = %2")
                    .arg(ago(QStringLiteral("(50000 - i) * 1200")),
                         LargeCard(QStringLiteral("1 + (i * 7919) % 100000"))),
            {base});
    // Needs the large members inserted above, because its balances join them by card.
    addLargeCountCards(db, now);
    addLargeInventory(db);
    // Called again after the demo's call. Members who already have a ledger row get no new opening
    // row, so this opens the ledger for the large members.
    SchemaSteps::OpenLedger(db);
    tx.commit();
}

void addHostDemoData(Database &db)
{
    Transaction tx(db);
    // The items below refer to these categories by their negated codes.
    insertMany(db, QStringLiteral("INSERT INTO Ptype_CateGory (Code, Name) VALUES (?, ?)"),
               {{11, QStringLiteral("饮料")},
                {12, QStringLiteral("休闲零食")},
                {13, QStringLiteral("粮油调味")},
                {14, QStringLiteral("日用百货")},
                {15, QStringLiteral("酒类")}});
    // Item id, own code, name, barcode, category (the host keeps the negated
    // code of the category row), retail price, remark.
    const QList<QVariantList> items = {
        {1001, "11001", "矿泉水 550ml", "6922601815903", -11, 2.0, ""},
        {1002, "11002", "冰红茶 500ml", "6943016613182", -11, 3.0, ""},
        {1003, "11003", "茉莉绿茶 500ml", "6930913909968", -11, 3.0, ""},
        {1004, "11004", "纯牛奶 250ml×12盒", "6903082462817", -11, 45.0, "整箱"},
        {1005, "11005", "橙汁 1.25L", "6944821993513", -11, 9.9, ""},
        {1006, "11006", "可乐 330ml", "6941909378651", -11, 2.5, ""},
        {1007, "11007", "原味酸奶 200g", "6939754323193", -11, 5.5, "冷藏"},
        {1008, "12001", "原味薯片 70g", "6928757491183", -12, 6.5, ""},
        {1009, "12002", "奶油瓜子 260g", "6932527601894", -12, 9.8, ""},
        {1010, "12003", "夹心饼干 300g", "6925597971141", -12, 8.9, ""},
        {1011, "12004", "五香牛肉干 100g", "6931049746502", -12, 26.0, ""},
        {1012, "12005", "黑巧克力 80g", "6935291703429", -12, 12.5, "新品"},
        {1013, "12006", "蛋黄派 6枚", "6953667127686", -12, 11.8, ""},
        {1014, "13001", "东北大米 5kg", "6922684656325", -13, 39.9, ""},
        {1015, "13002", "花生油 5L", "6902233079249", -13, 89.0, "促销"},
        {1016, "13003", "小麦面粉 2.5kg", "6920268599525", -13, 18.5, ""},
        {1017, "13004", "生抽酱油 500ml", "6958907866660", -13, 9.5, ""},
        {1018, "13005", "山西陈醋 420ml", "6907603137215", -13, 7.8, ""},
        {1019, "13006", "精制食用盐 400g", "6929010928156", -13, 2.5, ""},
        {1020, "14001", "抽纸 3层100抽×10包", "6940139624590", -14, 29.9, ""},
        {1021, "14002", "洗衣液 2kg", "6927117777417", -14, 32.8, ""},
        {1022, "14003", "薄荷牙膏 120g", "6911547280388", -14, 12.9, ""},
        {1023, "14004", "洗发水 400ml", "6922808414855", -14, 39.0, ""},
        {1024, "14005", "纯棉毛巾", "6915388853930", -14, 15.0, ""},
        {1025, "14006", "保鲜袋 中号100只", "6916338750040", -14, 9.9, ""},
        {1026, "15001", "啤酒 500ml", "6934395755136", -15, 4.5, ""},
        {1027, "15002", "白酒 42度 500ml", "6903735379905", -15, 128.0, ""},
        {1028, "15003", "干红葡萄酒 750ml", "6935116372656", -15, 98.0, "礼盒"},
        {1029, "15004", "五年陈黄酒 500ml", "6906761222023", -15, 22.0, ""},
        {1030, "15005", "桂花米酒 500g", "6947299752880", -15, 8.0, ""},
    };
    // Item ids are given explicitly rather than generated.
    insertMany(db,
               QStringLiteral("INSERT INTO PType (TypeID, UserCode, FullName, BarCode, Category, "
                              "RetailPrice, Comment) VALUES (?, ?, ?, ?, ?, ?, ?)"),
               items);
    tx.commit();
}

namespace
{

// Makes the new file `path` with `fill`. Refuses an existing file; on any
// failure removes what it wrote.
void createNewFile(const QString &path, const std::function<void(Database &)> &fill)
{
    // Checked before opening, so an existing file is never touched.
    if (QFileInfo::exists(path))
        throw DbError(QStringLiteral("文件[%1]已存在，不会覆盖。").arg(path));
    try {
        Database db(QStringLiteral("memberpos-initdb"));
        db.openForCreate(path);
        fill(db);
        // Done after all rows are in, so the statistics reflect the finished data.
        SchemaSteps::Analyze(db);
        // Folds the write-ahead log into the main file and empties it, so the file stands alone
        // once closed.
        db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        db.close();
    } catch (const DbError &) {
        // Only a DbError triggers this cleanup. The main file and its -wal and -shm companions are
        // removed, then the error is rethrown to the caller.
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
        throw;
    }
}

} // namespace

void createFile(const QString &path, bool demo, bool large, const QDateTime &now)
{
    // A large database also gets the demo data, because the large set refers to the demo's second
    // store and operator.
    createNewFile(path, [&](Database &db) {
        createSchema(db);
        if (demo || large)
            addDemoData(db, now);
        if (large)
            addLargeData(db, now);
    });
}

void createServer(const QString &connInfo, bool demo, bool large, const QDateTime &now)
{
    Database db(QStringLiteral("memberpos-initdb"));
    db.openForCreate(DatabaseTarget::Server(connInfo));
    // Counts every relation in the current schema, from the PostgreSQL catalogs (tables, indexes,
    // sequences and views alike); any single one refuses the target.
    const qint64 objects =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_class c JOIN pg_namespace n ON n.oid = "
                                 "c.relnamespace WHERE n.nspname = current_schema()"))
            .toLongLong();
    if (objects > 0)
        throw DbError(QStringLiteral("服务器上的数据库[%1]不是空的，不会覆盖。")
                          .arg(db.target().displayName()));
    // One transaction: a failure leaves the database empty as it was.
    {
        Transaction tx(db);
        createSchema(db);
        if (demo || large)
            addDemoData(db, now);
        if (large)
            addLargeData(db, now);
        // Runs inside the transaction after every row is in, so a failure here also leaves the
        // database empty.
        SchemaSteps::SyncKeys(db);
        tx.commit();
    }
    // Run after the commit, on the data as stored.
    SchemaSteps::Analyze(db);
}

void createHostDemoFile(const QString &path)
{
    createNewFile(path, [](Database &db) {
        // Another program's file: one file, readable where it cannot be
        // written, without the write-ahead log of our own database.
        db.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
        // The host tables are created after the journal mode is set, so the file never uses the
        // write-ahead log.
        SchemaSteps::CreateHostTables(db);
        addHostDemoData(db);
    });
}

} // namespace DatabaseInitializer
