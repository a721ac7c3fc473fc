#pragma once

#include "data/Money.h"

#include <QList>
#include <QString>

class Database;

// Where receipts go: the system's printing (a driver, CUPS or a PDF), or the
// receipt printer spoken to directly in its own commands, over the network
// or through a local port (a USB printer's device file or a serial port).
enum class ReceiptTarget { System = 0, Network = 1, LocalPort = 2 };

// How a receipt printer with a cutter ends a receipt.
enum class PaperCut { None = 0, Full = 1, Partial = 2 };

// The receipt printer of the settings row (FPrinter*, FCashDrawer).
struct ReceiptPrinterSettings {
    ReceiptTarget target = ReceiptTarget::System;
    QString host;                                    // a network printer's address
    int port = 9100;                                 // and its port
    QString device = QStringLiteral("/dev/usb/lp0"); // a local port's device file
    int baud = 9600;                                 // the speed, when the device is a serial port
    PaperCut cut = PaperCut::Partial;
    bool cashDrawer = false; // open the drawer after a sale that took cash

    bool direct() const { return target != ReceiptTarget::System; }
};

// How a sale's receipt is given out (FPrintMode): printed on the receipt
// printer as set, or shown on screen first, where it can be printed or saved.
enum class ReceiptMode { Printer = 0, Preview = 1 };

// The serial speeds a receipt printer on a local port may be set to, slowest first.
const QList<int> &ReceiptPrinterBauds();

// The shop's settings row (DataSeting) as the running program holds it.
// FFloatNum is held negated: it is the decimal exponent of the sale
// screens' rounding (-2 keeps two decimals).
struct ShopSettings {
    int CashSeting = 0;
    int JifenSeting = 0;
    int JifenModiYesOrNo = 0;
    int JinEModiYesOrNo = 0;
    int PrintYesOrNo = 0;
    int PrintBig = 1;
    QString Biaoti;
    QString piaowei1, piaowei2, piaowei3, piaowei4, piaowei5;
    QString SaoMaYes = QStringLiteral("0");
    int FEnabledCard = 0;
    int FFloatNum = -2;
    // File of the host system's database for sale mode "3".
    QString HostDbPath;
    // The automatic daily backup: on or off, its folder (empty: the folder
    // "backup" beside the database file) and how many are kept.
    bool AutoBackup = true;
    QString AutoBackupPath;
    int AutoBackupKeep = 7;
    ReceiptPrinterSettings Printer;
    ReceiptMode PrintMode = ReceiptMode::Printer;
    // An amount at or above this is booked only after the operator confirms
    // it: a recharge, a count-card top-up's payment, a discount price.
    static constexpr Money DefaultLargeAmount = Money::fromUnits(10000 * 10000);
    Money LargeAmount = DefaultLargeAmount;

    // Reads the settings row into this record. Without a row the values
    // stay as they were and false is returned. A stored printer value out of
    // its range (kind, cut, port, speed, an empty device) is read as the
    // default, and so is a large-amount limit that is no amount above zero;
    // a print mode other than 1 (preview) is read as printing.
    // Throws DbError when the table cannot be read.
    bool load(Database &db);
};
