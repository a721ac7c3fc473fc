// The record navigator: its buttons in both looks, the moves over a lazily
// fetched grid and over other item views, and the editing buttons' signals.

#include "support/TestDatabase.h"
#include "support/TestRunner.h"
#include "widgets/DataGridWidget.h"
#include "widgets/NavigatorBarWidget.h"
#include "widgets/RowTableModel.h"

#include <QListView>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

namespace
{

// A select of `rows` numbered rows, more than the grid fetches at once.
QuerySource numbers(int rows)
{
    // The bound value caps the recursion; rows = 3 gives (1, 'row 1'), (2, 'row 2'), (3, 'row 3').
    return {QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                           "WHERE i < ?) SELECT i AS 序号, 'row ' || i AS 名称 FROM n"),
            {rows}};
}

// A missing button ends the whole program with qFatal rather than failing one check, because
// callers use the pointer at once.
QToolButton *button(NavigatorBar &bar, const char *name)
{
    auto *b = bar.findChild<QToolButton *>(QLatin1String(name));
    if (!b)
        qFatal("no button %s", name);
    return b;
}

void click(NavigatorBar &bar, const char *name)
{
    QTest::mouseClick(button(bar, name), Qt::LeftButton);
}

// Which of the four moves are enabled, as "FPNL" with '-' for a disabled one.
QString movesEnabled(NavigatorBar &bar)
{
    QString s;
    const char *names[] = {"nbFirst", "nbPrior", "nbNext", "nbLast"};
    const char letters[] = "FPNL";
    // The names and letters line up by index. On the first of several rows, for example, the
    // result is "--NL".
    for (int i = 0; i < 4; ++i)
        s += button(bar, names[i])->isEnabled() ? QLatin1Char(letters[i]) : QLatin1Char('-');
    return s;
}

// A grid and its navigator in one shown window.
struct GridWindow {
    // window is declared first, so it exists before grid and bar are created with it as parent. It
    // also deletes both with itself.
    QWidget window;
    DataGridWidget *grid = new DataGridWidget(&window);
    NavigatorBar *bar = new NavigatorBar(NavigatorMoves, NavigatorBar::Look::Icons, &window);

    explicit GridWindow(bool shown = true)
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(grid);
        layout->addWidget(bar);
        // Binding the bar to the grid lets it follow the grid's current row and rows.
        bar->setView(grid);
        window.resize(400, 300);
        if (shown)
            window.show();
    }
};

} // namespace

class TestNavigatorBar : public QObject
{
    Q_OBJECT
private slots:
    void buttons_data();
    void buttons();
    void movesPastTheFetchedRows();
    void movesOnAnEmptyGrid();
    void movesOnOtherViews();
    void beforeMoveCanKeepTheRow();
    void editingButtonsSignal_data();
    void editingButtonsSignal();
};

void TestNavigatorBar::buttons_data()
{
    // Each row gives the buttons asked for, the look, and the object names, texts and tooltips
    // expected in the bar's order.
    QTest::addColumn<int>("buttons");
    QTest::addColumn<bool>("captions");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("tips");
    // The icon look shows no texts, only tooltips.
    QTest::newRow("moves, icons") << int(NavigatorMoves) << false
                                  << QStringList{"nbFirst", "nbPrior", "nbNext", "nbLast"}
                                  << QStringList{"", "", "", ""}
                                  << QStringList{"第一条", "上一条", "下一条", "最后一条"};
    QTest::newRow("editing list, captions")
        << int(NavigatorEditing) << true
        << QStringList{"nbFirst", "nbPrior", "nbNext",   "nbLast",   "nbInsert",
                       "nbEdit",  "nbPost",  "nbCancel", "nbRefresh"}
        << QStringList{"首条", "上条", "下条", "末条", "插入", "编辑", "保存", "取消", "刷新"}
        << QStringList{"第一条",       "上一条",   "下一条",   "最后一条", "插入新记录",
                       "编辑当前记录", "保存修改", "取消修改", "重新读取"};
    // The order is the bar's, whatever order the buttons are asked in.
    QTest::newRow("some, icons") << int(NavigatorBar::Refresh | NavigatorBar::Last |
                                        NavigatorBar::First)
                                 << false << QStringList{"nbFirst", "nbLast", "nbRefresh"}
                                 << QStringList{"", "", "刷新"}
                                 << QStringList{"第一条", "最后一条", "重新读取"};
}

void TestNavigatorBar::buttons()
{
    QFETCH(int, buttons);
    QFETCH(bool, captions);
    QFETCH(QStringList, names);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, tips);
    // The int column is turned back into the Buttons flags.
    NavigatorBar bar(NavigatorBar::Buttons(buttons),
                     captions ? NavigatorBar::Look::Captions : NavigatorBar::Look::Icons);
    QStringList foundNames, foundTexts, foundTips;
    for (QToolButton *b : bar.findChildren<QToolButton *>()) {
        foundNames << b->objectName();
        foundTexts << b->text();
        foundTips << b->toolTip();
        // A button without a caption shows an icon.
        QVERIFY(!b->text().isEmpty() || !b->icon().isNull());
    }
    QCOMPARE(foundNames, names);
    QCOMPARE(foundTexts, texts);
    QCOMPARE(foundTips, tips);
    // button() returns a button only if it was asked for.
    QCOMPARE(bar.button(NavigatorBar::Insert) != nullptr, names.contains("nbInsert"));
}

void TestNavigatorBar::movesPastTheFetchedRows()
{
    TestDatabase t;
    // Hidden at first: a shown grid fetches more by itself when scrolled to
    // its last fetched row.
    GridWindow w(false);
    const int total = 1000;
    w.grid->setSource(t.db, numbers(total));
    RowTableModel *model = w.grid->rowModel();
    QVERIFY2(model->rowCount() < total, "the grid fetched every row at once");
    // A new select starts on row 0. First and Prior are then disabled, while Next and Last stay
    // enabled because more rows exist.
    QCOMPARE(w.grid->currentIndex().row(), 0);
    QCOMPARE(movesEnabled(*w.bar), QString("--NL"));

    // From the last row fetched, 下一条 fetches the next ones.
    const int fetched = model->rowCount();
    // Selecting the last fetched row while hidden fetches nothing more by itself.
    w.grid->selectRow(fetched - 1);
    QCOMPARE(model->rowCount(), fetched);
    QCOMPARE(movesEnabled(*w.bar), QString("FPNL"));
    // moveNext fetches the next rows and moves onto the first new one. That is row index fetched,
    // whose 序号 is fetched + 1 because the numbers start at 1.
    w.bar->moveNext();
    QCOMPARE(w.grid->currentIndex().row(), fetched);
    QCOMPARE(w.grid->currentValue("序号").toInt(), fetched + 1);
    QVERIFY(model->rowCount() > fetched);

    w.window.show();

    // 最后一条 fetches the rest.
    click(*w.bar, "nbLast");
    QCOMPARE(model->rowCount(), total);
    QCOMPARE(w.grid->currentIndex().row(), total - 1);
    QCOMPARE(w.grid->currentValue("序号").toInt(), total);
    QCOMPARE(movesEnabled(*w.bar), QString("FP--"));
    // The whole row is selected and in sight.
    QCOMPARE(w.grid->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(w.grid->selectionModel()->selectedRows().first().row(), total - 1);
    QVERIFY(w.grid->viewport()->rect().intersects(w.grid->visualRect(model->index(total - 1, 0))));

    click(*w.bar, "nbPrior");
    QCOMPARE(w.grid->currentIndex().row(), total - 2);
    click(*w.bar, "nbFirst");
    QCOMPARE(w.grid->currentIndex().row(), 0);
    QCOMPARE(movesEnabled(*w.bar), QString("--NL"));
    // A disabled move does nothing.
    click(*w.bar, "nbPrior");
    QCOMPARE(w.grid->currentIndex().row(), 0);

    // A new select starts on its first row again, the buttons following.
    w.grid->setSource(t.db, numbers(1));
    QCOMPARE(w.grid->currentIndex().row(), 0);
    // With a single row the first row is also the last, so all four moves are disabled.
    QCOMPARE(movesEnabled(*w.bar), QString("----"));
}

void TestNavigatorBar::movesOnAnEmptyGrid()
{
    TestDatabase t;
    GridWindow w;
    // With no select set yet, every move is disabled.
    QCOMPARE(movesEnabled(*w.bar), QString("----"));
    w.grid->setSource(t.db, {QStringLiteral("SELECT 1 AS 序号 WHERE 0"), {}});
    QCOMPARE(w.grid->rowCount(), 0);
    QCOMPARE(movesEnabled(*w.bar), QString("----"));
    QSignalSpy moved(w.bar, &NavigatorBar::moved);
    // Calling the moves directly on an empty grid emits nothing and sets no current index.
    w.bar->moveFirst();
    w.bar->moveNext();
    w.bar->moveLast();
    w.bar->movePrior();
    QCOMPARE(moved.count(), 0);
    QVERIFY(!w.grid->currentIndex().isValid());
}

void TestNavigatorBar::movesOnOtherViews()
{
    // A list view over a plain list model.
    QStringListModel names({"甲", "乙", "丙", "丁"});
    QListView list;
    list.setModel(&names);
    NavigatorBar bar(NavigatorMoves);
    bar.setView(&list);
    // The list starts on 乙 (row 1), so the three clicks below are all real moves.
    list.setCurrentIndex(names.index(1));
    QSignalSpy moved(&bar, &NavigatorBar::moved);
    click(bar, "nbLast");
    QCOMPARE(list.currentIndex().data().toString(), QString("丁"));
    click(bar, "nbPrior");
    QCOMPARE(list.currentIndex().data().toString(), QString("丙"));
    click(bar, "nbFirst");
    QCOMPARE(list.currentIndex().data().toString(), QString("甲"));
    // Each move emits moved once with the new row; after 第一条 that row is 0.
    QCOMPARE(moved.count(), 3);
    QCOMPARE(moved.last().first().toInt(), 0);

    // A table whose first column is hidden: the moves keep the column of the
    // current cell, or take the first one shown.
    QStandardItemModel cells(5, 3);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 3; ++c)
            cells.setItem(r, c, new QStandardItem(QStringLiteral("%1,%2").arg(r).arg(c)));
    QTableView table;
    table.setModel(&cells);
    table.setColumnHidden(0, true);
    bar.setView(&table);
    // The table has no current index yet, so all four buttons are disabled.
    QCOMPARE(movesEnabled(bar), QString("----"));
    click(bar, "nbFirst");
    QVERIFY(!table.currentIndex().isValid()); // disabled without a current row
    // Called directly, moveFirst still moves, landing on column 1, the first shown column.
    bar.moveFirst();
    QCOMPARE(table.currentIndex(), cells.index(0, 1));
    // From a current cell in column 2 the moves stay in column 2.
    table.setCurrentIndex(cells.index(1, 2));
    click(bar, "nbNext");
    QCOMPARE(table.currentIndex(), cells.index(2, 2));
    click(bar, "nbLast");
    QCOMPARE(table.currentIndex(), cells.index(4, 2));

    // Rows added to the model enable the forward moves again.
    QCOMPARE(movesEnabled(bar), QString("FP--"));
    // Appending a sixth row makes the current row no longer the last, so Next and Last are enabled
    // again.
    cells.appendRow({new QStandardItem("5,0"), new QStandardItem("5,1"), new QStandardItem("5,2")});
    QCOMPARE(movesEnabled(bar), QString("FPNL"));
    click(bar, "nbNext");
    QCOMPARE(table.currentIndex(), cells.index(5, 2));
}

void TestNavigatorBar::beforeMoveCanKeepTheRow()
{
    QStringListModel names({"甲", "乙", "丙"});
    QListView list;
    list.setModel(&names);
    NavigatorBar bar(NavigatorMoves);
    bar.setView(&list);
    list.setCurrentIndex(names.index(1));
    int asked = 0;
    bool allow = false;
    // The callback is asked before each move, and a false return keeps the current row.
    bar.setBeforeMove([&] {
        ++asked;
        return allow;
    });
    // Row 1 of three is the middle row, so all four buttons are enabled and each click asks once.
    for (const char *name : {"nbFirst", "nbPrior", "nbNext", "nbLast"})
        click(bar, name);
    QCOMPARE(asked, 4);
    QCOMPARE(list.currentIndex().row(), 1);

    allow = true;
    // With the callback allowing it, the same click moves to row 2.
    click(bar, "nbNext");
    QCOMPARE(asked, 5);
    QCOMPARE(list.currentIndex().row(), 2);
}

void TestNavigatorBar::editingButtonsSignal_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("signal");
    // The number is the index, in the counts list below, of the signal the button must emit.
    QTest::newRow("插入") << "nbInsert" << 0;
    QTest::newRow("编辑") << "nbEdit" << 1;
    QTest::newRow("保存") << "nbPost" << 2;
    QTest::newRow("取消") << "nbCancel" << 3;
    QTest::newRow("刷新") << "nbRefresh" << 4;
}

void TestNavigatorBar::editingButtonsSignal()
{
    QFETCH(QString, name);
    QFETCH(int, signal);
    NavigatorBar bar(NavigatorEditing, NavigatorBar::Look::Captions);
    QStringListModel names({"甲", "乙"});
    QListView list;
    list.setModel(&names);
    bar.setView(&list);
    list.setCurrentIndex(names.index(1));
    QSignalSpy insert(&bar, &NavigatorBar::insertClicked);
    QSignalSpy edit(&bar, &NavigatorBar::editClicked);
    QSignalSpy post(&bar, &NavigatorBar::postClicked);
    QSignalSpy cancel(&bar, &NavigatorBar::cancelClicked);
    QSignalSpy refresh(&bar, &NavigatorBar::refreshClicked);
    QSignalSpy moved(&bar, &NavigatorBar::moved);
    QTest::mouseClick(bar.findChild<QToolButton *>(name), Qt::LeftButton);
    const QList<int> counts = {int(insert.count()), int(edit.count()), int(post.count()),
                               int(cancel.count()), int(refresh.count())};
    // Exactly the one expected signal fires once; the other four stay at 0.
    QList<int> expected(5, 0);
    expected[signal] = 1;
    QCOMPARE(counts, expected);
    // The editing buttons leave the current row to the page.
    QCOMPARE(moved.count(), 0);
    QCOMPARE(list.currentIndex().row(), 1);
}

MEMBERPOS_TEST_MAIN(TestNavigatorBar)
#include "tst_navigatorbar_gui.moc"
