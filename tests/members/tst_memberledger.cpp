/*
 * Tests the members' ledger check and the ledger list against the demo database. Each case builds
 * a fresh TestDatabase and then either changes rows directly with SQL or runs real operations
 * (recharge, checkout, redemption, count top-up, count use). It then calls CheckLedger and
 * compares the differences it reports with expected lists. Describe turns each difference into a
 * "card|what|stored|ledger sum" string, so one list comparison checks content and order together.
 * demoAgrees also snapshots the account tables before and after to show the check changes nothing.
 * MemberLedgerSource is checked for its column titles, its newest-first order and its empty result
 * for member id 0.
 */
#include "countcards/CountConsumption.h"
#include "countcards/CountTopUp.h"
#include "data/TextRules.h"
#include "members/MemberLedger.h"
#include "sales/Checkout.h"
#include "sales/OpenBill.h"
#include "sales/SaleLine.h"
#include "support/FaultInjection.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"
#include "wallet/Recharge.h"
#include "wallet/Redemption.h"

#include <QSqlRecord>
#include <QtTest>

// The members' account ledger: one member's list of it, and the check that
// every stored value is the sum of the ledger's changes (demo database,
// 5 March 2024).
class TestMemberLedger : public QObject
{
    Q_OBJECT
private slots:
    void demoAgrees();
    void plantedDifferenceFound_data();
    void plantedDifferenceFound();
    void deletedMembersAreNotChecked();
    void realOperationsKeepAgreement();
    void differenceTexts();
    void listNewestFirst();
    void listWithoutMember();
};

namespace
{

// Looks up a member's database id by card number, because ids in the demo data are not fixed by
// the test. A card that is not found gives a null value, which toLongLong() reads as 0.
qint64 MemberId(TestDatabase &t, const char *card)
{
    return t
        .value(QStringLiteral("SELECT User_ID FROM User_Info WHERE User_Card = ?"),
               {QLatin1String(card)})
        .toLongLong();
}

// Looks up an item's id by its service code in the same way; an unknown code gives 0.
qint64 ItemId(TestDatabase &t, const char *code)
{
    return t
        .value(QStringLiteral("SELECT FID FROM TblServiceInfo WHERE FServiceCard = ?"),
               {QLatin1String(code)})
        .toLongLong();
}

// One difference as the tests compare it: card, what, stored value, ledger sum.
QString Describe(const LedgerDifference &d)
{
    // QString::number uses its default format here, so a stored 500.0 prints as "500" and 500.01
    // as "500.01". The expected strings in plantedDifferenceFound_data are written in that form.
    return QStringLiteral("%1|%2|%3|%4")
        .arg(d.card, d.what(), QString::number(d.stored), QString::number(d.ledgerSum));
}

// Builds one string per difference in the order CheckLedger reports them, so a comparison with an
// expected list also checks that order.
QStringList Describe(const LedgerCheck &check)
{
    QStringList out;
    for (const LedgerDifference &d : check.differences)
        out << Describe(d);
    return out;
}

// The whole account side of the database, to show the check writes nothing.
const QStringList AccountTables = {QStringLiteral("SELECT * FROM User_Info ORDER BY User_ID"),
                                   QStringLiteral("SELECT * FROM TblAddCardCount ORDER BY FID"),
                                   QStringLiteral("SELECT * FROM TblMemberLedger ORDER BY FID")};

} // namespace

void TestMemberLedger::demoAgrees()
{
    TestDatabase t(TestDatabase::Content::Demo);
    // The snapshot is taken before the check runs, so the comparison after it shows whether
    // anything in the three account tables changed.
    const QStringList before = FaultInjection::Snapshot(t.db, AccountTables);
    const LedgerCheck check = CheckLedger(t.db);
    QVERIFY2(check.agrees(), qPrintable(Describe(check).join('\n')));
    // The demo holds 8 members, and in this unchanged data every one of them agrees with the
    // ledger.
    QCOMPARE(check.members, 8);
    // 1001 洗车, 1002 足疗 and 推拿, 1005 洗车, 1008 the hidden item.
    QCOMPARE(check.balances, 5);
    QCOMPARE(FaultInjection::Snapshot(t.db, AccountTables), before);
    QCOMPARE(LedgerCheckSummary(check),
             QStringLiteral("账目核对无误：已核对8位会员、5个计次余额，"
                            "储值、积分、消费和剩余次数与账户流水相符。"));
}

void TestMemberLedger::plantedDifferenceFound_data()
{
    // The statements change the demo data behind the program's back; {wang}
    // is the member 1001, {li} 1002, {huang} 1008, {wash} the item 洗车 (S001),
    // {foot} 足疗 (S002).
    QTest::addColumn<QString>("plant");
    QTest::addColumn<QStringList>("found"); // card|what|stored|ledger sum
    // Each row plants exactly one direct change. The expected list is empty when the change must
    // not count as a difference.
    QTest::newRow("stored value")
        << "UPDATE User_Info SET User_ChuZhi = 500.01 WHERE User_ID = {wang}"
        << QStringList{"1001|储值|500.01|500"};
    // 500.004 differs from the ledger's 500 by less than half a cent, and the check is expected to
    // treat that as agreement.
    QTest::newRow("stored value, less than half a cent")
        << "UPDATE User_Info SET User_ChuZhi = 500.004 WHERE User_ID = {wang}" << QStringList{};
    QTest::newRow("points") << "UPDATE User_Info SET User_Num = 100 WHERE User_ID = {li}"
                            << QStringList{"1002|积分|100|860"};
    // SPENT8 stands for member 1008's total spending as stored in the demo. The test body reads
    // that total and substitutes it, so this row does not depend on the exact figure.
    QTest::newRow("spending")
        << "UPDATE User_Info SET User_MoneyAll = User_MoneyAll + 12.5 WHERE User_ID = {huang}"
        << QStringList{"1008|累计消费|SPENT8+12.5|SPENT8"};
    QTest::newRow("count-card spending")
        << "UPDATE User_Info SET User_CardCountMoney = 0 WHERE User_ID = {li}"
        << QStringList{"1002|计次消费金额|0|930"};
    QTest::newRow("uses left of a balance") << "UPDATE TblAddCardCount SET FEnabledCount = 6 WHERE "
                                               "FUserID = {wang} AND FServiceID = {wash}"
                                            << QStringList{"1001|计次「洗车」剩余次数|6|7"};
    // A duplicate count-card balance row for the same member and item is expected to be ignored,
    // so the check still reports no difference.
    QTest::newRow("a second balance row is not the balance")
        << "INSERT INTO TblAddCardCount (FUserID, FServiceID, FCount, FEnabledCount) "
           "VALUES ({wang}, {wash}, 99, 99)"
        << QStringList{};
    QTest::newRow("ledger row deleted")
        << "DELETE FROM TblMemberLedger WHERE FUserID = {li} AND FServiceID = {foot}"
        << QStringList{"1002|计次「足疗」剩余次数|7|0"};
    // Changing one ledger row's points change gives two differences. The member's points total no
    // longer matches the ledger sum (1500 against 1510), and that row's own before + change no
    // longer equals its after. The 8 in the second text is the row's FID in the demo.
    QTest::newRow("ledger row's change altered")
        << "UPDATE TblMemberLedger SET FPointsChange = FPointsChange + 10 "
           "WHERE FUserID = {huang} AND FKind = '期初' AND FServiceID = 0"
        << QStringList{"1008|积分|1500|1510",
                       "1008|第8条流水的积分（变动前+变动≠变动后）|1500|1510"};
    // A ledger row with uses for an item the member has no balance row for is reported with a
    // stored value of 0 and the ledger's 3.
    QTest::newRow("uses of an item without a balance")
        << "INSERT INTO TblMemberLedger (FUserID, FUserCard, FDate, FKind, FServiceID, "
           "FUsesChange, FUsesAfter) VALUES ({huang}, '1008', '2024-03-05 09:00:00', '计次充值', "
           "{foot}, "
           "3, 3)"
        << QStringList{"1008|计次「足疗」剩余次数（无计次余额记录）|0|3"};
    QTest::newRow("balance row deleted")
        << "DELETE FROM TblAddCardCount WHERE FUserID = {wang} AND FServiceID = {wash}"
        << QStringList{"1001|计次「洗车」剩余次数（无计次余额记录）|0|7"};
}

void TestMemberLedger::plantedDifferenceFound()
{
    QFETCH(QString, plant);
    QFETCH(QStringList, found);
    TestDatabase t(TestDatabase::Content::Demo);
    // Reads member 1008's spending once and formats it the way Describe does, so it matches the
    // text the check produces.
    const QString spent8 = QString::number(
        t.value("SELECT User_MoneyAll FROM User_Info WHERE User_Card = '1008'").toDouble());
    // The longer placeholder is replaced first. If "SPENT8" were replaced first, it would also
    // match inside "SPENT8+12.5" and leave a literal "+12.5".
    found.replaceInStrings(QStringLiteral("SPENT8+12.5"),
                           QString::number(spent8.toDouble() + 12.5));
    found.replaceInStrings(QStringLiteral("SPENT8"), spent8);
    // The member every difference must belong to is taken from the first four characters of the
    // first expected string. When no difference is expected, 1001 is used only as a filler,
    // because the loop below never runs.
    const qint64 member = MemberId(t, found.isEmpty() ? "1001" : qPrintable(found[0].left(4)));

    // Placeholders are turned into the real ids of this database before the SQL runs.
    plant.replace(QStringLiteral("{wang}"), QString::number(MemberId(t, "1001")))
        .replace(QStringLiteral("{li}"), QString::number(MemberId(t, "1002")))
        .replace(QStringLiteral("{huang}"), QString::number(MemberId(t, "1008")))
        .replace(QStringLiteral("{wash}"), QString::number(ItemId(t, "S001")))
        .replace(QStringLiteral("{foot}"), QString::number(ItemId(t, "S002")));
    // The change goes straight to the database, so none of the program's own bookkeeping runs and
    // the ledger is left out of step.
    t.db.exec(plant);
    const LedgerCheck check = CheckLedger(t.db);
    QCOMPARE(Describe(check), found);
    for (const LedgerDifference &d : check.differences)
        QCOMPARE(d.memberId, member);
    QCOMPARE(check.agrees(), found.isEmpty());
    // No planted statement deletes a User_Info row, so the member count stays at 8 in every row.
    QCOMPARE(check.members, 8);
}

// Member 1001's ledger rows and balances are first made to disagree, and then the member is
// deleted. The check must ignore them, so it still agrees.
void TestMemberLedger::deletedMembersAreNotChecked()
{
    TestDatabase t(TestDatabase::Content::Demo);
    // A deleted member keeps its ledger rows and count-card balances: they
    // are no longer anyone's account.
    const qint64 wang = MemberId(t, "1001");
    t.db.exec(QStringLiteral("UPDATE TblMemberLedger SET FMoneyChange = 1 WHERE FUserID = ?"),
              {wang});
    t.db.exec(QStringLiteral("UPDATE TblAddCardCount SET FEnabledCount = 0 WHERE FUserID = ?"),
              {wang});
    t.db.exec(QStringLiteral("DELETE FROM User_Info WHERE User_ID = ?"), {wang});
    const LedgerCheck check = CheckLedger(t.db);
    QVERIFY2(check.agrees(), qPrintable(Describe(check).join('\n')));
    // One member fewer. The balance count drops from 5 to 4 because 1001's wash balance no longer
    // belongs to a member.
    QCOMPARE(check.members, 7);
    QCOMPARE(check.balances, 4);
}

// Runs five real operations that change accounts and expects the ledger to stay consistent with
// the stored values afterwards.
void TestMemberLedger::realOperationsKeepAgreement()
{
    TestDatabase t(TestDatabase::Content::Demo);
    const QDateTime now = t.clock.now();
    const qint64 li = MemberId(t, "1002");
    const qint64 zhang = MemberId(t, "1003");
    const qint64 rows = t.value("SELECT COUNT(*) FROM TblMemberLedger").toLongLong();

    RechargeRequest recharge;
    recharge.memberId = li;
    recharge.storeId = 1;
    // Money::parse is dereferenced directly, which assumes the literal always parses.
    recharge.amount = *Money::parse(QStringLiteral("100.05"));
    recharge.maker = QStringLiteral("admin");
    recharge.adminId = 1;
    recharge.now = now;
    QVERIFY(!Recharge(t.db).Run(recharge).refusal);

    const SaleLineInput line{{1, QStringLiteral("招牌菜")}, {1, QStringLiteral("热菜")},
                             {1, QStringLiteral("张丽")},   {2, QStringLiteral("二分店")},
                             QStringLiteral("宫保鸡丁"),    QStringLiteral("32"),
                             QStringLiteral("28.8"),        QStringLiteral("3"),
                             QStringLiteral("2"),           QString()};
    // The line has to be on the member's open bill before TotalsOf reads it, because the checkout
    // pays exactly those totals.
    OpenBill::AddLine(t.db, int(li), 1, line, SaleLine::Figures(line));
    CheckoutRequest checkout;
    checkout.memberId = li;
    checkout.storeId = 2; // 二分店
    checkout.bill = OpenBill::TotalsOf(t.db, li);
    checkout.paid.cash = *Money::parse(QStringLiteral("7.6"));
    // Part of the bill is paid from stored value, so the checkout changes both the stored value
    // and the spending in the ledger.
    checkout.paid.storedValue = *Money::parse(QStringLiteral("50"));
    checkout.adminId = 1;
    checkout.now = now;
    const CheckoutResult sold = Checkout(t.db).Run(checkout);
    QVERIFY(!sold.refusal);

    RedemptionRequest redemption;
    redemption.memberId = li;
    redemption.entry = {QStringLiteral("保温杯"), *Money::parse(QStringLiteral("250")), 200,
                        *Money::parse(QStringLiteral("50")), QString()};
    redemption.admin = QStringLiteral("admin");
    redemption.adminId = 1;
    redemption.now = now;
    const RedemptionResult redeemed = Redemption(t.db).Run(redemption);
    QVERIFY2(!redeemed.refusal, qPrintable(redeemed.refusal ? redeemed.refusal->message : ""));

    CountTopUpRequest topUp;
    // Member 1003 has no count-card balance in the demo, so this top-up creates a new one.
    topUp.memberId = zhang;
    topUp.entry.itemId = ItemId(t, "S001");
    topUp.entry.count = 5;
    topUp.entry.amount = *Money::parse(QStringLiteral("99.9"));
    topUp.entry.salePersonId = 1;
    topUp.entry.storeId = 1;
    topUp.adminId = 1;
    topUp.balanceDate = QStringLiteral("2024-03-05");
    topUp.now = now;
    const CountTopUpResult bought = CountTopUp(t.db).Run(topUp);
    QVERIFY2(!bought.refusal, qPrintable(bought.refusal ? bought.refusal->message : ""));

    // The count use draws 2 of the 5 uses just bought, so it must run after the top-up.
    CountConsumptionRequest use;
    use.memberId = zhang;
    use.serviceCode = QStringLiteral("S001");
    use.uses = 2;
    use.daogouId = 1;
    use.storeId = 1;
    use.adminId = 1;
    use.billNo = QStringLiteral("2024351");
    use.now = now;
    const CountConsumptionResult used = CountConsumption(t.db).Run(use);
    QVERIFY2(!used.refusal, qPrintable(used.refusal ? used.refusal->message : ""));

    // The five operations together are expected to add exactly five ledger rows.
    QCOMPARE(t.value("SELECT COUNT(*) FROM TblMemberLedger").toLongLong(), rows + 5);
    const LedgerCheck check = CheckLedger(t.db);
    QVERIFY2(check.agrees(), qPrintable(Describe(check).join('\n')));
    // The balance count rises from the demo's 5 to 6 because of the balance the top-up created.
    QCOMPARE(check.balances, 6);
}

void TestMemberLedger::differenceTexts()
{
    TestDatabase t(TestDatabase::Content::Demo);
    // Sets member 1001's stored value to 480 while the ledger still sums to 500.
    t.db.exec(QStringLiteral("UPDATE User_Info SET User_ChuZhi = 480 WHERE User_Card = '1001'"));
    // Sets member 1005's wash ledger row's uses-after to 9 while its before + change is 3, so the
    // row contradicts itself.
    t.db.exec(QStringLiteral("UPDATE TblMemberLedger SET FUsesAfter = 9 WHERE FUserID = ? "
                             "AND FServiceID = ?"),
              {MemberId(t, "1005"), ItemId(t, "S001")});
    const LedgerCheck check = CheckLedger(t.db);
    QCOMPARE(check.differences.size(), 2);
    // The row's FID is read after the update, because the expected text names the row by its FID.
    const qint64 row = t.value("SELECT FID FROM TblMemberLedger WHERE FUsesAfter = 9").toLongLong();
    QCOMPARE(LedgerDifferenceText(check.differences[0]),
             QStringLiteral("会员1001（序号1）王建国：储值 账面为480，流水合计为500"));
    // gap() is stored minus ledger sum: 480 − 500 = −20.
    QCOMPARE(check.differences[0].gap(), -20.0);
    QCOMPARE(LedgerDifferenceText(check.differences[1]),
             QStringLiteral("会员1005（序号5）陈静：第%1条流水的计次「洗车」剩余次数"
                            "（变动前+变动≠变动后），变动后为9，变动前+变动为3")
                 .arg(row));
    QCOMPARE(LedgerCheckSummary(check),
             QStringLiteral("账目核对发现2处不符（已核对8位会员、5个计次余额）。"));
}

void TestMemberLedger::listNewestFirst()
{
    TestDatabase t(TestDatabase::Content::Demo);
    const qint64 wang = MemberId(t, "1001");
    RechargeRequest recharge;
    recharge.memberId = wang;
    recharge.storeId = 1;
    recharge.amount = *Money::parse(QStringLiteral("30"));
    recharge.maker = QStringLiteral("admin");
    recharge.adminId = 1;
    recharge.now = t.clock.now();
    const RechargeResult done = Recharge(t.db).Run(recharge);
    QVERIFY(!done.refusal);

    // Member 1001 now has the recharge's row on top of the demo's two opening rows.
    const QuerySource source = MemberLedgerSource(wang);
    QSqlQuery q = t.db.exec(source.sql, source.binds);
    QStringList titles;
    for (int i = 0; i < q.record().count(); ++i)
        titles << q.record().fieldName(i);
    QCOMPARE(titles, (QStringList{"序号", "时间", "类型", "单据", "操作员", "储值变动", "储值余额",
                                  "积分变动", "积分余额", "消费变动", "累计消费", "计次项目",
                                  "次数变动", "剩余次数", "卡号", "备注"}));
    // One width per column, so the list's grid layout stays aligned with the query.
    QCOMPARE(MemberLedgerWidths().size(), titles.size());
    QStringList rows;
    // Starting from the largest qint64 lets the first row pass. The strict decrease then checks
    // newest-first order by FID and also that no FID repeats.
    qint64 lastId = std::numeric_limits<qint64>::max();
    while (q.next()) {
        QVERIFY(q.value(0).toLongLong() < lastId);
        lastId = q.value(0).toLongLong();
        // As the grid shows them: NULL blank (the server's NULL of an
        // integer column reads as 0 with toString()).
        QStringList cells;
        // Columns 2–6 and 11–14 are kind, bill, operator, stored-value change, stored-value
        // balance, item, uses change, uses left and card. The id, time, points, spending and
        // remark columns are skipped.
        for (int column : {2, 3, 4, 5, 6, 11, 12, 13, 14})
            cells << ValueText(q.value(column));
        rows << cells.join('|');
    }
    // The recharge, then the opening of the 洗车 balance (7 uses left),
    // then the member's opening row; rows without an item leave it blank.
    QCOMPARE(rows, (QStringList{"充值|" + done.billNo + "|admin|30|530||||1001",
                                "期初|||0|500|洗车|7|7|1001", "期初|||500|500||||1001"}));
}

void TestMemberLedger::listWithoutMember()
{
    TestDatabase t(TestDatabase::Content::Demo);
    // A ledger row with member id 0 never shows as "no member".
    t.db.exec(QStringLiteral("INSERT INTO TblMemberLedger (FUserID, FDate, FKind) "
                             "VALUES (0, '2024-03-05 09:00:00', '充值')"));
    // Member id 0 gives an empty list even though a ledger row with FUserID 0 exists, and the
    // query still returns all 16 columns.
    const QuerySource source = MemberLedgerSource(0);
    QSqlQuery q = t.db.exec(source.sql, source.binds);
    QCOMPARE(q.record().count(), 16);
    QVERIFY(!q.next());
}

MEMBERPOS_TEST_MAIN(TestMemberLedger)
#include "tst_memberledger.moc"
