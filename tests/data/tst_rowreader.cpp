// Reading a select forward-only into column storage: the values and binds
// must be those the program's Qt SQL statements give, pages must add up to
// the whole select, and the storage must stay compact.
#include "data/Database.h"
#include "data/RowReader.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"

#include <QDateTime>
#include <QSqlRecord>
#include <QtTest>

namespace
{

// Builds a select of `rows` rows from a recursive count, with `rows` as its one bound value.
// Column one is i from 1 up, column two the text "row " followed by i, and column three i divided
// by 4 as a double, so i = 3 gives 0.75.
QuerySource Numbers(int rows)
{
    return {QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                           "WHERE i < ?) SELECT i AS 序号, 'row ' || CAST(i AS text) AS 名称, "
                           "CAST(i AS double precision) / 4 AS 值 FROM n"),
            {rows}};
}

// Every row of `source` through the program's own statement runner.
QList<QVariantList> ThroughQtSql(Database &db, const QuerySource &source)
{
    QList<QVariantList> out;
    QSqlQuery q = db.exec(source.sql, source.binds);
    while (q.next()) {
        QVariantList row;
        // A null of any type is stored as a default QVariant, so the expected table holds untyped
        // nulls and the reader's nulls must compare equal to those.
        for (int i = 0; i < q.record().count(); ++i)
            row << (q.value(i).isNull() ? QVariant() : q.value(i));
        out << row;
    }
    return out;
}

// Copies a RowColumns cell by cell through value(r, c) into plain rows, so it can be compared
// whole with ThroughQtSql's result or with another reader's.
QList<QVariantList> Table(const RowColumns &rows)
{
    QList<QVariantList> out;
    for (int r = 0; r < rows.rowCount(); ++r) {
        QVariantList row;
        for (int c = 0; c < rows.columnCount(); ++c)
            row << rows.value(r, c);
        out << row;
    }
    return out;
}

} // namespace

class TestRowReader : public QObject
{
    Q_OBJECT
private slots:
    void valuesAreThoseOfQtSql_data();
    void valuesAreThoseOfQtSql();
    void pagesAddUpToTheWholeSelect();
    void badSelectsThrowAndReadNothing_data();
    void badSelectsThrowAndReadNothing();
    void aFailingRowKeepsTheRowsBefore();
    void aFinishedReaderLetsGoOfTheFile();
    void storageIsCompact();
};

void TestRowReader::valuesAreThoseOfQtSql_data()
{
    QTest::addColumn<QString>("sql");
    // The server's form (empty: the same): typed values; of a blob only its
    // length or whether it is there (the tables have no blob columns), of a
    // date-time value its day (the Qt driver writes it with a zone, the
    // grids' reader as the file keeps it; the tables keep texts).
    QTest::addColumn<QString>("serverSql");
    QTest::addColumn<QVariantList>("binds");
    // rows is the exact number of rows the select must give, or -1 for "more than five", used for
    // the demo members, whose number is not fixed here.
    QTest::addColumn<int>("rows");

    // -9007199254740993 lies just past 2^53, beyond which a double cannot hold every integer, so
    // it must come back as a 64-bit integer to compare equal; the blob x'00ff41' has three bytes.
    QTest::newRow("literals of every kind")
        << QStringLiteral("SELECT 1 AS a, -9007199254740993 AS b, 0.1 AS c, -2.5e300 AS d, "
                          "'会员 ''甲''' AS e, '' AS f, NULL AS g, x'00ff41' AS h")
        << QStringLiteral("SELECT 1 AS a, -9007199254740993 AS b, 0.1 AS c, "
                          "CAST(-2.5e300 AS double precision) AS d, '会员 ''甲''' AS e, '' AS f, "
                          "NULL AS g, length(CAST('\\x00ff41' AS bytea)) AS h")
        << QVariantList{} << 1;
    // Binds a 64-bit integer above 32 bits (1 << 40 is 1099511627776), a double, a text with
    // quotes, percent and a backslash, an untyped null, a boolean, a blob with a zero byte, a
    // typed null text whose type name typeof(?) gives, and a date-time that the server's form cuts
    // to its first ten characters.
    QTest::newRow("bound values of every kind")
        << QStringLiteral("SELECT ? AS a, ? AS b, ? AS c, ? AS d, ? AS e, ? AS f, "
                          "typeof(?) AS g, ? AS h")
        << QStringLiteral("SELECT CAST(? AS bigint) AS a, CAST(? AS double precision) AS b, "
                          "CAST(? AS text) AS c, CAST(? AS text) AS d, CAST(? AS boolean) AS e, "
                          "CAST(? AS bytea) IS NULL AS f, CAST(? AS text) IS NULL AS g, "
                          "substr(CAST(? AS text), 1, 10) AS h")
        << QVariantList{qint64(1) << 40,
                        12.75,
                        QStringLiteral("张三%_\\'\""),
                        QVariant(),
                        true,
                        QByteArray("\0\1b", 3),
                        QVariant(QMetaType::fromType<QString>()),
                        QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2))}
        << 1;
    // The CASE gives the name for odd ids and the integer id for even ones, so one column holds
    // two kinds of value; the server's form casts the id to text so that the column has a single
    // type.
    QTest::newRow("demo members, mixed kinds per column")
        << QStringLiteral("SELECT User_ID, User_Card, User_Name, User_Num, User_ChuZhi, "
                          "User_Date, CASE WHEN User_ID % 2 THEN User_Name ELSE User_ID END "
                          "FROM User_Info WHERE User_Name LIKE ? ORDER BY User_ID DESC")
        << QStringLiteral(
               "SELECT User_ID, User_Card, User_Name, User_Num, User_ChuZhi, "
               "User_Date, CASE WHEN User_ID % 2 = 1 THEN User_Name ELSE "
               "CAST(User_ID AS text) END AS mixed FROM User_Info WHERE User_Name LIKE ? "
               "ORDER BY User_ID DESC")
        << QVariantList{QStringLiteral("%")} << -1;
}

void TestRowReader::valuesAreThoseOfQtSql()
{
    QFETCH(QString, sql);
    QFETCH(QString, serverSql);
    QFETCH(QVariantList, binds);
    QFETCH(int, rows);
    TestDatabase t(TestDatabase::Content::Demo);
    // The server's statement is taken only on a server, and only when the data row gives one.
    const QuerySource source{t.onServer() && !serverSql.isEmpty() ? serverSql : sql, binds};
    const QList<QVariantList> expected = ThroughQtSql(t.db, source);
    // The row count is checked first, so an expected table that is empty or short cannot pass the
    // cell comparison below just by having less in it.
    if (rows >= 0)
        QCOMPARE(expected.size(), rows);
    else
        QVERIFY(expected.size() > 5);

    ReadConnection connection(t.db);
    RowReader reader(connection, source);
    RowColumns read;
    QCOMPARE(reader.read(read), expected.size());
    QVERIFY(reader.atEnd());
    const QList<QVariantList> got = Table(read);
    QCOMPARE(got.size(), expected.size());
    for (int r = 0; r < got.size(); ++r) {
        for (int c = 0; c < got[r].size(); ++c) {
            const QVariant &a = got[r][c];
            const QVariant &b = expected[r][c];
            QVERIFY2(a.isNull() == b.isNull() && a == b,
                     qPrintable(QStringLiteral("row %1 column %2: %3 against %4")
                                    .arg(r)
                                    .arg(c)
                                    .arg(a.toString(), b.toString())));
        }
    }
}

void TestRowReader::pagesAddUpToTheWholeSelect()
{
    TestDatabase t;
    ReadConnection connection(t.db);
    const QuerySource source = Numbers(1000);

    // The whole select, read in one call, is the reference the pages are compared with.
    RowReader whole(connection, source);
    RowColumns all;
    whole.read(all);

    RowReader paged(connection, source);
    // The titles are known as soon as the reader is made, before any row is read, and atEnd stays
    // false until a read reaches the end.
    QCOMPARE(paged.titles(), (QStringList{"序号", "名称", "值"}));
    QVERIFY(!paged.atEnd());
    RowColumns pages;
    int calls = 0;
    // Each call adds exactly the number it returns and never more than the limit; the fourth call
    // comes back short of the limit and leaves the reader at its end.
    while (!paged.atEnd()) {
        const int before = pages.rowCount();
        const int n = paged.read(pages, 300);
        QCOMPARE(pages.rowCount(), before + n);
        QVERIFY(n <= 300);
        ++calls;
    }
    QCOMPARE(calls, 4); // 300 + 300 + 300 + 100
    QCOMPARE(pages.rowCount(), 1000);
    QCOMPARE(Table(pages), Table(all));
    // Row 999 is i = 1000, and row 2 is i = 3, whose value is 3 / 4 = 0.75.
    QCOMPARE(pages.value(999, 1).toString(), QStringLiteral("row 1000"));
    QCOMPARE(pages.value(2, 2).toDouble(), 0.75);
    // A row or column past the end gives an invalid QVariant rather than failing; row 1000 and
    // column 3 are each one past the last.
    QVERIFY(!pages.value(1000, 0).isValid());
    QVERIFY(!pages.value(0, 3).isValid());
    // Once at the end, a further read adds nothing and returns 0.
    QCOMPARE(paged.read(pages, 10), 0);

    // An empty select reads nothing and ends.
    RowReader none(connection, {QStringLiteral("SELECT 1 AS a WHERE 1 = 0"), {}});
    RowColumns empty;
    QCOMPARE(none.read(empty), 0);
    QVERIFY(none.atEnd());
    // The titles reach the storage even when no row does.
    QCOMPARE(empty.titles(), QStringList{"a"});
}

void TestRowReader::badSelectsThrowAndReadNothing_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("binds");
    QTest::newRow("syntax") << QStringLiteral("SELEC 1") << QVariantList{};
    QTest::newRow("no table") << QStringLiteral("SELECT * FROM NoSuchTable") << QVariantList{};
    QTest::newRow("empty") << QStringLiteral("  ") << QVariantList{};
    // The number of placeholders and the number of values must match, in both directions.
    QTest::newRow("too few values") << QStringLiteral("SELECT ?, ?") << QVariantList{1};
    QTest::newRow("too many values") << QStringLiteral("SELECT 1") << QVariantList{1};
    // The delete must fail on the reading connection; the member count taken before and after
    // shows that it removed no row.
    QTest::newRow("a write on a reading connection")
        << QStringLiteral("DELETE FROM User_Info") << QVariantList{};
}

void TestRowReader::badSelectsThrowAndReadNothing()
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, binds);
    TestDatabase t(TestDatabase::Content::Demo);
    const QVariant members = t.value(QStringLiteral("SELECT COUNT(*) FROM User_Info"));
    ReadConnection connection(t.db);
    bool thrown = false;
    // The reader is made inside the try because a bad statement may throw as the reader is made or
    // at its first read; either way passes.
    try {
        RowReader reader(connection, {sql, binds});
        RowColumns rows;
        reader.read(rows);
    } catch (const DbError &e) {
        thrown = true;
        QVERIFY(!e.text().isEmpty());
    }
    QVERIFY(thrown);
    QCOMPARE(t.value(QStringLiteral("SELECT COUNT(*) FROM User_Info")), members);
}

void TestRowReader::aFailingRowKeepsTheRowsBefore()
{
    TestDatabase t;
    ReadConnection connection(t.db);
    // json() of a broken text (on the server: a division by zero) fails
    // while the select runs, at row 5.
    const QString failing =
        t.onServer() ? QStringLiteral("1 / (i - i)") : QStringLiteral("json('{')");
    RowReader reader(connection,
                     {QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                     "FROM n WHERE i < 9) SELECT i, CASE WHEN i < 5 THEN i "
                                     "ELSE %1 END FROM n")
                          .arg(failing),
                      {}});
    RowColumns rows;
    // The first read stops at its limit of 3. The second adds row 4 and then throws at row 5; the
    // rows already added stay, and the reader is left at its end.
    QCOMPARE(reader.read(rows, 3), 3);
    QVERIFY_THROWS_EXCEPTION(DbError, reader.read(rows));
    QVERIFY(reader.atEnd());
    QCOMPARE(rows.rowCount(), 4);
    // Row index 3 is i = 4, the last row before the failure.
    QCOMPARE(rows.value(3, 1).toInt(), 4);
}

void TestRowReader::aFinishedReaderLetsGoOfTheFile()
{
    TestDatabase t(TestDatabase::Content::Demo);
    ReadConnection connection(t.db);
    const QuerySource count{QStringLiteral("SELECT COUNT(*) FROM User_Info"), {}};
    RowReader first(connection, count);
    RowColumns rows;
    first.read(rows);
    QVERIFY(first.atEnd());
    // before is the count seen by the finished reader; the insert below goes through t.db itself,
    // not through the reading connection.
    const qint64 before = rows.value(0, 0).toLongLong();

    // A member added after the first select finished is seen by the next one
    // on the same connection, though the first reader still exists.
    t.db.exec(QStringLiteral("INSERT INTO User_Info (User_Card, User_Name) VALUES ('x1', 'x')"));
    RowReader second(connection, count);
    RowColumns again;
    second.read(again);
    QCOMPARE(again.value(0, 0).toLongLong(), before + 1);
}

void TestRowReader::storageIsCompact()
{
    TestDatabase t;
    ReadConnection connection(t.db);
    const int total = 100000;
    RowReader reader(connection, Numbers(total));
    RowColumns rows;
    reader.read(rows);
    QCOMPARE(rows.rowCount(), total);
    // Three cells a row: an integer, a text of about 10 bytes and a double.
    // A QVariant per cell alone would take 32 bytes, its text more.
    const double perRow = double(rows.memoryBytes()) / total;
    // The bound is 3 * 9 + 12 + 8 = 47 bytes a row, while one QVariant per cell would already take
    // 3 * 32 = 96.
    QVERIFY2(perRow < 3 * 9 + 12 + 8, qPrintable(QString::number(perRow)));
    // clear drops both the rows and the memory that held them, down to 0 bytes.
    rows.clear();
    QCOMPARE(rows.memoryBytes(), 0);
    QCOMPARE(rows.rowCount(), 0);
}

MEMBERPOS_TEST_GUILESS_MAIN(TestRowReader)
#include "tst_rowreader.moc"
