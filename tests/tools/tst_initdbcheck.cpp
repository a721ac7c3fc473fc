// memberpos-initdb --check run as the shop runs it: a process on a database
// file, its output and exit code.

#include "data/Database.h"
#include "data/DatabaseInitializer.h"
#include "data/SchemaSteps.h"
#include "support/TestRunner.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestInitdbCheck : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void checks_data();
    void checks();
    void olderFileIsBroughtUpToDate();
    void wrongArguments_data();
    void wrongArguments();

private:
    struct Run {
        int exitCode = -1;
        QString out;
        QString err;
    };
    Run initdb(const QStringList &args);
    // A demo database file; `plant` runs on it behind the program's back.
    QString demoFile(const QString &plant = QString());

    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace
{
const QDateTime Now(QDate(2024, 3, 5), QTime(9, 7, 2));
const QString Agrees = QStringLiteral("账目核对无误：已核对8位会员、5个计次余额，"
                                      "储值、积分、消费和剩余次数与账户流水相符。\n");
} // namespace

void TestInitdbCheck::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

TestInitdbCheck::Run TestInitdbCheck::initdb(const QStringList &args)
{
    QProcess p;
    p.start(qEnvironmentVariable("MEMBERPOS_INITDB"), args);
    Run r;
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QString TestInitdbCheck::demoFile(const QString &plant)
{
    const QString path = m_dir->filePath(QStringLiteral("BNA_Member.dll"));
    DatabaseInitializer::createFile(path, true, false, Now);
    if (!plant.isEmpty()) {
        Database db(QStringLiteral("plant"));
        db.open(path);
        db.exec(plant);
    }
    return path;
}

void TestInitdbCheck::checks_data()
{
    QTest::addColumn<QString>("file"); // demo, demo+plant, missing, text
    QTest::addColumn<QString>("plant");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err"); // %1: the file
    QTest::newRow("clean") << "demo"
                           << "" << 0 << Agrees << "";
    QTest::newRow("stored value changed behind the program's back")
        << "demo"
        << "UPDATE User_Info SET User_ChuZhi = 480 WHERE User_Card = '1001'" << 1
        << "会员1001（序号1）王建国：储值 账面为480，流水合计为500\n"
           "账目核对发现1处不符（已核对8位会员、5个计次余额）。\n"
        << "";
    QTest::newRow("a ledger row deleted")
        << "demo"
        << "DELETE FROM TblMemberLedger WHERE FServiceID = "
           "(SELECT FID FROM TblServiceInfo WHERE FServiceCard = 'S004')"
        << 1
        << "会员1008（序号8）黄磊：计次「旧卡项目」剩余次数 账面为4，流水合计为0\n"
           "账目核对发现1处不符（已核对8位会员、5个计次余额）。\n"
        << "";
    QTest::newRow("missing file") << "missing"
                                  << "" << 1 << ""
                                  << "无法核对 %1：数据库文件不存在：%1\n";
    QTest::newRow("not a database") << "text"
                                    << "" << 1 << ""
                                    << "无法核对 %1：";
    QTest::newRow("an empty file is no database of ours") << "empty"
                                                          << "" << 1 << ""
                                                          << "无法核对 %1：不是本程序的数据库\n";
}

void TestInitdbCheck::checks()
{
    QFETCH(QString, file);
    QFETCH(QString, plant);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QString path = m_dir->filePath(QStringLiteral("BNA_Member.dll"));
    if (file == QLatin1String("demo")) {
        path = demoFile(plant);
    } else if (file != QLatin1String("missing")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        if (file == QLatin1String("text"))
            f.write("这不是数据库，只是一段文字。这不是数据库，只是一段文字。\n");
    }
    const Run r = initdb({QStringLiteral("--check"), path});
    QCOMPARE(r.exitCode, exitCode);
    QCOMPARE(r.out, out);
    const QString reason = err.isEmpty() ? err : err.arg(QDir::toNativeSeparators(path));
    // A file SQLite cannot read: the reason is SQLite's own, after the file name.
    if (reason.endsWith(QLatin1Char('\n')) || reason.isEmpty())
        QCOMPARE(r.err, reason);
    else
        QVERIFY2(r.err.startsWith(reason) && r.err.size() > reason.size() + 1, qPrintable(r.err));
    // A file that is not there is not made.
    QCOMPARE(QFile::exists(path), file != QLatin1String("missing"));
}

void TestInitdbCheck::olderFileIsBroughtUpToDate()
{
    // A file of the version before the ledger: opening it as the program
    // does writes the opening rows, and the accounts agree.
    const QString path = m_dir->filePath(QStringLiteral("old.dll"));
    {
        Database db(QStringLiteral("old"));
        db.openForCreate(path);
        SchemaSteps::CreateVersion(db, 5);
        db.exec(QStringLiteral("INSERT INTO User_Info (User_Card, User_Name, User_ChuZhi, "
                               "User_Num) VALUES ('2001', '周敏', 150.5, 30)"));
    }
    const Run r = initdb({QStringLiteral("--check"), path});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QStringLiteral("账目核对无误：已核对1位会员、0个计次余额，"
                                   "储值、积分、消费和剩余次数与账户流水相符。\n"));
    Database db(QStringLiteral("after"));
    db.open(path);
    QCOMPARE(SchemaSteps::Version(db), SchemaSteps::Latest);
    QCOMPARE(db.scalar(QStringLiteral("SELECT FMoneyAfter FROM TblMemberLedger")).toDouble(),
             150.5);
}

void TestInitdbCheck::wrongArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no file") << QStringList{"--check"};
    QTest::newRow("two files") << QStringList{"--check", "a.dll", "b.dll"};
    QTest::newRow("with --demo") << QStringList{"--check", "--demo", "FILE"};
    QTest::newRow("with --restore") << QStringList{"--check", "--restore", "a.dll", "b.dll"};
    QTest::newRow("unknown option") << QStringList{"--check", "--quick", "FILE"};
}

void TestInitdbCheck::wrongArguments()
{
    QFETCH(QStringList, args);
    args.replaceInStrings(QStringLiteral("FILE"), demoFile());
    const Run r = initdb(args);
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.out, QString());
    QVERIFY2(r.err.contains(QStringLiteral("memberpos-initdb --check 文件")), qPrintable(r.err));
    // Nothing was made or restored.
    QVERIFY(!QFile::exists(QStringLiteral("a.dll")) && !QFile::exists(QStringLiteral("b.dll")));
}

MEMBERPOS_TEST_MAIN(TestInitdbCheck)
#include "tst_initdbcheck.moc"
