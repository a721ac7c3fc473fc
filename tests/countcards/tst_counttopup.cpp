#include "countcards/CountTopUp.h"
#include "countcards/TopUpFixture.h"
#include "data/Lookups.h"
#include "data/TextRules.h"
#include "support/FaultInjection.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"

#include <QProcess>
#include <QSqlRecord>
#include <QtTest>

using namespace TopUpFixture;

// The count top-up: the checks of what was typed, the writes of one
// top-up, its refusals and failures, the grids' selects and two tills on
// one balance.
class TestCountTopUp : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void checkEntry_data();
    void checkEntry();
    void topUps_data();
    void topUps();
    void firstTopUpWritesEveryColumn();
    void laterTopUpKeepsFirstValues();
    void refusalsWriteNothing_data();
    void refusalsWriteNothing();
    void failingWriteLeavesNothing_data();
    void failingWriteLeavesNothing();
    void findCard_data();
    void findCard();
    void typedTextsStoredAsTyped();
    void historyForms_data();
    void historyForms();
    void balancesCarryIds();
    void lists_data();
    void lists();
    void twoConnectionsBothCounted();

private:
    std::unique_ptr<TestDatabase> t;
    Ids ids;

    // One step of a table: "count:amount" tops up 洗车 for 王建国 (1001),
    // "use:n" takes n uses as a consumption elsewhere would.
    void apply(const QString &step)
    {
        const QStringList parts = step.split(QLatin1Char(':'));
        if (parts[0] == QLatin1String("remove")) {
            // Another till removed the store or the shop assistant picked.
            t->db.exec(parts[1] == QLatin1String("store")
                           ? QStringLiteral("DELETE FROM SL_Store WHERE StoreID = ?")
                           : QStringLiteral("DELETE FROM SL_DaoGou WHERE DaoGouID = ?"),
                       {parts[1] == QLatin1String("store") ? ids.secondStore : ids.zhang});
            return;
        }
        if (parts[0] == QLatin1String("use")) {
            t->db.exec(QStringLiteral("UPDATE TblAddCardCount SET FEnabledCount = FEnabledCount "
                                      "- ? WHERE FUserID = ? AND FServiceID = ?"),
                       {parts[1].toLongLong(), ids.wang, ids.wash});
            return;
        }
        const CountTopUpResult r =
            CountTopUp(t->db).Run(Request(ids.wang, Entry(ids, ids.wash, parts[0].toLongLong(),
                                                          parts[1].toLatin1().constData())));
        QVERIFY2(!r.refusal, qPrintable(r.refusal ? r.refusal->message : QString()));
    }
    QVariant value(const QString &sql, const QVariantList &binds = {})
    {
        return t->value(sql, binds);
    }
    double spending(qint64 member, const char *column = "User_MoneyAll")
    {
        return value(QStringLiteral("SELECT %1 FROM User_Info WHERE User_ID = ?")
                         .arg(QLatin1String(column)),
                     {member})
            .toDouble();
    }
};

void TestCountTopUp::init()
{
    t = std::make_unique<TestDatabase>();
    ids = Fill(t->db);
}

void TestCountTopUp::cleanup()
{
    t.reset();
}

void TestCountTopUp::checkEntry_data()
{
    QTest::addColumn<bool>("item");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("salePerson");
    QTest::addColumn<bool>("store");
    QTest::addColumn<QString>("points");
    QTest::addColumn<QString>("message"); // empty: accepted
    QTest::addColumn<QString>("focus");
    QTest::addColumn<qint64>("countValue");
    QTest::addColumn<QString>("amountValue");
    QTest::addColumn<qint64>("pointsValue");

    const QString ok;
    const QString whole = QStringLiteral("充次次数必须是整数!");
    const QString notNumber = QStringLiteral("交费金额必须是数字!");
    const QString range = Money::OutOfRangeMessage(QStringLiteral("交费金额"));
    const QString pointsWhole = QStringLiteral("积分必须是整数!");
    // Accepted, corrections included.
    QTest::newRow("10 for 100") << true << "10"
                                << "100" << true << true << "0" << ok << ok << qint64(10)
                                << "100.00" << qint64(0);
    QTest::newRow("blanks around")
        << true << " 5 "
        << " 40.5 " << true << true << " 3 " << ok << ok << qint64(5) << "40.50" << qint64(3);
    QTest::newRow("correction") << true << "-3"
                                << "-30" << true << true << "-2" << ok << ok << qint64(-3)
                                << "-30.00" << qint64(-2);
    QTest::newRow("nothing paid") << true << "1"
                                  << "0.00" << true << true << "0" << ok << ok << qint64(1)
                                  << "0.00" << qint64(0);
    QTest::newRow("leading zeros")
        << true << "007"
        << "0100" << true << true << "010" << ok << ok << qint64(7) << "100.00" << qint64(10);
    QTest::newRow("largest count")
        << true << "99999"
        << "1" << true << true << "0" << ok << ok << qint64(99999) << "1.00" << qint64(0);
    QTest::newRow("four decimals") << true << "1"
                                   << "12.3456" << true << true << "999999999" << ok << ok
                                   << qint64(1) << "12.35" << qint64(999999999);

    // The checks in their order.
    QTest::newRow("no item") << false << ""
                             << "" << false << false << ""
                             << "请先选择服务项目!"
                             << "cbServiceName" << qint64(0) << ok << qint64(0);
    QTest::newRow("count empty") << true << "  "
                                 << "" << false << false << ""
                                 << "请录入充次次数!"
                                 << "edtAddCount" << qint64(0) << ok << qint64(0);
    QTest::newRow("count 0") << true << " 0 "
                             << "100" << true << true << "0"
                             << "请录入充次次数!"
                             << "edtAddCount" << qint64(0) << ok << qint64(0);
    QTest::newRow("count 00") << true << "00"
                              << "100" << true << true << "0"
                              << "充次次数不能为零!"
                              << "edtAddCount" << qint64(0) << ok << qint64(0);
    QTest::newRow("count -0") << true << "-0"
                              << "100" << true << true << "0"
                              << "充次次数不能为零!"
                              << "edtAddCount" << qint64(0) << ok << qint64(0);
    QTest::newRow("count lone minus")
        << true << "-"
        << "100" << true << true << "0" << whole << "edtAddCount" << qint64(0) << ok << qint64(0);
    QTest::newRow("count 1-2") << true << "1-2"
                               << "" << true << true << "0" << whole << "edtAddCount" << qint64(0)
                               << ok << qint64(0);
    QTest::newRow("count --1") << true << "--1"
                               << "100" << true << true << "0" << whole << "edtAddCount"
                               << qint64(0) << ok << qint64(0);
    QTest::newRow("count 1.5") << true << "1.5"
                               << "100" << true << true << "0" << whole << "edtAddCount"
                               << qint64(0) << ok << qint64(0);
    QTest::newRow("count letters")
        << true << "abc"
        << "100" << true << true << "0" << whole << "edtAddCount" << qint64(0) << ok << qint64(0);
    QTest::newRow("count full-width")
        << true << "５"
        << "100" << true << true << "0" << whole << "edtAddCount" << qint64(0) << ok << qint64(0);
    QTest::newRow("count quote") << true << "1'"
                                 << "100" << true << true << "0" << whole << "edtAddCount"
                                 << qint64(0) << ok << qint64(0);
    QTest::newRow("count too large") << true << "100000"
                                     << "100" << true << true << "0"
                                     << "充次次数不能超过99999次!"
                                     << "edtAddCount" << qint64(0) << ok << qint64(0);
    QTest::newRow("count huge") << true << "-99999999999999999999999"
                                << "100" << true << true << "0"
                                << "充次次数不能超过99999次!"
                                << "edtAddCount" << qint64(0) << ok << qint64(0);
    QTest::newRow("amount empty") << true << "3"
                                  << "  " << false << false << ""
                                  << "交费金额不能为空!"
                                  << "edtPayMoney" << qint64(0) << ok << qint64(0);
    QTest::newRow("amount two points") << true << "3"
                                       << "1.2.3" << true << true << "0" << notNumber
                                       << "edtPayMoney" << qint64(0) << ok << qint64(0);
    QTest::newRow("amount letters") << true << "3"
                                    << "abc" << true << true << "0" << notNumber << "edtPayMoney"
                                    << qint64(0) << ok << qint64(0);
    QTest::newRow("amount lone minus")
        << true << "3"
        << "-" << true << true << "0" << notNumber << "edtPayMoney" << qint64(0) << ok << qint64(0);
    QTest::newRow("amount 1-2") << true << "3"
                                << "1-2" << true << true << "0" << notNumber << "edtPayMoney"
                                << qint64(0) << ok << qint64(0);
    QTest::newRow("amount exponent") << true << "3"
                                     << "1e5" << true << true << "0" << notNumber << "edtPayMoney"
                                     << qint64(0) << ok << qint64(0);
    QTest::newRow("amount statement") << true << "3"
                                      << "1; DELETE FROM User_Info" << true << true << "0"
                                      << notNumber << "edtPayMoney" << qint64(0) << ok << qint64(0);
    QTest::newRow("amount too long") << true << "3"
                                     << "99999999999999999999" << true << true << "0" << range
                                     << "edtPayMoney" << qint64(0) << ok << qint64(0);
    QTest::newRow("amount fifth decimal") << true << "3"
                                          << "0.00001" << true << true << "0" << range
                                          << "edtPayMoney" << qint64(0) << ok << qint64(0);
    QTest::newRow("no shop assistant") << true << "3"
                                       << "30" << false << false << "x"
                                       << "请先指定销售员!"
                                       << "cbSalePerson" << qint64(0) << ok << qint64(0);
    QTest::newRow("no store") << true << "3"
                              << "30" << true << false << "x"
                              << "请先指定门店!"
                              << "cbStore" << qint64(0) << ok << qint64(0);
    QTest::newRow("points empty") << true << "3"
                                  << "30" << true << true << " "
                                  << "积分不能为空!"
                                  << "edtScore" << qint64(0) << ok << qint64(0);
    QTest::newRow("points lone minus")
        << true << "3"
        << "30" << true << true << "-" << pointsWhole << "edtScore" << qint64(0) << ok << qint64(0);
    QTest::newRow("points 1.5") << true << "3"
                                << "30" << true << true << "1.5" << pointsWhole << "edtScore"
                                << qint64(0) << ok << qint64(0);
    QTest::newRow("points letters") << true << "3"
                                    << "30" << true << true << "十" << pointsWhole << "edtScore"
                                    << qint64(0) << ok << qint64(0);
    QTest::newRow("points too large") << true << "3"
                                      << "30" << true << true << "1000000000"
                                      << "积分不能超过999999999!"
                                      << "edtScore" << qint64(0) << ok << qint64(0);
}

void TestCountTopUp::checkEntry()
{
    QFETCH(bool, item);
    QFETCH(QString, count);
    QFETCH(QString, amount);
    QFETCH(bool, salePerson);
    QFETCH(bool, store);
    QFETCH(QString, points);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    CountTopUpTexts typed;
    if (item)
        typed.itemId = ids.wash;
    typed.count = count;
    typed.amount = amount;
    if (salePerson)
        typed.salePersonId = ids.qiang;
    if (store)
        typed.storeId = ids.secondStore;
    typed.points = points;
    typed.memo = QStringLiteral("  O'Neil 的卡  ");

    const CountTopUpCheck check = CountTopUp::CheckEntry(typed);
    if (!message.isEmpty()) {
        QVERIFY(check.refusal);
        QCOMPARE(check.refusal->message, message);
        QCOMPARE(check.refusal->focus, focus);
        return;
    }
    QFETCH(qint64, countValue);
    QFETCH(QString, amountValue);
    QFETCH(qint64, pointsValue);
    QVERIFY2(!check.refusal, qPrintable(check.refusal ? check.refusal->message : QString()));
    QCOMPARE(check.entry.itemId, ids.wash);
    QCOMPARE(check.entry.count, countValue);
    QCOMPARE(check.entry.amount.toString(), amountValue);
    QCOMPARE(check.entry.amount, *Money::parse(amount));
    QCOMPARE(check.entry.salePersonId, ids.qiang);
    QCOMPARE(check.entry.storeId, ids.secondStore);
    QCOMPARE(check.entry.points, pointsValue);
    QCOMPARE(check.entry.memo, QStringLiteral("O’Neil 的卡"));
}

void TestCountTopUp::topUps_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<qint64>("count");           // FCount of the balance
    QTest::addColumn<qint64>("usesLeft");        // FEnabledCount
    QTest::addColumn<double>("spent");           // added to both spending columns
    QTest::addColumn<QStringList>("history");    // before>after of each history row
    QTest::addColumn<QList<double>>("payments"); // FPayMoney of each history row

    QTest::newRow("first 10 for 100") << QStringList{"10:100"} << qint64(10) << qint64(10) << 100.0
                                      << QStringList{"0>10"} << QList<double>{100};
    QTest::newRow("second 5 for 40")
        << QStringList{"10:100", "5:40"} << qint64(15) << qint64(15) << 140.0
        << QStringList{"0>10", "10>15"} << QList<double>{100, 40};
    QTest::newRow("correction of 3")
        << QStringList{"10:100", "-3:-30"} << qint64(7) << qint64(7) << 70.0
        << QStringList{"0>10", "10>7"} << QList<double>{100, -30};
    QTest::newRow("correction of every use left")
        << QStringList{"10:100", "use:4", "-6:0"} << qint64(4) << qint64(0) << 100.0
        << QStringList{"0>10", "6>0"} << QList<double>{100, 0};
    // The uses before are those left now, not those left when the window
    // last looked.
    QTest::newRow("uses consumed meanwhile")
        << QStringList{"10:100", "use:6", "5:40"} << qint64(15) << qint64(9) << 140.0
        << QStringList{"0>10", "4>9"} << QList<double>{100, 40};
    QTest::newRow("uses free of charge")
        << QStringList{"3:0", "2:0.01"} << qint64(5) << qint64(5) << 0.01
        << QStringList{"0>3", "3>5"} << QList<double>{0, 0.01};
}

void TestCountTopUp::topUps()
{
    QFETCH(QStringList, steps);
    QFETCH(qint64, count);
    QFETCH(qint64, usesLeft);
    QFETCH(double, spent);
    QFETCH(QStringList, history);
    QFETCH(QList<double>, payments);
    const double moneyAll = spending(ids.wang);
    for (const QString &step : steps) {
        apply(step);
        if (QTest::currentTestFailed())
            return;
    }

    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM TblAddCardCount")).toInt(), 1);
    QSqlQuery b = t->db.exec(QStringLiteral(
        "SELECT FCount, FEnabledCount, FBeforeCount, FPayMoney FROM TblAddCardCount"));
    QVERIFY(b.next());
    QCOMPARE(b.value(0).toLongLong(), count);
    QCOMPARE(b.value(1).toLongLong(), usesLeft);
    QCOMPARE(b.value(2).toLongLong(), qint64(0));
    // The balance keeps the first top-up's payment.
    QCOMPARE(b.value(3).toDouble(), payments.first());

    QStringList rows;
    QList<double> paid;
    QSqlQuery h = t->db.exec(QStringLiteral("SELECT FBeforeCount, FAfterCount, FPayMoney, FCount "
                                            "FROM TblAddCardCountHistory ORDER BY FID"));
    while (h.next()) {
        rows << QStringLiteral("%1>%2").arg(h.value(0).toLongLong()).arg(h.value(1).toLongLong());
        QCOMPARE(h.value(1).toLongLong() - h.value(0).toLongLong(), h.value(3).toLongLong());
        paid << h.value(2).toDouble();
    }
    QCOMPARE(rows, history);
    QCOMPARE(paid, payments);

    QCOMPARE(spending(ids.wang), moneyAll + spent);
    QCOMPARE(spending(ids.wang, "User_CardCountMoney"), spent);
    // Stored value and points are not touched; nobody else is.
    QCOMPARE(spending(ids.wang, "User_ChuZhi"), 88.5);
    QCOMPARE(spending(ids.wang, "User_Num"), 120.0);
    QCOMPARE(spending(ids.wang2), 0.0);
}

void TestCountTopUp::firstTopUpWritesEveryColumn()
{
    CountTopUpRequest r = Request(ids.wang, Entry(ids, ids.massage, 10, "100", 8, "月卡"));
    r.adminId = 7;
    const CountTopUpResult result = CountTopUp(t->db).Run(r);
    QVERIFY(!result.refusal);
    QVERIFY(result.newBalance);
    QCOMPARE(result.uses.before, qint64(0));
    QCOMPARE(result.uses.after, qint64(10));
    // What the notices announce: this member's row (its spending) and its
    // count-card uses.
    QCOMPARE(result.id, result.historyId);
    QCOMPARE(result.memberId, ids.wang);
    QCOMPARE(result.touched, Touch::Member | Touch::CountCards);

    QSqlQuery b = t->db.exec(
        QStringLiteral("SELECT FID, FUserID, FServiceID, FCount, FAdminID, FDaoGouID, FStoreID, "
                       "FPayMoney, FScore, FBeforeCount, FEnabledCount, FDate, FMemo "
                       "FROM TblAddCardCount"));
    QVERIFY(b.next());
    const QVariantList balance{
        result.balanceId,      ids.wang, ids.massage, 10, 7,  ids.zhang,
        ids.secondStore,       100.0,    8,           0,  10, QStringLiteral("2024-03-05 09:07:02"),
        QStringLiteral("月卡")};
    for (int i = 0; i < balance.size(); ++i)
        QCOMPARE(b.value(i).toString(), balance[i].toString());
    QVERIFY(!b.next());

    QSqlQuery h = t->db.exec(
        QStringLiteral("SELECT FID, FUserID, FServiceID, FCount, FAdminID, FDaoGouID, FStoreID, "
                       "FPayMoney, FScore, FBeforeCount, FAfterCount, FDate, FMemo "
                       "FROM TblAddCardCountHistory"));
    QVERIFY(h.next());
    const QVariantList history{
        result.historyId,      ids.wang, ids.massage, 10, 7,  ids.zhang,
        ids.secondStore,       100.0,    8,           0,  10, QStringLiteral("2024-03-05 09:07:02"),
        QStringLiteral("月卡")};
    for (int i = 0; i < history.size(); ++i)
        QCOMPARE(h.value(i).toString(), history[i].toString());
    QVERIFY(!h.next());
}

void TestCountTopUp::laterTopUpKeepsFirstValues()
{
    CountTopUp(t->db).Run(Request(ids.wang, Entry(ids, ids.wash, 10, "100", 8, "月卡")));
    CountTopUpEntry second = Entry(ids, ids.wash, 5, "40", 3, "续卡");
    second.salePersonId = ids.qiang;
    second.storeId = ids.headStore;
    // The date the window shows (here a clicked balance's date) becomes the
    // balance's date; the history row is stamped with now.
    CountTopUpRequest r = Request(ids.wang, second, QStringLiteral(" 2024-01-02 "));
    r.now = QDateTime(QDate(2024, 3, 6), QTime(10, 0, 0));
    const CountTopUpResult result = CountTopUp(t->db).Run(r);
    QVERIFY(!result.refusal);
    QVERIFY(!result.newBalance);
    QCOMPARE(result.uses.before, qint64(10));
    QCOMPARE(result.uses.after, qint64(15));

    QSqlQuery b = t->db.exec(QStringLiteral(
        "SELECT FID, FCount, FEnabledCount, FPayMoney, FScore, FDaoGouID, FStoreID, FDate, FMemo "
        "FROM TblAddCardCount"));
    QVERIFY(b.next());
    QCOMPARE(b.value(0).toLongLong(), result.balanceId);
    QCOMPARE(b.value(1).toInt(), 15);
    QCOMPARE(b.value(2).toInt(), 15);
    QCOMPARE(b.value(3).toDouble(), 100.0);
    QCOMPARE(b.value(4).toInt(), 8);
    QCOMPARE(b.value(5).toInt(), ids.zhang);
    QCOMPARE(b.value(6).toInt(), ids.secondStore);
    QCOMPARE(b.value(7).toString(), QStringLiteral("2024-01-02"));
    QCOMPARE(b.value(8).toString(), QStringLiteral("月卡"));

    QSqlQuery h =
        t->db.exec(QStringLiteral("SELECT FPayMoney, FScore, FDaoGouID, FStoreID, FDate, FMemo "
                                  "FROM TblAddCardCountHistory WHERE FID = ?"),
                   {result.historyId});
    QVERIFY(h.next());
    QCOMPARE(h.value(0).toDouble(), 40.0);
    QCOMPARE(h.value(1).toInt(), 3);
    QCOMPARE(h.value(2).toInt(), ids.qiang);
    QCOMPARE(h.value(3).toInt(), ids.headStore);
    QCOMPARE(h.value(4).toString(), QStringLiteral("2024-03-06 10:00:00"));
    QCOMPARE(h.value(5).toString(), QStringLiteral("续卡"));
}

void TestCountTopUp::refusalsWriteNothing_data()
{
    QTest::addColumn<QStringList>("steps"); // before the refused top-up
    QTest::addColumn<QString>("member");    // "gone": a member id no row has
    QTest::addColumn<QString>("item");      // "wash", "gone", "none", "hidden"
    QTest::addColumn<qint64>("count");
    QTest::addColumn<qint64>("points");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");

    QTest::newRow("correction before any top-up")
        << QStringList{} << "wang"
        << "wash" << qint64(-3) << qint64(0) << CountTopUp::NotEnoughUsesMessage(0)
        << "edtAddCount";
    QTest::newRow("correction beyond the uses left")
        << QStringList{"10:100"} << "wang"
        << "wash" << qint64(-11) << qint64(0) << CountTopUp::NotEnoughUsesMessage(10)
        << "edtAddCount";
    QTest::newRow("correction beyond what consumption left")
        << QStringList{"10:100", "use:8"} << "wang"
        << "wash" << qint64(-3) << qint64(0) << CountTopUp::NotEnoughUsesMessage(2)
        << "edtAddCount";
    QTest::newRow("another member's uses do not count")
        << QStringList{"10:100"} << "wang2"
        << "wash" << qint64(-1) << qint64(0) << CountTopUp::NotEnoughUsesMessage(0)
        << "edtAddCount";
    QTest::newRow("member deleted meanwhile")
        << QStringList{"10:100"} << "gone"
        << "wash" << qint64(3) << qint64(0) << CountTopUp::UnknownCardMessage() << "edtUserCard";
    QTest::newRow("item deleted meanwhile")
        << QStringList{} << "wang"
        << "gone" << qint64(3) << qint64(0) << "该服务项目已不存在，请重新选择服务项目!"
        << "cbServiceName";
    QTest::newRow("store removed meanwhile")
        << QStringList{"10:100", "remove:store"} << "wang"
        << "wash" << qint64(3) << qint64(0) << "所选门店已不存在，请重新选择门店！"
        << "cbStore";
    QTest::newRow("shop assistant removed meanwhile")
        << QStringList{"10:100", "remove:assistant"} << "wang"
        << "wash" << qint64(3) << qint64(0) << "所选销售员已不存在，请重新选择销售员！"
        << "cbSalePerson";
    QTest::newRow("no item") << QStringList{} << "wang"
                             << "none" << qint64(3) << qint64(0) << "请先选择服务项目!"
                             << "cbServiceName";
    QTest::newRow("no uses") << QStringList{"10:100"} << "wang"
                             << "wash" << qint64(0) << qint64(0) << "充次次数不能为零!"
                             << "edtAddCount";
    QTest::newRow("too many uses")
        << QStringList{} << "wang"
        << "wash" << qint64(100000) << qint64(0) << "充次次数不能超过99999次!"
        << "edtAddCount";
    QTest::newRow("too many points")
        << QStringList{} << "wang"
        << "wash" << qint64(1) << qint64(-1000000000) << "积分不能超过999999999!"
        << "edtScore";
}

void TestCountTopUp::refusalsWriteNothing()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, member);
    QFETCH(QString, item);
    QFETCH(qint64, count);
    QFETCH(qint64, points);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    for (const QString &step : steps)
        apply(step);
    const qint64 memberId = member == QLatin1String("wang")    ? ids.wang
                            : member == QLatin1String("wang2") ? ids.wang2
                                                               : 9999;
    const qint64 itemId = item == QLatin1String("wash")   ? ids.wash
                          : item == QLatin1String("gone") ? 9999
                                                          : 0;

    const QStringList before = FaultInjection::Snapshot(t->db, Snapshot());
    const CountTopUpRequest request = Request(memberId, Entry(ids, itemId, count, "-30", points));
    const CountTopUpResult r = CountTopUp(t->db).Run(request);
    QVERIFY(r.refusal);
    QCOMPARE(r.refusal->message, message);
    QCOMPARE(r.refusal->focus, focus);
    QCOMPARE(r.historyId, qint64(0));
    QCOMPARE(r.touched, Touches());
    QCOMPARE(FaultInjection::Snapshot(t->db, Snapshot()), before);
    // Check says the same before any transaction.
    const std::optional<Refusal> checked = CountTopUp(t->db).Check(request);
    QVERIFY(checked);
    QCOMPARE(checked->message, message);
    QCOMPARE(checked->focus, focus);
}

void TestCountTopUp::failingWriteLeavesNothing_data()
{
    QTest::addColumn<bool>("existing"); // a balance of the item is on file
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("message");
    const QString spending = QStringLiteral("更新个人资料表异常!");
    const QString balance = QStringLiteral("添加计次记录时异常,错误SQL如下:");
    const QString history = QStringLiteral("更新充次历史记录时异常,错误SQL如下:");
    for (const bool existing : {false, true}) {
        const char *which = existing ? "later" : "first";
        QTest::addRow("%s: spending", which)
            << existing << "BEFORE UPDATE OF User_MoneyAll ON User_Info" << spending;
        QTest::addRow("%s: count-card spending", which)
            << existing << "BEFORE UPDATE OF User_CardCountMoney ON User_Info" << spending;
        QTest::addRow("%s: history", which)
            << existing << "BEFORE INSERT ON TblAddCardCountHistory" << history;
    }
    QTest::newRow("first: balance created")
        << false << "BEFORE INSERT ON TblAddCardCount" << balance;
    QTest::newRow("later: balance raised") << true << "BEFORE UPDATE ON TblAddCardCount" << balance;
}

void TestCountTopUp::failingWriteLeavesNothing()
{
    QFETCH(bool, existing);
    QFETCH(QString, trigger);
    QFETCH(QString, message);
    if (existing)
        apply(QStringLiteral("10:100"));
    const CountTopUpRequest request = Request(ids.wang, Entry(ids, ids.wash, 5, "40", 2));

    FaultInjection::ExpectNothingWritten(t->db, trigger, Snapshot(), [&] {
        try {
            CountTopUp(t->db).Run(request);
        } catch (const DbError &e) {
            // The operator reads which write failed, then the reason.
            QVERIFY2(e.text().startsWith(message), qPrintable(e.text()));
            throw;
        }
    });
    if (QTest::currentTestFailed())
        return;

    // Once the fault is gone the same top-up goes through.
    const CountTopUpResult r = CountTopUp(t->db).Run(request);
    QVERIFY(!r.refusal);
    QCOMPARE(r.uses.after, existing ? qint64(15) : qint64(5));
}

void TestCountTopUp::findCard_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("card");    // found; empty: nobody
    QTest::addColumn<QString>("message"); // what 确定 says of nobody
    const QString unknown = CountTopUp::UnknownCardMessage();
    QTest::newRow("card") << "1001"
                          << "1001" << QString();
    QTest::newRow("blanks around") << "  1003 "
                                   << "1003" << QString();
    QTest::newRow("unknown") << "9999"
                             << "" << unknown;
    QTest::newRow("empty") << ""
                           << "" << unknown;
    QTest::newRow("held by two members") << "2000"
                                         << "" << SharedCardMessage;
    QTest::newRow("quote is no statement") << "1001' OR '1'='1"
                                           << "" << unknown;
    QTest::newRow("wildcard is no pattern") << "100%"
                                            << "" << unknown;
    QTest::newRow("name is no card") << "王建国"
                                     << "" << unknown;
}

void TestCountTopUp::findCard()
{
    QFETCH(QString, typed);
    QFETCH(QString, card);
    QFETCH(QString, message);
    const FoundMember found = FindMemberByCard(t->db, typed, CountTopUp::ConfirmCardLookup());
    QCOMPARE(found.member.has_value(), !card.isEmpty());
    QCOMPARE(found.refusal.has_value(), card.isEmpty());
    if (found.member)
        QCOMPARE(found.member->card, card);
    else {
        QCOMPARE(found.refusal->message, message);
        QCOMPARE(found.refusal->focus, QStringLiteral("edtUserCard"));
    }
}

void TestCountTopUp::typedTextsStoredAsTyped()
{
    CountTopUpTexts typed;
    typed.itemId = ids.wash;
    typed.count = QStringLiteral("2");
    typed.amount = QStringLiteral("20");
    typed.salePersonId = ids.zhang;
    typed.storeId = ids.headStore;
    typed.points = QStringLiteral("0");
    typed.memo = QStringLiteral(" '); DELETE FROM User_Info; -- 100% _ \\ ");
    const CountTopUpCheck check = CountTopUp::CheckEntry(typed);
    QVERIFY(!check.refusal);
    const CountTopUpResult r = CountTopUp(t->db).Run(Request(ids.li, check.entry));
    QVERIFY(!r.refusal);
    const QString stored = QStringLiteral("’); DELETE FROM User_Info; -- 100% _ \\");
    QCOMPARE(value(QStringLiteral("SELECT FMemo FROM TblAddCardCount")).toString(), stored);
    QCOMPARE(value(QStringLiteral("SELECT FMemo FROM TblAddCardCountHistory")).toString(), stored);
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM User_Info")).toInt(), 5);
}

void TestCountTopUp::historyForms_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QStringList>("rows"); // 会员卡号/计次项目/充次次数 in order
    QTest::newRow("all") << "all"
                         << QStringList{"1001/洗车/10", "1003/洗车/4", "1001/按摩/2", "1001/洗车/1",
                                        "1003/理发/6"};
    QTest::newRow("empty") << "empty" << QStringList{};
    QTest::newRow("one member") << "member"
                                << QStringList{"1001/洗车/10", "1001/按摩/2", "1001/洗车/1"};
    QTest::newRow("one member, one item") << "item" << QStringList{"1001/洗车/10", "1001/洗车/1"};
}

void TestCountTopUp::historyForms()
{
    QFETCH(QString, form);
    QFETCH(QStringList, rows);
    const auto run = [&](qint64 member, qint64 item, qint64 count) {
        QVERIFY(!CountTopUp(t->db).Run(Request(member, Entry(ids, item, count, "1"))).refusal);
    };
    run(ids.wang, ids.wash, 10);
    run(ids.wang2, ids.wash, 4);
    run(ids.wang, ids.massage, 2);
    run(ids.wang, ids.wash, 1);
    run(ids.wang2, ids.haircut, 6); // a hidden item is still listed

    const QuerySource source = form == QLatin1String("all")     ? CountTopUp::History()
                               : form == QLatin1String("empty") ? CountTopUp::EmptyHistory()
                               : form == QLatin1String("member")
                                   ? CountTopUp::MemberHistory(ids.wang)
                                   : CountTopUp::MemberItemHistory(ids.wang, ids.wash);
    QSqlQuery q = t->db.exec(source.sql, source.binds);
    QStringList titles;
    for (int i = 0; i < q.record().count(); ++i)
        titles << q.record().fieldName(i);
    QCOMPARE(titles,
             (QStringList{"序号", "会员名称", "会员卡号", "计次项目", "充次次数", "充次前次数",
                          "充次后次数", "交费金额", "交费日期", "积分", "备注"}));
    QCOMPARE(CountTopUp::HistoryWidths().size(), titles.size());
    QStringList found;
    qint64 lastId = 0;
    while (q.next()) {
        found << QStringLiteral("%1/%2/%3")
                     .arg(q.value(2).toString(), q.value(3).toString(), q.value(4).toString());
        QVERIFY(q.value(0).toLongLong() > lastId);
        lastId = q.value(0).toLongLong();
    }
    QCOMPARE(found, rows);
}

void TestCountTopUp::balancesCarryIds()
{
    apply(QStringLiteral("10:100"));
    QVERIFY(!CountTopUp(t->db).Run(Request(ids.wang2, Entry(ids, ids.wash, 4, "1"))).refusal);
    QVERIFY(!CountTopUp(t->db).Run(Request(ids.wang, Entry(ids, ids.massage, 2, "1"))).refusal);

    for (const QuerySource &source :
         {CountTopUp::MemberBalances(ids.wang), CountTopUp::EmptyBalances()}) {
        QSqlQuery q = t->db.exec(source.sql, source.binds);
        QStringList titles;
        for (int i = 0; i < q.record().count(); ++i)
            titles << q.record().fieldName(i);
        QCOMPARE(titles, (QStringList{"序号", "会员名称", "计次项目", "总次数", "充次前次数",
                                      "可用次数", "交费金额", "交费日期", "积分", "备注"} +
                          CountTopUp::BalanceIdColumns()));
        QStringList rows;
        while (q.next())
            rows << QStringLiteral("%1/%2/%3/%4")
                        .arg(q.value(1).toString(), q.value(2).toString())
                        .arg(q.value(10).toLongLong())
                        .arg(q.value(11).toLongLong());
        if (source.binds.isEmpty()) {
            QCOMPARE(rows, QStringList());
        } else {
            // Only this 王建国's balances, each with its member's and item's ids.
            QCOMPARE(
                rows,
                (QStringList{QStringLiteral("王建国/洗车/%1/%2").arg(ids.wang).arg(ids.wash),
                             QStringLiteral("王建国/按摩/%1/%2").arg(ids.wang).arg(ids.massage)}));
        }
    }
    const std::optional<CountBalance> b = LoadCountBalance(t->db, ids.wang2, ids.wash);
    QVERIFY(b);
    QCOMPARE(b->enabledCount, qint64(4));
    QVERIFY(!LoadCountBalance(t->db, ids.wang2, ids.massage));
}

void TestCountTopUp::lists_data()
{
    QTest::addColumn<QString>("dianMianId");
    QTest::addColumn<QStringList>("stores");
    QTest::newRow("every shop") << "0" << QStringList{"总店", "二分店"};
    QTest::newRow("the operator's shop") << "2" << QStringList{"二分店"};
    QTest::newRow("blanks around") << " 2 " << QStringList{"二分店"};
    QTest::newRow("a hidden shop") << "3" << QStringList{};
    QTest::newRow("no shop named") << "" << QStringList{"总店", "二分店"};
}

void TestCountTopUp::lists()
{
    QFETCH(QString, dianMianId);
    QFETCH(QStringList, stores);
    const auto read = [&](const QuerySource &source) {
        QStringList out;
        QSqlQuery q = t->db.exec(source.sql, source.binds);
        while (q.next())
            out << QStringLiteral("%1=%2").arg(q.value(0).toString(), q.value(1).toString());
        return out;
    };
    QStringList expected;
    for (const QString &name : stores)
        expected << QStringLiteral("%1=%2").arg(name).arg(
            name == QStringLiteral("总店") ? ids.headStore : ids.secondStore);
    QCOMPARE(read(ShownStores(dianMianId)), expected);
    QCOMPARE(read(ShownShopAssistants()), (QStringList{QStringLiteral("张丽=%1").arg(ids.zhang),
                                                       QStringLiteral("李强=%1").arg(ids.qiang)}));
}

namespace
{

constexpr int TopUpsPerTill = 40;

// What a till process is given: the database file, or on the server the
// libpq string of the test's database (a string of key=value pairs, which
// a file's path in the temporary folder never is).
QString TillArgument(const TestDatabase &t)
{
    return t.onServer() ? t.target().connInfo : t.file();
}

DatabaseTarget TillTarget(const QString &argument)
{
    return argument.contains(QLatin1Char('=')) ? DatabaseTarget::Server(argument)
                                               : DatabaseTarget::File(argument);
}

// One till: tops up 洗车 on card 1001 again and again, `count` uses at a
// time, every fifth a correction of one use. Exit code 0: every top-up was
// written.
int RunTill(const QString &database, qint64 count)
{
    Database db(QStringLiteral("till"));
    db.open(TillTarget(database));
    try {
        const qint64 item =
            db.scalar(QStringLiteral("SELECT FID FROM TblServiceInfo WHERE FServiceCard = 'X01'"))
                .toLongLong();
        for (int i = 0; i < TopUpsPerTill; ++i) {
            const std::optional<Member> member =
                FindMemberByCard(db, QStringLiteral("1001"), CountTopUp::ConfirmCardLookup())
                    .member;
            if (!member)
                return 2;
            CountTopUpEntry e;
            e.itemId = item;
            e.count = i % 5 == 4 ? -1 : count;
            e.amount = Money::fromUnits(e.count * 10000);
            e.salePersonId = 1;
            e.storeId = 1;
            CountTopUpRequest r;
            r.memberId = member->id;
            r.entry = e;
            r.adminId = 1;
            r.balanceDate = QStringLiteral("2024-03-05");
            r.now = QDateTime::currentDateTime();
            if (CountTopUp(db).Run(r).refusal)
                return 3;
        }
    } catch (const DbError &e) {
        qWarning("database error: %s", qPrintable(e.text()));
        return 4;
    }
    return 0;
}

} // namespace

void TestCountTopUp::twoConnectionsBothCounted()
{
    QProcess a, b;
    for (QProcess *p : {&a, &b})
        p->setProcessChannelMode(QProcess::ForwardedChannels);
    // Neither till has a balance to start with: only one of them creates it.
    a.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--till"), TillArgument(*t), QStringLiteral("1")});
    b.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--till"), TillArgument(*t), QStringLiteral("3")});
    QVERIFY(a.waitForFinished(120000));
    QVERIFY(b.waitForFinished(120000));
    QCOMPARE(a.exitCode(), 0);
    QCOMPARE(b.exitCode(), 0);

    // Each till made 32 top-ups of its count and 8 corrections of one use.
    const qint64 expected = 32 * 1 + 32 * 3 - 16;
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM TblAddCardCount")).toInt(), 1);
    QCOMPARE(value(QStringLiteral("SELECT FEnabledCount FROM TblAddCardCount")).toLongLong(),
             expected);
    QCOMPARE(value(QStringLiteral("SELECT FCount FROM TblAddCardCount")).toLongLong(), expected);
    QCOMPARE(spending(ids.wang, "User_CardCountMoney"), double(expected));
    QCOMPARE(spending(ids.wang), 500.0 + double(expected));
    // Each history row starts from the uses the one before it left.
    QSqlQuery q = t->db.exec(QStringLiteral("SELECT FCount, FBeforeCount, FAfterCount FROM "
                                            "TblAddCardCountHistory ORDER BY FID"));
    qint64 uses = 0;
    int rows = 0;
    while (q.next()) {
        ++rows;
        QCOMPARE(q.value(1).toLongLong(), uses);
        uses += q.value(0).toLongLong();
        QCOMPARE(q.value(2).toLongLong(), uses);
    }
    QCOMPARE(rows, 2 * TopUpsPerTill);
    QCOMPARE(uses, expected);
}

static int RunTests(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--till") == 0)
        return RunTill(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toLongLong());
    TestCountTopUp test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
MEMBERPOS_TEST_ENTRY(RunTests)

#include "tst_counttopup.moc"
