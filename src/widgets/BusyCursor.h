#pragma once

#include <QApplication>

// The wait cursor for as long as it lives: around work that keeps the
// window waiting (figures computed, a printer spoken to).
class BusyCursor
{
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};
