#pragma once

#include "context/AppContext.h"
#include "data/ShopSettings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;
class TOptionListPage;
struct ReceiptPrinterForm;

// "设置": the shop's settings row and, on the same tabbed window, the operator
// list and the lookup lists (shop assistants, shops, brands, categories,
// discounts). Administrators only; shown modally from the main window and
// kept for the run: each showing reloads every page, and the page last used
// stays in front.
class TOptionForm : public QDialog
{
    Q_OBJECT
public:
    explicit TOptionForm(AppContext &ctx, QWidget *parent = nullptr);
    ~TOptionForm() override;

    QTabWidget *PageControl1;

    // 基本设置
    QLineEdit *Edit1; // 兑分设置: lowest points balance for a redemption
    QLineEdit *Edit2; // 积分设置: points per 100 yuan
    QRadioButton *RadioButton1, *RadioButton2; // points editable on the sale screens / not
    QRadioButton *RadioButton3, *RadioButton4; // price after discount editable / not
    QLineEdit *edtFloatNum;                    // decimals of the sale screens' rounding
    QLineEdit *edtLargeAmount;                 // 大额确认: amounts from this on are asked about
    QCheckBox *CheckBox2;                      // scanning (sale mode other than "0")
    QGroupBox *GroupBox6;                      // 功能选项: which scanning mode
    QRadioButton *rbSingle, *rbTwoFunc, *rbOtherFunc;
    QLineEdit *edtHostDbPath;   // the host system's database file (mode "3")
    QPushButton *btnHostDbPath; // 浏览 for it
    QCheckBox *chk_EnabledCardPwd;
    // On a server: this till's own settings (memberpos.ini [till]).
    QGroupBox *gbTill;
    QComboBox *cbTillStore; // 本机所在门店 (id as item data; 0: none)
    QPushButton *BitBtn1;   // saves the basic settings

    // 打印设置
    QCheckBox *CheckBox1; // print automatically after checkout
    QLabel *Label13;      // caption of the copies box
    QLineEdit *edt_PrintCount;
    QRadioButton *RadioButton5, *RadioButton6; // 58 mm / 80 mm
    // 打印方式: a sale's receipt printed on the printer, or shown on screen first.
    QRadioButton *rbPrintModePrinter, *rbPrintModePreview;
    QLineEdit *biaoti;
    QLineEdit *piaowei1, *piaowei2, *piaowei3, *piaowei4, *piaowei5;
    // 小票打印机: where receipts go and how a receipt printer ends them.
    QGroupBox *gbReceiptPrinter;
    QRadioButton *rbPrinterSystem, *rbPrinterNetwork, *rbPrinterLocal;
    QLineEdit *edtPrinterHost, *edtPrinterPort; // 主机, 端口: network only
    QLineEdit *edtPrinterDevice;                // 设备: local port only
    QComboBox *cbPrinterBaud;                   // 波特率: local port only
    QComboBox *cbPaperCut;                      // 切纸: the index is the PaperCut
    QCheckBox *chkCashDrawer;                   // 收现金后打开钱箱
    QPushButton *btnTestPrint;                  // 测试打印 with the page's values
    QLabel *lblTillPrinter;                     // on a server: the printer is this till's own
    QPushButton *BitBtn2;                       // saves the print settings

    // 备份设置: the automatic daily backup
    QCheckBox *chkAutoBackup;       // 每天自动备份数据库
    QLineEdit *edtAutoBackupPath;   // its folder; empty: "backup" beside the database
    QPushButton *btnAutoBackupPath; // 浏览 for it
    QLineEdit *edtAutoBackupKeep;   // 保留份数
    QPushButton *btnAutoBackupSave; // saves the backup settings

    // The six list pages, in page order: operators, shop assistants, shops,
    // brands, categories, discounts. Each grid has its navigator bar
    // (DBNavigator1..6) with the buttons nbFirst, nbPrior, nbNext, nbLast,
    // nbInsert, nbEdit, nbPost, nbCancel and nbRefresh.
    QTableView *DBGrid1, *DBGrid2, *DBGrid3, *DBGrid4, *DBGrid5, *DBGrid6;

    // 账目核对 below the pages, administrators only: every member's stored
    // value, points, spending and count-card uses against the account ledger.
    QPushButton *btnCheckLedger;

    void FormShow();
    void BasicPageShow();
    void BitBtn1Click();
    void BitBtn2Click();
    void CheckBox1Click();
    void CheckBox2Click();
    void btnHostDbPathClick();
    void btnTestPrintClick();
    void btnAutoBackupPathClick();
    void btnAutoBackupSaveClick();
    void btnCheckLedgerClick();
    // Saves what is typed into the list grids and not yet saved; false when
    // a list could not be saved (the error was shown).
    bool PostLists();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // The stores offered as this till's own store, the saved one selected.
    void showTillStores();
    QWidget *buildBasicPage();
    QWidget *buildPrintPage();
    QGroupBox *buildPrinterGroup(QWidget *page);
    QWidget *buildBackupPage();
    // The group 小票打印机 as typed, and filled from the settings.
    ReceiptPrinterForm printerForm() const;
    void showPrinter(const ReceiptPrinterSettings &printer);
    void showMode(const QString &mode, bool unknownChangesNothing);

    AppContext &m_ctx;
    QList<TOptionListPage *> m_lists;
};
