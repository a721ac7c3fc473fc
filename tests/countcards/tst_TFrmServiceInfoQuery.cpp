/*
 * Drives the count records query window through its search boxes, radio buttons and three grids
 * against the RecordsFixture shop. The checks cover which rows each grid shows, the grids' titles
 * and column widths, the selected member and any prompt. Before each test, init builds the fixture
 * and the window and shows it. A search fills DBGrid1 with the matching members and selects the
 * first one; DBGrid2 then shows that member's balances, and DBGrid3 shows the consumptions or
 * top-ups chosen by the radio button. Double-clicking a balance narrows DBGrid3 to that item, and
 * expected rows are named by fixture keys turned into ids.
 */
#include "countcards/RecordsFixture.h"
#include "countcards/TFrmServiceInfoQuery.h"
#include "support/GuiInput.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"
#include "widgets/DataGridWidget.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

// The count records query driven through its controls, on the shop of
// RecordsFixture.h (林小雨 3001 with three balances, the refund of her
// consumption c1; two members named 周强; two members of the card 3005;
// two items named 洗车; 理发 hidden).
class TestTFrmServiceInfoQuery : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opensEmpty();
    void keyboardSearch();
    void cardWinsAndFieldsClear();
    void notFound_data();
    void notFound();
    void nothingTyped();
    void memberRowsByIdNotByName();
    void membersOfOneCard();
    void radioButtons();
    void balanceDoubleClick_data();
    void balanceDoubleClick();
    void enterOnButtons();
    void refreshesOnNotice();
    void showingAgainStartsAfresh();

private:
    // Looks up a child control of the current window by object name; it is only valid between init
    // and cleanup.
    template <typename W> W *find(const char *name) { return FindControl<W>(form.get(), name); }
    QLineEdit *box(const char *name) { return find<QLineEdit>(name); }
    QPushButton *button(const char *name) { return find<QPushButton>(name); }
    QRadioButton *radio(const char *name) { return find<QRadioButton>(name); }
    DataGridWidget *grid(const char *name) { return find<DataGridWidget>(name); }
    // Shows and activates the window and waits until it is active, so focus checks see real
    // keyboard focus.
    void open()
    {
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    // Types into a search box and presses Enter.
    void search(const char *name, const QString &text)
    {
        // Focus is set first so the typing and the Enter press reach the box as a user's would.
        box(name)->setFocus();
        TypeText(box(name), text);
        QTest::keyClick(box(name), Qt::Key_Return);
    }
    // Turns space-separated fixture keys into the texts the fixture holds for them, in order. For
    // example "c1 c3 c4" gives three texts, and "" gives an empty list, which matches a grid with
    // no rows.
    QStringList ids(const QString &keys)
    {
        QStringList out;
        for (const QString &key : keys.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            out << f->text(qPrintable(key));
        return out;
    }
    // Measures only the visible columns, so the hidden id columns are left out of the comparison
    // with the CountRecords width lists.
    static QList<int> widths(DataGridWidget *g)
    {
        QList<int> out;
        for (int i = 0; i < g->model()->columnCount(); ++i) {
            if (!g->isColumnHidden(i))
                out << LeastWidthHeld(g, i);
        }
        return out;
    }
    // Drops the titles of hidden columns, keeping the order of titles().
    static QStringList visibleTitles(DataGridWidget *g)
    {
        QStringList out;
        const QStringList all = g->titles();
        for (int i = 0; i < all.size(); ++i) {
            if (!g->isColumnHidden(i))
                out << all[i];
        }
        return out;
    }

    // Released in cleanup in reverse order: window, then fixture, then database.
    std::unique_ptr<TestDatabase> t;
    std::unique_ptr<RecordsFixture> f;
    std::unique_ptr<TFrmServiceInfoQuery> form;
};

void TestTFrmServiceInfoQuery::init()
{
    t = std::make_unique<TestDatabase>();
    t->loginAs();
    f = std::make_unique<RecordsFixture>(t->db);
    form = std::make_unique<TFrmServiceInfoQuery>(t->ctx);
    // Showing here means every test begins with the window active and the card box focused.
    open();
}

void TestTFrmServiceInfoQuery::cleanup()
{
    form.reset();
    f.reset();
    t.reset();
}

void TestTFrmServiceInfoQuery::opensEmpty()
{
    QCOMPARE(form->windowTitle(), QStringLiteral("计次信息查询"));
    QCOMPARE(find<QLabel>("lblTitle")->text(), QStringLiteral("计次信息查询"));
    // The window stays on top and is not modal, so other windows remain usable while it is shown.
    QVERIFY(form->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(!form->isModal());
    QCOMPARE(find<QGroupBox>("GroupBox1")->title(), QStringLiteral("  客户信息显示区  "));
    QVERIFY(radio("DisplayCardSale")->isChecked());
    QCOMPARE(radio("DisplayCardSale")->text(), QStringLiteral("显示消费信息"));
    QCOMPARE(radio("DisplayAddCardCount")->text(), QStringLiteral("显示充次信息"));
    QCOMPARE(button("btnResult")->text(), QStringLiteral("查询"));
    QCOMPARE(button("btnClose")->text(), QStringLiteral("关闭"));
    // Collects only labels that have a buddy, in the order findChildren returns them.
    QStringList captions;
    for (const QLabel *label : form->findChildren<QLabel *>()) {
        if (label->buddy())
            captions << label->buddy()->objectName() + QLatin1Char('=') + label->text();
    }
    QCOMPARE(captions, (QStringList{"edt_UserCard=会员卡号：", "edt_UserName=会员姓名："}));
    QVERIFY(box("edt_UserCard")->hasFocus());
    QVERIFY(box("edt_UserCard")->text().isEmpty() && box("edt_UserName")->text().isEmpty());

    // Empty grids: the members titled 客户名称, the top-ups 操作日期 and 次数.
    DataGridWidget *members = grid("DBGrid1");
    QCOMPARE(members->rowCount(), 0);
    // Before any search the third member title is 客户名称; a search changes it to 名称, as
    // keyboardSearch checks.
    QCOMPARE(visibleTitles(members).mid(0, 3), (QStringList{"序号", "卡号", "客户名称"}));
    QCOMPARE(visibleTitles(members).size(), 16);
    QCOMPARE(widths(members), CountRecords::MemberWidths());
    QCOMPARE(grid("DBGrid2")->rowCount(), 0);
    QCOMPARE(visibleTitles(grid("DBGrid2")),
             (QStringList{"序号", "姓名", "卡号", "计次项目", "可用次数", "总次数", "备注"}));
    QCOMPARE(widths(grid("DBGrid2")), CountRecords::BalanceWidths());
    QCOMPARE(grid("DBGrid3")->rowCount(), 0);
    // The empty history grid starts with the top-up layout even though the consumption button is
    // checked.
    QCOMPARE(grid("DBGrid3")->titles().mid(4, 2), (QStringList{"操作日期", "次数"}));
    QCOMPARE(widths(grid("DBGrid3")), CountRecords::HistoryWidths(CountRecords::History::TopUps));
    // Header text is centred horizontally.
    QCOMPARE(members->horizontalHeader()->defaultAlignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    QVERIFY(t->prompter.messages.isEmpty());
}

void TestTFrmServiceInfoQuery::keyboardSearch()
{
    // A card and Enter: the member, her balances and her consumptions, the
    // refund row among them.
    search("edt_UserCard", QStringLiteral("3001"));
    QVERIFY(t->prompter.messages.isEmpty());
    QCOMPARE(GridColumn(grid("DBGrid1"), "序号"), ids("lin"));
    QCOMPARE(visibleTitles(grid("DBGrid1")).mid(0, 3), (QStringList{"序号", "卡号", "名称"}));
    // member() holds the id of the selected member, here the one keyed lin.
    QCOMPARE(form->member().value_or(0), f->id["lin"]);
    QCOMPARE(GridColumn(grid("DBGrid2"), "计次项目"), (QStringList{"洗车", "洗车", "理发"}));
    // The refund c3 sits between c1 and c4 and shows -3, so a refund appears as a negative count
    // among the consumptions.
    QCOMPARE(GridColumn(grid("DBGrid3"), "序号"), ids("c1 c3 c4"));
    QCOMPARE(GridColumn(grid("DBGrid3"), "消费次数"), (QStringList{"3", "-3", "3"}));
    QCOMPARE(GridColumn(grid("DBGrid3"), "备注").at(1), QStringLiteral("洗车退货"));
    QCOMPARE(widths(grid("DBGrid3")),
             CountRecords::HistoryWidths(CountRecords::History::Consumptions));
    // The id columns stay hidden after every load.
    QVERIFY(grid("DBGrid1")->isColumnHidden(grid("DBGrid1")->columnOf("FUserID")));
    QVERIFY(grid("DBGrid2")->isColumnHidden(grid("DBGrid2")->columnOf("FServiceID")));
    // The card box is cleared after a search.
    QVERIFY(box("edt_UserCard")->text().isEmpty());
    // Down and Enter on the balances: the history of X04 洗车 for every member.
    grid("DBGrid2")->setFocus();
    // Down moves from balance row 0 to row 1, X04, and Enter loads that item's history.
    QTest::keyClick(grid("DBGrid2"), Qt::Key_Down);
    QTest::keyClick(grid("DBGrid2"), Qt::Key_Return);
    QCOMPARE(GridColumn(grid("DBGrid3"), "序号"), ids("c4"));

    // Part of a name and Enter in the name box: every 周强, the first one's records.
    search("edt_UserName", QStringLiteral("周"));
    // Part of a name matches both members with that surname, and the first is selected.
    QCOMPARE(GridColumn(grid("DBGrid1"), "序号"), ids("zhou1 zhou2"));
    QCOMPARE(form->member().value_or(0), f->id["zhou1"]);
    // The balances belong only to the first of them.
    QCOMPARE(GridColumn(grid("DBGrid2"), "卡号"), QStringList{"3002"});
    QCOMPARE(GridColumn(grid("DBGrid3"), "序号"), ids("c2"));
    // The name box is cleared as well, and the search raised no prompt.
    QVERIFY(box("edt_UserName")->text().isEmpty());
    QVERIFY(t->prompter.messages.isEmpty());
}

void TestTFrmServiceInfoQuery::cardWinsAndFieldsClear()
{
    // The card text is trimmed before the lookup. With both boxes filled, only the card is used:
    // 3003 finds zhou2, not members named 林.
    box("edt_UserCard")->setText(QStringLiteral(" 3003 "));
    box("edt_UserName")->setText(QStringLiteral("林"));
    QTest::mouseClick(button("btnResult"), Qt::LeftButton);
    QCOMPARE(GridColumn(grid("DBGrid1"), "序号"), ids("zhou2"));
    // Both boxes are cleared, including the name box that was ignored.
    QVERIFY(box("edt_UserCard")->text().isEmpty());
    QVERIFY(box("edt_UserName")->text().isEmpty());
}

// Each row gives a card, a name, and whether the top-up button is chosen first; none finds a
// member. A partial card must not match, and quotes, SQL operators, percent signs and a backslash
// are matched as literal text.
void TestTFrmServiceInfoQuery::notFound_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("topUps");
    QTest::newRow("unknown card") << "9999"
                                  << "" << false;
    QTest::newRow("part of a card") << "300"
                                    << "" << true;
    QTest::newRow("a quote") << ""
                             << "'" << false;
    QTest::newRow("injection") << ""
                               << "x' OR '1'='1" << true;
    QTest::newRow("card injection") << "' OR 1=1 --"
                                    << "" << false;
    QTest::newRow("two percents") << ""
                                  << "%%" << false;
    QTest::newRow("a backslash") << ""
                                 << "\\" << true;
}

void TestTFrmServiceInfoQuery::notFound()
{
    QFETCH(QString, card);
    QFETCH(QString, name);
    QFETCH(bool, topUps);
    // Someone found first, so the grids have rows to lose.
    search("edt_UserCard", QStringLiteral("3001"));
    if (topUps)
        QTest::mouseClick(radio("DisplayAddCardCount"), Qt::LeftButton);
    box("edt_UserCard")->setText(card);
    box("edt_UserName")->setText(name);
    // Enter goes to the card box when a card is typed, otherwise to the name box.
    QTest::keyClick(box(card.isEmpty() ? "edt_UserName" : "edt_UserCard"), Qt::Key_Return);
    QCOMPARE(t->prompter.messages, QStringList{"没有找到该用户!"});
    QCOMPARE(grid("DBGrid1")->rowCount(), 0);
    // Even with no rows, the member grid takes the post-search title layout.
    QCOMPARE(visibleTitles(grid("DBGrid1")).mid(0, 3), (QStringList{"序号", "卡号", "名称"}));
    QCOMPARE(grid("DBGrid2")->rowCount(), 0);
    QCOMPARE(grid("DBGrid3")->rowCount(), 0);
    // The history layout follows the radio button: 14 columns for top-ups, 10 for consumptions.
    QCOMPARE(grid("DBGrid3")->titles().size(), topUps ? 14 : 10);
    QCOMPARE(grid("DBGrid3")->titles().at(4), topUps ? QString("充次日期") : QString("消费次数"));
    // No member is selected after a failed search.
    QVERIFY(!form->member());
    // Focus returns to the card box, and both boxes are cleared.
    QVERIFY(box("edt_UserCard")->hasFocus());
    QVERIFY(box("edt_UserCard")->text().isEmpty() && box("edt_UserName")->text().isEmpty());
}

void TestTFrmServiceInfoQuery::nothingTyped()
{
    search("edt_UserCard", QStringLiteral("3001"));
    // A name made only of spaces counts as nothing typed.
    box("edt_UserName")->setText(QStringLiteral("   "));
    QTest::keyClick(box("edt_UserName"), Qt::Key_Return);
    // No message, and what was shown stays.
    QVERIFY(t->prompter.messages.isEmpty());
    // The grids from the earlier search stay as they were.
    QCOMPARE(GridColumn(grid("DBGrid1"), "序号"), ids("lin"));
    QCOMPARE(grid("DBGrid2")->totalRowCount(), 3);
    QCOMPARE(form->member().value_or(0), f->id["lin"]);
}

void TestTFrmServiceInfoQuery::memberRowsByIdNotByName()
{
    // Top-ups are chosen, so DBGrid3 shows t rows for the selected member.
    QTest::mouseClick(radio("DisplayAddCardCount"), Qt::LeftButton);
    search("edt_UserName", QStringLiteral("周强"));
    QCOMPARE(GridColumn(grid("DBGrid3"), "序号"), ids("t3"));
    // The second 周强: his own balance and top-up.
    ClickRow(grid("DBGrid1"), 1);
    QCOMPARE(form->member().value_or(0), f->id["zhou2"]);
    QCOMPARE(GridColumn(grid("DBGrid2"), "计次项目"), QStringList{"按摩"});
    QCOMPARE(GridColumn(grid("DBGrid3"), "序号"), ids("t4"));
    QCOMPARE(widths(grid("DBGrid3")), CountRecords::HistoryWidths(CountRecords::History::TopUps));
    // Back to the first one, by keyboard: Up and Enter.
    grid("DBGrid1")->setFocus();
    // Up and Enter in the member grid reload the first member, like a click on that row.
    QTest::keyClick(grid("DBGrid1"), Qt::Key_Up);
    QTest::keyClick(grid("DBGrid1"), Qt::Key_Return);
    QCOMPARE(form->member().value_or(0), f->id["zhou1"]);
    QCOMPARE(GridColumn(grid("DBGrid2"), "计次项目"), QStringList{"洗车"});
    QCOMPARE(GridColumn(grid("DBGrid3"), "序号"), ids("t3"));
    QVERIFY(t->prompter.messages.isEmpty());
}

void TestTFrmServiceInfoQuery::membersOfOneCard()
{
    // One card can belong to two members; both are listed and the first is selected.
    search("edt_UserCard", QStringLiteral("3005"));
    QCOMPARE(GridColumn(grid("DBGrid1"), "序号"), ids("twin1 twin2"));
    QCOMPARE(form->member().value_or(0), f->id["twin1"]);
    ClickRow(grid("DBGrid1"), 1);
    QCOMPARE(form->member().value_or(0), f->id["twin2"]);
    // The second member has no balances, so clicking that row empties DBGrid2.
    QCOMPARE(grid("DBGrid2")->rowCount(), 0);
}

void TestTFrmServiceInfoQuery::radioButtons()
{
    search("edt_UserCard", QStringLiteral("3001"));
    // Changing the choice alone reloads nothing.
    QTest::mouseClick(radio("DisplayAddCardCount"), Qt::LeftButton);
    QVERIFY(radio("DisplayAddCardCount")->isChecked());
    QVERIFY(!radio("DisplayCardSale")->isChecked());
    QCOMPARE(GridColumn(grid("DBGrid3"), "序号"), ids("c1 c3 c4"));
    // The next search: the top-ups, the member grid with 名称 before 卡号.
    search("edt_UserCard", QStringLiteral("3001"));
    // With the top-up button checked, the member grid puts 名称 before 卡号.
    QCOMPARE(visibleTitles(grid("DBGrid1")).mid(0, 3), (QStringList{"序号", "名称", "卡号"}));
    QCOMPARE(GridColumn(grid("DBGrid3"), "序号"), ids("t1 t2 t5"));
    // The history takes the top-up layout, starting with the top-up date at column 4.
    QCOMPARE(grid("DBGrid3")->titles().at(4), QStringLiteral("充次日期"));
    QCOMPARE(widths(grid("DBGrid3")), CountRecords::HistoryWidths(CountRecords::History::TopUps));
    // By keyboard back to the consumptions; a member click follows it.
    radio("DisplayAddCardCount")->setFocus();
    // Left on the focused top-up button checks the consumption button.
    QTest::keyClick(radio("DisplayAddCardCount"), Qt::Key_Left);
    QVERIFY(radio("DisplayCardSale")->isChecked());
    // A member click reloads the history using the button that is now checked.
    ClickRow(grid("DBGrid1"), 0);
    QCOMPARE(GridColumn(grid("DBGrid3"), "序号"), ids("c1 c3 c4"));
    QCOMPARE(widths(grid("DBGrid3")),
             CountRecords::HistoryWidths(CountRecords::History::Consumptions));
}

void TestTFrmServiceInfoQuery::balanceDoubleClick_data()
{
    QTest::addColumn<bool>("topUps");
    // Each row gives the radio choice, which of the member's balances to double-click, and the
    // fixture keys expected in the history grid.
    QTest::addColumn<int>("row"); // of 林小雨's balances: X01 洗车, X04 洗车, X03 理发 (hidden)
    QTest::addColumn<QString>("history");
    // X01's history includes other members' rows, and the refund row as well.
    QTest::newRow("X01: every member's consumptions, the refund too") << false << 0 << "c1 c2 c3";
    // X04 shares a name with X01, but its history is filtered by the item, not by the name.
    QTest::newRow("X04 of the same name: only its own") << false << 1 << "c4";
    // A hidden item's balance is listed, but its history is empty.
    QTest::newRow("a hidden item: nothing") << false << 2 << "";
    QTest::newRow("X01: every member's top-ups") << true << 0 << "t1 t3";
    QTest::newRow("X04's top-ups") << true << 1 << "t2";
}

void TestTFrmServiceInfoQuery::balanceDoubleClick()
{
    QFETCH(bool, topUps);
    QFETCH(int, row);
    QFETCH(QString, history);
    // The radio choice is made before the search, so the search itself uses the chosen layout.
    if (topUps)
        QTest::mouseClick(radio("DisplayAddCardCount"), Qt::LeftButton);
    search("edt_UserCard", QStringLiteral("3001"));
    DoubleClickRow(grid("DBGrid2"), row);
    QCOMPARE(GridColumn(grid("DBGrid3"), "序号"), ids(history));
    // The layout still follows the radio choice after the double-click.
    QCOMPARE(grid("DBGrid3")->titles().size(), topUps ? 14 : 10);
    // The member and the balances stay.
    QCOMPARE(form->member().value_or(0), f->id["lin"]);
    // A double-click reloads only the history; the member selection and the three balances stay.
    QCOMPARE(grid("DBGrid2")->totalRowCount(), 3);
    QVERIFY(t->prompter.messages.isEmpty());
}

void TestTFrmServiceInfoQuery::enterOnButtons()
{
    box("edt_UserCard")->setText(QStringLiteral("3002"));
    button("btnResult")->setFocus();
    // Enter on the focused search button runs the search: card 3002 finds zhou1.
    QTest::keyClick(button("btnResult"), Qt::Key_Return);
    QCOMPARE(form->member().value_or(0), f->id["zhou1"]);
    button("btnClose")->setFocus();
    // Enter on the focused close button hides the window.
    QTest::keyClick(button("btnClose"), Qt::Key_Return);
    QVERIFY(!form->isVisible());
}

void TestTFrmServiceInfoQuery::refreshesOnNotice()
{
    search("edt_UserCard", QStringLiteral("3001"));
    QCOMPARE(grid("DBGrid3")->totalRowCount(), 3);
    // Another till consumes one more use of X01.
    Database other(QStringLiteral("another till"));
    other.open(t->file());
    other.exec(QStringLiteral("INSERT INTO TblCardCountSaleHistory (FBillNo, FUserID, FServiceID, "
                              "FCount, FDate, FMemo) VALUES ('B9', ?, ?, 1, '2024-03-05 09:00:00', "
                              "'')"),
               {f->id["lin"], f->id["wash"]});
    other.exec(QStringLiteral("UPDATE TblAddCardCount SET FEnabledCount = 2 WHERE FUserID = ? AND "
                              "FServiceID = ?"),
               {f->id["lin"], f->id["wash"]});
    // The change notice with the shown member's id makes the window reload its grids from the
    // database.
    emit t->ctx.notices.countCardsChanged(int(f->id["lin"]));
    // The history now has the fourth row, and the balance shows the new count.
    QCOMPARE(grid("DBGrid3")->totalRowCount(), 4);
    QCOMPARE(GridColumn(grid("DBGrid2"), "可用次数").first(), QStringLiteral("2"));
    // The id column stays hidden after the reload too.
    QVERIFY(grid("DBGrid1")->isColumnHidden(grid("DBGrid1")->columnOf("FUserID")));
    QVERIFY(t->prompter.messages.isEmpty());
}

void TestTFrmServiceInfoQuery::showingAgainStartsAfresh()
{
    search("edt_UserCard", QStringLiteral("3001"));
    box("edt_UserName")->setText(QStringLiteral("周"));
    // Closing only hides the window, so it is reopened below on the same object.
    QTest::mouseClick(button("btnClose"), Qt::LeftButton);
    QVERIFY(!form->isVisible());
    open();
    // Reopening restores the state it had before any search: empty grids, the initial member and
    // history titles, no selected member, and focus in the card box.
    QCOMPARE(grid("DBGrid1")->rowCount(), 0);
    QCOMPARE(grid("DBGrid1")->titles().at(2), QStringLiteral("客户名称"));
    QCOMPARE(grid("DBGrid2")->rowCount(), 0);
    QCOMPARE(grid("DBGrid3")->titles().at(4), QStringLiteral("操作日期"));
    QVERIFY(box("edt_UserName")->text().isEmpty());
    QVERIFY(!form->member());
    QVERIFY(box("edt_UserCard")->hasFocus());
}

MEMBERPOS_TEST_MAIN(TestTFrmServiceInfoQuery)
#include "tst_TFrmServiceInfoQuery.moc"
