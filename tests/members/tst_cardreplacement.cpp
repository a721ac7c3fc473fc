/*
 * Exercises the card replacement operation by running CardReplacement::Run against a fresh demo
 * TestDatabase in each test, through the small helpers below. Each test builds a
 * CardReplacementRequest and runs it, then compares rows of User_Info, TblCardReplace and
 * TblMemberLedger, mostly as FaultInjection::Snapshot texts of the Touched queries taken before
 * and after. Refusals are checked by their message and by the box they put the focus on. Failing
 * writes are forced through FaultInjection::ExpectNothingWritten, and races through two threads
 * that each hold their own Database connection on the same file. The last tests check that a
 * replaced old number is refused by IssueCard, SaveMember and further replacements, while a member
 * who still holds it may be saved.
 */
#include "data/Lookups.h"
#include "members/CardReplacement.h"
#include "members/Member.h"
#include "members/MemberAccount.h"
#include "members/MemberRules.h"
#include "support/FaultInjection.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"

#include <QtTest>
#include <array>
#include <atomic>
#include <thread>

// 补卡: a member's lost card replaced by a new number on the same member
// row. Refusals write nothing, a failing write leaves everything as it was,
// two tills replacing one card at once give one replacement, and the old
// number can never be issued or taken again.
class TestCardReplacement : public QObject
{
    Q_OBJECT
private slots:
    void replacesCardKeepingTheMember_data();
    void replacesCardKeepingTheMember();
    void refusals_data();
    void refusals();
    void hostileText_data();
    void hostileText();
    void failingWriteLeavesEverything_data();
    void failingWriteLeavesEverything();
    void secondConfirmationWritesNothing();
    void cardChangedAtAnotherTill();
    void memberGone();
    void twoTillsAtOnce_data();
    void twoTillsAtOnce();
    void replacedNumberIsNeverIssuedAgain_data();
    void replacedNumberIsNeverIssuedAgain();
    void memberOfADuplicateNumberMayStillBeEdited();
};

namespace
{

// Demo members: 1001 王建国 (500 stored, 120 points), 1002 李秀英, 1003 张伟
// (card password 8888).
constexpr qint64 Wang = 1;
// The ids follow the order of the demo members listed above. Li's card 1002 serves as the number
// already held by someone else.
constexpr qint64 Li = 2;
constexpr qint64 Zhang = 3;

// A fixed clock, so the FDate texts written to TblCardReplace and the ledger can be compared as
// "2024-03-05 09:07:02".
const QDateTime Now(QDate(2024, 3, 5), QTime(9, 7, 2));

// Everything a replacement writes.
const QStringList Touched = {
    QStringLiteral("SELECT * FROM User_Info ORDER BY User_ID"),
    QStringLiteral("SELECT * FROM TblCardReplace ORDER BY FID"),
    QStringLiteral("SELECT * FROM TblMemberLedger ORDER BY FID"),
};

// shown is the card the dialog displayed. Run refuses with CardChangedMessage when it no longer
// matches the stored card. The operator is admin 1, whose name the ledger stores as "admin" in
// FMaker.
CardReplacementRequest Request(qint64 member, const QString &shown, const QString &newCard)
{
    CardReplacementRequest r;
    r.memberId = member;
    r.shownCard = shown;
    r.newCard = newCard;
    r.adminId = 1;
    r.now = Now;
    return r;
}

// A new CardReplacement on db for every call, so repeated calls share nothing but the database.
CardReplacementResult Replace(Database &db, const CardReplacementRequest &r)
{
    return CardReplacement(db).Run(r);
}

// The member id is bound as a parameter, not pasted into the SQL text.
QString CardOf(TestDatabase &t, qint64 member)
{
    return t.value(QStringLiteral("SELECT User_Card FROM User_Info WHERE User_ID = ?"), {member})
        .toString();
}

// The table name goes in by arg() because SQL placeholders cannot stand for a table name. Callers
// pass only fixed literal names.
int Rows(TestDatabase &t, const char *table)
{
    return t.value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt();
}

} // namespace

// Eighteen characters is the longest new card that is accepted; nineteen is refused in refusals.
// With passwords off, the demo password 8888 stays as it was.
void TestCardReplacement::replacesCardKeepingTheMember_data()
{
    QTest::addColumn<bool>("passwords");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("password");
    QTest::newRow("passwords off: the old password stays") << false << "9001"
                                                           << "9001"
                                                           << "8888";
    QTest::newRow("passwords on: the new card's password") << true << " 9001 "
                                                           << "9001"
                                                           << "4321";
    QTest::newRow("eighteen characters") << false << "123456789012345678"
                                         << "123456789012345678"
                                         << "8888";
}

void TestCardReplacement::replacesCardKeepingTheMember()
{
    QFETCH(bool, passwords);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, password);
    // Snapshots are taken before the run. valuesBefore leaves out card and password because those
    // two columns are meant to change.
    TestDatabase t(TestDatabase::Content::Demo);
    const QStringList others = FaultInjection::Snapshot(
        t.db, {QStringLiteral("SELECT * FROM User_Info WHERE User_ID <> 3 ORDER BY User_ID")});
    const QStringList valuesBefore = FaultInjection::Snapshot(
        t.db, {QStringLiteral("SELECT User_ID, User_Name, User_ChuZhi, User_Num, User_MoneyAll, "
                              "User_CardCountMoney, User_Stop, User_Date FROM User_Info "
                              "WHERE User_ID = 3")});
    CardReplacementRequest r = Request(Zhang, QStringLiteral("1003"), typed);
    r.cardPasswords = passwords;
    // Password and confirmation are padded on opposite sides, so they only match after trimming.
    // With passwords on, the stored result "4321" shows that both are trimmed before they are
    // compared and stored.
    r.password = QStringLiteral(" 4321");
    r.confirmPassword = QStringLiteral("4321 ");

    const CardReplacementResult done = Replace(t.db, r);
    // QVERIFY2 prints the refusal's message when an unexpected refusal makes the test fail.
    QVERIFY2(!done.refusal, qPrintable(done.refusal ? done.refusal->message : QString()));
    QCOMPARE(done.newCard, stored);
    QCOMPARE(CardOf(t, Zhang), stored);
    QCOMPARE(
        t.value(QStringLiteral("SELECT User_CardPWD FROM User_Info WHERE User_ID = 3")).toString(),
        password);
    // The member row is the same row with the same values; nobody else changed.
    QCOMPARE(FaultInjection::Snapshot(
                 t.db, {QStringLiteral("SELECT User_ID, User_Name, User_ChuZhi, User_Num, "
                                       "User_MoneyAll, User_CardCountMoney, User_Stop, User_Date "
                                       "FROM User_Info WHERE User_ID = 3")}),
             valuesBefore);
    QCOMPARE(FaultInjection::Snapshot(t.db, {QStringLiteral("SELECT * FROM User_Info WHERE "
                                                            "User_ID <> 3 ORDER BY User_ID")}),
             others);

    // The record of the replacement.
    QSqlQuery q =
        t.db.exec(QStringLiteral("SELECT FID, FUserID, FOldCard, FNewCard, FDate, FAdminID FROM "
                                 "TblCardReplace"));
    QVERIFY(q.next());
    // The record's FID is the id returned in the result. The ledger's FRecord holds that same id
    // as text.
    QCOMPARE(q.value(0).toLongLong(), done.id);
    QCOMPARE(q.value(1).toLongLong(), Zhang);
    QCOMPARE(q.value(2).toString(), QStringLiteral("1003"));
    QCOMPARE(q.value(3).toString(), stored);
    QCOMPARE(q.value(4).toString(), QStringLiteral("2024-03-05 09:07:02"));
    QCOMPARE(q.value(5).toInt(), 1);
    QVERIFY(!q.next());

    // One ledger row of kind 补卡: every value before equals the value after
    // and the member's row.
    QSqlQuery l = t.db.exec(
        QStringLiteral("SELECT FUserID, FUserCard, FKind, FRecord, FMaker, FDate, FMemo, "
                       "FMoneyBefore, FMoneyChange, FMoneyAfter, FPointsBefore, FPointsChange, "
                       "FPointsAfter, FSpendingBefore, FSpendingAfter, FCountMoneyBefore, "
                       "FCountMoneyAfter, FServiceID, FUsesChange FROM TblMemberLedger "
                       "WHERE FKind = '补卡'"));
    QVERIFY(l.next());
    QCOMPARE(l.value(0).toLongLong(), Zhang);
    QCOMPARE(l.value(1).toString(), stored);
    QCOMPARE(l.value(2).toString(), LedgerKindText(LedgerKind::CardReplacement));
    QCOMPARE(l.value(2).toString(), QStringLiteral("补卡"));
    QCOMPARE(l.value(3).toString(), QString::number(done.id));
    QCOMPARE(l.value(4).toString(), QStringLiteral("admin"));
    QCOMPARE(l.value(5).toString(), QStringLiteral("2024-03-05 09:07:02"));
    QCOMPARE(l.value(6).toString(), QStringLiteral("原卡号：1003，新卡号：%1").arg(stored));
    // Zhang's stored value of 300 and points of 45 go through with zero change. A replacement
    // moves neither money nor points.
    QCOMPARE(l.value(7).toDouble(), 300.0);
    QCOMPARE(l.value(8).toDouble(), 0.0);
    QCOMPARE(l.value(9).toDouble(), 300.0);
    QCOMPARE(l.value(10).toDouble(), 45.0);
    QCOMPARE(l.value(11).toDouble(), 0.0);
    QCOMPARE(l.value(12).toDouble(), 45.0);
    // Spending before equals spending after, and both equal User_MoneyAll as stored after the
    // replacement.
    QCOMPARE(l.value(13).toDouble(), l.value(14).toDouble());
    QCOMPARE(l.value(13).toDouble(),
             t.value(QStringLiteral("SELECT User_MoneyAll FROM User_Info WHERE User_ID = 3"))
                 .toDouble());
    QCOMPARE(l.value(15).toDouble(), l.value(16).toDouble());
    // Both FServiceID and FUsesChange are zero, since no service or use is involved.
    QCOMPARE(l.value(17).toInt(), 0);
    QCOMPARE(l.value(18).toInt(), 0);
    QVERIFY(!l.next());

    // The old number is a replaced card's from now on; the new one is not.
    QVERIFY(IsReplacedCard(t.db, QStringLiteral("1003")));
    QVERIFY(!IsReplacedCard(t.db, stored));
}

// Every case replaces Wang's shown card 1001. The focus names the dialog box the refusal points
// the cashier at.
void TestCardReplacement::refusals_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("passwords");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    const QString box = QStringLiteral("edt_NewCard");
    QTest::newRow("empty") << "" << false << ""
                           << ""
                           << "新卡号不能为空！" << box;
    QTest::newRow("blanks only") << "   " << false << ""
                                 << ""
                                 << "新卡号不能为空！" << box;
    // The typed number is trimmed before it is compared with the old one, so " 1001 " counts as
    // the same number.
    QTest::newRow("the same number") << "1001" << false << ""
                                     << ""
                                     << "新卡号不能与原卡号相同！" << box;
    QTest::newRow("the same number with blanks") << " 1001 " << false << ""
                                                 << ""
                                                 << "新卡号不能与原卡号相同！" << box;
    QTest::newRow("held by another member") << "1002" << false << ""
                                            << ""
                                            << "此卡号已存在！" << box;
    // 1003 is void here because refusals() first replaces Zhang's 1003 with 3003.
    QTest::newRow("a replaced card's number") << "1003" << false << ""
                                              << "" << ReplacedCardMessage << box;
    QTest::newRow("nineteen characters") << "1234567890123456789" << false << ""
                                         << ""
                                         << "新卡号不能超过18位！" << box;
    // 100000 characters get the same length refusal as nineteen do.
    QTest::newRow("a huge number") << QString(100000, QLatin1Char('9')) << false << ""
                                   << ""
                                   << "新卡号不能超过18位！" << box;
    // This text has 27 characters, so the length rule refuses it.
    QTest::newRow("hostile text, too long") << "'; DROP TABLE User_Info; --" << false << ""
                                            << ""
                                            << "新卡号不能超过18位！" << box;
    // A password of one blank counts as empty once it is trimmed.
    QTest::newRow("passwords on, no password") << "9001" << true << " "
                                               << "1"
                                               << "卡密码不能为空!"
                                               << "edt_FirstPwd";
    QTest::newRow("passwords on, no confirmation") << "9001" << true << "1"
                                                   << ""
                                                   << "确认密码不能为空!"
                                                   << "edt_ConfirmPwd";
    QTest::newRow("passwords on, not matching") << "9001" << true << "1234"
                                                << "1243"
                                                << "两次输入的卡密码不一致!"
                                                << "edt_ConfirmPwd";
}

void TestCardReplacement::refusals()
{
    QFETCH(QString, typed);
    QFETCH(bool, passwords);
    QFETCH(QString, password);
    QFETCH(QString, confirm);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    TestDatabase t(TestDatabase::Content::Demo);
    // 张伟's card 1003 was lost before: its number is void.
    QVERIFY(!Replace(t.db, Request(Zhang, QStringLiteral("1003"), QStringLiteral("3003"))).refusal);
    const QStringList before = FaultInjection::Snapshot(t.db, Touched);

    CardReplacementRequest r = Request(Wang, QStringLiteral("1001"), typed);
    r.cardPasswords = passwords;
    r.password = password;
    r.confirmPassword = confirm;
    const CardReplacementResult result = Replace(t.db, r);
    QVERIFY(result.refusal);
    QCOMPARE(result.refusal->message, message);
    QCOMPARE(result.refusal->focus, focus);
    // A refused run reports id 0.
    QCOMPARE(result.id, qint64(0));
    QCOMPARE(FaultInjection::Snapshot(t.db, Touched), before);
}

void TestCardReplacement::hostileText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("a quote") << "90'01"
                             << "90’01";
    QTest::newRow("SQL in a card") << "'; DROP TABLE x;--"
                                   << "’; DROP TABLE x;--";
    QTest::newRow("double quotes") << "\"9001\""
                                   << "\"9001\"";
    QTest::newRow("Chinese") << "补卡新号九零零一"
                             << "补卡新号九零零一";
    QTest::newRow("wildcards") << "%_\\"
                               << "%_\\";
}

void TestCardReplacement::hostileText()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    TestDatabase t(TestDatabase::Content::Demo);
    // The member count shows that the card text dropped no row and inserted none.
    const int members = Rows(t, "User_Info");
    const CardReplacementResult done = Replace(t.db, Request(Wang, QStringLiteral("1001"), typed));
    QVERIFY2(!done.refusal, qPrintable(done.refusal ? done.refusal->message : QString()));
    // Stored as a card is issued (quotes as ’), bound, never run.
    QCOMPARE(CardOf(t, Wang), stored);
    QCOMPARE(Rows(t, "User_Info"), members);
    QCOMPARE(t.value(QStringLiteral("SELECT FNewCard FROM TblCardReplace")).toString(), stored);
    QCOMPARE(LoadMemberByCard(t.db, stored)->id, Wang);
    // The same text again is a number in use now.
    const CardReplacementResult again = Replace(t.db, Request(Li, QStringLiteral("1002"), typed));
    QVERIFY(again.refusal);
    QCOMPARE(again.refusal->message, MemberText::CardTaken);
}

// Each row names the trigger event under which one of the replacement's three writes is made to
// fail.
void TestCardReplacement::failingWriteLeavesEverything_data()
{
    QTest::addColumn<QString>("write");
    QTest::newRow("the replacement record") << "BEFORE INSERT ON TblCardReplace";
    QTest::newRow("the member's card") << "BEFORE UPDATE OF User_Card ON User_Info";
    QTest::newRow("the ledger row") << "BEFORE INSERT ON TblMemberLedger";
}

void TestCardReplacement::failingWriteLeavesEverything()
{
    QFETCH(QString, write);
    TestDatabase t(TestDatabase::Content::Demo);
    CardReplacementRequest r = Request(Zhang, QStringLiteral("1003"), QStringLiteral("9003"));
    // Passwords are on, so the member update also writes the new card password inside the same
    // operation.
    r.cardPasswords = true;
    r.password = r.confirmPassword = QStringLiteral("1");
    // The run's result is ignored. Only the comparison of the Touched snapshots before and after
    // counts.
    FaultInjection::ExpectNothingWritten(t.db, write, Touched, [&] { Replace(t.db, r); });
    // The old card still works and its number is not void.
    QCOMPARE(LoadOnlyMemberByCard(t.db, QStringLiteral("1003"))->id, Zhang);
    QVERIFY(!IsReplacedCard(t.db, QStringLiteral("1003")));
    // Once the fault is gone the same request goes through.
    QVERIFY(!Replace(t.db, r).refusal);
    QCOMPARE(CardOf(t, Zhang), QStringLiteral("9003"));
}

void TestCardReplacement::secondConfirmationWritesNothing()
{
    TestDatabase t(TestDatabase::Content::Demo);
    const CardReplacementRequest r = Request(Wang, QStringLiteral("1001"), QStringLiteral("9001"));
    QVERIFY(!Replace(t.db, r).refusal);
    const QStringList after = FaultInjection::Snapshot(t.db, Touched);
    // The same confirmation again (a double click): the card shown is gone.
    const CardReplacementResult second = Replace(t.db, r);
    QVERIFY(second.refusal);
    QCOMPARE(second.refusal->message, CardReplacement::CardChangedMessage());
    QCOMPARE(FaultInjection::Snapshot(t.db, Touched), after);
    QCOMPARE(Rows(t, "TblCardReplace"), 1);
}

void TestCardReplacement::cardChangedAtAnotherTill()
{
    TestDatabase t(TestDatabase::Content::Demo);
    // Another till edited the member's card after this dialog showed it.
    t.db.exec(QStringLiteral("UPDATE User_Info SET User_Card = '5001' WHERE User_ID = 1"));
    const QStringList before = FaultInjection::Snapshot(t.db, Touched);
    const CardReplacementResult r =
        Replace(t.db, Request(Wang, QStringLiteral("1001"), QStringLiteral("9001")));
    QVERIFY(r.refusal);
    QCOMPARE(r.refusal->message, CardReplacement::CardChangedMessage());
    QCOMPARE(FaultInjection::Snapshot(t.db, Touched), before);
    // A refused replacement makes neither the shown number nor the stored one void.
    QVERIFY(!IsReplacedCard(t.db, QStringLiteral("1001")));
    QVERIFY(!IsReplacedCard(t.db, QStringLiteral("5001")));
}

void TestCardReplacement::memberGone()
{
    TestDatabase t(TestDatabase::Content::Demo);
    // The member row is deleted while the request still names Wang's id and card.
    DeleteMember(t.db, Wang);
    const QStringList before = FaultInjection::Snapshot(t.db, Touched);
    const CardReplacementResult r =
        Replace(t.db, Request(Wang, QStringLiteral("1001"), QStringLiteral("9001")));
    QVERIFY(r.refusal);
    QCOMPARE(r.refusal->message, QStringLiteral("没有查到此用户！"));
    QCOMPARE(FaultInjection::Snapshot(t.db, Touched), before);
}

// When both tills replace Wang's card, the loser finds 1001 gone and gets CardChangedMessage. When
// two members want one number, the loser finds 9001 taken and gets CardTaken.
void TestCardReplacement::twoTillsAtOnce_data()
{
    // Each till's member and new number; the message of the till that loses.
    QTest::addColumn<qint64>("secondMember");
    QTest::addColumn<QString>("secondCard");
    QTest::addColumn<QString>("loserMessage");
    QTest::newRow("one member, two new numbers")
        << Wang << "9002" << CardReplacement::CardChangedMessage();
    QTest::newRow("one member, one new number")
        << Wang << "9001" << CardReplacement::CardChangedMessage();
    QTest::newRow("two members, one new number") << Li << "9001" << MemberText::CardTaken;
}

void TestCardReplacement::twoTillsAtOnce()
{
    QFETCH(qint64, secondMember);
    QFETCH(QString, secondCard);
    QFETCH(QString, loserMessage);
    TestDatabase t(TestDatabase::Content::Demo);
    // The second till's shown card is its own member's current card: 1001 for Wang and 1002 for
    // Li.
    const QList<CardReplacementRequest> requests = {
        Request(Wang, QStringLiteral("1001"), QStringLiteral("9001")),
        Request(secondMember,
                secondMember == Wang ? QStringLiteral("1001") : QStringLiteral("1002"),
                secondCard)};

    // Each till its own connection on the same file, in a thread of its own,
    // both starting at once; each runs its replacement many times, as a
    // till confirming again and again would.
    std::atomic<int> ready{0};
    // Each thread writes only its own slot, and the main thread reads the slots only after both
    // joins.
    std::array<QStringList, 2> outcomes;
    // A DbError is caught inside the thread and kept as text, because an exception escaping a
    // std::thread function calls std::terminate.
    std::array<QString, 2> errors;
    const auto till = [&](int i) {
        // Each thread opens a connection under a name of its own, because a Qt SQL connection may
        // only be used in the thread that created it.
        Database db(Database::UniqueName(QStringLiteral("till")));
        db.open(t.target());
        // A simple barrier: each thread counts itself in once its connection is open, then spins
        // until both are in, so the two runs overlap.
        ++ready;
        while (ready.load() < 2)
            std::this_thread::yield();
        try {
            // After the win, the winner's later rounds find their shown card gone and are refused.
            // So 40 rounds in total hold exactly one "ok".
            for (int round = 0; round < 20; ++round) {
                const CardReplacementResult r = CardReplacement(db).Run(requests[i]);
                outcomes[i] << (r.refusal ? r.refusal->message : QStringLiteral("ok"));
            }
        } catch (const DbError &e) {
            errors[i] = e.text();
        }
        db.close();
    };
    std::thread a(till, 0), b(till, 1);
    a.join();
    b.join();
    QCOMPARE(errors[0], QString());
    QCOMPARE(errors[1], QString());

    // Exactly one replacement went through, once; every other attempt was
    // refused and wrote nothing.
    const QStringList all = outcomes[0] + outcomes[1];
    QCOMPARE(all.count(QStringLiteral("ok")), 1);
    const int winner = outcomes[0].contains(QStringLiteral("ok")) ? 0 : 1;
    // The loser's 20 outcomes must all be the expected refusal. No write it attempted may have
    // gone through, before or after the winner's.
    QCOMPARE(outcomes[1 - winner], QStringList(20, loserMessage));
    QCOMPARE(Rows(t, "TblCardReplace"), 1);
    // One replacement record and one 补卡 ledger row, whichever till won.
    QCOMPARE(t.value(QStringLiteral("SELECT COUNT(*) FROM TblMemberLedger WHERE FKind = '补卡'"))
                 .toInt(),
             1);
    const CardReplacementRequest &won = requests[winner];
    QCOMPARE(CardOf(t, won.memberId), won.newCard);
    QCOMPARE(t.value(QStringLiteral("SELECT FUserID FROM TblCardReplace")).toLongLong(),
             won.memberId);
    // Nobody but the winner holds the new number.
    QCOMPARE(
        t.value(QStringLiteral("SELECT COUNT(*) FROM User_Info WHERE User_Card = ?"), {won.newCard})
            .toInt(),
        1);
}

// " 1001 " is trimmed to the void number, so padding does not get around the rule.
void TestCardReplacement::replacedNumberIsNeverIssuedAgain_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("as it was") << "1001";
    QTest::newRow("with blanks") << " 1001 ";
}

void TestCardReplacement::replacedNumberIsNeverIssuedAgain()
{
    QFETCH(QString, typed);
    TestDatabase t(TestDatabase::Content::Demo);
    // After this, Wang holds 9001 and 1001 is a replaced card's number.
    QVERIFY(!Replace(t.db, Request(Wang, QStringLiteral("1001"), QStringLiteral("9001"))).refusal);
    const QStringList before = FaultInjection::Snapshot(t.db, Touched);

    // A new card with the old number.
    MemberFields issued;
    issued.card = typed;
    issued.name = QStringLiteral("拾到卡的人");
    issued.sex = QStringLiteral("男");
    issued.expiry = QDate(2999, 1, 1);
    // IssueCard returns a Check that is set when it refuses. Its focus is "UserCard" in the issue
    // window and "Edit1" in the edit window.
    const Check refusedIssue = IssueCard(t.db, issued, false, Now);
    QVERIFY(refusedIssue);
    QCOMPARE(refusedIssue->message, ReplacedCardMessage);
    QCOMPARE(refusedIssue->focus, QStringLiteral("UserCard"));

    // Another member edited to the old number.
    MemberFields edited = issued;
    edited.name = QStringLiteral("李秀英");
    edited.year = QStringLiteral("1982");
    edited.month = QStringLiteral("11");
    edited.day = QStringLiteral("3");
    const Check refusedEdit = SaveMember(t.db, Li, edited, false, Now);
    QVERIFY(refusedEdit);
    QCOMPARE(refusedEdit->message, ReplacedCardMessage);
    QCOMPARE(refusedEdit->focus, QStringLiteral("Edit1"));

    // The member who lost it, edited back to it.
    edited.name = QStringLiteral("王建国");
    // Even Wang, who held 1001 before, is refused when edited back onto it.
    const Check refusedOwn = SaveMember(t.db, Wang, edited, false, Now);
    QVERIFY(refusedOwn);
    QCOMPARE(refusedOwn->message, ReplacedCardMessage);

    // Another replacement to it.
    const CardReplacementResult replaced =
        Replace(t.db, Request(Li, QStringLiteral("1002"), typed));
    QVERIFY(replaced.refusal);
    QCOMPARE(replaced.refusal->message, ReplacedCardMessage);
    // None of the four refusals above changed the rows a replacement writes.
    QCOMPARE(FaultInjection::Snapshot(t.db, Touched), before);

    // Any other number is still issued as before.
    issued.card = QStringLiteral("1009");
    // An unused number is issued, and the empty Check means no refusal. This writes a new member
    // after the snapshot comparison.
    QVERIFY(!IssueCard(t.db, issued, false, Now));
}

void TestCardReplacement::memberOfADuplicateNumberMayStillBeEdited()
{
    TestDatabase t(TestDatabase::Content::Demo);
    // Two members of one number (an old database): one of them replaced it.
    t.db.exec(QStringLiteral("UPDATE User_Info SET User_Card = '1001' WHERE User_ID = 2"));
    // Wang's replacement goes through because 1001 is Wang's own stored card, even though Li holds
    // it as well.
    QVERIFY(!Replace(t.db, Request(Wang, QStringLiteral("1001"), QStringLiteral("9001"))).refusal);
    // The number finds nobody, not even the other holder...
    QVERIFY(!LoadMemberByCard(t.db, QStringLiteral("1001")));
    // GetUserIDByCard reports 0 when the number finds nobody.
    QCOMPARE(GetUserIDByCard(t.db, QStringLiteral("1001")), 0);
    // ...who may still be edited (and can be given a card of their own).
    MemberFields f;
    f.card = QStringLiteral("1001");
    f.name = QStringLiteral("李秀英");
    f.sex = QStringLiteral("女");
    f.year = QStringLiteral("1982");
    f.month = QStringLiteral("11");
    f.day = QStringLiteral("3");
    f.tel = QStringLiteral("0571-1");
    f.expiry = QDate(2999, 1, 1);
    // Li's stored card is already 1001, so keeping it on save is accepted. Compare Li and Wang
    // being moved onto the void number in replacedNumberIsNeverIssuedAgain, which is refused.
    QVERIFY(!SaveMember(t.db, Li, f, false, Now));
    QCOMPARE(t.value(QStringLiteral("SELECT User_Tel FROM User_Info WHERE User_ID = 2")).toString(),
             QStringLiteral("0571-1"));
    // Li's shown card 1001 matches Li's stored card, so Li can move to a number of Li's own.
    QVERIFY(!Replace(t.db, Request(Li, QStringLiteral("1001"), QStringLiteral("9002"))).refusal);
    QCOMPARE(LoadOnlyMemberByCard(t.db, QStringLiteral("9002"))->id, Li);
}

MEMBERPOS_TEST_GUILESS_MAIN(TestCardReplacement)
#include "tst_cardreplacement.moc"
