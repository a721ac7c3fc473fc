#pragma once

#include "Stopwatch.h"

#include <QString>
#include <QStringList>

// Times statements in the bare sqlite3 shell, one process per measurement:
//
//   .output /dev/null        rows are formatted (list mode) and thrown away
//   <setup statements>
//   .timer on
//   <prelude> <statements>   warm-up (unless left out): the page cache fills
//   per round:
//     <statements> x repeat              on one line, so the shell reports one
//                                        "Run Time: real" for all of them
//   or, with a prelude (what the program did untimed before each run):
//     (<prelude>) x repeat                  line A
//     (<prelude> <statements>) x repeat     line B, counted as B - A
//
// A prelude without a transaction of its own runs inside BEGIN ... COMMIT,
// so its commits do not drown the statements' time. The result is the
// median over the rounds of the statements' time / repeat, in ms: the wall
// time ("real") and the CPU time ("user" + "sys", the shell's own getrusage
// over the line) of each. The wall clock's resolution is 1 ms, the CPU
// clock's 1 us; `repeat` makes short statements measurable.
struct ShellRun {
    QString database;
    QStringList setup;   // run once before the timer starts
    QStringList prelude; // run before every round, its time not counted
    QStringList statements;
    int repeat = 1;
    int rounds = 5;
    // A warm-up line first; a long scan does without (the page cache cannot
    // hold what it reads anyway).
    bool warmUp = true;
};

struct ShellTiming {
    double medianMs = -1; // negative: not measured (see error)
    double medianCpuMs = -1;
    QString error;

    Sample median() const { return {medianMs, medianCpuMs}; }
};

ShellTiming TimeInShell(const ShellRun &run);

// What the shells share. A shell fed `script` on its standard input and
// waited for: its output and its errors (trimmed); `started` false when it
// could not be started.
struct ScriptRun {
    bool started = false;
    int exitCode = -1;
    QString out;
    QString err;
};
ScriptRun RunScript(const QString &program, const QStringList &arguments, const QString &script);
// The prelude as a line runs it: inside BEGIN ...
// COMMIT unless it has a transaction of its own.
QStringList PreludeInTransaction(const QStringList &prelude);
// The median per statement run over `run.rounds` rounds, from the timed
// parts in the order the script ran them: the warm-up's first (when
// `run.warmUp`), then per round the prelude's part A (with a prelude) and
// part B. With a prelude a round is B - A, its CPU time never below zero
// (the clock's noise); each round is divided by `run.repeat`.
Sample MedianOfRounds(const ShellRun &run, const QList<Sample> &parts);

// The path of the sqlite3 shell ("sqlite3" on the PATH unless set).
void SetShellProgram(const QString &path);
QString ShellProgram();
