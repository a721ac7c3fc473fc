/*
 * Tests receipt printing. FitLine fits one receipt line to the paper's columns: 32 for 58 mm paper
 * and 48 for 80 mm. The command builders produce printer byte sequences, Text encodes text in
 * GB18030, and Receipts joins laid-out pages into one job, which PrintedJob::read parses back for
 * checking. SendToPrinter is exercised against a local FakePrinter, a closed port, a silent port,
 * an ordinary file, a missing device and a pseudo-terminal that stands in for a serial port.
 * mixedSale and mixedInputs build one receipt with long, mixed-script and large values, and
 * several tests share it.
 */
#include "data/TextRules.h"
#include "printing/EscPos.h"
#include "printing/PrinterPort.h"
#include "printing/ReceiptLayout.h"
#include "support/FakePrinter.h"
#include "support/TestRunner.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <termios.h>

namespace
{

QString blanks(int n)
{
    return QString(n, QLatin1Char(' '));
}

// A rule with a label in the middle; FitLine keeps the label and shortens the dashes around it.
const QString SaleRule = QStringLiteral("- - - - - - - - - - -  销   售  - - - - - - - - - - - -");
// Wider than either paper, so it is always cut.
const QString ClosingRule =
    QStringLiteral("- - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - -");

// A sale with long and mixed names, large amounts and a member.
ReceiptSale mixedSale()
{
    ReceiptSale sale;
    sale.saleId = 48213;
    // The second name is 23 Chinese characters, 46 columns: it must wrap on 32-column paper but
    // fits on 48.
    sale.details = {
        ReceiptDetail{57, QStringLiteral("2"), QStringLiteral("宫保鸡丁"), QString(), 3, 17.91},
        ReceiptDetail{58, QStringLiteral("12"),
                      QStringLiteral("特级进口澳洲和牛西冷牛排配黑椒汁及时令蔬菜拼盘"),
                      QStringLiteral("七分熟 no onion"), 12, 1288.5},
        ReceiptDetail{59, QStringLiteral("3"), QStringLiteral("Coca-Cola Zero 330ml 罐装"),
                      QString(), 100, 3.5},
    };
    sale.jifenAll = 15811;
    sale.userNum = 1234567.5;
    return sale;
}

ReceiptInputs mixedInputs()
{
    ReceiptInputs in;
    in.figures = {QStringLiteral("13800138000"), QStringLiteral("15811.73"),
                  QStringLiteral("16000"), QStringLiteral("0"), QStringLiteral("188.27")};
    in.title = QStringLiteral("百纳餐厅（中山路店）欢迎您");
    in.footer = {QStringLiteral("谢谢惠顾，欢迎再次光临！Thank you, welcome back!"),
                 QStringLiteral("电话：0571-88888888")};
    in.operatorId = 7;
    // A fixed time, so the printed date never depends on the clock.
    in.printedAt = QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2));
    return in;
}

// FitLine may shrink or add gaps, so words are compared with every blank removed.
QString withoutBlanks(QString text)
{
    text.remove(QLatin1Char(' '));
    return text;
}

// Lines made only of dashes, asterisks and blanks count as rules; an empty line does too, and is
// skipped like one.
bool isRule(const QString &text)
{
    for (const QChar c : text)
        if (c != QLatin1Char('-') && c != QLatin1Char('*') && c != QLatin1Char(' '))
            return false;
    return true;
}

QString ptyName(int master)
{
    return QString::fromLocal8Bit(ptsname(master));
}

// Returns the master side of a new pseudo-terminal, or -1 if opening, granting or unlocking fails.
int openPty()
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        return -1;
    return master;
}

// Reads until expected bytes arrive, a poll waits 2 seconds with nothing to read, or read ends or
// fails. A short result then shows up as a mismatch rather than a hang.
QByteArray readAll(int fd, int expected)
{
    QByteArray got;
    char buffer[4096];
    while (got.size() < expected) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 2000) <= 0)
            break;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        got.append(buffer, n);
    }
    return got;
}

} // namespace

// The receipt printer's commands and line fitting, and sending a job over
// the network or into a device.
class TestEscPos : public QObject
{
    Q_OBJECT
private slots:
    void fitLine_data();
    void fitLine();
    void receiptLinesFitThePaper_data();
    void receiptLinesFitThePaper();
    void commandBytes_data();
    void commandBytes();
    void textInGb18030_data();
    void textInGb18030();
    void receiptJob_data();
    void receiptJob();
    void sendsOverNetwork();
    void refusedConnectionFailsAtOnce();
    void unansweredConnectionTimesOut();
    void fileIsNoDevice();
    void missingDeviceIsNotCreated();
    void serialPortSpeedAndTimeout();
};

void TestEscPos::fitLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("fits") << "会员卡：8001        收银员：001" << 32
                          << QStringList{"会员卡：8001        收银员：001"};
    // The trailing carriage return is dropped, not printed.
    QTest::newRow("tear-off mark") << "              .\r" << 32 << QStringList{"              ."};
    // The amount stays at the right edge. 总价格 takes 6 columns and "RMB 59.70" takes 9, so 15
    // columns are used; the gap becomes 32−15 = 17 blanks, or 48−15 = 33 on 80 mm paper.
    QTest::newRow("amount kept right, 58 mm") << "总价格" + blanks(44) + "RMB 59.70" << 32
                                              << QStringList{"总价格" + blanks(17) + "RMB 59.70"};
    QTest::newRow("amount kept right, 80 mm") << "总价格" + blanks(44) + "RMB 59.70" << 48
                                              << QStringList{"总价格" + blanks(33) + "RMB 59.70"};
    // The line is 39 columns and must lose 7. The gaps of 6, 4 and 4 blanks become 2, 2 and 3,
    // while the two-blank gaps inside 单  价 and 金  额 stay.
    QTest::newRow("longest gaps give first") << "编码/名称      数量    单  价    金  额" << 32
                                             << QStringList{"编码/名称  数量  单  价   金  额"};
    // Rules are cut to one column less than the paper: 31 of 32, and 10 blanks plus 37 of 48.
    QTest::newRow("rule cut") << ClosingRule << 32 << QStringList{ClosingRule.left(31)};
    QTest::newRow("rule behind blanks, 80 mm")
        << blanks(10) + ClosingRule << 48 << QStringList{blanks(10) + ClosingRule.left(37)};
    QTest::newRow("label kept in the rule")
        << SaleRule << 32 << QStringList{"- - - - -  销   售  - - - - - -"};
    QTest::newRow("long Chinese name wraps")
        << "特级进口澳洲和牛西冷牛排配黑椒汁及时令蔬菜" << 32
        << QStringList{"特级进口澳洲和牛西冷牛排配黑椒汁", "及时令蔬菜"};
    // "A" takes one column, so 15 Chinese characters fill 31 columns. The 16th needs two, so it
    // moves to the next line instead of being halved.
    QTest::newRow("a Chinese character is never split")
        << "A特级进口澳洲和牛西冷牛排配黑椒汁及时令蔬菜" << 32
        << QStringList{"A特级进口澳洲和牛西冷牛排配黑椒", "汁及时令蔬菜"};
    // Each control character becomes a blank, so text can never issue a printer command.
    QTest::newRow("control characters are not commands")
        << QStringLiteral("会员\x1Bp\x00\x19\x1DV") + QChar(0) << 32 << QStringList{"会员 p   V"};
    // A character the printer's font lacks prints as a full-width question mark.
    QTest::newRow("character outside the font")
        << QStringLiteral("可乐🥤冰") << 32 << QStringList{"可乐？冰"};
    // Empty text still gives one empty line, not an empty list.
    QTest::newRow("empty") << "" << 32 << QStringList{""};
}

void TestEscPos::fitLine()
{
    QFETCH(QString, text);
    QFETCH(int, columns);
    QFETCH(QStringList, lines);
    QCOMPARE(EscPos::FitLine(text, columns), lines);
}

void TestEscPos::receiptLinesFitThePaper_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("paper");
    QTest::newRow("member sale, 58 mm") << int(ReceiptKind::MemberSale) << int(ReceiptPaper::Mm58);
    QTest::newRow("member sale, 80 mm") << int(ReceiptKind::MemberSale) << int(ReceiptPaper::Mm80);
    QTest::newRow("external inventory, 58 mm")
        << int(ReceiptKind::ThirdModel) << int(ReceiptPaper::Mm58);
    QTest::newRow("external inventory, 80 mm")
        << int(ReceiptKind::ThirdModel) << int(ReceiptPaper::Mm80);
}

// Every line of a receipt with Chinese, mixed and long texts fits the
// paper's columns and keeps its words in order; only rules are cut.
void TestEscPos::receiptLinesFitThePaper()
{
    QFETCH(int, kind);
    QFETCH(int, paper);
    const ReceiptPage page =
        ReceiptLayout::lines(ReceiptKind(kind), ReceiptPaper(paper), mixedSale(), mixedInputs());
    // Checks that Columns maps the page's paper width to 48 for 80 mm paper and 32 for 58 mm.
    const int columns = EscPos::Columns(page.paperWidthMm);
    QCOMPARE(columns, paper == int(ReceiptPaper::Mm80) ? 48 : 32);
    for (const ReceiptLine &line : page.lines) {
        const QStringList fitted = EscPos::FitLine(line.text, columns);
        for (const QString &printed : fitted)
            QVERIFY2(ReceiptColumns(printed) <= columns, qPrintable(printed));
        // Rules may be cut, so only their width is checked.
        if (isRule(line.text))
            continue;
        QString label = line.text;
        // Only the sale rule holds 销. Once its dashes and blanks are removed, just the label must
        // remain.
        if (label.contains(QStringLiteral("销")))
            QCOMPARE(withoutBlanks(fitted.join(QString())).remove(QLatin1Char('-')),
                     QStringLiteral("销售"));
        else
            QCOMPARE(withoutBlanks(fitted.join(QString())),
                     withoutBlanks(EscPos::Printable(label)));
    }
}

void TestEscPos::commandBytes_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("hex");
    QTest::newRow("initialise") << EscPos::Initialise() << QByteArray("1b40");
    QTest::newRow("Chinese mode") << EscPos::ChineseMode() << QByteArray("1c26");
    QTest::newRow("bold on") << EscPos::Bold(true) << QByteArray("1b4501");
    QTest::newRow("bold off") << EscPos::Bold(false) << QByteArray("1b4500");
    QTest::newRow("double height") << EscPos::DoubleHeight(true) << QByteArray("1d2101");
    QTest::newRow("normal size") << EscPos::DoubleHeight(false) << QByteArray("1d2100");
    QTest::newRow("feed 10") << EscPos::Feed(10) << QByteArray("1b640a");
    // Feed clamps counts above 255 to 255.
    QTest::newRow("feed at most 255") << EscPos::Feed(400) << QByteArray("1b64ff");
    QTest::newRow("full cut") << EscPos::Cut(PaperCut::Full) << QByteArray("1d564100");
    QTest::newRow("partial cut") << EscPos::Cut(PaperCut::Partial) << QByteArray("1d564200");
    // No cut adds no bytes at all.
    QTest::newRow("no cut") << EscPos::Cut(PaperCut::None) << QByteArray("");
    QTest::newRow("drawer kick") << EscPos::DrawerKick() << QByteArray("1b700019fa");
    // DrawerOnly is the initialise bytes followed by the drawer kick bytes, as in the two rows
    // above.
    QTest::newRow("drawer only") << EscPos::DrawerOnly() << QByteArray("1b401b700019fa");
}

void TestEscPos::commandBytes()
{
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, hex);
    QCOMPARE(command.toHex(), hex);
}

void TestEscPos::textInGb18030_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("hex");
    QTest::newRow("Chinese") << "会员" << QByteArray("bbe1d4b1");
    QTest::newRow("mixed") << "RMB 5元" << QByteArray("524d422035d4aa");
    QTest::newRow("full-width colon") << "：" << QByteArray("a3ba");
    // Only the escape character becomes a blank; the "@" after it stays text.
    QTest::newRow("escape becomes a blank") << "\x1b@" << QByteArray("2040");
}

void TestEscPos::textInGb18030()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, hex);
    const QByteArray bytes = EscPos::Text(text);
    QCOMPARE(bytes.toHex(), hex);
    // Two bytes per Chinese character: the columns the layout counts.
    QCOMPARE(int(bytes.size()), ReceiptColumns(EscPos::Printable(text)));
}

void TestEscPos::receiptJob_data()
{
    QTest::addColumn<int>("paper");
    QTest::addColumn<int>("cut");
    QTest::addColumn<bool>("drawer");
    QTest::addColumn<int>("copies");
    QTest::newRow("58 mm, partial cut, drawer")
        << int(ReceiptPaper::Mm58) << int(PaperCut::Partial) << true << 1;
    QTest::newRow("80 mm, full cut, two copies")
        << int(ReceiptPaper::Mm80) << int(PaperCut::Full) << false << 2;
    QTest::newRow("58 mm, no cut") << int(ReceiptPaper::Mm58) << int(PaperCut::None) << false << 1;
}

void TestEscPos::receiptJob()
{
    QFETCH(int, paper);
    QFETCH(int, cut);
    QFETCH(bool, drawer);
    QFETCH(int, copies);
    const ReceiptPage page = ReceiptLayout::lines(ReceiptKind::MemberSale, ReceiptPaper(paper),
                                                  mixedSale(), mixedInputs());
    QList<ReceiptPage> pages;
    // The same page is repeated, once per copy.
    pages.fill(page, copies);
    const PrintedJob job = PrintedJob::read(EscPos::Receipts(pages, PaperCut(cut), drawer));
    // An empty unknown means PrintedJob::read recognised every byte of the job.
    QCOMPARE(job.unknown, QString());
    QCOMPARE(job.initialised, 1);
    QCOMPARE(job.chineseMode, 1);
    QCOMPARE(job.drawerKicks, drawer ? 1 : 0);
    // The drawer kick must come before any text, so the drawer opens before printing starts.
    if (drawer)
        QVERIFY(job.kickBeforeText);
    const bool cuts = PaperCut(cut) != PaperCut::None;
    // One cut per copy, each with the code for the chosen cut mode; with no cut the list is empty.
    QCOMPARE(job.cuts,
             cuts ? QList<int>(copies, cut == int(PaperCut::Full) ? 65 : 66) : QList<int>());
    QCOMPARE(job.receipts.size(), copies);
    for (const QStringList &printed : job.receipts)
        QCOMPARE(printed, ExpectedPrintedLines(page, cuts));
    // The tear-off mark is printed only when nothing cuts the paper.
    QCOMPARE(job.receipts.last().last() == QStringLiteral("              ."), !cuts);
    // The title is bold and double height, then back to normal.
    const QByteArray bytes = EscPos::Receipts(pages, PaperCut(cut), drawer);
    const QByteArray title = EscPos::Bold(true) + EscPos::DoubleHeight(true) +
                             EscPos::Text(mixedInputs().title) + '\n' +
                             EscPos::DoubleHeight(false) + EscPos::Bold(false);
    // The bold, double-height title block, followed by the return to normal, appears once per
    // copy.
    QCOMPARE(int(bytes.count(title)), copies);
}

void TestEscPos::sendsOverNetwork()
{
    FakePrinter printer;
    QVERIFY(printer.port() > 0);
    ReceiptPrinterSettings settings;
    settings.target = ReceiptTarget::Network;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = printer.port();
    // Larger than a socket's buffers, so the writing has to wait for the printer.
    const QByteArray job = EscPos::Initialise() + QByteArray(1 << 20, 'x') + EscPos::DrawerKick();
    // SendToPrinter returns std::nullopt on success and a message on failure.
    QCOMPARE(SendToPrinter(settings, job), std::nullopt);
    const QList<QByteArray> jobs = printer.jobs(1);
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(jobs.first(), job);
}

void TestEscPos::refusedConnectionFailsAtOnce()
{
    ReceiptPrinterSettings settings;
    settings.target = ReceiptTarget::Network;
    settings.host = QStringLiteral("127.0.0.1");
    // A refused connection must fail before DefaultPrinterTimeoutMs runs out, not after waiting
    // for it.
    settings.port = FakePrinter::closedPort();
    QElapsedTimer timer;
    timer.start();
    const std::optional<QString> failure = SendToPrinter(settings, EscPos::DrawerOnly());
    QVERIFY(failure);
    QVERIFY2(failure->contains(QStringLiteral("无法连接到 127.0.0.1:%1").arg(settings.port)),
             qPrintable(*failure));
    QVERIFY(timer.elapsed() < DefaultPrinterTimeoutMs);
}

void TestEscPos::unansweredConnectionTimesOut()
{
    const UnansweredPort silent;
    ReceiptPrinterSettings settings;
    settings.target = ReceiptTarget::Network;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = silent.port();
    QElapsedTimer timer;
    timer.start();
    // The 500 ms timeout given here bounds the wait: at least 400 ms, and under 2 s.
    const std::optional<QString> failure = SendToPrinter(settings, EscPos::DrawerOnly(), 500);
    QVERIFY(failure);
    QVERIFY2(failure->startsWith(QStringLiteral("无法连接到 127.0.0.1:%1").arg(settings.port)),
             qPrintable(*failure));
    QVERIFY(timer.elapsed() >= 400);
    QVERIFY(timer.elapsed() < 2000);
}

// A file typed as the port (the database, say) is never written to.
void TestEscPos::fileIsNoDevice()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("BNA_Member.dll"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("SQLite format 3");
    file.close();
    ReceiptPrinterSettings settings;
    settings.target = ReceiptTarget::LocalPort;
    settings.device = path;
    const std::optional<QString> failure = SendToPrinter(settings, EscPos::DrawerOnly());
    // The failure names the path and says it is not a printer port.
    QCOMPARE(failure, QStringLiteral("%1 不是打印机端口").arg(path));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("SQLite format 3"));
}

void TestEscPos::missingDeviceIsNotCreated()
{
    QTemporaryDir dir;
    ReceiptPrinterSettings settings;
    settings.target = ReceiptTarget::LocalPort;
    // The folder does not exist. The send must fail, and nothing may be created on the way.
    settings.device = dir.filePath(QStringLiteral("usb/lp0"));
    const std::optional<QString> failure = SendToPrinter(settings, EscPos::DrawerOnly());
    QVERIFY(failure);
    QVERIFY2(failure->startsWith(QStringLiteral("无法打开端口 ") + settings.device),
             qPrintable(*failure));
    QVERIFY(!QFile::exists(settings.device));
    // The folder exists but the device does not; the send still fails and creates no file.
    settings.device = dir.filePath(QStringLiteral("lp0"));
    QVERIFY(SendToPrinter(settings, EscPos::DrawerOnly()));
    QVERIFY(!QFile::exists(settings.device));
}

// A serial port is set to the printer's speed and raw bytes; a printer that
// takes nothing more makes the sending give up at the timeout.
void TestEscPos::serialPortSpeedAndTimeout()
{
    const int master = openPty();
    QVERIFY(master >= 0);
    ReceiptPrinterSettings settings;
    settings.target = ReceiptTarget::LocalPort;
    // The pseudo-terminal's slave path serves as the serial device.
    settings.device = ptyName(master);
    settings.baud = 19200;
    // Line feeds pass as they are (no carriage returns added).
    const QByteArray job = EscPos::Initialise() + EscPos::Text(QStringLiteral("会员\n小票\n"));
    // Keeps the port's settings between the sends.
    const int keep = ::open(settings.device.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    QVERIFY(keep >= 0);
    QCOMPARE(SendToPrinter(settings, job), std::nullopt);
    // Arriving unchanged shows that raw mode adds no carriage returns and alters no bytes.
    QCOMPARE(readAll(master, int(job.size())), job);
    termios tio{};
    QCOMPARE(tcgetattr(keep, &tio), 0);
    // Checks that SendToPrinter set the port's output speed to the configured 19200 baud.
    QCOMPARE(cfgetospeed(&tio), speed_t(B19200));

    QElapsedTimer timer;
    timer.start();
    // Nobody reads the master side, so 4 MiB fills the terminal's buffer and writing stalls. The
    // send must give up with a 超时 message near the 500 ms timeout.
    const std::optional<QString> failure = SendToPrinter(settings, QByteArray(4 << 20, 'x'), 500);
    QVERIFY(failure);
    QVERIFY2(failure->contains(QStringLiteral("超时")), qPrintable(*failure));
    QVERIFY(timer.elapsed() >= 400);
    QVERIFY(timer.elapsed() < 3000);
    ::close(keep);
    ::close(master);
}

// The no-GUI main: these tests build bytes and use sockets and devices, never windows.
MEMBERPOS_TEST_GUILESS_MAIN(TestEscPos)
#include "tst_escpos.moc"
