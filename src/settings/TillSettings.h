#pragma once

#include "data/ShopSettings.h"

#include <QString>

class Database;
struct Session;

// What belongs to one till rather than to the shop: its receipt printer and
// cash drawer, its sale mode (with the other program's database file that
// mode "3" reads), and the store it stands in. With the database in a file
// (one till) these stay in the settings row (DataSeting) as they always
// have; with a server shared by several tills each till keeps its own in the
// [till] section of its memberpos.ini, and a value the till has not saved
// yet is the settings row's.
struct TillSettings {
    ReceiptPrinterSettings printer;
    QString saleMode = QStringLiteral("0"); // SaoMaYes: "0" no scanning, "1", "2" or "3"
    QString hostDbPath;                     // the database file of sale mode "3"
    qint64 storeId = 0;                     // the store the till stands in (0: none chosen)

    // The till's settings file in the working folder (memberpos.ini).
    static QString DefaultIniPath();
    // True when the till keeps its own values in its settings file: the
    // database is on a server.
    static bool KeptInIni(const Database &db);

    // The values the file at `iniPath` holds, each key missing (or out of
    // range) taken from `fallback`.
    static TillSettings Read(const QString &iniPath, const TillSettings &fallback);
    // The till's values of `session` (its settings and store choice).
    static TillSettings Of(const Session &session);
    // Puts these values into `session`.
    void applyTo(Session &session) const;

    // Write the printer group or the sale mode into the [till] section of
    // `iniPath` (made when missing; the other sections stay). False, with
    // the reason in `why`, when the file cannot be written.
    static bool WritePrinter(const QString &iniPath, const ReceiptPrinterSettings &printer,
                             QString *why = nullptr);
    static bool WriteSaleMode(const QString &iniPath, const QString &saleMode,
                              const QString &hostDbPath, QString *why = nullptr);
    static bool WriteStore(const QString &iniPath, qint64 storeId, QString *why = nullptr);

    // The name of this till, which its closings (交班) carry: the key
    // `name` of [till] in `iniPath`, else the machine's host name, else
    // "本机"; blanks around it dropped, at most MaxTillName characters.
    static QString TillName(const QString &iniPath = DefaultIniPath());
    static constexpr int MaxTillName = 40;
};

// At start-up, after the shop's settings row is loaded into `session`: on
// a server, the till's own values from `iniPath` replace the row's; on a
// file nothing changes.
void LoadTillSettings(const Database &db, Session &session,
                      const QString &iniPath = TillSettings::DefaultIniPath());
