#include "data/Database.h"
#include "data/RowReader.h"
#include "members/MemberLedger.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"
#include "wallet/Recharge.h"

#include <QtTest>

// A till whose server goes away: the connection ends in the middle of an
// operation (the server ends it itself, as when it is stopped or the network
// breaks), or while the till stands idle between two operations.

namespace
{

qint64 MemberId(Database &db, const QString &card)
{
    return db.scalar(QStringLiteral("SELECT User_ID FROM User_Info WHERE User_Card = ?"), {card})
        .toLongLong();
}

RechargeRequest TenYuan(qint64 member)
{
    RechargeRequest r;
    r.memberId = member;
    r.storeId = 1;
    r.amount = Money::fromUnits(100000);
    r.maker = QStringLiteral("admin");
    r.adminId = 1;
    r.now = QDateTime::currentDateTime();
    return r;
}

QStringList Snapshot(Database &db, qint64 member)
{
    return {
        db.scalar(QStringLiteral("SELECT User_ChuZhi FROM User_Info WHERE User_ID = ?"), {member})
            .toString(),
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM TblAddMoney")).toString(),
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM TblMemberLedger")).toString()};
}

// Another connection's view of the database, so that what the till's own
// (broken) connection did not commit is seen as the server has it.
QStringList SnapshotElsewhere(const TestDatabase &t, qint64 member)
{
    Database other(Database::UniqueName(QStringLiteral("elsewhere")));
    other.open(t.target());
    return Snapshot(other, member);
}

} // namespace

class TestServerLost : public QObject
{
    Q_OBJECT
private slots:
    void connectionEndsMidOperation_data();
    void connectionEndsMidOperation();
    void idleConnectionEnded();
    void idleListConnectionEnded();
    void unreachableServerIsNamed();
};

void TestServerLost::connectionEndsMidOperation_data()
{
    QTest::addColumn<QString>("when");
    // After the member's balance was raised, before the record is written;
    // and at the last write, the ledger row's.
    QTest::newRow("before the record") << "BEFORE INSERT ON TblAddMoney";
    QTest::newRow("at the ledger row") << "BEFORE INSERT ON TblMemberLedger";
}

void TestServerLost::connectionEndsMidOperation()
{
    QFETCH(QString, when);
    TestDatabase t(TestDatabase::Content::Demo);
    if (!t.onServer())
        QSKIP("a file has no server to lose; killed tills are tried in the sales tests");
    const qint64 member = MemberId(t.db, QStringLiteral("1001"));
    // The first write of that kind ends the till's own connection, once.
    t.db.exec(QStringLiteral("CREATE SEQUENCE lost_once"));
    t.db.exec(QStringLiteral(
        "CREATE FUNCTION lose_connection() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN "
        "IF nextval('lost_once') = 1 THEN PERFORM pg_terminate_backend(pg_backend_pid()); END IF; "
        "RETURN NEW; END $f$"));
    t.db.exec(QStringLiteral("CREATE TRIGGER lose_connection %1 FOR EACH ROW EXECUTE FUNCTION "
                             "lose_connection()")
                  .arg(when));
    const QStringList before = Snapshot(t.db, member);

    bool thrown = false;
    try {
        Recharge(t.db).Run(TenYuan(member));
    } catch (const DbError &e) {
        thrown = true;
        // The cashier reads the message alone, not libpq's English.
        QCOMPARE(e.text(), DbError::ServerLostMessage());
    }
    QVERIFY(thrown);
    QCOMPARE(SnapshotElsewhere(t, member), before);

    // The same till, without a restart: the next recharge is booked.
    const RechargeResult done = Recharge(t.db).Run(TenYuan(member));
    QVERIFY(!done.refusal);
    QCOMPARE(done.balance.after - done.balance.before, Money::fromUnits(100000));
    QCOMPARE(SnapshotElsewhere(t, member)[1].toInt(), before[1].toInt() + 1);
    QVERIFY(CheckLedger(t.db).agrees());
}

void TestServerLost::idleConnectionEnded()
{
    TestDatabase t(TestDatabase::Content::Demo);
    if (!t.onServer())
        QSKIP("a file has no server to lose");
    const int pid = t.db.scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
    {
        Database admin(Database::UniqueName(QStringLiteral("admin")));
        admin.open(t.target());
        QVERIFY(admin.scalar(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid}).toBool());
    }
    // A look-up is asked again on a new connection; an operation begins on one.
    QCOMPARE(MemberId(t.db, QStringLiteral("1001")), qint64(1));
    QVERIFY(t.db.scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt() != pid);
    const int second = t.db.scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
    {
        Database admin(Database::UniqueName(QStringLiteral("admin")));
        admin.open(t.target());
        admin.scalar(QStringLiteral("SELECT pg_terminate_backend(?)"), {second});
    }
    // BEGIN finds the connection gone before anything of the operation was
    // sent: the operation begins on a new connection and is booked once.
    const QStringList before = SnapshotElsewhere(t, 1);
    QVERIFY(!Recharge(t.db).Run(TenYuan(1)).refusal);
    QVERIFY(t.db.scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt() != second);
    const QStringList after = SnapshotElsewhere(t, 1);
    QCOMPARE(after[1].toInt(), before[1].toInt() + 1);
    QCOMPARE(after[2].toInt(), before[2].toInt() + 1);
    QVERIFY(CheckLedger(t.db).agrees());
}

// A grid's own connection, dropped by the server while the till stood idle
// after an operation was booked: the list is read again on a connection made
// anew, and no error says the booked operation was not saved.
void TestServerLost::idleListConnectionEnded()
{
    TestDatabase t(TestDatabase::Content::Demo);
    if (!t.onServer())
        QSKIP("a file has no server to lose");
    ReadConnection list(t.db);
    const QuerySource cards{
        QStringLiteral("SELECT User_Card FROM User_Info WHERE User_ID <= ? ORDER BY User_ID"), {2}};
    const auto read = [&] {
        RowColumns rows;
        RowReader(list, cards).read(rows, -1);
        QStringList out;
        for (int r = 0; r < rows.rowCount(); ++r)
            out << rows.value(r, 0).toString();
        return out;
    };
    const QStringList before = read();
    QCOMPARE(before, (QStringList{QStringLiteral("1001"), QStringLiteral("1002")}));
    const int pid = t.db.scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
    int listPid = 0;
    {
        Database admin(Database::UniqueName(QStringLiteral("admin")));
        admin.open(t.target());
        listPid = admin
                      .scalar(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE datname = "
                                             "current_database() AND pid NOT IN (?, "
                                             "pg_backend_pid()) ORDER BY backend_start DESC "
                                             "LIMIT 1"),
                              {pid})
                      .toInt();
        QVERIFY(listPid != 0);
        QVERIFY(admin.scalar(QStringLiteral("SELECT pg_terminate_backend(?)"), {listPid}).toBool());
    }
    QVERIFY(!Recharge(t.db).Run(TenYuan(1)).refusal);
    QCOMPARE(read(), before);
    // The connection made anew still only reads.
    bool refused = false;
    try {
        RowColumns rows;
        RowReader(list, {QStringLiteral("INSERT INTO SL_Store (StoreName) VALUES ('x') "
                                        "RETURNING StoreID"),
                         {}})
            .read(rows, -1);
    } catch (const DbError &) {
        refused = true;
    }
    QVERIFY(refused);
}

void TestServerLost::unreachableServerIsNamed()
{
    if (!TestServer::Active())
        QSKIP("about servers");
    Database db(Database::UniqueName(QStringLiteral("nowhere")));
    bool thrown = false;
    try {
        db.open(DatabaseTarget::Server(
            QStringLiteral("host=/nonexistent/socket/dir dbname=memberpos user=nobody")));
    } catch (const DbError &e) {
        thrown = true;
        // The message, then the server's reason on one line for whoever
        // sets the till up.
        const QStringList lines = e.text().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], DbError::ServerLostMessage());
        QVERIFY2(lines[1].contains(QLatin1String("/nonexistent/socket/dir")), qPrintable(lines[1]));
    }
    QVERIFY(thrown);
    QVERIFY(!db.isOpen());
}

MEMBERPOS_TEST_GUILESS_MAIN(TestServerLost)

#include "tst_serverlost.moc"
