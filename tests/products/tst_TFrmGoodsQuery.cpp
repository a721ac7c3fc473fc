/*
 * Tests the product search dialog TFrmGoodsQuery in sale modes "1", "2", "3" and "0", which it
 * reads from the SaoMaYes setting. Each test builds a demo TestDatabase. For mode "3" it also
 * writes a separate host database file and stores its path in HostDbPath. The dialog is then
 * driven through pick(), which queues a zero-delay timer so the test body runs inside the modal
 * PickCode() loop. The tests check the rows and columns shown, the code handed back, the contents
 * of the category and brand combos, and the prompter's messages.
 */
#include "products/TFrmGoodsQuery.h"
#include "support/GuiInput.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"
#include "widgets/DataGridWidget.h"

#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QtTest>
#include <functional>

namespace
{

// The host system's database of sale mode "3": items with their barcodes and
// category rows; an item's Category holds the negated Code of its category.
QString makeHostDatabase(const QString &folder)
{
    // The file goes in the test's own folder, so each TestDatabase gets a fresh copy. The
    // connection is closed before the path is returned, so the dialog can open the file itself.
    const QString path = folder + "/host.db";
    Database host("host-fixture");
    host.openForCreate(path);
    host.exec("CREATE TABLE PType_Category (Code INTEGER, Name TEXT)");
    host.exec("CREATE TABLE PType (TypeID INTEGER, UserCode TEXT, FullName TEXT, BarCode TEXT, "
              "RetailPrice TEXT, Category INTEGER, Comment TEXT)");
    // Codes 12 and 13 match the Category values -12 and -13 below. Items 1 and 2 fall under 饮料,
    // and items 3 and 4 under 烘焙.
    host.exec("INSERT INTO PType_Category VALUES (12, '饮料'), (13, '烘焙')");
    host.exec("INSERT INTO PType VALUES "
              "(1, 'U01', '红茶', '6930000000011', '3.5', -12, ''), "
              "(2, 'U02', '冰绿茶饮料', '6930000000028', '4', -12, ''), "
              "(3, 'U03', '茶点蛋糕', '6930000000035', '12', -13, '新品'), "
              "(4, 'U04', '可颂', '6930000000042', '8', -13, '')");
    host.close();
    return path;
}

// Adds catalogue products for the name filter: two on sale beginning with 可,
// one containing it, one not on sale.
void addColaProducts(TestDatabase &t)
{
    // Each list binds Pro2Card, Pro2Name, Pro2SortID, Pro2BrandID and Pro2Show in that order.
    // K-4's last value 0 keeps it out of every mode-1 result. The filters rows expect sort 3 to
    // pass 酒水 (K-1), and sort 4 with brand 3 to pass 主食 plus 点心 (K-2).
    const QList<QVariantList> rows = {{"K-1", "可乐", 3, 2, 1},
                                      {"K-2", "可口饼", 4, 3, 1},
                                      {"K-3", "冰可乐", 3, 2, 1},
                                      {"K-4", "可可", 3, 2, 0}};
    for (const QVariantList &r : rows)
        t.db.exec("INSERT INTO Pro2 (Pro2Card, Pro2Name, Pro2PinYing, Pro2ShouJia, Pro2SortID, "
                  "Pro2BrandID, Pro2Show) VALUES (?, ?, 'K', 5, ?, ?, ?)",
                  r);
}

// The dialog reads the mode when it opens. listsFilledOnceEachOpening changes it between openings
// of one dialog object and gets a different brand list.
void setMode(TestDatabase &t, const QString &mode)
{
    t.session.settings.SaoMaYes = mode;
}

// Runs the modal search; `act` works in the open dialog. The dialog is
// closed without a pick when `act` leaves it open.
std::optional<QString> pick(TFrmGoodsQuery &dialog, const std::function<void()> &act)
{
    // The timer lives no longer than this call: when PickCode() refuses
    // without opening the dialog, it never fires into the finished call.
    QTimer timer;
    // Zero delay plus single shot means act runs exactly once, as soon as PickCode's modal loop
    // processes events.
    timer.setSingleShot(true);
    // act is taken by reference and runs only while this call is active. Rejecting a still-visible
    // dialog makes PickCode return without a pick, so a test can never hang in the modal loop.
    QObject::connect(&timer, &QTimer::timeout, &dialog, [&] {
        act();
        if (dialog.isVisible())
            dialog.reject();
    });
    timer.start(0);
    // The result holds a code only after a pick. It is nullopt when the dialog was rejected, or
    // when it refused to open (see hostDatabaseProblems).
    return dialog.PickCode();
}

} // namespace

class TestTFrmGoodsQuery : public QObject
{
    Q_OBJECT
private slots:
    void filters_data();
    void filters();
    void columnsOfTheMode_data();
    void columnsOfTheMode();
    void pickHandsBackTheCode_data();
    void pickHandsBackTheCode();
    void emptyResultPicksNothing();
    void otherModeListsNothing();
    void listsFilledOnceEachOpening();
    void hostDatabaseProblems_data();
    void hostDatabaseProblems();
    void hostTablesMissing();
};

void TestTFrmGoodsQuery::filters_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("brand");
    QTest::addColumn<QString>("codeColumn");
    QTest::addColumn<QStringList>("codes");
    // Mode 1 lists catalogue products in the 编码 column: the demo's eight products plus K-1 to K-3.
    // K-4 is absent because its Pro2Show is 0.
    QTest::newRow("1: everything on sale") << "1"
                                           << ""
                                           << ""
                                           << ""
                                           << "编码"
                                           << QStringList{"6901000000011",
                                                          "6901000000028",
                                                          "6901000000035",
                                                          "6901000000042",
                                                          "6901000000059",
                                                          "6901000000066",
                                                          "6901000000073",
                                                          "6901000000080",
                                                          "K-1",
                                                          "K-2",
                                                          "K-3"};
    // The name is matched as a prefix. 可乐 and 可口饼 pass, 冰可乐 fails because 可 is not first, and 可可
    // is not on sale.
    QTest::newRow("1: name begins with 可") << "1"
                                            << "可"
                                            << ""
                                            << ""
                                            << "编码" << QStringList{"K-1", "K-2"};
    // Adding 酒水 as the category drops K-2, whose sort id differs from K-1's.
    QTest::newRow("1: name and category") << "1"
                                          << "可"
                                          << "酒水"
                                          << ""
                                          << "编码" << QStringList{"K-1"};
    QTest::newRow("1: category and brand")
        << "1"
        << ""
        << "主食"
        << "点心"
        << "编码" << QStringList{"6901000000073", "6901000000080", "K-2"};
    // A quote inside the name must not break the query. The result is empty, and filters() also
    // requires that no message was prompted.
    QTest::newRow("1: quote finds nothing") << "1"
                                            << "可'乐"
                                            << ""
                                            << ""
                                            << "编码" << QStringList{};
    // "%" is taken literally rather than as a wildcard, so no product matches.
    QTest::newRow("1: percent is literal") << "1"
                                           << "%"
                                           << ""
                                           << ""
                                           << "编码" << QStringList{};
    // Mode 2 lists goods and identifies them in the 条码 column instead of 编码.
    QTest::newRow("2: everything")
        << "2"
        << ""
        << ""
        << ""
        << "条码"
        << QStringList{"6920000000017", "6920000000024", "6920000000031", "6920000000048"};
    QTest::newRow("2: goods name") << "2"
                                   << "纯棉"
                                   << ""
                                   << ""
                                   << "条码" << QStringList{"6920000000017", "6920000000024"};
    QTest::newRow("2: category") << "2"
                                 << ""
                                 << "日用品"
                                 << ""
                                 << "条码" << QStringList{"6920000000048"};
    QTest::newRow("2: brand and name") << "2"
                                       << "厨师"
                                       << ""
                                       << "本店周边"
                                       << "条码" << QStringList{"6920000000031"};
    QTest::newRow("2: quote finds nothing") << "2"
                                            << "'"
                                            << ""
                                            << ""
                                            << "条码" << QStringList{};
    // Mode 3 lists all four host items by their host barcodes.
    QTest::newRow("3: everything")
        << "3"
        << ""
        << ""
        << ""
        << "条码"
        << QStringList{"6930000000011", "6930000000028", "6930000000035", "6930000000042"};
    // In mode 3 the name matches anywhere. 红茶, 冰绿茶饮料 and 茶点蛋糕 have 茶 at different positions, and
    // 可颂 has none.
    QTest::newRow("3: 茶 anywhere")
        << "3"
        << "茶"
        << ""
        << ""
        << "条码" << QStringList{"6930000000011", "6930000000028", "6930000000035"};
    // In mode 3 the brand combo holds the host categories. 烘焙 (Code 13) keeps items 3 and 4, and 茶
    // then keeps only item 3.
    QTest::newRow("3: host category as brand") << "3"
                                               << "茶"
                                               << ""
                                               << "烘焙"
                                               << "条码" << QStringList{"6930000000035"};
    // The category combo still accepts a value in mode 3, but it does not narrow the host rows.
    QTest::newRow("3: category list does not filter")
        << "3"
        << ""
        << "热菜"
        << ""
        << "条码"
        << QStringList{"6930000000011", "6930000000028", "6930000000035", "6930000000042"};
    QTest::newRow("3: quote finds nothing") << "3"
                                            << "O'"
                                            << ""
                                            << ""
                                            << "条码" << QStringList{};
}

void TestTFrmGoodsQuery::filters()
{
    QFETCH(QString, mode);
    QFETCH(QString, name);
    QFETCH(QString, category);
    QFETCH(QString, brand);
    QFETCH(QString, codeColumn);
    QFETCH(QStringList, codes);
    TestDatabase t(TestDatabase::Content::Demo);
    addColaProducts(t);
    t.session.settings.HostDbPath = makeHostDatabase(t.folder());
    setMode(t, mode);
    TFrmGoodsQuery dialog(t.ctx);
    QStringList shown;
    // Every check runs inside the open dialog, because pick() rejects it afterwards and the grid
    // may then be emptied. The column is copied into shown for use after the call.
    pick(dialog, [&] {
        TypeText(dialog.edt_ProCard, name);
        if (!category.isEmpty())
            dialog.cb_ProSort->setCurrentText(category);
        if (!brand.isEmpty())
            dialog.cb_ProBrand->setCurrentText(brand);
        // With no filter value given, the combos must sit on their "all" entries, so each row also
        // checks the default selection.
        QCOMPARE(dialog.cb_ProSort->currentText(), category.isEmpty() ? "全部分类" : category);
        QCOMPARE(dialog.cb_ProBrand->currentText(), brand.isEmpty() ? "全部品牌" : brand);
        shown = GridColumn(dialog.DBGrid1, codeColumn);
    });
    QCOMPARE(shown, codes);
    // No row, including those with quotes or "%", may raise a message.
    QVERIFY2(t.prompter.messages.isEmpty(), qPrintable(t.prompter.messages.join('\n')));
}

void TestTFrmGoodsQuery::columnsOfTheMode_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<int>("firstWidth");
    // The first column must be at least 30 wide (60 in mode 3) and every other column at least 80,
    // per the loop below.
    QTest::newRow("1") << "1" << QStringList{"序号", "编码", "产品名", "分类", "品牌"} << 30;
    QTest::newRow("2") << "2" << QStringList{"货号", "货名", "款号", "款型", "类名",
                                             "品牌", "颜色", "尺码", "条码"}
                       << 30;
    QTest::newRow("3") << "3" << QStringList{"序号", "编码", "产品名", "品牌", "条码"} << 60;
}

void TestTFrmGoodsQuery::columnsOfTheMode()
{
    QFETCH(QString, mode);
    QFETCH(QStringList, titles);
    QFETCH(int, firstWidth);
    TestDatabase t(TestDatabase::Content::Demo);
    t.session.settings.HostDbPath = makeHostDatabase(t.folder());
    setMode(t, mode);
    TFrmGoodsQuery dialog(t.ctx);
    pick(dialog, [&] {
        QCOMPARE(dialog.windowTitle(), QStringLiteral("产品搜索"));
        QCOMPARE(dialog.DBGrid1->titles(), titles);
        QVERIFY(HasLeastWidth(dialog.DBGrid1, 0, firstWidth));
        for (int i = 1; i < titles.size(); ++i)
            QVERIFY(HasLeastWidth(dialog.DBGrid1, i, 80));
        QCOMPARE(dialog.DBGrid1->horizontalHeader()->defaultAlignment(), Qt::AlignCenter);
        // A filter keeps the columns.
        TypeText(dialog.edt_ProCard, "x");
        QVERIFY(HasLeastWidth(dialog.DBGrid1, 0, firstWidth));
    });
}

void TestTFrmGoodsQuery::pickHandsBackTheCode_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    // Mode 1 hands back the product code, while modes 2 and 3 hand back the barcode.
    QTest::newRow("1: the product code") << "1"
                                         << "水煮"
                                         << "6901000000028";
    QTest::newRow("2: the barcode") << "2"
                                    << "保温"
                                    << "6920000000048";
    QTest::newRow("3: the host barcode") << "3"
                                         << "可颂"
                                         << "6930000000042";
}

void TestTFrmGoodsQuery::pickHandsBackTheCode()
{
    QFETCH(QString, mode);
    QFETCH(QString, name);
    QFETCH(QString, code);
    TestDatabase t(TestDatabase::Content::Demo);
    t.session.settings.HostDbPath = makeHostDatabase(t.folder());
    setMode(t, mode);
    TFrmGoodsQuery dialog(t.ctx);
    bool closedByPick = false;
    const std::optional<QString> picked = pick(dialog, [&] {
        TypeText(dialog.edt_ProCard, name);
        // The name must narrow the grid to exactly one row, so that double-clicking row 0 picks
        // the expected item.
        QCOMPARE(dialog.DBGrid1->rowCount(), 1);
        DoubleClickRow(dialog.DBGrid1, 0);
        // Visibility is read right after the double-click and before pick() would reject. A hidden
        // dialog therefore proves the pick itself closed it.
        closedByPick = !dialog.isVisible();
    });
    QVERIFY(closedByPick);
    QCOMPARE(picked, std::optional<QString>(code));
    // Closing empties the filters and the lists.
    QVERIFY(dialog.edt_ProCard->text().isEmpty());
    QCOMPARE(dialog.cb_ProSort->count(), 0);
    QCOMPARE(dialog.cb_ProBrand->count(), 0);

    // Closed without a pick: nothing.
    QCOMPARE(pick(dialog, [] {}), std::nullopt);
}

void TestTFrmGoodsQuery::emptyResultPicksNothing()
{
    TestDatabase t(TestDatabase::Content::Demo);
    setMode(t, "1");
    TFrmGoodsQuery dialog(t.ctx);
    bool stillOpen = false;
    const std::optional<QString> picked = pick(dialog, [&] {
        TypeText(dialog.edt_ProCard, "没有");
        QCOMPARE(dialog.DBGrid1->rowCount(), 0);
        // The handler is called directly because there is no row to double-click. With zero rows
        // it must neither close the dialog nor pick.
        dialog.DBGrid1DblClick();
        stillOpen = dialog.isVisible();
    });
    QVERIFY(stillOpen);
    QCOMPARE(picked, std::nullopt);
}

void TestTFrmGoodsQuery::otherModeListsNothing()
{
    TestDatabase t(TestDatabase::Content::Demo);
    // "0" is none of the listed modes. The grid stays empty before and after typing, and no
    // message is shown.
    setMode(t, "0");
    TFrmGoodsQuery dialog(t.ctx);
    // Starting at -1 proves act ran: a final 0 is only reached if both row counts read 0.
    int rows = -1;
    const std::optional<QString> picked = pick(dialog, [&] {
        rows = dialog.DBGrid1->rowCount();
        TypeText(dialog.edt_ProCard, "鱼");
        rows += dialog.DBGrid1->rowCount();
    });
    QCOMPARE(rows, 0);
    QCOMPARE(picked, std::nullopt);
    QVERIFY(t.prompter.messages.isEmpty());
}

void TestTFrmGoodsQuery::listsFilledOnceEachOpening()
{
    TestDatabase t(TestDatabase::Content::Demo);
    t.session.settings.HostDbPath = makeHostDatabase(t.folder());
    // Hiding 主食 in the category table must not remove it from the combo, as the expected list
    // below shows.
    t.db.exec("UPDATE SL_ProSort SET ProSortShow = '0' WHERE ProSortName = '主食'");
    TFrmGoodsQuery dialog(t.ctx);
    // One dialog is opened three times. The repeated "1" checks that a second opening does not
    // append a second copy of the lists, and "3" switches the brands to host categories.
    for (const QString mode : {"1", "1", "3"}) {
        setMode(t, mode);
        QStringList sorts, brands;
        pick(dialog, [&] {
            for (int i = 0; i < dialog.cb_ProSort->count(); ++i)
                sorts << dialog.cb_ProSort->itemText(i);
            for (int i = 0; i < dialog.cb_ProBrand->count(); ++i)
                brands << dialog.cb_ProBrand->itemText(i);
        });
        // Every category, shown or not, in table order.
        QCOMPARE(sorts,
                 QStringList({"全部分类", "热菜", "凉菜", "酒水", "主食", "服装", "日用品"}));
        QCOMPARE(brands, mode == QLatin1String("3")
                             ? QStringList({"全部品牌", "饮料", "烘焙"})
                             : QStringList({"全部品牌", "招牌菜", "饮品", "点心", "本店周边"}));
    }
}

void TestTFrmGoodsQuery::hostDatabaseProblems_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("message");
    // An empty file leaves HostDbPath cleared, "missing" names a file that is never written, and
    // "notes.txt" is filled with plain text. Only the start of each message is compared.
    QTest::newRow("not set") << ""
                             << ""
                             << "没有设置第三方软件的数据库文件";
    QTest::newRow("missing") << "missing.db"
                             << ""
                             << "找不到或无法读取第三方软件的数据库文件";
    QTest::newRow("not a database") << "notes.txt"
                                    << "这不是数据库，只是一段文字。"
                                    << "文件不是可以读取的第三方软件数据库";
}

void TestTFrmGoodsQuery::hostDatabaseProblems()
{
    QFETCH(QString, file);
    QFETCH(QString, content);
    QFETCH(QString, message);
    TestDatabase t(TestDatabase::Content::Demo);
    setMode(t, "3");
    // The demo names its host file; "not set" is a shop that names none.
    t.session.settings.HostDbPath.clear();
    if (!file.isEmpty()) {
        t.session.settings.HostDbPath = t.folder() + "/" + file;
        if (!content.isEmpty()) {
            QFile f(t.session.settings.HostDbPath);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The text is repeated 200 times and written as UTF-8, so the file has content but is
            // not a database.
            f.write(content.repeated(200).toUtf8());
        }
    }
    TFrmGoodsQuery dialog(t.ctx);
    bool opened = false;
    // opened stays false because PickCode refuses before showing the dialog. The timer then dies
    // with pick() and never fires.
    const std::optional<QString> picked = pick(dialog, [&] { opened = true; });
    QVERIFY(!opened);
    QCOMPARE(picked, std::nullopt);
    // Exactly one message is expected for the refused opening.
    QCOMPARE(t.prompter.messages.size(), 1);
    QVERIFY2(t.prompter.messages.first().startsWith(message),
             qPrintable(t.prompter.messages.first()));
    // Once the file is set right, the next opening works.
    t.prompter.clear();
    // Only the path changes, on the same dialog object, and the next opening lists all four host
    // rows without any message.
    t.session.settings.HostDbPath = makeHostDatabase(t.folder());
    int rows = 0;
    pick(dialog, [&] { rows = dialog.DBGrid1->rowCount(); });
    QCOMPARE(rows, 4);
    QVERIFY(t.prompter.messages.isEmpty());
}

void TestTFrmGoodsQuery::hostTablesMissing()
{
    TestDatabase t(TestDatabase::Content::Demo);
    setMode(t, "3");
    // A database, but not the host's: the statements fail and say so.
    t.session.settings.HostDbPath = t.file();
    TFrmGoodsQuery dialog(t.ctx);
    int rows = -1;
    pick(dialog, [&] {
        rows = dialog.DBGrid1->rowCount();
        TypeText(dialog.edt_ProCard, "茶");
    });
    QCOMPARE(rows, 0);
    QVERIFY(!t.prompter.messages.isEmpty());
    for (const QString &m : t.prompter.messages)
        QVERIFY2(m.startsWith("错误:") && m.contains("PType", Qt::CaseInsensitive), qPrintable(m));
}

MEMBERPOS_TEST_MAIN(TestTFrmGoodsQuery)
#include "tst_TFrmGoodsQuery.moc"
