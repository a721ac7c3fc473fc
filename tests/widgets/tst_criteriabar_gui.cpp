// The criteria bar of the report windows: its controls and lists, what 查询
// hands over, and the refusal of an end day before the start day.

#include "support/GuiInput.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"
#include "widgets/CriteriaBarWidget.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

// Lets ReportCriteria be held in a QVariant, so the arguments QSignalSpy records for
// queryRequested can be read back below with value<ReportCriteria>().
Q_DECLARE_METATYPE(ReportCriteria)

namespace
{

// Collects every item text in index order, so a whole list, its leading 全部 included, can be
// compared in one QCOMPARE.
QStringList items(QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Selects the item whose text matches exactly; findText gives -1 when there is none, and then
// QVERIFY2 records the failure with the missing text as its message and returns from this helper,
// leaving the selection unchanged.
void choose(QComboBox *box, const QString &text)
{
    const int at = box->findText(text);
    QVERIFY2(at >= 0, qPrintable(text));
    box->setCurrentIndex(at);
}

} // namespace

// Each private slot is run by QtTest as a test. A slot ending in _data supplies the rows for the
// slot of the same name, which is run once per row.
class TestCriteriaBar : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the tests. It registers the type at run time as well, so the signal spies
    // can record a ReportCriteria argument.
    void initTestCase() { qRegisterMetaType<ReportCriteria>(); }
    void controls();
    void withoutShopAndOperator();
    void queryHandsOverCriteria_data();
    void queryHandsOverCriteria();
    void endBeforeStartRefused();
    void listsReadAgainOnShow();
    void windowOfItsOwn();
    void twoShopsOfOneName();
};

void TestCriteriaBar::controls()
{
    TestDatabase t(TestDatabase::Content::Demo);
    // A shop stored with StoreShow '0' is hidden, so the shop list checked below must leave 旧店
    // out.
    t.db.exec(QStringLiteral("INSERT INTO SL_Store (StoreName, StoreShow) VALUES ('旧店', '0')"));
    // The flags ask for the optional combo boxes; without them the bar has date edits and the
    // button only, as withoutShopAndOperator shows.
    CriteriaBar bar(t.ctx, CriteriaBar::Shop | CriteriaBar::Operator);
    bar.show();
    // Both date edits are checked alike: calendar popup, day format and the same start day.
    for (const char *name : {"dtpStart", "dtpEnd"}) {
        auto *date = FindControl<QDateEdit>(&bar, name);
        QVERIFY(date->calendarPopup());
        QCOMPARE(date->displayFormat(), QString("yyyy-MM-dd"));
        QCOMPARE(date->date(), QDate(2024, 3, 5)); // the clock's today
    }
    // Shown shops and every operator, in the order entered, after 全部.
    QCOMPARE(items(FindControl<QComboBox>(&bar, "cbShop")),
             (QStringList{"全部", "总店", "二分店"}));
    QCOMPARE(items(FindControl<QComboBox>(&bar, "cbOperator")),
             (QStringList{"全部", "admin", "收银员"}));
    // Both lists start on 全部, the entry that places no limit.
    QCOMPARE(bar.cbShop->currentText(), QString("全部"));
    QCOMPARE(bar.cbOperator->currentText(), QString("全部"));
    QCOMPARE(FindControl<QPushButton>(&bar, "btnQuery")->text(), QString("查询"));
    // Building the lists must show no message.
    QVERIFY(t.prompter.messages.isEmpty());
}

void TestCriteriaBar::withoutShopAndOperator()
{
    TestDatabase t(TestDatabase::Content::Demo);
    CriteriaBar bar(t.ctx);
    bar.show();
    // With no flags no combo box is created at all, and the public pointers stay null rather than
    // pointing at hidden boxes.
    QVERIFY(!bar.findChild<QComboBox *>());
    QVERIFY(!bar.cbShop && !bar.cbOperator);
    QSignalSpy query(&bar, &CriteriaBar::queryRequested);
    QTest::mouseClick(FindControl<QPushButton>(&bar, "btnQuery"), Qt::LeftButton);
    QCOMPARE(query.count(), 1);
    // query.first() is the argument list of the first emission, and its first entry is the
    // ReportCriteria.
    const auto criteria = query.first().first().value<ReportCriteria>();
    QVERIFY(criteria.anyShop());
    QVERIFY(criteria.anyOperator());
    // The range runs from the start day's midnight to the midnight after the end day. With both
    // days on 2024-03-05, it is "2024-03-05 00:00:00" up to "2024-03-06 00:00:00", which covers
    // the whole of today.
    QCOMPARE(criteria.fromText(), QString("2024-03-05 00:00:00"));
    QCOMPARE(criteria.untilText(), QString("2024-03-06 00:00:00"));
}

void TestCriteriaBar::queryHandsOverCriteria_data()
{
    // Each row gives the two days set, the shop and operator texts chosen, and how many demo sales
    // the built clause must count.
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<QString>("shop");
    QTest::addColumn<QString>("operatorName");
    QTest::addColumn<int>("sales");
    // The demo's sales: five at 总店 by admin, from 28 February to 3 March,
    // and today's (5 March, 08:37) at 二分店 by 收银员.
    QTest::newRow("the demo's week, every shop")
        << QDate(2024, 2, 26) << QDate(2024, 3, 5) << "全部"
        << "全部" << 6;
    // One day only, 29 February, at 总店 by admin: exactly one of the five 总店 sales falls on it.
    QTest::newRow("leap day, 总店") << QDate(2024, 2, 29) << QDate(2024, 2, 29) << "总店"
                                    << "admin" << 1;
    QTest::newRow("二分店") << QDate(2024, 2, 26) << QDate(2024, 3, 5) << "二分店"
                            << "全部" << 1;
    // Every 总店 sale is admin's, so 收银员 there counts none.
    QTest::newRow("收银员 at 总店") << QDate(2024, 2, 26) << QDate(2024, 3, 5) << "总店"
                                    << "收银员" << 0;
    // With start equal to end, today's range still takes in the 08:37 sale made by 收银员.
    QTest::newRow("start equals end: today") << QDate(2024, 3, 5) << QDate(2024, 3, 5) << "全部"
                                             << "收银员" << 1;
    // 4 March lies between the last 总店 sale and today's sale, so a one-day range on it counts
    // nothing.
    QTest::newRow("start equals end, no sales") << QDate(2024, 3, 4) << QDate(2024, 3, 4) << "全部"
                                                << "全部" << 0;
}

void TestCriteriaBar::queryHandsOverCriteria()
{
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QFETCH(QString, shop);
    QFETCH(QString, operatorName);
    QFETCH(int, sales);
    TestDatabase t(TestDatabase::Content::Demo);
    CriteriaBar bar(t.ctx, CriteriaBar::Shop | CriteriaBar::Operator);
    bar.show();
    FindControl<QDateEdit>(&bar, "dtpStart")->setDate(start);
    FindControl<QDateEdit>(&bar, "dtpEnd")->setDate(end);
    choose(FindControl<QComboBox>(&bar, "cbShop"), shop);
    choose(FindControl<QComboBox>(&bar, "cbOperator"), operatorName);
    QSignalSpy query(&bar, &CriteriaBar::queryRequested);
    QTest::mouseClick(FindControl<QPushButton>(&bar, "btnQuery"), Qt::LeftButton);
    QCOMPARE(query.count(), 1);
    const auto criteria = query.first().first().value<ReportCriteria>();
    // The criteria carry the days and the combo texts just as they were set.
    QCOMPARE(criteria.startDay, start);
    QCOMPARE(criteria.endDay, end);
    QCOMPARE(criteria.shop, shop);
    QCOMPARE(criteria.operatorName, operatorName);
    QVERIFY(t.prompter.messages.isEmpty());

    // What a report window does with them.
    QuerySource where;
    // A false return means the clause was built. The spec names the date column SaleDate, and the
    // shop and operator columns StoreID and AdminID, both with MatchBy::Id.
    QVERIFY(!BuildReportWhere(t.db, criteria,
                              {QStringLiteral("SaleDate"), QStringLiteral("StoreID"), MatchBy::Id,
                               QStringLiteral("AdminID"), MatchBy::Id},
                              where));
    // The clause's SQL and its bound values are run against S_Sale, and the count must equal the
    // row's expected number of sales.
    QCOMPARE(t.value(QStringLiteral("SELECT COUNT(*) FROM S_Sale WHERE ") + where.sql, where.binds)
                 .toInt(),
             sales);
}

void TestCriteriaBar::endBeforeStartRefused()
{
    TestDatabase t(TestDatabase::Content::Demo);
    // Only the shop list is asked for; the date check does not depend on the optional lists.
    CriteriaBar bar(t.ctx, CriteriaBar::Shop);
    bar.show();
    // The window is activated, and the test waits for it, so the focus check below can succeed;
    // focus does not move into an inactive window.
    bar.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&bar));
    // Start 1 March and end 29 February: the end lies one day before the start.
    FindControl<QDateEdit>(&bar, "dtpStart")->setDate(QDate(2024, 3, 1));
    FindControl<QDateEdit>(&bar, "dtpEnd")->setDate(QDate(2024, 2, 29));
    QSignalSpy query(&bar, &CriteriaBar::queryRequested);
    QTest::mouseClick(FindControl<QPushButton>(&bar, "btnQuery"), Qt::LeftButton);
    // The refused click emits nothing, shows one message and moves the focus to the end date.
    // QTRY_VERIFY polls, because the focus change can arrive through the event loop.
    QCOMPARE(query.count(), 0);
    QCOMPARE(t.prompter.messages, QStringList{"结束日期不能早于开始日期！"});
    QTRY_VERIFY(FindControl<QDateEdit>(&bar, "dtpEnd")->hasFocus());

    // Put right, the same click queries.
    FindControl<QDateEdit>(&bar, "dtpEnd")->setDate(QDate(2024, 3, 1));
    QTest::mouseClick(FindControl<QPushButton>(&bar, "btnQuery"), Qt::LeftButton);
    QCOMPARE(query.count(), 1);
    QCOMPARE(t.prompter.messages.size(), 1);
}

void TestCriteriaBar::listsReadAgainOnShow()
{
    TestDatabase t(TestDatabase::Content::Demo);
    CriteriaBar bar(t.ctx, CriteriaBar::Shop | CriteriaBar::Operator);
    bar.show();
    choose(bar.cbShop, "二分店");
    choose(bar.cbOperator, "收银员");
    // The shop is inserted without StoreShow, and the reloaded list below shows it.
    t.db.exec(QStringLiteral("INSERT INTO SL_Store (StoreName) VALUES ('三分店')"));
    t.db.exec(QStringLiteral("DELETE FROM admin WHERE Admin_Name = '收银员'"));
    // Hiding and showing the bar again reads both lists anew from the database.
    bar.hide();
    bar.show();
    // The shop chosen is still there and stays chosen; the operator is gone.
    QCOMPARE(items(bar.cbShop), (QStringList{"全部", "总店", "二分店", "三分店"}));
    QCOMPARE(bar.cbShop->currentText(), QString("二分店"));
    // The chosen operator was deleted, so its list falls back to 全部, and criteria() reports that
    // too.
    QCOMPARE(items(bar.cbOperator), (QStringList{"全部", "admin"}));
    QCOMPARE(bar.cbOperator->currentText(), QString("全部"));
    QCOMPARE(bar.criteria().operatorName, QString("全部"));

    // A list that cannot be read is an error and keeps what it showed.
    t.db.exec(QStringLiteral("DROP INDEX idx_store_name"));
    // With the table renamed the shop select can no longer run. reload() then returns false, shows
    // one message starting 错误: and leaves the four items already shown.
    t.db.exec(QStringLiteral("ALTER TABLE SL_Store RENAME TO SL_Store_Old"));
    QVERIFY(!bar.reload());
    QCOMPARE(t.prompter.messages.size(), 1);
    QVERIFY(t.prompter.messages.first().startsWith(QStringLiteral("错误:")));
    QCOMPARE(items(bar.cbShop), (QStringList{"全部", "总店", "二分店", "三分店"}));
}

// A window with its own lists and captions, taking any two days.
void TestCriteriaBar::windowOfItsOwn()
{
    TestDatabase t(TestDatabase::Content::Demo);
    // A hidden shop and a hidden shop assistant, to check which lists leave them out.
    t.db.exec(QStringLiteral("INSERT INTO SL_Store (StoreName, StoreShow) VALUES ('旧店', '0')"));
    t.db.exec(QStringLiteral("UPDATE SL_DaoGou SET DaoGouShow = '0' WHERE DaoGouName = '王强'"));
    // SalesPerson adds a shop-assistant list. Operator is not asked for, so cbOperator stays null.
    CriteriaBar bar(t.ctx, CriteriaBar::Shop | CriteriaBar::SalesPerson);
    QVERIFY(!bar.cbOperator);
    // setNames replaces the shop list's select with one that lists every store in StoreID order,
    // hidden ones included, with no bound values.
    bar.setNames(CriteriaBar::Shop,
                 {QStringLiteral("SELECT StoreName FROM SL_Store ORDER BY StoreID"), {}});
    // caption() gives the label beside a control, so a window can change its text before the bar
    // is shown.
    bar.caption(bar.dtpEnd)->setText(QStringLiteral("至"));
    // This turns off the end-before-start refusal. The reversed range set below (start 5 March,
    // end 1 March) is then emitted with no message, and refuseReversed comes out false.
    bar.setRangeChecked(false);
    bar.show();
    QCOMPARE(items(bar.cbShop), (QStringList{"全部", "总店", "二分店", "旧店"}));
    // The shop assistants shown, as the sale screens offer them.
    QCOMPARE(items(FindControl<QComboBox>(&bar, "cbSalePerson")),
             (QStringList{"全部", "张丽", "李娜"}));
    QCOMPARE(bar.caption(bar.cbSalePerson)->text(), QString("销售员："));
    QCOMPARE(bar.caption(bar.dtpEnd)->text(), QString("至"));
    // A control with no caption, here none at all, gives a null label.
    QVERIFY(!bar.caption(nullptr));

    choose(bar.cbShop, "旧店");
    choose(bar.cbSalePerson, "李娜");
    bar.dtpStart->setDate(QDate(2024, 3, 5));
    bar.dtpEnd->setDate(QDate(2024, 3, 1));
    QSignalSpy query(&bar, &CriteriaBar::queryRequested);
    QTest::mouseClick(bar.btnQuery, Qt::LeftButton);
    QCOMPARE(query.count(), 1);
    QVERIFY(t.prompter.messages.isEmpty());
    const auto criteria = query.first().first().value<ReportCriteria>();
    QCOMPARE(criteria.shop, QString("旧店"));
    QCOMPARE(criteria.salesPerson, QString("李娜"));
    QVERIFY(!criteria.refuseReversed);
    // The reversed range holds no row.
    QuerySource where;
    // Only the date column is given. A range from 5 March to 1 March can hold no SaleDate, so the
    // count is 0.
    QVERIFY(!BuildReportWhere(t.db, criteria, {.date = QStringLiteral("SaleDate")}, where));
    QCOMPARE(t.value(QStringLiteral("SELECT COUNT(*) FROM S_Sale WHERE ") + where.sql, where.binds)
                 .toInt(),
             0);
}

MEMBERPOS_TEST_MAIN(TestCriteriaBar)

// Two shops of one name: the one picked is handed over by its id (a
// report counts its rows, not those of the first of that name), and a
// reload keeps that one chosen.
void TestCriteriaBar::twoShopsOfOneName()
{
    TestDatabase t(TestDatabase::Content::Demo);
    // A second, shown shop that takes the same name as the demo's 总店.
    t.db.exec(QStringLiteral("INSERT INTO SL_Store (StoreName, StoreShow) VALUES ('总店', '1')"));
    // MIN and MAX of the ids tell the two 总店 apart: the demo's has the smaller id.
    const qint64 first =
        t.value("SELECT MIN(StoreID) FROM SL_Store WHERE StoreName = '总店'").toLongLong();
    const qint64 second =
        t.value("SELECT MAX(StoreID) FROM SL_Store WHERE StoreName = '总店'").toLongLong();
    CriteriaBar bar(t.ctx, CriteriaBar::Shop);
    bar.show();
    // Both 总店 are listed, at indexes 1 and 3, so only their position tells them apart.
    QCOMPARE(items(bar.cbShop), (QStringList{"全部", "总店", "二分店", "总店"}));
    bar.setRange(QDate(2024, 2, 26), QDate(2024, 3, 5));
    // Selects a list index, clicks 查询 and builds a clause from the date and shop columns. It
    // returns the shop id handed over with the count of sales it matches, or (-1, -1) when
    // BuildReportWhere returns true.
    const auto salesOf = [&](int index) {
        bar.cbShop->setCurrentIndex(index);
        QSignalSpy query(&bar, &CriteriaBar::queryRequested);
        QTest::mouseClick(bar.btnQuery, Qt::LeftButton);
        // value(0).value(0) is the first argument of the first emission.
        const auto criteria = query.value(0).value(0).value<ReportCriteria>();
        QuerySource where;
        if (BuildReportWhere(
                t.db, criteria,
                {.date = QStringLiteral("SaleDate"), .shop = QStringLiteral("StoreID")}, where))
            return std::pair<qint64, int>(-1, -1);
        return std::pair<qint64, int>(
            criteria.shopId,
            t.value(QStringLiteral("SELECT COUNT(*) FROM S_Sale WHERE ") + where.sql, where.binds)
                .toInt());
    };
    // Index 1 is the demo's 总店: its id is handed over, and it has sales.
    const std::pair<qint64, int> firstShop = salesOf(1);
    QCOMPARE(firstShop.first, first);
    QVERIFY(firstShop.second > 0);
    // Index 3 hands over the new shop's id, and its count is 0; the demo 总店's sales are not
    // counted.
    QCOMPARE(salesOf(3), (std::pair<qint64, int>(second, 0)));
    // The reload keeps index 3 chosen, not the first entry that bears the same name.
    QVERIFY(bar.reload());
    QCOMPARE(bar.cbShop->currentIndex(), 3);
    QVERIFY(t.prompter.messages.isEmpty());
}

#include "tst_criteriabar_gui.moc"
