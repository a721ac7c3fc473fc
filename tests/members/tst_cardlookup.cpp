#include "members/CardReplacement.h"
#include "members/Member.h"
#include "members/MemberFixture.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"

#include <QtTest>

// The one look-up of a typed card: one cleaning rule and one rule for a
// card that finds nobody, for every window that takes a card.
class TestCardLookup : public QObject
{
    Q_OBJECT
private slots:
    void typedCards_data();
    void typedCards();
};

namespace
{

const CardMessages Messages{QStringLiteral("请输入卡号!"), QStringLiteral("没有查到此用户!"),
                            QStringLiteral("Edit1")};

} // namespace

void TestCardLookup::typedCards_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected"); // holder's name, or the refusal's message

    QTest::newRow("exact") << "7001"
                           << "王芳";
    QTest::newRow("blanks around") << " \t7001  "
                                   << "王芳";
    // A card typed with ' was stored with ’, as every card box stores it.
    QTest::newRow("quote stored replaced") << "O'7002"
                                           << "赵强";
    QTest::newRow("stored form typed") << QStringLiteral("O\u20197002") << "赵强";
    QTest::newRow("empty") << ""
                           << "请输入卡号!";
    QTest::newRow("blanks only") << "   "
                                 << "请输入卡号!";
    QTest::newRow("nobody") << "7009"
                            << "没有查到此用户!";
    QTest::newRow("part of a card") << "700"
                                    << "没有查到此用户!";
    // A card two members hold belongs to neither: nothing is booked to the
    // wrong one.
    QTest::newRow("two holders") << "7003" << SharedCardMessage;
    // A lost card's number never finds its holder, nor says the new card.
    QTest::newRow("replaced card") << "7004" << ReplacedCardMessage;
    QTest::newRow("replacing card") << "7005"
                                    << "孙丽";
}

void TestCardLookup::typedCards()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    TestDatabase t;
    using MemberFixture::addMember;
    addMember(t.db, QStringLiteral("7001"), QStringLiteral("王芳"));
    addMember(t.db, QStringLiteral("O\u20197002"), QStringLiteral("赵强"));
    addMember(t.db, QStringLiteral("7003"), QStringLiteral("周一"));
    addMember(t.db, QStringLiteral("7003"), QStringLiteral("周二"));
    CardReplacementRequest r;
    r.memberId = addMember(t.db, QStringLiteral("7004"), QStringLiteral("孙丽"));
    r.shownCard = QStringLiteral("7004");
    r.newCard = QStringLiteral("7005");
    r.adminId = 1;
    r.now = QDateTime(QDate(2024, 3, 5), QTime(9, 0));
    QVERIFY(!CardReplacement(t.db).Run(r).refusal);

    const FoundMember found = FindMemberByCard(t.db, typed, Messages);
    QCOMPARE(found.member.has_value(), !found.refusal.has_value());
    if (found.refusal) {
        QCOMPARE(found.refusal->message, expected);
        QCOMPARE(found.refusal->focus, QStringLiteral("Edit1"));
    } else {
        QCOMPARE(found.member->name, expected);
        QCOMPARE(found.member->card, found.card);
    }
}

MEMBERPOS_TEST_GUILESS_MAIN(TestCardLookup)
#include "tst_cardlookup.moc"
