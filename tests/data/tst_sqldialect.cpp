// The pieces of SQL the two engines write differently give the same
// results on both: here the date-time texts moved by a number of seconds
// (the large shop's dates, written in one statement).
#include "data/Database.h"
#include "data/SqlDialect.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"

#include <QtTest>

class TestSqlDialect : public QObject
{
    Q_OBJECT
private slots:
    void stampPlusSeconds_data();
    void stampPlusSeconds();
};

void TestSqlDialect::stampPlusSeconds_data()
{
    QTest::addColumn<QString>("stamp");
    QTest::addColumn<qint64>("seconds");
    QTest::newRow("nothing") << "2024-03-05 09:07:02" << qint64(0);
    QTest::newRow("a second into a leap day") << "2024-02-28 23:59:59" << qint64(1);
    QTest::newRow("a second back out of March") << "2024-03-01 00:00:00" << qint64(-1);
    QTest::newRow("into the new year") << "2023-12-31 23:00:00" << qint64(3600);
    QTest::newRow("over a summer-time change: the texts have no zone")
        << "2024-03-31 01:30:00" << qint64(3600);
    QTest::newRow("two years back and some")
        << "2024-03-05 09:07:02" << qint64(-730 * 86400 + 630 * 99999);
    QTest::newRow("a non-leap February") << "2023-02-28 12:00:00" << qint64(86400);
}

void TestSqlDialect::stampPlusSeconds()
{
    QFETCH(QString, stamp);
    QFETCH(qint64, seconds);
    TestDatabase t;
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    QDateTime at = QDateTime::fromString(stamp, format);
    at.setTimeSpec(Qt::UTC); // a text without zone: no summer time
    const QString expected = at.addSecs(seconds).toString(format);
    // The stamp bound, the seconds an expression of a column.
    QCOMPARE(t.db.scalar(QStringLiteral("SELECT %1 FROM (SELECT %2 AS s) n")
                             .arg(Sql::StampPlusSeconds(t.db, QStringLiteral("?"),
                                                        QStringLiteral("n.s")))
                             .arg(seconds),
                         {stamp})
                 .toString(),
             expected);
    // A stored text moved, as the initialiser moves the tables' dates.
    t.db.exec(QStringLiteral("INSERT INTO SL_Store (StoreName) VALUES (?)"), {stamp});
    QCOMPARE(t.db.scalar(QStringLiteral("SELECT %1 FROM SL_Store WHERE StoreName = ?")
                             .arg(Sql::StampPlusSeconds(t.db, QStringLiteral("StoreName"),
                                                        QString::number(seconds))),
                         {stamp})
                 .toString(),
             expected);
}

MEMBERPOS_TEST_GUILESS_MAIN(TestSqlDialect)
#include "tst_sqldialect.moc"
