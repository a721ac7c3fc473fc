#pragma once

#include "widgets/DataGridWidget.h"

#include <QApplication>
#include <QtTest>

// Driving windows in tests as an operator would.

// The control named `name` under `in`; the test program stops when there
// is none (a renamed control must not pass as a missing one).
template <typename W> W *FindControl(const QObject *in, const char *name)
{
    W *w = in->findChild<W *>(QLatin1String(name));
    if (!w)
        qFatal("no control %s", name);
    return w;
}

// Types `text` into `w` key by key; characters beyond ASCII arrive as key
// events carrying their text, as an input method delivers them.
inline void TypeText(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClick(w, char(c.unicode()));
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

inline QPoint RowPoint(DataGridWidget *grid, int row)
{
    return grid->visualRect(grid->model()->index(row, 1)).center();
}

inline void ClickRow(DataGridWidget *grid, int row)
{
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, RowPoint(grid, row));
}

// A double-click is a press and release followed by the double-click event,
// as the window system delivers it.
inline void DoubleClickRow(DataGridWidget *grid, int row)
{
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, RowPoint(grid, row));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, RowPoint(grid, row));
}

// Every value of one column of a grid, by its title, all rows fetched.
inline QStringList GridColumn(DataGridWidget *grid, const QString &title)
{
    QStringList out;
    const int n = grid->totalRowCount();
    for (int row = 0; row < n; ++row)
        out << grid->value(row, title).toString();
    return out;
}

// True when the grid was given `least` as its column widths and shows each
// column at least that wide (wider where a title or value needs it).
inline bool HasLeastWidths(const DataGridWidget *grid, const QList<int> &least)
{
    if (grid->leastColumnWidths() != least) {
        qWarning() << "least widths" << grid->leastColumnWidths() << "not" << least;
        return false;
    }
    for (int c = 0; c < least.size(); ++c) {
        if (grid->columnWidth(c) < least[c]) {
            qWarning() << "column" << c << "is" << grid->columnWidth(c) << "below" << least[c];
            return false;
        }
    }
    return true;
}

// True when column `column` of the grid was given `least` as its width and
// is shown at least that wide.
inline bool HasLeastWidth(const DataGridWidget *grid, int column, int least)
{
    const int given = grid->leastColumnWidths().value(column, -1);
    if (given != least || grid->columnWidth(column) < least) {
        qWarning() << "column" << column << "given" << given << "shown" << grid->columnWidth(column)
                   << "not at least" << least;
        return false;
    }
    return true;
}

// The width the grid was given for column `column` when the column is shown
// at least that wide, else (or when it was given none) the width it is
// shown at.
inline int LeastWidthHeld(const DataGridWidget *grid, int column)
{
    const int least = grid->leastColumnWidths().value(column, -1);
    const int shown = grid->columnWidth(column);
    return least >= 0 && shown >= least ? least : shown;
}
