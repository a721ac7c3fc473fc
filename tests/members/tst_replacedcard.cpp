/*
 * Replaces demo member 李秀英's card 1002 with 8802 in init and checks the result from both numbers.
 * Find runs one typed-card lookup, chosen by the Lookup enum, and turns its result into comparable
 * text. lookups checks each lookup against the old card, the new card and an untouched one.
 * ShownFor gathers what the windows would list for a card, and the last test compares this between
 * an unreplaced copy of the demo data and the replaced one. Each test function gets a new database
 * from init, with an unpaid open bill added before the replacement.
 */
#include "countcards/CountBalance.h"
#include "countcards/CountRecords.h"
#include "countcards/CountRefund.h"
#include "countcards/CountTopUp.h"
#include "data/Lookups.h"
#include "members/CardReplacement.h"
#include "members/Member.h"
#include "members/MemberCard.h"
#include "members/MemberRules.h"
#include "sales/OpenBill.h"
#include "sales/RetailBill.h"
#include "sales/SaleReturn.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"
#include "wallet/Recharge.h"
#include "wallet/Redemption.h"

#include <QSqlRecord>
#include <QtTest>

// After a lost card is replaced: every lookup by a typed card refuses the
// old number with one message (never naming the new one), and the new
// number finds the member with everything booked before.
class TestReplacedCard : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void lookups_data();
    void lookups();
    void missingCardMessage_data();
    void missingCardMessage();
    void newCardFindsEverythingBookedBefore();

private:
    // Rebuilt in init and dropped in cleanup, so every test function and every data row starts
    // from the same replaced state.
    std::unique_ptr<TestDatabase> t;
};

namespace
{

// Demo member 李秀英: card 1002, sales, recharges, redemptions, two
// count-card balances with top-ups and consumptions.
constexpr qint64 Li = 2;
const QString OldCard = QStringLiteral("1002");
const QString NewCard = QStringLiteral("8802");
// One fixed time is handed to the replacement and to every screen check, so they all run at the
// same instant.
const QDateTime Now(QDate(2024, 3, 5), QTime(9, 7, 2));

// Every lookup of a typed card, as the windows run them.
enum Lookup {
    ByCard,         // LoadMemberByCard
    OnlyByCard,     // LoadOnlyMemberByCard
    UserIdByCard,   // GetUserIDByCard
    NewestByCard,   // FindNewestMember (消费查询)
    SaleScreen,     // MemberCard::Check, standard sale screen
    ScanScreen,     // MemberCard::Check, scan screen
    RetailScreen,   // RetailBill::LookupMember, mode "2"
    HostScreen,     // RetailBill::LookupMember, mode "3"
    RechargeCard,   // FindMemberByCard, Recharge::CardLookup (充值)
    RedemptionCard, // FindMemberByCard, Redemption::CardLookup (积分兑换)
    CountTopUpCard, // FindMemberByCard, CountTopUp::ConfirmCardLookup (计次充值)
    CountRefundCard // CountRefund::FindMember (计次退次)
};

// What the lookup found: "member <id>", the refusal's message, or "nobody".
QString Find(Database &db, Lookup lookup, const QString &card)
{
    // found turns an optional member into "member <id>" or "nobody". refusedOr puts a refusal's
    // message first, so a refused lookup never reports a member, even if one came back.
    const auto found = [](const std::optional<Member> &m) {
        return m ? QStringLiteral("member %1").arg(m->id) : QStringLiteral("nobody");
    };
    const auto refusedOr = [&](const std::optional<Member> &m,
                               const std::optional<Refusal> &refusal) {
        return refusal ? refusal->message : found(m);
    };
    switch (lookup) {
    case ByCard:
        return found(LoadMemberByCard(db, card));
    case OnlyByCard:
        return found(LoadOnlyMemberByCard(db, card));
    case UserIdByCard: {
        // GetUserIDByCard returns a plain id, where 0 means no member; it is mapped to "nobody"
        // like the other lookups.
        const int id = GetUserIDByCard(db, card);
        return id == 0 ? QStringLiteral("nobody") : QStringLiteral("member %1").arg(id);
    }
    case NewestByCard:
        return found(FindNewestMember(db, MemberKey::Card, card));
    case SaleScreen:
    // Both sale screens go through MemberCard::Check, and only the SaleScreenKind differs.
    case ScanScreen: {
        const CardCheckResult r = MemberCard::Check(
            db, card, Now, lookup == SaleScreen ? SaleScreenKind::Standard : SaleScreenKind::Scan);
        return refusedOr(r.member, r.refusal);
    }
    case RetailScreen:
    case HostScreen: {
        // RetailScreen runs the bill in Inventory mode and HostScreen in Host mode.
        RetailBill bill(db, lookup == RetailScreen ? RetailMode::Inventory : RetailMode::Host);
        const RetailMemberLookup r = bill.LookupMember(card, Now, false);
        return refusedOr(r.member, r.refusal);
    }
    case RechargeCard:
    case RedemptionCard:
    case CountTopUpCard: {
        // Each screen supplies its own CardMessages, but all three share FindMemberByCard.
        const CardMessages messages = lookup == RechargeCard     ? Recharge::CardLookup()
                                      : lookup == RedemptionCard ? Redemption::CardLookup()
                                                                 : CountTopUp::ConfirmCardLookup();
        const FoundMember r = FindMemberByCard(db, card, messages);
        return refusedOr(r.member, r.refusal);
    }
    case CountRefundCard: {
        const FoundMember r = CountRefund::FindMember(db, RefundMemberKey::Card, card);
        return refusedOr(r.member, r.refusal);
    }
    }
    // Reached only for an int outside the enumerators, since every case above returns.
    return QString();
}

// Runs the source's SQL with its binds and collects column 0 of each row as text, in query order;
// no rows gives an empty list.
QStringList FirstColumn(Database &db, const QuerySource &source)
{
    QSqlQuery q = db.exec(source.sql, source.binds);
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// What the windows show of a member found by a typed card: the member's
// values and the first column (the record's number) of every list.
struct Shown {
    qint64 memberId = 0;
    QString balance, points;
    OpenBill::Totals bill;
    QStringList recharges, sales, returnable, redemptions, countMembers, balances, topUps,
        consumptions, countRecords;
    QList<qint64> usesLeft;
};

// Looks the card up the way the standard sale screen does. On a refusal or when no member is
// found, it returns the default Shown, with memberId 0 and every list empty.
Shown ShownFor(Database &db, const QString &card)
{
    Shown s;
    const std::optional<Member> m =
        MemberCard::Check(db, card, Now, SaleScreenKind::Standard).member;
    if (!m)
        return s;
    s.memberId = m->id;
    s.balance = MemberFieldText(*m, MemberField::Balance);
    s.points = MemberFieldText(*m, MemberField::Points);
    s.bill = OpenBill::TotalsOf(db, int(m->id));
    // Recharge history and the count-card member search below take the typed card rather than
    // m->id, so they show whether card-keyed records follow the new number.
    s.recharges = FirstColumn(db, Recharge::CardHistory(card));
    // The sales list uses the member found by the consumption query's own lookup, not m.
    s.sales = FirstColumn(db, MemberSalesSource(FindNewestMember(db, MemberKey::Card, card)->id));
    s.returnable = FirstColumn(db, SaleReturn::History(m->id));
    s.redemptions = FirstColumn(db, Redemption::Records(m->id));
    s.countMembers =
        FirstColumn(db, *CountRecords::Members(db, card, QString(), CountRecords::History::TopUps));
    s.balances = FirstColumn(db, CountRecords::Balances(m->id));
    s.topUps = FirstColumn(db, CountRecords::MemberHistory(CountRecords::History::TopUps, m->id));
    s.consumptions =
        FirstColumn(db, CountRecords::MemberHistory(CountRecords::History::Consumptions, m->id));
    s.countRecords = FirstColumn(db, CountRefund::Records(m->id));
    // Ordered by FID, so usesLeft lines up item by item between the two databases.
    QSqlQuery items = db.exec(
        QStringLiteral("SELECT FServiceID FROM TblAddCardCount WHERE FUserID = ? ORDER BY FID"),
        {m->id});
    while (items.next())
        s.usesLeft << LoadCountBalance(db, m->id, items.value(0).toLongLong())->enabledCount;
    return s;
}

} // namespace

void TestReplacedCard::init()
{
    // A new demo database. The open bill is inserted for UserID 2, which is Li, before the card is
    // replaced, so the replacement must carry it over.
    t = std::make_unique<TestDatabase>(TestDatabase::Content::Demo);
    // An open bill on the member's card, not paid yet.
    t->db.exec(QStringLiteral("INSERT INTO S_Order (UserID, StoreID, ProName, ProPrice, "
                              "ProSalePrice, ProJiFen, ProShuLiang, FBillNo) "
                              "VALUES (2, 1, '水煮鱼', 68, 68, 6, 2, 'B1')"));
    CardReplacementRequest r;
    r.memberId = Li;
    r.shownCard = OldCard;
    r.newCard = NewCard;
    r.adminId = 1;
    r.now = Now;
    // If the replacement were refused, the card would stay as it was, so init stops the test here.
    QVERIFY(!CardReplacement(t->db).Run(r).refusal);
}

void TestReplacedCard::cleanup()
{
    t.reset();
}

// The direct member loads answer "nobody" for the old number, while every screen lookup refuses it
// with ReplacedCardMessage.
void TestReplacedCard::lookups_data()
{
    QTest::addColumn<int>("lookup");
    QTest::addColumn<QString>("refused"); // what the old number gives
    const QString nobody = QStringLiteral("nobody");
    QTest::newRow("LoadMemberByCard") << int(ByCard) << nobody;
    QTest::newRow("LoadOnlyMemberByCard") << int(OnlyByCard) << nobody;
    QTest::newRow("GetUserIDByCard") << int(UserIdByCard) << nobody;
    QTest::newRow("consumption query") << int(NewestByCard) << nobody;
    QTest::newRow("standard sale screen") << int(SaleScreen) << ReplacedCardMessage;
    QTest::newRow("scan sale screen") << int(ScanScreen) << ReplacedCardMessage;
    QTest::newRow("retail screen") << int(RetailScreen) << ReplacedCardMessage;
    QTest::newRow("host retail screen") << int(HostScreen) << ReplacedCardMessage;
    QTest::newRow("recharge") << int(RechargeCard) << ReplacedCardMessage;
    QTest::newRow("points redemption") << int(RedemptionCard) << ReplacedCardMessage;
    QTest::newRow("count-card top-up") << int(CountTopUpCard) << ReplacedCardMessage;
    QTest::newRow("count-card refund") << int(CountRefundCard) << ReplacedCardMessage;
}

void TestReplacedCard::lookups()
{
    QFETCH(int, lookup);
    QFETCH(QString, refused);
    const auto l = Lookup(lookup);
    // Each lookup must give the row's refusal for 1002 and member 2 for 8802.
    QCOMPARE(Find(t->db, l, OldCard), refused);
    QCOMPARE(Find(t->db, l, NewCard), QStringLiteral("member %1").arg(Li));
    // Other cards are found as before.
    QCOMPARE(Find(t->db, l, QStringLiteral("1001")), QStringLiteral("member 1"));
    // Nothing anywhere names the new number to whoever holds the old card.
    QVERIFY(!refused.contains(NewCard));
}

void TestReplacedCard::missingCardMessage_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("message");
    QTest::newRow("the replaced number") << "1002" << ReplacedCardMessage;
    QTest::newRow("a number never issued") << "7777"
                                           << "没有此卡";
    QTest::newRow("nothing typed") << ""
                                   << "没有此卡";
}

void TestReplacedCard::missingCardMessage()
{
    QFETCH(QString, card);
    QFETCH(QString, message);
    // MissingCardMessage returns ReplacedCardMessage for a replaced number and the supplied
    // fallback otherwise, an empty card included.
    QCOMPARE(MissingCardMessage(t->db, card, QStringLiteral("没有此卡")), message);
    // ReplacedCardRefusal holds a value only for the replaced number, and in that case it carries
    // the control name passed in as its focus.
    const Check refusal = ReplacedCardRefusal(t->db, card, QStringLiteral("edtUserCard"));
    QCOMPARE(refusal.has_value(), message == ReplacedCardMessage);
    if (refusal)
        QCOMPARE(refusal->focus, QStringLiteral("edtUserCard"));
}

void TestReplacedCard::newCardFindsEverythingBookedBefore()
{
    // The same database before the replacement, for comparison.
    TestDatabase before(TestDatabase::Content::Demo);
    // The same open bill as in init, so the two databases differ only by the replacement.
    before.db.exec(QStringLiteral("INSERT INTO S_Order (UserID, StoreID, ProName, ProPrice, "
                                  "ProSalePrice, ProJiFen, ProShuLiang, FBillNo) "
                                  "VALUES (2, 1, '水煮鱼', 68, 68, 6, 2, 'B1')"));
    const Shown old = ShownFor(before.db, OldCard);
    QCOMPARE(old.memberId, Li);
    // The member has something in every list (else the test shows nothing).
    for (const QStringList &list :
         {old.recharges, old.sales, old.returnable, old.redemptions, old.countMembers, old.balances,
          old.topUps, old.consumptions, old.countRecords})
        QVERIFY(!list.isEmpty());
    // The single S_Order row inserted above.
    QCOMPARE(old.bill.lines, 1);

    const Shown now = ShownFor(t->db, NewCard);
    QCOMPARE(now.memberId, Li);
    QCOMPARE(now.balance, old.balance);
    // Pinned to a known amount, so two equally empty results could not pass.
    QCOMPARE(now.balance, QStringLiteral("1200.00"));
    QCOMPARE(now.points, old.points);
    QCOMPARE(now.bill.lines, old.bill.lines);
    QCOMPARE(now.bill.amount, old.bill.amount);
    QCOMPARE(now.recharges, old.recharges);
    QCOMPARE(now.sales, old.sales);
    QCOMPARE(now.returnable, old.returnable);
    QCOMPARE(now.redemptions, old.redemptions);
    QCOMPARE(now.countMembers, old.countMembers);
    QCOMPARE(now.balances, old.balances);
    QCOMPARE(now.topUps, old.topUps);
    QCOMPARE(now.consumptions, old.consumptions);
    QCOMPARE(now.countRecords, old.countRecords);
    // Compares the enabled count of each count-card item, in FID order.
    QCOMPARE(now.usesLeft, old.usesLeft);

    // The old number shows nothing of it.
    const Shown lost = ShownFor(t->db, OldCard);
    // The standard sale screen refuses the old card, so ShownFor returns the empty default.
    QCOMPARE(lost.memberId, qint64(0));
    // Card-keyed history is checked directly, because ShownFor stops before reaching it when the
    // card is refused.
    QVERIFY(FirstColumn(t->db, Recharge::CardHistory(OldCard)).isEmpty());
    QVERIFY(FirstColumn(t->db, *CountRecords::Members(t->db, OldCard, QString(),
                                                      CountRecords::History::TopUps))
                .isEmpty());
}

// Runs without a GUI, since none of these tests shows a window.
MEMBERPOS_TEST_GUILESS_MAIN(TestReplacedCard)
#include "tst_replacedcard.moc"
