// The start of a till whose memberpos.ini names the database: a server that
// cannot be reached ends the program with the reason and never opens the
// file beside it; a settings file without [database] changes nothing.

#include "app/TLoginForm.h"
#include "app/TMain.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

namespace
{

// QVERIFY in a void helper returns only from this helper on failure; the test that called it goes
// on to its own checks.
void WriteText(const QString &path, const QByteArray &text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// Runs the login's start-up with `folder` as the working folder.
bool StartIn(const QString &folder, TLoginForm &login)
{
    // The tests put memberpos.ini in t.folder(), so StartUp runs with that as the working folder.
    // The previous folder is put back afterwards so later cases see the usual path.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder);
    const bool ok = login.StartUp();
    QDir::setCurrent(previous);
    return ok;
}

} // namespace

class TestTillStart : public QObject
{
    Q_OBJECT
private slots:
    void unreachableServerEndsTheProgramSayingWhy();
    void unusableSettingsFileSaysWhy_data();
    void unusableSettingsFileSaysWhy();
    void settingsFileWithoutDatabaseOpensTheFile();
    void serverOfTheSettingsFileIsOpened();
    void statusBarNamesTheDatabase();
};

// Only meaningful beside a database file. The file is closed first, so an open database afterwards
// could only mean StartUp reopened it.
void TestTillStart::unreachableServerEndsTheProgramSayingWhy()
{
    TestDatabase t;
    if (t.onServer())
        QSKIP("The start-up of a till beside its database file.");
    t.db.close();
    // Nothing listens on port 1 of this machine: the server refuses at once.
    WriteText(t.folder() + "/memberpos.ini",
              "[database]\ndriver=postgresql\nhost=127.0.0.1\nport=1\ndbname=chain\n"
              "user=till1\npassword=secret\n");
    TLoginForm login(t.ctx);
    // The spy must see quitRequested exactly once, with 1 as its first argument.
    QSignalSpy quit(&login, &TLoginForm::quitRequested);
    QVERIFY(!StartIn(t.folder(), login));
    QCOMPARE(quit.count(), 1);
    QCOMPARE(quit.first().first().toInt(), 1);
    // t.prompter.last() is the last message the program showed.
    const QString message = t.prompter.last();
    QVERIFY2(message.startsWith(QStringLiteral("程序出现错误，错误号0503，请与百纳软件联系。")),
             qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral(
                 "无法连接本机设置文件 memberpos.ini 中指定的数据库服务器：127.0.0.1/chain")),
             qPrintable(message));
    // The server's own words (libpq's), and never the password.
    QVERIFY2(message.contains(QStringLiteral("服务器的回答：")) && message.contains("127.0.0.1"),
             qPrintable(message));
    QVERIFY2(message.contains("refused", Qt::CaseInsensitive) ||
                 message.contains("connect", Qt::CaseInsensitive),
             qPrintable(message));
    // The password written in the ini must not appear in the message shown to the user.
    QVERIFY(!message.contains("secret"));
    // A refused start must not be reported with DbError's lost-server wording.
    QVERIFY(!message.contains(DbError::ServerLostMessage()));
    // The file beside it was not opened instead.
    QVERIFY(!t.db.isOpen());
    QVERIFY(!t.db.isServer());
    QVERIFY(QFile::exists(t.file()));
    QVERIFY(!QFile::exists(t.file() + "-wal"));
}

// Each ini is unusable in a different way, and the message must carry its own reason after the
// 0503 prefix.
void TestTillStart::unusableSettingsFileSaysWhy_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("says");
    QTest::newRow("unknown driver") << QByteArray("[database]\ndriver=oracle\ndbname=x\n")
                                    << QStringLiteral("数据库类型“oracle”无法识别");
    QTest::newRow("no database name")
        << QByteArray("[database]\ndriver=postgresql\nhost=127.0.0.1\n")
        << QStringLiteral("没有写数据库服务器上的数据库名（dbname）");
}

void TestTillStart::unusableSettingsFileSaysWhy()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, says);
    TestDatabase t;
    if (t.onServer())
        QSKIP("The start-up of a till beside its database file.");
    t.db.close();
    WriteText(t.folder() + "/memberpos.ini", ini);
    TLoginForm login(t.ctx);
    QSignalSpy quit(&login, &TLoginForm::quitRequested);
    QVERIFY(!StartIn(t.folder(), login));
    QCOMPARE(quit.count(), 1);
    QVERIFY(t.prompter.last().startsWith(QStringLiteral("程序出现错误，错误号0503")));
    QVERIFY2(t.prompter.last().contains(says), qPrintable(t.prompter.last()));
    QVERIFY(!t.db.isOpen());
}

// The row is first given a network printer and SaoMaYes '2'. The [till] section asks for a port
// printer, sale mode 1 and store 3, so any value read from [till] would show up in the compares
// below.
void TestTillStart::settingsFileWithoutDatabaseOpensTheFile()
{
    TestDatabase t;
    if (t.onServer())
        QSKIP("The start-up of a till beside its database file.");
    t.db.exec("UPDATE DataSeting SET FPrinterKind = 1, FPrinterHost = '10.0.0.9', "
              "SaoMaYes = '2'");
    t.db.close();
    // A [till] section on a file is not read: the settings row is the till's.
    WriteText(t.folder() + "/memberpos.ini",
              "[till]\nprinter=port\nprinter_device=/dev/usb/lp9\nsale_mode=1\nstore=3\n");
    TLoginForm login(t.ctx);
    QSignalSpy quit(&login, &TLoginForm::quitRequested);
    QVERIFY(StartIn(t.folder(), login));
    QCOMPARE(quit.count(), 0);
    QVERIFY(t.prompter.messages.isEmpty());
    QVERIFY(t.db.isOpen());
    QVERIFY(!t.db.isServer());
    QCOMPARE(QFileInfo(t.db.path()).canonicalFilePath(), QFileInfo(t.file()).canonicalFilePath());
    // FPrinterKind 1 from the row gives a Network target with the row's host; storeId stays 0
    // although the file says 3.
    QCOMPARE(t.session.settings.Printer.target, ReceiptTarget::Network);
    QCOMPARE(t.session.settings.Printer.host, QString("10.0.0.9"));
    QCOMPARE(t.session.settings.SaoMaYes, QString("2"));
    QCOMPARE(t.session.till.storeId, 0);
}

// Runs only against the test server, with the ini naming that same server through conninfo.
void TestTillStart::serverOfTheSettingsFileIsOpened()
{
    TestDatabase t;
    if (!t.onServer())
        QSKIP("Needs the test server (MEMBERPOS_TEST_ENGINE=postgres).");
    t.db.exec("UPDATE DataSeting SET FPrinterKind = 1, FPrinterHost = '10.0.0.9', "
              "SaoMaYes = '2', Biaoti = '连锁店'");
    t.db.close();
    {
        // QSettings is scoped so that it writes the file when it goes out of scope, before StartUp
        // reads it.
        QSettings ini(t.folder() + "/memberpos.ini", QSettings::IniFormat);
        ini.setValue("database/driver", "postgresql");
        ini.setValue("database/conninfo", t.target().connInfo);
        ini.setValue("till/printer", "port");
        ini.setValue("till/printer_device", "/dev/usb/lp2");
        ini.setValue("till/sale_mode", "1");
        ini.setValue("till/store", 2);
    }
    TLoginForm login(t.ctx);
    QVERIFY(StartIn(t.folder(), login));
    QVERIFY(t.prompter.messages.isEmpty());
    QVERIFY(t.db.isServer());
    QCOMPARE(t.db.target().connInfo, t.target().connInfo);
    // The till's own values over the shop's row; the shop's from the row.
    QCOMPARE(t.session.settings.Printer.target, ReceiptTarget::LocalPort);
    QCOMPARE(t.session.settings.Printer.device, QString("/dev/usb/lp2"));
    QCOMPARE(t.session.settings.Printer.host, QString("10.0.0.9"));
    QCOMPARE(t.session.settings.SaoMaYes, QString("1"));
    QCOMPARE(t.session.till.storeId, 2);
    QCOMPARE(t.session.settings.Biaoti, QString("连锁店"));
    // No file was made beside it.
    QVERIFY(!QFile::exists(t.file()));
}

void TestTillStart::statusBarNamesTheDatabase()
{
    // A file database is named only as a local file. A server is shown as host/dbname, without
    // user or password.
    QCOMPARE(DatabaseInUseText(DatabaseTarget::File("/shop/BNA_Member.dll")),
             QStringLiteral("数据库：本机文件"));
    QCOMPARE(DatabaseInUseText(
                 DatabaseTarget::Server(ConnInfoOf("192.168.1.10", 5432, "chain", "till1", "pw"))),
             QStringLiteral("数据库：服务器 192.168.1.10/chain"));
    TestDatabase t;
    t.loginAs();
    TMain main(t.ctx);
    main.ShowMain();
    // The status bar's third panel must show the same text for the database actually in use, with
    // no password.
    auto *panel = main.findChild<QLabel *>("StatusPanel3");
    QVERIFY(panel);
    QCOMPARE(panel->text(), DatabaseInUseText(t.target()));
    QVERIFY(!panel->text().contains("pw"));
    main.hide();
}

MEMBERPOS_TEST_MAIN(TestTillStart)
#include "tst_tillstart_gui.moc"
