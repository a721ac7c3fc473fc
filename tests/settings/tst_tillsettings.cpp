// The till's settings file memberpos.ini: which database it names
// ([database]) and the settings that belong to one till ([till]).

#include "context/Session.h"
#include "data/Database.h"
#include "settings/SettingsStore.h"
#include "settings/TillSettings.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// Writes `text` as the file `path`.
void WriteText(const QString &path, const QByteArray &text)
{
    // Truncate makes a rerun replace an older file completely, and the QFile closes and flushes
    // when it leaves scope, so the whole text is on disk before the caller reads the path.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// Flattens all seven printer fields, in a fixed order, into one '|' text so that one QCOMPARE
// checks them together and a failure prints every field. The expected texts in the data rows
// encode the network target as 1, the port target as 2, a full cut as 1 and a partial cut as 2.
QString PrinterText(const ReceiptPrinterSettings &p)
{
    return QStringList{QString::number(int(p.target)),
                       p.host,
                       QString::number(p.port),
                       p.device,
                       QString::number(p.baud),
                       QString::number(int(p.cut)),
                       QString::number(p.cashDrawer ? 1 : 0)}
        .join(QLatin1Char('|'));
}

// The settings row's receipt printer: a network printer with a drawer.
ReceiptPrinterSettings RowPrinter()
{
    // Sets every field, and the values match what StoreRowPrinter writes to DataSeting. A [till]
    // key that overrides just one field therefore shows up as exactly one changed position in
    // PrinterText.
    ReceiptPrinterSettings p;
    p.target = ReceiptTarget::Network;
    p.host = QStringLiteral("10.0.0.9");
    p.port = 9200;
    p.device = QStringLiteral("/dev/ttyUSB0");
    p.baud = 19200;
    p.cut = PaperCut::Full;
    p.cashDrawer = true;
    return p;
}

// Puts RowPrinter's printer and sale mode "1" into the shared settings row. FPrinterKind 1 and
// FPrinterCut 1 correspond to the network target and the full cut.
void StoreRowPrinter(TestDatabase &t)
{
    t.db.exec("UPDATE DataSeting SET FPrinterKind = 1, FPrinterHost = '10.0.0.9', "
              "FPrinterPort = 9200, FPrinterDevice = '/dev/ttyUSB0', FPrinterBaud = 19200, "
              "FPrinterCut = 1, FCashDrawer = 1, SaoMaYes = '1'");
    // Reloads the test session from the row; without this, t.session.settings would keep the
    // values read before the UPDATE.
    t.session.settings.load(t.db);
}

} // namespace

// Each private slot is one test; a slot ending in _data supplies the rows for the slot of the same
// name without that suffix.
class TestTillSettings : public QObject
{
    Q_OBJECT
private slots:
    void targetFromIni_data();
    void targetFromIni();
    void targetRefusals_data();
    void targetRefusals();
    void hostileValuesRoundTrip_data();
    void hostileValuesRoundTrip();
    void readTakesEachKeyOrTheFallback_data();
    void readTakesEachKeyOrTheFallback();
    void writeKeepsTheDatabaseSection();
    void startUpTakesTheTillsValuesOnlyOnAServer();
    void savingGoesToTheTillOnlyOnAServer();
    void unwritableTillFileChangesNothing();
};

void TestTillSettings::targetFromIni_data()
{
    QTest::addColumn<QByteArray>("ini"); // empty: no file at all
    QTest::addColumn<bool>("server");
    QTest::addColumn<QString>("file");     // the file, relative to the folder ("=" the default)
    QTest::addColumn<QStringList>("keys"); // key=value the server's string holds

    // The "=" rows are the cases that fall back to the default database file: no file, no
    // [database], an empty [database], or sqlite without a file.
    QTest::newRow("no file") << QByteArray() << false << "=" << QStringList();
    QTest::newRow("no [database] section")
        << QByteArray("[till]\nprinter=network\n") << false << "=" << QStringList();
    QTest::newRow("empty [database] section")
        << QByteArray("[database]\n\n[till]\nstore=3\n") << false << "=" << QStringList();
    // An absolute sqlite path is expected back exactly as written, not joined to the temporary
    // folder.
    QTest::newRow("sqlite, its own file")
        << QByteArray("[database]\ndriver=sqlite\nfile=/srv/shop/BNA_Member.dll\n") << false
        << "/srv/shop/BNA_Member.dll" << QStringList();
    // "SQLite" here and "Postgres" below show that the driver name is accepted regardless of case
    // and that more than one spelling is understood.
    QTest::newRow("sqlite without a file")
        << QByteArray("[database]\ndriver=SQLite\n") << false << "=" << QStringList();
    QTest::newRow("postgresql with keys")
        << QByteArray("[database]\ndriver=postgresql\nhost=192.168.1.10\nport=5433\n"
                      "dbname=memberpos\nuser=till1\npassword=secret\n")
        << true << QString()
        << QStringList{"host=192.168.1.10", "port=5433", "dbname=memberpos", "user=till1",
                       "password=secret"};
    // Keys absent from the ini are listed with empty values, so ConnInfoValue must return an empty
    // string for them.
    QTest::newRow("postgres, only a database")
        << QByteArray("[database]\ndriver=Postgres\ndbname=shop\n") << true << QString()
        << QStringList{"dbname=shop", "host=", "port=", "user=", "password="};
    // When conninfo is present, the separate host and dbname keys must not leak into the result;
    // "ignored" must not appear as either value.
    QTest::newRow("conninfo wins over the keys")
        << QByteArray("[database]\ndriver=postgresql\nhost=ignored\ndbname=ignored\n"
                      "conninfo=\"host=db.shop port=6543 dbname=chain user=pos sslmode=require\"\n")
        << true << QString()
        << QStringList{"host=db.shop", "port=6543", "dbname=chain", "user=pos", "sslmode=require"};
    // The README's example: a value with ; and , in double quotes, a
    // backslash doubled.
    QTest::newRow("quoted password as typed")
        << QByteArray("[database]\ndriver=postgresql\nhost=192.168.1.10\ndbname=memberpos\n"
                      "password=\"s3cret; with, specials\\\\x\"\n")
        << true << QString()
        << QStringList{"host=192.168.1.10", "dbname=memberpos",
                       "password=s3cret; with, specials\\x"};
    // An unquoted conninfo still splits at blanks into its two pairs.
    QTest::newRow("conninfo as typed, unquoted")
        << QByteArray("[database]\ndriver=postgresql\nconninfo=host=/run/postgresql dbname=shop\n")
        << true << QString() << QStringList{"host=/run/postgresql", "dbname=shop"};
}

void TestTillSettings::targetFromIni()
{
    QFETCH(QByteArray, ini);
    QFETCH(bool, server);
    QFETCH(QString, file);
    QFETCH(QStringList, keys);
    QTemporaryDir dir;
    const QString path = dir.filePath("memberpos.ini");
    const QString fallback = dir.filePath("BNA_Member.dll");
    // An empty ini column writes no file at all, so the reader has to cope with a missing path.
    if (!ini.isEmpty())
        WriteText(path, ini);
    const DatabaseTarget target = DatabaseTargetFromIni(path, fallback);
    QCOMPARE(target.isServer(), server);
    if (!server) {
        // The "=" marker stands for the fallback path built above, which changes with each
        // temporary folder.
        QCOMPARE(target.file, file == "=" ? fallback : file);
        QVERIFY(target.connInfo.isEmpty());
        return;
    }
    QVERIFY(target.file.isEmpty());
    // section(0,0) takes the text before the first '=', and section('=', 1) takes everything after
    // it. A value that itself contains '=' therefore stays whole, and "host=" yields the key host
    // with an empty value.
    for (const QString &pair : keys) {
        const QString key = pair.section('=', 0, 0);
        QCOMPARE(ConnInfoValue(target.connInfo, key), pair.section('=', 1));
    }
    // The display name ends in "/" plus the dbname; for "postgres, only a database" that is
    // "/shop".
    QVERIFY(target.displayName().endsWith('/' + ConnInfoValue(target.connInfo, "dbname")));
}

void TestTillSettings::targetRefusals_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("says");
    // Each refusal row gives a fragment that must appear in the error text, not the whole message.
    QTest::newRow("unknown driver")
        << QByteArray("[database]\ndriver=mysql\ndbname=shop\n") << "数据库类型“mysql”无法识别";
    QTest::newRow("odbc") << QByteArray("[database]\ndriver=odbc\n") << "无法识别";
    QTest::newRow("no database name")
        << QByteArray("[database]\ndriver=postgresql\nhost=192.168.1.10\nuser=till1\n") << "dbname";
    QTest::newRow("blank database name")
        << QByteArray("[database]\ndriver=postgresql\nhost=h\ndbname=\"   \"\n") << "dbname";
    QTest::newRow("conninfo without a database")
        << QByteArray("[database]\ndriver=postgresql\nconninfo=\"host=h user=u\"\n") << "dbname";
}

void TestTillSettings::targetRefusals()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, says);
    QTemporaryDir dir;
    const QString path = dir.filePath("memberpos.ini");
    WriteText(path, ini);
    // Any accepted ini fails the row through QFAIL, showing what was built. A refusal must arrive
    // as a DbError whose text contains both the row's fragment and the ini's path.
    try {
        const DatabaseTarget target = DatabaseTargetFromIni(path, dir.filePath("BNA_Member.dll"));
        QFAIL(qPrintable("accepted: " + target.connInfo + target.file));
    } catch (const DbError &e) {
        QVERIFY2(e.text().contains(says), qPrintable(e.text()));
        QVERIFY2(e.text().contains(path), qPrintable(e.text()));
    }
}

// Every row carries characters that could break either the ini format or the conninfo syntax:
// quotes, blanks, backslashes, embedded key=value pairs, ; , # and brackets, and non-Latin text.
void TestTillSettings::hostileValuesRoundTrip_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("dbname");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::newRow("plain") << "db"
                           << "shop"
                           << "pos"
                           << "pw";
    QTest::newRow("quotes") << "db"
                            << "shop's"
                            << "o'neil"
                            << "it's \"x\"";
    QTest::newRow("blanks") << "my host"
                            << " shop two "
                            << "till one"
                            << "  a b  ";
    QTest::newRow("backslashes") << "db"
                                 << "c:\\shop"
                                 << "dom\\pos"
                                 << "\\\\x\\'y\\";
    QTest::newRow("equals and keys inside") << "db"
                                            << "shop dbname=other"
                                            << "u password=evil"
                                            << "p=q host=evil";
    QTest::newRow("ini specials") << "db"
                                  << "shop;1,2"
                                  << "u#1"
                                  << "p;w,d=[x]";
    QTest::newRow("chinese") << "收银服务器"
                             << "百纳"
                             << "收银员"
                             << "密码 一";
}

// The values of [database] written by the settings file's own writer come
// back exactly from the server's string: ConnInfoOf quotes them and
// ConnInfoValue reads them back, blanks, quotes and backslashes kept.
void TestTillSettings::hostileValuesRoundTrip()
{
    QFETCH(QString, host);
    QFETCH(QString, dbname);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QTemporaryDir dir;
    const QString path = dir.filePath("memberpos.ini");
    {
        QSettings ini(path, QSettings::IniFormat);
        ini.beginGroup("database");
        ini.setValue("driver", "postgresql");
        ini.setValue("host", host);
        ini.setValue("port", 5432);
        ini.setValue("dbname", dbname);
        ini.setValue("user", user);
        ini.setValue("password", password);
    }
    const DatabaseTarget target = DatabaseTargetFromIni(path, dir.filePath("BNA_Member.dll"));
    QVERIFY(target.isServer());
    // Names are trimmed by the reader; the password is taken as typed.
    QCOMPARE(ConnInfoValue(target.connInfo, "host"), host.trimmed());
    QCOMPARE(ConnInfoValue(target.connInfo, "port"), QString("5432"));
    QCOMPARE(ConnInfoValue(target.connInfo, "dbname"), dbname.trimmed());
    QCOMPARE(ConnInfoValue(target.connInfo, "user"), user.trimmed());
    QCOMPARE(ConnInfoValue(target.connInfo, "password"), password);
    // No value makes a key of its own.
    QCOMPARE(target.connInfo.count(QStringLiteral("dbname=")), 1 + int(dbname.count("dbname=")));
    QCOMPARE(target.displayName(), host.trimmed() + '/' + dbname.trimmed());
    // The same string made directly.
    const QString direct = ConnInfoOf(host, 6000, dbname, user, password);
    QCOMPARE(ConnInfoValue(direct, "dbname"), dbname);
    QCOMPARE(ConnInfoValue(direct, "password"), password);
    QCOMPARE(ConnInfoValue(direct, "port"), QString("6000"));
    QCOMPARE(ConnInfoValue(direct, "sslmode"), QString());
}

void TestTillSettings::readTakesEachKeyOrTheFallback_data()
{
    QTest::addColumn<QByteArray>("till");
    QTest::addColumn<QString>("printer");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("store");
    const QString row = PrinterText(RowPrinter());
    // Without a [till] section every printer field and the sale mode come from the fallback row,
    // and the store is 0.
    QTest::newRow("no [till]") << QByteArray() << row << "1" << 0;
    QTest::newRow("whole printer by name")
        << QByteArray("printer=port\nprinter_host=\nprinter_port=9100\n"
                      "printer_device=/dev/usb/lp1\nprinter_baud=115200\nprinter_cut=partial\n"
                      "cash_drawer=false\nsale_mode=2\nstore=4\n")
        << "2||9100|/dev/usb/lp1|115200|2|0"
        << "2" << 4;
    // A single key changes a single field; here only the host position in the printer text differs
    // from the row's.
    QTest::newRow("only the host")
        << QByteArray("printer_host=10.1.1.1\n") << "1|10.1.1.1|9200|/dev/ttyUSB0|19200|1|1"
        << "1" << 0;
    QTest::newRow("numbers for kind and cut")
        << QByteArray("printer=0\nprinter_cut=0\ncash_drawer=0\n")
        << "0|10.0.0.9|9200|/dev/ttyUSB0|19200|0|0"
        << "1" << 0;
    // Each bad value is refused on its own and leaves the row's field: port 70000, baud 1200, cut
    // "half", drawer "maybe", sale mode 7, a negative store and a blank device.
    QTest::newRow("out of range keeps the row's")
        << QByteArray("printer=usb\nprinter_port=70000\nprinter_baud=1200\nprinter_cut=half\n"
                      "cash_drawer=maybe\nsale_mode=7\nstore=-2\nprinter_device=\"  \"\n")
        << row << "1" << 0;
    QTest::newRow("texts") << QByteArray("printer_port=abc\nsale_mode=x\nstore=first\n") << row
                           << "1" << 0;
}

void TestTillSettings::readTakesEachKeyOrTheFallback()
{
    QFETCH(QByteArray, till);
    QFETCH(QString, printer);
    QFETCH(QString, mode);
    QFETCH(int, store);
    QTemporaryDir dir;
    const QString path = dir.filePath("memberpos.ini");
    // A [database] section comes first, as in a real till file. An empty till column adds no
    // [till] header at all.
    WriteText(path, "[database]\ndriver=postgresql\ndbname=shop\n\n" +
                        (till.isEmpty() ? QByteArray() : "[till]\n" + till));
    TillSettings row;
    row.printer = RowPrinter();
    row.saleMode = "1";
    // [till] never sets hostDbPath in these rows, so the fallback's value must pass through Read
    // untouched in every case.
    row.hostDbPath = "/srv/host.db";
    const TillSettings read = TillSettings::Read(path, row);
    QCOMPARE(PrinterText(read.printer), printer);
    QCOMPARE(read.saleMode, mode);
    QCOMPARE(read.storeId, store);
    QCOMPARE(read.hostDbPath, QString("/srv/host.db"));
}

void TestTillSettings::writeKeepsTheDatabaseSection()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("memberpos.ini");
    {
        QSettings ini(path, QSettings::IniFormat);
        ini.setValue("database/driver", "postgresql");
        // The conninfo uses single quotes with backslash escapes. The C++ literal "a\\\\b" is two
        // backslashes in the file and reads back as one.
        ini.setValue("database/conninfo",
                     "host='db one' dbname='shop\\'s' user=pos password='a\\\\b, c;d'");
    }
    // Captured before any [till] write, so the check below proves that the three writers leave
    // [database] exactly as it was.
    const DatabaseTarget before = DatabaseTargetFromIni(path, dir.filePath("BNA_Member.dll"));
    ReceiptPrinterSettings p;
    p.target = ReceiptTarget::LocalPort;
    p.device = "/dev/usb/lp0";
    p.baud = 38400;
    p.cut = PaperCut::None;
    p.cashDrawer = true;
    QString why;
    // WritePrinter reports a failure reason through its optional out-parameter, which the message
    // shows if the write is refused.
    QVERIFY2(TillSettings::WritePrinter(path, p, &why), qPrintable(why));
    QVERIFY(TillSettings::WriteSaleMode(path, "3", "/srv/其他 软件.db"));
    QVERIFY(TillSettings::WriteStore(path, 12));
    const DatabaseTarget after = DatabaseTargetFromIni(path, dir.filePath("BNA_Member.dll"));
    QCOMPARE(after.connInfo, before.connInfo);
    QCOMPARE(ConnInfoValue(after.connInfo, "password"), QString("a\\b, c;d"));
    QCOMPARE(ConnInfoValue(after.connInfo, "dbname"), QString("shop's"));
    const TillSettings read = TillSettings::Read(path, TillSettings());
    QCOMPARE(PrinterText(read.printer), PrinterText(p));
    QCOMPARE(read.saleMode, QString("3"));
    QCOMPARE(read.hostDbPath, QString("/srv/其他 软件.db"));
    QCOMPARE(read.storeId, 12);
    // A second printer replaces the first one's keys.
    p.target = ReceiptTarget::System;
    p.cashDrawer = false;
    QVERIFY(TillSettings::WritePrinter(path, p));
    QCOMPARE(PrinterText(TillSettings::Read(path, TillSettings()).printer), PrinterText(p));
    QCOMPARE(TillSettings::Read(path, TillSettings()).storeId, 12);
}

void TestTillSettings::startUpTakesTheTillsValuesOnlyOnAServer()
{
    TestDatabase t;
    StoreRowPrinter(t);
    const QString path = t.folder() + "/memberpos.ini";
    // This file has only a [till] section. It changes the target to the port, the device, the
    // drawer, the sale mode and the store, and leaves the host, port, baud and cut to the row.
    WriteText(path, "[till]\nprinter=port\nprinter_device=/dev/usb/lp3\ncash_drawer=false\n"
                    "sale_mode=2\nstore=5\n");
    Session session;
    // The row is loaded first and LoadTillSettings overlays the file afterwards, so any field the
    // file omits keeps the row's value.
    QVERIFY(session.settings.load(t.db));
    LoadTillSettings(t.db, session, path);
    if (t.onServer()) {
        // On a server, the printer text differs from the row's only in the target (2), the device
        // and the drawer (0).
        QCOMPARE(PrinterText(session.settings.Printer), "2|10.0.0.9|9200|/dev/usb/lp3|19200|1|0");
        QCOMPARE(session.settings.SaoMaYes, QString("2"));
        QCOMPARE(session.till.storeId, 5);
    } else {
        // One till on a file: the settings row, as ever.
        QCOMPARE(PrinterText(session.settings.Printer), PrinterText(RowPrinter()));
        QCOMPARE(session.settings.SaoMaYes, QString("1"));
        QCOMPARE(session.till.storeId, 0);
    }
    // The shop's settings are the row's on both.
    QCOMPARE(session.settings.Biaoti, t.session.settings.Biaoti);
    QCOMPARE(session.settings.CashSeting, t.session.settings.CashSeting);
}

void TestTillSettings::savingGoesToTheTillOnlyOnAServer()
{
    TestDatabase t;
    StoreRowPrinter(t);
    const QString path = t.folder() + "/memberpos.ini";
    PrintSettingsForm f;
    f.copies = "1";
    f.title = "本店";
    f.printer.target = ReceiptTarget::System;
    f.printer.cashDrawer = false;
    // savePrint returns a Check that is empty on success, hence the negation here; the session
    // takes the new target in both modes.
    QVERIFY(!SettingsStore(t.db, t.session.settings, path).savePrint(f));
    QCOMPARE(t.session.settings.Printer.target, ReceiptTarget::System);
    // The shop's receipt title is shared on both.
    QCOMPARE(t.value("SELECT Biaoti FROM DataSeting").toString(), QString("本店"));
    // On a server the row keeps its network kind (1) and the change goes to the till's ini; on a
    // file the row itself takes the new kind (0) and no ini is created.
    const int rowKind = t.value("SELECT FPrinterKind FROM DataSeting").toInt();
    if (t.onServer()) {
        QCOMPARE(rowKind, 1);
        QCOMPARE(TillSettings::Read(path, TillSettings()).printer.target, ReceiptTarget::System);
        // Another till starting on the same database keeps the row's printer.
        Session other;
        QVERIFY(other.settings.load(t.db));
        LoadTillSettings(t.db, other, t.folder() + "/other-till.ini");
        QCOMPARE(PrinterText(other.settings.Printer), PrinterText(RowPrinter()));
    } else {
        QCOMPARE(rowKind, 0);
        QVERIFY(!QFile::exists(path));
    }
}

void TestTillSettings::unwritableTillFileChangesNothing()
{
    TestDatabase t;
    if (!t.onServer())
        QSKIP("Only a till on a server writes its settings file.");
    StoreRowPrinter(t);
    // A folder where the file should be: it cannot be written.
    const QString path = t.folder() + "/memberpos.ini";
    // Creating memberpos.ini as a folder with a child entry means it cannot be opened as a file,
    // which forces the write to fail.
    QVERIFY(QDir().mkpath(path + "/x"));
    PrintSettingsForm f;
    f.copies = "1";
    f.title = "新标题";
    f.printer.target = ReceiptTarget::System;
    // The non-empty Check must name memberpos.ini. After the failed write, neither the row's title
    // nor the session's printer may have changed.
    const Check refusal = SettingsStore(t.db, t.session.settings, path).savePrint(f);
    QVERIFY(refusal);
    QVERIFY2(refusal->message.contains("memberpos.ini"), qPrintable(refusal->message));
    QVERIFY(t.value("SELECT Biaoti FROM DataSeting").toString() != "新标题");
    QCOMPARE(PrinterText(t.session.settings.Printer), PrinterText(RowPrinter()));
}

MEMBERPOS_TEST_GUILESS_MAIN(TestTillSettings)
#include "tst_tillsettings.moc"
