/*
 * Checks the settings forms and saves them to the single DataSeting row and, when
 * TillSettings::KeptInIni says so, partly to the till's ini file, then copies what was saved into
 * the session settings. Each save checks every field first and returns a Refusal naming the first
 * bad field, before anything is written. The ini part is written first; the row is then updated
 * inside a transaction after ensureRow has made sure a row exists, and the session is changed only
 * after the commit. readStored reads four columns back, taking the sale mode and host database
 * path from the ini in the same case.
 */
#include "settings/SettingsStore.h"

#include "backup/AutoBackup.h"
#include "settings/TillSettings.h"

#include "data/Database.h"
#include "data/TextRules.h"

#include <QFileInfo>

#include <algorithm>

namespace
{

// A whole number of at most nine digits; nothing for anything else
// (empty, decimals, signs, blanks inside).
std::optional<int> wholeNumber(const QString &text)
{
    // Nine digits at most keeps the value inside int range: "999999999" fits. "007" gives 7.
    if (text.isEmpty() || text.size() > 9 || !IsDigitsText(text))
        return std::nullopt;
    return text.toInt();
}

// A printer's host name or address: no blanks inside, at most 255 characters.
std::optional<QString> printerHost(const QString &typed)
{
    const QString host = typed.trimmed();
    if (host.isEmpty() || host.size() > 255 ||
        std::any_of(host.cbegin(), host.cend(), [](QChar c) { return c.isSpace(); }))
        return std::nullopt;
    return host;
}

std::optional<int> printerPort(const QString &typed)
{
    const std::optional<int> port = wholeNumber(typed.trimmed());
    // "0" and "65536" both give nothing.
    if (!port || *port < 1 || *port > 65535)
        return std::nullopt;
    return port;
}

std::optional<QString> printerDevice(const QString &typed)
{
    const QString device = typed.trimmed();
    if (device.isEmpty())
        return std::nullopt;
    return device;
}

std::optional<int> printerBaud(const QString &typed)
{
    const std::optional<int> baud = wholeNumber(typed.trimmed());
    // Only a rate listed in ReceiptPrinterBauds is accepted.
    if (!baud || !ReceiptPrinterBauds().contains(*baud))
        return std::nullopt;
    return baud;
}

// The large-amount limit as typed: an amount above zero, or why not.
std::variant<Money, Refusal> largeAmountLimit(const QString &typed)
{
    const QString box = QStringLiteral("edtLargeAmount");
    const QString text = typed.trimmed();
    // The range check comes first so that an amount too large to hold gets its own message instead
    // of the general one.
    if (Money::outOfRange(text))
        return Refusal{Money::OutOfRangeMessage(QStringLiteral("大额确认金额")), box};
    const std::optional<Money> limit = Money::parse(text);
    // Unparseable, non-numeric, negative and zero amounts all get the same refusal.
    if (!limit || !IsNumberText(text) || limit->isNegative() || limit->isZero())
        return Refusal{QStringLiteral("大额确认金额只能是大于0的金额，例如 10000.00"), box};
    return *limit;
}

} // namespace

// All four connection fields are parsed whatever the target, but only those of the chosen target
// must be valid; any other field that does not parse keeps its value from kept. For example, a
// network target with a blank device keeps kept.device.
std::variant<ReceiptPrinterSettings, Refusal>
ReceiptPrinterFromForm(const ReceiptPrinterForm &form, const ReceiptPrinterSettings &kept)
{
    const std::optional<QString> host = printerHost(form.host);
    const std::optional<int> port = printerPort(form.port);
    const std::optional<QString> device = printerDevice(form.device);
    const std::optional<int> baud = printerBaud(form.baud);
    if (form.target == ReceiptTarget::Network) {
        if (!host)
            return Refusal{QStringLiteral("请输入网络打印机的IP地址或主机名！"),
                           QStringLiteral("edtPrinterHost")};
        if (!port)
            return Refusal{QStringLiteral("端口只能是1到65535之间的整数！"),
                           QStringLiteral("edtPrinterPort")};
    } else if (form.target == ReceiptTarget::LocalPort) {
        if (!device)
            return Refusal{QStringLiteral("请输入本地端口，例如 /dev/usb/lp0！"),
                           QStringLiteral("edtPrinterDevice")};
        if (!baud)
            return Refusal{
                QStringLiteral("波特率只能是2400、4800、9600、19200、38400、57600或115200！"),
                QStringLiteral("cbPrinterBaud")};
    }
    ReceiptPrinterSettings printer;
    // Any target other than Network or LocalPort is stored as System.
    printer.target =
        form.target == ReceiptTarget::Network || form.target == ReceiptTarget::LocalPort
            ? form.target
            : ReceiptTarget::System;
    printer.host = host.value_or(kept.host);
    printer.port = port.value_or(kept.port);
    printer.device = device.value_or(kept.device);
    printer.baud = baud.value_or(kept.baud);
    // Any cut other than None or Full is stored as Partial.
    printer.cut =
        form.cut == PaperCut::None || form.cut == PaperCut::Full ? form.cut : PaperCut::Partial;
    printer.cashDrawer = form.cashDrawer;
    return printer;
}

SettingsStore::SettingsStore(Database &db, ShopSettings &session, QString tillIni)
    : m_db(db), m_session(session),
      m_tillIni(tillIni.isEmpty() ? TillSettings::DefaultIniPath() : std::move(tillIni))
{
}

StoredSettings SettingsStore::readStored()
{
    StoredSettings stored;
    QSqlQuery q = m_db.exec(QStringLiteral(
        "SELECT SaoMaYes, FEnabledCard, FPrintCount, FHostDbPath FROM DataSeting LIMIT 1"));
    // Only the first row is read; with no row the StoredSettings defaults are returned.
    if (q.next()) {
        stored.SaoMaYes = q.value(0).toString().trimmed();
        stored.FEnabledCard = q.value(1).toString().trimmed();
        stored.FPrintCount = q.value(2).toInt();
        stored.HostDbPath = q.value(3).toString().trimmed();
    }
    if (TillSettings::KeptInIni(m_db)) {
        // The row's values are handed to Read as a base, and the ini's values replace the two
        // fields.
        TillSettings row;
        row.saleMode = stored.SaoMaYes;
        row.hostDbPath = stored.HostDbPath;
        const TillSettings till = TillSettings::Read(m_tillIni, row);
        stored.SaoMaYes = till.saleMode;
        stored.HostDbPath = till.hostDbPath;
    }
    return stored;
}

void SettingsStore::ensureRow()
{
    // UPDATE changes nothing on an empty table, so a row of column defaults is inserted first.
    if (m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM DataSeting")).toInt() == 0)
        m_db.exec(QStringLiteral("INSERT INTO DataSeting DEFAULT VALUES"));
}

Check SettingsStore::saveBasic(const BasicSettingsForm &form)
{
    const std::optional<int> threshold = wholeNumber(form.threshold.trimmed());
    if (!threshold)
        return Refusal{QStringLiteral("兑分设置只能是数字"), QStringLiteral("Edit1")};
    const std::optional<int> points = wholeNumber(form.points.trimmed());
    if (!points)
        return Refusal{QStringLiteral("积分设置只能是数字"), QStringLiteral("Edit2")};
    const QString decimalsText = form.decimals.trimmed();
    // Only the exact texts "0", "1" and "2" pass; "02" or "2.0" are refused.
    if (decimalsText != QLatin1String("0") && decimalsText != QLatin1String("1") &&
        decimalsText != QLatin1String("2"))
        return Refusal{QStringLiteral("保留小数位只能是0、1或2"), QStringLiteral("edtFloatNum")};
    const int decimals = decimalsText.toInt();
    const std::variant<Money, Refusal> limit = largeAmountLimit(form.largeAmount);
    if (const auto *refusal = std::get_if<Refusal>(&limit))
        return *refusal;
    const Money largeAmount = std::get<Money>(limit);

    // "0" when not scanning; when scanning, any mode other than "2" or "3" becomes "1".
    QString mode = QStringLiteral("0");
    if (form.scanning) {
        mode = form.scanMode;
        if (mode != QLatin1String("2") && mode != QLatin1String("3"))
            mode = QStringLiteral("1");
    }
    const QString hostDbPath = NotNullText(form.hostDbPath.trimmed());
    // Mode "3" needs the host database path to name an existing file.
    if (mode == QLatin1String("3") && !QFileInfo(hostDbPath).isFile())
        return Refusal{QStringLiteral("请指定第三方软件的数据库文件！"),
                       QStringLiteral("edtHostDbPath")};
    const int pointsEditable = form.pointsEditable ? 1 : 0;
    const int amountEditable = form.amountEditable ? 1 : 0;
    const int cardPassword = form.cardPassword ? 1 : 0;

    // On a server the sale mode is the till's: written to its file first,
    // so that a file that cannot be written leaves everything as it was.
    const bool tillOwn = TillSettings::KeptInIni(m_db);
    QString why;
    if (tillOwn && !TillSettings::WriteSaleMode(m_tillIni, mode, hostDbPath, &why))
        return Refusal{why, QString()};
    Transaction transaction(m_db);
    ensureRow();
    QString sql = QStringLiteral("UPDATE DataSeting SET CashSeting = ?, JifenSeting = ?, "
                                 "JifenModiYesOrNo = ?, JinEModiYesOrNo = ?, FFloatNum = ?, "
                                 "FEnabledCard = ?, FLargeAmount = ?");
    QVariantList binds = {*threshold, *points,      pointsEditable,         amountEditable,
                          decimals,   cardPassword, largeAmount.toVariant()};
    // When the till keeps them in its ini, the mode and host path are not written to the row.
    if (!tillOwn) {
        sql += QStringLiteral(", SaoMaYes = ?, FHostDbPath = ?");
        binds << mode << hostDbPath;
    }
    m_db.update(sql, binds);
    transaction.commit();

    m_session.CashSeting = *threshold;
    m_session.JifenSeting = *points;
    m_session.JifenModiYesOrNo = pointsEditable;
    m_session.JinEModiYesOrNo = amountEditable;
    // The session takes the mode and host path in both cases, wherever they were written.
    m_session.SaoMaYes = mode;
    m_session.FEnabledCard = cardPassword;
    // Kept negated in the session: 2 decimals gives FFloatNum -2, the value EditProPriceChange
    // passes on for the discounted price.
    m_session.FFloatNum = -decimals;
    m_session.HostDbPath = hostDbPath;
    m_session.LargeAmount = largeAmount;
    return std::nullopt;
}

Check SettingsStore::savePrint(const PrintSettingsForm &form)
{
    const int autoPrint = form.autoPrint ? 1 : 0;
    // 1 for narrow paper, 2 otherwise.
    const int width = form.narrowPaper ? 1 : 2;
    std::optional<int> copies;
    // The copy count is checked and written only with automatic printing on; otherwise the stored
    // FPrintCount stays as it was.
    if (form.autoPrint) {
        copies = wholeNumber(form.copies.trimmed());
        if (!copies || *copies < 1)
            return Refusal{QStringLiteral("默认打印份数只能是大于0的数字"),
                           QStringLiteral("edt_PrintCount")};
    }
    // Fields that do not parse and are not needed by the chosen target keep the session's current
    // printer values.
    const auto checked = ReceiptPrinterFromForm(form.printer, m_session.Printer);
    if (const auto *refusal = std::get_if<Refusal>(&checked))
        return *refusal;
    const ReceiptPrinterSettings printer = std::get<ReceiptPrinterSettings>(checked);
    const QString title = NotNullText(form.title);
    QStringList footers;
    // Always five footers; a missing entry comes back empty from value(i) and then goes through
    // NotNullText.
    for (int i = 0; i < 5; ++i)
        footers << NotNullText(form.footers.value(i));

    // On a server the printer and the drawer are the till's (see saveBasic).
    const bool tillOwn = TillSettings::KeptInIni(m_db);
    QString why;
    if (tillOwn && !TillSettings::WritePrinter(m_tillIni, printer, &why))
        return Refusal{why, QString()};
    Transaction transaction(m_db);
    ensureRow();
    // Any mode other than Preview is saved as Printer.
    const ReceiptMode mode =
        form.mode == ReceiptMode::Preview ? ReceiptMode::Preview : ReceiptMode::Printer;
    QVariantList binds = {autoPrint, width, title};
    for (int i = 0; i < 5; ++i)
        binds << footers[i];
    binds << int(mode);
    QString sql = QStringLiteral("UPDATE DataSeting SET PrintYesOrNo = ?, PrintBig = ?, "
                                 "Biaoti = ?, piaowei1 = ?, piaowei2 = ?, piaowei3 = ?, "
                                 "piaowei4 = ?, piaowei5 = ?, FPrintMode = ?");
    // Printer and drawer columns are written only when the till does not keep them in its ini.
    if (!tillOwn) {
        sql += QStringLiteral(", FPrinterKind = ?, FPrinterHost = ?, FPrinterPort = ?, "
                              "FPrinterDevice = ?, FPrinterBaud = ?, FPrinterCut = ?, "
                              "FCashDrawer = ?");
        binds << int(printer.target) << NotNullText(printer.host) << printer.port
              << NotNullText(printer.device) << printer.baud << int(printer.cut)
              << (printer.cashDrawer ? 1 : 0);
    }
    if (copies) {
        sql += QStringLiteral(", FPrintCount = ?");
        binds << *copies;
    }
    m_db.update(sql, binds);
    transaction.commit();

    m_session.PrintYesOrNo = autoPrint;
    m_session.PrintBig = width;
    m_session.Biaoti = title;
    m_session.piaowei1 = footers[0];
    m_session.piaowei2 = footers[1];
    m_session.piaowei3 = footers[2];
    m_session.piaowei4 = footers[3];
    m_session.piaowei5 = footers[4];
    // The session takes the checked printer in both cases.
    m_session.Printer = printer;
    m_session.PrintMode = mode;
    return std::nullopt;
}

Check SettingsStore::saveBackup(const BackupSettingsForm &form)
{
    const QString folder = NotNullText(form.folder.trimmed());
    // The typed folder is resolved by AutoBackup::Folder against the database path; only the typed
    // text is stored.
    const QFileInfo where(AutoBackup::Folder(m_db.path(), folder));
    // A folder that does not exist yet is accepted; an existing path that is a file is refused.
    if (where.exists() && !where.isDir())
        return Refusal{QStringLiteral("备份文件夹不能是一个文件，请另选一个文件夹！"),
                       QStringLiteral("edtAutoBackupPath")};
    const std::optional<int> keep = wholeNumber(form.keep.trimmed());
    // The number kept must lie between 1 and MaxBackupsKept inclusive.
    if (!keep || *keep < 1 || *keep > MaxBackupsKept)
        return Refusal{QStringLiteral("保留份数只能是1到%1之间的整数").arg(MaxBackupsKept),
                       QStringLiteral("edtAutoBackupKeep")};
    const int enabled = form.enabled ? 1 : 0;

    Transaction transaction(m_db);
    ensureRow();
    m_db.update(QStringLiteral("UPDATE DataSeting SET FAutoBackup = ?, FAutoBackupPath = ?, "
                               "FAutoBackupKeep = ?"),
                {enabled, folder, *keep});
    transaction.commit();

    m_session.AutoBackup = form.enabled;
    m_session.AutoBackupPath = folder;
    m_session.AutoBackupKeep = *keep;
    return std::nullopt;
}
