#include "backup/AutoBackupRunner.h"

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QThread>
#include <QVBoxLayout>
#include <QWindow>

namespace
{

// What the operator can do about a failed automatic backup.
const QString Advice =
    QStringLiteral("请检查备份文件夹能否写入，或在“设置”的“备份设置”页另选文件夹；"
                   "也可以用工具栏的“备份”手工备份数据库。");

// A failure notice in the corner of the screen. It stays on top of the
// program's windows but is shown without activation and never takes the
// keyboard focus, so a sale screen being typed or scanned into keeps it.
class BackupNotice : public QFrame
{
public:
    BackupNotice(QWidget *owner, const QString &text)
        : QFrame(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                            Qt::WindowDoesNotAcceptFocus)
    {
        setObjectName(QStringLiteral("AutoBackupNotice"));
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_DeleteOnClose);
        setFocusPolicy(Qt::NoFocus);
        setFrameShape(QFrame::Box);
        setStyleSheet(QStringLiteral("#AutoBackupNotice { background: #fff4e5; border: 2px solid "
                                     "#c62828; } QLabel { color: #222; }"));

        auto *title = new QLabel(QStringLiteral("自动备份失败"), this);
        title->setStyleSheet(QStringLiteral("color: #c62828; font-weight: bold;"));
        auto *message = new QLabel(text, this);
        message->setObjectName(QStringLiteral("lblAutoBackupNotice"));
        message->setWordWrap(true);
        message->setMinimumWidth(360);
        message->setTextInteractionFlags(Qt::NoTextInteraction);
        auto *close = new QPushButton(QStringLiteral("知道了"), this);
        close->setObjectName(QStringLiteral("btnAutoBackupNoticeClose"));
        close->setFocusPolicy(Qt::NoFocus);
        connect(close, &QPushButton::clicked, this, &QWidget::close);

        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(close);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(14, 10, 14, 10);
        layout->addWidget(title);
        layout->addWidget(message);
        layout->addLayout(buttons);
        adjustSize();
    }

    // Top right of the screen the main window is on, below its tool bar:
    // where the centred sale screens leave the most room.
    void placeInCorner()
    {
        QScreen *screen = parentWidget() ? parentWidget()->screen() : nullptr;
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (!screen)
            return;
        const QRect area = screen->availableGeometry();
        move(area.right() - width() - 16, area.top() + 100);
    }
};

// One worker's result, written by the worker and read after it ended.
using SharedOutcome = std::shared_ptr<AutoBackup::Outcome>;

} // namespace

AutoBackupRunner::AutoBackupRunner(AppContext &ctx, QMainWindow *window)
    : QObject(window), m_ctx(ctx), m_window(window)
{
    if (window) {
        m_status = new QLabel(window->statusBar());
        m_status->setObjectName(QStringLiteral("StatusAutoBackup"));
        window->statusBar()->addPermanentWidget(m_status);
    }
}

AutoBackupRunner::~AutoBackupRunner()
{
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

std::optional<AutoBackupRunner::Job> AutoBackupRunner::dueJob() const
{
    const ShopSettings &s = m_ctx.session.settings;
    if (!s.AutoBackup || !m_ctx.db.isOpen())
        return std::nullopt;
    Job job;
    job.target = m_ctx.db.target();
    job.folder = AutoBackup::Folder(m_ctx.db.path(), s.AutoBackupPath);
    job.keep = s.AutoBackupKeep;
    const AutoBackup::Kind kind =
        job.target.isServer() ? AutoBackup::Kind::Server : AutoBackup::Kind::File;
    if (!AutoBackup::IsDue(job.folder, m_ctx.clock.today(), kind))
        return std::nullopt;
    return job;
}

bool AutoBackupRunner::StartIfDue()
{
    if (m_thread)
        return false;
    const std::optional<Job> job = dueJob();
    if (!job)
        return false;
    m_job = *job;
    auto outcome = std::make_shared<AutoBackup::Outcome>();
    m_outcome = outcome;
    const QDateTime now = m_ctx.clock.now();
    m_thread = QThread::create([job = *job, outcome, now] {
        *outcome = AutoBackup::Run(job.target, job.folder, job.keep, now);
    });
    m_thread->setObjectName(QStringLiteral("autobackup"));
    const int generation = ++m_generation;
    connect(m_thread, &QThread::finished, this, [this, generation] {
        if (generation == m_generation)
            collect(false);
    });
    m_thread->start(QThread::LowPriority);
    if (m_status)
        m_status->setText(QStringLiteral("正在自动备份数据库……"));
    return true;
}

void AutoBackupRunner::wait()
{
    collect(false);
}

void AutoBackupRunner::collect(bool closing)
{
    if (!m_thread)
        return;
    // "finished" comes just before the thread's end: wait for the end itself.
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    const SharedOutcome outcome = std::move(m_outcome);
    report(m_job, *outcome, closing);
}

void AutoBackupRunner::FinishAtClose()
{
    collect(true);
    const std::optional<Job> job = dueJob();
    if (!job)
        return;
    if (m_status) {
        m_status->setText(QStringLiteral("正在自动备份数据库，请稍候……"));
        m_status->repaint();
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const AutoBackup::Outcome outcome =
        AutoBackup::Run(job->target, job->folder, job->keep, m_ctx.clock.now());
    QApplication::restoreOverrideCursor();
    report(*job, outcome, true);
}

void AutoBackupRunner::report(const Job &job, const AutoBackup::Outcome &outcome, bool closing)
{
    if (outcome.ok) {
        if (m_status) {
            m_status->setStyleSheet(QString());
            m_status->setText(
                QStringLiteral("已自动备份：%1").arg(QDir::toNativeSeparators(outcome.file)));
        }
        emit finished(true, outcome.file, QString());
        return;
    }
    if (m_status) {
        m_status->setStyleSheet(QStringLiteral("color: #c62828; font-weight: bold;"));
        m_status->setText(QStringLiteral("自动备份失败：%1（请检查备份设置）").arg(outcome.why));
    }
    // Each failure is shown once: the same one again only changes the status bar.
    if (outcome.why != m_shownFailure) {
        m_shownFailure = outcome.why;
        const QString text = QStringLiteral("自动备份失败：%1\n备份文件夹：%2\n%3")
                                 .arg(outcome.why, QDir::toNativeSeparators(job.folder), Advice);
        if (closing)
            // The program is ending: nobody is typing into a sale screen now.
            m_ctx.prompter.error(text);
        else
            showNotice(text);
    }
    emit finished(false, QString(), outcome.why);
}

void AutoBackupRunner::showNotice(const QString &text)
{
    if (m_notice)
        m_notice->close();
    auto *notice = new BackupNotice(m_window, text);
    notice->placeInCorner();
    notice->show();
    m_notice = notice;
    // Windows opened later stay on top too: the notice goes back above them,
    // without taking the keyboard, until it is closed.
    connect(qApp, &QGuiApplication::focusWindowChanged, notice, [notice] { notice->raise(); });
}
