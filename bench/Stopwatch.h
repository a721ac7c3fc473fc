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

// Wall and CPU time since it was made or restarted. The machine is shared:
// the wall time swings with what else runs, the CPU time far less.
class Stopwatch
{
public:
    Stopwatch() { restart(); }
    void restart()
    {
        m_cpuMs = ProcessCpuMs();
        m_wall.start();
    }
    Sample elapsed() const
    {
        return {double(m_wall.nsecsElapsed()) / 1e6, ProcessCpuMs() - m_cpuMs};
    }

private:
    QElapsedTimer m_wall;
    double m_cpuMs = 0;
};
