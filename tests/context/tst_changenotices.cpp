/*
 * Checks that Perform, given a ChangeNotices hub and an operation, emits salesChanged,
 * memberChanged and countCardsChanged after a write according to the operation's kind, and emits
 * nothing when the operation refuses or throws. Scripted plays the operation: it throws, returns a
 * refusal, or marks a write of its kind with id 41 for its member. Heard connects to all three
 * signals and records each emission as text in the order received, so each data row's expected
 * list is compared against the emission order as well as the set.
 */
#include "context/ChangeNotices.h"
#include "support/TestRunner.h"

#include <QSignalSpy>
#include <QtTest>

// An operation run through Perform announces, after it wrote, what the
// one table says it touched, and nothing when it was refused or failed.
class TestChangeNotices : public QObject
{
    Q_OBJECT
private slots:
    void announced_data();
    void announced();
    void refusedAndFailedAnnounceNothing();
};

namespace
{

// A stand-in operation: writes (or refuses, or fails) as told.
struct Scripted {
    OperationKind kind;
    qint64 member = 0;
    bool refuse = false;
    bool fail = false;

    // The int parameter is ignored; only the flags decide the outcome, with fail checked before
    // refuse.
    Outcome Run(int) const
    {
        if (fail)
            throw std::runtime_error("database failure");
        if (refuse)
            return Refused(QStringLiteral("不能操作！"), QStringLiteral("Edit1"));
        Outcome out;
        // Id 41 is what announced checks as out.id, showing Perform hands back the operation's own
        // Outcome.
        out.markWritten(kind, 41, member);
        return out;
    }
};

// The signals one announcement emitted, in order, with their member ids.
struct Heard {
    explicit Heard(ChangeNotices &notices)
    {
        // Lambdas capture this, so a Heard must outlive any emission; the tests keep it on the
        // stack beside the notices.
        QObject::connect(&notices, &ChangeNotices::salesChanged,
                         [this] { said << QStringLiteral("sales"); });
        QObject::connect(&notices, &ChangeNotices::memberChanged,
                         [this](qint64 id) { said << QStringLiteral("member %1").arg(id); });
        QObject::connect(&notices, &ChangeNotices::countCardsChanged,
                         [this](qint64 id) { said << QStringLiteral("count %1").arg(id); });
    }
    QStringList said;
};

} // namespace

void TestChangeNotices::announced_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<qint64>("member");
    QTest::addColumn<QStringList>("expected");

    const auto row = [](const char *name, OperationKind kind, qint64 member,
                        const QStringList &expected) {
        // The kind goes in as an int and is cast back to OperationKind in announced.
        QTest::newRow(name) << int(kind) << member << expected;
    };
    row("member checkout", OperationKind::MemberCheckout, 7, {"sales", "member 7"});
    row("member's retail sale", OperationKind::RetailCheckout, 7, {"sales", "member 7"});
    // Member 0 (a walk-in) gets no memberChanged for a retail sale, yet for MembersAddedOrRemoved
    // memberChanged still fires with id 0.
    row("walk-in sale", OperationKind::RetailCheckout, 0, {"sales"});
    row("return", OperationKind::SaleReturn, 7, {"sales", "member 7"});
    row("recharge", OperationKind::Recharge, 7, {"member 7"});
    row("withdrawal", OperationKind::Withdrawal, 7, {"member 7"});
    row("redemption", OperationKind::Redemption, 7, {"member 7"});
    row("count top-up", OperationKind::CountTopUp, 7, {"member 7", "count 7"});
    row("count consumption", OperationKind::CountConsumption, 7, {"count 7"});
    row("count refund", OperationKind::CountRefund, 7, {"count 7"});
    row("card replaced", OperationKind::CardReplacement, 7, {"member 7"});
    row("member edited", OperationKind::MemberEdit, 7, {"member 7"});
    row("members added", OperationKind::MembersAddedOrRemoved, 0, {"member 0"});
    row("service items", OperationKind::ServiceItemEdit, 0, {"count 0"});
    // A written till closing announces nothing at all.
    row("till closed", OperationKind::TillClosing, 0, {});
}

void TestChangeNotices::announced()
{
    QFETCH(int, kind);
    QFETCH(qint64, member);
    QFETCH(QStringList, expected);
    ChangeNotices notices;
    Heard heard(notices);
    const Outcome out = Perform(notices, Scripted{OperationKind(kind), member}, 0);
    QVERIFY(out.written());
    QCOMPARE(out.id, qint64(41));
    QCOMPARE(heard.said, expected);
}

void TestChangeNotices::refusedAndFailedAnnounceNothing()
{
    ChangeNotices notices;
    Heard heard(notices);
    const Outcome refused =
        Perform(notices, Scripted{OperationKind::MemberCheckout, 7, /*refuse=*/true}, 0);
    QVERIFY(!refused.written());
    // The refusal keeps the control name given to Refused, here the focus target "Edit1".
    QCOMPARE(refused.refusal->focus, QStringLiteral("Edit1"));
    QVERIFY_THROWS_EXCEPTION(
        std::runtime_error,
        Perform(notices, Scripted{OperationKind::Recharge, 7, false, /*fail=*/true}, 0));
    // Neither the refused nor the throwing run emitted any signal.
    QCOMPARE(heard.said, QStringList());
}

MEMBERPOS_TEST_GUILESS_MAIN(TestChangeNotices)
#include "tst_changenotices.moc"
