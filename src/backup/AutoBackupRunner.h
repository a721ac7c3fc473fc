#pragma once

#include "backup/AutoBackup.h"
#include "context/AppContext.h"

#include <QObject>
#include <QPointer>
#include <memory>

class QLabel;
class QMainWindow;
class QThread;
class QWidget;

// Runs the automatic daily backup for the logged-in program: after the
// login in a worker thread, so that no window waits for it, and once more
// when the program ends if the day's backup is still missing. A failure is
// shown without taking the keyboard from the window the operator types or
// scans into: in a notice that stays on top but never takes the focus, and
// in red in the main window's status bar, where it stays until a backup
// succeeds.
class AutoBackupRunner : public QObject
{
    Q_OBJECT
public:
    // `window`: the main window, whose status bar shows the last result.
    AutoBackupRunner(AppContext &ctx, QMainWindow *window);
    // Waits for a backup still running.
    ~AutoBackupRunner() override;

    // When the automatic backup is on and the day's backup is not made yet,
    // starts it in a worker thread and returns at once; true when one was
    // started. A backup already running is not started twice. The result
    // arrives by finished().
    bool StartIfDue();
    // When the program ends: waits for a running backup, then makes the
    // day's backup on the spot (with a wait cursor) when it is still due.
    void FinishAtClose();

    bool isRunning() const { return m_thread != nullptr; }
    // Waits for a running backup and hands out its result.
    void wait();

    // The notice of the last failure (nullptr while none was shown).
    QWidget *notice() const { return m_notice; }
    // The status bar's backup panel.
    QLabel *statusPanel() const { return m_status; }

signals:
    void finished(bool ok, const QString &file, const QString &why);

private:
    struct Job {
        DatabaseTarget target;
        QString folder;
        int keep = 7;
    };
    // The backup to make now, when one is due.
    std::optional<Job> dueJob() const;
    // Waits for the worker and takes its result (`closing`: at the end of
    // the run, where a failure is a message box).
    void collect(bool closing);
    void report(const Job &job, const AutoBackup::Outcome &outcome, bool closing);
    void showNotice(const QString &text);

    AppContext &m_ctx;
    QPointer<QMainWindow> m_window;
    QLabel *m_status = nullptr;
    QPointer<QWidget> m_notice;
    QString m_shownFailure;
    QThread *m_thread = nullptr;
    Job m_job;
    std::shared_ptr<AutoBackup::Outcome> m_outcome;
    // Tells a late "finished" of a worker already collected from the
    // current one's.
    int m_generation = 0;
};
