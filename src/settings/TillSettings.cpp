/*
 * Reads, writes and applies the till's own settings, kept in the [till] group of an INI file. Read
 * starts from a fallback, normally Of(session), which holds what the settings row put into the
 * session. It replaces a field only when its key holds a usable value, so a missing, empty or
 * out-of-range key keeps the fallback. applyTo then puts the result back into the session;
 * LoadTillSettings does this only when KeptInIni reports a server database. The Write functions
 * set their keys in one QSettings pass and report failure from the status after sync. Printer
 * target and paper cut are written as words, but numbers are also accepted on reading.
 */
#include "settings/TillSettings.h"

#include "context/Session.h"
#include "data/Database.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QSysInfo>

#include <limits>
#include <optional>

namespace
{

// Read and Write enter this group with beginGroup; TillName reads its key as "till/name" instead.
const QString Group = QStringLiteral("till");

// The key names of [till], as a person writes them by hand.
namespace Key
{
const QString Printer = QStringLiteral("printer");
const QString Host = QStringLiteral("printer_host");
const QString Port = QStringLiteral("printer_port");
const QString Device = QStringLiteral("printer_device");
const QString Baud = QStringLiteral("printer_baud");
const QString Cut = QStringLiteral("printer_cut");
const QString Drawer = QStringLiteral("cash_drawer");
const QString SaleMode = QStringLiteral("sale_mode");
const QString HostDb = QStringLiteral("host_db");
const QString Store = QStringLiteral("store");
const QString Name = QStringLiteral("name");
} // namespace Key

// Position i stands for ReceiptTarget value i: Read casts the found index to ReceiptTarget, and
// WritePrinter looks the name up by int(target), so the order must follow the enum.
const QStringList TargetNames = {QStringLiteral("system"), QStringLiteral("network"),
                                 QStringLiteral("port")};
// Position i stands for PaperCut value i, read and written the same way as TargetNames.
const QStringList CutNames = {QStringLiteral("none"), QStringLiteral("full"),
                              QStringLiteral("partial")};

// The whole number of `text` within [low, high].
std::optional<int> WholeIn(const QString &text, int low, int high)
{
    // A missing key reaches here as an empty string, which fails toInt, so absent keys give
    // nullopt like bad ones.
    bool ok = false;
    // Blanks are trimmed first. For example, " 9100 " within [1, 65535] gives 9100, while "70000"
    // or "abc" gives nullopt.
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n < low || n > high)
        return std::nullopt;
    return n;
}

// The index of a name in `names`, or of a number given instead.
std::optional<int> NamedIndex(const QString &text, const QStringList &names)
{
    // Lower-cased so that "Network" matches "network".
    const QString value = text.trimmed().toLower();
    const qsizetype i = names.indexOf(value);
    if (i >= 0)
        return int(i);
    // A number instead of a name must be a valid index. With three names, "2" gives 2, while "3"
    // or "-1" gives nullopt.
    return WholeIn(value, 0, int(names.size()) - 1);
}

std::optional<bool> Flag(const QString &text)
{
    // Only these six spellings count, in any case. Anything else, including an empty or missing
    // value, gives nullopt, and Read then keeps the fallback.
    const QString value = text.trimmed().toLower();
    if (value == QLatin1String("true") || value == QLatin1String("1") ||
        value == QLatin1String("yes"))
        return true;
    if (value == QLatin1String("false") || value == QLatin1String("0") ||
        value == QLatin1String("no"))
        return false;
    return std::nullopt;
}

// Writes `values` into [till]; the other keys and sections stay.
bool Write(const QString &iniPath, const QList<std::pair<QString, QVariant>> &values, QString *why)
{
    QSettings ini(iniPath, QSettings::IniFormat);
    ini.beginGroup(Group);
    for (const auto &[key, value] : values)
        ini.setValue(key, value);
    ini.endGroup();
    // Sync writes the file now, so the status checked below reflects the write. The other groups
    // and keys read from the file are kept.
    ini.sync();
    if (ini.status() == QSettings::NoError)
        return true;
    // `why` may be null; then only the false return reports the failure.
    if (why)
        *why = QStringLiteral("无法写入本机设置文件 %1，请检查这个文件能否写入。")
                   .arg(QDir::toNativeSeparators(iniPath));
    return false;
}

} // namespace

QString TillSettings::DefaultIniPath()
{
    // Resolved against the current working directory at the time of the call.
    return QDir::current().filePath(QString::fromLatin1(TillIniFileName));
}

bool TillSettings::KeptInIni(const Database &db)
{
    return db.isServer();
}

TillSettings TillSettings::Read(const QString &iniPath, const TillSettings &fallback)
{
    TillSettings t = fallback;
    // Without a file the fallback comes back unchanged, and no file is created.
    if (!QFileInfo::exists(iniPath))
        return t;
    QSettings ini(iniPath, QSettings::IniFormat);
    ini.beginGroup(Group);
    // Returns the raw text of a key in [till]; a missing key gives an empty string.
    const auto text = [&ini](const QString &key) { return ini.value(key).toString(); };
    ReceiptPrinterSettings &p = t.printer;
    if (const auto kind = NamedIndex(text(Key::Printer), TargetNames))
        p.target = ReceiptTarget(*kind);
    // The host is taken whenever the key exists, even when empty, so an empty host_db (below)
    // clears the fallback in the same way. An empty device, by contrast, is ignored.
    if (ini.contains(Key::Host))
        p.host = text(Key::Host).trimmed();
    if (const auto port = WholeIn(text(Key::Port), 1, 65535))
        p.port = *port;
    if (const QString device = text(Key::Device).trimmed(); !device.isEmpty())
        p.device = device;
    // The baud rate must parse within [1, 1000000] and also be one of ReceiptPrinterBauds(); any
    // other number keeps the fallback's rate.
    if (const auto baud = WholeIn(text(Key::Baud), 1, 1000000);
        baud && ReceiptPrinterBauds().contains(*baud))
        p.baud = *baud;
    if (const auto cut = NamedIndex(text(Key::Cut), CutNames))
        p.cut = PaperCut(*cut);
    if (const auto drawer = Flag(text(Key::Drawer)))
        p.cashDrawer = *drawer;
    // Only 0 to 3 are taken, and the value is stored as its canonical text. For example, " 03 "
    // becomes "3", and "4" is ignored.
    if (const auto mode = WholeIn(text(Key::SaleMode), 0, 3))
        t.saleMode = QString::number(*mode);
    if (ini.contains(Key::HostDb))
        t.hostDbPath = text(Key::HostDb).trimmed();
    // Any non-negative int is accepted, 0 included (none chosen). Larger values than int can hold
    // keep the fallback.
    if (const auto store = WholeIn(text(Key::Store), 0, std::numeric_limits<int>::max()))
        t.storeId = *store;
    return t;
}

TillSettings TillSettings::Of(const Session &session)
{
    // The inverse of applyTo: the same four values are copied out of the session.
    TillSettings t;
    t.printer = session.settings.Printer;
    t.saleMode = session.settings.SaoMaYes;
    t.hostDbPath = session.settings.HostDbPath;
    t.storeId = session.till.storeId;
    return t;
}

void TillSettings::applyTo(Session &session) const
{
    session.settings.Printer = printer;
    session.settings.SaoMaYes = saleMode;
    session.settings.HostDbPath = hostDbPath;
    session.till.storeId = storeId;
}

bool TillSettings::WritePrinter(const QString &iniPath, const ReceiptPrinterSettings &printer,
                                QString *why)
{
    // All seven printer keys are written at once. Target and cut are written as their names so the
    // file reads by hand; the drawer is written as "true" or "false".
    return Write(
        iniPath,
        {{Key::Printer, TargetNames.value(int(printer.target))},
         {Key::Host, printer.host},
         {Key::Port, printer.port},
         {Key::Device, printer.device},
         {Key::Baud, printer.baud},
         {Key::Cut, CutNames.value(int(printer.cut))},
         {Key::Drawer, printer.cashDrawer ? QStringLiteral("true") : QStringLiteral("false")}},
        why);
}

bool TillSettings::WriteSaleMode(const QString &iniPath, const QString &saleMode,
                                 const QString &hostDbPath, QString *why)
{
    // The mode and the database file it reads are written together.
    return Write(iniPath, {{Key::SaleMode, saleMode}, {Key::HostDb, hostDbPath}}, why);
}

bool TillSettings::WriteStore(const QString &iniPath, qint64 storeId, QString *why)
{
    return Write(iniPath, {{Key::Store, storeId}}, why);
}

QString TillSettings::TillName(const QString &iniPath)
{
    QString name;
    if (QFileInfo::exists(iniPath)) {
        QSettings ini(iniPath, QSettings::IniFormat);
        // Read with the group in the key path, since no beginGroup is active on this QSettings.
        name = ini.value(Group + QLatin1Char('/') + Key::Name).toString().trimmed();
    }
    // Fallback order: the file's name, then the host name, then the fixed text.
    if (name.isEmpty())
        name = QSysInfo::machineHostName().trimmed();
    if (name.isEmpty())
        name = QStringLiteral("本机");
    // Trimmed before truncation. For example, a 50-character name keeps its first 40 characters.
    return name.left(MaxTillName);
}

void LoadTillSettings(const Database &db, Session &session, const QString &iniPath)
{
    // With a file database the settings row already holds the till's values, so the session is
    // left as loaded.
    if (!TillSettings::KeptInIni(db))
        return;
    // The session's current values are the fallback, so any key missing from the file keeps the
    // settings row's value.
    TillSettings::Read(iniPath, TillSettings::Of(session)).applyTo(session);
}
