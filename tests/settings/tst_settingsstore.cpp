// Writing the shop's settings row and keeping the running program's values
// in step with it.

#include "app/MainRules.h"
#include "settings/SettingsStore.h"
#include "settings/TillSettings.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"

#include <QDir>
#include <QFile>
#include <QSqlRecord>
#include <QtTest>

#include <cmath>

namespace
{

// Returns a basic form that saveBasic accepts, as basicSaveUpdatesRowAndSession and
// missingRowIsCreated show. Its values differ from the new row's values (CashSeting 100,
// JifenSeting 10, FEnabledCard 0), so any write can be seen. Each refusal case changes only the
// fields it tests, so the refusal can come only from those fields.
BasicSettingsForm validBasic()
{
    BasicSettingsForm f;
    f.threshold = "200";
    f.points = "15";
    f.pointsEditable = true;
    f.amountEditable = false;
    // The save stores this "1" as FFloatNum 1 in the row. The session and every later load hold -1
    // for it, as basicSaveUpdatesRowAndSession checks.
    f.decimals = "1";
    f.scanning = false;
    f.cardPassword = true;
    // Saved as the amount 20000.00, well inside the range that largeAmountSave accepts.
    f.largeAmount = "20000";
    return f;
}

// A receipt printer as one line, kind|host|port|device|baud|cut|drawer, so
// that a difference shows at a glance.
QString PrinterText(const ReceiptPrinterSettings &p)
{
    // The enums are cast to int and the drawer becomes 1 or 0, so the text matches
    // RowPrinterText's text of the same columns. A new file's printer gives
    // "0||9100|/dev/usb/lp0|9600|2|0": the empty host leaves two bars side by side.
    return QStringList{QString::number(int(p.target)),
                       p.host,
                       QString::number(p.port),
                       p.device,
                       QString::number(p.baud),
                       QString::number(int(p.cut)),
                       QString::number(p.cashDrawer ? 1 : 0)}
        .join(QLatin1Char('|'));
}

// The till's settings file of the test (on a server the till's printer and
// sale mode go there).
QString TillIni(TestDatabase &t)
{
    // On a database file the store must not create this file: saleMode, printerSave and
    // printerRefusals check that it does not exist.
    return t.folder() + QStringLiteral("/memberpos.ini");
}

SettingsStore Store(TestDatabase &t)
{
    // A new store is built for each call around the test's connection, its session's settings and
    // the till file. After a save the tests read t.session.settings to see that the store updated
    // the running values.
    return SettingsStore(t.db, t.session.settings, TillIni(t));
}

// The till's values saved in its settings file (nothing saved: defaults).
TillSettings SavedTill(TestDatabase &t)
{
    // The default TillSettings is the fallback, so a till file that was never written reads back
    // as defaults.
    return TillSettings::Read(TillIni(t), TillSettings());
}

// The printer columns of the settings row, in the same form.
QString RowPrinterText(TestDatabase &t)
{
    // The columns are in PrinterText's order. toString turns the numbers into decimal text, so the
    // two texts compare directly.
    QSqlQuery q = t.db.exec("SELECT FPrinterKind, FPrinterHost, FPrinterPort, FPrinterDevice, "
                            "FPrinterBaud, FPrinterCut, FCashDrawer FROM DataSeting");
    // A missing row yields a text no printer can produce, so the comparison fails with a readable
    // value.
    if (!q.next())
        return QStringLiteral("no row");
    QStringList values;
    // Seven columns, from FPrinterKind to FCashDrawer.
    for (int i = 0; i < 7; ++i)
        values << q.value(i).toString();
    return values.join(QLatin1Char('|'));
}

// The printer saved: the row's on the file, the till's file's on a server.
QString StoredPrinterText(TestDatabase &t)
{
    // On a server the printer belongs to the till, so its file is read. On a database file the
    // shared row holds the printer.
    if (t.onServer())
        return PrinterText(SavedTill(t).printer);
    return RowPrinterText(t);
}

// What the next start-up loads: the row, and on a server the till's file over it.
ShopSettings Reloaded(TestDatabase &t)
{
    // A fresh Session means nothing is carried over from t.session. If the load fails, the default
    // ShopSettings is returned and the comparisons that follow fail.
    Session session;
    if (!session.settings.load(t.db))
        return ShopSettings();
    // Applied after the row has loaded, so on a server the till file's printer and sale mode
    // replace the row's values.
    LoadTillSettings(t.db, session, TillIni(t));
    return session.settings;
}

// Every value of the settings row, to see that nothing was written.
QString SettingsRowText(TestDatabase &t)
{
    // Reads every column of every row. Any changed value or extra row changes the returned text.
    QSqlQuery q = t.db.exec("SELECT * FROM DataSeting");
    QStringList rows;
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < q.record().count(); ++i)
            values << q.value(i).toString();
        rows << values.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char('\n'));
}

// A shop whose receipt printer was set up before: a network printer, with a
// serial port's values kept from an earlier try.
void StorePrinter(TestDatabase &t)
{
    // Kind 1 is a network printer, which printerSave's rows show as "1|…". The port and device
    // values belong to the other kind. printerSave expects these values to survive when the form's
    // boxes for the other kind cannot hold theirs.
    t.db.exec("UPDATE DataSeting SET FPrinterKind = 1, FPrinterHost = '10.0.0.9', "
              "FPrinterPort = 9200, FPrinterDevice = '/dev/ttyUSB0', FPrinterBaud = 19200, "
              "FPrinterCut = 1, FCashDrawer = 1");
    // Reloads the session from the updated row. Without this the session would keep the new
    // database's printer and would not match the row.
    t.session.settings.load(t.db);
}

// "network" and "local" pick those targets, and any other text gives System. The cut and the
// drawer are left for the caller to set.
ReceiptPrinterForm PrinterForm(const QString &target, const QString &host, const QString &port,
                               const QString &device, const QString &baud)
{
    ReceiptPrinterForm f;
    f.target = target == "network" ? ReceiptTarget::Network
               : target == "local" ? ReceiptTarget::LocalPort
                                   : ReceiptTarget::System;
    f.host = host;
    f.port = port;
    f.device = device;
    f.baud = baud;
    return f;
}

} // namespace

// Each slot opens its own TestDatabase, so no test sees another test's writes. Each _data slot
// supplies the rows that QFETCH reads in the slot of the same name.
class TestSettingsStore : public QObject
{
    Q_OBJECT
private slots:
    void basicRefusals_data();
    void basicRefusals();
    void basicSaveUpdatesRowAndSession();
    void saleMode_data();
    void saleMode();
    void printSave_data();
    void printSave();
    void missingRowIsCreated();
    void backupSave_data();
    void backupSave();
    void backupRefusals_data();
    void backupRefusals();
    void printerLoad_data();
    void printerLoad();
    void printerSave_data();
    void printerSave();
    void printerRefusals_data();
    void printerRefusals();
    void largeAmountSave_data();
    void largeAmountSave();
    void largeAmountLoad_data();
    void largeAmountLoad();
    void printModeSave_data();
    void printModeSave();
    void printModeLoad_data();
    void printModeLoad();
};

// The focus names the box that is reported. The "both wrong" row shows that the threshold is
// checked before the points. The two decimals rows show that a valid threshold and valid points
// still get the decimals checked.
void TestSettingsStore::basicRefusals_data()
{
    QTest::addColumn<QString>("threshold");
    QTest::addColumn<QString>("points");
    QTest::addColumn<QString>("decimals");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // The first message goes with the threshold box Edit1 and the second with the points box
    // Edit2.
    const QString cash = "兑分设置只能是数字", jifen = "积分设置只能是数字";
    QTest::newRow("empty threshold") << ""
                                     << "10"
                                     << "2" << cash << "Edit1";
    QTest::newRow("blank threshold") << "   "
                                     << "10"
                                     << "2" << cash << "Edit1";
    QTest::newRow("decimal threshold") << "12.5"
                                       << "10"
                                       << "2" << cash << "Edit1";
    QTest::newRow("two points") << "1.2.3"
                                << "10"
                                << "2" << cash << "Edit1";
    QTest::newRow("negative threshold") << "-3"
                                        << "10"
                                        << "2" << cash << "Edit1";
    QTest::newRow("letters in threshold") << "1a"
                                          << "10"
                                          << "2" << cash << "Edit1";
    QTest::newRow("empty points") << "100"
                                  << ""
                                  << "2" << jifen << "Edit2";
    QTest::newRow("decimal points") << "100"
                                    << "0.5"
                                    << "2" << jifen << "Edit2";
    // 99999999999 is made of digits only but exceeds a 32-bit int's 2147483647, and it is refused
    // with the points message.
    QTest::newRow("huge points") << "100"
                                 << "99999999999"
                                 << "2" << jifen << "Edit2";
    QTest::newRow("both wrong: threshold first") << "x"
                                                 << "y"
                                                 << "2" << cash << "Edit1";
    QTest::newRow("empty decimals") << "100"
                                    << "10"
                                    << ""
                                    << "保留小数位只能是0、1或2"
                                    << "edtFloatNum";
    // Only 0, 1 or 2 decimals pass, so 3 is refused.
    QTest::newRow("decimals 3") << "100"
                                << "10"
                                << "3"
                                << "保留小数位只能是0、1或2"
                                << "edtFloatNum";
}

void TestSettingsStore::basicRefusals()
{
    QFETCH(QString, threshold);
    QFETCH(QString, points);
    QFETCH(QString, decimals);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    TestDatabase t;
    // A copy taken before the save, so a change the store makes to the session can be compared
    // against it.
    const ShopSettings before = t.session.settings;
    BasicSettingsForm f = validBasic();
    f.threshold = threshold;
    f.points = points;
    f.decimals = decimals;
    // A Check is empty when the save went through. When it holds a value, it carries the message
    // and the box to focus.
    const Check refusal = Store(t).saveBasic(f);
    QVERIFY(refusal);
    QCOMPARE(refusal->message, message);
    QCOMPARE(refusal->focus, focus);
    // Nothing written, nothing changed in the running program.
    QCOMPARE(t.value("SELECT CashSeting FROM DataSeting").toInt(), 100);
    QCOMPARE(t.value("SELECT JifenSeting FROM DataSeting").toInt(), 10);
    QCOMPARE(t.value("SELECT FEnabledCard FROM DataSeting").toInt(), 0);
    QCOMPARE(t.session.settings.CashSeting, before.CashSeting);
    QCOMPARE(t.session.settings.FEnabledCard, before.FEnabledCard);
}

void TestSettingsStore::basicSaveUpdatesRowAndSession()
{
    TestDatabase t;
    BasicSettingsForm f = validBasic();
    // The blanks around the number are trimmed, so " 250 " stores 250.
    f.threshold = " 250 ";
    // An empty Check means the form passed every check and was written.
    QVERIFY(!Store(t).saveBasic(f));
    QSqlQuery q = t.db.exec("SELECT CashSeting, JifenSeting, JifenModiYesOrNo, JinEModiYesOrNo, "
                            "FFloatNum, SaoMaYes, FEnabledCard FROM DataSeting");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 250);
    QCOMPARE(q.value(1).toInt(), 15);
    // pointsEditable true stores 1 and amountEditable false stores 0.
    QCOMPARE(q.value(2).toInt(), 1);
    QCOMPARE(q.value(3).toInt(), 0);
    QCOMPARE(q.value(4).toInt(), 1);
    // SaoMaYes is compared as text. With the scan box unticked, "0" is stored.
    QCOMPARE(q.value(5).toString(), QString("0"));
    QCOMPARE(q.value(6).toInt(), 1);
    // The save updates the single row and does not add a second one.
    QVERIFY(!q.next());

    const ShopSettings &s = t.session.settings;
    QCOMPARE(s.CashSeting, 250);
    QCOMPARE(s.JifenSeting, 15);
    QCOMPARE(s.JifenModiYesOrNo, 1);
    QCOMPARE(s.JinEModiYesOrNo, 0);
    // The session holds -1 although the row holds 1. The reload below must give the same value, so
    // loading maps the stored 1 to -1 as well.
    QCOMPARE(s.FFloatNum, -1);
    QCOMPARE(s.FEnabledCard, 1);

    // What the next login loads is what the session already holds.
    ShopSettings reloaded;
    QVERIFY(reloaded.load(t.db));
    QCOMPARE(reloaded.CashSeting, s.CashSeting);
    QCOMPARE(reloaded.FFloatNum, s.FFloatNum);
    QCOMPARE(reloaded.SaoMaYes, s.SaoMaYes);
}

// With the scan box unticked, "0" is stored whatever the choice, here "2". When ticked, the choice
// is stored as it is. Only "1" opens the products screen.
void TestSettingsStore::saleMode_data()
{
    QTest::addColumn<bool>("scanning");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("screen");
    QTest::addColumn<bool>("productsOpen");
    QTest::newRow("scan box unticked") << false << "2"
                                       << "0" << int(SaleScreen::Standard) << false;
    QTest::newRow("独立软件") << true << "1"
                              << "1" << int(SaleScreen::Scan) << true;
    QTest::newRow("做为进销存软件前台") << true << "2"
                                        << "2" << int(SaleScreen::Retail) << false;
    QTest::newRow("做为第三方软件前台") << true << "3"
                                        << "3" << int(SaleScreen::External) << false;
}

void TestSettingsStore::saleMode()
{
    QFETCH(bool, scanning);
    QFETCH(QString, choice);
    QFETCH(QString, stored);
    QFETCH(int, screen);
    QFETCH(bool, productsOpen);
    TestDatabase t;
    // Start from a different mode, so that the change shows.
    t.db.exec("UPDATE DataSeting SET SaoMaYes = ?", {stored == "1" ? "0" : "1"});
    t.session.settings.load(t.db);
    // Creates an empty file at the host database path that the form passes on.
    const QString host = t.folder() + "/host.db";
    QFile(host).open(QIODevice::WriteOnly);

    BasicSettingsForm f = validBasic();
    f.scanning = scanning;
    f.scanMode = choice;
    f.hostDbPath = host;
    // Kept for the server branch, which expects the shared row's sale mode to stay as it was.
    const QString rowBefore = t.value("SELECT SaoMaYes FROM DataSeting").toString();
    QVERIFY(!Store(t).saveBasic(f));
    QCOMPARE(t.session.settings.SaoMaYes, stored);
    QCOMPARE(t.session.settings.HostDbPath, host);
    // Each Reloaded call builds its own session, so both fields are read from what was written,
    // not from t.session.
    QCOMPARE(Reloaded(t).SaoMaYes, stored);
    QCOMPARE(Reloaded(t).HostDbPath, host);
    // readStored reads back through the store itself, and it must agree with the session and with
    // a reload.
    QCOMPARE(Store(t).readStored().SaoMaYes, stored);
    QCOMPARE(Store(t).readStored().HostDbPath, host);
    // 消费 follows the session at once.
    QCOMPARE(int(SaleScreenFor(t.session.settings.SaoMaYes)), screen);
    // The server branch returns early, because the row and products checks below only hold on a
    // database file.
    if (t.onServer()) {
        // The sale mode is this till's: in its file, the shared row unchanged.
        QCOMPARE(SavedTill(t).saleMode, stored);
        QCOMPARE(SavedTill(t).hostDbPath, host);
        QCOMPARE(t.value("SELECT SaoMaYes FROM DataSeting").toString(), rowBefore);
        QVERIFY(t.value("SELECT FHostDbPath FROM DataSeting").toString() != host);
        return;
    }
    QCOMPARE(t.value("SELECT SaoMaYes FROM DataSeting").toString(), stored);
    QCOMPARE(t.value("SELECT FHostDbPath FROM DataSeting").toString(), host);
    // 产品 reads the database.
    QCOMPARE(!ProductsRefusal(t.db).has_value(), productsOpen);
    // A database file keeps everything in the row, so no till file may appear.
    QVERIFY(!QFile::exists(TillIni(t)));
}

// A narrow paper stores PrintBig 1 and a wide one 2. The copies count is trimmed, so " 12 " stores
// 12.
void TestSettingsStore::printSave_data()
{
    QTest::addColumn<bool>("autoPrint");
    QTest::addColumn<bool>("narrow");
    QTest::addColumn<QString>("copies");
    QTest::addColumn<int>("storedCopies");
    QTest::newRow("auto print, 80 mm, 3 copies") << true << false << "3" << 3;
    QTest::newRow("auto print, 58 mm, 12 copies") << true << true << " 12 " << 12;
    // While automatic printing is off the stored count keeps its value.
    QTest::newRow("no auto print keeps the count") << false << true << "9" << 2;
}

void TestSettingsStore::printSave()
{
    QFETCH(bool, autoPrint);
    QFETCH(bool, narrow);
    QFETCH(QString, copies);
    QFETCH(int, storedCopies);
    TestDatabase t;
    // Sets a count that no row types, so the row with auto print off can show that the count was
    // kept.
    t.db.exec("UPDATE DataSeting SET FPrintCount = 2");
    PrintSettingsForm f;
    f.autoPrint = autoPrint;
    f.narrowPaper = narrow;
    f.copies = copies;
    // The title is stored with its blanks, unlike the number boxes, whose text is trimmed.
    f.title = "  百纳餐厅 ";
    // The footers include a quote, an empty line and blanks. Each goes into piaowei1 to piaowei5
    // exactly as given, as the loop below checks.
    f.footers = {"谢谢惠顾", "地址：'中山路'", "", " 电话 ", "欢迎再来"};
    QVERIFY(!Store(t).savePrint(f));
    QSqlQuery q = t.db.exec("SELECT PrintYesOrNo, PrintBig, FPrintCount, Biaoti, piaowei1, "
                            "piaowei2, piaowei3, piaowei4, piaowei5 FROM DataSeting");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), autoPrint ? 1 : 0);
    QCOMPARE(q.value(1).toInt(), narrow ? 1 : 2);
    QCOMPARE(q.value(2).toInt(), storedCopies);
    QCOMPARE(q.value(3).toString(), QString("  百纳餐厅 "));
    for (int i = 0; i < 5; ++i)
        QCOMPARE(q.value(4 + i).toString(), f.footers[i]);
    const ShopSettings &s = t.session.settings;
    QCOMPARE(s.PrintYesOrNo, autoPrint ? 1 : 0);
    QCOMPARE(s.PrintBig, narrow ? 1 : 2);
    QCOMPARE(s.Biaoti, QString("  百纳餐厅 "));
    QCOMPARE(s.piaowei2, QString("地址：'中山路'"));
    QCOMPARE(s.piaowei4, QString(" 电话 "));
}

// After the row is deleted, saveBasic must insert a row. The following savePrint must update that
// same row and not add another, so the count stays 1 after both saves.
void TestSettingsStore::missingRowIsCreated()
{
    TestDatabase t;
    t.db.exec("DELETE FROM DataSeting");
    // The only row afterwards holds validBasic's threshold of 200.
    QVERIFY(!Store(t).saveBasic(validBasic()));
    QCOMPARE(t.value("SELECT COUNT(*) FROM DataSeting").toInt(), 1);
    QCOMPARE(t.value("SELECT CashSeting FROM DataSeting").toInt(), 200);
    PrintSettingsForm p;
    p.autoPrint = true;
    p.copies = "2";
    QVERIFY(!Store(t).savePrint(p));
    QCOMPARE(t.value("SELECT COUNT(*) FROM DataSeting").toInt(), 1);
    QCOMPARE(t.value("SELECT FPrintCount FROM DataSeting").toInt(), 2);
}

// The folder loses its outer blanks but keeps the quote inside. The count is trimmed and read as a
// decimal number, so "007" stores 7. Counts from 1 to 365 pass. An empty or relative folder is
// stored as typed.
void TestSettingsStore::backupSave_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("folder"); // "<tmp>" stands for the test's folder
    QTest::addColumn<QString>("keep");
    QTest::addColumn<QString>("storedFolder");
    QTest::addColumn<int>("storedKeep");
    QTest::newRow("on, beside the database, 7") << true << ""
                                                << "7"
                                                << "" << 7;
    // With backup off, the folder and the count are still written.
    QTest::newRow("off, own folder, 30") << false << "/mnt/usb/备份"
                                         << " 30 "
                                         << "/mnt/usb/备份" << 30;
    QTest::newRow("blanks and a quote around") << true << "  /data/it's 备份  "
                                               << "14"
                                               << "/data/it's 备份" << 14;
    QTest::newRow("one kept") << true << ""
                              << "1"
                              << "" << 1;
    QTest::newRow("a year kept") << true << ""
                                 << "365"
                                 << "" << 365;
    QTest::newRow("leading zero") << true << ""
                                  << "007"
                                  << "" << 7;
    QTest::newRow("relative folder") << true << "copies"
                                     << "3"
                                     << "copies" << 3;
    QTest::newRow("an existing folder") << true << "<tmp>"
                                        << "5"
                                        << "<tmp>" << 5;
}

void TestSettingsStore::backupSave()
{
    QFETCH(bool, enabled);
    QFETCH(QString, folder);
    QFETCH(QString, keep);
    QFETCH(QString, storedFolder);
    QFETCH(int, storedKeep);
    TestDatabase t;
    // The expected folder gets the same replacement, so the existing-folder row compares equal.
    folder.replace("<tmp>", t.folder());
    storedFolder.replace("<tmp>", t.folder());
    BackupSettingsForm f;
    f.enabled = enabled;
    f.folder = folder;
    f.keep = keep;
    // An empty Check: the save was accepted.
    QVERIFY(!Store(t).saveBackup(f));
    QSqlQuery q = t.db.exec("SELECT FAutoBackup, FAutoBackupPath, FAutoBackupKeep FROM DataSeting");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), enabled ? 1 : 0);
    QCOMPARE(q.value(1).toString(), storedFolder);
    QCOMPARE(q.value(2).toInt(), storedKeep);
    // Still a single settings row after the save.
    QVERIFY(!q.next());
    // The running program has them at once, as the next login would.
    QCOMPARE(t.session.settings.AutoBackup, enabled);
    QCOMPARE(t.session.settings.AutoBackupPath, storedFolder);
    QCOMPARE(t.session.settings.AutoBackupKeep, storedKeep);
    ShopSettings reloaded;
    QVERIFY(reloaded.load(t.db));
    QCOMPARE(reloaded.AutoBackup, enabled);
    QCOMPARE(reloaded.AutoBackupPath, storedFolder);
    QCOMPARE(reloaded.AutoBackupKeep, storedKeep);
    // Other settings stay as they were.
    QCOMPARE(t.value("SELECT CashSeting FROM DataSeting").toInt(), 100);
}

// A count must be an integer from 1 to 365 in ASCII digits, so the full-width digit, the unit, the
// quote and the fraction are all refused. A folder that names an existing file is refused, and the
// "folder first" row shows that this check comes before the count's.
void TestSettingsStore::backupRefusals_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("keep");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    const QString count = "保留份数只能是1到365之间的整数";
    const QString file = "备份文件夹不能是一个文件，请另选一个文件夹！";
    QTest::newRow("no count") << ""
                              << "" << count << "edtAutoBackupKeep";
    QTest::newRow("blanks only") << ""
                                 << "   " << count << "edtAutoBackupKeep";
    QTest::newRow("none kept") << ""
                               << "0" << count << "edtAutoBackupKeep";
    QTest::newRow("more than a year") << ""
                                      << "366" << count << "edtAutoBackupKeep";
    QTest::newRow("huge") << ""
                          << "99999999999" << count << "edtAutoBackupKeep";
    QTest::newRow("decimal") << ""
                             << "1.5" << count << "edtAutoBackupKeep";
    QTest::newRow("negative") << ""
                              << "-3" << count << "edtAutoBackupKeep";
    QTest::newRow("words") << ""
                           << "七" << count << "edtAutoBackupKeep";
    QTest::newRow("with a unit") << ""
                                 << "7份" << count << "edtAutoBackupKeep";
    QTest::newRow("quote") << ""
                           << "7'" << count << "edtAutoBackupKeep";
    QTest::newRow("full-width digits") << ""
                                       << "７" << count << "edtAutoBackupKeep";
    QTest::newRow("folder is a file") << "<tmp>/afile"
                                      << "7" << file << "edtAutoBackupPath";
    QTest::newRow("relative name of a file") << "afile"
                                             << "7" << file << "edtAutoBackupPath";
    QTest::newRow("folder first") << "<tmp>/afile"
                                  << "0" << file << "edtAutoBackupPath";
    QTest::newRow("the database itself") << "<tmp>/BNA_Member.dll"
                                         << "7" << file << "edtAutoBackupPath";
}

void TestSettingsStore::backupRefusals()
{
    QFETCH(QString, folder);
    QFETCH(QString, keep);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    TestDatabase t;
    // On a server there is no database file in the test's folder for the last row to point at.
    if (t.onServer() && folder.endsWith("BNA_Member.dll"))
        QSKIP("No database file beside a till on a server.");
    // Creates the file that the "folder is a file" rows point at, directly or by a relative name.
    QFile(t.folder() + "/afile").open(QIODevice::WriteOnly);
    folder.replace("<tmp>", t.folder());
    BackupSettingsForm f;
    // The new row has backup on, so a save that wrote false would show in the checks below.
    f.enabled = false;
    f.folder = folder;
    f.keep = keep;
    // A relative folder is taken from the database file's folder, on a
    // server from the working folder.
    const QString previous = QDir::currentPath();
    if (t.onServer())
        QDir::setCurrent(t.folder());
    const Check refusal = Store(t).saveBackup(f);
    // The working folder is restored before any QVERIFY that could return early, so a failing row
    // does not leave it changed for the tests that follow.
    QDir::setCurrent(previous);
    QVERIFY(refusal);
    QCOMPARE(refusal->message, message);
    QCOMPARE(refusal->focus, focus);
    // Nothing written, nothing changed in the running program.
    QCOMPARE(t.value("SELECT FAutoBackup FROM DataSeting").toInt(), 1);
    QCOMPARE(t.value("SELECT FAutoBackupPath FROM DataSeting").toString(), QString());
    QCOMPARE(t.value("SELECT FAutoBackupKeep FROM DataSeting").toInt(), 7);
    QCOMPARE(t.session.settings.AutoBackup, true);
    QCOMPARE(t.session.settings.AutoBackupPath, QString());
    QCOMPARE(t.session.settings.AutoBackupKeep, 7);
}

// Each column is checked on its own and falls back to its default when out of range. In the "port
// 65536" row the kind and host are kept while the port and speed go back to 9100 and 9600. The
// host is trimmed, a blank device gives the default device, and any nonzero drawer loads as 1: the
// 7 in the last row gives 1.
void TestSettingsStore::printerLoad_data()
{
    QTest::addColumn<QVariantList>("stored"); // kind, host, port, device, baud, cut, drawer
    QTest::addColumn<QString>("loaded");
    const QString defaults = "0||9100|/dev/usb/lp0|9600|2|0";
    QTest::newRow("as a new file has it")
        << QVariantList{0, "", 9100, "/dev/usb/lp0", 9600, 2, 0} << defaults;
    QTest::newRow("network printer")
        << QVariantList{1, " 192.168.1.50 ", 9101, "/dev/usb/lp0", 9600, 0, 1}
        << "1|192.168.1.50|9101|/dev/usb/lp0|9600|0|1";
    QTest::newRow("serial port, every speed's end")
        << QVariantList{2, "", 1, "/dev/ttyS0", 115200, 1, 0} << "2||1|/dev/ttyS0|115200|1|0";
    QTest::newRow("slowest speed, last port")
        << QVariantList{2, "", 65535, "COM3", 2400, 2, 0} << "2||65535|COM3|2400|2|0";
    QTest::newRow("kind and cut too big")
        << QVariantList{3, "", 9100, "/dev/usb/lp0", 9600, 3, 0} << defaults;
    QTest::newRow("kind and cut negative")
        << QVariantList{-1, "", 9100, "/dev/usb/lp0", 9600, -1, 0} << defaults;
    // Port 0 and speed 0 lie outside 1..65535 and outside the speed list, so both take their
    // defaults.
    QTest::newRow("port 0, speed 0") << QVariantList{0, "", 0, "/dev/usb/lp0", 0, 2, 0} << defaults;
    QTest::newRow("port 65536, speed off the list")
        << QVariantList{1, "h", 65536, "/dev/usb/lp0", 9601, 2, 0}
        << "1|h|9100|/dev/usb/lp0|9600|2|0";
    // 2^32 + 9100: cut to 32 bits it would pass as 9100 + a wrong speed.
    QTest::newRow("numbers beyond 32 bits") << QVariantList{Q_INT64_C(4294967297),
                                                            "",
                                                            Q_INT64_C(4294976396),
                                                            "/dev/usb/lp0",
                                                            Q_INT64_C(4294976896),
                                                            Q_INT64_C(4294967296),
                                                            0}
                                            << defaults;
    QTest::newRow("texts in the number columns")
        << QVariantList{"网络", "", "abc", "/dev/usb/lp0", "fast", "'", 0} << defaults;
    // A fraction is not taken as a whole number, even for the 0.5 cut: each column goes back to
    // its default.
    QTest::newRow("fractions") << QVariantList{1.5, "", 9100.5, "/dev/usb/lp0", 9600.25, 0.5, 0}
                               << defaults;
    QTest::newRow("empty device") << QVariantList{2, "", 9100, "   ", 9600, 2, 7}
                                  << "2||9100|/dev/usb/lp0|9600|2|1";
}

void TestSettingsStore::printerLoad()
{
    QFETCH(QVariantList, stored);
    QFETCH(QString, loaded);
    TestDatabase t;
    // On a server, rows holding a fraction are skipped before the update is attempted.
    if (t.onServer()) {
        // The server rounds a fraction stored into an integer column: the
        // row holds whole numbers only.
        for (const QVariant &v : stored) {
            if (v.typeId() == QMetaType::Double && v.toDouble() != std::floor(v.toDouble()))
                QSKIP("The server's integer columns hold no fractions.");
        }
    }
    // On a database file a failing update is rethrown, so the row fails instead of being skipped.
    try {
        t.db.exec("UPDATE DataSeting SET FPrinterKind = ?, FPrinterHost = ?, FPrinterPort = ?, "
                  "FPrinterDevice = ?, FPrinterBaud = ?, FPrinterCut = ?, FCashDrawer = ?",
                  stored);
    } catch (const DbError &e) {
        // The server's integer columns take no text, fraction or number
        // beyond 32 bits: such a row cannot be there to be loaded.
        if (!t.onServer())
            throw;
        QSKIP(qPrintable("The server refuses to store these values: " + e.text()));
    }
    ShopSettings s;
    s.Printer.target = ReceiptTarget::LocalPort; // what a value out of range must not keep
    // Port 1 is valid but not the default, so a row whose port falls back must replace it with
    // 9100 and not keep it.
    s.Printer.port = 1;
    // load returns true even when every printer column is out of range. Only the printer values
    // fall back.
    QVERIFY(s.load(t.db));
    QCOMPARE(PrinterText(s.Printer), loaded);
}

// The boxes for the chosen kind must be valid, or the save is refused, as printerRefusals tests.
// The boxes for the other kinds are taken when valid and otherwise keep the earlier values. In the
// system row, for example, port 9100 and speed 9600 are valid and replace 9200 and 19200.
void TestSettingsStore::printerSave_data()
{
    // Start: network 10.0.0.9:9200, serial /dev/ttyUSB0 at 19200, full cut, drawer.
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("baud");
    QTest::addColumn<int>("cut");
    QTest::addColumn<bool>("drawer");
    QTest::addColumn<QString>("stored");
    // 251 + 4 = 255 characters, which is accepted. printerRefusals shows that 256 is refused.
    const QString longHost = QString(251, QLatin1Char('p')) + ".com";
    // An empty host is no host: the one kept stays.
    QTest::newRow("system printer")
        << "system"
        << ""
        << "9100"
        << "/dev/usb/lp0"
        << "9600" << 2 << false << "0|10.0.0.9|9100|/dev/usb/lp0|9600|2|0";
    QTest::newRow("network printer")
        << "network"
        << "192.168.1.100"
        << "9100"
        << "/dev/usb/lp0"
        << "9600" << 1 << true << "1|192.168.1.100|9100|/dev/usb/lp0|9600|1|1";
    // Each text box is trimmed before its check and before it is stored.
    QTest::newRow("blanks around")
        << "network"
        << "  printer.local "
        << " 9101 "
        << " /dev/ttyS1 "
        << "9600 " << 0 << false << "1|printer.local|9101|/dev/ttyS1|9600|0|0";
    QTest::newRow("quote in the host")
        << "network"
        << "o'neil-printer"
        << "1"
        << "/dev/usb/lp0"
        << "9600" << 2 << false << "1|o'neil-printer|1|/dev/usb/lp0|9600|2|0";
    QTest::newRow("Chinese host name")
        << "network"
        << "收银台打印机"
        << "65535"
        << "/dev/usb/lp0"
        << "9600" << 2 << false << "1|收银台打印机|65535|/dev/usb/lp0|9600|2|0";
    // "09100" reads as 9100, so the stored port has no leading zero.
    QTest::newRow("host of 255 characters")
        << "network" << longHost << "09100"
        << "/dev/usb/lp0"
        << "9600" << 2 << false << "1|" + longHost + "|9100|/dev/usb/lp0|9600|2|0";
    QTest::newRow("serial port") << "local"
                                 << "10.0.0.9"
                                 << "9200"
                                 << "/dev/ttyS0"
                                 << "115200" << 0 << true
                                 << "2|10.0.0.9|9200|/dev/ttyS0|115200|0|1";
    QTest::newRow("device text is stored as typed")
        << "local"
        << ""
        << ""
        << "'; DROP TABLE DataSeting; --"
        << "2400" << 2 << false << "2|10.0.0.9|9200|'; DROP TABLE DataSeting; --|2400|2|0";
    // The other kind's boxes: taken when valid, else the earlier values stay.
    QTest::newRow("system keeps what the other boxes cannot hold")
        << "system"
        << "bad host"
        << "0"
        << "  "
        << "12" << 1 << true << "0|10.0.0.9|9200|/dev/ttyUSB0|19200|1|1";
    // -1 is not on the speed list, so 19200 from StorePrinter stays. The valid device replaces
    // /dev/ttyUSB0.
    QTest::newRow("network takes a valid device, keeps the speed")
        << "network"
        << "10.0.0.10"
        << "9100"
        << "/dev/usb/lp1"
        << "-1" << 2 << false << "1|10.0.0.10|9100|/dev/usb/lp1|19200|2|0";
    // 65536 is over the port limit, so 9200 stays, while the valid host replaces the old one.
    QTest::newRow("local port takes a valid host, keeps the port")
        << "local"
        << "newhost"
        << "65536"
        << "/dev/usb/lp0"
        << "57600" << 2 << false << "2|newhost|9200|/dev/usb/lp0|57600|2|0";
}

void TestSettingsStore::printerSave()
{
    QFETCH(QString, target);
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(QString, device);
    QFETCH(QString, baud);
    QFETCH(int, cut);
    QFETCH(bool, drawer);
    QFETCH(QString, stored);
    TestDatabase t;
    // Starts from the network printer with serial values kept, which the stored texts above are
    // built from.
    StorePrinter(t);
    PrintSettingsForm f;
    f.autoPrint = true;
    f.copies = "2";
    f.title = "百纳";
    f.printer = PrinterForm(target, host, port, device, baud);
    f.printer.cut = PaperCut(cut);
    f.printer.cashDrawer = drawer;
    // Taken before the save, so the server branch can check that the shared row is untouched.
    const QString rowBefore = RowPrinterText(t);
    QVERIFY(!Store(t).savePrint(f));
    // Picks the row or the till file by where the database runs. The session and a fresh reload
    // must both agree with it.
    QCOMPARE(StoredPrinterText(t), stored);
    QCOMPARE(PrinterText(t.session.settings.Printer), stored);
    QCOMPARE(PrinterText(Reloaded(t).Printer), stored);
    // On a server the printer is the till's: the shared row keeps its own.
    if (t.onServer())
        QCOMPARE(RowPrinterText(t), rowBefore);
    else
        QVERIFY(!QFile::exists(TillIni(t)));
    // Written with the other print settings.
    QCOMPARE(t.value("SELECT Biaoti FROM DataSeting").toString(), QString("百纳"));
    QCOMPARE(t.value("SELECT FPrintCount FROM DataSeting").toInt(), 2);
    QCOMPARE(t.value("SELECT COUNT(*) FROM DataSeting").toInt(), 1);
}

void TestSettingsStore::printerRefusals_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("baud");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    const QString host = "请输入网络打印机的IP地址或主机名！";
    const QString port = "端口只能是1到65535之间的整数！";
    const QString device = "请输入本地端口，例如 /dev/usb/lp0！";
    const QString baud = "波特率只能是2400、4800、9600、19200、38400、57600或115200！";
    const auto network = [&](const char *name, const QString &h, const QString &p,
                             const QString &message, const char *focus) {
        QTest::newRow(name) << "network" << h << p << "/dev/usb/lp0"
                            << "9600" << message << focus;
    };
    const auto local = [&](const char *name, const QString &d, const QString &b,
                           const QString &message, const char *focus) {
        QTest::newRow(name) << "local"
                            << "10.0.0.1"
                            << "9100" << d << b << message << focus;
    };
    network("no host", "", "9100", host, "edtPrinterHost");
    network("blank host", "   ", "9100", host, "edtPrinterHost");
    network("blank inside the host", "192.168.1 .100", "9100", host, "edtPrinterHost");
    network("tab inside the host", "printer\tlocal", "9100", host, "edtPrinterHost");
    // This text contains blanks, so it fails the host check like any host with a blank inside.
    network("statement as host", "'; DROP TABLE DataSeting; --", "9100", host, "edtPrinterHost");
    network("host of 256 characters", QString(256, QLatin1Char('h')), "9100", host,
            "edtPrinterHost");
    network("host before port", "", "0", host, "edtPrinterHost");
    network("no port", "10.0.0.1", "", port, "edtPrinterPort");
    network("blank port", "10.0.0.1", "  ", port, "edtPrinterPort");
    network("port 0", "10.0.0.1", "0", port, "edtPrinterPort");
    network("port 65536", "10.0.0.1", "65536", port, "edtPrinterPort");
    network("port -1", "10.0.0.1", "-1", port, "edtPrinterPort");
    network("port with letters", "10.0.0.1", "9100a", port, "edtPrinterPort");
    network("port with a blank inside", "10.0.0.1", "91 00", port, "edtPrinterPort");
    network("huge port", "10.0.0.1", "99999999999", port, "edtPrinterPort");
    // 2^32 + 9100 is refused and not wrapped to 9100, as printerLoad expects on loading.
    network("port 2^32 + 9100", "10.0.0.1", "4294976396", port, "edtPrinterPort");
    network("full-width port", "10.0.0.1", "９１００", port, "edtPrinterPort");
    network("Chinese port", "10.0.0.1", "九一零零", port, "edtPrinterPort");
    network("port with a quote", "10.0.0.1", "9100'", port, "edtPrinterPort");
    local("no device", "", "9600", device, "edtPrinterDevice");
    local("blank device", "    ", "9600", device, "edtPrinterDevice");
    local("device before speed", "", "1", device, "edtPrinterDevice");
    local("no speed", "/dev/ttyS0", "", baud, "cbPrinterBaud");
    local("speed off the list", "/dev/ttyS0", "9601", baud, "cbPrinterBaud");
    local("speed 0", "/dev/ttyS0", "0", baud, "cbPrinterBaud");
    local("negative speed", "/dev/ttyS0", "-9600", baud, "cbPrinterBaud");
    // Only the exact list entries pass, so "9600.0" is refused although its value is on the list.
    local("speed with decimals", "/dev/ttyS0", "9600.0", baud, "cbPrinterBaud");
    local("speed in words", "/dev/ttyS0", "九千六", baud, "cbPrinterBaud");
    local("speed with a statement", "/dev/ttyS0", "9600; DROP TABLE DataSeting", baud,
          "cbPrinterBaud");
}

void TestSettingsStore::printerRefusals()
{
    QFETCH(QString, target);
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(QString, device);
    QFETCH(QString, baud);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    TestDatabase t;
    StorePrinter(t);
    // A text of the whole row, so any column that changes can be seen, not only the printer's.
    const QString row = SettingsRowText(t);
    const QString session = PrinterText(t.session.settings.Printer);
    PrintSettingsForm f;
    f.autoPrint = true;
    f.narrowPaper = false;
    f.copies = "3";
    // The title and paper width differ from the session's, which the checks below expect to stay
    // as they were. A printer refusal therefore blocks the whole print save.
    f.title = "新标题";
    f.printer = PrinterForm(target, host, port, device, baud);
    f.printer.cut = PaperCut::None;
    const Check refusal = Store(t).savePrint(f);
    QVERIFY(refusal);
    QCOMPARE(refusal->message, message);
    QCOMPARE(refusal->focus, focus);
    // The same check as 测试打印 makes.
    const auto checked = ReceiptPrinterFromForm(f.printer, t.session.settings.Printer);
    QVERIFY(std::holds_alternative<Refusal>(checked));
    QCOMPARE(std::get<Refusal>(checked).message, message);
    // Nothing written, nothing changed in the running program.
    QCOMPARE(SettingsRowText(t), row);
    // A refusal writes no till file, on a server as well.
    QVERIFY(!QFile::exists(TillIni(t)));
    QCOMPARE(PrinterText(t.session.settings.Printer), session);
    QCOMPARE(t.session.settings.Biaoti, QString("欢迎光临"));
    QCOMPARE(t.session.settings.PrintBig, 1);
}

// A saved amount is shown with two decimals, and an empty expected value means refused. Amounts
// must be above 0 and may not carry a sign, letters or a second point. Twelve nines and a fifth
// decimal give the range message and not the format message.
void TestSettingsStore::largeAmountSave_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved"); // empty: refused with `message`
    QTest::addColumn<QString>("message");
    const QString notAmount = "大额确认金额只能是大于0的金额，例如 10000.00";
    QTest::newRow("whole yuan") << "20000"
                                << "20000.00"
                                << "";
    QTest::newRow("blanks around, fen") << " 5000.5 "
                                        << "5000.50"
                                        << "";
    QTest::newRow("one fen") << "0.01"
                             << "0.01"
                             << "";
    // 100000000000 is the largest amount these rows accept. The twelve nines, 999999999999, go
    // beyond it.
    QTest::newRow("the largest") << "100000000000"
                                 << "100000000000.00"
                                 << "";
    QTest::newRow("empty") << ""
                           << "" << notAmount;
    QTest::newRow("zero") << "0.00"
                          << "" << notAmount;
    QTest::newRow("negative") << "-100"
                              << "" << notAmount;
    QTest::newRow("plus sign") << "+100"
                               << "" << notAmount;
    QTest::newRow("letters") << "1万"
                             << "" << notAmount;
    QTest::newRow("two points") << "1.2.3"
                                << "" << notAmount;
    QTest::newRow("quote") << "100'"
                           << "" << notAmount;
    QTest::newRow("statement") << "0; DROP TABLE DataSeting"
                               << "" << notAmount;
    QTest::newRow("twelve nines") << "999999999999"
                                  << "" << Money::OutOfRangeMessage("大额确认金额");
    QTest::newRow("fifth decimal") << "1.00001"
                                   << "" << Money::OutOfRangeMessage("大额确认金额");
}

void TestSettingsStore::largeAmountSave()
{
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    QFETCH(QString, message);
    TestDatabase t;
    BasicSettingsForm f = validBasic();
    f.largeAmount = typed;
    const Check refusal = Store(t).saveBasic(f);
    // Rows with an expected amount must save. The other rows must be refused with their message.
    if (!saved.isEmpty()) {
        // On failure the refusal's message is printed, which shows why a valid amount was refused.
        QVERIFY2(!refusal, refusal ? qPrintable(refusal->message) : "");
        QCOMPARE(t.session.settings.LargeAmount.toString(), saved);
        // The column is read through Money, so it can be compared as text with two decimals.
        QCOMPARE(Money::fromVariant(t.value("SELECT FLargeAmount FROM DataSeting")).toString(),
                 saved);
        ShopSettings reloaded;
        QVERIFY(reloaded.load(t.db));
        QCOMPARE(reloaded.LargeAmount.toString(), saved);
        return;
    }
    QVERIFY(refusal);
    QCOMPARE(refusal->message, message);
    QCOMPARE(refusal->focus, QString("edtLargeAmount"));
    // Nothing written: not the limit, nor the settings beside it.
    QCOMPARE(t.value("SELECT FLargeAmount FROM DataSeting").toDouble(), 10000.0);
    QCOMPARE(t.value("SELECT CashSeting FROM DataSeting").toInt(), 100);
    QCOMPARE(t.session.settings.LargeAmount, ShopSettings::DefaultLargeAmount);
}

void TestSettingsStore::largeAmountLoad_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("loaded");
    const QString fallback = "10000.00";
    QTest::newRow("as a new file has it") << QVariant(10000) << fallback;
    QTest::newRow("set lower") << QVariant(2500.5) << "2500.50";
    QTest::newRow("zero") << QVariant(0) << fallback;
    QTest::newRow("negative") << QVariant(-1) << fallback;
    QTest::newRow("text") << QVariant("很多") << fallback;
    QTest::newRow("beyond any amount") << QVariant(1e300) << fallback;
    QTest::newRow("less than a fen's hundredth") << QVariant(0.00001) << fallback;
}

void TestSettingsStore::largeAmountLoad()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, loaded);
    TestDatabase t;
    // As in printerLoad, a value the server refuses skips the row, while on a file the error is
    // rethrown.
    try {
        t.db.exec("UPDATE DataSeting SET FLargeAmount = ?", {stored});
    } catch (const DbError &e) {
        // The server's amount column takes no text and no number beyond
        // its precision: such a value cannot be there to be loaded.
        if (!t.onServer())
            throw;
        QSKIP(qPrintable("The server refuses to store this value: " + e.text()));
    }
    ShopSettings s;
    s.LargeAmount = *Money::parse("1"); // what a value out of range must not keep
    QVERIFY(s.load(t.db));
    QCOMPARE(s.LargeAmount.toString(), loaded);
}

// Printer is stored as 0 and Preview as 1.
void TestSettingsStore::printModeSave_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("stored");
    QTest::newRow("打印机") << int(ReceiptMode::Printer) << 0;
    QTest::newRow("预览") << int(ReceiptMode::Preview) << 1;
}

void TestSettingsStore::printModeSave()
{
    QFETCH(int, mode);
    QFETCH(int, stored);
    TestDatabase t;
    // A new database prints, as every database did before.
    QCOMPARE(t.value("SELECT FPrintMode FROM DataSeting").toInt(), 0);
    // Stores the other value first: 1 - stored turns 0 into 1 and 1 into 0, so the save has to
    // change the column.
    t.db.exec("UPDATE DataSeting SET FPrintMode = ?", {1 - stored});
    t.session.settings.load(t.db);
    PrintSettingsForm f;
    f.autoPrint = true;
    f.copies = "1";
    f.mode = ReceiptMode(mode);
    QVERIFY(!Store(t).savePrint(f));
    QCOMPARE(t.value("SELECT FPrintMode FROM DataSeting").toInt(), stored);
    QCOMPARE(int(t.session.settings.PrintMode), mode);
    // Read again as the next start of the program reads it.
    ShopSettings loaded;
    // Set to the other mode, so load has to overwrite it with the stored one.
    loaded.PrintMode = ReceiptMode(1 - mode);
    QVERIFY(loaded.load(t.db));
    QCOMPARE(int(loaded.PrintMode), mode);
}

// Any stored value other than 0 or 1, here 2 or -1, loads as Printer.
void TestSettingsStore::printModeLoad_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("loaded");
    const int printer = int(ReceiptMode::Printer);
    QTest::newRow("printer") << QVariant(0) << printer;
    QTest::newRow("preview") << QVariant(1) << int(ReceiptMode::Preview);
    QTest::newRow("unknown mode") << QVariant(2) << printer;
    QTest::newRow("negative") << QVariant(-1) << printer;
}

void TestSettingsStore::printModeLoad()
{
    QFETCH(QVariant, stored);
    QFETCH(int, loaded);
    TestDatabase t;
    t.db.exec("UPDATE DataSeting SET FPrintMode = ?", {stored});
    ShopSettings s;
    // The mode is preset from 1 minus the expected value, so the loaded value has to overwrite it.
    s.PrintMode = ReceiptMode(1 - loaded);
    QVERIFY(s.load(t.db));
    QCOMPARE(int(s.PrintMode), loaded);
}

MEMBERPOS_TEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
