#pragma once

#include "support/TestRunner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>
#include <QtTest>
#include <functional>

// Tests that need a real X display (keyboard focus, message boxes closed
// with real keys) run their work in a second copy of the test executable,
// started with "--on-display" inside a fresh Xvfb without a window manager,
// on the xcb platform. The work returns 0 when everything held.
namespace XvfbSession
{

// Starts Xvfb on the first free display from `firstDisplay` on, runs the
// work there and checks that it ended with 0. Fails the calling test when
// Xvfb or xdotool is missing or the work does not end within `timeoutMs`.
inline void Run(int firstDisplay, int timeoutMs = 60000)
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QFAIL("Xvfb and xdotool are needed (./test.sh installs them)");
    int display = firstDisplay;
    while (display < firstDisplay + 40 &&
           QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display)))
        ++display;
    const QString name = QStringLiteral(":%1").arg(display);
    QProcess xvfb;
    xvfb.start(QStringLiteral("Xvfb"),
               {name, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1024x768x24"),
                QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QVERIFY(xvfb.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display)),
                             10000);

    QProcess session;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), name);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    session.setProcessEnvironment(env);
    session.setProcessChannelMode(QProcess::ForwardedChannels);
    session.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--on-display")});
    const bool finished = session.waitForFinished(timeoutMs);
    if (!finished) {
        // A message box nobody closed: the session would wait for ever.
        session.kill();
        session.waitForFinished(5000);
    }
    xvfb.terminate();
    xvfb.waitForFinished(5000);
    QVERIFY2(finished, "the work on the display did not end");
    QCOMPARE(session.exitCode(), 0);
}

// Runs xdotool with `args` on the display; true when it succeeded.
inline bool Xdotool(const QStringList &args)
{
    return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
}

// Types `text` as real key presses, as a scanner or the operator would.
inline void Type(const QString &text)
{
    Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"),
             QStringLiteral("--"), text});
}

// Presses `key` (an xdotool key name such as "Return") `times` times.
inline void Key(const QString &key, int times = 1)
{
    for (int i = 0; i < times; ++i)
        Xdotool({QStringLiteral("key"), key});
}

// Shows `window` and waits until it has the keyboard; false (with `what`
// named in a warning) when it never does.
inline bool ShowActive(QWidget &window, const char *what)
{
    window.show();
    window.activateWindow();
    if (QTest::qWaitForWindowActive(&window, 5000))
        return true;
    qWarning("%s never became active", what);
    return false;
}

// Runs the event loop until `done` holds; false when it did not within `ms`.
inline bool WaitFor(const std::function<bool()> &done, int ms = 8000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QTest::qWait(20);
    }
    return true;
}

// Waits while the operator's keys (`keys`, a shell running xdotool) arrive,
// the event loop running, and a moment after the last one.
inline void WaitForKeys(QProcess &keys, int timeoutMs = 30000)
{
    QElapsedTimer clock;
    clock.start();
    while (keys.state() != QProcess::NotRunning && clock.elapsed() < timeoutMs)
        QTest::qWait(50);
    QTest::qWait(300);
}

// The checks of the work on the display: each one that fails is written
// out, and the work returns result().
class Checks
{
public:
    void expect(bool ok, const char *what)
    {
        if (!ok) {
            qWarning("%s", what);
            ++m_failures;
        }
    }
    bool failed() const { return m_failures > 0; }
    int result() const { return m_failures == 0 ? 0 : 1; }

private:
    int m_failures = 0;
};

} // namespace XvfbSession

// The run of such a test: the work on the display when started with
// "--on-display", the Qt Test run of `TestClass` otherwise.
#define XVFB_TEST_MAIN(TestClass, work)                                                            \
    namespace                                                                                      \
    {                                                                                              \
    int runOnDisplayOrTests(int argc, char *argv[])                                                \
    {                                                                                              \
        if (argc == 2 && qstrcmp(argv[1], "--on-display") == 0)                                    \
            return work(argc, argv);                                                               \
        QCoreApplication app(argc, argv);                                                          \
        TestClass test;                                                                            \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }                                                                                              \
    }                                                                                              \
    MEMBERPOS_TEST_ENTRY(runOnDisplayOrTests)
