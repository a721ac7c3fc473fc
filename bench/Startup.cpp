/*
 * Times the program's start-up on a private Xvfb display over several rounds: from process start
 * to the splash window, the splash's stay, and from the splash leaving to the login window. Each
 * round starts xev on the root window, then starts the program on a copy of the database.
 * EventReader turns xev's two-line reports into WindowEvents timed on the round's clock, and
 * xdotool's window titles tell the splash from the login window. The median of each span, with the
 * process's CPU time up to the login window, goes to the Report. A missing tool, a missing file or
 * a window not seen ends the measurement with one "not measured" line instead.
 */
#include "Startup.h"

#include "Report.h"
#include "ServerCpu.h"
#include "Stats.h"
#include "context/AppInfo.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <optional>

namespace
{

// Bounds both a round's whole wait for the login window and each single wait on xev.
constexpr int WaitLimitMs = 20000;

void Stop(QProcess &process)
{
    // Asks the process to end and kills it only if it has not finished within 3 s, so a hung
    // program cannot stall the bench.
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(-1);
    }
}

// The title of a window (xdotool getwindowname); empty when it has none.
QString WindowTitle(const QProcessEnvironment &env, const QString &window)
{
    // No time limit. An empty output gives an empty title, which matches neither the splash nor
    // the login window.
    QProcess name;
    name.setProcessEnvironment(env);
    name.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), window});
    name.waitForFinished(-1);
    return QString::fromUtf8(name.readAllStandardOutput()).trimmed();
}

// What xev reports of the top-level windows, with the time each line came in.
struct WindowEvent {
    bool mapped = false;
    QString window; // decimal, as xdotool prints it
    // Ms on the round's clock when the event's first line was read, not its window line.
    double at = 0;
};

// Reads xev's lines ("MapNotify event, serial 18, synthetic NO, window
// 0x..," then "    event 0x.., window 0x200003, ...") as they come.
class EventReader
{
public:
    // Keeps references only: `xev` and `clock` must outlive the reader.
    EventReader(QProcess &xev, const QElapsedTimer &clock) : m_xev(xev), m_clock(clock) {}

    // Waits up to `ms` for the next map or unmap of a window.
    std::optional<WindowEvent> next(int ms)
    {
        QElapsedTimer waited;
        waited.start();
        // Lines already buffered are read before waiting again, in 20 ms steps. Lines that are no
        // event are dropped.
        while (waited.elapsed() < ms) {
            while (m_xev.canReadLine()) {
                const QString line = QString::fromLatin1(m_xev.readLine());
                if (std::optional<WindowEvent> e = take(line))
                    return e;
            }
            m_xev.waitForReadyRead(20);
        }
        return std::nullopt;
    }

private:
    std::optional<WindowEvent> take(const QString &line)
    {
        // "synthetic NO" keeps only events the X server generated itself, not ones sent by other
        // clients.
        static const QRegularExpression head(
            QStringLiteral("^(MapNotify|UnmapNotify) event, serial \\d+, synthetic NO"));
        static const QRegularExpression body(
            QStringLiteral("^\\s+event 0x[0-9a-f]+, window 0x([0-9a-f]+)"));
        const QRegularExpressionMatch h = head.match(line);
        if (h.hasMatch()) {
            // The time is taken at the header line. The event stays pending until its window line
            // arrives.
            m_pending = WindowEvent{h.captured(1) == QLatin1String("MapNotify"), QString(),
                                    double(m_clock.nsecsElapsed()) / 1e6};
            m_open = true;
            return std::nullopt;
        }
        const QRegularExpressionMatch b = body.match(line);
        // A window line completes an event only while a header is pending. m_open is cleared so a
        // later line cannot reuse the same header.
        if (m_open && b.hasMatch()) {
            m_open = false;
            // Hex to decimal, the form xdotool takes. For example, 0x200003 becomes 2097155.
            m_pending.window = QString::number(b.captured(1).toULongLong(nullptr, 16));
            return m_pending;
        }
        return std::nullopt;
    }

    QProcess &m_xev;
    const QElapsedTimer &m_clock;
    WindowEvent m_pending;
    bool m_open = false;
};

void Unmeasured(const QString &why)
{
    // One line stands for the whole measurement. Its reference says why nothing was timed, and no
    // time is set.
    ResultLine line;
    line.operation = QStringLiteral("start-up to the login window");
    line.reference = QStringLiteral("not measured: ") + why;
    Report::Line(line);
}

void Shown(const QString &operation, const QList<double> &values, const QString &note,
           const QList<double> &cpu = {})
{
    ResultLine line;
    line.operation = operation;
    line.programMs = Median(values);
    // Median of an empty list is -1, so leaving `cpu` empty reports no CPU time.
    line.programCpuMs = Median(cpu);
    line.reference = note;
    Report::Line(line);
}

} // namespace

void MeasureStartup(const QString &programPath, const QString &database, const QString &workDir,
                    int rounds)
{
    Report::Group(QStringLiteral("Start-up (memberpos, Release, on Xvfb; xev times the windows)"));
    for (const char *tool : {"Xvfb", "xdotool", "xev"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return Unmeasured(QString::fromLatin1(tool) + QStringLiteral(" is not installed"));
    }
    // The program starts in another folder: its path must not be relative.
    const QString program = QFileInfo(programPath).absoluteFilePath();
    if (!QFileInfo(program).isExecutable())
        return Unmeasured(program + QStringLiteral(" is missing"));

    const QString folder = QDir(workDir).filePath(QStringLiteral("startup"));
    QDir().mkpath(folder);
    const QString working = QDir(folder).filePath(AppInfo::DbFileName);
    const auto removeWorking = [&] {
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(working + suffix);
    };
    // QFile::copy does not overwrite an existing file, and a -wal or -shm file left from an
    // earlier run would be opened with the fresh copy, so all three files are removed first.
    removeWorking();
    if (!QFile::copy(database, working))
        return Unmeasured(QStringLiteral("cannot copy the database"));

    // Xvfb picks a free display itself and tells its number (-displayfd), so
    // a test starting its own X server at the same time cannot take ours.
    QProcess xvfb;
    xvfb.setProgram(QStringLiteral("Xvfb"));
    // -displayfd 1 makes Xvfb write its display number on its standard output, read below as a
    // line.
    xvfb.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                       QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                       QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    xvfb.setStandardErrorFile(QProcess::nullDevice());
    xvfb.start();
    xvfb.waitForStarted(-1);
    QString display;
    QElapsedTimer waiting;
    waiting.start();
    // Waits up to 10 s for that line, and stops early if Xvfb exits.
    while (display.isEmpty() && waiting.elapsed() < 10000 && xvfb.state() == QProcess::Running) {
        if (xvfb.canReadLine())
            display = QString::fromLatin1(xvfb.readLine()).trimmed();
        else
            xvfb.waitForReadyRead(100);
    }
    if (display.isEmpty()) {
        Stop(xvfb);
        removeWorking();
        return Unmeasured(QStringLiteral("Xvfb did not start"));
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + display);
    // Forcing xcb and dropping WAYLAND_DISPLAY keeps the program on the Xvfb display even when the
    // bench runs in a Wayland session.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));

    QList<double> toSplash, splashWait, toLogin, total, cpu;
    QString problem;
    // The first problem ends all rounds. Rounds already measured are then not reported.
    for (int r = 0; r < rounds && problem.isEmpty(); ++r) {
        QProcess xev;
        xev.setProcessEnvironment(env);
        xev.start(QStringLiteral("xev"), {QStringLiteral("-root"), QStringLiteral("-event"),
                                          QStringLiteral("substructure")});
        xev.waitForStarted(-1);
        xev.waitForReadyRead(2000); // xev has announced itself: it is listening

        QProcess app;
        app.setProcessEnvironment(env);
        app.setWorkingDirectory(folder);
        app.setStandardOutputFile(QProcess::nullDevice());
        app.setStandardErrorFile(QProcess::nullDevice());
        QElapsedTimer clock;
        // Started just before the program, so every `at` is in ms from process start.
        clock.start();
        app.start(program, {});
        EventReader events(xev, clock);

        // Each window mapped is told by its title: the splash screen, then
        // the login window once the splash is gone.
        std::optional<WindowEvent> splashShown, splashGone, loginShown;
        while (!loginShown && clock.elapsed() < WaitLimitMs) {
            const std::optional<WindowEvent> e = events.next(WaitLimitMs);
            if (!e)
                break;
            if (!e->mapped) {
                // An unmap counts only for the splash window already seen. Unmaps of other windows
                // are ignored.
                if (splashShown && !splashGone && e->window == splashShown->window)
                    splashGone = e;
                continue;
            }
            // The title is read as the map arrives. A mapped window whose title matches neither
            // the splash nor, after the splash is gone, the login window is skipped.
            const QString title = WindowTitle(env, e->window);
            // On X the window manager's title may carry the program's name
            // after the window's own ("百纳餐饮会员管理系统 — 百纳会员管理系统").
            if (!splashShown && title.startsWith(AppInfo::ShortTitle))
                splashShown = e;
            else if (splashGone && title.startsWith(AppInfo::AppTitle))
                loginShown = e;
        }
        // Read before Stop, while the process still runs. It is -1 for a round that failed.
        const double cpuMs = loginShown ? TaskCpuMs(app.processId()) : -1;
        Stop(app);
        Stop(xev);
        if (!loginShown) {
            // Names the first step that was not reached.
            problem = !splashShown  ? QStringLiteral("the splash screen was not seen")
                      : !splashGone ? QStringLiteral("the splash screen did not go")
                                    : QStringLiteral("the login window was not seen");
            break;
        }
        toSplash << splashShown->at;
        splashWait << splashGone->at - splashShown->at;
        toLogin << loginShown->at - splashGone->at;
        // The splash's stay is left out. For example, splash shown at 300 ms, gone at 2100 ms and
        // login shown at 2250 ms give 300 + 2250 - 2100 = 450 ms.
        total << splashShown->at + loginShown->at - splashGone->at;
        // A round whose CPU time could not be read adds none. The counts then differ, and the last
        // report line shows no CPU time at all.
        if (cpuMs >= 0)
            cpu << cpuMs;
    }
    // Xvfb and the database copy are cleaned up whether or not a round failed.
    Stop(xvfb);
    removeWorking();
    if (!problem.isEmpty())
        return Unmeasured(problem);

    Shown(QStringLiteral("process start to splash shown"), toSplash,
          QStringLiteral("%1 rounds").arg(toSplash.size()));
    Shown(QStringLiteral("splash on screen (Timer1, 1800 ms)"), splashWait,
          QStringLiteral("left out: a coarse timer, may end 5 % early"));
    Shown(QStringLiteral("splash gone to login window shown"), toLogin,
          QStringLiteral("opens the database, reads the settings row"));
    // The splash's wait is idle: the process's CPU time up to the login
    // window is that of the start-up alone.
    Shown(QStringLiteral("start-up to the login window without the splash's wait"), total,
          QStringLiteral("the first line plus the third; cpu: the process's up to the login "
                         "window (/proc/PID/schedstat)"),
          cpu.size() == total.size() ? cpu : QList<double>{});
}
