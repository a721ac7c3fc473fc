#pragma once

#include "data/Refusal.h"
#include "data/ShopSettings.h"

#include <QString>
#include <QStringList>
#include <variant>

class Database;

// What the settings dialog's page 基本设置 holds when 确定 is pressed.
struct BasicSettingsForm {
    QString threshold;           // 兑分设置 (CashSeting)
    QString points;              // 积分设置 (JifenSeting)
    bool pointsEditable = false; // 积分修改: 可以修改
    bool amountEditable = true;  // 销售金额修改: 可以修改
    QString decimals;            // 保留小数位: 0, 1 or 2
    bool scanning = false;       // 消费时，启用扫码功能
    QString scanMode; // with scanning: "1" 独立软件, "2" 进销存前台, "3" 第三方前台
    bool cardPassword = false; // 是否启用卡密码
    QString hostDbPath;        // the host system's database file, for mode "3"
    QString largeAmount;       // 大额确认: amounts from this on are asked about
};

// The group 小票打印机 of the page 打印设置, as typed.
struct ReceiptPrinterForm {
    ReceiptTarget target = ReceiptTarget::System; // 系统打印机, 网络打印机 or 本地端口
    QString host;                                 // 主机 (network)
    QString port;                                 // 端口 (network)
    QString device;                               // 设备 (local port)
    QString baud;                                 // 波特率 (local port)
    PaperCut cut = PaperCut::Partial;             // 切纸
    bool cashDrawer = false;                      // 收现金后打开钱箱
};

// What the page 打印设置 holds.
struct PrintSettingsForm {
    bool autoPrint = false;  // 消费收款后，自动打印小票
    bool narrowPaper = true; // 58 mm (else 80 mm)
    QString copies;          // 默认打印份数
    QString title;           // 标题
    QStringList footers;     // 票尾1 to 票尾5
    ReceiptPrinterForm printer;
    ReceiptMode mode = ReceiptMode::Printer; // 打印方式: 打印机 or 预览
};

// The receipt printer the form describes, or why it cannot be used (the
// message and the box to correct). Only the boxes of the chosen target are
// checked; a box of the other target is taken when its text is valid, else
// `kept`'s value stays (so switching targets back and forth loses nothing
// that was valid). Texts are trimmed.
std::variant<ReceiptPrinterSettings, Refusal>
ReceiptPrinterFromForm(const ReceiptPrinterForm &form, const ReceiptPrinterSettings &kept);

// What the page 备份设置 holds.
struct BackupSettingsForm {
    bool enabled = true; // 每天自动备份数据库
    QString folder;      // empty: the folder "backup" beside the database file
    QString keep;        // 保留份数: 1 to 365
};

// The values of the settings row the dialog shows beside the session's.
struct StoredSettings {
    QString SaoMaYes;
    QString FEnabledCard;
    int FPrintCount = 1;
    QString HostDbPath;
};

// Reads and writes the shop's settings row and keeps the running program's
// values (the session's ShopSettings) in step with what was written. On a
// server the till's own values (TillSettings: printer, cash drawer, sale
// mode) go to the till's settings file `tillIni` instead of the shared row.
class SettingsStore
{
public:
    SettingsStore(Database &db, ShopSettings &session, QString tillIni = QString());

    // On a server the sale mode and its database file are the till's.
    // Throws DbError.
    StoredSettings readStored();

    // Checks and writes the basic settings; the session takes the new values
    // at once. Returns the refusal (nothing written) or nothing. Throws DbError.
    Check saveBasic(const BasicSettingsForm &form);
    // The same for the print settings and the receipt printer
    // (ReceiptPrinterFromForm, what is kept being the session's printer).
    // While automatic printing is off the stored number of copies keeps its
    // value.
    Check savePrint(const PrintSettingsForm &form);
    // The same for the automatic backup.
    Check saveBackup(const BackupSettingsForm &form);

    // The most automatic backups the shop can keep.
    static constexpr int MaxBackupsKept = 365;

private:
    // Makes sure the one settings row exists (a damaged database may lack it).
    void ensureRow();

    Database &m_db;
    ShopSettings &m_session;
    QString m_tillIni;
};
