#include "backup/AutoBackupRunner.h"
#include "support/TestDatabase.h"
#include "support/XvfbSession.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

// A failed automatic backup while the operator scans a code into a sale
// screen, on a real X display (Xvfb, no window manager): the notice comes
// up in the middle of the code and not one key goes astray, and a window
// opened afterwards does not bury it. The offscreen
// platform activates no windows, so only a real display shows whether the
// notice takes the keyboard; xprop (x11-utils) reads what it tells a
// window manager.

namespace
{

// Runs inside the X session: exit code 0 when every key reached the scan box.
int RunOnDisplay(int argc, char *argv[])
{
    QApplication app(argc, argv);
    TestDatabase t;
    // The backup folder cannot be made: a file stands where it should be.
    {
        QFile blocker(t.folder() + QStringLiteral("/afile"));
        if (!blocker.open(QIODevice::WriteOnly))
            return 2;
    }
    t.session.settings.AutoBackupPath = t.folder() + QStringLiteral("/afile/backup");

    QMainWindow window;
    window.resize(800, 600);
    window.show();
    AutoBackupRunner runner(t.ctx, &window);
    QSignalSpy finished(&runner, &AutoBackupRunner::finished);

    QWidget sale;
    auto *scan = new QLineEdit(&sale);
    int entered = 0;
    QObject::connect(scan, &QLineEdit::returnPressed, [&entered] { ++entered; });
    sale.resize(400, 100);
    if (!XvfbSession::ShowActive(sale, "the sale screen"))
        return 3;
    scan->setFocus();

    QProcess scanner;
    scanner.start(
        QStringLiteral("sh"),
        {QStringLiteral("-c"), QStringLiteral("sleep 0.3; xdotool type --delay 80 6901000000011; "
                                              "xdotool key Return; sleep 0.5")});
    // The backup fails while the code is being scanned.
    QTimer::singleShot(700, &runner, [&runner] { runner.StartIfDue(); });
    XvfbSession::WaitForKeys(scanner);

    XvfbSession::Checks checks;
    const auto expect = [&checks](bool ok, const char *what) { checks.expect(ok, what); };
    expect(finished.size() == 1 && !finished.first().at(0).toBool(), "no failed backup");
    expect(runner.notice() && runner.notice()->isVisible(), "no notice shown");
    expect(t.prompter.messages.isEmpty(), "a message box was asked for");
    expect(QApplication::activeWindow() == &sale, "the sale screen lost the activation");
    expect(QApplication::focusWidget() == scan, "the scan box lost the keyboard");
    expect(scan->text() == QLatin1String("6901000000011"), "keys went astray");
    expect(entered == 1, "Enter did not reach the scan box");
    if (checks.failed())
        qWarning("scan box: \"%s\"", qPrintable(scan->text()));

    // A window opened afterwards (a sale screen stays on top) does not bury
    // the notice, and gets the keyboard as usual.
    QWidget later(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    auto *box = new QLineEdit(&later);
    later.setGeometry(QApplication::primaryScreen()->availableGeometry());
    later.show();
    later.activateWindow();
    expect(QTest::qWaitForWindowActive(&later, 5000), "the later window never became active");
    box->setFocus();
    QTest::qWait(300);
    expect(QApplication::focusWidget() == box, "the later window has not the keyboard");
    if (runner.notice()) {
        // Root's children, the topmost first.
        QProcess tree;
        tree.start(QStringLiteral("xwininfo"),
                   {QStringLiteral("-root"), QStringLiteral("-children")});
        tree.waitForFinished(10000);
        const QString stack = QString::fromUtf8(tree.readAllStandardOutput());
        const auto position = [&stack](QWidget *w) {
            return stack.indexOf(QStringLiteral("0x%1 ").arg(w->winId(), 0, 16));
        };
        const qsizetype noticeAt = position(runner.notice()), laterAt = position(&later);
        expect(noticeAt >= 0 && noticeAt < laterAt, "the notice is buried under a later window");
        if (!(noticeAt >= 0 && noticeAt < laterAt))
            qWarning("notice 0x%llx at %lld, later 0x%llx at %lld\n%s",
                     qulonglong(runner.notice()->winId()), qlonglong(noticeAt),
                     qulonglong(later.winId()), qlonglong(laterAt), qPrintable(stack));
    }

    // This display has no window manager to hand the focus to a new window;
    // a desktop's does, unless the window says it takes no input and was
    // shown without a user action (what every EWMH window manager honours).
    if (runner.notice()) {
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"),
                    {QStringLiteral("-id"), QString::number(runner.notice()->winId()),
                     QStringLiteral("WM_HINTS"), QStringLiteral("_NET_WM_USER_TIME")});
        xprop.waitForFinished(10000);
        const QString hints = QString::fromUtf8(xprop.readAllStandardOutput());
        expect(hints.contains(QLatin1String("Client accepts input or input focus: False")),
               "the notice asks for the keyboard");
        expect(hints.contains(QLatin1String("_NET_WM_USER_TIME(CARDINAL) = 0")),
               "the notice asks to be activated");
        if (checks.failed())
            qWarning("%s", qPrintable(hints));
    }
    return checks.result();
}

} // namespace

class TestAutoBackupNoticeX11 : public QObject
{
    Q_OBJECT
private slots:
    void noticeLeavesTheKeyboardAlone();
};

void TestAutoBackupNoticeX11::noticeLeavesTheKeyboardAlone()
{
    XvfbSession::Run(190, 60000);
}

XVFB_TEST_MAIN(TestAutoBackupNoticeX11, RunOnDisplay)

#include "tst_autobackupnotice_x11_gui.moc"
