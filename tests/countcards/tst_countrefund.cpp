#include "countcards/ConsumptionFixture.h"
#include "countcards/CountConsumption.h"
#include "countcards/CountRefund.h"
#include "data/Lookups.h"
#include "support/FaultInjection.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"

#include <QProcess>
#include <QSqlRecord>
#include <QThread>
#include <QtTest>

// The count refund: which consumption gives back how many uses to whom,
// its refusals, failing writes, two tills refunding the same lines, the
// member search and the window's selects. Consumptions are booked through
// the consumption itself on the shop of ConsumptionFixture.h (林小雨 2001
// holds 3 uses of X01 and 7 of X04; 2002 周强 1 of X01; 2003 周强 4 of X02).
class TestCountRefund : public QObject
{
    Q_OBJECT
private slots:
    void refunds_data();
    void refunds();
    void refusalsWriteNothing_data();
    void refusalsWriteNothing();
    void checkEntry_data();
    void checkEntry();
    void secondRefundWritesNothing();
    void failingWriteLeavesNothing_data();
    void failingWriteLeavesNothing();
    void twoTillsRefundEachLineOnce();
    void findMember_data();
    void findMember();
    void records();
    void lines();
};

namespace
{

struct Shop {
    TestDatabase t;
    ConsumptionFixture f{t.db};
};

const QString Bill = QStringLiteral("20243513");

// Consumes through the consumption itself; returns the line id.
qint64 Consume(Database &db, qint64 member, const QString &code, int uses,
               const QString &billNo = Bill)
{
    return ConsumptionFixture::consume(db, member, code, uses, billNo,
                                       QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2)),
                                       QStringLiteral(" 周末 "));
}

CountRefundRequest Request(qint64 historyId)
{
    CountRefundRequest r;
    r.historyId = historyId;
    r.daogouId = 2;
    r.storeId = 2;
    r.adminId = 3;
    r.now = QDateTime(QDate(2024, 3, 6), QTime(10, 0, 0));
    return r;
}

QStringList Touched()
{
    return ConsumptionFixture::Touched()
           << QStringLiteral("SELECT * FROM TblCardCountReturn ORDER BY FID");
}

QStringList Snapshot(Shop &s)
{
    return FaultInjection::Snapshot(s.t.db, Touched());
}

QStringList Column(Database &db, const QuerySource &source, int column)
{
    QSqlQuery q = db.exec(source.sql, source.binds);
    QStringList values;
    while (q.next())
        values << q.value(column).toString();
    return values;
}

QStringList Titles(Database &db, const QuerySource &source)
{
    QSqlQuery q = db.exec(source.sql, source.binds);
    QStringList names;
    for (int i = 0; i < q.record().count(); ++i)
        names << q.record().fieldName(i);
    return names;
}

// Uses left of every balance, in the fixture's order.
QStringList Left(Shop &s)
{
    return Column(
        s.t.db, {QStringLiteral("SELECT FEnabledCount FROM TblAddCardCount ORDER BY FID"), {}}, 0);
}

QStringList RecordCounts(Shop &s)
{
    return Column(s.t.db, {QStringLiteral("SELECT FCount FROM TblCardCountSale ORDER BY FID"), {}},
                  0);
}

int TillAttempts = 3;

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

// One till of twoTillsRefundEachLineOnce: refunds lines first..last, each
// `TillAttempts` times, and prints how many refunds went through.
int RunTill(const QString &database, qint64 first, qint64 last, qint64 startAt)
{
    Database db(QStringLiteral("till"));
    db.open(TillTarget(database));
    while (QDateTime::currentMSecsSinceEpoch() < startAt)
        QThread::msleep(1);
    int done = 0;
    try {
        for (int round = 0; round < TillAttempts; ++round) {
            for (qint64 id = first; id <= last; ++id) {
                QThread::msleep(1);
                const CountRefundResult r = CountRefund(db).Run(Request(id));
                if (r.refusal) {
                    if (r.refusal->message != CountRefund::AlreadyRefundedMessage())
                        return 3;
                    continue;
                }
                if (r.uses != 1 || r.usesLeft.after != r.usesLeft.before + 1)
                    return 5;
                ++done;
            }
        }
    } catch (const DbError &e) {
        qWarning("database error: %s", qPrintable(e.text()));
        return 4;
    }
    printf("%d\n", done);
    return 0;
}

} // namespace

void TestCountRefund::refunds_data()
{
    // Consumptions as "card code uses" (one bill, one moment unless the
    // fourth word names another bill), the index of the one refunded, then
    // the uses left of every balance and the count of every record after.
    QTest::addColumn<QStringList>("consumed");
    QTest::addColumn<int>("refunded");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QStringList>("recordCounts");
    // Balances in order: 林小雨 X01 X02 X03 X04 P%_1, 2002 X01, 2003 X02.
    QTest::newRow("three uses back")
        << QStringList{"2001 X04 3"} << 0 << QStringList{"3", "0", "5", "7", "2", "1", "4"}
        << QStringList{"0"};
    QTest::newRow("second item of a bill: the first keeps its uses")
        << QStringList{"2001 X01 2", "2001 X04 3"} << 1
        << QStringList{"1", "0", "5", "7", "2", "1", "4"} << QStringList{"2", "0"};
    QTest::newRow("first item of a bill: the second keeps its uses")
        << QStringList{"2001 X01 2", "2001 X04 3"} << 0
        << QStringList{"3", "0", "5", "4", "2", "1", "4"} << QStringList{"0", "3"};
    QTest::newRow("same item twice in one bill at one moment")
        << QStringList{"2001 X04 2", "2001 X04 3"} << 1
        << QStringList{"3", "0", "5", "5", "2", "1", "4"} << QStringList{"2", "0"};
    QTest::newRow("same item twice, the first refunded")
        << QStringList{"2001 X04 2", "2001 X04 3"} << 0
        << QStringList{"3", "0", "5", "4", "2", "1", "4"} << QStringList{"0", "3"};
    QTest::newRow("two members in one bill: the uses go to the line's member")
        << QStringList{"2001 X01 1", "2002 X01 1"} << 1
        << QStringList{"2", "0", "5", "7", "2", "1", "4"} << QStringList{"1", "0"};
    QTest::newRow("one bill of several: the other bill keeps its uses")
        << QStringList{"2001 X04 1 1111", "2001 X04 1 2222"} << 0
        << QStringList{"3", "0", "5", "6", "2", "1", "4"} << QStringList{"0", "1"};
}

void TestCountRefund::refunds()
{
    QFETCH(QStringList, consumed);
    QFETCH(int, refunded);
    QFETCH(QStringList, left);
    QFETCH(QStringList, recordCounts);
    Shop s;
    QList<qint64> lines;
    for (const QString &c : consumed) {
        const QStringList w = c.split(QLatin1Char(' '));
        const qint64 member = GetUserIDByCard(s.t.db, w[0]);
        lines << Consume(s.t.db, member, w[1], w[2].toInt(), w.size() > 3 ? w[3] : Bill);
    }
    const qint64 line = lines[refunded];
    const QStringList chosen = consumed[refunded].split(QLatin1Char(' '));
    const qint64 member = GetUserIDByCard(s.t.db, chosen[0]);
    const QString billNo = chosen.size() > 3 ? chosen[3] : Bill;
    const int uses = chosen[2].toInt();

    const CountRefundResult r = CountRefund(s.t.db).Run(Request(line));
    QVERIFY2(!r.refusal, qPrintable(r.refusal ? r.refusal->message : QString()));
    QCOMPARE(r.memberId, member);
    // What the notices announce: the consumption's member's count-card uses.
    QCOMPARE(r.id, r.returnId);
    QCOMPARE(r.touched, Touches(Touch::CountCards));
    QCOMPARE(r.uses, uses);
    QCOMPARE(r.billNo, billNo);
    QCOMPARE(r.usesLeft.after - r.usesLeft.before, qint64(uses));
    QCOMPARE(Left(s), left);
    QCOMPARE(RecordCounts(s), recordCounts);

    // The negative line: the consumption's bill, member and item, the
    // refund's shop assistant, store, operator and time, no points, the
    // consumption's remark trimmed followed by 退货.
    QSqlQuery h = s.t.db.exec(
        QStringLiteral("SELECT FBillNo, FUserID, FServiceID, FCount, FDaoGouID, FStoreID, "
                       "FAdminID, FDate, FScore, FMemo FROM TblCardCountSaleHistory WHERE FID = ?"),
        {r.historyId});
    QVERIFY(h.next());
    const QVariantList expected = {billNo,      member,
                                   r.serviceId, -uses,
                                   2,           2,
                                   3,           QStringLiteral("2024-03-06 10:00:00"),
                                   0,           QStringLiteral("周末退货")};
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(h.value(i).toString(), expected[i].toString());
    // The refund record carries the same, with the bill number.
    QSqlQuery ret = s.t.db.exec(
        QStringLiteral("SELECT FBillNo, FUserID, FServiceID, FCount, FStoreID, FAdminID, FDate, "
                       "FMemo FROM TblCardCountReturn WHERE FID = ?"),
        {r.returnId});
    QVERIFY(ret.next());
    const QVariantList expectedReturn = {billNo,
                                         member,
                                         r.serviceId,
                                         -uses,
                                         2,
                                         3,
                                         QStringLiteral("2024-03-06 10:00:00"),
                                         QStringLiteral("周末退货")};
    for (int i = 0; i < expectedReturn.size(); ++i)
        QCOMPARE(ret.value(i).toString(), expectedReturn[i].toString());
    QCOMPARE(s.t.value(QStringLiteral("SELECT COUNT(*) FROM TblCardCountReturn")).toInt(), 1);
}

void TestCountRefund::refusalsWriteNothing_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("message");
    QTest::newRow("already given back") << "refunded"
                                        << "该记录已经退次!";
    QTest::newRow("a refund line itself") << "refund line"
                                          << "该记录已经退次!";
    QTest::newRow("zero uses consumed") << "zero"
                                        << "该记录的消费次数为0,不需要退次!";
    QTest::newRow("no such line") << "unknown line"
                                  << "计次消费明细中不存在消费明细记录!";
    QTest::newRow("record gone") << "record gone"
                                 << "计次消费记录中不存在该消费记录,不能退次!";
    QTest::newRow("member deleted") << "member gone"
                                    << "该会员已不存在（可能已被删除），不能退次！";
    QTest::newRow("balance gone") << "balance gone"
                                  << "该会员没有该计次项目的充次记录,不能退次!";
    QTest::newRow("store removed meanwhile") << "store gone"
                                             << "所选门店已不存在，请重新选择门店！";
    QTest::newRow("shop assistant removed meanwhile") << "daogou gone"
                                                      << "所选销售员已不存在，请重新选择销售员！";
}

void TestCountRefund::refusalsWriteNothing()
{
    QFETCH(QString, setup);
    QFETCH(QString, message);
    Shop s;
    qint64 line = Consume(s.t.db, s.f.lin, QStringLiteral("X04"), 2);
    if (setup == QLatin1String("refunded")) {
        QVERIFY(!CountRefund(s.t.db).Run(Request(line)).refusal);
    } else if (setup == QLatin1String("refund line")) {
        line = CountRefund(s.t.db).Run(Request(line)).historyId;
    } else if (setup == QLatin1String("zero")) {
        line = Consume(s.t.db, s.f.lin, QStringLiteral("X01"), 0);
    } else if (setup == QLatin1String("unknown line")) {
        line += 100;
    } else if (setup == QLatin1String("record gone")) {
        s.t.db.exec(QStringLiteral("DELETE FROM TblCardCountSale"));
    } else if (setup == QLatin1String("member gone")) {
        s.t.db.exec(QStringLiteral("DELETE FROM User_Info WHERE User_ID = ?"), {s.f.lin});
    } else if (setup == QLatin1String("balance gone")) {
        s.t.db.exec(QStringLiteral("DELETE FROM TblAddCardCount WHERE FUserID = ? AND "
                                   "FServiceID = ?"),
                    {s.f.lin, s.f.wash2});
    } else if (setup == QLatin1String("store gone")) {
        s.t.db.exec(QStringLiteral("DELETE FROM SL_Store WHERE StoreID = 2"));
    } else if (setup == QLatin1String("daogou gone")) {
        s.t.db.exec(QStringLiteral("DELETE FROM SL_DaoGou WHERE DaoGouID = 2"));
    }
    const QStringList before = Snapshot(s);
    const CountRefundResult r = CountRefund(s.t.db).Run(Request(line));
    QVERIFY(r.refusal);
    QCOMPARE(r.refusal->message, message);
    QCOMPARE(r.touched, Touches());
    QCOMPARE(Snapshot(s), before);
    const std::optional<Refusal> checked = CountRefund(s.t.db).Check(Request(line));
    QVERIFY(checked);
    QCOMPARE(checked->message, message);
    QCOMPARE(checked->focus, r.refusal->focus);
    // The window's check before its question says the same of the line.
    // (The store and shop assistant are the operation's, not the line's.)
    const std::optional<Refusal> early = CountRefund::CheckLine(s.t.db, line);
    const bool ofTheLine =
        setup != QLatin1String("store gone") && setup != QLatin1String("daogou gone");
    QCOMPARE(early ? early->message : QString(), ofTheLine ? message : QString());
}

void TestCountRefund::checkEntry_data()
{
    QTest::addColumn<bool>("daogou"); // a shop assistant picked
    QTest::addColumn<bool>("store");  // a store picked
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("both") << true << true << ""
                          << "";
    QTest::newRow("no shop assistant") << false << true << "请指定销售员!"
                                       << "cbSalePerson";
    QTest::newRow("neither: the shop assistant first") << false << false << "请指定销售员!"
                                                       << "cbSalePerson";
    QTest::newRow("no store") << true << false << "请指定门店!"
                              << "cbStore";
}

void TestCountRefund::checkEntry()
{
    QFETCH(bool, daogou);
    QFETCH(bool, store);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    CountRefundChoices chosen;
    if (daogou)
        chosen.daogouId = 2;
    if (store)
        chosen.storeId = 2;
    const std::optional<Refusal> refusal = CountRefund::CheckEntry(chosen);
    QCOMPARE(refusal ? refusal->message : QString(), message);
    QCOMPARE(refusal ? refusal->focus : QString(), focus);
}

void TestCountRefund::secondRefundWritesNothing()
{
    Shop s;
    const qint64 line = Consume(s.t.db, s.f.lin, QStringLiteral("X01"), 3);
    QCOMPARE(ConsumptionFixture::left(s.t.db, s.f.lin, s.f.wash), 0);
    // A double click: the same line twice in a row.
    const CountRefundResult first = CountRefund(s.t.db).Run(Request(line));
    QVERIFY(!first.refusal);
    const QStringList after = Snapshot(s);
    const CountRefundResult second = CountRefund(s.t.db).Run(Request(line));
    QVERIFY(second.refusal);
    QCOMPARE(second.refusal->message, CountRefund::AlreadyRefundedMessage());
    QCOMPARE(Snapshot(s), after);
    QCOMPARE(ConsumptionFixture::left(s.t.db, s.f.lin, s.f.wash), 3);
}

void TestCountRefund::failingWriteLeavesNothing_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("message");
    QTest::newRow("negative line") << "BEFORE INSERT ON TblCardCountSaleHistory"
                                   << "在处理退次操作时异常, 错误SQL如下：";
    QTest::newRow("consumption record") << "BEFORE UPDATE ON TblCardCountSale"
                                        << "在处理退次操作时异常,错误SQL如下:";
    QTest::newRow("balance") << "BEFORE UPDATE ON TblAddCardCount"
                             << "在处理退次操作时异常,错误SQL如下：";
    QTest::newRow("refund record") << "BEFORE INSERT ON TblCardCountReturn"
                                   << "在处理退次操作时异常,错误SQL如下：";
}

void TestCountRefund::failingWriteLeavesNothing()
{
    QFETCH(QString, trigger);
    QFETCH(QString, message);
    Shop s;
    const qint64 line = Consume(s.t.db, s.f.lin, QStringLiteral("X04"), 3);
    const QStringList before = Snapshot(s);
    FaultInjection::Arm(s.t.db, trigger);
    QString error;
    try {
        CountRefund(s.t.db).Run(Request(line));
    } catch (const DbError &e) {
        error = e.text();
    }
    FaultInjection::Disarm(s.t.db);
    QVERIFY2(error.startsWith(message), qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("injected fault")), qPrintable(error));
    QCOMPARE(Snapshot(s), before);

    // Without the fault the same refund goes through.
    const CountRefundResult r = CountRefund(s.t.db).Run(Request(line));
    QVERIFY(!r.refusal);
    QCOMPARE(ConsumptionFixture::left(s.t.db, s.f.lin, s.f.wash2), 7);
}

void TestCountRefund::twoTillsRefundEachLineOnce()
{
    Shop s;
    // 30 consumptions of one use; two tills each try to refund every one of
    // them three times, at the same time.
    s.t.db.exec(QStringLiteral("UPDATE TblAddCardCount SET FEnabledCount = 30 WHERE FID = ?"),
                {s.f.linWash});
    QList<qint64> lines;
    for (int i = 0; i < 30; ++i)
        lines << Consume(s.t.db, s.f.lin, QStringLiteral("X01"), 1);
    QCOMPARE(ConsumptionFixture::left(s.t.db, s.f.lin, s.f.wash), 0);
    const QString startAt = QString::number(QDateTime::currentMSecsSinceEpoch() + 1500);
    QProcess a, b;
    for (QProcess *p : {&a, &b}) {
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->setReadChannel(QProcess::StandardOutput);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--till"), TillArgument(s.t), QString::number(lines.first()),
                  QString::number(lines.last()), startAt});
    }
    QVERIFY(a.waitForFinished(120000));
    QVERIFY(b.waitForFinished(120000));
    QCOMPARE(a.exitCode(), 0);
    QCOMPARE(b.exitCode(), 0);
    const int doneA = a.readAllStandardOutput().trimmed().toInt();
    const int doneB = b.readAllStandardOutput().trimmed().toInt();
    // Every consumption was given back exactly once.
    QCOMPARE(doneA + doneB, 30);
    QCOMPARE(ConsumptionFixture::left(s.t.db, s.f.lin, s.f.wash), 30);
    QCOMPARE(s.t.value(QStringLiteral("SELECT COUNT(*) FROM TblCardCountReturn")).toInt(), 30);
    QCOMPARE(s.t.value(QStringLiteral("SELECT SUM(FCount) FROM TblCardCountSaleHistory")).toInt(),
             0);
    QCOMPARE(s.t.value(QStringLiteral("SELECT SUM(FCount) FROM TblCardCountSale")).toInt(), 0);
}

void TestCountRefund::findMember_data()
{
    QTest::addColumn<bool>("byName");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("card");    // of the member found; empty: none
    QTest::addColumn<QString>("message"); // what the window says of none
    const QString none = QStringLiteral("不存在该会员,请核对录入的会员信息是否正确!");
    const QString empty = QStringLiteral("请先指定会员信息!");
    QTest::newRow("card") << false << "2001"
                          << "2001" << QString();
    QTest::newRow("card with blanks") << false << " 2002 "
                                      << "2002" << QString();
    QTest::newRow("part of a card") << false << "200"
                                    << "" << none;
    QTest::newRow("name part") << true << "小雨"
                               << "2001" << QString();
    QTest::newRow("two of one name: the first") << true << "周"
                                                << "2002" << QString();
    QTest::newRow("quote") << true << "林'"
                           << "" << none;
    QTest::newRow("wildcards") << true << "%"
                               << "" << none;
    QTest::newRow("card quote") << false << "2001' OR '1'='1"
                                << "" << none;
    QTest::newRow("no card typed") << false << "  "
                                   << "" << empty;
    QTest::newRow("no name typed") << true << ""
                                   << "" << empty;
}

void TestCountRefund::findMember()
{
    QFETCH(bool, byName);
    QFETCH(QString, text);
    QFETCH(QString, card);
    QFETCH(QString, message);
    Shop s;
    const FoundMember found = CountRefund::FindMember(
        s.t.db, byName ? RefundMemberKey::Name : RefundMemberKey::Card, text);
    QCOMPARE(found.member ? found.member->card : QString(), card);
    QCOMPARE(found.refusal ? found.refusal->message : QString(), message);
    if (found.refusal)
        QCOMPARE(found.refusal->focus, QStringLiteral("edtUserInfo"));
}

void TestCountRefund::records()
{
    Shop s;
    // One bill of three consumptions of 林小雨, one of 周强 in another bill.
    for (const QString &code :
         {QStringLiteral("X01"), QStringLiteral("X04"), QStringLiteral("X04")})
        Consume(s.t.db, s.f.lin, code, 1);
    Consume(s.t.db, s.f.zhou1, QStringLiteral("X01"), 1, QStringLiteral("9999"));
    const QStringList titles = {"序号", "卡号", "姓名", "消费日期", "操作员", "单据号", "备注"};
    QCOMPARE(Titles(s.t.db, CountRefund::Records(s.f.lin)), titles);
    QCOMPARE(Titles(s.t.db, CountRefund::EmptyRecords()), titles);
    QVERIFY(Column(s.t.db, CountRefund::EmptyRecords(), 0).isEmpty());
    // Each record once, however many lines its bill holds.
    const QuerySource mine = CountRefund::Records(s.f.lin);
    QCOMPARE(Column(s.t.db, mine, 0), (QStringList{"1", "2", "3"}));
    QCOMPARE(Column(s.t.db, mine, 1), (QStringList{"2001", "2001", "2001"}));
    QCOMPARE(Column(s.t.db, mine, 3).first(), QStringLiteral("2024-03-05 09:07:02"));
    QCOMPARE(Column(s.t.db, mine, 4).first(), QStringLiteral("admin"));
    QCOMPARE(Column(s.t.db, mine, 5), (QStringList{Bill, Bill, Bill}));
    QCOMPARE(Column(s.t.db, CountRefund::Records(s.f.zhou1), 5), QStringList{"9999"});
    QVERIFY(Column(s.t.db, CountRefund::Records(s.f.zhou2), 0).isEmpty());
}

void TestCountRefund::lines()
{
    Shop s;
    const qint64 first = Consume(s.t.db, s.f.lin, QStringLiteral("X01"), 2);
    Consume(s.t.db, s.f.zhou1, QStringLiteral("X01"), 1); // same bill, another member
    Consume(s.t.db, s.f.lin, QStringLiteral("X04"), 1, QStringLiteral("7777"));
    QVERIFY(!CountRefund(s.t.db).Run(Request(first)).refusal);
    const QStringList titles = {"序号",   "卡号", "姓名",   "计次项目", "消费次数",
                                "销售员", "门店", "单据号", "积分"};
    QCOMPARE(Titles(s.t.db, CountRefund::MemberLines(s.f.lin)), titles);
    QCOMPARE(Titles(s.t.db, CountRefund::BillLines(Bill)), titles);
    QCOMPARE(Titles(s.t.db, CountRefund::EmptyLines()), titles);
    QVERIFY(Column(s.t.db, CountRefund::EmptyLines(), 0).isEmpty());
    // The member's lines, the refund included, with the line's own item,
    // shop assistant and store.
    const QuerySource mine = CountRefund::MemberLines(s.f.lin);
    QCOMPARE(Column(s.t.db, mine, 3), (QStringList{"洗车", "洗车", "洗车"}));
    QCOMPARE(Column(s.t.db, mine, 4), (QStringList{"2", "1", "-2"}));
    QCOMPARE(Column(s.t.db, mine, 5), (QStringList{"小王", "小王", "小李"}));
    QCOMPARE(Column(s.t.db, mine, 6), (QStringList{"总店", "总店", "二分店"}));
    QCOMPARE(Column(s.t.db, mine, 7), (QStringList{Bill, "7777", Bill}));
    // A bill's lines: every member's; blanks around the number ignored; a
    // quote or a wildcard finds nothing.
    QCOMPARE(Column(s.t.db, CountRefund::BillLines(QStringLiteral(" ") + Bill), 1),
             (QStringList{"2001", "2002", "2001"}));
    QVERIFY(Column(s.t.db, CountRefund::BillLines(QStringLiteral("7777' OR '1'='1")), 0).isEmpty());
    QVERIFY(Column(s.t.db, CountRefund::BillLines(QStringLiteral("%")), 0).isEmpty());
}

static int RunTests(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 6 && qstrcmp(argv[1], "--till") == 0)
        return RunTill(QString::fromLocal8Bit(argv[2]),
                       QString::fromLocal8Bit(argv[3]).toLongLong(),
                       QString::fromLocal8Bit(argv[4]).toLongLong(),
                       QString::fromLocal8Bit(argv[5]).toLongLong());
    TestCountRefund test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
MEMBERPOS_TEST_ENTRY(RunTests)

#include "tst_countrefund.moc"
