/*
 * Prints the results table to standard output, one line at a time and flushed at once, so a long
 * run shows its progress. Title writes the header, whose column widths match the field widths Line
 * uses. Padding is counted in terminal columns so that operation names with wide characters still
 * line up.
 */
#include "Report.h"

#include "Stats.h"

#include <cstdio>

namespace
{

// Width of the operation column in terminal columns, including the two-space indent of Line.
constexpr int OperationWidth = 70;
QString g_shellName = QStringLiteral("sqlite3");

// Columns a text takes in a terminal: CJK characters take two.
int DisplayWidth(const QString &text)
{
    int width = 0;
    for (const QChar c : text)
        width += (c.unicode() >= 0x1100 && !c.isLowSurrogate()) ? 2 : 1;
    return width;
}

QString PadRight(const QString &text, int width)
{
    return text + QString(qMax(0, width - DisplayWidth(text)), QLatin1Char(' '));
}

// program / shell, or "-" where either is missing (a shell's CPU time of
// 0: below its clock's resolution).
QString RatioText(double program, double shell)
{
    // Program 30 ms against shell 20 ms gives 1.50.
    return program >= 0 && shell > 0 ? QString::number(program / shell, 'f', 2)
                                     : QStringLiteral("-");
}

// "---- sqlite3 -----": the name amid dashes over two columns.
QString Banner(const QString &name)
{
    constexpr int Width = 18;
    // For "sqlite3" this gives 4 dashes on the left and 5 on the right, 18 columns in all, the
    // width of "---- program -----".
    const int left = qMax(1, (Width - int(name.size()) - 2) / 2);
    const int right = qMax(1, Width - int(name.size()) - 2 - left);
    return QString(left, QLatin1Char('-')) + QLatin1Char(' ') + name + QLatin1Char(' ') +
           QString(right, QLatin1Char('-'));
}

void Print(const QString &text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    // Flushed per line so that output piped to a file or another process appears as it is
    // measured.
    std::fflush(stdout);
}

} // namespace

namespace Report
{

void SetShellName(const QString &name)
{
    g_shellName = name;
}

void Title(const QString &text)
{
    Print(QString());
    Print(text);
    Print(QString(DisplayWidth(text), QLatin1Char('=')));
    // Over the columns of Line(): each side's wall and CPU time, then the ratios.
    Print(PadRight(QString(), OperationWidth) + QStringLiteral("  %1  %2  %3")
                                                    .arg(QStringLiteral("---- program -----"),
                                                         Banner(g_shellName),
                                                         QStringLiteral("-- ratio ---")));
    Print(PadRight(QStringLiteral("operation"), OperationWidth) +
          QStringLiteral("  %1 %2  %3 %4  %5 %6  %7  reference")
              .arg(QStringLiteral("wall ms"), 9)
              .arg(QStringLiteral("cpu ms"), 8)
              .arg(QStringLiteral("wall ms"), 9)
              .arg(QStringLiteral("cpu ms"), 8)
              .arg(QStringLiteral("wall"), 5)
              .arg(QStringLiteral("cpu"), 6)
              .arg(QStringLiteral("rows"), 11));
}

void Text(const QString &text)
{
    Print(text);
}

void Group(const QString &window)
{
    Print(QString());
    Print(window);
}

void Line(const ResultLine &line)
{
    const QString rows = line.rows >= 0 ? QString::number(line.rows) : QStringLiteral("-");
    // Fields are right-aligned in the same widths as Title's header: 9 and 8 for each side, 5 and
    // 6 for the ratios, 11 for rows.
    Print(PadRight(QStringLiteral("  ") + line.operation, OperationWidth) +
          QStringLiteral("  %1 %2  %3 %4  %5 %6  %7  %8")
              .arg(MsText(line.programMs), 9)
              .arg(MsText(line.programCpuMs), 8)
              .arg(MsText(line.shellMs), 9)
              .arg(MsText(line.shellCpuMs), 8)
              .arg(RatioText(line.programMs, line.shellMs), 5)
              .arg(RatioText(line.programCpuMs, line.shellCpuMs), 6)
              .arg(rows, 11)
              .arg(line.reference));
}

} // namespace Report
