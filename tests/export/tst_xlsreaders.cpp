// Exported workbooks read back by spreadsheet programs no one here wrote:
// xlrd (the Debian package python3-xlrd) and LibreOffice (soffice --headless
// --convert-to csv). Numbers the database holds must arrive as numbers, so a
// SUM over them is right; texts as texts, card numbers and barcodes with
// their leading zeros. A missing reader fails the test: ./test.sh installs
// both.

#include "export/ExcelExport.h"
#include "export/XlsWriter.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// A sheet as a reader saw it: a text cell is a QString, a number cell a
// double, an empty cell an invalid QVariant.
struct ReadSheet {
    QString name;
    QList<QVariantList> rows;
};

// The Debian interpreter, which the Debian package's module belongs to
// (a python3 earlier on the PATH may be another installation).
const QString Python = QStringLiteral("/usr/bin/python3");

const char *XlrdScript = R"py(
import json, sys, xlrd
book = xlrd.open_workbook(sys.argv[1])
sheets = []
for sheet in book.sheets():
    rows = []
    for r in range(sheet.nrows):
        row = []
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                row.append(None)
            elif cell.ctype == xlrd.XL_CELL_TEXT:
                row.append(cell.value)
            elif cell.ctype == xlrd.XL_CELL_NUMBER:
                row.append([cell.value])
            else:
                row.append("<cell type %d>" % cell.ctype)
        rows.append(row)
    sheets.append({"name": sheet.name, "rows": rows})
json.dump(sheets, sys.stdout, ensure_ascii=False)
)py";

// Runs a reader program to its end; a program that is missing or fails
// leaves `problem` set.
QByteArray run(const QString &program, const QStringList &arguments, QString &problem,
               QByteArray *errors = nullptr)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForStarted(10000)) {
        problem = program + QStringLiteral(" cannot be started (not installed?)");
        return {};
    }
    if (!p.waitForFinished(240000)) {
        p.kill();
        p.waitForFinished();
        problem = program + QStringLiteral(" did not finish");
        return {};
    }
    const QByteArray err = p.readAllStandardError();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        problem = program + QStringLiteral(" failed: ") + QString::fromUtf8(err);
        return {};
    }
    if (errors)
        *errors = err;
    return p.readAllStandardOutput();
}

// xlrd's view: numbers as numbers, texts as texts (JSON: a number comes
// wrapped in a list, so that no text can pass for one).
QList<ReadSheet> readWithXlrd(const QString &path, QString &problem)
{
    QByteArray warnings;
    const QByteArray json = run(Python, {QStringLiteral("-c"), QString::fromUtf8(XlrdScript), path},
                                problem, &warnings);
    if (!problem.isEmpty())
        return {};
    if (!warnings.trimmed().isEmpty()) {
        problem = QStringLiteral("xlrd warns: ") + QString::fromUtf8(warnings);
        return {};
    }
    QList<ReadSheet> sheets;
    for (const QJsonValue &s : QJsonDocument::fromJson(json).array()) {
        ReadSheet sheet;
        sheet.name = s[QStringLiteral("name")].toString();
        for (const QJsonValue &r : s[QStringLiteral("rows")].toArray()) {
            QVariantList row;
            for (const QJsonValue &cell : r.toArray()) {
                if (cell.isArray())
                    row << cell.toArray().at(0).toDouble();
                else if (cell.isString())
                    row << cell.toString();
                else
                    row << QVariant();
            }
            sheet.rows << row;
        }
        sheets << sheet;
    }
    return sheets;
}

// One line of LibreOffice's CSV with every text cell quoted: a quoted field
// is a text, a bare one a number (or nothing).
QVariantList parseCsvLine(const QString &line, bool &ok)
{
    QVariantList cells;
    int i = 0;
    ok = true;
    for (;;) {
        if (i < line.size() && line[i] == QLatin1Char('"')) {
            QString text;
            ++i;
            for (;;) {
                if (i >= line.size()) {
                    ok = false;
                    return cells;
                }
                if (line[i] == QLatin1Char('"')) {
                    if (i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
                        text += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += line[i++];
            }
            cells << text;
        } else {
            const int end = line.indexOf(QLatin1Char(','), i);
            const QString bare = line.mid(i, end < 0 ? -1 : end - i);
            if (bare.isEmpty()) {
                cells << QVariant();
            } else {
                bool number = false;
                const double value = bare.toDouble(&number);
                if (!number) {
                    ok = false;
                    return cells;
                }
                cells << value;
            }
            i = end < 0 ? int(line.size()) : end;
        }
        if (i >= line.size())
            return cells;
        if (line[i] != QLatin1Char(',')) {
            ok = false;
            return cells;
        }
        ++i;
    }
}

// LibreOffice's view: each sheet converted to CSV (UTF-8, every text cell
// quoted, numbers as the cell shows them: bare), read back.
QList<ReadSheet> readWithLibreOffice(const QString &path, QString &problem)
{
    // One settings folder for the whole run: LibreOffice's first start
    // makes it, later ones start faster.
    static QTemporaryDir settings;
    const QString profile =
        QUrl::fromLocalFile(settings.filePath(QStringLiteral("profile"))).toString();
    QTemporaryDir out;
    const QString filter =
        QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,1033,true,true,false,false,"
                       "false,-1");
    run(QStringLiteral("soffice"),
        {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
         QStringLiteral("--convert-to"), filter, QStringLiteral("--outdir"),
         out.filePath(QStringLiteral("csv")), path},
        problem);
    if (!problem.isEmpty())
        return {};
    const QString base = QFileInfo(path).completeBaseName();
    QList<ReadSheet> sheets;
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("Sheet%1").arg(n);
        QFile f(out.filePath(QStringLiteral("csv/%1-%2.csv").arg(base, name)));
        if (!f.open(QIODevice::ReadOnly))
            break;
        ReadSheet sheet;
        sheet.name = name;
        const QString text = QString::fromUtf8(f.readAll());
        for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            bool ok = false;
            sheet.rows << parseCsvLine(line, ok);
            if (!ok) {
                problem = QStringLiteral("unreadable CSV line: ") + line;
                return {};
            }
        }
        sheets << sheet;
    }
    if (sheets.isEmpty())
        problem = QStringLiteral("LibreOffice wrote no CSV for ") + path;
    return sheets;
}

void addReaders()
{
    QTest::addColumn<QString>("reader");
    QTest::newRow("xlrd") << "xlrd";
    QTest::newRow("LibreOffice") << "LibreOffice";
}

QList<ReadSheet> readSheets(const QString &reader, const QString &path, QString &problem)
{
    return reader == QLatin1String("xlrd") ? readWithXlrd(path, problem)
                                           : readWithLibreOffice(path, problem);
}

QString describe(const QVariant &cell)
{
    if (!cell.isValid())
        return QStringLiteral("(empty)");
    if (cell.typeId() == QMetaType::QString)
        return QLatin1Char('"') + cell.toString() + QLatin1Char('"');
    return QString::number(cell.toDouble(), 'g', 17);
}

QString describe(const QVariantList &row)
{
    QStringList cells;
    for (const QVariant &cell : row)
        cells << describe(cell);
    return cells.join(QStringLiteral(" | "));
}

// A cell read back against the value expected: a text against a QString,
// a number against any number (a reader may round in the 15th digit), an
// empty cell against an invalid QVariant.
bool sameCell(const QVariant &read, const QVariant &expected)
{
    if (!expected.isValid())
        return !read.isValid() ||
               (read.typeId() == QMetaType::QString && read.toString().isEmpty());
    if (expected.typeId() == QMetaType::QString)
        return read.typeId() == QMetaType::QString && read.toString() == expected.toString();
    const double want = expected.toDouble();
    return read.typeId() == QMetaType::Double &&
           qAbs(read.toDouble() - want) <= 1e-12 * qMax(1.0, qAbs(want));
}

bool sameRow(QVariantList read, const QVariantList &expected)
{
    // Readers differ in whether they report empty cells at a row's end.
    while (read.size() < expected.size())
        read << QVariant();
    if (read.size() != expected.size())
        return false;
    for (int i = 0; i < read.size(); ++i)
        if (!sameCell(read[i], expected[i]))
            return false;
    return true;
}

// What a SUM over one column gives: the numbers added, texts left out.
double columnSum(const QList<ReadSheet> &sheets, int column)
{
    double sum = 0;
    for (const ReadSheet &sheet : sheets)
        for (int r = 1; r < sheet.rows.size(); ++r)
            if (column < sheet.rows[r].size() &&
                sheet.rows[r][column].typeId() == QMetaType::Double)
                sum += sheet.rows[r][column].toDouble();
    return sum;
}

} // namespace

class TestXlsReaders : public QObject
{
    Q_OBJECT
private slots:
    void numbersAndTexts_data() { addReaders(); }
    void numbersAndTexts();
    void furtherSheets_data() { addReaders(); }
    void furtherSheets();
};

void TestXlsReaders::numbersAndTexts()
{
    QFETCH(QString, reader);
    TestDatabase t;
    // Card numbers and barcodes are texts in the database, whatever their
    // digits; a card bound as an integer is stored as its text all the same.
    t.db.exec("INSERT INTO User_Info (User_ID, User_Card, User_Name, User_ChuZhi, User_Num, "
              "User_Stop, User_Other) VALUES (1, ?, ?, ?, ?, ?, ?), (2, ?, ?, ?, ?, ?, ?), "
              "(3, ?, ?, ?, ?, ?, ?), (4, ?, ?, ?, ?, ?, ?)",
              {"000123",
               "王建国",
               81.5,
               120,
               0,
               "", //
               123,
               "李’红",
               -12.25,
               0.5,
               1,
               "常点菜：宫保鸡丁", //
               "8000001",
               "Zoë",
               1234567.89,
               3,
               0,
               "O'Neil, \"VIP\"", //
               "0000000000000000001",
               "张三",
               0.1,
               -7,
               0,
               "0123"});
    t.db.exec("INSERT INTO Pro2 (Pro2ID, Pro2Card, Pro2Name, Pro2JinJia, Pro2ShouJia) VALUES "
              "(1, ?, ?, ?, ?), (2, ?, ?, NULL, ?), (4, ?, ?, ?, ?)",
              {"6901234567892", "可乐", 2.35, 3, "0012345678905", "雪碧", 3.5, "4901234567894",
               "宫保鸡丁", 0, 38});
    const QString sql =
        "SELECT u.User_Card AS 卡号, u.User_Name AS 姓名, u.User_ChuZhi AS 储值余额, "
        "u.User_Num AS 积分, u.User_Stop AS 停用, p.Pro2Card AS 条码, p.Pro2JinJia AS 进价, "
        "p.Pro2ShouJia * 2 AS 两份金额, length(u.User_Name) AS 字数, u.User_Other AS 备注 "
        "FROM User_Info u LEFT JOIN Pro2 p ON p.Pro2ID = u.User_ID ORDER BY u.User_ID";
    t.files.saveAnswers.enqueue(t.folder() + "/会员");
    ExportDataSetToExcel(t.ctx, {sql, {}});
    QCOMPARE(t.prompter.messages, QStringList{"成功导出4条数据!"});

    QString problem;
    const QList<ReadSheet> sheets = readSheets(reader, t.folder() + "/会员.xls", problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(sheets.size(), 1);
    const QList<QVariantList> expected = {
        {"卡号", "姓名", "储值余额", "积分", "停用", "条码", "进价", "两份金额", "字数", "备注"},
        {"000123", "王建国", 81.5, 120, 0, "6901234567892", 2.35, 6, 3, QVariant()},
        {"123", "李’红", -12.25, 0.5, 1, "0012345678905", QVariant(), 7, 3, "常点菜：宫保鸡丁"},
        {"8000001", "Zoë", 1234567.89, 3, 0, QVariant(), QVariant(), QVariant(), 3,
         "O'Neil, \"VIP\""},
        {"0000000000000000001", "张三", 0.1, -7, 0, "4901234567894", 0, 76, 2, "0123"},
    };
    QCOMPARE(sheets[0].rows.size(), expected.size());
    for (int r = 0; r < expected.size(); ++r)
        QVERIFY2(sameRow(sheets[0].rows[r], expected[r]),
                 qPrintable(QStringLiteral("row %1: %2\nexpected: %3")
                                .arg(r)
                                .arg(describe(sheets[0].rows[r]), describe(expected[r]))));
    // The sums a shop takes over the amount columns.
    const double balances = t.value("SELECT SUM(User_ChuZhi) FROM User_Info").toDouble();
    QVERIFY2(qAbs(columnSum(sheets, 2) - balances) < 1e-6,
             qPrintable(QString::number(columnSum(sheets, 2), 'g', 17)));
    QCOMPARE(columnSum(sheets, 7), 6.0 + 7.0 + 76.0);
}

void TestXlsReaders::furtherSheets()
{
    QFETCH(QString, reader);
    TestDatabase t;
    // More rows than a sheet holds: an amount with cents and a code with
    // leading zeros in every row.
    const int total = XlsWriter::MaxDataRowsPerSheet + 4465;
    t.db.exec("CREATE TABLE lines (n INTEGER, code TEXT, amount DOUBLE PRECISION)");
    // The code: the number with zeros in front, eight digits.
    t.db.exec("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < ?) "
              "INSERT INTO lines SELECT i, substr('0000000' || i, length('0000000' || i) - 7), "
              "(i % 1000) / 100.0 - 2 FROM k",
              {total});
    t.files.saveAnswers.enqueue(t.folder() + "/lines");
    ExportDataSetToExcel(
        t.ctx, {"SELECT n AS 序号, code AS 编码, amount AS 金额 FROM lines ORDER BY n", {}});
    QCOMPARE(t.prompter.messages, QStringList{QStringLiteral("成功导出%1条数据!").arg(total)});

    QString problem;
    const QList<ReadSheet> sheets = readSheets(reader, t.folder() + "/lines.xls", problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(sheets.size(), 2);
    const QVariantList headings{"序号", "编码", "金额"};
    QCOMPARE(sheets[0].rows.size(), XlsWriter::MaxRowsPerSheet);
    QCOMPARE(sheets[1].rows.size(), total - XlsWriter::MaxDataRowsPerSheet + 1);
    int next = 1;
    for (const ReadSheet &sheet : sheets) {
        QVERIFY2(sameRow(sheet.rows[0], headings), qPrintable(describe(sheet.rows[0])));
        for (int r = 1; r < sheet.rows.size(); ++r, ++next) {
            const QVariantList expected{next, QStringLiteral("%1").arg(next, 8, 10, QChar('0')),
                                        (next % 1000) / 100.0 - 2};
            if (!sameRow(sheet.rows[r], expected))
                QFAIL(qPrintable(QStringLiteral("%1 row %2: %3")
                                     .arg(sheet.name)
                                     .arg(r)
                                     .arg(describe(sheet.rows[r]))));
        }
    }
    QCOMPARE(next, total + 1);
    const double sum = t.value("SELECT SUM(amount) FROM lines").toDouble();
    QVERIFY2(qAbs(columnSum(sheets, 2) - sum) < 1e-6,
             qPrintable(QStringLiteral("%1 against %2").arg(columnSum(sheets, 2)).arg(sum)));
}

MEMBERPOS_TEST_GUILESS_MAIN(TestXlsReaders)
#include "tst_xlsreaders.moc"
