// The export window of the member consumption query: it exports only what
// the query window handed over.

#include "export/TFrmExcelOption.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"

#include <QDir>
#include <QPushButton>
#include <QtTest>

// One data-driven test clicks a single export button three times: before the query window has
// handed over anything, after setSources(), and after clearSources().
class TestTFrmExcelOption : public QObject
{
    Q_OBJECT
private slots:
    void buttonsExportTheirSource_data();
    void buttonsExportTheirSource();
};

// Each row names a button by its object name and gives the message expected after its export; the
// counts follow the three sources passed to setSources(), in the same order: one admin row, three
// stores and two stores.
void TestTFrmExcelOption::buttonsExportTheirSource_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("message");
    QTest::newRow("btnSale") << "btnSale"
                             << "成功导出1条数据!";
    QTest::newRow("btnSaleDetail") << "btnSaleDetail"
                                   << "成功导出3条数据!";
    QTest::newRow("btnLedger") << "btnLedger"
                               << "成功导出2条数据!";
}

void TestTFrmExcelOption::buttonsExportTheirSource()
{
    QFETCH(QString, button);
    QFETCH(QString, message);
    TestDatabase t;
    // Three stores, so the second source finds all three names and the third finds two of them, 一店
    // and 三店.
    t.db.exec("INSERT INTO SL_Store (StoreName) VALUES ('一店'), ('二店'), ('三店')");
    TFrmExcelOption form(t.ctx);
    form.show();
    QCOMPARE(form.windowTitle(), QString("导出Excel"));
    QCOMPARE(form.btnSale->text(), QString("导出销售主表数据"));
    QCOMPARE(form.btnSaleDetail->text(), QString("导出销售明细数据"));
    QCOMPARE(form.btnLedger->text(), QString("导出账户流水"));
    // The lookup goes by object name, so the name in the data row must match the button's
    // objectName or b is null.
    auto *b = form.findChild<QPushButton *>(button);

    // Not asked by the query window: the button does nothing at all.
    QTest::mouseClick(b, Qt::LeftButton);
    // No save dialog title was recorded, so the click never asked for a file name.
    QVERIFY(t.files.titles.isEmpty());
    QVERIFY(t.prompter.messages.isEmpty());

    form.setSources(
        {"Select Admin_Name as 操作员 from admin", {}},
        {"Select StoreName as 店名 from SL_Store where StoreName in (?, ?, ?)",
         {"一店", "二店", "三店"}},
        {"Select StoreName as 店名 from SL_Store where StoreName in (?, ?)", {"一店", "三店"}});
    // The queued answer carries no extension; the check below expects ".xls" to be added to the
    // chosen name.
    t.files.saveAnswers.enqueue(t.folder() + "/" + button);
    QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(t.prompter.messages, QStringList{message});
    QVERIFY(QFile::exists(t.folder() + "/" + button + ".xls"));

    // Shown or closed again, the query window withdraws its sources.
    form.clearSources();
    // Both recorders are emptied so that the checks below see only what the third click does.
    t.prompter.clear();
    t.files.titles.clear();
    QTest::mouseClick(b, Qt::LeftButton);
    QVERIFY(t.files.titles.isEmpty());
    QVERIFY(t.prompter.messages.isEmpty());
}

MEMBERPOS_TEST_MAIN(TestTFrmExcelOption)
#include "tst_TFrmExcelOption.moc"
