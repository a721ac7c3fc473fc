/*
 * Tests the points redemption end to end: the card lookup through FindMemberByCard with
 * Redemption::CardLookup, the threshold rule, the two text checks (CheckItem for item, value and
 * points; CheckConfirmation, which also reads the cash and needs the shown member's points), and
 * Run, which lowers User_Num and writes a User_Cash record. Each refusal carries a message and the
 * name of the box to focus, and the tests compare both. Tests that write start from
 * DemoWithoutRedemptions and compare snapshots of User_Cash and User_Info to show that a refusal
 * or a failing write changes nothing. Records is checked for its columns and order, and a second
 * Database connection stands in for a second window working on the same member.
 */
#include "data/TextRules.h"
#include "support/FaultInjection.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"
#include "wallet/Redemption.h"
#include "wallet/RedemptionFixture.h"

#include <QtTest>
#include <limits>

// The rules of a points redemption and its writes, on the demo database
// (5 March 2024, 09:07:02; threshold 100 points).
class TestRedemption : public QObject
{
    Q_OBJECT
private slots:
    // Each *_data slot fills the table that QtTest runs the slot of the same name with, once per
    // row.
    void findCard_data();
    void findCard();
    void threshold_data();
    void threshold();
    void itemChecks_data();
    void itemChecks();
    void confirmationChecks_data();
    void confirmationChecks();
    void confirmationNeedsAMember();
    void automaticCashIsAlwaysAccepted_data();
    void automaticCashIsAlwaysAccepted();
    void redemptionWritesRecordAndPoints();
    void everyPointMayBeRedeemed();
    void recordsListed();
    void refusalsWriteNothing_data();
    void refusalsWriteNothing();
    void failingWriteLeavesNothing_data();
    void failingWriteLeavesNothing();
    // Uses a second connection to the same database, so the refusal has to come from what Run
    // reads at write time, not from the earlier check.
    void twoConnectionsNeverGoBelowZero();
};

namespace
{

// Looks the member's id up by card with a bound parameter, so it can be compared with what the
// code under test found.
qint64 MemberId(TestDatabase &t, const QString &card)
{
    return t.value(QStringLiteral("SELECT User_ID FROM User_Info WHERE User_Card = ?"), {card})
        .toLongLong();
}

// Writes the points directly, outside Redemption, to give a member a chosen starting balance; it
// takes a Database so it can run on t.db.
void SetPoints(Database &db, const QString &card, double points)
{
    db.exec(QStringLiteral("UPDATE User_Info SET User_Num = ? WHERE User_Card = ?"),
            {points, card});
}

// Reads User_Num as a double, because member points may be fractional (10.5 and 0.5 appear in the
// rows below).
double Points(TestDatabase &t, const QString &card)
{
    return t.value(QStringLiteral("SELECT User_Num FROM User_Info WHERE User_Card = ?"), {card})
        .toDouble();
}

// Callers pass only text that parses as an amount; the optional is dereferenced as is.
Money Yuan(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// Builds a request with a fixed item, remark, admin and time; tests change single fields
// afterwards to build each case.
RedemptionRequest Request(qint64 memberId, const char *value, qint64 points, const char *cash)
{
    RedemptionRequest r;
    r.memberId = memberId;
    r.entry.item = QStringLiteral("保温杯");
    r.entry.value = Yuan(value);
    r.entry.points = points;
    r.entry.cash = Yuan(cash);
    r.entry.remark = QStringLiteral("赠品");
    r.admin = QStringLiteral("admin");
    // A fixed moment, so the stored CashDate can be compared as exact text.
    r.now = QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2));
    return r;
}

// Everything a redemption touches.
const QStringList RedemptionSnapshot = {QStringLiteral("SELECT * FROM User_Cash ORDER BY CashID"),
                                        QStringLiteral("SELECT * FROM User_Info ORDER BY User_ID")};

} // namespace

// Rows pair what was typed with the card expected to be found, or with the refusal message when
// none is.
void TestRedemption::findCard_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("card"); // found; empty: refused
    QTest::addColumn<QString>("message");
    QTest::newRow("found") << "1002"
                           << "1002"
                           << "";
    QTest::newRow("blanks trimmed") << "  1002 "
                                    << "1002"
                                    << "";
    // The redemption does not ask whether a card is locked or expired.
    QTest::newRow("locked card") << "1006"
                                 << "1006"
                                 << "";
    QTest::newRow("empty") << ""
                           << ""
                           << "请输入卡号!";
    QTest::newRow("blanks only") << "   "
                                 << ""
                                 << "请输入卡号!";
    QTest::newRow("unknown") << "9999"
                             << ""
                             << "没有查到此用户!";
    // The quote and the OR have to be matched as literal card text, so this finds no member rather
    // than every one.
    QTest::newRow("quote is no statement") << "1001' OR '1'='1"
                                           << ""
                                           << "没有查到此用户!";
    // The percent sign is taken as a character of the card, not as a pattern that would match
    // 1001, 1002 and so on.
    QTest::newRow("wildcard is no pattern") << "100%"
                                            << ""
                                            << "没有查到此用户!";
    // A card of two members belongs to neither (not to the first holder).
    QTest::newRow("held by two members") << "1003"
                                         << "" << SharedCardMessage;
}

void TestRedemption::findCard()
{
    QFETCH(QString, typed);
    QFETCH(QString, card);
    QFETCH(QString, message);
    DemoWithoutRedemptions t;
    // Adds a second holder of card 1003 for the "held by two members" row; every other row types a
    // card this row does not touch.
    t.db.exec(
        QStringLiteral("INSERT INTO User_Info (User_Card, User_Name) VALUES ('1003', '张二')"));
    const FoundMember found = FindMemberByCard(t.db, typed, Redemption::CardLookup());
    // An empty expected card means a refusal is expected, and each lookup refusal here sends the
    // focus to Edit1.
    if (card.isEmpty()) {
        QVERIFY(found.refusal);
        QVERIFY(!found.member);
        QCOMPARE(found.refusal->message, message);
        QCOMPARE(found.refusal->focus, QStringLiteral("Edit1"));
    } else {
        QVERIFY(!found.refusal);
        QVERIFY(found.member);
        QCOMPARE(found.member->card, card);
        // The id is checked against User_Info as well, so finding the right card text on the wrong
        // row would fail.
        QCOMPARE(found.member->id, MemberId(t, card));
    }
}

void TestRedemption::threshold_data()
{
    QTest::addColumn<int>("threshold");
    QTest::addColumn<double>("points");
    QTest::addColumn<QString>("message"); // empty: may redeem
    QTest::newRow("exactly the threshold") << 100 << 100.0 << "积分不够100分，不能兑分！";
    QTest::newRow("one point above") << 100 << 101.0 << "";
    QTest::newRow("half a point above") << 100 << 100.5 << "";
    QTest::newRow("below") << 100 << 45.0 << "积分不够100分，不能兑分！";
    QTest::newRow("no threshold, no points") << 0 << 0.0 << "积分不够0分，不能兑分！";
    QTest::newRow("no threshold, one point") << 0 << 1.0 << "";
    QTest::newRow("other threshold") << 500 << 499.0 << "积分不够500分，不能兑分！";
}

void TestRedemption::threshold()
{
    QFETCH(int, threshold);
    QFETCH(double, points);
    QFETCH(QString, message);
    Member m;
    m.points = points;
    // ThresholdRefusal only looks at the member passed in, so setting only the points is enough
    // here.
    const std::optional<Refusal> refusal = Redemption::ThresholdRefusal(m, threshold);
    // Fails both when an unexpected refusal comes and when an expected one is missing.
    QCOMPARE(refusal.has_value(), !message.isEmpty());
    if (refusal)
        QCOMPARE(refusal->message, message);
}

// The cash column is what AutomaticCashText shows: the value less the points at one yuan a point,
// e.g. 50 and 30 give 20, 10.1 and 3 give 7.1, 12.3456 and 12 give 0.3456.
void TestRedemption::itemChecks_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("points");
    QTest::addColumn<double>("memberPoints");
    QTest::addColumn<QString>("message"); // empty: accepted
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("cash"); // the automatic cash when accepted

    // A null string stands for "no message", "no focus" and "no cash" in the rows.
    const QString none;
    // The message is taken from Redemption itself, so the rows do not depend on its wording.
    const QString tooMuch = Redemption::PointsAboveCurrentMessage();
    // Accepted.
    QTest::newRow("50 and 30") << "保温杯"
                               << "50"
                               << "30" << 101.0 << none << none << "20";
    QTest::newRow("10.1 and 3") << "毛巾"
                                << "10.1"
                                << "3" << 101.0 << none << none << "7.1";
    QTest::newRow("points equal to the value") << "雨伞"
                                               << "30"
                                               << "30" << 101.0 << none << none << "0";
    // All 101 points of a member with 101 may go; 200 less 101 leaves 99 to pay.
    QTest::newRow("every point") << "雨伞"
                                 << "200"
                                 << "101" << 101.0 << none << none << "99";
    QTest::newRow("four decimals") << "茶叶"
                                   << "12.3456"
                                   << "12" << 101.0 << none << none << "0.3456";
    // " 050 " is read as 50 and " 007 " as 7, so the cash is 50 - 7 = 43.
    QTest::newRow("blanks trimmed, leading zeros") << "  茶叶  "
                                                   << " 050 "
                                                   << " 007 " << 101.0 << none << none << "43";
    // ".5" passes the value checks; the refusal comes from the points, which are 0.
    QTest::newRow("point first") << "糖"
                                 << ".5"
                                 << "0" << 101.0 << "所兑积分必须是大于0的正整数！"
                                 << "Edit4" << none;
    // 10 points may be redeemed from 10.5.
    QTest::newRow("fractional member points") << "糖"
                                              << "10"
                                              << "10" << 10.5 << none << none << "0";

    // The eight checks in their order.
    QTest::newRow("item empty") << "   "
                                << "50"
                                << "30" << 101.0 << "物品不能为空！"
                                << "Edit2" << none;
    // Value refusals focus Edit3, as the item refusals focus Edit2 and the points refusals Edit4.
    QTest::newRow("value empty") << "杯"
                                 << ""
                                 << "30" << 101.0 << "价值不能为空！"
                                 << "Edit3" << none;
    QTest::newRow("value letters") << "杯"
                                   << "abc"
                                   << "30" << 101.0 << "价值只能输入数字！"
                                   << "Edit3" << none;
    // The minus sign is not a digit, so a negative value gets the digits message.
    QTest::newRow("value negative") << "杯"
                                    << "-50"
                                    << "30" << 101.0 << "价值只能输入数字！"
                                    << "Edit3" << none;
    // Only ASCII digits and the point are accepted; a comma and full-width digits are refused
    // alike.
    QTest::newRow("value with comma") << "杯"
                                      << "1,5"
                                      << "1" << 101.0 << "价值只能输入数字！"
                                      << "Edit3" << none;
    QTest::newRow("value full-width digits") << "杯"
                                             << "５０"
                                             << "30" << 101.0 << "价值只能输入数字！"
                                             << "Edit3" << none;
    QTest::newRow("points empty") << "杯"
                                  << "50"
                                  << " " << 101.0 << "所兑积分不能为空！"
                                  << "Edit4" << none;
    // 2.5, -3 and 1e1 all get the whole-number message, each because of a character that is not a
    // digit.
    QTest::newRow("points 2.5") << "杯"
                                << "50"
                                << "2.5" << 101.0 << "所兑积分必须是整数！"
                                << "Edit4" << none;
    QTest::newRow("points negative") << "杯"
                                     << "50"
                                     << "-3" << 101.0 << "所兑积分必须是整数！"
                                     << "Edit4" << none;
    QTest::newRow("points exponent") << "杯"
                                     << "50"
                                     << "1e1" << 101.0 << "所兑积分必须是整数！"
                                     << "Edit4" << none;
    // 0 and 000 are whole numbers but not above zero, so they get a message of their own.
    QTest::newRow("points 0") << "杯"
                              << "50"
                              << "0" << 101.0 << "所兑积分必须是大于0的正整数！"
                              << "Edit4" << none;
    QTest::newRow("points 000") << "杯"
                                << "50"
                                << "000" << 101.0 << "所兑积分必须是大于0的正整数！"
                                << "Edit4" << none;
    // 102 points asked of a member who has 101.
    QTest::newRow("points above the member's") << "杯"
                                               << "500"
                                               << "102" << 101.0 << tooMuch << "Edit4" << none;
    // 11 is above 10.5, though 10 was accepted above.
    QTest::newRow("points above fractional points") << "杯"
                                                    << "500"
                                                    << "11" << 10.5 << tooMuch << "Edit4" << none;
    // A points text far beyond qint64 is still refused as more than the member has, not as a wrong
    // whole number.
    QTest::newRow("points beyond any number")
        << "杯"
        << "500"
        << "99999999999999999999999999" << 1e15 << tooMuch << "Edit4" << none;
    // 30 points are worth 30 yuan, above a value of 20.
    QTest::newRow("points above the value") << "杯"
                                            << "20"
                                            << "30" << 101.0 << "所兑积分不能大于价值！"
                                            << "Edit4" << none;
    // 30 against 29.9999 is refused: the comparison holds to the ten-thousandth.
    QTest::newRow("one point above a fraction") << "杯"
                                                << "29.9999"
                                                << "30" << 101.0 << "所兑积分不能大于价值！"
                                                << "Edit4" << none;
    // The member has 1e15 points, so this large row reaches the value comparison; 99999999999
    // still passes the value checks, which the 12-digit row below does not.
    QTest::newRow("points above the largest amount")
        << "杯"
        << "99999999999"
        << "100000000001" << 1e15 << "所兑积分不能大于价值！"
        << "Edit4" << none;

    // Text that passes the digit-and-point test but is no number, or is more
    // than an amount holds.
    QTest::newRow("value 1.2.3") << "杯"
                                 << "1.2.3"
                                 << "1" << 101.0 << "价值只能输入数字！"
                                 << "Edit3" << none;
    // "." and ".." are made only of allowed characters yet are no number.
    QTest::newRow("value a point alone") << "杯"
                                         << "."
                                         << "1" << 101.0 << "价值只能输入数字！"
                                         << "Edit3" << none;
    QTest::newRow("value two points") << "杯"
                                      << ".."
                                      << "1" << 101.0 << "价值只能输入数字！"
                                      << "Edit3" << none;
    // An amount holds four decimals (727 takes 10000 units to the yuan), so a fifth decimal is out
    // of range.
    QTest::newRow("value five decimals")
        << "杯"
        << "10.00001"
        << "1" << 101.0 << Money::OutOfRangeMessage(QStringLiteral("价值")) << "Edit3" << none;
    // Twelve nines are out of range, where eleven nines at 550 passed.
    QTest::newRow("value too large")
        << "杯"
        << "999999999999"
        << "1" << 101.0 << Money::OutOfRangeMessage(QStringLiteral("价值")) << "Edit3" << none;
}

void TestRedemption::itemChecks()
{
    QFETCH(QString, item);
    QFETCH(QString, value);
    QFETCH(QString, points);
    QFETCH(double, memberPoints);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    QFETCH(QString, cash);
    // Cash and remark are left empty; the accepted rows show that CheckItem accepts them so.
    const RedemptionTexts typed{item, value, points, QString(), QString()};
    const EntryCheck check = Redemption::CheckItem(typed, memberPoints);
    if (!message.isEmpty()) {
        QVERIFY(check.refusal);
        QCOMPARE(check.refusal->message, message);
        QCOMPARE(check.refusal->focus, focus);
        return;
    }
    QVERIFY2(!check.refusal, qPrintable(check.refusal ? check.refusal->message : QString()));
    QCOMPARE(check.entry.item, item.trimmed());
    // Parsing the untyped row text here shows Money::parse accepts the blanks and leading zeros of
    // " 050 ".
    QCOMPARE(check.entry.value, *Money::parse(value));
    QCOMPARE(check.entry.points, points.trimmed().toLongLong());
    QCOMPARE(Redemption::AutomaticCashText(check.entry), cash);
}

// The cash is compared as an amount: "20.00" matches 20, while 7.1001 is refused against 7.1.
void TestRedemption::confirmationChecks_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("points");
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("message"); // empty: accepted
    QTest::addColumn<QString>("focus");
    const QString wrong = Redemption::WrongCashMessage();
    QTest::newRow("automatic cash") << "50"
                                    << "30"
                                    << "20"
                                    << ""
                                    << "";
    QTest::newRow("same amount with decimals") << "50"
                                               << "30"
                                               << "20.00"
                                               << ""
                                               << "";
    QTest::newRow("10.1 and 3") << "10.1"
                                << "3"
                                << "7.1"
                                << ""
                                << "";
    QTest::newRow("nothing on top") << "30"
                                    << "30"
                                    << "0"
                                    << ""
                                    << "";
    // A cash that parses but differs from the expected one gets a message with no focus.
    QTest::newRow("cash 5 for 20") << "50"
                                   << "30"
                                   << "5" << wrong << "";
    QTest::newRow("a ten-thousandth off") << "10.1"
                                          << "3"
                                          << "7.1001" << wrong << "";
    QTest::newRow("cash empty") << "50"
                                << "30"
                                << "  "
                                << "加现金不能为空！"
                                << "Edit5";
    QTest::newRow("cash letters") << "50"
                                  << "30"
                                  << "二十"
                                  << "加现金必须是数字！"
                                  << "Edit5";
    // A negative cash is refused here as not a number; Run, fed the amount directly, gives a
    // different message (899).
    QTest::newRow("cash negative") << "50"
                                   << "30"
                                   << "-20"
                                   << "加现金必须是数字！"
                                   << "Edit5";
    QTest::newRow("cash 1.2.3") << "50"
                                << "30"
                                << "1.2.3"
                                << "加现金必须是数字！"
                                << "Edit5";
    QTest::newRow("cash a point alone") << "50"
                                        << "30"
                                        << "."
                                        << "加现金必须是数字！"
                                        << "Edit5";
    QTest::newRow("cash five decimals")
        << "50"
        << "30"
        << "20.00001" << Money::OutOfRangeMessage(QStringLiteral("加现金")) << "Edit5";
    // Both the points and the cash are wrong; the points refusal comes back, so the item checks
    // run before the cash.
    QTest::newRow("the eight checks first") << "50"
                                            << "2.5"
                                            << "1.2.3"
                                            << "所兑积分必须是整数！"
                                            << "Edit4";
}

void TestRedemption::confirmationChecks()
{
    QFETCH(QString, value);
    QFETCH(QString, points);
    QFETCH(QString, cash);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    const RedemptionTexts typed{QStringLiteral("它's"), value, points, cash,
                                QStringLiteral(" 'x' ")};
    // 101 is the shown member's points; the item and remark carry quotes and blanks to check how
    // they are stored.
    const EntryCheck check = Redemption::CheckConfirmation(typed, 101);
    if (!message.isEmpty()) {
        QVERIFY(check.refusal);
        QCOMPARE(check.refusal->message, message);
        QCOMPARE(check.refusal->focus, focus);
        return;
    }
    QVERIFY2(!check.refusal, qPrintable(check.refusal ? check.refusal->message : QString()));
    QCOMPARE(check.entry.cash, *Money::parse(cash));
    // Typed text is stored with its quotes replaced and without blanks around.
    QCOMPARE(check.entry.item, QStringLiteral("它’s"));
    QCOMPARE(check.entry.remark, QStringLiteral("’x’"));
}

void TestRedemption::confirmationNeedsAMember()
{
    // Before any member is shown the entries are not even read.
    const RedemptionTexts typed{QStringLiteral("杯"), QStringLiteral("50"), QStringLiteral("30"),
                                QStringLiteral("20"), QString()};
    // No member shown: refused with no focus before the entries are read.
    const EntryCheck check = Redemption::CheckConfirmation(typed, std::nullopt);
    QVERIFY(check.refusal);
    QCOMPARE(check.refusal->message, QStringLiteral("请先刷卡！"));
    QCOMPARE(check.refusal->focus, QString());
    // The same entries pass with 30 points, since 30 points asked of 30 are allowed.
    QVERIFY(!Redemption::CheckConfirmation(typed, 30).refusal);
}

void TestRedemption::automaticCashIsAlwaysAccepted_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("tenths") << "10.1";
    QTest::newRow("hundredths") << "0.3";
    QTest::newRow("ten-thousandths") << "1234.5678";
    QTest::newRow("long") << "99999.999";
    QTest::newRow("whole") << "999999999";
    QTest::newRow("just above a point") << "1.0001";
}

void TestRedemption::automaticCashIsAlwaysAccepted()
{
    // Whatever the value and the points, the cash the box is filled with is
    // what the confirmation accepts (a comparison in floating point would
    // refuse some of these).
    QFETCH(QString, value);
    const Money v = *Money::parse(value);
    // The whole yuan of the value, the most points it can take: 1234.5678 is 12345678 units, so
    // top is 1234.
    const qint64 top = v.units() / 10000;
    // Tries small, middle and largest point counts; counts outside 1 to top are skipped, so for
    // 1.0001 only 1 is tried.
    for (qint64 points : {qint64(1), qint64(2), qint64(3), top / 3, top / 2, top - 1, top}) {
        if (points < 1 || points > top)
            continue;
        const RedemptionTexts item{QStringLiteral("杯"), value, QString::number(points), {}, {}};
        // The member points are set so high that the member check never refuses.
        const EntryCheck first = Redemption::CheckItem(item, 1e12);
        QVERIFY(!first.refusal);
        const QString cash = Redemption::AutomaticCashText(first.entry);
        // For 99999.999 with 1 point the cash is "99998.999", nine characters.
        QVERIFY2(cash.size() <= 9, qPrintable(cash)); // fits the cash box
        RedemptionTexts typed = item;
        typed.cash = cash;
        const EntryCheck confirmed = Redemption::CheckConfirmation(typed, 1e12);
        QVERIFY2(!confirmed.refusal, qPrintable(value + QLatin1Char('-') + QString::number(points) +
                                                QLatin1Char('=') + cash));
        // Cash plus the points in units gives the value back exactly, with no rounding lost.
        QCOMPARE(confirmed.entry.cash + Money::fromUnits(points * 10000), v);
    }
}

void TestRedemption::redemptionWritesRecordAndPoints()
{
    DemoWithoutRedemptions t;
    SetPoints(t.db, QStringLiteral("1001"), 101);
    const qint64 id = MemberId(t, QStringLiteral("1001"));
    // The other members' points before, to show afterwards that only this member's changed.
    const double othersBefore =
        t.value(
             QStringLiteral("SELECT COALESCE(SUM(User_Num), 0) FROM User_Info WHERE User_ID <> ?"),
             {id})
            .toDouble();

    RedemptionRequest request = Request(id, "50", 30, "20");
    // The item is given with a typographic quote and is expected back unchanged (778).
    request.entry.item = QStringLiteral("保温杯’");
    // The admin keeps its blanks: Run stores it as given (785).
    request.admin = QStringLiteral(" 收银员 ");
    const RedemptionResult r = Redemption(t.db).Run(request);
    QVERIFY(!r.refusal);
    QVERIFY(r.cashId > 0);
    QCOMPARE(r.points.before, 101.0);
    QCOMPARE(r.points.after, 71.0);
    // What the notices announce: this member's row.
    QCOMPARE(r.id, r.cashId);
    QCOMPARE(r.memberId, id);
    QCOMPARE(r.touched, Touches(Touch::Member));

    QSqlQuery q = t.db.exec(
        QStringLiteral("SELECT UserID, UserCard, UserName, CashProName, CashProPrice, CashNumOld, "
                       "CashNum, CashNumNew, CashAddMoney, CashOther, CashAdmin, CashDate "
                       "FROM User_Cash WHERE CashID = ?"),
        {r.cashId});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toLongLong(), id);
    QCOMPARE(q.value(1).toString(), QStringLiteral("1001"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("王建国"));
    QCOMPARE(q.value(3).toString(), QStringLiteral("保温杯’"));
    // Value 50, 101 before, 30 taken, 71 after, 20 cash, as the request and the starting points
    // give.
    QCOMPARE(q.value(4).toDouble(), 50.0);
    QCOMPARE(q.value(5).toDouble(), 101.0);
    QCOMPARE(q.value(6).toDouble(), 30.0);
    QCOMPARE(q.value(7).toDouble(), 71.0);
    QCOMPARE(q.value(8).toDouble(), 20.0);
    QCOMPARE(q.value(9).toString(), QStringLiteral("赠品"));
    QCOMPARE(q.value(10).toString(), QStringLiteral(" 收银员 "));
    QCOMPARE(q.value(11).toString(), QStringLiteral("2024-03-05 09:07:02"));
    QVERIFY(!q.next());
    QCOMPARE(Points(t, QStringLiteral("1001")), 71.0);
    QCOMPARE(t.value(QStringLiteral("SELECT COUNT(*) FROM User_Cash")).toInt(), 1);
    // Only this member's points changed.
    QCOMPARE(t.value(QStringLiteral(
                         "SELECT COALESCE(SUM(User_Num), 0) FROM User_Info WHERE User_ID <> ?"),
                     {id})
                 .toDouble(),
             othersBefore);

    // The threshold is not asked again: the member goes on redeeming.
    const RedemptionResult again = Redemption(t.db).Run(Request(id, "10.1", 3, "7.1"));
    QVERIFY(!again.refusal);
    QCOMPARE(again.points.before, 71.0);
    QCOMPARE(again.points.after, 68.0);
    // Record ids grow with each redemption.
    QVERIFY(again.cashId > r.cashId);
}

void TestRedemption::everyPointMayBeRedeemed()
{
    DemoWithoutRedemptions t;
    const qint64 id = MemberId(t, QStringLiteral("1001")); // 120 points
    // All 120 points go: 150 value, 120 points, 30 cash, 0 left.
    const RedemptionResult r = Redemption(t.db).Run(Request(id, "150", 120, "30"));
    QVERIFY(!r.refusal);
    QCOMPARE(r.points.after, 0.0);
    QCOMPARE(Points(t, QStringLiteral("1001")), 0.0);
    // From 0 points even one point is refused, and no second record is written.
    const RedemptionResult more = Redemption(t.db).Run(Request(id, "1", 1, "0"));
    QVERIFY(more.refusal);
    QCOMPARE(more.refusal->message, Redemption::PointsAboveCurrentMessage());
    QCOMPARE(t.value(QStringLiteral("SELECT COUNT(*) FROM User_Cash")).toInt(), 1);
}

void TestRedemption::recordsListed()
{
    DemoWithoutRedemptions t;
    const qint64 wang = MemberId(t, QStringLiteral("1001"));
    const qint64 huang = MemberId(t, QStringLiteral("1008"));
    QVERIFY(!Redemption(t.db).Run(Request(wang, "20", 10, "10")).refusal);
    QVERIFY(!Redemption(t.db).Run(Request(huang, "20", 20, "0")).refusal);
    QVERIFY(!Redemption(t.db).Run(Request(wang, "30", 5, "25")).refusal);

    // Runs the query Records builds and collects the id column in its order.
    const auto ids = [&](qint64 member) {
        const QuerySource s = Redemption::Records(member);
        QSqlQuery q = t.db.exec(s.sql, s.binds);
        QList<qint64> out;
        while (q.next())
            out << q.value(QStringLiteral("序号")).toLongLong();
        return out;
    };
    // Member 0 lists every record, newest first; the three records are 1 to 3 because this fixture
    // starts with no redemptions.
    QCOMPARE(ids(0), (QList<qint64>{3, 2, 1}));
    QCOMPARE(ids(wang), (QList<qint64>{3, 1}));
    QCOMPARE(ids(huang), (QList<qint64>{2}));

    const QuerySource s = Redemption::Records(wang);
    QSqlQuery q = t.db.exec(s.sql, s.binds);
    QVERIFY(q.next());
    QStringList titles;
    for (int i = 0; i < q.record().count(); ++i)
        titles << q.record().fieldName(i);
    QCOMPARE(titles, QStringList({"序号", "卡号", "姓名", "产品名", "价值", "兑分", "加现金",
                                  "兑前积分", "兑后积分", "操作员", "时间", "备注"}));
    // The newest record of card 1001: 120 points, less 10 from the first redemption, gave 110
    // before and 105 after.
    QCOMPARE(q.value(QStringLiteral("兑前积分")).toDouble(), 110.0);
    QCOMPARE(q.value(QStringLiteral("兑后积分")).toDouble(), 105.0);
    QCOMPARE(q.value(QStringLiteral("加现金")).toDouble(), 25.0);
    // One column width for each listed column.
    QCOMPARE(Redemption::RecordColumnWidths().size(), titles.size());
}

void TestRedemption::refusalsWriteNothing_data()
{
    // The setup SQL runs after the request is built, as if another window acted between the check
    // and the write.
    QTest::addColumn<QString>("setup"); // what happened after the window checked
    QTest::addColumn<QString>("value");
    QTest::addColumn<qint64>("points");
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    const QString none;
    const QString tooMuch = Redemption::PointsAboveCurrentMessage();
    // Points dropped to 29 where 30 are asked.
    QTest::newRow("points spent at another window")
        << "UPDATE User_Info SET User_Num = 29 WHERE User_Card = '1001'"
        << "50" << qint64(30) << "20"
        << "杯" << tooMuch << "Edit4";
    // Half a point left where one is asked.
    QTest::newRow("points spent down to the last one")
        << "UPDATE User_Info SET User_Num = 0.5 WHERE User_Card = '1001'"
        << "1" << qint64(1) << "0"
        << "杯" << tooMuch << "Edit4";
    // A vanished member is refused with the focus sent to Edit1.
    QTest::newRow("member deleted meanwhile") << "DELETE FROM User_Info WHERE User_Card = '1001'"
                                              << "50" << qint64(30) << "20"
                                              << "杯"
                                              << "该会员已不存在（可能已被删除），不能兑分！"
                                              << "Edit1";
    // 121 points asked of a member with 120.
    QTest::newRow("more than the member has") << none << "500" << qint64(121) << "379"
                                              << "杯" << tooMuch << "Edit4";
    // These rows reach Run without the text checks, so Run has to refuse 0 and negative points
    // itself.
    QTest::newRow("no points") << none << "50" << qint64(0) << "50"
                               << "杯"
                               << "所兑积分必须是大于0的正整数！"
                               << "Edit4";
    QTest::newRow("negative points") << none << "50" << qint64(-5) << "55"
                                     << "杯"
                                     << "所兑积分必须是大于0的正整数！"
                                     << "Edit4";
    QTest::newRow("points above the value") << none << "20" << qint64(30) << "0"
                                            << "杯"
                                            << "所兑积分不能大于价值！"
                                            << "Edit4";
    // The largest qint64 against a value of 20 is refused as above the value.
    QTest::newRow("points beyond any amount")
        << none << "20" << std::numeric_limits<qint64>::max() << "0"
        << "杯"
        << "所兑积分不能大于价值！"
        << "Edit4";
    QTest::newRow("wrong cash") << none << "50" << qint64(30) << "5"
                                << "杯" << Redemption::WrongCashMessage() << "";
    QTest::newRow("negative cash") << none << "50" << qint64(30) << "-20"
                                   << "杯"
                                   << "加现金不能是负数！"
                                   << "Edit5";
    // A value of -1 with 1 point is refused as points above the value.
    QTest::newRow("negative value") << none << "-1" << qint64(1) << "-2"
                                    << "杯"
                                    << "所兑积分不能大于价值！"
                                    << "Edit4";
    QTest::newRow("no item") << none << "50" << qint64(30) << "20"
                             << " "
                             << "物品不能为空！"
                             << "Edit2";
}

void TestRedemption::refusalsWriteNothing()
{
    QFETCH(QString, setup);
    QFETCH(QString, value);
    QFETCH(qint64, points);
    QFETCH(QString, cash);
    QFETCH(QString, item);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    DemoWithoutRedemptions t;
    RedemptionRequest request = Request(MemberId(t, QStringLiteral("1001")), "0", points, "0");
    // Each value in the rows parses, so Yuan can take it.
    request.entry.value = Yuan(value.toLatin1().constData());
    request.entry.cash = Money::parse(cash).value_or(Money());
    request.entry.item = item;
    // Run before the snapshot, so the snapshot includes the setup's change and compares only what
    // Run did.
    if (!setup.isEmpty())
        t.db.exec(setup);
    const QStringList before = FaultInjection::Snapshot(t.db, RedemptionSnapshot);

    const RedemptionResult r = Redemption(t.db).Run(request);
    QVERIFY(r.refusal);
    QCOMPARE(r.refusal->message, message);
    QCOMPARE(r.refusal->focus, focus);
    // A refusal returns no record id and touches nothing.
    QCOMPARE(r.cashId, qint64(0));
    QCOMPARE(r.touched, Touches());
    QCOMPARE(FaultInjection::Snapshot(t.db, RedemptionSnapshot), before);
    // Check says the same before any transaction.
    const std::optional<Refusal> checked = Redemption(t.db).Check(request);
    QVERIFY(checked);
    QCOMPARE(checked->message, message);
    QCOMPARE(checked->focus, focus);
}

// Triggers that fail before the points change, before the record is written and after it is
// written; the last one needs the points update and the insert both undone.
void TestRedemption::failingWriteLeavesNothing_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::newRow("points taken") << "BEFORE UPDATE OF User_Num ON User_Info";
    QTest::newRow("record written") << "BEFORE INSERT ON User_Cash";
    QTest::newRow("record written (after)") << "AFTER INSERT ON User_Cash";
}

void TestRedemption::failingWriteLeavesNothing()
{
    QFETCH(QString, trigger);
    DemoWithoutRedemptions t;
    const qint64 id = MemberId(t, QStringLiteral("1001"));
    // An earlier record, so the snapshot also shows that rollback leaves older rows in place.
    QVERIFY(!Redemption(t.db).Run(Request(id, "10", 10, "0")).refusal); // a record before
    const RedemptionRequest request = Request(id, "50", 30, "20");

    // Runs the redemption with the row's trigger in place and compares the snapshots.
    FaultInjection::ExpectNothingWritten(t.db, trigger, RedemptionSnapshot,
                                         [&] { Redemption(t.db).Run(request); });
    // The checks below assume the trigger is gone, so they stop if the fault test failed.
    if (QTest::currentTestFailed())
        return;
    // 120 less the 10 of the earlier record; the failed 30 were not taken.
    QCOMPARE(Points(t, QStringLiteral("1001")), 110.0);

    // Once the fault is gone the same redemption goes through.
    const RedemptionResult r = Redemption(t.db).Run(request);
    QVERIFY(!r.refusal);
    // 110 - 30 = 80, and the record count becomes two.
    QCOMPARE(Points(t, QStringLiteral("1001")), 80.0);
    QCOMPARE(t.value(QStringLiteral("SELECT COUNT(*) FROM User_Cash")).toInt(), 2);
}

void TestRedemption::twoConnectionsNeverGoBelowZero()
{
    // Two windows looked the same member up (101 points) and both checked
    // 80 points against what they showed. The second to write is refused.
    DemoWithoutRedemptions t;
    SetPoints(t.db, QStringLiteral("1001"), 101);
    const qint64 id = MemberId(t, QStringLiteral("1001"));
    // A second connection to the same database, as another window would have.
    Database other(QStringLiteral("other-window"));
    other.open(t.target());

    const RedemptionTexts typed{QStringLiteral("杯"), QStringLiteral("100"), QStringLiteral("80"),
                                QStringLiteral("20"), QString()};
    // Both checks see the 101 points shown on screen and pass.
    const EntryCheck here = Redemption::CheckConfirmation(typed, 101);
    const EntryCheck there = Redemption::CheckConfirmation(typed, 101);
    QVERIFY(!here.refusal);
    QVERIFY(!there.refusal);

    RedemptionRequest first = Request(id, "100", 80, "20");
    first.entry = there.entry;
    // The other window writes first: 101 - 80 leaves 21.
    const RedemptionResult done = Redemption(other).Run(first);
    QVERIFY(!done.refusal);
    QCOMPARE(done.points.after, 21.0);

    RedemptionRequest second = first;
    second.entry = here.entry;
    const QStringList before = FaultInjection::Snapshot(t.db, RedemptionSnapshot);
    // Run reads the 21 points left at write time and refuses 80, writing nothing.
    const RedemptionResult refused = Redemption(t.db).Run(second);
    QVERIFY(refused.refusal);
    QCOMPARE(refused.refusal->message, QStringLiteral("所兑积分不能大于当前积分！"));
    QCOMPARE(FaultInjection::Snapshot(t.db, RedemptionSnapshot), before);
    QCOMPARE(Points(t, QStringLiteral("1001")), 21.0);

    // What is left may still be redeemed, from either window.
    const RedemptionResult rest = Redemption(t.db).Run(Request(id, "21", 21, "0"));
    QVERIFY(!rest.refusal);
    QCOMPARE(rest.points.before, 21.0);
    QCOMPARE(rest.points.after, 0.0);
    QCOMPARE(
        t.value(QStringLiteral("SELECT COUNT(*) FROM User_Cash WHERE UserID = ?"), {id}).toInt(),
        2);
}

MEMBERPOS_TEST_GUILESS_MAIN(TestRedemption)
#include "tst_redemption.moc"
