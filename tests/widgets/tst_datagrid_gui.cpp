#include "support/TestDatabase.h"
#include "support/TestRunner.h"
#include "widgets/DataGridWidget.h"
#include "widgets/ScreenFit.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QtTest>

// What the shared grid shows for stored numbers.
class TestDataGrid : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { UseProgramFont(); }
    void numbersShownInFull_data();
    void numbersShownInFull();
    void halfReadGridLeavesWritesFree();
    void enterPicksTheCurrentRow();
    void columnsFitTitlesAndValues_data();
    void columnsFitTitlesAndValues();
    void leastWidthsAndLongTextsKept();
};

namespace
{

// The room the item delegate leaves a cell's text: its margins (the focus
// frame's and one pixel) on both sides and the grid line.
int TextRoom(const DataGridWidget &grid, int column)
{
    const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
    return grid.columnWidth(column) - 2 * margin - 1;
}

} // namespace

void TestDataGrid::numbersShownInFull_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("shown");
    QTest::newRow("seven digits") << "12345.67"
                                  << "12345.67";
    QTest::newRow("nine digits, no exponent") << "1234567.89"
                                              << "1234567.89";
    QTest::newRow("sum of tenths") << "0.1 + 0.2"
                                   << "0.3";
    QTest::newRow("large amount") << "99999999999.9999"
                                  << "99999999999.9999";
    QTest::newRow("whole") << "300.0"
                           << "300";
    QTest::newRow("integer column") << "1234567890123"
                                    << "1234567890123";
    QTest::newRow("text stays text") << "'1e5'"
                                     << "1e5";
    QTest::newRow("null") << "NULL"
                          << "";
}

void TestDataGrid::numbersShownInFull()
{
    QFETCH(QString, expression);
    QFETCH(QString, shown);
    TestDatabase t;
    DataGridWidget grid;
    grid.setSource(t.db, {QStringLiteral("SELECT %1 AS 金额").arg(expression), {}});
    QCOMPARE(grid.rowCount(), 1);
    // The text the grid draws: its delegate's text for the cell's value.
    const auto *delegate = qobject_cast<QStyledItemDelegate *>(grid.itemDelegate());
    QVERIFY(delegate);
    const QVariant value = grid.model()->index(0, 0).data(Qt::DisplayRole);
    QCOMPARE(delegate->displayText(value, grid.locale()), shown);
}

void TestDataGrid::halfReadGridLeavesWritesFree()
{
    TestDatabase t;
    t.db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
              "INSERT INTO SL_Store (StoreName, StoreShow) SELECT '店' || i, '1' FROM n");
    DataGridWidget grid;
    grid.setSource(t.db,
                   {QStringLiteral("SELECT StoreID AS 序号, StoreName AS 店名 FROM SL_Store"), {}});
    QVERIFY(grid.rowCount() < 2000); // the rest is fetched as the grid scrolls
    // Another till writes; this till's next operation must still write.
    Database other(QStringLiteral("other-till"));
    other.open(t.file());
    other.exec("INSERT INTO SL_Store (StoreName) VALUES ('别的收银台')");
    t.db.setBusyTimeout(200);
    try {
        Transaction tx(t.db);
        t.db.exec("INSERT INTO SL_Store (StoreName) VALUES ('本收银台')");
        tx.commit();
    } catch (const DbError &e) {
        QFAIL(qPrintable(e.text()));
    }
    // The grid shows the writes once it is refreshed.
    grid.refresh(t.db);
    QCOMPARE(grid.totalRowCount(), 2003);
}

void TestDataGrid::enterPicksTheCurrentRow()
{
    TestDatabase t;
    DataGridWidget grid;
    QSignalSpy picked(&grid, &DataGridWidget::rowActivated);
    grid.setSource(t.db, {QStringLiteral("SELECT 1 AS n WHERE 0"), {}});
    QTest::keyClick(&grid, Qt::Key_Return);
    QCOMPARE(picked.count(), 0); // no row, nothing picked
    grid.setSource(t.db,
                   {QStringLiteral("SELECT 1 AS n UNION ALL SELECT 2 UNION ALL SELECT 3"), {}});
    grid.selectRow(2);
    QTest::keyClick(&grid, Qt::Key_Enter);
    QTest::keyClick(&grid, Qt::Key_Up);
    QTest::keyClick(&grid, Qt::Key_Return);
    QCOMPARE(picked.count(), 2);
    QCOMPARE(picked.at(0).at(0).toInt(), 2);
    QCOMPARE(picked.at(1).at(0).toInt(), 1);
}

void TestDataGrid::columnsFitTitlesAndValues_data()
{
    QTest::addColumn<int>("pointSize");
    QTest::newRow("program's size") << 10;
    QTest::newRow("large font") << 16;
}

// A list of sales as the windows show them, with the widths the windows set:
// every value of the rows read and every title fits its column.
void TestDataGrid::columnsFitTitlesAndValues()
{
    QFETCH(int, pointSize);
    TestDatabase t;
    DataGridWidget grid;
    QFont font = grid.font();
    font.setPointSize(pointSize);
    grid.setFont(font);
    grid.resize(600, 300);
    grid.show();
    grid.setColumnWidths({30, 80, 60, 70, 50});
    grid.setSource(
        t.db, {QStringLiteral("SELECT 1 AS 序号, '2026-12-13 23:59:59' AS 消费时间, "
                              "'880000000012345678' AS 会员卡号, '欧阳慕容上官诸葛' AS 会员姓名, "
                              "123456789.75 AS 储值余额 "
                              "UNION ALL SELECT 2, '2026-1-1 0:00:00', '6901234567892', "
                              "'李', 0"),
               {}});
    QCOMPARE(grid.rowCount(), 2);
    const auto *delegate = qobject_cast<QStyledItemDelegate *>(grid.itemDelegate());
    const QFontMetrics metrics(grid.font());
    for (int c = 0; c < grid.titles().size(); ++c) {
        QVERIFY2(grid.horizontalHeader()->sectionSizeHint(c) <= grid.columnWidth(c),
                 qPrintable(grid.titles().at(c)));
        for (int r = 0; r < grid.rowCount(); ++r) {
            const QString text =
                delegate->displayText(grid.model()->index(r, c).data(), grid.locale());
            QVERIFY2(metrics.horizontalAdvance(text) <= TextRoom(grid, c),
                     qPrintable(QStringLiteral("%1 in %2 px").arg(text).arg(grid.columnWidth(c))));
        }
    }
}

// The widths set are the least a column gets; a very long text is cut
// rather than pushing the other columns out of sight.
void TestDataGrid::leastWidthsAndLongTextsKept()
{
    TestDatabase t;
    DataGridWidget grid;
    grid.setColumnWidths({200, 40});
    const QuerySource source{QStringLiteral("SELECT 'a' AS 甲, ? AS 备注"),
                             {QString(500, QChar(u'长'))}};
    grid.setSource(t.db, source);
    QCOMPARE(grid.columnWidth(0), 200);
    QVERIFY(grid.columnWidth(1) > 40);
    QVERIFY(TextRoom(grid, 1) <= DataGridWidget::FittedValueWidth + 2);
    QVERIFY(TextRoom(grid, 1) >= DataGridWidget::FittedValueWidth);
    // The widths hold for the next select too, and a narrow one falls back.
    grid.setSource(t.db, {QStringLiteral("SELECT 'a' AS 甲, 'b' AS 乙"), {}});
    QCOMPARE(grid.columnWidth(0), 200);
    QCOMPARE(grid.columnWidth(1), std::max(40, grid.horizontalHeader()->sectionSizeHint(1)));
}

MEMBERPOS_TEST_MAIN(TestDataGrid)
#include "tst_datagrid_gui.moc"
