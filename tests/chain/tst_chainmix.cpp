/*
 * Checks that concurrent tills lose no update. The test method first reads each shared member's
 * stored value, first count-card balance and the ledger row count. It then starts Tills copies of
 * this executable, which RunTests hands to RunTill when given --till, the target kind, its
 * connection string or file, and a till number. Each RunTill works on its own connection and
 * prints one FIGURES line built by TillFigures::toLine. The parent parses every line with
 * FromOutput, sums the figures and requires the database's final balances, ledger growth and bill
 * numbers to match that sum.
 */
#include "countcards/CountConsumption.h"
#include "data/Database.h"
#include "data/TextRules.h"
#include "members/MemberLedger.h"
#include "sales/AmountDue.h"
#include "sales/Checkout.h"
#include "sales/OpenBill.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"
#include "wallet/Recharge.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

// Three tills of a chain working on the same members at once, each a
// process of its own (this executable started with --till): recharges,
// sales paid from the stored value (refused past the balance, then paid in
// cash), and count-card uses (refused when none are left). Each till
// reports what it changed; the database must hold exactly the sum of it.

namespace
{

// Operation kinds rotate with (i + till) % 3, so 36 operations give every till exactly 12 of each
// kind.
constexpr int Tills = 3;
constexpr int OperationsPerTill = 36;
// The members the tills share: 1001 and 1005 by card, with their first
// count-card item.
const QStringList Cards = {QStringLiteral("1001"), QStringLiteral("1005")};

// One till's outcome: in a till that exits with 0, each operation ends either in ++done or, when
// caught as busy, in ++busy, so done + busy equals OperationsPerTill.
struct TillFigures {
    int done = 0;
    int refused = 0;
    int busy = 0;
    int rechecked = 0; // bills shown afresh because the other till paid them
    int written = 0;   // operations that wrote (each writes one ledger row)
    // Milliseconds per operation, busy ones included, because the timer is read after the try and
    // catch.
    qint64 slowestMs = 0;
    qint64 totalMs = 0;
    QList<Money> stored = QList<Money>(Cards.size()); // change of each member's stored value
    QList<qint64> uses = QList<qint64>(Cards.size()); // uses consumed of each member

    // Seven counters come first, then for each card its stored-value change and uses consumed;
    // with two cards that makes the 11 fields FromOutput requires.
    QString toLine() const
    {
        QStringList parts{QString::number(done),    QString::number(refused),
                          QString::number(busy),    QString::number(rechecked),
                          QString::number(written), QString::number(slowestMs),
                          QString::number(totalMs)};
        for (int i = 0; i < Cards.size(); ++i)
            parts << stored[i].toString() << QString::number(uses[i]);
        return QStringLiteral("FIGURES ") + parts.join(QLatin1Char(' '));
    }
    static std::optional<TillFigures> FromOutput(const QByteArray &output)
    {
        // Only the first FIGURES line counts; any other output of the till is skipped.
        for (const QByteArray &line : output.split('\n')) {
            if (!line.startsWith("FIGURES "))
                continue;
            // mid(8) drops the eight characters of the "FIGURES " prefix.
            const QStringList p = QString::fromUtf8(line.mid(8)).split(QLatin1Char(' '));
            // A wrong field count gives nullopt rather than a partial result, so the parent's
            // QVERIFY(f) fails.
            if (p.size() != 7 + 2 * Cards.size())
                return std::nullopt;
            TillFigures f;
            f.done = p[0].toInt();
            f.refused = p[1].toInt();
            f.busy = p[2].toInt();
            f.rechecked = p[3].toInt();
            f.written = p[4].toInt();
            f.slowestMs = p[5].toLongLong();
            f.totalMs = p[6].toLongLong();
            // Card i's stored change is field 7 + 2i and its uses field 8 + 2i, so card 1 reads
            // fields 9 and 10.
            for (int i = 0; i < Cards.size(); ++i) {
                f.stored[i] = *Money::parse(p[7 + 2 * i]);
                f.uses[i] = p[8 + 2 * i].toLongLong();
            }
            return f;
        }
        // Output with no FIGURES line at all also gives nullopt.
        return std::nullopt;
    }
};

qint64 MemberId(Database &db, const QString &card)
{
    return db.scalar(QStringLiteral("SELECT User_ID FROM User_Info WHERE User_Card = ?"), {card})
        .toLongLong();
}

QString FirstItemCode(Database &db, qint64 member)
{
    // The member's count-card row with the lowest FID, the same row the test's before and after
    // queries read, so uses consumed and uses checked refer to one item.
    return db
        .scalar(
            QStringLiteral("SELECT s.FServiceCard FROM TblAddCardCount c JOIN TblServiceInfo s "
                           "ON s.FID = c.FServiceID WHERE c.FUserID = ? ORDER BY c.FID LIMIT 1"),
            {member})
        .toString();
}

// A sale of one line for `member`, paid from the stored value; refused past
// the balance, it is paid in cash. A bill the other till paid meanwhile is
// shown afresh, as the operator would.
bool Sell(Database &db, qint64 member, const Money &price, int till, TillFigures &f, int index)
{
    const QString text = price.toString();
    const SaleLineInput in{{1, QStringLiteral("招牌菜")},
                           {1, QStringLiteral("热菜")},
                           {1, QStringLiteral("张丽")},
                           {2, QStringLiteral("二分店")},
                           QStringLiteral("连锁%1台").arg(till),
                           text,
                           text,
                           QStringLiteral("1"),
                           QStringLiteral("1"),
                           QString()};
    // The line joins the member's open bill before any payment; the bill is looked up by member,
    // so another till's checkout may pay this line.
    OpenBill::AddLine(db, int(member), 1, in, SaleLine::Figures(in));
    bool inCash = false;
    // A retry follows either a changed bill, which makes the loop read the totals again, or a
    // stored-value refusal, after which every later attempt pays in cash; after 50 attempts Sell
    // returns false and the till exits with 2.
    for (int attempt = 0; attempt < 50; ++attempt) {
        const OpenBill::Totals totals = OpenBill::TotalsOf(db, int(member));
        if (totals.lines == 0)
            return true; // the other till paid this line with its own bill
        CheckoutRequest request;
        request.memberId = member;
        request.storeId = 2; // 二分店
        request.bill = totals;
        const Money amount = AmountDue(totals.amount);
        (inCash ? request.paid.cash : request.paid.storedValue) = amount;
        request.adminId = 1;
        request.now = QDateTime::currentDateTime();
        const CheckoutResult r = Checkout(db).Run(request);
        if (!r.refusal) {
            ++f.written;
            // Only stored-value payments change the member's balance, so a cash payment records
            // nothing in stored.
            if (!inCash)
                f.stored[index] -= amount;
            return true;
        }
        // A refusal marked billChanged is counted in rechecked, not refused, and loops back to
        // fresh totals.
        if (r.billChanged) {
            ++f.rechecked;
            continue;
        }
        ++f.refused; // past the balance: the member pays in cash
        inCash = true;
    }
    return false;
}

int RunTill(const DatabaseTarget &target, int till)
{
    // One connection per till process; members and item codes are read once, before the loop.
    Database db(QStringLiteral("till"));
    TillFigures f;
    try {
        db.open(target);
        QList<qint64> members;
        QStringList codes;
        for (const QString &card : Cards) {
            members << MemberId(db, card);
            codes << FirstItemCode(db, members.last());
        }
        for (int i = 0; i < OperationsPerTill; ++i) {
            // The card alternates with i + till, so tills start on different members: at i = 0
            // till 1 uses 1005 and till 2 uses 1001.
            const int who = (i + till) % int(Cards.size());
            QElapsedTimer timer;
            timer.start();
            try {
                // At i = 0 till 1 sells, till 2 uses a count card and till 3 recharges, so all
                // three kinds run at once.
                switch ((i + till) % 3) {
                case 0: {
                    RechargeRequest r;
                    r.memberId = members[who];
                    r.storeId = 1;
                    // Amounts cycle through 5 to 11 times 10000 units with i % 7; the recorded
                    // change comes from the result's before and after balances, not from the
                    // request.
                    r.amount = Money::fromUnits(10000 * (5 + i % 7));
                    r.maker = QStringLiteral("连锁%1台").arg(till);
                    r.adminId = 1;
                    r.now = QDateTime::currentDateTime();
                    const RechargeResult done = Recharge(db).Run(r);
                    // A refused recharge ends the till with exit code 2, which the parent's exit
                    // code check rejects.
                    if (done.refusal)
                        return 2;
                    f.stored[who] += done.balance.after - done.balance.before;
                    ++f.written;
                    break;
                }
                case 1:
                    // Prices are 60, 67, 74, 81 or 88 times 10000 units, chosen by i % 5.
                    if (!Sell(db, members[who], Money::fromUnits(10000 * (60 + 7 * (i % 5))), till,
                              f, who))
                        return 2;
                    break;
                case 2: {
                    CountConsumptionRequest r;
                    r.memberId = members[who];
                    r.serviceCode = codes[who];
                    r.uses = 1;
                    r.storeId = 1;
                    r.adminId = 1;
                    r.now = QDateTime::currentDateTime();
                    const CountConsumptionResult done = CountConsumption(db).Run(r);
                    if (done.refusal)
                        ++f.refused; // no uses left
                    else {
                        // Uses consumed come from the result's before and after counts.
                        f.uses[who] += done.uses.before - done.uses.after;
                        ++f.written;
                    }
                    break;
                }
                }
                ++f.done;
            } catch (const DbError &e) {
                // Only the busy error is tolerated: it counts in busy and the loop goes on; any
                // other database error ends the till with code 3 and no figures.
                if (e.text() != DbError::BusyMessage()) {
                    qWarning("database error: %s", qPrintable(e.text()));
                    return 3;
                }
                ++f.busy;
            }
            f.slowestMs = std::max(f.slowestMs, timer.elapsed());
            f.totalMs += timer.elapsed();
        }
    } catch (const DbError &e) {
        qWarning("database error: %s", qPrintable(e.text()));
        return 3;
    }
    // Figures are printed only on success; the parent reads them from stdout after the process has
    // finished.
    std::printf("%s\n", qPrintable(f.toLine()));
    return 0;
}

} // namespace

class TestChainMix : public QObject
{
    Q_OBJECT
private slots:
    void threeTillsOnTheSameMembers();
};

void TestChainMix::threeTillsOnTheSameMembers()
{
    TestDatabase t(TestDatabase::Content::Demo);
    QList<qint64> members;
    QList<Money> storedBefore;
    QList<qint64> usesBefore;
    for (const QString &card : Cards) {
        members << MemberId(t.db, card);
        storedBefore << Money::fromVariant(
            t.value(QStringLiteral("SELECT User_ChuZhi FROM User_Info WHERE User_ID = ?"),
                    {members.last()}));
        // The same first count-card row that FirstItemCode picks in each till.
        usesBefore << t.value(QStringLiteral("SELECT c.FEnabledCount FROM TblAddCardCount c WHERE "
                                             "c.FUserID = ? ORDER BY c.FID LIMIT 1"),
                              {members.last()})
                          .toLongLong();
    }
    const qint64 ledgerBefore =
        t.value(QStringLiteral("SELECT COUNT(*) FROM TblMemberLedger")).toLongLong();

    QList<QProcess *> tills;
    for (int i = 0; i < Tills; ++i) {
        // Each child gets the parent's environment, while the target is passed explicitly: the
        // server's connection string or the file's path.
        auto *p = new QProcess(this);
        p->setProcessChannelMode(QProcess::SeparateChannels);
        p->setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--till"),
                  t.onServer() ? QStringLiteral("server") : QStringLiteral("file"),
                  t.onServer() ? t.target().connInfo : t.file(), QString::number(i + 1)});
        tills << p;
    }
    QList<TillFigures> figures;
    for (QProcess *p : tills) {
        // Each till gets up to 240 seconds; its stderr becomes the failure message when it exits
        // non-zero.
        QVERIFY(p->waitForFinished(240000));
        const QByteArray errors = p->readAllStandardError();
        QVERIFY2(p->exitCode() == 0, errors.constData());
        const std::optional<TillFigures> f = TillFigures::FromOutput(p->readAllStandardOutput());
        QVERIFY(f);
        figures << *f;
    }

    // No update lost: each member holds what it held plus every change the
    // tills reported, and no limit was passed.
    TillFigures sum;
    // slowestMs is the maximum over tills, every other counter a plain sum.
    for (const TillFigures &f : figures) {
        sum.done += f.done;
        sum.refused += f.refused;
        sum.busy += f.busy;
        sum.rechecked += f.rechecked;
        sum.written += f.written;
        sum.slowestMs = std::max(sum.slowestMs, f.slowestMs);
        sum.totalMs += f.totalMs;
        for (int i = 0; i < Cards.size(); ++i) {
            sum.stored[i] += f.stored[i];
            sum.uses[i] += f.uses[i];
        }
    }
    for (int i = 0; i < Cards.size(); ++i) {
        const Money stored = Money::fromVariant(t.value(
            QStringLiteral("SELECT User_ChuZhi FROM User_Info WHERE User_ID = ?"), {members[i]}));
        // Compared as strings, so a failure shows both amounts readably.
        QCOMPARE(stored.toString(), (storedBefore[i] + sum.stored[i]).toString());
        QVERIFY2(!stored.isNegative(), qPrintable(stored.toString()));
        const qint64 uses = t.value(QStringLiteral("SELECT c.FEnabledCount FROM TblAddCardCount c "
                                                   "WHERE c.FUserID = ? ORDER BY c.FID LIMIT 1"),
                                    {members[i]})
                                .toLongLong();
        QCOMPARE(uses, usesBefore[i] - sum.uses[i]);
        QVERIFY(uses >= 0);
    }
    // The limits were reached: some sales went to cash, some uses were refused.
    QVERIFY(sum.refused > 0);
    // The tills tolerate busy errors, but here none may have occurred, so every operation must
    // have completed.
    QCOMPARE(sum.done + sum.busy, Tills * OperationsPerTill);
    QCOMPARE(sum.busy, 0);

    // Every bill number unique, every ledger row there, the accounts agree.
    for (const char *table : {"S_Sale", "TblAddMoney", "TblCardCountSale"})
        QCOMPARE(
            t.value(QStringLiteral("SELECT COUNT(*) FROM (SELECT FBillNo FROM %1 WHERE FBillNo "
                                   "<> '' GROUP BY FBillNo HAVING COUNT(*) > 1) d")
                        .arg(QLatin1String(table)))
                .toInt(),
            0);
    // Each operation that wrote adds exactly one ledger row, so ledger growth must equal written.
    QCOMPARE(t.value(QStringLiteral("SELECT COUNT(*) FROM TblMemberLedger")).toLongLong() -
                 ledgerBefore,
             qint64(sum.written));
    const LedgerCheck check = CheckLedger(t.db);
    QVERIFY2(check.agrees(), qPrintable(LedgerCheckSummary(check)));
    QCOMPARE(t.value(QStringLiteral("SELECT COUNT(*) FROM S_Order")).toInt(), 0);

    // The mean divides by at least 1, so a run with no operations does not divide by zero.
    qInfo("%s: %d operations, %d refused at a limit, %d busy, %d bills shown afresh, "
          "slowest %lld ms, mean %.1f ms",
          t.onServer() ? "server" : "file", sum.done, sum.refused, sum.busy, sum.rechecked,
          sum.slowestMs, double(sum.totalMs) / std::max(1, sum.done + sum.busy));
}

static int RunTests(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Five arguments starting with --till make this process a till: argv[2] picks server or file,
    // argv[3] holds the connection string or path, argv[4] the till number; otherwise the tests
    // run.
    if (argc == 5 && qstrcmp(argv[1], "--till") == 0) {
        const QString where = QString::fromLocal8Bit(argv[3]);
        return RunTill(qstrcmp(argv[2], "server") == 0 ? DatabaseTarget::Server(where)
                                                       : DatabaseTarget::File(where),
                       QString::fromLocal8Bit(argv[4]).toInt());
    }
    TestChainMix test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
MEMBERPOS_TEST_ENTRY(RunTests)

#include "tst_chainmix.moc"
