// The wait cursor and progress window shown while an export runs.

#include "export/ExportFeedbackWidget.h"
#include "support/TestRunner.h"

#include <QApplication>
#include <QProgressDialog>
#include <QtTest>

class TestExportFeedback : public QObject
{
    Q_OBJECT
private slots:
    void cursorAndProgress_data();
    void cursorAndProgress();
    void countUnknownShowsRowsWritten();
    void installedWhileAlive();
};

namespace
{
// Finds the progress window among the top-level widgets by its object name "ExportProgress". It
// returns null when no such window is open, and also when the widget found is not a
// QProgressDialog.
QProgressDialog *progressWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == "ExportProgress")
            return qobject_cast<QProgressDialog *>(w);
    return nullptr;
}
} // namespace

// The rows sit on both sides of the threshold. A count equal to ExportProgressThreshold shows only
// the wait cursor, and one more row adds the progress window. An unknown count, -1, also starts
// with the cursor only.
void TestExportFeedback::cursorAndProgress_data()
{
    QTest::addColumn<qint64>("rows");
    QTest::addColumn<bool>("progress");
    QTest::newRow("short list: cursor only") << qint64(ExportProgressThreshold) << false;
    QTest::newRow("count unknown: cursor only") << qint64(-1) << false;
    QTest::newRow("long list: progress too") << qint64(ExportProgressThreshold + 1) << true;
}

void TestExportFeedback::cursorAndProgress()
{
    QFETCH(qint64, rows);
    QFETCH(bool, progress);
    ExportFeedbackWidget feedback;
    // No override cursor is set yet, so the wait cursor seen after started() is the one the widget
    // set.
    QVERIFY(!QApplication::overrideCursor());
    feedback.started(rows);
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QProgressDialog *window = progressWindow();
    QCOMPARE(window != nullptr, progress);
    if (window) {
        // With a known count the bar's maximum is the row count itself.
        QCOMPARE(window->maximum(), int(rows));
        feedback.progressed(5000);
        QCOMPARE(window->value(), 5000);
    }
    // finished() must both restore the cursor and close the window, whichever of the two cases
    // started.
    feedback.finished();
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(!progressWindow());
}

// With no count known, the window appears only once the rows written pass the threshold. It then
// shows a busy bar and the number written, and later reports reuse that same window.
void TestExportFeedback::countUnknownShowsRowsWritten()
{
    ExportFeedbackWidget feedback;
    feedback.started(-1);
    feedback.progressed(ExportProgressThreshold);
    QVERIFY(!progressWindow()); // a short list: the cursor only
    const qint64 written = ExportProgressThreshold + 1000;
    feedback.progressed(written);
    QProgressDialog *window = progressWindow();
    QVERIFY(window);
    QCOMPARE(window->maximum(), 0); // a busy bar: no total to measure against
    QVERIFY2(window->labelText().contains(QStringLiteral("已导出%1条数据").arg(written)),
             qPrintable(window->labelText()));
    feedback.progressed(written + 1000);
    QCOMPARE(progressWindow(), window);
    QVERIFY(window->labelText().contains(QStringLiteral("已导出%1条数据").arg(written + 1000)));
    feedback.finished();
    QVERIFY(!progressWindow());
    QVERIFY(!QApplication::overrideCursor());
}

// Constructing an ExportFeedbackWidget installs it as current(), and destroying it uninstalls it,
// so nothing is current before or after the inner scope.
void TestExportFeedback::installedWhileAlive()
{
    QVERIFY(!ExportFeedback::current());
    {
        ExportFeedbackWidget feedback;
        QCOMPARE(ExportFeedback::current(), &feedback);
    }
    QVERIFY(!ExportFeedback::current());
}

MEMBERPOS_TEST_MAIN(TestExportFeedback)
#include "tst_exportfeedback_gui.moc"
