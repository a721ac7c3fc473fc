#pragma once

#include <QElapsedTimer>
#include <ctime>

// Wall time and CPU time (user + sys) of a stretch of work, in ms; -1 for
// not measured.
struct Sample {
    double wallMs = -1;
    double cpuMs = -1;
};

// The CPU time (user + sys) this process has used, in ms: every thread of
// it, so a worker thread SQLite may start for a sort counts too. The bench
// does its timed work on its one thread while nothing else runs in it (the
// shell and the export run as child processes, waited for outside the
// timed stretches), so the difference over a stretch is the operation's.
inline double ProcessCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The CPU time (user + sys) the processes registered with
// AddHelperProcess (ServerCpu.h: the server backends of the bench's
// connections) have used, in ms; 0 while none is registered.
double HelperCpuMs();

// Wall and CPU time since it was made or restarted, the CPU time being the
// process's own plus its helper processes' (HelperCpuMs). The machine is shared:
// the wall time swings with what else runs, the CPU time far less.
class Stopwatch
{
public:
    Stopwatch() { restart(); }
    // The helpers are read outside the stretch: before the own clock at
    // the start, after it at the end.
    void restart()
    {
        m_cpuMs = HelperCpuMs();
        m_cpuMs += ProcessCpuMs();
        m_wall.start();
    }
    Sample elapsed() const
    {
        const double wallMs = double(m_wall.nsecsElapsed()) / 1e6;
        const double own = ProcessCpuMs();
        return {wallMs, own + HelperCpuMs() - m_cpuMs};
    }

private:
    QElapsedTimer m_wall;
    double m_cpuMs = 0;
};
