// The statement observer of the data layer: on a server it sees every
// statement the program sends, on its connection, with the values as the
// server received them; on a file, and once it is unset, it sees nothing.
#include "data/Database.h"
#include "data/RowReader.h"
#include "data/StatementObserver.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"

#include <QtTest>

namespace
{

// One call of the observer: the connection's name, the SQL as the server got it, and each bound
// value as bytes, where a null QByteArray stands for SQL NULL.
struct Seen {
    QString connection;
    QString sql;
    QList<QByteArray> values;
};

// Records what the observer is told while it lives.
class Recorder
{
public:
    Recorder()
    {
        // The lambda holds `this`, so it must be unset before the Recorder goes away, as the
        // destructor does.
        SetStatementObserver(
            [this](const QString &connection, const QString &sql, const QList<QByteArray> &values) {
                seen << Seen{connection, sql, values};
            });
    }
    ~Recorder() { SetStatementObserver(nullptr); }
    QList<Seen> seen;
};

} // namespace

class TestStatementObserver : public QObject
{
    Q_OBJECT
private slots:
    void seesStatementsWithTheirValues_data();
    void seesStatementsWithTheirValues();
    void seesTheGridsSelectOnItsConnection();
    void seesNothingOnceUnset();
};

void TestStatementObserver::seesStatementsWithTheirValues_data()
{
    QTest::addColumn<QVariantList>("binds");
    QTest::addColumn<QList<QByteArray>>("texts");
    // A quote and CJK text arrive as their UTF-8 bytes unchanged, an integer as its decimal text,
    // and a null QVariant as a null byte array.
    QTest::newRow("text with a quote, number, NULL")
        << QVariantList{QStringLiteral("会员 '甲'"), 42, QVariant()}
        << QList<QByteArray>{QStringLiteral("会员 '甲'").toUtf8(), "42", QByteArray()};
    // An empty string must arrive empty but not null, 2.5 as "2.5" and true as "1".
    QTest::newRow("empty text is not NULL")
        << QVariantList{QString(""), 2.5, true} << QList<QByteArray>{QByteArray(""), "2.5", "1"};
}

void TestStatementObserver::seesStatementsWithTheirValues()
{
    QFETCH(QVariantList, binds);
    QFETCH(QList<QByteArray>, texts);
    TestDatabase t;
    Recorder recorder;
    t.db.exec(QStringLiteral("SELECT CAST(? AS text), CAST(? AS text), CAST(? AS text)"), binds);
    if (!t.onServer()) {
        QVERIFY(recorder.seen.isEmpty()); // the file has SQLite's own trace
        return;
    }
    QCOMPARE(recorder.seen.size(), 1);
    const Seen &s = recorder.seen.first();
    QCOMPARE(s.connection, t.db.connectionName());
    // The `?` placeholders reach the server numbered as `$1`, `$2` and `$3`.
    QCOMPARE(s.sql, QStringLiteral("SELECT CAST($1 AS text), CAST($2 AS text), CAST($3 AS text)"));
    QCOMPARE(s.values.size(), texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i) {
        // Nullness is compared on its own because QByteArray's `==` treats a null and an empty
        // array as equal.
        QCOMPARE(s.values[i].isNull(), texts[i].isNull());
        QCOMPARE(s.values[i], texts[i]);
    }
}

void TestStatementObserver::seesTheGridsSelectOnItsConnection()
{
    TestDatabase t;
    // The grid's reads go through a second connection, so their statements carry that connection's
    // name, not the main one's.
    ReadConnection reader(t.db);
    Recorder recorder;
    RowColumns rows;
    RowReader(reader, {QStringLiteral("SELECT User_ID FROM User_Info WHERE User_ID > ?"), {0}})
        .read(rows, 10);
    t.db.exec(QStringLiteral("SELECT 1"));
    if (!t.onServer()) {
        QVERIFY(recorder.seen.isEmpty());
        return;
    }
    QCOMPARE(recorder.seen.size(), 2);
    QCOMPARE(recorder.seen[0].connection, reader.name());
    QCOMPARE(recorder.seen[0].sql,
             QStringLiteral("SELECT User_ID FROM User_Info WHERE User_ID > $1"));
    QCOMPARE(recorder.seen[0].values, QList<QByteArray>{"0"});
    QCOMPARE(recorder.seen[1].connection, t.db.connectionName());
    // `SELECT 1` has no binds, so its value list is empty.
    QVERIFY(recorder.seen[1].values.isEmpty());
}

void TestStatementObserver::seesNothingOnceUnset()
{
    TestDatabase t;
    QList<Seen> seen;
    // The lambda holds the local list by reference, so it is unset below before the list goes out
    // of scope.
    SetStatementObserver(
        [&seen](const QString &connection, const QString &sql, const QList<QByteArray> &values) {
            seen << Seen{connection, sql, values};
        });
    t.db.exec(QStringLiteral("SELECT 1"));
    SetStatementObserver(nullptr);
    t.db.exec(QStringLiteral("SELECT 2"));
    {
        Transaction tx(t.db);
        t.db.exec(QStringLiteral("SELECT 3"));
        tx.commit();
    }
    // Only `SELECT 1` may be seen: after the unset, neither `SELECT 2` nor the transaction's own
    // statements reach the observer.
    QCOMPARE(seen.size(), t.onServer() ? 1 : 0);
}

MEMBERPOS_TEST_GUILESS_MAIN(TestStatementObserver)
#include "tst_statementobserver.moc"
