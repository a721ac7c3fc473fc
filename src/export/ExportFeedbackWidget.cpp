/*
 * Gives the operator on-screen feedback for exports through the ExportFeedback interface: a wait
 * cursor for the whole export and, for long lists, an application-modal progress window with no
 * cancel button. Constructing an instance installs it as the current feedback, and destroying it
 * uninstalls it. started() sets the cursor and decides whether the row count is known.
 * progressed() opens the window late when the count is unknown. finished() removes the window and
 * the cursor, and a second call does nothing.
 */
#include "export/ExportFeedbackWidget.h"

#include <QApplication>
#include <QProgressDialog>

ExportFeedbackWidget::ExportFeedbackWidget()
{
    ExportFeedback::install(this);
}

ExportFeedbackWidget::~ExportFeedbackWidget()
{
    // Another instance may have been installed since; only our own registration is cleared.
    if (ExportFeedback::current() == this)
        ExportFeedback::install(nullptr);
    // Restores the cursor and removes the window if the object dies while an export is still
    // running.
    finished();
}

namespace
{
const QString Working = QStringLiteral("正在导出数据，请稍候……");
}

void ExportFeedbackWidget::started(qint64 rows)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_cursor = true;
    // A negative count (WriteQueryAsXls passes -1) means the total is unknown; progressed() then
    // opens the window itself.
    m_countKnown = rows >= 0;
    if (rows > ExportProgressThreshold)
        openWindow(rows);
}

void ExportFeedbackWidget::openWindow(qint64 maximum)
{
    // The range is clamped to int because QProgressDialog takes int. A maximum of 0 gives a 0..0
    // range, which Qt shows as a busy bar. The empty cancel text and the null cancel button leave
    // the export impossible to interrupt from here.
    m_progress = new QProgressDialog(Working, QString(), 0, int(std::min<qint64>(maximum, INT_MAX)),
                                     QApplication::activeWindow());
    m_progress->setObjectName(QStringLiteral("ExportProgress"));
    m_progress->setWindowTitle(QStringLiteral("导出Excel"));
    m_progress->setWindowModality(Qt::ApplicationModal);
    m_progress->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    m_progress->setCancelButton(nullptr);
    m_progress->setMinimumDuration(0);
    m_progress->setAutoClose(false);
    m_progress->setAutoReset(false);
    m_progress->setValue(0);
}

void ExportFeedbackWidget::progressed(qint64 written)
{
    // Progress reports that arrive without started() are ignored.
    if (!m_cursor)
        return; // not started
    if (!m_countKnown) {
        // With an unknown count the window opens once more than ExportProgressThreshold rows are
        // written. For example, at 10001 rows it opens and its label then shows the written count.
        if (!m_progress && written > ExportProgressThreshold)
            openWindow(0);
        if (m_progress)
            m_progress->setLabelText(Working + QStringLiteral("\n已导出%1条数据").arg(written));
    }
    if (m_progress)
        m_progress->setValue(
            int(std::min<qint64>(written, m_countKnown ? m_progress->maximum() : INT_MAX)));
}

void ExportFeedbackWidget::finished()
{
    // QPointer is null if Qt already destroyed the dialog, and deleting null does nothing, so
    // repeated calls are harmless.
    delete m_progress.data();
    if (m_cursor) {
        QApplication::restoreOverrideCursor();
        m_cursor = false;
    }
}
