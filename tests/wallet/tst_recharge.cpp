/*
 * Checks the recharge operation against a fresh demo database in each test, from the pieces a
 * window calls to the transaction that writes. Most checks come in pairs: a _data function lays
 * out named rows in QTest columns, and its partner reads each row with QFETCH, so a new case is
 * one more newRow whose values follow the column order. The helpers at the top build a
 * RechargeRequest from a card and an amount text. They also snapshot the two tables a recharge
 * writes, so a test can show that a refusal or a failed write left both tables as they were.
 */
#include "data/Lookups.h"
#include "members/Member.h"
#include "members/MemberAccount.h"
#include "support/FaultInjection.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"
#include "wallet/Recharge.h"

#include <QtTest>

// The recharge operation, its bill number, card lookup, amount parsing and
// history selects on the demo database (5 March 2024, 09:07:02; seven
// recharge records on file; 1001 王建国 holds 500, 1007 赵敏 holds 20).
class TestRecharge : public QObject
{
    Q_OBJECT
private slots:
    void billNo_data();
    void billNo();
    void billNoOnFile_data();
    void billNoOnFile();
    void findCard_data();
    void findCard();
    void amountText_data();
    void amountText();
    void parseAmount_data();
    void parseAmount();
    void checkEntry_data();
    void checkEntry();
    void writesRecordAndBalance_data();
    void writesRecordAndBalance();
    void refusalsWriteNothing_data();
    void refusalsWriteNothing();
    void failingWriteLeavesNothing_data();
    void failingWriteLeavesNothing();
    void twoConnectionsRechargeOneMember();
    void historySelects();
    void stores_data();
    void stores();
};

namespace
{

// Looks the member's id up by the exact card text, bound as a parameter; the tests use it to build
// requests and to check the ids that a lookup or a recharge reports.
qint64 MemberId(TestDatabase &t, const QString &card)
{
    return t.value(QStringLiteral("SELECT User_ID FROM User_Info WHERE User_Card = ?"), {card})
        .toLongLong();
}

// Turns the amount text of a data row into Money. Text that Money::parse refuses stops the whole
// test run with qFatal rather than failing one row, so every amount in the tables must be valid.
Money Yuan(const QString &text)
{
    const std::optional<Money> m = Money::parse(text);
    if (!m)
        qFatal("not an amount: %s", qPrintable(text));
    return *m;
}

// Builds the request a confirmed recharge window would send: store 2 unless given, admin as the
// maker with admin id 1, and the test clock's time. The member id is read when the request is
// built, so a member deleted afterwards still has an id in the request.
RechargeRequest Request(TestDatabase &t, const QString &card, const QString &amount,
                        int storeId = 2)
{
    RechargeRequest r;
    r.memberId = MemberId(t, card);
    r.storeId = storeId;
    r.amount = Yuan(amount);
    r.maker = QStringLiteral("admin");
    r.adminId = 1;
    r.now = t.clock.now();
    return r;
}

// Adds recharge records until `rows` are on file.
void FillRecords(TestDatabase &t, int rows)
{
    // Counts again after each insert and only ever adds, so a table already holding `rows` or more
    // is left alone; the demo's seven with rows 7 adds nothing. The filler records carry the bill
    // number 'x' and a January date, and they still count toward the bill number.
    while (t.value(QStringLiteral("SELECT COUNT(*) FROM TblAddMoney")).toInt() < rows)
        t.db.exec(QStringLiteral("INSERT INTO TblAddMoney (FBillNo, UserID, FStoreID, FAddMoney, "
                                 "FDate) VALUES ('x', 1, 1, 1, '2024-01-01 10:00:00')"));
}

// Everything a recharge touches, to compare before and after.
const QStringList RechargeSnapshot = {QStringLiteral("SELECT * FROM TblAddMoney ORDER BY FID"),
                                      QStringLiteral("SELECT * FROM User_Info ORDER BY User_ID")};

// Reads both tables in full, ordered by id, through FaultInjection, so two snapshots are equal
// only when no row was added, removed or changed.
QStringList Snapshot(TestDatabase &t)
{
    return FaultInjection::Snapshot(t.db, RechargeSnapshot);
}

} // namespace

void TestRecharge::billNo_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<qint64>("rows");
    QTest::addColumn<QString>("billNo");
    // The bill number is the date as yyyyMMdd followed by the record count plus one, with no
    // padding: 12 records on 2024-03-05 give 20240305 followed by 13.
    QTest::newRow("12 records on 5 March 2024") << QDate(2024, 3, 5) << qint64(12) << "2024030513";
    QTest::newRow("none on file") << QDate(2024, 3, 5) << qint64(0) << "202403051";
    QTest::newRow("month and day padded") << QDate(2025, 1, 9) << qint64(8) << "202501099";
    // 99999 records give 100000 as the suffix, so the number grows to fourteen characters rather
    // than wrapping or being cut.
    QTest::newRow("no padding of the count")
        << QDate(2024, 12, 31) << qint64(99999) << "20241231100000";
}

void TestRecharge::billNo()
{
    QFETCH(QDate, date);
    QFETCH(qint64, rows);
    QFETCH(QString, billNo);
    // BillNo is given the date and the count directly; no database is read.
    QCOMPARE(Recharge::BillNo(date, rows), billNo);
}

void TestRecharge::billNoOnFile_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("next");
    QTest::newRow("the demo's seven") << 7 << "202403058"
                                      << "202403059";
    QTest::newRow("twelve, then one recharge") << 12 << "2024030513"
                                               << "2024030514";
}

// Fills the table to `rows`, then checks that the number shown before confirming is the number the
// recharge stores, and that the next shown number has moved on by one.
void TestRecharge::billNoOnFile()
{
    QFETCH(int, rows);
    QFETCH(QString, shown);
    QFETCH(QString, next);
    TestDatabase t(TestDatabase::Content::Demo);
    FillRecords(t, rows);
    QCOMPARE(t.value(QStringLiteral("SELECT COUNT(*) FROM TblAddMoney")).toInt(), rows);
    // NextBillNo takes the count from the database and the day from the clock, so it equals BillNo
    // of today and the current count.
    QCOMPARE(Recharge::NextBillNo(t.db, t.clock.today()), shown);
    // The count is of all records, not of the day's.
    const RechargeResult r = Recharge(t.db).Run(Request(t, QStringLiteral("1001"), "10"));
    QVERIFY(!r.refusal);
    // The bill that was written is the one shown beforehand, both in the result and in the stored
    // row found by the result's id.
    QCOMPARE(r.billNo, shown);
    QCOMPARE(
        t.value(QStringLiteral("SELECT FBillNo FROM TblAddMoney WHERE FID = ?"), {r.id}).toString(),
        shown);
    // After one more record the count is rows plus one, so the next suffix is one higher:
    // 2024030513 becomes 2024030514.
    QCOMPARE(Recharge::NextBillNo(t.db, t.clock.today()), next);
}

// Each row may run one setup statement first. An empty name means nobody should be found, and then
// the message column holds the refusal text.
void TestRecharge::findCard_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");    // empty: nobody
    QTest::addColumn<QString>("message"); // what the window says of nobody
    const QString none;
    const QString notFound = QStringLiteral("录入的卡号不正确或不存在，请重新录入!");
    QTest::newRow("card") << none << "1001"
                          << "王建国" << none;
    // Blanks around the typed card are trimmed before the lookup.
    QTest::newRow("blanks around") << none << "  1005 "
                                   << "陈静" << none;
    // Card 1006 is found like any other card; this lookup does not turn it away.
    QTest::newRow("locked cards recharge too") << none << "1006"
                                               << "杨洋" << none;
    QTest::newRow("unknown") << none << "9999" << none << notFound;
    // The lookup matches the whole card text, not a prefix.
    QTest::newRow("part of a card") << none << "100" << none << notFound;
    // A quote and SQL text are matched as literal card text, so no member is found.
    QTest::newRow("quote") << none << "1001' OR '1'='1" << none << notFound;
    // The percent sign is taken literally, not as a wildcard.
    QTest::newRow("wildcard") << none << "10%" << none << notFound;
    // Text made only of blanks counts as nothing typed, which has its own message.
    QTest::newRow("nothing typed") << none << "  " << none << "卡号不能为空,请输入卡号!";
    // A card of two members belongs to neither.
    QTest::newRow("held by two members")
        << "INSERT INTO User_Info (User_Card, User_Name) VALUES ('1002', '李二')"
        << "1002" << none << SharedCardMessage;
    // A typed quote is looked up as the card windows store it.
    QTest::newRow("quoted card as stored")
        << "INSERT INTO User_Info (User_Card, User_Name) VALUES ('O’Neil', '欧尼')"
        << "O'Neil"
        << "欧尼" << none;
    // With a plain ASCII quote stored as typed, the typed card finds nobody, because the lookup
    // searches for the typographic form of the quote.
    QTest::newRow("raw quote on file")
        << "INSERT INTO User_Info (User_Card, User_Name) VALUES ('O''Neil', '欧尼')"
        << "O'Neil" << none << notFound;
}

// Whichever way the lookup ends, exactly one of member and refusal is set, and a refusal sends the
// keyboard back to the card box.
void TestRecharge::findCard()
{
    QFETCH(QString, setup);
    QFETCH(QString, typed);
    QFETCH(QString, name);
    QFETCH(QString, message);
    TestDatabase t(TestDatabase::Content::Demo);
    // The setup runs after the demo is loaded, so an inserted card 1002 sits beside the demo
    // member who already holds it.
    if (!setup.isEmpty())
        t.db.exec(setup);
    const FoundMember found = FindMemberByCard(t.db, typed, Recharge::CardLookup());
    QCOMPARE(found.member.has_value(), !name.isEmpty());
    if (found.member) {
        QVERIFY(!found.refusal);
        QCOMPARE(found.member->name, name);
        // found.card is the card as it was matched, after trimming or the quote change, so the id
        // is checked against the stored form rather than the typed text.
        QCOMPARE(found.member->id, MemberId(t, found.card));
    } else {
        QVERIFY(found.refusal);
        QCOMPARE(found.refusal->message, message);
        QCOMPARE(found.refusal->focus, QStringLiteral("edt_CardNo"));
    }
}

// IsAmountText checks only which characters appear, not their order: ASCII digits, minus and point
// pass in any number and place, and empty text passes too.
void TestRecharge::amountText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("empty") << "" << true;
    QTest::newRow("digits") << "120" << true;
    QTest::newRow("minus and point anywhere") << "-1-.2." << true;
    QTest::newRow("letter") << "12a" << false;
    QTest::newRow("blank") << "1 2" << false;
    QTest::newRow("plus") << "+5" << false;
    // A full-width digit is refused even though Unicode counts it as a digit.
    QTest::newRow("full-width digit") << "１" << false;
}

void TestRecharge::amountText()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QCOMPARE(Recharge::IsAmountText(text), accepted);
}

// An empty amount column means a refusal is expected. Amounts are compared as Money's text, which
// shows two decimals.
void TestRecharge::parseAmount_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("amount"); // as Money shows it; empty: refused
    QTest::addColumn<QString>("message");
    const QString notANumber = QStringLiteral("充值金额只能为数字!");
    const QString tooLong = QStringLiteral("充值金额长度不能超过9位!");
    const QString refused;
    QTest::newRow("whole") << "100"
                           << "100.00"
                           << "";
    QTest::newRow("decimals") << "20.5"
                              << "20.50"
                              << "";
    QTest::newRow("withdrawal") << "-50"
                                << "-50.00"
                                << "";
    QTest::newRow("zero is an amount") << "0"
                                       << "0.00"
                                       << "";
    QTest::newRow("point first") << ".5"
                                 << "0.50"
                                 << "";
    QTest::newRow("nine characters") << "123456789"
                                     << "123456789.00"
                                     << "";
    // Blanks are trimmed before the nine-character limit is counted, so a minus sign and eight
    // digits fit.
    QTest::newRow("nine after trimming") << "  -99999999 "
                                         << "-99999999.00"
                                         << "";
    // Four decimals are accepted; Money's text shows two of them, so 0.0001 reads as 0.00.
    QTest::newRow("four decimals") << "0.0001"
                                   << "0.00"
                                   << "";
    QTest::newRow("empty") << "" << refused << "请输入充值金额!";
    QTest::newRow("blanks") << "   " << refused << "请输入充值金额!";
    // Ten digits are one character over the limit.
    QTest::newRow("ten characters") << "1234567890" << refused << tooLong;
    // The length check comes before the form check, so eleven letters get the length message
    // rather than the not-a-number one.
    QTest::newRow("long junk") << "abcdefghijk" << refused << tooLong;
    // The accepted form is one leading minus, at most one point and at least one digit; each row
    // from here on breaks one of these rules.
    QTest::newRow("lone minus") << "-" << refused << notANumber;
    QTest::newRow("minus inside") << "1-2" << refused << notANumber;
    QTest::newRow("two minus") << "--5" << refused << notANumber;
    QTest::newRow("minus after") << "5-" << refused << notANumber;
    QTest::newRow("two points") << "1.2.3" << refused << notANumber;
    QTest::newRow("lone point") << "." << refused << notANumber;
    QTest::newRow("minus point") << "-." << refused << notANumber;
    QTest::newRow("letters") << "abc" << refused << notANumber;
    QTest::newRow("exponent") << "1e5" << refused << notANumber;
    QTest::newRow("plus") << "+5" << refused << notANumber;
    QTest::newRow("quote") << "5'" << refused << notANumber;
    QTest::newRow("percent") << "%" << refused << notANumber;
    QTest::newRow("blank inside") << "1 2" << refused << notANumber;
    // More than four decimals falls outside Money's range rule and gets Money's message for the
    // named field.
    QTest::newRow("fifth decimal")
        << "1.23456" << refused << Money::OutOfRangeMessage(QStringLiteral("充值金额"));
    QTest::newRow("tiny") << "0.00001" << refused
                          << Money::OutOfRangeMessage(QStringLiteral("充值金额"));
}

// On success the value must also equal what Money::parse gives for the same raw text, so the two
// readings agree. Refusals of the amount always point to the amount box.
void TestRecharge::parseAmount()
{
    QFETCH(QString, typed);
    QFETCH(QString, amount);
    QFETCH(QString, message);
    const RechargeAmount r = Recharge::ParseAmount(typed);
    QCOMPARE(r.amount.has_value(), !amount.isEmpty());
    QCOMPARE(r.refusal.has_value(), !message.isEmpty());
    if (r.amount) {
        QCOMPARE(r.amount->toString(), amount);
        QCOMPARE(*r.amount, *Money::parse(typed));
    } else {
        QCOMPARE(r.refusal->message, message);
        QCOMPARE(r.refusal->focus, QStringLiteral("edt_AddMoney"));
    }
}

// CheckEntry looks at the window's texts in a fixed order, and the rows show it: member, then an
// empty amount, then the store, then the amount's form and range.
void TestRecharge::checkEntry_data()
{
    QTest::addColumn<bool>("member");    // a member looked up
    QTest::addColumn<bool>("store");     // a store picked
    QTest::addColumn<QString>("typed");  // the amount box
    QTest::addColumn<QString>("amount"); // as Money shows it; empty: refused
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    const QString refused;
    const QString box = QStringLiteral("edt_AddMoney");
    const QString notANumber = QStringLiteral("充值金额只能为数字!");
    // Without a member, every other problem goes unreported and the card box gets the keyboard.
    QTest::newRow("no member") << false << true << "10" << refused << "请先刷卡!"
                               << "edt_CardNo";
    QTest::newRow("no member, nothing typed") << false << false << "" << refused << "请先刷卡!"
                                              << "edt_CardNo";
    QTest::newRow("nothing typed") << true << true << "" << refused << "请输入充值金额!" << box;
    // An empty or blank amount is reported even when no store is picked.
    QTest::newRow("nothing typed comes before the store")
        << true << false << "  " << refused << "请输入充值金额!" << box;
    QTest::newRow("no store") << true << false << "10" << refused << "请指定门店!"
                              << "";
    // A malformed amount is only examined once a store is picked.
    QTest::newRow("no store comes before the amount's form")
        << true << false << "1-2" << refused << "请指定门店!"
        << "";
    QTest::newRow("not a number") << true << true << "1-2" << refused << notANumber << box;
    QTest::newRow("too long") << true << true << "1234567890" << refused
                              << "充值金额长度不能超过9位!" << box;
    QTest::newRow("fifth decimal") << true << true << "1.23456" << refused
                                   << Money::OutOfRangeMessage(QStringLiteral("充值金额")) << box;
    QTest::newRow("amount") << true << true << " 20.5 "
                            << "20.50"
                            << ""
                            << "";
    QTest::newRow("withdrawal") << true << true << "-50"
                                << "-50.00"
                                << ""
                                << "";
    // Zero is read; the operation refuses it (Check).
    QTest::newRow("zero") << true << true << "0"
                          << "0.00"
                          << ""
                          << "";
}

// memberId 0 means no member was looked up. The store id is set only when the row picks a store;
// otherwise it keeps the default of RechargeTexts.
void TestRecharge::checkEntry()
{
    QFETCH(bool, member);
    QFETCH(bool, store);
    QFETCH(QString, typed);
    QFETCH(QString, amount);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    RechargeTexts entry;
    entry.memberId = member ? 1 : 0;
    if (store)
        entry.storeId = 2;
    entry.amount = typed;
    const RechargeAmount read = Recharge::CheckEntry(entry);
    QCOMPARE(read.amount.has_value(), !amount.isEmpty());
    QCOMPARE(read.refusal.has_value(), !message.isEmpty());
    if (read.amount) {
        QCOMPARE(read.amount->toString(), amount);
    } else {
        QCOMPARE(read.refusal->message, message);
        QCOMPARE(read.refusal->focus, focus);
    }
}

// An empty balance column keeps the demo's balance; otherwise that balance is written before the
// recharge and is the expected before value.
void TestRecharge::writesRecordAndBalance_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("balance"); // set before; empty: as in the demo
    QTest::addColumn<QString>("amount");
    QTest::addColumn<double>("before");
    QTest::addColumn<double>("after");
    QTest::newRow("100 + 20.5") << "1001"
                                << "100"
                                << "20.5" << 100.0 << 120.5;
    QTest::newRow("demo balance") << "1002"
                                  << ""
                                  << "300" << 1200.0 << 1500.0;
    QTest::newRow("withdrawal") << "1001"
                                << ""
                                << "-50" << 500.0 << 450.0;
    // A withdrawal may take a balance below zero: 20 - 50 = -30.
    QTest::newRow("withdrawal below zero") << "1007"
                                           << ""
                                           << "-50" << 20.0 << -30.0;
    // 0.1 + 0.2 must give exactly 0.3.
    QTest::newRow("exact decimal sum") << "1004"
                                       << "0.1"
                                       << "0.2" << 0.1 << 0.3;
    // Eight integer digits and four decimals add exactly: 0.0001 + 99999999 = 99999999.0001.
    QTest::newRow("four decimals") << "1004"
                                   << "0.0001"
                                   << "99999999" << 0.0001 << 99999999.0001;
}

// Checks the result, the stored record and the member's balance, and that nothing else moved.
void TestRecharge::writesRecordAndBalance()
{
    QFETCH(QString, card);
    QFETCH(QString, balance);
    QFETCH(QString, amount);
    QFETCH(double, before);
    QFETCH(double, after);
    TestDatabase t(TestDatabase::Content::Demo);
    if (!balance.isEmpty())
        t.db.exec(QStringLiteral("UPDATE User_Info SET User_ChuZhi = ? WHERE User_Card = ?"),
                  {balance.toDouble(), card});
    // Taken before the recharge, this snapshot covers every other member and every existing
    // record. It is compared afterwards with the new record left out by its id.
    const QStringList othersBefore = FaultInjection::Snapshot(
        t.db, {QStringLiteral("SELECT * FROM User_Info WHERE User_Card <> '%1'").arg(card),
               QStringLiteral("SELECT * FROM TblAddMoney ORDER BY FID")});
    const qint64 member = MemberId(t, card);

    RechargeRequest request = Request(t, card, amount);
    request.maker = QStringLiteral("收银员");
    request.adminId = 2;
    const RechargeResult r = Recharge(t.db).Run(request);
    QVERIFY(!r.refusal);
    QVERIFY(r.id > 0);
    // What the notices announce: this member's row.
    QCOMPARE(r.memberId, member);
    QCOMPARE(r.touched, Touches(Touch::Member));
    // The demo's seven records make the new bill 20240305 followed by 8 on every row.
    QCOMPARE(r.billNo, QStringLiteral("202403058"));
    QCOMPARE(r.balance.before, Money::fromDouble(before));
    QCOMPARE(r.balance.after, Money::fromDouble(after));

    QSqlQuery q = t.db.exec(QStringLiteral("SELECT FBillNo, UserID, FStoreID, FAddMoney, "
                                           "FBeforeMoney, FAfterMoney, FDate, FMaker, FAdminID "
                                           "FROM TblAddMoney WHERE FID = ?"),
                            {r.id});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("202403058"));
    QCOMPARE(q.value(1).toLongLong(), member);
    QCOMPARE(q.value(2).toInt(), 2);
    // Exactly the decimal amounts, not a sum in binary floating point
    // (0.1 + 0.2 would be stored as 0.30000000000000004).
    QVERIFY(q.value(3).toDouble() == Yuan(amount).toDouble());
    QVERIFY(q.value(4).toDouble() == before);
    QVERIFY2(q.value(5).toDouble() == after, qPrintable(q.value(5).toString()));
    // The stored date is the test clock's moment, written as date and time to the second.
    QCOMPARE(q.value(6).toString(), QStringLiteral("2024-03-05 09:07:02"));
    QCOMPARE(q.value(7).toString(), QStringLiteral("收银员"));
    QCOMPARE(q.value(8).toInt(), 2);
    // The stored balance is exactly the record's balance after.
    QVERIFY(t.value(QStringLiteral("SELECT User_ChuZhi FROM User_Info WHERE User_ID = ?"), {member})
                .toDouble() == after);
    // Reading the member again with LoadMember gives the same Money as the result's after balance,
    // so the result reports what a fresh read sees.
    QCOMPARE(LoadMember(t.db, member)->balance, r.balance.after);
    // Nothing else changed, and one record was added.
    QCOMPARE(
        FaultInjection::Snapshot(
            t.db,
            {QStringLiteral("SELECT * FROM User_Info WHERE User_Card <> '%1'").arg(card),
             QStringLiteral("SELECT * FROM TblAddMoney WHERE FID <> %1 ORDER BY FID").arg(r.id)}),
        othersBefore);
}

// Each row is a case that Run must refuse; the focus column names the box the operator is sent
// back to.
void TestRecharge::refusalsWriteNothing_data()
{
    QTest::addColumn<QString>("setup"); // what happens after the lookup, before confirming
    QTest::addColumn<QString>("amount");
    QTest::addColumn<int>("storeId");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    const QString none;
    QTest::newRow("zero") << none << "0" << 2 << "充值金额不能为零!"
                          << "edt_AddMoney";
    // Zero is judged by its value, so 0.000 is refused like 0.
    QTest::newRow("zero with decimals") << none << "0.000" << 2 << "充值金额不能为零!"
                                        << "edt_AddMoney";
    QTest::newRow("member deleted meanwhile")
        << "DELETE FROM User_Info WHERE User_Card = '1001'"
        << "100" << 2 << "该会员已不存在（可能已被删除），不能充值！"
        << "edt_CardNo";
    QTest::newRow("store deleted meanwhile") << "DELETE FROM SL_Store WHERE StoreID = 2"
                                             << "100" << 2 << "所选门店已不存在，请重新选择门店！"
                                             << "cbStore";
    // Store id 0 gets the same refusal as a store that was deleted.
    QTest::newRow("no store") << none << "-20" << 0 << "所选门店已不存在，请重新选择门店！"
                              << "cbStore";
}

void TestRecharge::refusalsWriteNothing()
{
    QFETCH(QString, setup);
    QFETCH(QString, amount);
    QFETCH(int, storeId);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    TestDatabase t(TestDatabase::Content::Demo);
    // The request is built before the setup runs, so its member and store ids still name rows the
    // setup then deletes.
    const RechargeRequest request = Request(t, QStringLiteral("1001"), amount, storeId);
    if (!setup.isEmpty())
        t.db.exec(setup);
    const QStringList before = Snapshot(t);

    const RechargeResult r = Recharge(t.db).Run(request);
    QVERIFY(r.refusal);
    QCOMPARE(r.refusal->message, message);
    QCOMPARE(r.refusal->focus, focus);
    // A refusal reports id 0 and an empty Touches set, so nothing is reported as changed.
    QCOMPARE(r.id, 0);
    QCOMPARE(r.touched, Touches());
    // Check says the same before any transaction.
    const std::optional<Refusal> checked = Recharge(t.db).Check(request);
    QVERIFY(checked);
    QCOMPARE(checked->message, message);
    QCOMPARE(checked->focus, focus);
    // Neither Run nor Check wrote anything.
    QCOMPARE(Snapshot(t), before);
}

// Each trigger names the write made to fail: the record insert or the balance update, once for a
// deposit and once for a withdrawal.
void TestRecharge::failingWriteLeavesNothing_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("amount");
    QTest::newRow("record") << "BEFORE INSERT ON TblAddMoney"
                            << "100";
    QTest::newRow("balance") << "BEFORE UPDATE OF User_ChuZhi ON User_Info"
                             << "100";
    // -600 is more than the 500 balance, and a withdrawal past zero is allowed, so only the
    // injected fault stops it.
    QTest::newRow("withdrawal: record") << "BEFORE INSERT ON TblAddMoney"
                                        << "-600";
    QTest::newRow("withdrawal: balance") << "BEFORE UPDATE OF User_ChuZhi ON User_Info"
                                         << "-600";
}

void TestRecharge::failingWriteLeavesNothing()
{
    QFETCH(QString, trigger);
    QFETCH(QString, amount);
    TestDatabase t(TestDatabase::Content::Demo);
    const RechargeRequest request = Request(t, QStringLiteral("1001"), amount);
    // ExpectNothingWritten runs the recharge with the failure in place and compares the recharge
    // snapshot before and after. It reports through QTest, which is why the result is checked just
    // after it.
    FaultInjection::ExpectNothingWritten(t.db, trigger, RechargeSnapshot,
                                         [&] { Recharge(t.db).Run(request); });
    // Stops once a check inside ExpectNothingWritten has failed, so the follow-up checks run only
    // when the failed write left both tables unchanged.
    if (QTest::currentTestFailed())
        return;
    // Without the fault the same recharge goes through, numbered as shown.
    const RechargeResult r = Recharge(t.db).Run(request);
    QVERIFY(!r.refusal);
    QCOMPARE(r.billNo, QStringLiteral("202403058"));
    // The bill is still the demo's next number, 20240305 followed by 8, which shows the failed
    // attempt added no record. For -600 the balance after is 500 - 600 = -100.
    QCOMPARE(r.balance.after, Yuan("500") + Yuan(amount));
}

void TestRecharge::twoConnectionsRechargeOneMember()
{
    TestDatabase t(TestDatabase::Content::Demo);
    // A second connection to the same target acts as another till.
    Database other(QStringLiteral("other-till"));
    other.open(t.target());
    const qint64 wang = MemberId(t, QStringLiteral("1001"));

    // Both tills show the same next bill number; the other till writes first.
    const QString shown = Recharge::NextBillNo(t.db, t.clock.today());
    // Before either till writes, both connections read the same count and so show the same number.
    QCOMPARE(Recharge::NextBillNo(other, t.clock.today()), shown);
    const RechargeResult a = Recharge(other).Run(Request(t, QStringLiteral("1001"), "30"));
    const RechargeResult b = Recharge(t.db).Run(Request(t, QStringLiteral("1001"), "-12.5"));
    QVERIFY(!a.refusal);
    QVERIFY(!b.refusal);
    QCOMPARE(a.billNo, shown);
    // The second recharge does not reuse the number it showed: Run numbers the record from the
    // count at the time it writes, so this till gets 20240305 followed by 9.
    QVERIFY(b.billNo != a.billNo);
    QCOMPARE(b.billNo, QStringLiteral("202403059"));
    // Both amounts landed, the second starting from the first's balance after.
    QCOMPARE(b.balance.before, a.balance.after);
    // 500 + 30 - 12.5 = 517.5, read through the other connection.
    QCOMPARE(LoadMember(other, wang)->balance, Yuan("517.5"));
    // The seven demo records plus two, each with its own number.
    QCOMPARE(t.value(QStringLiteral("SELECT COUNT(DISTINCT FBillNo) FROM TblAddMoney")).toInt(), 9);

    // A till waiting for the other's write lock goes on once it is free.
    {
        // While this transaction on the other connection is open, the first connection's recharge
        // cannot get the write lock.
        Transaction held(other);
        // The server's form of the busy timeout is the lock timeout of the
        // connection (Database::setBusyTimeout sends the file's PRAGMA).
        if (t.onServer())
            t.db.exec(QStringLiteral("SET lock_timeout = 50"));
        else
            t.db.setBusyTimeout(50);
        // After waiting 50 ms the recharge gives up and throws DbError rather than returning a
        // refusal.
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 Recharge(t.db).Run(Request(t, QStringLiteral("1001"), "1")));
        held.commit();
    }
    // The failed attempt changed nothing: the balance is still 517.5.
    QCOMPARE(LoadMember(t.db, wang)->balance, Yuan("517.5"));
    QVERIFY(!Recharge(t.db).Run(Request(t, QStringLiteral("1001"), "1")).refusal);
    // Once the lock is free, the same recharge goes through: 517.5 + 1 = 518.5, seen from the
    // other connection.
    QCOMPARE(LoadMember(other, wang)->balance, Yuan("518.5"));
}

void TestRecharge::historySelects()
{
    TestDatabase t(TestDatabase::Content::Demo);
    const QStringList titles = {"单据号",     "卡号",     "姓名", "充值金额", "充值前金额",
                                "充值后金额", "充值日期", "门店", "操作人"};
    // Records of the same second in the order written, the newest first.
    const RechargeResult first = Recharge(t.db).Run(Request(t, QStringLiteral("1003"), "5"));
    const RechargeResult second = Recharge(t.db).Run(Request(t, QStringLiteral("1003"), "7"));
    const QuerySource all = Recharge::History();
    QSqlQuery q = t.db.exec(all.sql, all.binds);
    QStringList names;
    for (int i = 0; i < q.record().count(); ++i)
        names << q.record().fieldName(i);
    QCOMPARE(names, titles);
    QStringList bills;
    // Starts above any stored date text, so the first row passes the check that dates never
    // increase. Dates compare as text, which follows time order in this format.
    QString lastDate = QStringLiteral("9999");
    while (q.next()) {
        bills << q.value(0).toString();
        QVERIFY(q.value(6).toString() <= lastDate);
        lastDate = q.value(6).toString();
    }
    QCOMPARE(bills.size(), 9);
    // The two new records share the same second, so the order they were written in decides, and
    // the later one comes first.
    QCOMPARE(bills.mid(0, 2), (QStringList{second.billNo, first.billNo}));

    // One card's history; a record whose member or store is gone is still
    // in the whole history.
    const QuerySource mine = Recharge::CardHistory(QStringLiteral("1003"));
    QCOMPARE(mine.binds, QVariantList{QStringLiteral("1003")});
    QSqlQuery m = t.db.exec(mine.sql, mine.binds);
    int rows = 0;
    while (m.next()) {
        QCOMPARE(m.value(1).toString(), QStringLiteral("1003"));
        QCOMPARE(m.value(2).toString(), QStringLiteral("张伟"));
        ++rows;
    }
    // One record of card 1003 was on file before, plus the two new ones.
    QCOMPARE(rows, 3);
    // The card is bound as a value, so text with a quote and OR matches no card at all.
    QSqlQuery hostile = t.db.exec(mine.sql, {QStringLiteral("1003' OR '1'='1")});
    QVERIFY(!hostile.next());
    t.db.exec(QStringLiteral("DELETE FROM User_Info WHERE User_Card = '1003'"));
    t.db.exec(QStringLiteral("DELETE FROM SL_Store WHERE StoreID = 2"));
    QSqlQuery gone = t.db.exec(all.sql, all.binds);
    QVERIFY(gone.next());
    QCOMPARE(gone.value(0).toString(), second.billNo);
    // With the member and the store gone, the record is still first in the whole history; its card
    // and store columns are null and its amount is kept.
    QVERIFY(gone.value(1).isNull());
    QVERIFY(gone.value(7).isNull());
    QCOMPARE(gone.value(3).toDouble(), 7.0);
}

void TestRecharge::stores_data()
{
    QTest::addColumn<QString>("dianMian");
    QTest::addColumn<QStringList>("names");
    // dianMian "0" lists every shown store; a store id lists only that store, and only if it is
    // shown.
    QTest::newRow("every shown store") << "0" << QStringList{"总店", "二分店", "四分店"};
    QTest::newRow("own store") << "2" << QStringList{"二分店"};
    QTest::newRow("own store with blanks") << " 2 " << QStringList{"二分店"};
    // A store that exists but is hidden gives an empty list.
    QTest::newRow("own store not shown") << "3" << QStringList{};
    QTest::newRow("no such store") << "9" << QStringList{};
    // Text that is not a number gives an empty list, not every store.
    QTest::newRow("not a number") << "1 OR 1=1" << QStringList{};
}

void TestRecharge::stores()
{
    QFETCH(QString, dianMian);
    QFETCH(QStringList, names);
    TestDatabase t(TestDatabase::Content::Demo);
    // Adds a hidden store (StoreShow '0') and one whose StoreShow keeps the column's default; only
    // the second appears in the lists.
    t.db.exec(QStringLiteral("INSERT INTO SL_Store (StoreName, StoreShow) VALUES ('三分店', '0')"));
    t.db.exec(QStringLiteral("INSERT INTO SL_Store (StoreName) VALUES ('四分店')"));
    // ShownStores builds the select and its binds from the text; the first column holds the name
    // and the second the id.
    const QuerySource s = ShownStores(dianMian);
    QSqlQuery q = t.db.exec(s.sql, s.binds);
    QStringList got;
    QList<qint64> ids;
    while (q.next()) {
        got << q.value(0).toString();
        ids << q.value(1).toLongLong();
    }
    QCOMPARE(got, names);
    // Each name with its store's id (asked once the list is read: a server
    // connection runs one statement at a time).
    for (int i = 0; i < got.size(); ++i)
        QCOMPARE(ids[i], t.value(QStringLiteral("SELECT StoreID FROM SL_Store WHERE StoreName = ?"),
                                 {got[i]})
                             .toLongLong());
}

MEMBERPOS_TEST_GUILESS_MAIN(TestRecharge)
#include "tst_recharge.moc"
