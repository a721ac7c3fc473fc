#pragma once

#include "data/ShopSettings.h"

#include <QByteArray>
#include <QString>
#include <optional>

// How long a print job may take before the printer counts as not there.
constexpr int DefaultPrinterTimeoutMs = 3000;

// Sends a print job to a receipt printer spoken to directly: over TCP to a
// network printer's host and port, or into a local port's device file (a
// USB printer's /dev/usb/lp0, a serial port set to the baud rate first;
// a path that is no character device, such as a file, is refused untouched).
// Gives up after `timeoutMs` in all (connecting and writing), so a printer
// that is off, unplugged or out of paper keeps the window waiting no
// longer than that. Returns nothing when every byte went out, else the
// reason in a few words. The system target has nothing to send to.
std::optional<QString> SendToPrinter(const ReceiptPrinterSettings &printer, const QByteArray &job,
                                     int timeoutMs = DefaultPrinterTimeoutMs);
