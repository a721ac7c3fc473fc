/*
 * Reads the one row of the shop's settings table into ShopSettings, turning stored numbers into
 * enums, ports, speeds and a Money limit only when they are in range, and keeping the default
 * otherwise. Columns a settings table may lack are read only when the row's record has them, so
 * such a table leaves those members as they were.
 */
#include "data/ShopSettings.h"

#include "data/Database.h"

#include <QSqlRecord>

#include <optional>

namespace
{

// The whole number stored in `value` when it lies in [low, high]; nothing
// for a text, a fraction or a number out of the range.
std::optional<qint64> WholeIn(const QVariant &value, qint64 low, qint64 high)
{
    bool ok = false;
    const qint64 n = value.toLongLong(&ok);
    // The second test rejects fractions: 2.5 gives an n that differs from 2.5 as a double, so
    // nothing is returned even though the conversion succeeded.
    if (!ok || value.toDouble() != double(n) || n < low || n > high)
        return std::nullopt;
    return n;
}

// The receipt printer of the row; what is out of range keeps its default.
ReceiptPrinterSettings ReadPrinter(const QSqlQuery &q)
{
    ReceiptPrinterSettings p;
    if (const auto kind = WholeIn(q.value("FPrinterKind"), 0, 2))
        p.target = ReceiptTarget(*kind);
    p.host = q.value("FPrinterHost").toString().trimmed();
    if (const auto port = WholeIn(q.value("FPrinterPort"), 1, 65535))
        p.port = int(*port);
    const QString device = q.value("FPrinterDevice").toString().trimmed();
    if (!device.isEmpty())
        p.device = device;
    const auto baud = WholeIn(q.value("FPrinterBaud"), 1, 1000000);
    // The speed must also be one of the listed speeds: 14400 lies in range but is not listed, so
    // baud stays 9600.
    if (baud && ReceiptPrinterBauds().contains(int(*baud)))
        p.baud = int(*baud);
    if (const auto cut = WholeIn(q.value("FPrinterCut"), 0, 2))
        p.cut = PaperCut(*cut);
    // Any nonzero value turns the drawer on.
    p.cashDrawer = q.value("FCashDrawer").toInt() != 0;
    return p;
}

// The large-amount limit stored in `value`: an amount above zero that Money
// holds; nothing for anything else.
std::optional<Money> LargeAmountLimit(const QVariant &value)
{
    bool ok = false;
    const double limit = value.toDouble(&ok);
    // The largest amount Money parses, as a double, computed once; a larger limit is rejected
    // before fromDouble sees it.
    static const double most = Money::parse(Money::MaxText())->toDouble();
    // !(limit > 0) also rejects NaN, which fails every comparison.
    if (!ok || !(limit > 0) || limit > most)
        return std::nullopt;
    const Money amount = Money::fromDouble(limit);
    // A positive value too small for Money's units becomes zero and is rejected as well.
    if (amount.isZero())
        return std::nullopt;
    return amount;
}

} // namespace

const QList<int> &ReceiptPrinterBauds()
{
    static const QList<int> bauds = {2400, 4800, 9600, 19200, 38400, 57600, 115200};
    return bauds;
}

bool ShopSettings::load(Database &db)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM DataSeting LIMIT 1"));
    if (!q.next())
        return false;
    const auto integer = [&q](const char *column) { return q.value(column).toInt(); };
    const auto text = [&q](const char *column) { return q.value(column).toString().trimmed(); };
    CashSeting = integer("CashSeting");
    JifenSeting = integer("JifenSeting");
    JifenModiYesOrNo = integer("JifenModiYesOrNo");
    JinEModiYesOrNo = integer("JinEModiYesOrNo");
    PrintYesOrNo = integer("PrintYesOrNo");
    PrintBig = integer("PrintBig");
    Biaoti = text("Biaoti");
    piaowei1 = text("piaowei1");
    piaowei2 = text("piaowei2");
    piaowei3 = text("piaowei3");
    piaowei4 = text("piaowei4");
    piaowei5 = text("piaowei5");
    SaoMaYes = text("SaoMaYes");
    FEnabledCard = integer("FEnabledCard");
    // Stored as a count of decimals: a stored 2 becomes -2, the exponent of two decimals.
    FFloatNum = -integer("FFloatNum");
    const QSqlRecord columns = q.record();
    if (columns.indexOf(QStringLiteral("FHostDbPath")) >= 0)
        HostDbPath = text("FHostDbPath");
    if (columns.indexOf(QStringLiteral("FAutoBackup")) >= 0) {
        AutoBackup = integer("FAutoBackup") != 0;
        AutoBackupPath = text("FAutoBackupPath");
        AutoBackupKeep = integer("FAutoBackupKeep");
    }
    if (columns.indexOf(QStringLiteral("FPrinterKind")) >= 0)
        Printer = ReadPrinter(q);
    if (columns.indexOf(QStringLiteral("FLargeAmount")) >= 0)
        LargeAmount = LargeAmountLimit(q.value("FLargeAmount")).value_or(DefaultLargeAmount);
    if (columns.indexOf(QStringLiteral("FPrintMode")) >= 0)
        PrintMode =
            WholeIn(q.value("FPrintMode"), 1, 1) ? ReceiptMode::Preview : ReceiptMode::Printer;
    return true;
}
