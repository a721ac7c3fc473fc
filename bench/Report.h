#pragma once

#include "Stopwatch.h"

#include <QString>

// One line of the table: an operation measured in the program and in the
// bare shell, wall time and CPU time (user + sys) of each; -1 for not
// measured.
struct ResultLine {
    QString operation;
    double programMs = -1;
    double shellMs = -1;
    double programCpuMs = -1;
    double shellCpuMs = -1;
    qint64 rows = -1;
    QString reference; // the former way or a note

    void setProgram(const Sample &s)
    {
        programMs = s.wallMs;
        programCpuMs = s.cpuMs;
    }
    void setShell(const Sample &s)
    {
        shellMs = s.wallMs;
        shellCpuMs = s.cpuMs;
    }
};

// Prints the table as it is measured, so a long run shows its progress.
namespace Report
{
// The shell's name over its columns ("sqlite3" unless set).
void SetShellName(const QString &name);
void Title(const QString &text);
void Text(const QString &text);
void Group(const QString &window);
void Line(const ResultLine &line);
} // namespace Report
