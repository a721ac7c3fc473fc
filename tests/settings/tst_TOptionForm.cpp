// The settings dialog driven through its controls: every setting, every
// list page and the rules that read them.

#include "app/Login.h"
#include "app/MainRules.h"
#include "settings/TFrmLedgerCheck.h"
#include "settings/TOptionForm.h"
#include "support/GuiInput.h"
#include "support/RecordingReceiptOutput.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlTableModel>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace
{

// Clearing with selectAll and del before typing means the box starts empty, even when it held a
// default. The text then goes in through TypeText rather than setText, so each box's own key
// filtering still applies. That is why retyping "1x2" into the count box leaves "12" and "9a1-0 "
// in the port box leaves "910".
void retype(QLineEdit *edit, const QString &text)
{
    edit->selectAll();
    edit->del();
    TypeText(edit, text);
}

// The navigator bars are named DBNavigator1 to DBNavigator6, with the same number as their grid
// DBGrid1 to DBGrid6. Inside a bar, the button is found by object name, such as nbInsert or
// nbPost. The result is nullptr when either the bar or the button is missing, so the caller
// decides how to report it.
QToolButton *navButton(TOptionForm &form, int list, const char *name)
{
    auto *bar = form.findChild<QWidget *>(QStringLiteral("DBNavigator%1").arg(list));
    return bar ? bar->findChild<QToolButton *>(QString::fromLatin1(name)) : nullptr;
}

// Clicks a check box or radio button on its caption (the widget may be wider
// than its caption in the page's layout).
void clickOption(QAbstractButton *button)
{
    // The click lands 8 pixels in from the left and halfway down, where the indicator and caption
    // begin. A click at the widget's centre could land on empty layout space and toggle nothing.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

void clickNav(TOptionForm &form, int list, const char *name)
{
    // A failed lookup is recorded with the button's name as the message. QVERIFY2 returns from
    // this helper only, so no click is made but the calling test goes on.
    QToolButton *b = navButton(form, list, name);
    QVERIFY2(b, name);
    QTest::mouseClick(b, Qt::LeftButton);
}

// The cell editor the grid has open (closed editors linger hidden until deleted).
QLineEdit *cellEditor(QTableView *grid)
{
    // Only the first visible editor counts, because editors that have closed stay as hidden
    // children until deleted. The result is nullptr when no cell is being edited, so nbInsert or
    // nbEdit must have opened one first.
    for (QLineEdit *e : grid->viewport()->findChildren<QLineEdit *>())
        if (!e->isHidden())
            return e;
    return nullptr;
}

void typeInCell(QTableView *grid, const QString &text)
{
    // The cell's text is selected first so the typed text replaces it rather than being appended.
    // For example, a store's old name is replaced by the new one.
    QLineEdit *editor = cellEditor(grid);
    QVERIFY(editor);
    editor->selectAll();
    TypeText(editor, text);
}

QStringList visibleTitles(QTableView *grid)
{
    // The header is walked in visual order so the titles come out as the operator sees them. Each
    // visual position is mapped to its logical column, because hiding and header data are keyed by
    // logical index. Columns hidden in the grid are left out.
    QStringList titles;
    QHeaderView *header = grid->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!grid->isColumnHidden(logical))
            titles << grid->model()->headerData(logical, Qt::Horizontal).toString();
    }
    return titles;
}

QList<int> visibleWidths(QTableView *grid)
{
    // Widths come from the same walk as visibleTitles, so the two lists line up entry by entry.
    // That lets listColumns check each title against its width.
    QList<int> widths;
    QHeaderView *header = grid->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!grid->isColumnHidden(logical))
            widths << grid->columnWidth(logical);
    }
    return widths;
}

// The receipt printer's columns of the settings row: kind|host|port|device|baud|cut|drawer.
const QString StoredPrinter = "SELECT FPrinterKind || '|' || FPrinterHost || '|' || FPrinterPort "
                              "|| '|' || FPrinterDevice || '|' || FPrinterBaud || '|' || "
                              "FPrinterCut || '|' || FCashDrawer FROM DataSeting";

// These three messages are shared by printerRefusals and testPrint. The test print refuses a bad
// page with the same message that saving gives.
const QString HostMessage = "请输入网络打印机的IP地址或主机名！";
const QString PortMessage = "端口只能是1到65535之间的整数！";
const QString DeviceMessage = "请输入本地端口，例如 /dev/usb/lp0！";

// Whether the network printer's and the local port's boxes can be typed into.
QString printerBoxesEnabled(TOptionForm &form)
{
    // Each flag is put in as a digit, giving 1 for enabled and 0 for disabled, in pairs. With a
    // local port chosen, for example, only the device and baud boxes of the first two pairs are
    // enabled. That gives "network 00, local 11, cut and drawer 11".
    return QStringLiteral("network %1%2, local %3%4, cut and drawer %5%6")
        .arg(form.edtPrinterHost->isEnabled())
        .arg(form.edtPrinterPort->isEnabled())
        .arg(form.edtPrinterDevice->isEnabled())
        .arg(form.cbPrinterBaud->isEnabled())
        .arg(form.cbPaperCut->isEnabled())
        .arg(form.chkCashDrawer->isEnabled());
}

} // namespace

class TestTOptionForm : public QObject
{
    Q_OBJECT
private slots:
    void pagesInOrder();
    void showFillsFromSettingsRow();
    void basicSettingsSaved();
    void saleModeTakesEffect_data();
    void saleModeTakesEffect();
    void basicRefusals_data();
    void basicRefusals();
    void keyFilters();
    void printSettingsSaved();
    void printModeSaved();
    void listColumns_data();
    void listColumns();
    void listInsertAndEdit_data();
    void listInsertAndEdit();
    void listCancelAndRowChange();
    void newOperatorLogsInButIsNoAdministrator();
    void backupPageShowsTheSettings();
    void backupPage_data();
    void backupPage();
    void checkLedger_data();
    void checkLedger();
    void printerShowsTheSettings();
    void printerBoxesFollowTheKind_data();
    void printerBoxesFollowTheKind();
    void printerSaved();
    void printerRefusals_data();
    void printerRefusals();
    void testPrint_data();
    void testPrint();
    void testPrintTakesThePageTexts();
    void largeAmountOnThePage_data();
    void largeAmountOnThePage();
};

void TestTOptionForm::pagesInOrder()
{
    TestDatabase t;
    TOptionForm form(t.ctx);
    form.show();
    QCOMPARE(form.windowTitle(), QString("设置"));
    QStringList titles;
    for (int i = 0; i < form.PageControl1->count(); ++i)
        titles << form.PageControl1->tabText(i);
    // The tab titles are compared as a whole list, in order. The index of a title here is the
    // PageControl1 index that later tests use: 5 for 基本设置, 7 for 打印设置 and 8 for 备份设置.
    QCOMPARE(titles, (QStringList{"操作员管理", "导购管理", "店名管理", "品牌管理", "分类管理",
                                  "基本设置", "折扣管理", "打印设置", "备份设置"}));
    // First 打印设置, afterwards the page last used.
    QCOMPARE(form.PageControl1->currentIndex(), 7);
    // Hiding and showing again must keep index 2. This shows the dialog returns to page 7 only on
    // its first show, not on every show.
    form.PageControl1->setCurrentIndex(2);
    form.hide();
    form.show();
    QCOMPARE(form.PageControl1->currentIndex(), 2);
    // The lists can be added to and changed, never deleted from.
    for (int list = 1; list <= 6; ++list) {
        // The full button list is compared in order, so an added or moved button fails the test,
        // not only a delete button.
        auto *bar = form.findChild<QWidget *>(QStringLiteral("DBNavigator%1").arg(list));
        QVERIFY(bar);
        QStringList names;
        for (QToolButton *b : bar->findChildren<QToolButton *>())
            names << b->objectName();
        QCOMPARE(names, (QStringList{"nbFirst", "nbPrior", "nbNext", "nbLast", "nbInsert", "nbEdit",
                                     "nbPost", "nbCancel", "nbRefresh"}));
    }
}

void TestTOptionForm::showFillsFromSettingsRow()
{
    TestDatabase t;
    // Every value here differs from the fresh database's settings, so each check below proves that
    // its control was filled from this row.
    t.db.exec("UPDATE DataSeting SET CashSeting = 300, JifenSeting = 7, JifenModiYesOrNo = 1, "
              "JinEModiYesOrNo = 0, PrintYesOrNo = 1, PrintBig = 2, Biaoti = '百纳', "
              "piaowei3 = '再见', SaoMaYes = '2', FEnabledCard = 1, FFloatNum = 1, "
              "FPrintCount = 4, FHostDbPath = '/data/host.db'");
    // The row was changed directly in the database, so the session is reloaded before the form is
    // built. The checks then hold whether the form reads the row or the session.
    t.session.settings.load(t.db);
    TOptionForm form(t.ctx);
    form.show();
    QCOMPARE(form.Edit1->text(), QString("300"));
    QCOMPARE(form.Edit2->text(), QString("7"));
    // RadioButton1 stands for JifenModiYesOrNo = 1 and RadioButton4 for JinEModiYesOrNo = 0.
    // basicSettingsSaved shows the same pairing from the saving side.
    QVERIFY(form.RadioButton1->isChecked());
    QVERIFY(form.RadioButton4->isChecked());
    QVERIFY(form.CheckBox1->isChecked());
    // PrintYesOrNo = 1 ticks CheckBox1, and a ticked CheckBox1 shows the copies box. isVisibleTo
    // asks whether the box would show with the form, whichever tab is in front.
    QVERIFY(form.edt_PrintCount->isVisibleTo(&form));
    QCOMPARE(form.edt_PrintCount->text(), QString("4"));
    // PrintBig = 2 selects RadioButton6, the 80 mm paper. PrintBig = 1 is RadioButton5, the 58 mm
    // paper, as printSettingsSaved and testPrint show.
    QVERIFY(form.RadioButton6->isChecked());
    QCOMPARE(form.biaoti->text(), QString("百纳"));
    QCOMPARE(form.piaowei3->text(), QString("再见"));
    // SaoMaYes '2' both ticks CheckBox2 and selects rbTwoFunc, the same value that
    // saleModeTakesEffect stores for rbTwoFunc.
    QVERIFY(form.CheckBox2->isChecked());
    // isHidden reads only the group's own flag. That flag is false while its page is not in front,
    // even though the group cannot be seen.
    QVERIFY(!form.GroupBox6->isHidden()); // on a page not in front
    QVERIFY(form.rbTwoFunc->isChecked());
    QVERIFY(form.chk_EnabledCardPwd->isChecked());
    QCOMPARE(form.edtFloatNum->text(), QString("1"));
    QCOMPARE(form.edtHostDbPath->text(), QString("/data/host.db"));

    // Page 基本设置 shown again reads the stored mode afresh.
    form.PageControl1->setCurrentIndex(5);
    // Unticking hides the mode group but saves nothing, so the row still holds '2'.
    clickOption(form.CheckBox2);
    QVERIFY(!form.CheckBox2->isChecked());
    QVERIFY(!form.GroupBox6->isVisibleTo(&form));
    // Leaving page 5 and coming back discards the unsaved untick. Both the box and the radio
    // button come back from the stored value.
    form.PageControl1->setCurrentIndex(0);
    form.PageControl1->setCurrentIndex(5);
    QVERIFY(form.CheckBox2->isChecked());
    QVERIFY(form.rbTwoFunc->isChecked());
}

void TestTOptionForm::basicSettingsSaved()
{
    TestDatabase t;
    TOptionForm form(t.ctx);
    form.show();
    form.PageControl1->setCurrentIndex(5);
    // The values 500 and 20 differ from the defaults, and 0 is allowed in the decimals box. So
    // each stored column below shows that its control was saved.
    retype(form.Edit1, "500");
    retype(form.Edit2, "20");
    clickOption(form.RadioButton1);
    clickOption(form.RadioButton4);
    retype(form.edtFloatNum, "0");
    // The card-password box starts unticked here, so one click stores 1.
    clickOption(form.chk_EnabledCardPwd);
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    // The basic page reports success with an ASCII "!". The print and backup pages use the
    // full-width "！", and the comparison is exact.
    QCOMPARE(t.prompter.messages, QStringList{"设置成功!"});

    QSqlQuery q = t.db.exec("SELECT CashSeting, JifenSeting, JifenModiYesOrNo, JinEModiYesOrNo, "
                            "FFloatNum, FEnabledCard FROM DataSeting");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 500);
    QCOMPARE(q.value(1).toInt(), 20);
    QCOMPARE(q.value(2).toInt(), 1);
    QCOMPARE(q.value(3).toInt(), 0);
    QCOMPARE(q.value(4).toInt(), 0);
    QCOMPARE(q.value(5).toInt(), 1);
    // The running session must hold the new values at once, with no reload from the database.
    const ShopSettings &s = t.session.settings;
    QCOMPARE(s.CashSeting, 500);
    QCOMPARE(s.JifenSeting, 20);
    QCOMPARE(s.JifenModiYesOrNo, 1);
    QCOMPARE(s.JinEModiYesOrNo, 0);
    QCOMPARE(s.FFloatNum, 0);
    QCOMPARE(s.FEnabledCard, 1);
}

void TestTOptionForm::saleModeTakesEffect_data()
{
    // Each row pairs a radio button with the SaoMaYes text stored for it and the sale screen it
    // leads to. Only 独立软件, stored as "1", leaves the products function open.
    QTest::addColumn<QString>("radio"); // empty: scan box left unticked
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("screen");
    QTest::addColumn<bool>("productsOpen");
    QTest::newRow("unticked") << ""
                              << "0" << int(SaleScreen::Standard) << false;
    QTest::newRow("独立软件") << "rbSingle"
                              << "1" << int(SaleScreen::Scan) << true;
    QTest::newRow("做为进销存软件前台") << "rbTwoFunc"
                                        << "2" << int(SaleScreen::Retail) << false;
    QTest::newRow("做为第三方软件前台") << "rbOtherFunc"
                                        << "3" << int(SaleScreen::External) << false;
}

void TestTOptionForm::saleModeTakesEffect()
{
    QFETCH(QString, radio);
    QFETCH(QString, stored);
    QFETCH(int, screen);
    QFETCH(bool, productsOpen);
    TestDatabase t;
    TOptionForm form(t.ctx);
    form.show();
    form.PageControl1->setCurrentIndex(5);
    // In a fresh database the scan box is unticked and the mode group is hidden. That is the "0"
    // row.
    QVERIFY(!form.CheckBox2->isChecked());
    QVERIFY(!form.GroupBox6->isVisibleTo(&form));
    if (!radio.isEmpty()) {
        clickOption(form.CheckBox2);
        QVERIFY(form.GroupBox6->isVisibleTo(&form));
        // Ticking the box selects rbSingle first. So the 独立软件 row clicks a button that is already
        // checked and still stores "1".
        QVERIFY(form.rbSingle->isChecked());
        clickOption(form.findChild<QRadioButton *>(radio));
    }
    // Mode "3" is the only one that asks for the host system's database file. basicRefusals shows
    // that saving it with a path that does not exist is refused.
    if (stored == "3") {
        // The third-party mode needs the host system's database file.
        QVERIFY(form.btnHostDbPath->isEnabled());
        const QString host = t.folder() + "/host.db";
        // Opening a file write-only creates it empty. This is enough for the path to exist when
        // the form checks it.
        QFile(host).open(QIODevice::WriteOnly);
        // The queued answer is what the file dialog returns when btnHostDbPath opens it. The box
        // must then show that path unchanged.
        t.files.openAnswers.enqueue(host);
        QTest::mouseClick(form.btnHostDbPath, Qt::LeftButton);
        QCOMPARE(form.edtHostDbPath->text(), host);
    }
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    QCOMPARE(t.prompter.messages, QStringList{"设置成功!"});
    QCOMPARE(t.value("SELECT SaoMaYes FROM DataSeting").toString(), stored);
    // 消费 follows the running program's value at once, 产品 the database.
    QCOMPARE(int(SaleScreenFor(t.session.settings.SaoMaYes)), screen);
    QCOMPARE(!ProductsRefusal(t.db).has_value(), productsOpen);
}

void TestTOptionForm::basicRefusals_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // A decimal threshold or decimal points are refused just like empty text or letters, so both
    // boxes take whole numbers only.
    QTest::newRow("empty threshold") << "Edit1"
                                     << ""
                                     << "兑分设置只能是数字";
    QTest::newRow("decimal threshold") << "Edit1"
                                       << "1.5"
                                       << "兑分设置只能是数字";
    QTest::newRow("letters as points") << "Edit2"
                                       << "abc"
                                       << "积分设置只能是数字";
    QTest::newRow("decimal points") << "Edit2"
                                    << "2.5"
                                    << "积分设置只能是数字";
    QTest::newRow("third party without its database") << "edtHostDbPath"
                                                      << "/no/such/file.db"
                                                      << "请指定第三方软件的数据库文件！";
}

void TestTOptionForm::basicRefusals()
{
    QFETCH(QString, control);
    QFETCH(QString, text);
    QFETCH(QString, message);
    TestDatabase t;
    TOptionForm form(t.ctx);
    form.show();
    form.PageControl1->setCurrentIndex(5);
    // The host database path is only checked in the third-party mode, so that mode is chosen
    // before the bad path is typed.
    if (control == "edtHostDbPath") {
        clickOption(form.CheckBox2);
        clickOption(form.rbOtherFunc);
    }
    auto *edit = form.findChild<QLineEdit *>(control);
    retype(edit, text);
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    QCOMPARE(t.prompter.messages, QStringList{message});
    // On a refusal, focus moves to the box at fault so the operator can correct it.
    QCOMPARE(form.focusWidget(), edit);
    // The threshold stays at the default 100 and SaoMaYes stays "0", both in the row and in the
    // session. Even the mode chosen in the third-party row is not written, so a refused page
    // writes none of its values.
    QCOMPARE(t.value("SELECT CashSeting FROM DataSeting").toInt(), 100);
    QCOMPARE(t.value("SELECT SaoMaYes FROM DataSeting").toString(), QString("0"));
    QCOMPARE(t.session.settings.CashSeting, 100);
}

void TestTOptionForm::keyFilters()
{
    TestDatabase t;
    TOptionForm form(t.ctx);
    form.show();
    form.PageControl1->setCurrentIndex(5);
    // 保留小数位: only 0, 1 and 2.
    form.edtFloatNum->clear();
    // All four keys are refused: 3 is out of range, and a, - and 9 are not allowed.
    QTest::keyClicks(form.edtFloatNum, "3a-9");
    QCOMPARE(form.edtFloatNum->text(), QString());
    // After "1", the "2" is refused, so the box holds a single digit.
    QTest::keyClicks(form.edtFloatNum, "12");
    QCOMPARE(form.edtFloatNum->text(), QString("1"));
    form.edtFloatNum->clear();
    QTest::keyClicks(form.edtFloatNum, "2");
    QCOMPARE(form.edtFloatNum->text(), QString("2"));

    // 默认打印份数: digits only, never empty or 0.
    form.PageControl1->setCurrentIndex(7);
    clickOption(form.CheckBox1);
    QVERIFY(form.edt_PrintCount->isVisibleTo(&form));
    // Deleting all the text does not leave the box empty; it shows "1" instead.
    form.edt_PrintCount->selectAll();
    QTest::keyClick(form.edt_PrintCount, Qt::Key_Backspace);
    QCOMPARE(form.edt_PrintCount->text(), QString("1"));
    // The "x" is dropped and the "5" is appended to the "1" that was already there.
    QTest::keyClicks(form.edt_PrintCount, "x5");
    QCOMPARE(form.edt_PrintCount->text(), QString("15"));
    // Only the first 9 is taken, which leaves "159".
    QTest::keyClicks(form.edt_PrintCount, "99");
    QCOMPARE(form.edt_PrintCount->text(), QString("159"));
    form.edt_PrintCount->selectAll();
    // Typing 0 over the selection gives "1", so the count can never become 0.
    QTest::keyClicks(form.edt_PrintCount, "0");
    QCOMPARE(form.edt_PrintCount->text(), QString("1"));
}

void TestTOptionForm::printSettingsSaved()
{
    TestDatabase t;
    // The count 2 is stored while the copies box is hidden. Ticking CheckBox1 later must show this
    // stored value.
    t.db.exec("UPDATE DataSeting SET FPrintCount = 2");
    TOptionForm form(t.ctx);
    form.show();
    QVERIFY(!form.CheckBox1->isChecked());
    // PrintYesOrNo is 0 in a fresh database, so both the copies box and its label start hidden.
    QVERIFY(!form.edt_PrintCount->isVisibleTo(&form));
    QVERIFY(!form.Label13->isVisibleTo(&form));

    clickOption(form.CheckBox1);
    QVERIFY(form.edt_PrintCount->isVisibleTo(&form));
    QVERIFY(form.Label13->isVisibleTo(&form));
    QCOMPARE(form.edt_PrintCount->text(), QString("2"));
    // The text is replaced through a selection instead of retype. retype would first empty the
    // box, the box would show "1", and the typed 3 would then not replace it.
    form.edt_PrintCount->selectAll();
    TypeText(form.edt_PrintCount, "3");
    clickOption(form.RadioButton6);
    // The leading space is kept: the title is stored and held in the session exactly as typed.
    retype(form.biaoti, " 百纳餐厅");
    const QList<QLineEdit *> footers = {form.piaowei1, form.piaowei2, form.piaowei3, form.piaowei4,
                                        form.piaowei5};
    for (int i = 0; i < 5; ++i)
        retype(footers[i], QStringLiteral("票尾%1 ").arg(i + 1));
    QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
    QCOMPARE(t.prompter.messages, QStringList{"设置成功！"});
    QSqlQuery q = t.db.exec("SELECT PrintYesOrNo, PrintBig, FPrintCount, Biaoti, piaowei5 "
                            "FROM DataSeting");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    QCOMPARE(q.value(1).toInt(), 2);
    QCOMPARE(q.value(2).toInt(), 3);
    QCOMPARE(q.value(3).toString(), QString(" 百纳餐厅"));
    QCOMPARE(q.value(4).toString(), QString("票尾5 "));
    QCOMPARE(t.session.settings.PrintYesOrNo, 1);
    QCOMPARE(t.session.settings.PrintBig, 2);
    QCOMPARE(t.session.settings.Biaoti, QString(" 百纳餐厅"));
    QCOMPARE(t.session.settings.piaowei1, QString("票尾1 "));

    // Unticking hides the copies box; the stored count keeps its value.
    clickOption(form.CheckBox1);
    QVERIFY(!form.edt_PrintCount->isVisibleTo(&form));
    clickOption(form.RadioButton5);
    QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
    QCOMPARE(t.value("SELECT PrintYesOrNo FROM DataSeting").toInt(), 0);
    QCOMPARE(t.value("SELECT PrintBig FROM DataSeting").toInt(), 1);
    QCOMPARE(t.value("SELECT FPrintCount FROM DataSeting").toInt(), 3);
    QCOMPARE(t.session.settings.PrintYesOrNo, 0);
}

// 打印方式: printing as before, or the receipt on screen first; shown again
// as stored when the window opens.
void TestTOptionForm::printModeSaved()
{
    TestDatabase t;
    {
        TOptionForm form(t.ctx);
        form.show();
        // In a fresh database the mode is printing straight away. FPrintMode 0 means Printer and 1
        // means Preview.
        QVERIFY(form.rbPrintModePrinter->isChecked());
        QVERIFY(!form.rbPrintModePreview->isChecked());
        clickOption(form.rbPrintModePreview);
        QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
        QCOMPARE(t.prompter.messages, QStringList{"设置成功！"});
        QCOMPARE(t.value("SELECT FPrintMode FROM DataSeting").toInt(), 1);
        QCOMPARE(int(t.session.settings.PrintMode), int(ReceiptMode::Preview));
    }
    TOptionForm again(t.ctx);
    again.show();
    QVERIFY(again.rbPrintModePreview->isChecked());
    clickOption(again.rbPrintModePrinter);
    QTest::mouseClick(again.BitBtn2, Qt::LeftButton);
    QCOMPARE(t.value("SELECT FPrintMode FROM DataSeting").toInt(), 0);
    QCOMPARE(int(t.session.settings.PrintMode), int(ReceiptMode::Printer));
}

void TestTOptionForm::listColumns_data()
{
    QTest::addColumn<int>("list");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QList<int>>("widths");
    // The list number is the suffix of DBGrid and DBNavigator, not the page index. Lists 1 to 5
    // sit on pages 0 to 4, and list 6 (折扣管理) sits on page 6, after 基本设置.
    QTest::newRow("操作员管理") << 1 << QStringList{"序号", "操作员", "密码", "权限"}
                                << QList<int>{100, 120, 120, 80};
    QTest::newRow("导购管理") << 2 << QStringList{"序号", "姓名"} << QList<int>{100, 280};
    QTest::newRow("店名管理") << 3 << QStringList{"序号", "店名"} << QList<int>{120, 280};
    QTest::newRow("品牌管理") << 4 << QStringList{"序号", "品牌"} << QList<int>{120, 260};
    QTest::newRow("分类管理") << 5 << QStringList{"序号", "分类"} << QList<int>{120, 280};
    QTest::newRow("折扣管理") << 6 << QStringList{"序号", "折扣", "默认折扣"}
                              << QList<int>{120, 120, 120};
}

void TestTOptionForm::listColumns()
{
    QFETCH(int, list);
    QFETCH(QStringList, titles);
    QFETCH(QList<int>, widths);
    // The demo content makes sure every list has rows, so the grid's columns and the row count can
    // both be checked.
    TestDatabase t(TestDatabase::Content::Demo);
    TOptionForm form(t.ctx);
    form.show();
    auto *grid = form.findChild<QTableView *>(QStringLiteral("DBGrid%1").arg(list));
    QVERIFY(grid);
    QCOMPARE(visibleTitles(grid), titles);
    QCOMPARE(visibleWidths(grid), widths);
    QVERIFY(grid->model()->rowCount() > 0);
}

void TestTOptionForm::listInsertAndEdit_data()
{
    QTest::addColumn<int>("list");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("column"); // the first column typed into
    // 操作员管理 is left out here because it needs three columns typed.
    // newOperatorLogsInButIsNoAdministrator covers it.
    QTest::newRow("导购管理") << 2 << "SL_DaoGou"
                              << "DaoGouID"
                              << "DaoGouName";
    QTest::newRow("店名管理") << 3 << "SL_Store"
                              << "StoreID"
                              << "StoreName";
    QTest::newRow("品牌管理") << 4 << "SL_Brand"
                              << "BrandID"
                              << "BrandName";
    QTest::newRow("分类管理") << 5 << "SL_ProSort"
                              << "ProSortID"
                              << "ProSortName";
    QTest::newRow("折扣管理") << 6 << "SL_Zhekou"
                              << "ZhekouID"
                              << "ZhekouValue";
}

void TestTOptionForm::listInsertAndEdit()
{
    QFETCH(int, list);
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(QString, column);
    TestDatabase t(TestDatabase::Content::Demo);
    TOptionForm form(t.ctx);
    form.show();
    auto *grid = form.findChild<QTableView *>(QStringLiteral("DBGrid%1").arg(list));
    const int rowsBefore = t.value("SELECT COUNT(*) FROM " + table).toInt();

    clickNav(form, list, "nbInsert");
    // The apostrophe must be stored as typed and found again below through a bound value. This
    // shows the text reaches the table as data.
    typeInCell(grid, "新增'项");
    clickNav(form, list, "nbPost");
    // A save that works shows no message at all.
    QVERIFY(t.prompter.messages.isEmpty());
    QCOMPARE(t.value("SELECT COUNT(*) FROM " + table).toInt(), rowsBefore + 1);
    const QVariant id =
        t.value("SELECT " + key + " FROM " + table + " WHERE " + column + " = ?", {"新增'项"});
    QVERIFY(id.isValid() && id.toInt() > 0);
    if (list != 6) {
        // The show flag comes from the database's default.
        const QString show =
            table == "SL_DaoGou" ? "DaoGouShow" : QString(column).replace("Name", "Show");
        QCOMPARE(t.value("SELECT " + show + " FROM " + table + " WHERE " + key + " = ?", {id})
                     .toString(),
                 QString("1"));
    }
    // The grid stays on the saved row, which now shows its number.
    const QModelIndex current = grid->currentIndex();
    auto *model = qobject_cast<QSqlTableModel *>(grid->model());
    QCOMPARE(model->index(current.row(), model->fieldIndex(key)).data().toInt(), id.toInt());

    // Changing the row through 编辑.
    clickNav(form, list, "nbEdit");
    typeInCell(grid, "改过的");
    clickNav(form, list, "nbPost");
    QCOMPARE(
        t.value("SELECT " + column + " FROM " + table + " WHERE " + key + " = ?", {id}).toString(),
        QString("改过的"));
    // Editing does not change the row count, so nbEdit updates the row and does not insert a new
    // one.
    QCOMPARE(t.value("SELECT COUNT(*) FROM " + table).toInt(), rowsBefore + 1);

    // The id column is the database's: it cannot be edited.
    QVERIFY(
        !(model->flags(model->index(current.row(), model->fieldIndex(key))) & Qt::ItemIsEditable));

    // An inserted row left empty is dropped, not saved.
    clickNav(form, list, "nbInsert");
    clickNav(form, list, "nbRefresh");
    QVERIFY(t.prompter.messages.isEmpty());
    QCOMPARE(t.value("SELECT COUNT(*) FROM " + table).toInt(), rowsBefore + 1);
}

void TestTOptionForm::listCancelAndRowChange()
{
    TestDatabase t(TestDatabase::Content::Demo);
    TOptionForm form(t.ctx);
    form.show();
    // Page 2 holds 店名管理, which is list 3, so DBGrid3 and navigator 3 are used.
    form.PageControl1->setCurrentIndex(2);
    QTableView *grid = form.DBGrid3;
    auto *model = qobject_cast<QSqlTableModel *>(grid->model());
    QVERIFY(model->rowCount() >= 2);
    const int nameColumn = model->fieldIndex("StoreName");
    const QVariant firstId = model->index(0, model->fieldIndex("StoreID")).data();
    const QString firstName = model->index(0, nameColumn).data().toString();

    // 取消 drops what was typed.
    clickNav(form, 3, "nbFirst");
    clickNav(form, 3, "nbEdit");
    typeInCell(grid, "不要的名字");
    clickNav(form, 3, "nbCancel");
    QCOMPARE(model->index(0, nameColumn).data().toString(), firstName);
    QCOMPARE(t.value("SELECT StoreName FROM SL_Store WHERE StoreID = ?", {firstId}).toString(),
             firstName);

    // Moving to another row saves the row left, as the navigator's moves do.
    clickNav(form, 3, "nbEdit");
    typeInCell(grid, "总店");
    clickNav(form, 3, "nbNext");
    QCOMPARE(grid->currentIndex().row(), 1);
    QCOMPARE(t.value("SELECT StoreName FROM SL_Store WHERE StoreID = ?", {firstId}).toString(),
             QString("总店"));

    clickNav(form, 3, "nbEdit");
    typeInCell(grid, "分店甲");
    // nbNext left row 1 current, so this edit belongs to secondId.
    const QVariant secondId = model->index(1, model->fieldIndex("StoreID")).data();
    grid->setFocus();
    // A click on another row, rather than a navigator move, must save the row being left as well.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(model->index(0, nameColumn)).center());
    // The save after a mouse click may come through later events, so the check is retried until it
    // holds or times out.
    QTRY_COMPARE(t.value("SELECT StoreName FROM SL_Store WHERE StoreID = ?", {secondId}).toString(),
                 QString("分店甲"));

    // Closing the dialog saves what is still being typed.
    clickNav(form, 3, "nbEdit");
    typeInCell(grid, "关窗前");
    form.hide();
    QCOMPARE(t.value("SELECT COUNT(*) FROM SL_Store WHERE StoreName = ?", {"关窗前"}).toInt(), 1);
    QVERIFY(t.prompter.messages.isEmpty());
}

void TestTOptionForm::newOperatorLogsInButIsNoAdministrator()
{
    TestDatabase t;
    TOptionForm form(t.ctx);
    form.show();
    form.PageControl1->setCurrentIndex(0);
    QTableView *grid = form.DBGrid1;
    clickNav(form, 1, "nbInsert");
    typeInCell(grid, "收银员");
    // Tab closes the cell and opens the next column's editor. The three values go into name,
    // password and 权限 in turn.
    QTest::keyClick(cellEditor(grid), Qt::Key_Tab);
    typeInCell(grid, "8888");
    QTest::keyClick(cellEditor(grid), Qt::Key_Tab);
    typeInCell(grid, "1");
    clickNav(form, 1, "nbPost");
    QVERIFY(t.prompter.messages.isEmpty());
    // The 权限 typed as "1" is stored in Admin_Group. Only group "99" counts as administrator, as
    // checkLedger shows.
    QCOMPARE(t.value("SELECT Admin_Group FROM admin WHERE Admin_Name = ? AND Admin_Pwd = ?",
                     {"收银员", "8888"})
                 .toString(),
             QString("1"));

    // The new operator logs in at once and is refused the settings.
    LoginValues login;
    // LogIn's result is empty on success, as the administrator's login below also shows. A login
    // that works still gives group "1".
    QVERIFY(!LogIn(t.db, "收银员", "8888", login));
    QCOMPARE(login.MyAdminGroup, QString("1"));
    const Check refusal = SettingsRefusal(login);
    QVERIFY(refusal);
    QCOMPARE(refusal->message, QString("你不是管理员，无此权限！"));
    // The administrator keeps the rights.
    LoginValues admin;
    // The fresh database has an admin account with password admin, and its group passes
    // SettingsRefusal.
    QVERIFY(!LogIn(t.db, "admin", "admin", admin));
    QVERIFY(!SettingsRefusal(admin));
}

void TestTOptionForm::backupPageShowsTheSettings()
{
    TestDatabase t;
    // All three values differ from the defaults backupPage starts from: backup on, empty path, and
    // 7 copies kept.
    t.db.exec("UPDATE DataSeting SET FAutoBackup = 0, FAutoBackupPath = '/mnt/usb', "
              "FAutoBackupKeep = 30");
    t.session.settings.load(t.db);
    TOptionForm form(t.ctx);
    form.show();
    form.PageControl1->setCurrentIndex(8);
    // Page index 8 is the widget named TabSheet9, because the sheet names count from 1.
    QCOMPARE(form.PageControl1->currentWidget()->objectName(), QString("TabSheet9"));
    QVERIFY(!form.chkAutoBackup->isChecked());
    QCOMPARE(form.chkAutoBackup->text(), QString("每天自动备份数据库"));
    QCOMPARE(form.edtAutoBackupPath->text(), QString("/mnt/usb"));
    QCOMPARE(form.edtAutoBackupKeep->text(), QString("30"));
    // Empty means the folder "backup" beside the database: the box and its hint say so.
    QCOMPARE(form.edtAutoBackupPath->placeholderText(),
             QDir::toNativeSeparators(t.folder() + "/backup"));
    auto *hint = form.findChild<QLabel *>("lblAutoBackupPathHint");
    QVERIFY(hint && hint->text().contains("backup"));
    // The count box takes digits only.
    retype(form.edtAutoBackupKeep, "1x2");
    QCOMPARE(form.edtAutoBackupKeep->text(), QString("12"));
}

void TestTOptionForm::backupPage_data()
{
    QTest::addColumn<bool>("untick");    // untick 每天自动备份数据库
    QTest::addColumn<QString>("chosen"); // answer of 浏览 ("<tmp>": the test's folder), or typed
    QTest::addColumn<bool>("browse");
    QTest::addColumn<QString>("keep");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus"); // the box a refusal sends the focus to
    QTest::addColumn<QString>("storedPath");
    QTest::addColumn<int>("storedKeep");
    const QString done = "设置成功！";
    // Both 0 and 999 are refused with this message, so the count must lie between 1 and 365.
    const QString count = "保留份数只能是1到365之间的整数";
    // The rows start from a fresh database: backup ticked, empty path, 7 kept. Each refused row
    // expects those values to stay in the row.
    QTest::newRow("as it comes") << false << "" << false << "7" << done << ""
                                 << "" << 7;
    QTest::newRow("switched off, 30 kept") << true << "" << false << "30" << done << ""
                                           << "" << 30;
    QTest::newRow("folder chosen with 浏览") << false << "<tmp>/usb" << true << "14" << done << ""
                                             << "<tmp>/usb" << 14;
    QTest::newRow("folder typed") << false << "/mnt/备份" << false << "365" << done << ""
                                  << "/mnt/备份" << 365;
    QTest::newRow("count emptied") << false << "" << false << "" << count << "edtAutoBackupKeep"
                                   << "" << 7;
    QTest::newRow("none kept") << false << "" << false << "0" << count << "edtAutoBackupKeep"
                               << "" << 7;
    QTest::newRow("more than a year")
        << false << "" << false << "999" << count << "edtAutoBackupKeep"
        << "" << 7;
    // The path names a file that must already exist in the test's folder. This row is refused as a
    // file, not as a missing folder.
    QTest::newRow("folder is a file") << false << "<tmp>/BNA_Member.dll" << false << "7"
                                      << "备份文件夹不能是一个文件，请另选一个文件夹！"
                                      << "edtAutoBackupPath"
                                      << "" << 7;
}

void TestTOptionForm::backupPage()
{
    QFETCH(bool, untick);
    QFETCH(QString, chosen);
    QFETCH(bool, browse);
    QFETCH(QString, keep);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    QFETCH(QString, storedPath);
    QFETCH(int, storedKeep);
    TestDatabase t;
    // "<tmp>" stands for the test's folder in both the chosen path and the path expected to be
    // stored.
    chosen.replace("<tmp>", t.folder());
    storedPath.replace("<tmp>", t.folder());
    TOptionForm form(t.ctx);
    form.show();
    form.PageControl1->setCurrentIndex(8);
    QVERIFY(form.chkAutoBackup->isChecked());
    if (untick)
        clickOption(form.chkAutoBackup);
    if (browse) {
        // This is the answer the folder dialog returns when 浏览 is clicked. Its title is checked
        // and the box must show the path with native separators.
        t.files.folderAnswers.enqueue(chosen);
        QTest::mouseClick(form.btnAutoBackupPath, Qt::LeftButton);
        QCOMPARE(t.files.titles.last(), QString("请指定自动备份文件要存到的文件夹:"));
        QCOMPARE(form.edtAutoBackupPath->text(), QDir::toNativeSeparators(chosen));
    } else if (!chosen.isEmpty()) {
        retype(form.edtAutoBackupPath, chosen);
    }
    // The count is always retyped, even as empty text, which is how the "count emptied" row is
    // produced.
    retype(form.edtAutoBackupKeep, keep);
    QTest::mouseClick(form.btnAutoBackupSave, Qt::LeftButton);
    QCOMPARE(t.prompter.messages, QStringList{message});
    // A row is a refusal exactly when it names a box for the focus to move to.
    const bool refused = !focus.isEmpty();
    if (refused)
        QCOMPARE(form.focusWidget()->objectName(), focus);
    QSqlQuery q = t.db.exec("SELECT FAutoBackup, FAutoBackupPath, FAutoBackupKeep FROM DataSeting");
    QVERIFY(q.next());
    // Backup is stored as 0 only when it was unticked and the save went through. For example,
    // "switched off, 30 kept" gives 0, while "count emptied" keeps 1.
    QCOMPARE(q.value(0).toInt(), untick && !refused ? 0 : 1);
    QCOMPARE(q.value(1).toString(), storedPath);
    QCOMPARE(q.value(2).toInt(), storedKeep);
    QCOMPARE(t.session.settings.AutoBackup, !(untick && !refused));
    QCOMPARE(t.session.settings.AutoBackupPath, storedPath);
    QCOMPARE(t.session.settings.AutoBackupKeep, storedKeep);
}

void TestTOptionForm::checkLedger_data()
{
    // Group "99" is the administrator and "1" is a sales clerk. plant holds statements, separated
    // by "; ", that put the accounts out of step before the form opens.
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("plant");
    QTest::addColumn<QString>("message");  // empty: the list of differences opens
    QTest::addColumn<QStringList>("rows"); // the list's rows, cells joined by |
    // The demo data agrees with its ledger, so only the summary message comes up and no list
    // opens.
    QTest::newRow("administrator, accounts agree")
        << "99"
        << ""
        << "账目核对无误：已核对8位会员、5个计次余额，储值、积分、消费和剩余次数与账户流水相符。"
        << QStringList{};
    // The cells read: member number, card, name, item, the account's value, the ledger's value,
    // and the difference. For example, 480 − 500 gives −20, and for the count balance 6 − 4 gives
    // 2.
    QTest::newRow("administrator, two differences")
        << "99"
        << "UPDATE User_Info SET User_ChuZhi = 480 WHERE User_Card = '1001'; "
           "UPDATE TblAddCardCount SET FEnabledCount = FEnabledCount + 2 WHERE FUserID = "
           "(SELECT User_ID FROM User_Info WHERE User_Card = '1008')"
        << ""
        << QStringList{"1|1001|王建国|储值|480|500|-20",
                       "8|1008|黄磊|计次「旧卡项目」剩余次数|6|4|2"};
    QTest::newRow("sales clerk") << "1"
                                 << "UPDATE User_Info SET User_ChuZhi = 480"
                                 << "你不是管理员，无此权限！" << QStringList{};
}

void TestTOptionForm::checkLedger()
{
    QFETCH(QString, group);
    QFETCH(QString, plant);
    QFETCH(QString, message);
    QFETCH(QStringList, rows);
    TestDatabase t(TestDatabase::Content::Demo);
    t.loginAs(QStringLiteral("admin"), 1, group);
    // Skipping empty parts means an empty plant runs no statement.
    for (const QString &sql : plant.split(QStringLiteral("; "), Qt::SkipEmptyParts))
        t.db.exec(sql);
    TOptionForm form(t.ctx);
    form.show();
    QCOMPARE(form.btnCheckLedger->text(), QStringLiteral("账目核对"));
    // The button is shown only to group "99".
    QCOMPARE(form.btnCheckLedger->isVisibleTo(&form), group == QLatin1String("99"));

    QStringList shown;
    QString summary;
    bool closed = false;
    if (message.isEmpty()) {
        // The list of differences is modal and blocks inside the click until it closes. So this
        // timer fires inside its event loop to read the summary and cells. Every cell is expected
        // to have an item.
        QTimer::singleShot(0, [&] {
            auto *list = qobject_cast<TFrmLedgerCheck *>(QApplication::activeModalWidget());
            QVERIFY(list);
            QCOMPARE(list->windowTitle(), QStringLiteral("账目核对"));
            summary = list->lblSummary->text();
            QTableWidget *grid = list->gridDifferences;
            for (int r = 0; r < grid->rowCount(); ++r) {
                QStringList cells;
                for (int c = 0; c < grid->columnCount(); ++c)
                    cells << grid->item(r, c)->text();
                shown << cells.join(QLatin1Char('|'));
            }
            // Enter closes it, as the operator would.
            QVERIFY(QTest::qWaitForWindowActive(list));
            QWidget *focused = QApplication::focusWidget();
            QVERIFY(focused && focused->window() == list);
            // Return is sent to the widget that has focus inside the list. closed records whether
            // that one key shut it.
            QTest::keyClick(focused, Qt::Key_Return);
            closed = !list->isVisible();
        });
    }
    // The clerk never sees the button; were it pressed, it is refused.
    if (group == QLatin1String("99"))
        QTest::mouseClick(form.btnCheckLedger, Qt::LeftButton);
    else
        form.btnCheckLedgerClick();
    if (message.isEmpty()) {
        QVERIFY(t.prompter.messages.isEmpty());
        QVERIFY(closed);
        QCOMPARE(shown, rows);
        QCOMPARE(summary, QStringLiteral("账目核对发现2处不符（已核对8位会员、5个计次余额）。"));
    } else {
        QCOMPARE(t.prompter.messages, QStringList{message});
    }
    // No override cursor may be left behind after the check, whether it ended in the list or in a
    // message.
    QVERIFY(!QApplication::overrideCursor());
    // The settings dialog stays open after the check.
    QVERIFY(form.isVisible());
}

void TestTOptionForm::printerShowsTheSettings()
{
    TestDatabase t;
    // Kind 2 is the local port: the form must select rbPrinterLocal. printerSaved shows that 1 is
    // the network printer and 0 is the system printer.
    t.db.exec("UPDATE DataSeting SET FPrinterKind = 2, FPrinterHost = 'kitchen', "
              "FPrinterPort = 9300, FPrinterDevice = '/dev/ttyS2', FPrinterBaud = 38400, "
              "FPrinterCut = 0, FCashDrawer = 1");
    t.session.settings.load(t.db);
    TOptionForm form(t.ctx);
    form.show();
    QCOMPARE(form.PageControl1->currentIndex(), 7);
    QCOMPARE(form.gbReceiptPrinter->title(), QString("小票打印机"));
    QCOMPARE(form.rbPrinterSystem->text(), QString("系统打印机"));
    QCOMPARE(form.rbPrinterNetwork->text(), QString("网络打印机"));
    QCOMPARE(form.rbPrinterLocal->text(), QString("本地端口"));
    QCOMPARE(form.chkCashDrawer->text(), QString("收现金后打开钱箱"));
    QCOMPARE(form.btnTestPrint->text().trimmed(), QString("测试打印"));
    QStringList speeds;
    for (int i = 0; i < form.cbPrinterBaud->count(); ++i)
        speeds << form.cbPrinterBaud->itemText(i);
    // The baud list is exactly these seven rates and cannot be edited, so no other rate can be
    // typed.
    QCOMPARE(speeds, (QStringList{"2400", "4800", "9600", "19200", "38400", "57600", "115200"}));
    QVERIFY(!form.cbPrinterBaud->isEditable());
    QStringList cuts;
    for (int i = 0; i < form.cbPaperCut->count(); ++i)
        cuts << form.cbPaperCut->itemText(i);
    // Combo index 0, 1 and 2 are stored as FPrinterCut 0, 1 and 2: 0 is no cut, 1 is
    // PaperCut::Full, and 2 is PaperCut::Partial.
    QCOMPARE(cuts, (QStringList{"不切纸", "全切", "半切"}));

    QVERIFY(form.rbPrinterLocal->isChecked());
    QCOMPARE(form.edtPrinterHost->text(), QString("kitchen"));
    QCOMPARE(form.edtPrinterPort->text(), QString("9300"));
    QCOMPARE(form.edtPrinterDevice->text(), QString("/dev/ttyS2"));
    QCOMPARE(form.cbPrinterBaud->currentText(), QString("38400"));
    QCOMPARE(form.cbPaperCut->currentText(), QString("不切纸"));
    QVERIFY(form.chkCashDrawer->isChecked());
    // A local port enables the device and baud boxes, disables host and port, and keeps cut and
    // drawer enabled.
    QCOMPARE(printerBoxesEnabled(form), QString("network 00, local 11, cut and drawer 11"));

    // The port box takes digits only.
    clickOption(form.rbPrinterNetwork);
    retype(form.edtPrinterPort, "9a1-0 ");
    QCOMPARE(form.edtPrinterPort->text(), QString("910"));
}

void TestTOptionForm::printerBoxesFollowTheKind_data()
{
    // The clicks are made in order and the last kind clicked decides which boxes are enabled. So
    // "network, then local" ends like "本地端口".
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("enabled");
    QTest::newRow("as it comes: system printer")
        << QStringList{} << "network 00, local 00, cut and drawer 00";
    QTest::newRow("网络打印机") << QStringList{"rbPrinterNetwork"}
                                << "network 11, local 00, cut and drawer 11";
    QTest::newRow("本地端口") << QStringList{"rbPrinterLocal"}
                              << "network 00, local 11, cut and drawer 11";
    QTest::newRow("network, then local") << QStringList{"rbPrinterNetwork", "rbPrinterLocal"}
                                         << "network 00, local 11, cut and drawer 11";
    QTest::newRow("local, then system") << QStringList{"rbPrinterLocal", "rbPrinterSystem"}
                                        << "network 00, local 00, cut and drawer 00";
}

void TestTOptionForm::printerBoxesFollowTheKind()
{
    QFETCH(QStringList, clicks);
    QFETCH(QString, enabled);
    TestDatabase t;
    TOptionForm form(t.ctx);
    form.show();
    // A fresh database starts on the system printer, where all six boxes are disabled.
    QVERIFY(form.rbPrinterSystem->isChecked());
    for (const QString &name : clicks)
        clickOption(FindControl<QRadioButton>(&form, qPrintable(name)));
    QCOMPARE(printerBoxesEnabled(form), enabled);
    // The test print is there for every kind.
    QVERIFY(form.btnTestPrint->isEnabled());
}

void TestTOptionForm::printerSaved()
{
    TestDatabase t;
    {
        TOptionForm form(t.ctx);
        form.show();
        clickOption(form.rbPrinterNetwork);
        // The blanks around the host are trimmed before storing, unlike the title and footers.
        retype(form.edtPrinterHost, " 192.168.1.88 ");
        retype(form.edtPrinterPort, "9101");
        form.cbPaperCut->setCurrentIndex(1);
        clickOption(form.chkCashDrawer);
        QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
        QCOMPARE(t.prompter.messages, QStringList{"设置成功！"});
        // The device and baud were never touched and were disabled, yet their defaults
        // /dev/usb/lp0 and 9600 are stored along with the network values.
        QCOMPARE(t.value(StoredPrinter).toString(),
                 QString("1|192.168.1.88|9101|/dev/usb/lp0|9600|1|1"));
        const ReceiptPrinterSettings &p = t.session.settings.Printer;
        QCOMPARE(int(p.target), int(ReceiptTarget::Network));
        QCOMPARE(p.host, QString("192.168.1.88"));
        QCOMPARE(p.port, 9101);
        QCOMPARE(int(p.cut), int(PaperCut::Full));
        QVERIFY(p.cashDrawer);
    }
    // Opened again, the dialog shows what was saved; a local port is saved
    // next, and the network printer's values are kept.
    t.prompter.clear();
    TOptionForm form(t.ctx);
    form.show();
    QVERIFY(form.rbPrinterNetwork->isChecked());
    QCOMPARE(form.edtPrinterHost->text(), QString("192.168.1.88"));
    QCOMPARE(form.edtPrinterPort->text(), QString("9101"));
    QCOMPARE(form.cbPaperCut->currentIndex(), 1);
    QVERIFY(form.chkCashDrawer->isChecked());
    clickOption(form.rbPrinterLocal);
    retype(form.edtPrinterDevice, "/dev/ttyS0");
    form.cbPrinterBaud->setCurrentText("115200");
    form.cbPaperCut->setCurrentIndex(2);
    clickOption(form.chkCashDrawer);
    QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
    QCOMPARE(t.prompter.messages, QStringList{"设置成功！"});
    QCOMPARE(t.value(StoredPrinter).toString(),
             QString("2|192.168.1.88|9101|/dev/ttyS0|115200|2|0"));
    // A fresh ShopSettings loaded from the database checks the stored row without relying on the
    // session. The session is checked separately after it.
    ShopSettings reloaded;
    QVERIFY(reloaded.load(t.db));
    QCOMPARE(int(reloaded.Printer.target), int(ReceiptTarget::LocalPort));
    QCOMPARE(reloaded.Printer.baud, 115200);
    QCOMPARE(t.session.settings.Printer.device, QString("/dev/ttyS0"));
}

void TestTOptionForm::printerRefusals_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("no host") << "rbPrinterNetwork"
                             << "edtPrinterHost"
                             << "" << HostMessage;
    // The blank inside the host is refused. The blanks around it are only trimmed.
    QTest::newRow("blank inside the host") << "rbPrinterNetwork"
                                           << "edtPrinterHost"
                                           << "192.168.1 .9" << HostMessage;
    // Quote and semicolon characters are refused at the host check, before anything is written.
    // The row check in printerRefusals then finds the table unchanged.
    QTest::newRow("statement as host") << "rbPrinterNetwork"
                                       << "edtPrinterHost"
                                       << "'; DROP TABLE DataSeting; --" << HostMessage;
    QTest::newRow("no port") << "rbPrinterNetwork"
                             << "edtPrinterPort"
                             << "" << PortMessage;
    // Port 0 and port 65536 sit just outside the range of 1 to 65535 that the message gives.
    QTest::newRow("port 0") << "rbPrinterNetwork"
                            << "edtPrinterPort"
                            << "0" << PortMessage;
    QTest::newRow("port 65536") << "rbPrinterNetwork"
                                << "edtPrinterPort"
                                << "65536" << PortMessage;
    // A device of blanks only counts as empty.
    QTest::newRow("no device") << "rbPrinterLocal"
                               << "edtPrinterDevice"
                               << "   " << DeviceMessage;
}

void TestTOptionForm::printerRefusals()
{
    QFETCH(QString, kind);
    QFETCH(QString, control);
    QFETCH(QString, text);
    QFETCH(QString, message);
    TestDatabase t;
    TOptionForm form(t.ctx);
    form.show();
    clickOption(FindControl<QRadioButton>(&form, qPrintable(kind)));
    // A valid host is typed first so the port and device rows fail only on their own box. In the
    // host rows, this is typed over afterwards.
    retype(form.edtPrinterHost, "10.0.0.5");
    // The title is changed too, so an unchanged Biaoti shows that the whole page was left
    // unwritten, not just the printer columns.
    retype(form.biaoti, "新标题");
    auto *edit = FindControl<QLineEdit>(&form, qPrintable(control));
    retype(edit, text);
    QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
    QCOMPARE(t.prompter.messages, QStringList{message});
    QCOMPARE(form.focusWidget(), edit);
    // Nothing of the page was written, the running program is unchanged.
    QCOMPARE(t.value(StoredPrinter).toString(), QString("0||9100|/dev/usb/lp0|9600|2|0"));
    QCOMPARE(t.value("SELECT Biaoti FROM DataSeting").toString(), QString("欢迎光临"));
    QCOMPARE(int(t.session.settings.Printer.target), int(ReceiptTarget::System));
    QCOMPARE(t.session.settings.Printer.host, QString());
    QCOMPARE(t.session.settings.Biaoti, QString("欢迎光临"));
}

void TestTOptionForm::testPrint_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("control"); // the box typed into; empty: none
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("narrow");       // 58 mm, else 80 mm
    QTest::addColumn<bool>("outputPrints"); // what the receipt output answers
    QTest::addColumn<QString>("refusal");   // empty: the page's values are valid
    QTest::newRow("bad host") << "rbPrinterNetwork"
                              << "edtPrinterHost"
                              << "bad host" << true << true << HostMessage;
    QTest::newRow("bad port") << "rbPrinterNetwork"
                              << "edtPrinterPort"
                              << "70000" << true << true << PortMessage;
    QTest::newRow("no device") << "rbPrinterLocal"
                               << "edtPrinterDevice"
                               << "" << false << true << DeviceMessage;
    QTest::newRow("system printer, 58 mm") << "rbPrinterSystem"
                                           << ""
                                           << "" << true << true << "";
    QTest::newRow("system printer, 80 mm") << "rbPrinterSystem"
                                           << ""
                                           << "" << false << true << "";
    QTest::newRow("system printer that fails") << "rbPrinterSystem"
                                               << ""
                                               << "" << true << false << "";
}

void TestTOptionForm::testPrint()
{
    QFETCH(QString, kind);
    QFETCH(QString, control);
    QFETCH(QString, text);
    QFETCH(bool, narrow);
    QFETCH(bool, outputPrints);
    QFETCH(QString, refusal);
    TestDatabase t;
    RecordingReceiptOutput output;
    // One false is queued so the recording output answers that the print failed.
    if (!outputPrints)
        output.results.enqueue(false);
    // The output is set in the context before the form is built, so the form's test print goes to
    // the recorder.
    t.ctx.receiptOutput = &output;
    TOptionForm form(t.ctx);
    form.show();
    // The paper chosen here is still unsaved when 测试打印 is clicked. Every printed page must use it:
    // RadioButton5 for 58 mm or RadioButton6 for 80 mm.
    clickOption(narrow ? form.RadioButton5 : form.RadioButton6);
    clickOption(FindControl<QRadioButton>(&form, qPrintable(kind)));
    retype(form.edtPrinterHost, "10.0.0.5");
    QLineEdit *edit = nullptr;
    if (!control.isEmpty()) {
        edit = FindControl<QLineEdit>(&form, qPrintable(control));
        retype(edit, text);
    }
    // The cut is set to index 0 on the page while the stored cut stays 2. The checks at the end
    // then show that the test print saved nothing.
    form.cbPaperCut->setCurrentIndex(0);
    QTest::mouseClick(form.btnTestPrint, Qt::LeftButton);

    if (!refusal.isEmpty()) {
        // Refused with the message 保存 gives: nothing reaches a printer.
        QCOMPARE(t.prompter.messages, QStringList{refusal});
        QCOMPARE(form.focusWidget(), edit);
        QVERIFY(output.pages.isEmpty());
    } else {
        const QString printed = "测试小票已发送到打印机，请查看打印效果。";
        const QString failed = "打印小票错误，请查看小票打印机设置！\n";
        QCOMPARE(t.prompter.messages.size(), 1);
        const QString shown = t.prompter.messages.first();
        // Either message is accepted for a valid page, but the printed one is only allowed when
        // the output was left to succeed.
        if (shown == printed) {
            // Printed: through the receipt output, on the paper of the page.
            QVERIFY(outputPrints);
            QVERIFY(!output.pages.isEmpty());
            for (const ReceiptPage &page : std::as_const(output.pages))
                QCOMPARE(page.paperWidthMm, narrow ? 58 : 80);
        } else {
            // Not printed: the message says why.
            QVERIFY2(shown.startsWith(failed), qPrintable(shown));
            // After the fixed start of the failure message, some reason text must follow.
            QVERIFY2(!shown.mid(failed.size()).trimmed().isEmpty(), qPrintable(shown));
        }
    }
    QVERIFY(!QApplication::overrideCursor());
    // A test print saves nothing.
    QCOMPARE(t.value(StoredPrinter).toString(), QString("0||9100|/dev/usb/lp0|9600|2|0"));
    // The session keeps Partial, which is stored cut 2, although the page shows 不切纸.
    QCOMPARE(int(t.session.settings.Printer.cut), int(PaperCut::Partial));
    QCOMPARE(t.value("SELECT PrintBig FROM DataSeting").toInt(), 1);
}

void TestTOptionForm::testPrintTakesThePageTexts()
{
    TestDatabase t;
    RecordingReceiptOutput output;
    t.ctx.receiptOutput = &output;
    // piaowei2 is not retyped on the page. Its stored text must still print, so the test print
    // takes every footer box as it stands.
    t.db.exec("UPDATE DataSeting SET Biaoti = '旧标题', piaowei1 = '旧票尾', piaowei2 = '留下的'");
    t.session.settings.load(t.db);
    TOptionForm form(t.ctx);
    form.show();
    QCOMPARE(form.biaoti->text(), QString("旧标题"));
    // Typed on the page and not saved.
    retype(form.biaoti, "新店开业");
    retype(form.piaowei1, "谢谢惠顾");
    retype(form.piaowei3, "电话 12345");
    clickOption(form.RadioButton6);
    QTest::mouseClick(form.btnTestPrint, Qt::LeftButton);
    QCOMPARE(t.prompter.messages, QStringList{"测试小票已发送到打印机，请查看打印效果。"});
    QCOMPARE(output.pages.size(), 1);
    QStringList printed;
    for (const ReceiptLine &line : std::as_const(output.pages.first().lines))
        printed << line.text;
    for (const char *text : {"新店开业", "谢谢惠顾", "留下的", "电话 12345"})
        QVERIFY2(printed.contains(QString::fromUtf8(text)), text);
    for (const char *text : {"旧标题", "旧票尾"})
        QVERIFY2(!printed.contains(QString::fromUtf8(text)), text);
    // The footer in its order, after the line of Chinese, before the time.
    const auto at = [&](const char *text) { return printed.indexOf(QString::fromUtf8(text)); };
    QVERIFY(at("谢谢惠顾") < at("留下的"));
    QVERIFY(at("留下的") < at("电话 12345"));
    // The first line that starts with "中文汉字" marks the sample text. The footers must come after it
    // and before the line that starts with "时间：".
    const qsizetype chinese = printed.indexOf(QRegularExpression("中文汉字.*"));
    QVERIFY(chinese >= 0);
    QVERIFY(chinese < at("谢谢惠顾"));
    QVERIFY(at("电话 12345") < printed.indexOf(QRegularExpression("时间：.*")));
    // RadioButton6 was clicked without saving, so the page's 80 mm paper is used.
    QCOMPARE(output.pages.first().paperWidthMm, 80);
    // Nothing saved, in the file or in the running program.
    QCOMPARE(t.value("SELECT Biaoti || '|' || piaowei1 FROM DataSeting").toString(),
             QString("旧标题|旧票尾"));
    QCOMPARE(t.session.settings.Biaoti, QString("旧标题"));
}

void TestTOptionForm::largeAmountOnThePage_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("stored"); // what the row and the session hold after
    // Accepted amounts are stored with two decimals: "5000" becomes "5000.00".
    QTest::newRow("lower limit") << "5000"
                                 << "设置成功!"
                                 << "5000.00";
    QTest::newRow("with fen") << "12345.67"
                              << "设置成功!"
                              << "12345.67";
    QTest::newRow("letters") << "abc"
                             << "大额确认金额只能是大于0的金额，例如 10000.00"
                             << "10000.00";
    QTest::newRow("zero") << "0"
                          << "大额确认金额只能是大于0的金额，例如 10000.00"
                          << "10000.00";
    QTest::newRow("quote") << "1'"
                           << "大额确认金额只能是大于0的金额，例如 10000.00"
                           << "10000.00";
    // An amount too large gets Money's own range message instead of the format message. The stored
    // value stays 10000.00.
    QTest::newRow("twelve nines") << "999999999999" << Money::OutOfRangeMessage("大额确认金额")
                                  << "10000.00";
}

void TestTOptionForm::largeAmountOnThePage()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, stored);
    TestDatabase t;
    TOptionForm form(t.ctx);
    form.show();
    form.PageControl1->setCurrentIndex(5);
    auto *box = FindControl<QLineEdit>(&form, "edtLargeAmount");
    // A fresh database shows 10000.00, the value that every refused row expects to stay.
    QCOMPARE(box->text(), QString("10000.00"));
    retype(box, typed);
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    QCOMPARE(t.prompter.messages, QStringList{message});
    // The stored value is read back through Money so it can be compared in the same two-decimal
    // form as the session's value.
    QCOMPARE(Money::fromVariant(t.value("SELECT FLargeAmount FROM DataSeting")).toString(), stored);
    QCOMPARE(t.session.settings.LargeAmount.toString(), stored);
    // Focus is moved to the box only when the save is refused.
    if (message != "设置成功!")
        QCOMPARE(form.focusWidget(), box);
    // Shown again, the page holds what is in force.
    form.hide();
    form.show();
    QCOMPARE(box->text(), stored);
}

MEMBERPOS_TEST_MAIN(TestTOptionForm)
#include "tst_TOptionForm.moc"
