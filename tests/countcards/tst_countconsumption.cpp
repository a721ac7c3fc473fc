/*
 * Tests the count consumption from its pure helpers up to concurrent writers. BillNo and
 * NextBillNo build a bill number from the date and a record count. ParseUses and CheckEntry turn
 * the window's texts into a count or a Refusal naming a message and a control to focus, and Scan
 * finds an item and the member's balance. Run writes a history row, a record and the lowered
 * balance all or nothing, or returns a refusal with nothing written. Each case builds a fresh Shop
 * and compares snapshots, and the --till mode of the same executable lets two processes consume
 * against one database.
 */
#include "countcards/ConsumptionFixture.h"
#include "countcards/CountConsumption.h"
#include "support/FaultInjection.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"

#include <QProcess>
#include <QSqlRecord>
#include <QThread>
#include <QtTest>

// The count consumption: its bill number, the count box, 扫码, the
// operation with its refusals and failing writes, two tills on one file,
// and the selects of the window and its picker. The fixture is described
// in ConsumptionFixture.h (林小雨 holds 3 uses of X01, 0 of X02, ...).
class TestCountConsumption : public QObject
{
    Q_OBJECT
private slots:
    void billNo_data();
    void billNo();
    void billNoCountsRecords();
    void datesNeverReadAlike();
    void billNoPassesOverStoredNumbers();
    void firstConsumptionTakesTheNumber();
    void parseUses_data();
    void parseUses();
    void checkEntry_data();
    void checkEntry();
    void scan_data();
    void scan();
    void consumes_data();
    void consumes();
    void refusalsWriteNothing_data();
    void refusalsWriteNothing();
    void lastUsesThenRefused();
    void moreThanLeftTwiceInARow();
    void failingWriteLeavesNothing_data();
    void failingWriteLeavesNothing();
    void twoConnectionsConsumeLastUse();
    void twoTillsAtOnce();
    void balances();
    void serviceList_data();
    void serviceList();
    void lists();
};

namespace
{

// A fresh database with the consumption fixture loaded; members are built in declaration order, so
// the database exists before the fixture fills it.
struct Shop {
    TestDatabase t;
    ConsumptionFixture f{t.db};
};

// A valid request with a fixed shop assistant, store, operator, bill number and memo, dated by the
// test clock; cases override single fields.
CountConsumptionRequest Request(Shop &s, qint64 member, const QString &code, int uses)
{
    CountConsumptionRequest r;
    r.memberId = member;
    r.serviceCode = code;
    r.uses = uses;
    r.daogouId = 2;
    r.storeId = 2;
    r.adminId = 1;
    // A non-empty bill number is carried as given, so Run stores it rather than taking the next
    // free number; cases that want a fresh number clear it.
    r.billNo = QStringLiteral("20243513");
    r.memo = QStringLiteral("备注");
    r.now = s.t.clock.now();
    return r;
}

// Rows of every table the fixture lists as touched, used to prove that a refusal or failure
// changed nothing.
QStringList Snapshot(Shop &s)
{
    return FaultInjection::Snapshot(s.t.db, ConsumptionFixture::Touched());
}

int Rows(Shop &s, const QString &table)
{
    // Row count of one whole table, with the table name joined into the statement.
    return s.t.value(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
}

// Column names read from the executed query's record, so a select that returns no rows still
// yields its titles.
QStringList Titles(Database &db, const QuerySource &source)
{
    QSqlQuery q = db.exec(source.sql, source.binds);
    QStringList names;
    for (int i = 0; i < q.record().count(); ++i)
        names << q.record().fieldName(i);
    return names;
}

// Every value of one column as a string, in the select's own order.
QStringList Column(Database &db, const QuerySource &source, int column)
{
    QSqlQuery q = db.exec(source.sql, source.binds);
    QStringList out;
    while (q.next())
        out << q.value(column).toString();
    return out;
}

// Each till makes this many attempts; two tills make 80 against the 50 uses twoTillsAtOnce gives
// them, so both run into refusals.
constexpr int TillAttempts = 40;
// The till's window is shown afresh after this many consumptions.
constexpr int ConsumptionsPerShowing = 5;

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

// One till (operator `adminId`): consumes one use of `code` for `member`
// again and again, as the window books them: the first consumption of a
// showing takes a bill number, the others of the showing carry it.
// Prints how many consumptions went through; exit code 0 unless a
// consumption failed for another reason than the uses running out.
int RunTill(const QString &database, qint64 member, const QString &code, qint64 startAt,
            int adminId)
{
    // Each till opens its own connection, so the two processes compete for the database as two
    // tills would.
    Database db(QStringLiteral("till"));
    db.open(TillTarget(database));
    // Both tills begin at the same moment and take turns with the lock.
    while (QDateTime::currentMSecsSinceEpoch() < startAt)
        QThread::msleep(1);
    // done counts only the consumptions that went through; the parent sums the two counts.
    int done = 0;
    QString billNo;
    try {
        for (int i = 0; i < TillAttempts; ++i) {
            // The short pause between attempts gives the other till a chance at the lock.
            QThread::msleep(2);
            // Every fifth attempt starts a new showing: clearing billNo makes the next Run take a
            // fresh number, so attempts 0, 5, 10 and so on each take one.
            if (i % ConsumptionsPerShowing == 0)
                billNo.clear();
            CountConsumptionRequest r;
            r.memberId = member;
            r.serviceCode = code;
            r.uses = 1;
            r.daogouId = 1;
            r.storeId = 1;
            r.adminId = adminId;
            r.billNo = billNo;
            // Each attempt is dated with the current time, since this process has no test clock.
            r.now = QDateTime::currentDateTime();
            const CountConsumptionResult result = CountConsumption(db).Run(r);
            // Running out of uses is the expected refusal once the other till has taken its share;
            // any other refusal ends the till with code 3.
            if (result.refusal) {
                if (result.refusal->message != CountConsumption::OverLimitMessage())
                    return 3;
                continue;
            }
            // Code 5 when a consumption took other than exactly one use or went below zero; before
            // 12 must give after 11.
            if (result.uses.after != result.uses.before - 1 || result.uses.after < 0)
                return 5;
            // Code 6 when a carried bill number came back changed; only the first consumption of a
            // showing may choose the number.
            if (!billNo.isEmpty() && result.billNo != billNo)
                return 6;
            billNo = result.billNo;
            ++done;
        }
    } catch (const DbError &e) {
        qWarning("database error: %s", qPrintable(e.text()));
        return 4;
    }
    // twoTillsAtOnce reads this count from stdout after the process ends.
    printf("%d\n", done);
    return 0;
}

} // namespace

void TestCountConsumption::billNo_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<qint64>("rows");
    QTest::addColumn<QString>("billNo");
    // The date as yyyyMMdd followed by rows + 1 without padding: 20240305 with 12 + 1 gives
    // 2024030513.
    QTest::newRow("12 records on 5 March 2024") << QDate(2024, 3, 5) << qint64(12) << "2024030513";
    // An empty table gives a count of 1: 202403051.
    QTest::newRow("none on file") << QDate(2024, 3, 5) << qint64(0) << "202403051";
    QTest::newRow("month and day of two digits") << QDate(2025, 1, 9) << qint64(8) << "202501099";
    // 99 rows give 100, so the suffix simply grows by a digit.
    QTest::newRow("as before on such days") << QDate(2024, 12, 31) << qint64(99) << "20241231100";
    // 99999 rows give 100000, appended whole: 20241001100000.
    QTest::newRow("no padding of the count")
        << QDate(2024, 10, 1) << qint64(99999) << "20241001100000";
}

void TestCountConsumption::billNo()
{
    QFETCH(QDate, date);
    QFETCH(qint64, rows);
    QFETCH(QString, billNo);
    QCOMPARE(CountConsumption::BillNo(date, rows), billNo);
}

void TestCountConsumption::billNoCountsRecords()
{
    Shop s;
    // On a fresh file the first number of 5 March 2024 ends in 1.
    QCOMPARE(CountConsumption::NextBillNo(s.t.db, s.t.clock.today()), QStringLiteral("202403051"));
    // Every record counts, whatever its day; history rows do not.
    for (int i = 0; i < 12; ++i)
        s.t.db.exec(QStringLiteral("INSERT INTO TblCardCountSale (FBillNo, FDate) "
                                   "VALUES ('x', '2023-01-01 08:00:00')"));
    // The history row must not raise the count: 12 records on file give 13.
    s.t.db.exec(QStringLiteral("INSERT INTO TblCardCountSaleHistory (FBillNo) VALUES ('x')"));
    QCOMPARE(CountConsumption::NextBillNo(s.t.db, s.t.clock.today()), QStringLiteral("2024030513"));
    // Request carries bill number 20243513, so no number is taken here, yet the new record raises
    // the count to 13 and the next number to 14.
    QVERIFY(!CountConsumption(s.t.db).Run(Request(s, s.f.lin, QStringLiteral("X01"), 1)).refusal);
    QCOMPARE(CountConsumption::NextBillNo(s.t.db, s.t.clock.today()), QStringLiteral("2024030514"));
}

void TestCountConsumption::datesNeverReadAlike()
{
    // 2026-1-21 and 2026-12-1 once both gave "2026121"; with as many
    // records on file the bills read alike. Booked on each day in turn, on
    // two files of equal count, the numbers differ.
    QStringList stored;
    // A fresh Shop for each day, so both files hold the same number of records when each books its
    // first consumption.
    for (const QDate day : {QDate(2026, 1, 21), QDate(2026, 12, 1)}) {
        Shop s;
        CountConsumptionRequest r = Request(s, s.f.lin, QStringLiteral("X04"), 1);
        // Clearing billNo makes Run draw the next number itself.
        r.billNo.clear();
        r.now = QDateTime(day, QTime(10, 0));
        const CountConsumptionResult done = CountConsumption(s.t.db).Run(r);
        QVERIFY(!done.refusal);
        // The stored bill number is read back and must equal what Run returned.
        stored << s.t.value(QStringLiteral("SELECT FBillNo FROM TblCardCountSale")).toString();
        QCOMPARE(done.billNo, stored.last());
    }
    // Two-digit month and day keep the dates apart: 20260121 and 20261201, each followed by 1.
    QCOMPARE(stored, (QStringList{"202601211", "202612011"}));
    // The same holds for any record count, not just for the empty file.
    for (qint64 rows : {0, 5, 11, 99})
        QVERIFY(CountConsumption::BillNo(QDate(2026, 1, 21), rows) !=
                CountConsumption::BillNo(QDate(2026, 12, 1), rows));
}

void TestCountConsumption::billNoPassesOverStoredNumbers()
{
    Shop s;
    // Inserts a record on the test day with the given number and returns its id, which is used to
    // delete the first one.
    const auto record = [&](const QString &billNo) {
        return s.t.db.insert(QStringLiteral("INSERT INTO TblCardCountSale (FBillNo, FDate) "
                                            "VALUES (?, '2024-03-05 08:00:00')"),
                             {billNo});
    };
    // Three records; the first is deleted: the count says the third's
    // number again.
    const qint64 first = record(QStringLiteral("202403051"));
    record(QStringLiteral("202403052"));
    record(QStringLiteral("202403053"));
    // Two rows remain after the delete, so the count proposes 202403053, which is stored;
    // NextBillNo moves on to 202403054.
    s.t.db.exec(QStringLiteral("DELETE FROM TblCardCountSale WHERE FID = ?"), {first});
    QCOMPARE(CountConsumption::NextBillNo(s.t.db, s.t.clock.today()), QStringLiteral("202403054"));
    // A line (a refund's) that carries the next number keeps it taken too.
    s.t.db.exec(QStringLiteral("INSERT INTO TblCardCountSaleHistory (FBillNo) VALUES (?)"),
                {QStringLiteral("202403054")});
    // History rows do not raise the count, but their numbers are still passed over: 054 is taken,
    // so the next is 055.
    QCOMPARE(CountConsumption::NextBillNo(s.t.db, s.t.clock.today()), QStringLiteral("202403055"));
    // The consumption writes the free number, and its records and the
    // ledger carry it.
    CountConsumptionRequest r = Request(s, s.f.lin, QStringLiteral("X01"), 1);
    r.billNo.clear();
    const CountConsumptionResult done = CountConsumption(s.t.db).Run(r);
    QVERIFY(!done.refusal);
    QCOMPARE(done.billNo, QStringLiteral("202403055"));
    // The free number appears once in the record table and once in the history table.
    for (const QString table : {"TblCardCountSale", "TblCardCountSaleHistory"})
        QCOMPARE(s.t.value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE FBillNo = ?").arg(table),
                           {done.billNo})
                     .toInt(),
                 1);
    // The member's newest ledger entry other than the 期初 kind carries the same bill number.
    QCOMPARE(s.t.value(QStringLiteral("SELECT FRecord FROM TblMemberLedger WHERE FUserID = ? "
                                      "AND FKind <> '期初' ORDER BY FID DESC LIMIT 1"),
                       {s.f.lin})
                 .toString(),
             done.billNo);
}

void TestCountConsumption::firstConsumptionTakesTheNumber()
{
    Shop s;
    // Two windows opened at once showed the same number; the first to
    // book takes it, the second the next one. Each keeps its own for the
    // rest of its showing.
    const QString shown = CountConsumption::NextBillNo(s.t.db, s.t.clock.today());
    // Both requests are built before either runs, like two windows opened together that show the
    // same next number.
    CountConsumptionRequest a = Request(s, s.f.lin, QStringLiteral("X04"), 1);
    CountConsumptionRequest b = Request(s, s.f.zhou2, QStringLiteral("X02"), 1);
    a.billNo.clear();
    b.billNo.clear();
    const CountConsumptionResult doneA = CountConsumption(s.t.db).Run(a);
    // B runs after A's record exists, so the count gives it the next number.
    const CountConsumptionResult doneB = CountConsumption(s.t.db).Run(b);
    QCOMPARE(doneA.billNo, shown);
    QCOMPARE(doneB.billNo, QStringLiteral("202403052"));
    a.billNo = doneA.billNo;
    // A second consumption in A's showing carries A's number, so one bill number now stands in two
    // records.
    QCOMPARE(CountConsumption(s.t.db).Run(a).billNo, shown);
    QCOMPARE(
        Column(s.t.db, {QStringLiteral("SELECT FBillNo FROM TblCardCountSale ORDER BY FID"), {}}, 0)
            .join(QLatin1Char(' ')),
        shown + QStringLiteral(" 202403052 ") + shown);
    // What the window is told is what was stored.
    QCOMPARE(doneA.serviceName, QStringLiteral("洗车"));
    // This member's X04 balance starts at 7 uses, so one use leaves 6.
    QCOMPARE(doneA.uses.after, 6);
    // The follow-up question is built from the result: bill number, item name, uses left, then the
    // question whether to go on.
    QCOMPARE(CountConsumption::QuestionAfterSale(doneA),
             QStringLiteral("结算成功！\n单据号：202403051\n计次项目：洗车\n可用次数：6\n\n"
                            "是否继续消费？"));
}

void TestCountConsumption::parseUses_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("uses"); // -1: refused
    QTest::addColumn<QString>("message");
    const QString empty = QStringLiteral("请录入当前消费次数!");
    const QString digits = QStringLiteral("当前消费次数只能为数字!");
    const QString tooLong = QStringLiteral("当前消费次数不能超过5位!");
    QTest::newRow("one") << "1" << 1 << "";
    QTest::newRow("zero") << "0" << 0 << "";
    // Leading zeros are accepted while no more than five characters remain: 00000 reads as 0.
    QTest::newRow("five zeros") << "00000" << 0 << "";
    // Blanks around the count are trimmed before the checks; blanks inside are refused below.
    QTest::newRow("blanks around") << " 12 " << 12 << "";
    QTest::newRow("five digits") << "99999" << 99999 << "";
    QTest::newRow("empty") << "" << -1 << empty;
    QTest::newRow("blanks") << "   " << -1 << empty;
    // Length is checked before the value, so six or more digits get the five-digit message rather
    // than being read as a number.
    QTest::newRow("six digits") << "123456" << -1 << tooLong;
    QTest::newRow("huge") << "99999999999999999999" << -1 << tooLong;
    // A sign is not a digit: both - and + get the digits message.
    QTest::newRow("minus") << "-1" << -1 << digits;
    QTest::newRow("lone minus") << "-" << -1 << digits;
    QTest::newRow("decimal") << "1.5" << -1 << digits;
    QTest::newRow("two points") << "1.2.3" << -1 << digits;
    QTest::newRow("letters") << "abc" << -1 << digits;
    QTest::newRow("exponent") << "1e3" << -1 << digits;
    QTest::newRow("plus") << "+2" << -1 << digits;
    QTest::newRow("quote") << "1'" << -1 << digits;
    QTest::newRow("percent") << "%" << -1 << digits;
    QTest::newRow("blank inside") << "1 2" << -1 << digits;
    // Only ASCII digits pass; a full-width digit is refused.
    QTest::newRow("full-width digit") << "１" << -1 << digits;
}

void TestCountConsumption::parseUses()
{
    QFETCH(QString, typed);
    QFETCH(int, uses);
    QFETCH(QString, message);
    const ParsedUses parsed = CountConsumption::ParseUses(typed);
    QCOMPARE(parsed.uses.has_value(), uses >= 0);
    QCOMPARE(parsed.refusal.has_value(), uses < 0);
    if (parsed.uses) {
        QCOMPARE(*parsed.uses, uses);
    } else {
        QCOMPARE(parsed.refusal->message, message);
        // Each count refusal in the table sends the focus back to the count box.
        QCOMPARE(parsed.refusal->focus, QStringLiteral("edtSaleCount"));
    }
}

void TestCountConsumption::checkEntry_data()
{
    QTest::addColumn<bool>("member");   // a member loaded
    QTest::addColumn<bool>("daogou");   // a shop assistant picked
    QTest::addColumn<bool>("store");    // a store picked
    QTest::addColumn<QString>("typed"); // the count box
    QTest::addColumn<int>("uses");      // -1: refused
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    const QString noMember = QStringLiteral("请先录入会员卡信息!");
    const QString noDaogou = QStringLiteral("请指定销售员!");
    const QString noStore = QStringLiteral("请指定门店!");
    // The checks run in window order (member, shop assistant, store, then the count), and the
    // first gap found wins, as the rows with several gaps show.
    QTest::newRow("no member") << false << true << true << "1" << -1 << noMember << "edtUserCard";
    QTest::newRow("no member comes first")
        << false << false << false << "" << -1 << noMember << "edtUserCard";
    QTest::newRow("no shop assistant")
        << true << false << true << "1" << -1 << noDaogou << "cbSalePerson";
    QTest::newRow("no shop assistant before the store")
        << true << false << false << "1" << -1 << noDaogou << "cbSalePerson";
    QTest::newRow("no store") << true << true << false << "1" << -1 << noStore << "cbStore";
    QTest::newRow("no store before the count")
        << true << true << false << "" << -1 << noStore << "cbStore";
    QTest::newRow("count empty") << true << true << true << " " << -1 << "请录入当前消费次数!"
                                 << "edtSaleCount";
    QTest::newRow("count pasted") << true << true << true << "1a" << -1 << "当前消费次数只能为数字!"
                                  << "edtSaleCount";
    QTest::newRow("count") << true << true << true << " 2 " << 2 << ""
                           << "";
    // Zero passes the entry check; booking zero uses is left to Run.
    QTest::newRow("zero is a count") << true << true << true << "0" << 0 << ""
                                     << "";
}

void TestCountConsumption::checkEntry()
{
    QFETCH(bool, member);
    QFETCH(bool, daogou);
    QFETCH(bool, store);
    QFETCH(QString, typed);
    QFETCH(int, uses);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    CountConsumptionTexts entry;
    // memberId 0 means no member is loaded; any nonzero id will do, since CheckEntry is given no
    // database.
    entry.memberId = member ? 1 : 0;
    // Leaving daogouId or storeId unset is what these rows mean by nothing picked.
    if (daogou)
        entry.daogouId = 2;
    if (store)
        entry.storeId = 2;
    entry.uses = typed;
    const ParsedUses read = CountConsumption::CheckEntry(entry);
    QCOMPARE(read.uses.has_value(), uses >= 0);
    QCOMPARE(read.refusal.has_value(), uses < 0);
    if (read.uses) {
        QCOMPARE(*read.uses, uses);
    } else {
        QCOMPARE(read.refusal->message, message);
        QCOMPARE(read.refusal->focus, focus);
    }
}

void TestCountConsumption::scan_data()
{
    QTest::addColumn<QString>("member"); // card
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name"); // the item found; empty: refused
    QTest::addColumn<int>("left");
    QTest::addColumn<QString>("message");
    const QString unknown =
        QStringLiteral("录入的服务项目代码不存在,请查看服务项目定义屏幕中是否定义了该服务项目!");
    // A member with no balance of the item and a member whose namesake holds it get the same
    // no-balance message.
    const QString none = CountConsumption::NoBalanceMessage();
    const QString empty = QStringLiteral("服务项目代码不能为空,请先录入服务项目代码!");
    QTest::newRow("code") << "2001"
                          << "X01"
                          << "洗车" << 3 << "";
    QTest::newRow("blanks around") << "2001"
                                   << "  X04 "
                                   << "洗车" << 7 << "";
    // A balance with no uses left is still found; the refusal comes only when consuming.
    QTest::newRow("none left is still a balance") << "2001"
                                                  << "X02"
                                                  << "按摩" << 0 << "";
    // An item left out of the picker still scans, so a code typed by hand reaches it.
    QTest::newRow("hidden item") << "2001"
                                 << "X03"
                                 << "理发" << 5 << "";
    // Codes are matched exactly, so a stored code holding % and _ is found as typed, while X%
    // below acts as no wildcard.
    QTest::newRow("wildcards as stored") << "2001"
                                         << "P%_1"
                                         << "五折’套餐" << 2 << "";
    QTest::newRow("empty") << "2001"
                           << ""
                           << "" << 0 << empty;
    QTest::newRow("blanks") << "2001"
                            << "   "
                            << "" << 0 << empty;
    QTest::newRow("unknown") << "2001"
                             << "X99"
                             << "" << 0 << unknown;
    // There is no prefix matching: X0 is refused, though three codes begin with it.
    QTest::newRow("part of a code") << "2001"
                                    << "X0"
                                    << "" << 0 << unknown;
    QTest::newRow("wildcard") << "2001"
                              << "X%"
                              << "" << 0 << unknown;
    QTest::newRow("quote") << "2001"
                           << "X01' OR '1'='1"
                           << "" << 0 << unknown;
    // Only the code is searched, never the name.
    QTest::newRow("by name") << "2001"
                             << "洗车"
                             << "" << 0 << unknown;
    QTest::newRow("no balance of this member") << "2004"
                                               << "X01"
                                               << "" << 0 << none;
    // 2003 shares a name with the member who holds X01; Scan goes by member id, so this member has
    // no balance.
    QTest::newRow("only the namesake holds it") << "2003"
                                                << "X01"
                                                << "" << 0 << none;
}

void TestCountConsumption::scan()
{
    QFETCH(QString, member);
    QFETCH(QString, typed);
    QFETCH(QString, name);
    QFETCH(int, left);
    QFETCH(QString, message);
    Shop s;
    // Scan takes a member id, so the card is resolved to one first.
    const qint64 id =
        s.t.value(QStringLiteral("SELECT User_ID FROM User_Info WHERE User_Card = ?"), {member})
            .toLongLong();
    const ServiceScan scan = CountConsumption::Scan(s.t.db, id, typed);
    QCOMPARE(scan.refusal.has_value(), name.isEmpty());
    if (scan.refusal) {
        QCOMPARE(scan.refusal->message, message);
        QCOMPARE(scan.refusal->focus, QStringLiteral("edtServiceCard"));
        return;
    }
    QCOMPARE(scan.item.name, name);
    // The stored code comes back, which equals the typed one after trimming.
    QCOMPARE(scan.item.code, typed.trimmed());
    QCOMPARE(scan.balance.enabledCount, left);
    // Every balance scanned for card 2001 carries 6 points in the fixture.
    QCOMPARE(scan.balance.points, 6);
    QCOMPARE(ConsumptionFixture::left(s.t.db, id, scan.item.id), left);
}

void TestCountConsumption::consumes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("uses");
    QTest::addColumn<int>("before");
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QString>("stored"); // the memo as stored
    // Consuming all three leaves zero and is allowed; the memo is stored trimmed.
    QTest::newRow("all three left") << "X01" << 3 << 3 << "  好的 "
                                    << "好的";
    QTest::newRow("one of seven") << "X04" << 1 << 7 << ""
                                  << "";
    // Zero uses are booked as a record even with none left, and no count changes.
    QTest::newRow("zero uses") << "X01" << 0 << 3 << "试用"
                               << "试用";
    QTest::newRow("zero of none left") << "X02" << 0 << 0 << ""
                                       << "";
    // ASCII quotes in the memo are stored as ’, while the rest, semicolons and dashes included,
    // stays as typed; blanks around the code are trimmed before lookup.
    QTest::newRow("quotes in the memo") << " X01 " << 2 << 3 << "O'Neil's; DROP TABLE x;--"
                                        << "O’Neil’s; DROP TABLE x;--";
    QTest::newRow("wildcards in the code") << "P%_1" << 2 << 2 << "%_"
                                           << "%_";
}

void TestCountConsumption::consumes()
{
    QFETCH(QString, code);
    QFETCH(int, uses);
    QFETCH(int, before);
    QFETCH(QString, memo);
    QFETCH(QString, stored);
    Shop s;
    // The item's id and the id of member lin's balance for it, looked up on their own so that
    // Run's choice can be compared.
    const qint64 item =
        s.t.value(QStringLiteral("SELECT FID FROM TblServiceInfo WHERE FServiceCard = ?"),
                  {code.trimmed()})
            .toLongLong();
    const qint64 balanceId =
        s.t.value(QStringLiteral("SELECT FID FROM TblAddCardCount WHERE FUserID = ? AND "
                                 "FServiceID = ?"),
                  {s.f.lin, item})
            .toLongLong();
    // Everything but this balance stays as it is: the other member's and
    // the namesake item's balances, the member row.
    const QStringList others = {
        QStringLiteral("SELECT * FROM TblAddCardCount WHERE FID <> %1 ORDER BY FID").arg(balanceId),
        QStringLiteral("SELECT * FROM User_Info ORDER BY User_ID")};
    // Snapshot of every other balance and of all members, so any write outside this one balance
    // shows up as a difference.
    const QStringList othersBefore = FaultInjection::Snapshot(s.t.db, others);

    CountConsumptionRequest request = Request(s, s.f.lin, code, uses);
    request.memo = memo;
    // Operator 7 differs from Request's default, so the stored FAdminID must come from the
    // request.
    request.adminId = 7;
    const CountConsumptionResult r = CountConsumption(s.t.db).Run(request);
    QVERIFY(!r.refusal);
    QCOMPARE(r.uses.before, before);
    QCOMPARE(r.uses.after, before - uses);
    QCOMPARE(r.balanceId, balanceId);
    QCOMPARE(r.serviceId, item);
    // What the notices announce: this member's count-card uses.
    QCOMPARE(r.id, r.saleId);
    QCOMPARE(r.memberId, s.f.lin);
    QCOMPARE(r.touched, Touches(Touch::CountCards));
    QCOMPARE(ConsumptionFixture::left(s.t.db, s.f.lin, item), before - uses);
    // FCount of the balance row stays at its fixture value of 10 whatever was consumed; only the
    // uses left go down.
    QCOMPARE(
        s.t.value(QStringLiteral("SELECT FCount FROM TblAddCardCount WHERE FID = ?"), {balanceId})
            .toInt(),
        10);
    QCOMPARE(FaultInjection::Snapshot(s.t.db, others), othersBefore);

    // The history row and the record carry the same values.
    for (const auto &[table, id] :
         {std::pair{QStringLiteral("TblCardCountSaleHistory"), r.historyId},
          std::pair{QStringLiteral("TblCardCountSale"), r.saleId}}) {
        // Each table gains exactly one row for the consumption.
        QCOMPARE(Rows(s, table), 1);
        QSqlQuery q = s.t.db.exec(QStringLiteral("SELECT FBillNo, FUserID, FServiceID, FCount, "
                                                 "FDaoGouID, FStoreID, FAdminID, FDate, FMemo "
                                                 "FROM %1 WHERE FID = ?")
                                      .arg(table),
                                  {id});
        QVERIFY2(q.next(), qPrintable(table));
        QCOMPARE(q.value(0).toString(), QStringLiteral("20243513"));
        QCOMPARE(q.value(1).toLongLong(), s.f.lin);
        QCOMPARE(q.value(2).toLongLong(), item);
        QCOMPARE(q.value(3).toInt(), uses);
        QCOMPARE(q.value(4).toInt(), 2);
        QCOMPARE(q.value(5).toInt(), 2);
        QCOMPARE(q.value(6).toInt(), 7);
        // The date is the test clock's moment, written as yyyy-MM-dd HH:mm:ss.
        QCOMPARE(q.value(7).toString(), QStringLiteral("2024-03-05 09:07:02"));
        QCOMPARE(q.value(8).toString(), stored);
    }
    QCOMPARE(s.t.value(QStringLiteral("SELECT FScore FROM TblCardCountSaleHistory")).toInt(), 0);
}

void TestCountConsumption::refusalsWriteNothing_data()
{
    QTest::addColumn<QString>("setup"); // what happens after 扫码, before confirming
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("count"); // the count box as typed
    QTest::addColumn<int>("daogou");
    QTest::addColumn<int>("store");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    const QString none;
    const QString over = CountConsumption::OverLimitMessage();
    const QString noBalance = CountConsumption::NoBalanceMessage();
    const QString badCode = QStringLiteral("录入的服务项目代码不正确,请核对录入!");
    const QString gone = QStringLiteral("该会员已不存在（可能已被删除），不能消费！");
    // 4 of 3 left and 1 of 0 left are refused, with the focus on the count box.
    QTest::newRow("more than left") << none << "2001"
                                    << "X01"
                                    << "4" << 1 << 1 << over << "edtSaleCount";
    QTest::newRow("one of none left") << none << "2001"
                                      << "X02"
                                      << "1" << 1 << 1 << over << "edtSaleCount";
    // The setup stands for another till lowering the balance to 1 between this window's scan and
    // its confirmation.
    QTest::newRow("lowered by another till meanwhile")
        << "UPDATE TblAddCardCount SET FEnabledCount = 1 WHERE FUserID = 1 AND FServiceID = 1"
        << "2001"
        << "X01"
        << "2" << 1 << 1 << over << "edtSaleCount";
    QTest::newRow("no balance of this member") << none << "2004"
                                               << "X01"
                                               << "1" << 1 << 1 << noBalance << "edtServiceCard";
    QTest::newRow("only the namesake holds it") << none << "2003"
                                                << "X01"
                                                << "1" << 1 << 1 << noBalance << "edtServiceCard";
    // The balance vanished after the scan: Run answers with the no-balance refusal rather than
    // failing.
    QTest::newRow("balance removed meanwhile")
        << "DELETE FROM TblAddCardCount WHERE FUserID = 1 AND FServiceID = 1"
        << "2001"
        << "X01"
        << "1" << 1 << 1 << noBalance << "edtServiceCard";
    // Run refuses unknown, empty, quoted and wildcard codes with one message, which differs from
    // Scan's messages for the same inputs.
    QTest::newRow("unknown code") << none << "2001"
                                  << "X99"
                                  << "1" << 1 << 1 << badCode << "edtServiceCard";
    QTest::newRow("empty code") << none << "2001"
                                << ""
                                << "1" << 1 << 1 << badCode << "edtServiceCard";
    QTest::newRow("code with quote") << none << "2001"
                                     << "X01' OR '1'='1"
                                     << "1" << 1 << 1 << badCode << "edtServiceCard";
    QTest::newRow("code as wildcard") << none << "2001"
                                      << "X%"
                                      << "1" << 1 << 1 << badCode << "edtServiceCard";
    QTest::newRow("empty count") << none << "2001"
                                 << "X01"
                                 << "" << 1 << 1 << "请录入当前消费次数!"
                                 << "edtSaleCount";
    QTest::newRow("count pasted with letters") << none << "2001"
                                               << "X01"
                                               << "1a" << 1 << 1 << "当前消费次数只能为数字!"
                                               << "edtSaleCount";
    // A member, shop assistant or store deleted after the window loaded it is refused, with the
    // focus on the control to choose again.
    QTest::newRow("member deleted meanwhile") << "DELETE FROM User_Info WHERE User_Card = '2001'"
                                              << "2001"
                                              << "X01"
                                              << "1" << 1 << 1 << gone << "edtUserCard";
    QTest::newRow("shop assistant deleted meanwhile")
        << "DELETE FROM SL_DaoGou WHERE DaoGouID = 1"
        << "2001"
        << "X01"
        << "1" << 1 << 1 << "所选销售员已不存在，请重新选择销售员！"
        << "cbSalePerson";
    // Store 2 here, the one the setup deletes; the other rows pick store 1.
    QTest::newRow("store deleted meanwhile")
        << "DELETE FROM SL_Store WHERE StoreID = 2"
        << "2001"
        << "X01"
        << "1" << 1 << 2 << "所选门店已不存在，请重新选择门店！"
        << "cbStore";
}

void TestCountConsumption::refusalsWriteNothing()
{
    QFETCH(QString, setup);
    QFETCH(QString, card);
    QFETCH(QString, code);
    QFETCH(QString, count);
    QFETCH(int, daogou);
    QFETCH(int, store);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    Shop s;
    // The window loaded the member before anything happened meanwhile.
    const qint64 member =
        s.t.value(QStringLiteral("SELECT User_ID FROM User_Info WHERE User_Card = ?"), {card})
            .toLongLong();
    // The setup runs after the member id was read, so a deleted member's id still reaches Run, as
    // it would from a window that loaded the member earlier.
    if (!setup.isEmpty())
        s.t.db.exec(setup);
    // The snapshot is taken after the setup, so it compares only what the checks or Run might
    // write.
    const QStringList before = Snapshot(s);

    // As the window does it: its entries read first, then the operation.
    CountConsumptionTexts entry;
    entry.memberId = member;
    entry.daogouId = daogou;
    entry.storeId = store;
    entry.uses = count;
    std::optional<Refusal> refusal;
    // Entry checks come first, as in the window; only texts that pass them reach Run.
    const ParsedUses parsed = CountConsumption::CheckEntry(entry);
    CountConsumptionResult r;
    if (parsed.refusal) {
        refusal = parsed.refusal;
    } else {
        // The parsed count, not the typed text, goes into the request, with the row's shop
        // assistant and store.
        CountConsumptionRequest request = Request(s, member, code, *parsed.uses);
        request.daogouId = daogou;
        request.storeId = store;
        r = CountConsumption(s.t.db).Run(request);
        refusal = r.refusal;
        // Check says the same before any transaction.
        const std::optional<Refusal> checked = CountConsumption(s.t.db).Check(request);
        QVERIFY(checked);
        QCOMPARE(checked->message, refusal->message);
        QCOMPARE(checked->focus, refusal->focus);
    }
    QVERIFY(refusal);
    QCOMPARE(refusal->message, message);
    QCOMPARE(refusal->focus, focus);
    // A refusal leaves the result ids at 0 and touched empty, so nothing is reported as changed.
    QCOMPARE(r.historyId, 0);
    QCOMPARE(r.saleId, 0);
    QCOMPARE(r.touched, Touches());
    QCOMPARE(Snapshot(s), before);
}

void TestCountConsumption::lastUsesThenRefused()
{
    Shop s;
    // 3 left: consuming 4 is refused, consuming 3 leaves 0, and then even
    // one more is refused.
    CountConsumption op(s.t.db);
    const CountConsumptionResult four = op.Run(Request(s, s.f.lin, QStringLiteral("X01"), 4));
    QVERIFY(four.refusal);
    QCOMPARE(four.refusal->message, CountConsumption::OverLimitMessage());
    // All three uses at once are allowed: before 3, after 0.
    const CountConsumptionResult three = op.Run(Request(s, s.f.lin, QStringLiteral("X01"), 3));
    QVERIFY(!three.refusal);
    QCOMPARE(three.uses.before, 3);
    QCOMPARE(three.uses.after, 0);
    QCOMPARE(ConsumptionFixture::left(s.t.db, s.f.lin, s.f.wash), 0);
    const QStringList after = Snapshot(s);
    // Once at zero, even 1 is over the limit, and the tables stay as they were after the last
    // consumption.
    const CountConsumptionResult more = op.Run(Request(s, s.f.lin, QStringLiteral("X01"), 1));
    QVERIFY(more.refusal);
    QCOMPARE(more.refusal->message, CountConsumption::OverLimitMessage());
    QCOMPARE(Snapshot(s), after);
    // Zero uses of none left still go through; no remark is stored as ''.
    CountConsumptionRequest zero = Request(s, s.f.lin, QStringLiteral("X01"), 0);
    // A null memo is written as an empty string, not NULL, as the QVariant comparison shows.
    zero.memo = QString();
    QVERIFY(!op.Run(zero).refusal);
    QCOMPARE(s.t.value(QStringLiteral("SELECT FMemo FROM TblCardCountSale ORDER BY FID DESC")),
             QVariant(QStringLiteral("")));
    QCOMPARE(ConsumptionFixture::left(s.t.db, s.f.lin, s.f.wash), 0);
    // Two records: the three uses and the zero-use one; neither refusal added any.
    QCOMPARE(Rows(s, QStringLiteral("TblCardCountSale")), 2);
}

void TestCountConsumption::moreThanLeftTwiceInARow()
{
    Shop s;
    // The window showed 3 left; the same request of 2 arrives twice (a
    // double click): the first goes through, the second would take the
    // uses below zero and is refused.
    const CountConsumptionRequest request = Request(s, s.f.lin, QStringLiteral("X01"), 2);
    // The same request object is run twice, as a repeated click would resend it.
    const CountConsumptionResult first = CountConsumption(s.t.db).Run(request);
    QVERIFY(!first.refusal);
    QCOMPARE(first.uses.after, 1);
    const QStringList between = Snapshot(s);
    // The second run sees 1 left, less than 2, and is refused without writing.
    const CountConsumptionResult second = CountConsumption(s.t.db).Run(request);
    QVERIFY(second.refusal);
    QCOMPARE(second.refusal->message, CountConsumption::OverLimitMessage());
    QCOMPARE(second.refusal->focus, QStringLiteral("edtSaleCount"));
    QCOMPARE(Snapshot(s), between);
    QCOMPARE(ConsumptionFixture::left(s.t.db, s.f.lin, s.f.wash), 1);
    QCOMPARE(Rows(s, QStringLiteral("TblCardCountSaleHistory")), 1);
    QCOMPARE(Rows(s, QStringLiteral("TblCardCountSale")), 1);
}

void TestCountConsumption::failingWriteLeavesNothing_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("message");
    // Each row arms a trigger on one of the three writes; the error text must begin with that
    // write's own message.
    QTest::newRow("history row") << "BEFORE INSERT ON TblCardCountSaleHistory"
                                 << "更新计次消费历史记录时异常,错误SQL如下：";
    QTest::newRow("consumption record") << "BEFORE INSERT ON TblCardCountSale"
                                        << "添加消费记录时异常, 错误SQL如下:";
    QTest::newRow("balance") << "BEFORE UPDATE ON TblAddCardCount"
                             << "更新计次记录时异常,错误SQL如下:";
}

void TestCountConsumption::failingWriteLeavesNothing()
{
    QFETCH(QString, trigger);
    QFETCH(QString, message);
    Shop s;
    const CountConsumptionRequest request = Request(s, s.f.lin, QStringLiteral("X01"), 2);
    const QStringList before = Snapshot(s);
    // Arm makes the given trigger fail; Disarm follows before any check, so a failing check cannot
    // leave the trigger armed.
    FaultInjection::Arm(s.t.db, trigger);
    QString error;
    try {
        // When Run throws DbError, error holds its text; if nothing is thrown, error stays empty
        // and the startsWith check fails.
        CountConsumption(s.t.db).Run(request);
    } catch (const DbError &e) {
        error = e.text();
    }
    FaultInjection::Disarm(s.t.db);
    // The failing write names itself, followed by the database's reason.
    QVERIFY2(error.startsWith(message), qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("injected fault")), qPrintable(error));
    // Whichever write fails, the earlier ones are undone: the snapshot matches the start.
    QCOMPARE(Snapshot(s), before);

    // Without the fault the same consumption goes through.
    const CountConsumptionResult r = CountConsumption(s.t.db).Run(request);
    // The same request then goes through: 3 uses minus 2 leaves 1.
    QVERIFY(!r.refusal);
    QCOMPARE(r.uses.after, 1);
}

void TestCountConsumption::twoConnectionsConsumeLastUse()
{
    Shop s;
    // A second connection, opened on the test's own target, stands for another till on the same
    // database.
    Database other(QStringLiteral("other-till"));
    other.open(s.t.target());
    // Both tills scanned 2002's X01 and show its one use left.
    QCOMPARE(CountConsumption::Scan(s.t.db, s.f.zhou1, QStringLiteral("X01")).balance.enabledCount,
             1);
    QCOMPARE(CountConsumption::Scan(other, s.f.zhou1, QStringLiteral("X01")).balance.enabledCount,
             1);

    // While the other till holds the write lock this one waits, then gives up
    // with nothing written.
    const QStringList before = Snapshot(s);
    {
        // The wait is cut to 50 ms, as lock_timeout on the server or as the busy timeout on a
        // file, so Run throws soon instead of waiting.
        Transaction held(other);
        if (s.t.onServer())
            s.t.db.exec(QStringLiteral("SET lock_timeout = 50"));
        else
            s.t.db.setBusyTimeout(50);
        QVERIFY_THROWS_EXCEPTION(
            DbError, CountConsumption(s.t.db).Run(Request(s, s.f.zhou1, QStringLiteral("X01"), 1)));
        // The holding transaction commits having written nothing, so the snapshot still matches.
        held.commit();
    }
    QCOMPARE(Snapshot(s), before);

    // Both confirm: exactly one consumption goes through.
    const CountConsumptionResult a =
        CountConsumption(other).Run(Request(s, s.f.zhou1, QStringLiteral("X01"), 1));
    // The run on the other connection came first and took the single use; this one finds 0 left
    // and is refused.
    const CountConsumptionResult b =
        CountConsumption(s.t.db).Run(Request(s, s.f.zhou1, QStringLiteral("X01"), 1));
    QVERIFY(!a.refusal);
    QVERIFY(b.refusal);
    QCOMPARE(b.refusal->message, CountConsumption::OverLimitMessage());
    QCOMPARE(ConsumptionFixture::left(s.t.db, s.f.zhou1, s.f.wash), 0);
    QCOMPARE(Rows(s, QStringLiteral("TblCardCountSaleHistory")), 1);
    QCOMPARE(Rows(s, QStringLiteral("TblCardCountSale")), 1);
}

void TestCountConsumption::twoTillsAtOnce()
{
    Shop s;
    // 50 uses left; two tills each try to take one use 40 times, at the
    // same time.
    s.t.db.exec(QStringLiteral("UPDATE TblAddCardCount SET FEnabledCount = 50 WHERE FUserID = ? "
                               "AND FServiceID = ?"),
                {s.f.lin, s.f.wash2});
    // Member lin's X04 balance was raised to 50 uses above; both tills wait until 1.5 s from now,
    // which gives both processes time to start and open the database.
    const QString startAt = QString::number(QDateTime::currentMSecsSinceEpoch() + 1500);
    QProcess a, b;
    int adminId = 0;
    // Each till runs this same executable with --till and gets operator 1 or 2, so every bill can
    // be traced to its till.
    for (QProcess *p : {&a, &b}) {
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->setReadChannel(QProcess::StandardOutput);
        // The arguments follow RunTests' order: database, member, code, start time, operator.
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--till"), TillArgument(s.t), QString::number(s.f.lin),
                  QStringLiteral("X04"), startAt, QString::number(++adminId)});
    }
    // Up to two minutes each; exit code 0 means no refusal other than running out, no wrong count
    // and no database error.
    QVERIFY(a.waitForFinished(120000));
    QVERIFY(b.waitForFinished(120000));
    QCOMPARE(a.exitCode(), 0);
    QCOMPARE(b.exitCode(), 0);
    // Each till's stdout holds only its printed count.
    const int doneA = a.readAllStandardOutput().trimmed().toInt();
    const int doneB = b.readAllStandardOutput().trimmed().toInt();
    // Every use was taken exactly once, never one more.
    QCOMPARE(doneA + doneB, 50);
    // Though 80 attempts were made, the sum checked above is exactly the 50 uses, and none is
    // left.
    QCOMPARE(ConsumptionFixture::left(s.t.db, s.f.lin, s.f.wash2), 0);
    QCOMPARE(s.t.value(QStringLiteral("SELECT COUNT(*) FROM TblCardCountSaleHistory WHERE "
                                      "FServiceID = ?"),
                       {s.f.wash2})
                 .toInt(),
             50);
    QCOMPARE(Rows(s, QStringLiteral("TblCardCountSale")), 50);
    // Each bill is one showing of one till's window: never a number both
    // tills wrote, never more consumptions than a showing books.
    QSqlQuery bills = s.t.db.exec(
        QStringLiteral("SELECT FBillNo, COUNT(DISTINCT FAdminID), COUNT(*) FROM TblCardCountSale "
                       "GROUP BY FBillNo"));
    // Grouped by bill number, each bill must have one operator and no more than five records.
    int showings = 0;
    while (bills.next()) {
        ++showings;
        QVERIFY2(bills.value(1).toInt() == 1, qPrintable(bills.value(0).toString()));
        QVERIFY(bills.value(2).toInt() <= ConsumptionsPerShowing);
    }
    // 50 consumptions at no more than 5 per bill need at least 10 bills.
    QVERIFY(showings >= 50 / ConsumptionsPerShowing);
    // Every history row must have a record with the same bill number and operator.
    QCOMPARE(s.t.value(QStringLiteral("SELECT COUNT(*) FROM TblCardCountSaleHistory h WHERE NOT "
                                      "EXISTS (SELECT 1 FROM TblCardCountSale s WHERE s.FBillNo = "
                                      "h.FBillNo AND s.FAdminID = h.FAdminID)"))
                 .toInt(),
             0);
}

void TestCountConsumption::balances()
{
    Shop s;
    // The titles of the balance grid, with the two hidden id columns last; the empty select must
    // have the same titles and no rows.
    const QStringList titles = {"会员名称", "计次项目", "可用次数",  "总次数",
                                "交费金额", "交费日期", "积分",      "充次前次数",
                                "备注",     "FUserID",  "FServiceID"};
    QCOMPARE(Titles(s.t.db, CountConsumption::Balances(s.f.lin)), titles);
    QCOMPARE(Titles(s.t.db, CountConsumption::EmptyBalances()), titles);
    QVERIFY(Column(s.t.db, CountConsumption::EmptyBalances(), 0).isEmpty());
    // Every balance of the member, hidden items and none left included.
    const QuerySource mine = CountConsumption::Balances(s.f.lin);
    // Member lin's five balances in select order, the hidden item and the one with 0 left
    // included.
    QCOMPARE(Column(s.t.db, mine, 1), (QStringList{"洗车", "按摩", "理发", "洗车", "五折’套餐"}));
    QCOMPARE(Column(s.t.db, mine, 2), (QStringList{"3", "0", "5", "7", "2"}));
    QCOMPARE(Column(s.t.db, mine, 10),
             (QStringList{QString::number(s.f.wash), QString::number(s.f.massage),
                          QString::number(s.f.haircut), QString::number(s.f.wash2),
                          QString::number(s.f.odd)}));
    const QStringList owners = Column(s.t.db, mine, 9);
    // Column 9 holds the owner; every row must be member lin's.
    QCOMPARE(owners.count(QString::number(s.f.lin)), owners.size());
    // Two members of one name: each sees only his own.
    QCOMPARE(Column(s.t.db, CountConsumption::Balances(s.f.zhou1), 1), QStringList{"洗车"});
    QCOMPARE(Column(s.t.db, CountConsumption::Balances(s.f.zhou2), 1), QStringList{"按摩"});
    QVERIFY(Column(s.t.db, CountConsumption::Balances(s.f.li), 0).isEmpty());
}

void TestCountConsumption::serviceList_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("codes");
    // Every code the picker lists for card 2001, in its order.
    const QStringList all = {"X01", "X02", "X04", "P%_1"};
    QTest::newRow("all shown balances") << "2001"
                                        << ""
                                        << "" << all;
    // Filters are trimmed; blanks alone filter nothing.
    QTest::newRow("blanks are no filter") << "2001"
                                          << "  "
                                          << " " << all;
    QTest::newRow("part of the code") << "2001"
                                      << "X0"
                                      << "" << QStringList{"X01", "X02", "X04"};
    // Filters match as substrings with % and _ taken literally, so each finds only the code that
    // holds it.
    QTest::newRow("percent as itself") << "2001"
                                       << "%"
                                       << "" << QStringList{"P%_1"};
    QTest::newRow("underscore as itself") << "2001"
                                          << "_"
                                          << "" << QStringList{"P%_1"};
    // A backslash is taken literally too and matches no code.
    QTest::newRow("backslash") << "2001"
                               << "\\"
                               << "" << QStringList{};
    QTest::newRow("part of the name") << "2001"
                                      << ""
                                      << "洗" << QStringList{"X01", "X04"};
    QTest::newRow("both") << "2001"
                          << "X"
                          << "按" << QStringList{"X02"};
    // A typed ' finds the name stored with ’.
    QTest::newRow("quote finds the stored quote") << "2001"
                                                  << ""
                                                  << "'" << QStringList{"P%_1"};
    QTest::newRow("stored quote typed") << "2001"
                                        << ""
                                        << "折’套" << QStringList{"P%_1"};
    QTest::newRow("injection") << "2001"
                               << "' OR '1'='1"
                               << "" << QStringList{};
    // The picker leaves out hidden items even when their code is typed exactly, though Scan still
    // finds them.
    QTest::newRow("hidden item is not listed") << "2001"
                                               << "X03"
                                               << "" << QStringList{};
    QTest::newRow("the namesake's own") << "2003"
                                        << ""
                                        << "" << QStringList{"X02"};
    QTest::newRow("no balances") << "2004"
                                 << ""
                                 << "" << QStringList{};
    // An empty card resolves to member 0, which lists nothing.
    QTest::newRow("no member") << ""
                               << ""
                               << "" << QStringList{};
}

void TestCountConsumption::serviceList()
{
    QFETCH(QString, card);
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QStringList, codes);
    Shop s;
    // scalar is given the default 0, so the no-member row asks for member 0.
    const qint64 member =
        s.t.db
            .scalar(QStringLiteral("SELECT User_ID FROM User_Info WHERE User_Card = ?"), {card}, 0)
            .toLongLong();
    const QuerySource source = CountConsumption::ServiceList(s.t.db, member, code, name);
    // Five columns, 序号 first and the hidden FServiceID last, which the loop below relies on.
    QCOMPARE(Titles(s.t.db, source),
             (QStringList{"序号", "计次项目代码", "计次项目名称", "备注", "FServiceID"}));
    QCOMPARE(Column(s.t.db, source, 1), codes);
    // 序号 is the balance row's id; the hidden column the item's.
    QSqlQuery q = s.t.db.exec(source.sql, source.binds);
    // For every row, the balance id in column 0 must lead to the item id in column 4, and that
    // item's code must equal column 1.
    while (q.next()) {
        QCOMPARE(s.t.value(QStringLiteral("SELECT FServiceID FROM TblAddCardCount WHERE FID = ?"),
                           {q.value(0)})
                     .toLongLong(),
                 q.value(4).toLongLong());
        QCOMPARE(s.t.value(QStringLiteral("SELECT FServiceCard FROM TblServiceInfo WHERE FID = ?"),
                           {q.value(4)})
                     .toString(),
                 q.value(1).toString());
    }
}

void TestCountConsumption::lists()
{
    Shop s;
    // Every shop assistant and store, shown or not, as (name, id).
    s.t.db.exec(QStringLiteral("UPDATE SL_DaoGou SET DaoGouShow = '0' WHERE DaoGouID = 2"));
    // Setting the show flag to '0' for id 2 in both tables must not drop them from either list.
    s.t.db.exec(QStringLiteral("UPDATE SL_Store SET StoreShow = '0' WHERE StoreID = 2"));
    // Column 0 holds the name and column 1 the id, in id order.
    QCOMPARE(Column(s.t.db, CountConsumption::SalePersons(), 0), (QStringList{"小王", "小李"}));
    QCOMPARE(Column(s.t.db, CountConsumption::SalePersons(), 1), (QStringList{"1", "2"}));
    QCOMPARE(Column(s.t.db, CountConsumption::Stores(), 0), (QStringList{"总店", "二分店"}));
    QCOMPARE(Column(s.t.db, CountConsumption::Stores(), 1), (QStringList{"1", "2"}));
}

static int RunTests(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Exactly six arguments after the program, with --till first, run one till instead of the
    // tests, and its exit code goes back to the parent.
    if (argc == 7 && qstrcmp(argv[1], "--till") == 0)
        return RunTill(
            QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]).toLongLong(),
            QString::fromLocal8Bit(argv[4]), QString::fromLocal8Bit(argv[5]).toLongLong(),
            QString::fromLocal8Bit(argv[6]).toInt());
    // Otherwise the test object runs with the usual QTest arguments.
    TestCountConsumption test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
MEMBERPOS_TEST_ENTRY(RunTests)

#include "tst_countconsumption.moc"
