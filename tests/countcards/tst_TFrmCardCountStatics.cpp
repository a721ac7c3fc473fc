/*
 * Drives the count statistics window through its widgets over the shop that CountStatisticsFixture
 * fills, and checks the four total labels, the grid, the column widths and the prompter's
 * messages. Each test starts from init(), which builds a fresh TestDatabase, logs in, fills the
 * fixture and shows a new form. cleanup() destroys the form before the database whose context it
 * was built on. The private helpers find controls by object name, set the dates and list choices,
 * press 统计 and read the results back, so each test reads as operator actions followed by checks.
 */
#include "countcards/CountStatisticsFixture.h"
#include "countcards/TFrmCardCountStatics.h"
#include "support/GuiInput.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"
#include "widgets/CriteriaBarWidget.h"
#include "widgets/DataGridWidget.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

// The count statistics driven through its controls, on the shop of
// CountStatisticsFixture.h (rows around 5 to 7 March 2024, a refund of 3
// on the 6th; today is 5 March 2024).
class TestTFrmCardCountStatics : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opensOnToday();
    void statistics_data();
    void statistics();
    void endBeforeStart();
    void storeOfTheOperator();
    void storeOfTheOperatorNotOnFile();
    void keyboardOnly();
    void exportWritesTheRows();
    void refreshesOnNotice();
    void showingAgainStartsAfresh();

private:
    // Looks a control up by object name under the current form, so it must be called again after
    // make() replaces the window.
    template <typename W> W *find(const char *name) { return FindControl<W>(form.get(), name); }
    QPushButton *button(const char *name) { return find<QPushButton>(name); }
    QComboBox *list(const char *name) { return find<QComboBox>(name); }
    DataGridWidget *grid() { return find<DataGridWidget>("DBGrid1"); }
    // Keyboard tests need the window active for focus and key events to reach it. A QVERIFY
    // failure here only leaves this helper, but the test is still marked failed.
    void open()
    {
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    // The new form is built before the assignment releases the old one. Tests that change the
    // session first reset form themselves, so the old window is gone before the new one reads the
    // login.
    void make()
    {
        form = std::make_unique<TFrmCardCountStatics>(t->ctx);
        open();
    }
    // The order is card count, top-up count, top-up score, sale count, and every expected list
    // below follows it. The first label is decimal ("0.00", "107.75") in top-up mode but plain "0"
    // after counting consumptions.
    QStringList totals()
    {
        QStringList out;
        for (const char *name : {"lblTotalCardCount", "lblTotalAddCardCount",
                                 "lblTotalAddCountScore", "lblTotalSaleCount"})
            out << find<QLabel>(name)->text();
        return out;
    }
    // Item texts in index order, so a comparison also checks that 全部 comes first.
    QStringList entries(const char *name)
    {
        QStringList out;
        for (int i = 0; i < list(name)->count(); ++i)
            out << list(name)->itemText(i);
        return out;
    }
    // findText matches exactly and case-sensitively by default. A missing entry fails with the
    // text itself as the message instead of silently choosing index -1.
    void choose(const char *name, const QString &text)
    {
        const int at = list(name)->findText(text);
        QVERIFY2(at >= 0, qPrintable(text));
        list(name)->setCurrentIndex(at);
    }
    // Sets start then end without checking them, so endBeforeStart can put in a reversed range.
    void days(const QDate &start, const QDate &end)
    {
        find<QDateEdit>("BeginDate")->setDate(start);
        find<QDateEdit>("EndDate")->setDate(end);
    }
    // A real mouse click, so the button's click handling runs as it would for an operator.
    void count() { QTest::mouseClick(button("btnStatics"), Qt::LeftButton); }
    // One least width per model column, compared with CountStatistics::Widths for the mode that
    // was counted.
    QList<int> widths()
    {
        QList<int> out;
        for (int i = 0; i < grid()->model()->columnCount(); ++i)
            out << LeastWidthHeld(grid(), i);
        return out;
    }

    // Owns the database, session, clock, prompter and the context the form is built on; it must
    // outlive form.
    std::unique_ptr<TestDatabase> t;
    std::unique_ptr<TFrmCardCountStatics> form;
};

// The form is made only after the fixture is filled, because the lists are read when the window is
// shown.
void TestTFrmCardCountStatics::init()
{
    t = std::make_unique<TestDatabase>();
    t->loginAs();
    CountStatisticsFixture::Fill(t->db);
    make();
}

// Form first: it was built on t->ctx and must not outlive it.
void TestTFrmCardCountStatics::cleanup()
{
    form.reset();
    t.reset();
}

// The clock's today is 5 March 2024, so both dates open on it and nothing is counted until 统计 is
// pressed.
void TestTFrmCardCountStatics::opensOnToday()
{
    QCOMPARE(form->windowTitle(), QStringLiteral("计次统计"));
    QCOMPARE(find<QLabel>("lblTitle")->text(), QStringLiteral("计次统计"));
    QVERIFY(form->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(!form->isModal());
    QCOMPARE(find<QGroupBox>("GroupBox1")->title(), QStringLiteral("  统计  "));
    QCOMPARE(find<QGroupBox>("GroupBox2")->title(), QStringLiteral("  合计  "));
    QCOMPARE(find<QLabel>("Panel1")->text(), QStringLiteral("记次明细记录"));

    // Captions of the controls, in the kit's bar and beside it.
    QStringList captions;
    // Only labels with a buddy are taken, as "buddyName=caption". Sorting makes the check
    // independent of the order in which findChildren returns the labels.
    for (const QLabel *label : form->findChildren<QLabel *>()) {
        if (label->buddy())
            captions << label->buddy()->objectName() + QLatin1Char('=') + label->text();
    }
    captions.sort();
    QCOMPARE(captions,
             (QStringList{"BeginDate=开始日期：", "EndDate=至", "cbAdmin=操作员：",
                          "cbSalePerson=销售员：", "cbService=计次项目：", "cbStore=店名："}));
    QCOMPARE(find<QDateEdit>("BeginDate")->date(), QDate(2024, 3, 5));
    QCOMPARE(find<QDateEdit>("EndDate")->date(), QDate(2024, 3, 5));
    // 全部, then the shown ones only.
    QCOMPARE(entries("cbService"), (QStringList{"全部", "洗车", "按摩"}));
    QCOMPARE(entries("cbSalePerson"), (QStringList{"全部", "小王", "小李"}));
    QCOMPARE(entries("cbStore"), (QStringList{"全部", "总店", "O’Neil 100%_店"}));
    QCOMPARE(entries("cbAdmin"), (QStringList{"全部", "admin", "收银员"}));
    for (const char *name : {"cbService", "cbSalePerson", "cbStore", "cbAdmin"})
        QCOMPARE(list(name)->currentIndex(), 0);
    QVERIFY(find<QRadioButton>("rbAddCardCount")->isChecked());
    QCOMPARE(find<QRadioButton>("rbAddCardCount")->text(), QStringLiteral("显示充次信息"));
    QCOMPARE(find<QRadioButton>("rbCardSaleCount")->text(), QStringLiteral("显示消费信息"));
    QCOMPARE(button("btnStatics")->text(), QStringLiteral("统计(&S)"));
    QCOMPARE(button("btnClose")->text(), QStringLiteral("关闭(&C)"));
    QCOMPARE(button("BitBtn1")->text(), QStringLiteral("导出EXCEL"));

    // Nothing counted yet: the reset figures over the empty top-up list.
    QCOMPARE(totals(), (QStringList{"0.00", "0", "0", "0"}));
    QCOMPARE(grid()->rowCount(), 0);
    QCOMPARE(grid()->titles().size(), 13);
    QCOMPARE(widths(), CountStatistics::Widths(CountStatistics::Mode::TopUps));
    // Only the horizontal part of the header alignment is masked out and checked.
    QCOMPARE(grid()->horizontalHeader()->defaultAlignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    QVERIFY(t->prompter.messages.isEmpty());
}

void TestTFrmCardCountStatics::statistics_data()
{
    QTest::addColumn<bool>("topUps");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("daogou");
    QTest::addColumn<QString>("store");
    QTest::addColumn<QString>("admin");
    QTest::addColumn<QStringList>("totals");
    QTest::addColumn<QStringList>("rows");

    const QDate d5(2024, 3, 5), d6(2024, 3, 6), d7(2024, 3, 7);
    QTest::newRow("top-ups, 全部 everywhere")
        << true << d5 << d7 << "全部"
        << "全部"
        << "全部"
        << "全部" << QStringList{"107.75", "11", "11", "0"} << QStringList{"2", "6", "3", "4"};
    QTest::newRow("today only") << true << d5 << d5 << "全部"
                                << "全部"
                                << "全部"
                                << "全部" << QStringList{"50.50", "5", "5", "0"}
                                << QStringList{"2"};
    QTest::newRow("the store with a quote and wildcards")
        << true << d5 << d7 << "全部"
        << "全部"
        << "O’Neil 100%_店"
        << "全部" << QStringList{"27.00", "3", "3", "0"} << QStringList{"6", "3"};
    QTest::newRow("one item, one operator")
        << true << d5 << d7 << "洗车"
        << "全部"
        << "全部"
        << "admin" << QStringList{"80.75", "8", "8", "0"} << QStringList{"2", "4"};
    // In consumption mode the first three totals are plain "0" and the last is the net use count.
    // Rows 2, 3 and 4 hold 3, -3 and 2, so 3 - 3 + 2 = 2. The 洗车 row below keeps rows 2 and 3,
    // giving 3 - 3 = 0, and the 小李 row on the 6th keeps only the refund, -3.
    QTest::newRow("consumptions net of the refund")
        << false << d5 << d7 << "全部"
        << "全部"
        << "全部"
        << "全部" << QStringList{"0", "0", "0", "2"} << QStringList{"2", "3", "4"};
    QTest::newRow("a consumption and its refund")
        << false << d5 << d7 << "洗车"
        << "全部"
        << "全部"
        << "全部" << QStringList{"0", "0", "0", "0"} << QStringList{"2", "3"};
    QTest::newRow("the refund's own shop assistant")
        << false << d6 << d6 << "全部"
        << "小李"
        << "全部"
        << "全部" << QStringList{"0", "0", "0", "-3"} << QStringList{"3"};
}

// Top-ups are the default, so the radio button is clicked only for consumptions. The lists are
// always chosen, even as 全部, to show that choosing 全部 filters nothing.
void TestTFrmCardCountStatics::statistics()
{
    QFETCH(bool, topUps);
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QFETCH(QString, item);
    QFETCH(QString, daogou);
    QFETCH(QString, store);
    QFETCH(QString, admin);
    QFETCH(QStringList, totals);
    QFETCH(QStringList, rows);
    if (!topUps)
        QTest::mouseClick(find<QRadioButton>("rbCardSaleCount"), Qt::LeftButton);
    days(start, end);
    choose("cbService", item);
    choose("cbSalePerson", daogou);
    choose("cbStore", store);
    choose("cbAdmin", admin);
    count();
    QVERIFY(t->prompter.messages.isEmpty());
    QCOMPARE(this->totals(), totals);
    QCOMPARE(GridColumn(grid(), "序号"), rows);
    // The grid's layout follows the mode: 13 titles for top-ups, 11 for consumptions.
    QCOMPARE(grid()->titles().size(), topUps ? 13 : 11);
    const auto mode = topUps ? CountStatistics::Mode::TopUps : CountStatistics::Mode::Consumptions;
    QCOMPARE(widths(), CountStatistics::Widths(mode));
    // The choices stay.
    QCOMPARE(list("cbStore")->currentText(), store);
    QCOMPARE(find<QDateEdit>("BeginDate")->date(), start);
}

// A first count over 5 to 7 March loads 4 rows, so the check can see that the refused count leaves
// them in place.
void TestTFrmCardCountStatics::endBeforeStart()
{
    days(QDate(2024, 3, 5), QDate(2024, 3, 7));
    count();
    QCOMPARE(totals().first(), QStringLiteral("107.75"));
    days(QDate(2024, 3, 7), QDate(2024, 3, 6));
    count();
    // A start after the end is refused with one message. The totals go back to the reset figures,
    // the grid is not reloaded, and focus goes to the end date.
    QCOMPARE(t->prompter.messages, QStringList{"开始日期不能大于结束日期!"});
    // The figures are reset, the list stays as it was.
    QCOMPARE(totals(), (QStringList{"0.00", "0", "0", "0"}));
    QCOMPARE(grid()->totalRowCount(), 4);
    QVERIFY(find<QDateEdit>("EndDate")->hasFocus());
}

// The login's store id is set with blanks around it. Only that store is then listed after 全部,
// which shows the id is matched with the blanks ignored.
void TestTFrmCardCountStatics::storeOfTheOperator()
{
    // The form is dropped before the session changes, so the new one reads the new store id when
    // it is shown.
    form.reset();
    t->session.login.MyDianMianID = QStringLiteral(" 2 ");
    make();
    QCOMPARE(entries("cbStore"), (QStringList{"全部", "O’Neil 100%_店"}));
    QCOMPARE(list("cbStore")->currentIndex(), 0);
    QVERIFY(t->prompter.messages.isEmpty());
    // 全部 still counts every store.
    days(QDate(2024, 3, 5), QDate(2024, 3, 7));
    count();
    QCOMPARE(totals().first(), QStringLiteral("107.75"));
    // The list follows the operator logged in when the window is shown.
    form->hide();
    t->session.login.MyDianMianID = QStringLiteral("1");
    open();
    QCOMPARE(entries("cbStore"), (QStringList{"全部", "总店"}));
}

// A store id with no matching store gives one message. The list keeps only 全部 with nothing chosen.
void TestTFrmCardCountStatics::storeOfTheOperatorNotOnFile()
{
    form.reset();
    t->session.login.MyDianMianID = QStringLiteral("3"); // a store not shown
    make();
    QCOMPARE(t->prompter.messages, QStringList{"数据库中没有找到本店的资料，请与管理员联系。"});
    QCOMPARE(entries("cbStore"), QStringList{"全部"});
    QCOMPARE(list("cbStore")->currentIndex(), -1);
    // No store chosen counts every store.
    days(QDate(2024, 3, 5), QDate(2024, 3, 7));
    count();
    QCOMPARE(totals().first(), QStringLiteral("107.75"));
}

// Focus starts on the begin date. Enter in a criteria control counts without 统计 being pressed.
void TestTFrmCardCountStatics::keyboardOnly()
{
    auto *begin = find<QDateEdit>("BeginDate");
    QVERIFY(begin->hasFocus());
    begin->setDate(QDate(2024, 3, 4));
    // Enter in the criteria counts.
    QTest::keyClick(begin, Qt::Key_Return);
    // The end date is still 5 March, so this covers 4 to 5 March: 150.50 against 50.50 for the 5th
    // alone, which leaves 100.00 and 10 counts on the 4th.
    QCOMPARE(totals(), (QStringList{"150.50", "15", "15", "0"}));
    // The item list: 按摩 by the arrow keys, then Enter.
    find<QDateEdit>("EndDate")->setDate(QDate(2024, 3, 7));
    list("cbService")->setFocus();
    // Two Down presses move from 全部 at index 0 to index 2, 按摩.
    QTest::keyClick(list("cbService"), Qt::Key_Down);
    QTest::keyClick(list("cbService"), Qt::Key_Down);
    QCOMPARE(list("cbService")->currentText(), QStringLiteral("按摩"));
    QTest::keyClick(list("cbService"), Qt::Key_Return);
    QCOMPARE(totals(), (QStringList{"27.00", "3", "3", "0"}));
    // The consumptions by arrow key, then Enter.
    auto *topUps = find<QRadioButton>("rbAddCardCount");
    topUps->setFocus();
    // Right arrow moves the checked radio button to the consumptions, and Enter on it counts. The
    // net 2 over 4 to 7 March matches the 5 to 7 March figure, so the 4th holds no consumption.
    QTest::keyClick(topUps, Qt::Key_Right);
    QVERIFY(find<QRadioButton>("rbCardSaleCount")->isChecked());
    QTest::keyClick(find<QRadioButton>("rbCardSaleCount"), Qt::Key_Return);
    QCOMPARE(totals(), (QStringList{"0", "0", "0", "2"}));
    // Enter on the grid counts nothing again; Enter on 关闭 closes.
    grid()->setFocus();
    QTest::keyClick(grid(), Qt::Key_Return);
    QVERIFY(form->isVisible());
    button("btnClose")->setFocus();
    QTest::keyClick(button("btnClose"), Qt::Key_Return);
    QVERIFY(!form->isVisible());
    QVERIFY(t->prompter.messages.isEmpty());
}

// The whole year holds 6 consumptions. The save dialog's answer is scripted through t->files. The
// path has no extension, and the export is expected to append .xls and write a non-empty file.
void TestTFrmCardCountStatics::exportWritesTheRows()
{
    QTest::mouseClick(find<QRadioButton>("rbCardSaleCount"), Qt::LeftButton);
    days(QDate(2024, 1, 1), QDate(2024, 12, 31));
    count();
    const QString path = QDir(t->folder()).filePath(QStringLiteral("计次"));
    t->files.saveAnswers << path;
    QTest::mouseClick(button("BitBtn1"), Qt::LeftButton);
    QCOMPARE(t->prompter.last(), QStringLiteral("成功导出6条数据!"));
    QVERIFY(QFileInfo(path + QStringLiteral(".xls")).size() > 0);
}

// The recount on a notice follows the mode of the last count, not the radio button chosen since.
// After switching to top-ups, the totals still come back as consumptions with 11 titles.
void TestTFrmCardCountStatics::refreshesOnNotice()
{
    QTest::mouseClick(find<QRadioButton>("rbCardSaleCount"), Qt::LeftButton);
    days(QDate(2024, 3, 5), QDate(2024, 3, 7));
    count();
    QCOMPARE(totals().last(), QStringLiteral("2"));
    // The radio button changed since: the notice recounts what is shown.
    QTest::mouseClick(find<QRadioButton>("rbAddCardCount"), Qt::LeftButton);
    // A second connection to the same database file writes a consumption, as another till would.
    Database other(QStringLiteral("another till"));
    other.open(t->file());
    CountStatisticsFixture::Use(other, QStringLiteral("2024-03-06 10:00:00"), 1, 1, 1, 1, 4);
    emit t->ctx.notices.countCardsChanged(2);
    // The sale count rises from 2 to 6 and the grid grows from 3 to 4 rows.
    QCOMPARE(totals(), (QStringList{"0", "0", "0", "6"}));
    QCOMPARE(grid()->totalRowCount(), 4);
    QCOMPARE(grid()->titles().size(), 11);
    // Hidden, the window does not count.
    form->hide();
    CountStatisticsFixture::Use(other, QStringLiteral("2024-03-06 11:00:00"), 1, 1, 1, 1, 4);
    emit t->ctx.notices.countCardsChanged(2);
    QCOMPARE(totals().last(), QStringLiteral("6"));
    QVERIFY(t->prompter.messages.isEmpty());
}

// Closing and showing again resets the dates, the mode, the figures, the grid and the choices. It
// also reloads the item and shop-assistant lists, so rows inserted while the window was closed
// appear, appended last.
void TestTFrmCardCountStatics::showingAgainStartsAfresh()
{
    QTest::mouseClick(find<QRadioButton>("rbCardSaleCount"), Qt::LeftButton);
    days(QDate(2024, 3, 1), QDate(2024, 3, 31));
    choose("cbAdmin", QStringLiteral("收银员"));
    count();
    QCOMPARE(totals().last(), QStringLiteral("-3"));
    QTest::mouseClick(button("btnClose"), Qt::LeftButton);
    t->db.exec(QStringLiteral("INSERT INTO TblServiceInfo (FServiceCard, FServiceName) "
                              "VALUES ('D', '足疗')"));
    t->db.exec(QStringLiteral("INSERT INTO SL_DaoGou (DaoGouName) VALUES ('小赵')"));
    open();
    QCOMPARE(find<QDateEdit>("BeginDate")->date(), QDate(2024, 3, 5));
    QVERIFY(find<QRadioButton>("rbAddCardCount")->isChecked());
    QCOMPARE(totals(), (QStringList{"0.00", "0", "0", "0"}));
    QCOMPARE(grid()->rowCount(), 0);
    QCOMPARE(grid()->titles().size(), 13);
    QCOMPARE(list("cbAdmin")->currentIndex(), 0);
    QCOMPARE(entries("cbService").last(), QStringLiteral("足疗"));
    QCOMPARE(entries("cbSalePerson").last(), QStringLiteral("小赵"));
    // Today's top-ups.
    count();
    QCOMPARE(totals(), (QStringList{"50.50", "5", "5", "0"}));
}

MEMBERPOS_TEST_MAIN(TestTFrmCardCountStatics)
#include "tst_TFrmCardCountStatics.moc"
