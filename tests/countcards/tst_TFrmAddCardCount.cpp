/*
 * Drives the count top-up window through its widgets, against a fresh test database for each test
 * function. init fills the fixture rows and books three top-ups through CountTopUp (card 1001: 10
 * washes; card 1003: 4 washes with 6 points and remark, then 2 massages), so the history grid
 * opens with three rows, and only then builds and shows the form. Helpers find controls by object
 * name, type or click as a user would, and read back balances, history row counts or a snapshot of
 * the tables a top-up touches. Messages the window shows are collected by the test database's
 * prompter and compared along with those tables before and after.
 */
#include "countcards/CountTopUp.h"
#include "countcards/TFrmAddCardCount.h"
#include "countcards/TopUpFixture.h"
#include "members/TFrmQueryUserInfo.h"
#include "sales/ModalDriver.h"
#include "support/FaultInjection.h"
#include "support/GuiInput.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"
#include "widgets/DataGridWidget.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QtTest>

using namespace TopUpFixture;

// The count top-up window driven through its controls (5 March 2024,
// 09:07:02). On file: 1001 王建国 with 10 uses of 洗车 (remark 王一),
// 1003 王建国 — another member of that name — with 4 uses of 洗车 (6
// points, remark 王二) and 2 of 按摩.
class TestFrmAddCardCount : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void showState();
    void operatorStore_data();
    void operatorStore();
    void loadMember_data();
    void loadMember();
    void keyboardTopUp();
    void enterGoesBoxToBox();
    void itemChoiceShowsUsesLeft();
    void typingOpensItemsOnceMemberHasHistory();
    void pickFromLookupDialog();
    void lookupClosedHandsNothing();
    void balanceRowOfSameNamedMember();
    void keyFilters_data();
    void keyFilters();
    void hostileText_data();
    void hostileText();
    void doubleClickBooksOnce();
    void cardDecidesAtTopUp();
    void failingWriteKeepsEntries();
    void cancelClosesAndResets();
    void otherWindowsTopUpShown();
    void quickSecondTopUpKeepsItemAndChoices();

private:
    // Controls are found by object name, so every name string here must match the form's object
    // names exactly.
    template <typename W> W *find(const char *name) { return FindControl<W>(form.get(), name); }
    QLineEdit *box(const char *name) { return find<QLineEdit>(name); }
    QComboBox *list(const char *name) { return find<QComboBox>(name); }
    DataGridWidget *grid(const char *name) { return find<DataGridWidget>(name); }
    // Waiting for activation matters because the focus checks and key clicks need an active
    // window; reopening after close also makes the form reload its lists.
    void open()
    {
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    // Clear, type, then Return, so the form's own Return handling loads the member; setText alone
    // would load nothing.
    void lookUp(const QString &card)
    {
        box("edtUserCard")->clear();
        TypeText(box("edtUserCard"), card);
        QTest::keyClick(box("edtUserCard"), Qt::Key_Return);
    }
    // Everything filled for a top-up of 洗车 on `card`, as if typed.
    void fill(const QString &card, const QString &count, const QString &amount)
    {
        box("edtUserCard")->setText(card);
        list("cbServiceName")->setCurrentIndex(0);
        box("edtAddCount")->setText(count);
        box("edtPayMoney")->setText(amount);
    }
    void clickOk() { QTest::mouseClick(find<QPushButton>("btnOk"), Qt::LeftButton); }
    // The confirmation of `added` uses of `item` that left `after`.
    static QString done(const QString &item, qint64 added, qint64 after)
    {
        CountTopUpResult r;
        r.uses = {after - added, after};
        return CountTopUp::DoneMessage(item, r);
    }
    // Compared before and after a refused or failed top-up to prove no table changed.
    QStringList snapshot() { return FaultInjection::Snapshot(t->db, Snapshot()); }
    int historyRows()
    {
        return t->value(QStringLiteral("SELECT COUNT(*) FROM TblAddCardCountHistory")).toInt();
    }
    qint64 usesLeft(qint64 member, qint64 item)
    {
        return t
            ->value(QStringLiteral("SELECT FEnabledCount FROM TblAddCardCount WHERE FUserID = ? "
                                   "AND FServiceID = ?"),
                    {member, item})
            .toLongLong();
    }
    static QList<int> widths(DataGridWidget *g, int n)
    {
        QList<int> out;
        for (int c = 0; c < n; ++c)
            out << LeastWidthHeld(g, c);
        return out;
    }

    // Members are destroyed in reverse order, and cleanup also resets the form before the database
    // it reads.
    std::unique_ptr<TestDatabase> t;
    std::unique_ptr<TFrmAddCardCount> form;
    Ids ids;
};

void TestFrmAddCardCount::init()
{
    t = std::make_unique<TestDatabase>();
    t->loginAs();
    ids = Fill(t->db);
    CountTopUp topUp(t->db);
    // Request stamps these with a fixed time, 5 March 2024 09:07:02, which the balance row shows
    // later.
    QVERIFY(
        !topUp.Run(Request(ids.wang, Entry(ids, ids.wash, 10, "100", 0, QStringLiteral("王一"))))
             .refusal);
    QVERIFY(!topUp.Run(Request(ids.wang2, Entry(ids, ids.wash, 4, "40", 6, QStringLiteral("王二"))))
                 .refusal);
    QVERIFY(!topUp.Run(Request(ids.wang2, Entry(ids, ids.massage, 2, "20"))).refusal);
    // Built after the top-ups so its first load lists all three history rows.
    form = std::make_unique<TFrmAddCardCount>(t->ctx);
    open();
}

void TestFrmAddCardCount::cleanup()
{
    form.reset();
    t.reset();
}

void TestFrmAddCardCount::showState()
{
    QCOMPARE(form->windowTitle(), QStringLiteral("计次卡管理"));
    QCOMPARE(find<QLabel>("lblTitle")->text(), QStringLiteral("计次卡充次"));
    // The window stays on top of others.
    QVERIFY(form->windowFlags() & Qt::WindowStaysOnTopHint);

    // Every caption beside its control.
    QMap<QString, QString> captions;
    // Only labels with a buddy count; the map goes from caption text to the buddy's object name.
    for (const QLabel *label : form->findChildren<QLabel *>()) {
        if (label->buddy())
            captions[label->text()] = label->buddy()->objectName();
    }
    const QMap<QString, QString> expected{
        {"会员卡号：", "edtUserCard"},  {"服务项目：", "cbServiceName"}, {"次数：", "edtAddCount"},
        {"交费金额：", "edtPayMoney"},  {"交费日期：", "edtDate"},       {"积分：", "edtScore"},
        {"门店：", "cbStore"},          {"销售员：", "cbSalePerson"},    {"备注：", "edtMemo"},
        {"可用次数：", "edtAfterCount"}};
    QCOMPARE(captions, expected);
    QCOMPARE(find<QPushButton>("btnScan")->text(), QStringLiteral("刷卡"));
    QCOMPARE(find<QPushButton>("btnQuery")->text(), QStringLiteral("手动"));
    QCOMPARE(find<QPushButton>("btnOk")->text(), QStringLiteral("确定(&O)"));
    QCOMPARE(find<QPushButton>("btnCancel")->text(), QStringLiteral("取消(&C)"));
    QCOMPARE(box("edtUserCard")->maxLength(), 20);
    QCOMPARE(box("edtAddCount")->maxLength(), 5);
    QCOMPARE(box("edtPayMoney")->maxLength(), 20);
    QCOMPARE(box("edtMemo")->maxLength(), 50);
    QVERIFY(box("edtDate")->isReadOnly());
    QVERIFY(box("edtAfterCount")->isReadOnly());
    // The uses-left box is listed with a caption but starts hidden.
    QVERIFY(!box("edtAfterCount")->isVisible());
    auto *panel1 = find<QLabel>("StatusPanel1");
    QCOMPARE(panel1->text(), QStringLiteral("百纳软件"));
    QVERIFY(panel1->alignment() & Qt::AlignHCenter);
    QCOMPARE(find<QLabel>("StatusPanel2")->text(), QString());

    // The inputs afresh; no item chosen, the first shop assistant and store.
    QCOMPARE(box("edtUserCard")->text(), QString());
    QCOMPARE(box("edtAddCount")->text(), QStringLiteral("0"));
    QCOMPARE(box("edtPayMoney")->text(), QStringLiteral("0.00"));
    QCOMPARE(box("edtScore")->text(), QStringLiteral("0"));
    QCOMPARE(box("edtAfterCount")->text(), QStringLiteral("0"));
    QCOMPARE(box("edtMemo")->text(), QString());
    QCOMPARE(box("edtDate")->text(), QStringLiteral("2024-03-05"));
    const auto entries = [](QComboBox *b) {
        QStringList out;
        for (int i = 0; i < b->count(); ++i)
            out << b->itemText(i);
        return out;
    };
    // The hidden item is left out of the list.
    QCOMPARE(entries(list("cbServiceName")), (QStringList{"洗车", "按摩"}));
    // Nothing chosen (-1), which is why pressing 确定 now asks for an item first.
    QCOMPARE(list("cbServiceName")->currentIndex(), -1);
    // The hidden assistant is left out; the first one was stored with blanks around its name and
    // lists trimmed.
    QCOMPARE(entries(list("cbSalePerson")), (QStringList{"张丽", "李强"}));
    QCOMPARE(list("cbSalePerson")->currentIndex(), 0);
    QCOMPARE(entries(list("cbStore")), (QStringList{"总店", "二分店"}));
    QCOMPARE(list("cbStore")->currentIndex(), 0);
    QVERIFY(box("edtUserCard")->hasFocus());

    // The whole history below, no balances on the right.
    DataGridWidget *history = grid("DBGrid1");
    QCOMPARE(history->titles(),
             (QStringList{"序号", "会员名称", "会员卡号", "计次项目", "充次次数", "充次前次数",
                          "充次后次数", "交费金额", "交费日期", "积分", "备注"}));
    QCOMPARE(widths(history, 11), (QList<int>{30, 80, 80, 80, 80, 80, 80, 80, 120, 80, 80}));
    // The whole history of every member: one row for 1001, two for 1003.
    QCOMPARE(GridColumn(history, QStringLiteral("会员卡号")),
             (QStringList{"1001", "1003", "1003"}));
    DataGridWidget *balances = grid("DBGrid2");
    QCOMPARE(balances->titles(),
             (QStringList{"序号", "会员名称", "计次项目", "总次数", "充次前次数", "可用次数",
                          "交费金额", "交费日期", "积分", "备注", "FUserID", "FServiceID"}));
    // The two id columns are hidden while the remark column beside them stays visible.
    QVERIFY(balances->isColumnHidden(10));
    QVERIFY(balances->isColumnHidden(11));
    QVERIFY(!balances->isColumnHidden(9));
    QCOMPARE(widths(balances, 5), (QList<int>{60, 60, 60, 60, 80}));
    QCOMPARE(balances->rowCount(), 0);

    // Nothing chosen yet.
    clickOk();
    QCOMPARE(t->prompter.messages, QStringList{"请先选择服务项目!"});
    QVERIFY(list("cbServiceName")->hasFocus());
}

void TestFrmAddCardCount::operatorStore_data()
{
    QTest::addColumn<QString>("dianMianId");
    QTest::addColumn<QStringList>("stores");
    // "0" lists every shown store; a store id lists only that store.
    QTest::newRow("every shop") << "0" << QStringList{"总店", "二分店"};
    QTest::newRow("the operator's shop") << "2" << QStringList{"二分店"};
}

void TestFrmAddCardCount::operatorStore()
{
    QFETCH(QString, dianMianId);
    QFETCH(QStringList, stores);
    // Closed and reopened so the store list is rebuilt from the changed login.
    form->close();
    t->session.login.MyDianMianID = dianMianId;
    open();
    QStringList shown;
    for (int i = 0; i < list("cbStore")->count(); ++i)
        shown << list("cbStore")->itemText(i);
    QCOMPARE(shown, stores);
    QCOMPARE(list("cbStore")->currentIndex(), 0);
    // The top-up is booked to the store shown.
    fill(QStringLiteral("1002"), QStringLiteral("1"), QStringLiteral("10"));
    clickOk();
    QCOMPARE(t->value(QStringLiteral("SELECT s.StoreName FROM TblAddCardCountHistory h JOIN "
                                     "SL_Store s ON s.StoreID = h.FStoreID WHERE h.FUserID = ?"),
                      {ids.li})
                 .toString(),
             stores.first());
}

void TestFrmAddCardCount::loadMember_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<QStringList>("balances"); // 计次项目 of each balance row
    QTest::addColumn<int>("history");
    QTest::addColumn<QString>("message");
    QTest::newRow("1001") << "1001" << QStringList{"洗车"} << 1 << "";
    // The blanks are trimmed; loadMember compares against the trimmed card.
    QTest::newRow("1003, blanks around") << " 1003 " << QStringList{"洗车", "按摩"} << 2 << "";
    QTest::newRow("no top-up yet") << "1002" << QStringList{} << 0 << "";
    const QString none = CountTopUp::NoMemberMessage();
    // A failed lookup leaves the full history of three rows and no balances.
    QTest::newRow("unknown") << "9999" << QStringList{} << 3 << none;
    QTest::newRow("empty") << "" << QStringList{} << 3 << none;
    // A card of two members belongs to neither.
    QTest::newRow("held by two members") << "2000" << QStringList{} << 3 << SharedCardMessage;
    // Quote and wildcard are taken literally as card text, so nothing matches.
    QTest::newRow("quote") << "1001' OR '1'='1" << QStringList{} << 3 << none;
    QTest::newRow("wildcard") << "%" << QStringList{} << 3 << none;
}

void TestFrmAddCardCount::loadMember()
{
    QFETCH(QString, card);
    QFETCH(QStringList, balances);
    QFETCH(int, history);
    QFETCH(QString, message);
    lookUp(card);
    QCOMPARE(GridColumn(grid("DBGrid2"), QStringLiteral("计次项目")), balances);
    QCOMPARE(grid("DBGrid1")->totalRowCount(), history);
    // On success nothing is prompted and every history row carries the trimmed card, built as
    // `history` copies of it.
    if (message.isEmpty()) {
        QVERIFY(t->prompter.messages.isEmpty());
        QCOMPARE(GridColumn(grid("DBGrid1"), QStringLiteral("会员卡号")),
                 QStringList(history, card.trimmed()));
    } else {
        QCOMPARE(t->prompter.messages, QStringList{message});
        // On failure the card box keeps focus with all its text selected so the operator can
        // retype.
        QVERIFY(box("edtUserCard")->hasFocus());
        QCOMPARE(box("edtUserCard")->selectedText(), box("edtUserCard")->text());
    }
    QVERIFY(grid("DBGrid2")->isColumnHidden(10));
    // Reloading the history keeps the column widths CountTopUp prescribes.
    QCOMPARE(widths(grid("DBGrid1"), 11), CountTopUp::HistoryWidths());
}

void TestFrmAddCardCount::keyboardTopUp()
{
    QSignalSpy counts(&t->ctx.notices, &ChangeNotices::countCardsChanged);
    QSignalSpy members(&t->ctx.notices, &ChangeNotices::memberChanged);
    lookUp(QStringLiteral("1001"));
    QVERIFY(box("edtUserCard")->hasFocus());
    // From the card box, three Tab presses in the form's tab order reach the item list.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(list("cbServiceName")->hasFocus());
    // Down moves from no choice to the first item; the uses-left box then shows 1001's 10 washes.
    QTest::keyClick(list("cbServiceName"), Qt::Key_Down);
    QCOMPARE(list("cbServiceName")->currentText(), QStringLiteral("洗车"));
    QCOMPARE(box("edtAfterCount")->text(), QStringLiteral("10"));
    QTest::keyClick(list("cbServiceName"), Qt::Key_Tab);
    QVERIFY(box("edtAddCount")->hasFocus());
    TypeText(box("edtAddCount"), QStringLiteral("5"));
    QTest::keyClick(box("edtAddCount"), Qt::Key_Tab);
    QVERIFY(box("edtPayMoney")->hasFocus());
    TypeText(box("edtPayMoney"), QStringLiteral("40"));
    QCOMPARE(box("edtAddCount")->text(), QStringLiteral("5"));
    QCOMPARE(box("edtPayMoney")->text(), QStringLiteral("40"));
    // Tab passes over the read-only 交费日期: 积分, 门店, 销售员, 备注, then 确定.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(find<QPushButton>("btnOk")->hasFocus());
    // Return on the focused 确定 books the top-up.
    QTest::keyClick(find<QPushButton>("btnOk"), Qt::Key_Return);

    // Confirmed with the uses as stored.
    QCOMPARE(t->prompter.messages, QStringList{done("洗车", 5, 15)});
    QCOMPARE(t->prompter.last(),
             QStringLiteral("充次成功！\n计次项目：洗车\n充次次数：5\n可用次数：15"));
    // The 10 held plus the 5 added.
    QCOMPARE(usesLeft(ids.wang, ids.wash), qint64(15));
    QSqlQuery h = t->db.exec(QStringLiteral("SELECT FCount, FBeforeCount, FAfterCount, FPayMoney, "
                                            "FDaoGouID, FStoreID FROM TblAddCardCountHistory "
                                            "ORDER BY FID DESC LIMIT 1"));
    QVERIFY(h.next());
    QCOMPARE(h.value(0).toInt(), 5);
    // Stored before and after counts: 10 and 15.
    QCOMPARE(h.value(1).toInt(), 10);
    QCOMPARE(h.value(2).toInt(), 15);
    QCOMPARE(h.value(3).toDouble(), 40.0);
    QCOMPARE(h.value(4).toInt(), ids.zhang);
    // The first listed store, since the store list opened at index 0.
    QCOMPARE(h.value(5).toInt(), ids.headStore);
    // The amount paid also counts toward the member's total in User_Info.
    QCOMPARE(t->value(QStringLiteral("SELECT User_MoneyAll FROM User_Info WHERE User_ID = ?"),
                      {ids.wang})
                 .toDouble(),
             640.0);

    // The member's grids afresh, the inputs reset but the item kept, the
    // card box next.
    QCOMPARE(GridColumn(grid("DBGrid2"), QStringLiteral("可用次数")), QStringList{"15"});
    // 1001's history now holds both top-ups, ending at 10 and 15.
    QCOMPARE(GridColumn(grid("DBGrid1"), QStringLiteral("充次后次数")), (QStringList{"10", "15"}));
    QCOMPARE(box("edtUserCard")->text(), QString());
    // The item stays chosen for the next customer while the card is cleared.
    QCOMPARE(list("cbServiceName")->currentText(), QStringLiteral("洗车"));
    QCOMPARE(box("edtAddCount")->text(), QStringLiteral("0"));
    QCOMPARE(box("edtPayMoney")->text(), QStringLiteral("0.00"));
    QCOMPARE(box("edtAfterCount")->text(), QStringLiteral("15"));
    QVERIFY(box("edtUserCard")->hasFocus());
    // Exactly one of each notice, each carrying the member's id.
    QCOMPARE(counts.size(), 1);
    QCOMPARE(counts.first().first().toInt(), int(ids.wang));
    QCOMPARE(members.size(), 1);
    QCOMPARE(members.first().first().toInt(), int(ids.wang));
}

void TestFrmAddCardCount::enterGoesBoxToBox()
{
    lookUp(QStringLiteral("1001"));
    list("cbServiceName")->setFocus();
    QTest::keyClick(list("cbServiceName"), Qt::Key_Down);
    box("edtAddCount")->setFocus();
    // Count, amount, points, remark; Enter in the remark tops up.
    const QList<QPair<const char *, QString>> boxes = {
        {"edtAddCount", QStringLiteral("3")},
        {"edtPayMoney", QStringLiteral("60")},
        {"edtScore", QStringLiteral("6")},
        {"edtMemo", QStringLiteral("Enter")},
    };
    // Each Return moves focus to the next box, and Return in the remark books; selectAll makes
    // typing replace the preset values.
    for (const auto &[name, text] : boxes) {
        QCOMPARE(QApplication::focusWidget(), box(name));
        box(name)->selectAll();
        TypeText(box(name), text);
        QTest::keyClick(box(name), Qt::Key_Return);
    }
    // 10 + 3 = 13.
    QCOMPARE(t->prompter.messages, QStringList{done("洗车", 3, 13)});
    QCOMPARE(usesLeft(ids.wang, ids.wash), qint64(13));
    QCOMPARE(t->value(QStringLiteral("SELECT FMemo FROM TblAddCardCountHistory ORDER BY FID DESC "
                                     "LIMIT 1"))
                 .toString(),
             QStringLiteral("Enter"));
    QVERIFY(box("edtUserCard")->hasFocus());
}

void TestFrmAddCardCount::itemChoiceShowsUsesLeft()
{
    auto *items = list("cbServiceName");
    // Without a card the choice shows nothing.
    items->setFocus();
    QTest::keyClick(items, Qt::Key_Down);
    QCOMPARE(box("edtAfterCount")->text(), QStringLiteral("0"));

    // setText loads no member; the item choice reads the card box itself, so Down to 按摩 shows
    // 1003's 2 and Up back to 洗车 shows 4.
    box("edtUserCard")->setText(QStringLiteral("1003"));
    QTest::keyClick(items, Qt::Key_Down);
    QCOMPARE(items->currentText(), QStringLiteral("按摩"));
    QCOMPARE(box("edtAfterCount")->text(), QStringLiteral("2"));
    QTest::keyClick(items, Qt::Key_Up);
    QCOMPARE(box("edtAfterCount")->text(), QStringLiteral("4"));
    // Card 1002 holds no balance, so it shows 0.
    box("edtUserCard")->setText(QStringLiteral("1002"));
    QTest::keyClick(items, Qt::Key_Down);
    QCOMPARE(box("edtAfterCount")->text(), QStringLiteral("0"));
    QVERIFY(t->prompter.messages.isEmpty());
}

void TestFrmAddCardCount::typingOpensItemsOnceMemberHasHistory()
{
    auto *items = list("cbServiceName");
    items->setFocus();
    // With no member loaded, typing leaves the popup closed.
    QTest::keyClick(items, Qt::Key_X);
    QVERIFY(!items->view()->isVisible());
    // A member without history leaves the list closed too.
    lookUp(QStringLiteral("1002"));
    items->setFocus();
    QTest::keyClick(items, Qt::Key_X);
    QVERIFY(!items->view()->isVisible());

    lookUp(QStringLiteral("1001"));
    items->setFocus();
    QTest::keyClick(items, Qt::Key_X);
    // The popup opens asynchronously, hence QTRY; it is hidden again so it does not outlive the
    // test.
    QTRY_VERIFY(items->view()->isVisible());
    items->hidePopup();
}

void TestFrmAddCardCount::pickFromLookupDialog()
{
    // The lambda runs once the lookup dialog is modal: typing narrows it to one row and the double
    // click hands that card back.
    WhenModal<TFrmQueryUserInfo> pick([](TFrmQueryUserInfo *dialog) {
        TypeText(dialog->edtUserCard, QStringLiteral("1003"));
        QCOMPARE(dialog->DBGrid1->rowCount(), 1);
        DoubleClickRow(dialog->DBGrid1, 0);
    });
    QTest::mouseClick(find<QPushButton>("btnQuery"), Qt::LeftButton);
    // Proves the dialog actually opened.
    QVERIFY(pick.ran());
    QCOMPARE(box("edtUserCard")->text(), QStringLiteral("1003"));
    QCOMPARE(GridColumn(grid("DBGrid2"), QStringLiteral("计次项目")),
             (QStringList{"洗车", "按摩"}));
    QCOMPARE(GridColumn(grid("DBGrid1"), QStringLiteral("会员卡号")),
             (QStringList{"1003", "1003"}));
    QVERIFY(t->prompter.messages.isEmpty());

    // The card the dialog delivered is topped up.
    list("cbServiceName")->setCurrentIndex(1);
    box("edtAddCount")->setText(QStringLiteral("3"));
    clickOk();
    // 1003's 2 massages plus 3.
    QCOMPARE(usesLeft(ids.wang2, ids.massage), qint64(5));
}

void TestFrmAddCardCount::lookupClosedHandsNothing()
{
    box("edtUserCard")->setText(QStringLiteral("1001"));
    // Rejecting the dialog leaves the card text and both grids as they were: no balances, full
    // history.
    WhenModal<TFrmQueryUserInfo> closing([](TFrmQueryUserInfo *dialog) { dialog->reject(); });
    QTest::mouseClick(find<QPushButton>("btnQuery"), Qt::LeftButton);
    QVERIFY(closing.ran());
    QCOMPARE(box("edtUserCard")->text(), QStringLiteral("1001"));
    QCOMPARE(grid("DBGrid2")->rowCount(), 0);
    QCOMPARE(grid("DBGrid1")->totalRowCount(), 3);
}

void TestFrmAddCardCount::balanceRowOfSameNamedMember()
{
    lookUp(QStringLiteral("1003"));
    DataGridWidget *balances = grid("DBGrid2");
    QCOMPARE(GridColumn(balances, QStringLiteral("会员名称")), (QStringList{"王建国", "王建国"}));
    // Clicking a balance row narrows the history to that member's item by id, since two members
    // share the name; only 1003's wash shows.
    ClickRow(balances, 0);
    // 1003's own 洗车, not the first 王建国's.
    QCOMPARE(GridColumn(grid("DBGrid1"), QStringLiteral("会员卡号")), QStringList{"1003"});
    QCOMPARE(GridColumn(grid("DBGrid1"), QStringLiteral("计次项目")), QStringList{"洗车"});
    // The row fills uses left, points, remark and date from the balance, while the item list stays
    // unchosen.
    QCOMPARE(box("edtAfterCount")->text(), QStringLiteral("4"));
    QCOMPARE(box("edtScore")->text(), QStringLiteral("6"));
    QCOMPARE(box("edtMemo")->text(), QStringLiteral("王二"));
    // The full stamp Request gave the booking.
    QCOMPARE(box("edtDate")->text(), QStringLiteral("2024-03-05 09:07:02"));
    QCOMPARE(list("cbServiceName")->currentIndex(), -1);
    QCOMPARE(widths(grid("DBGrid1"), 11), CountTopUp::HistoryWidths());

    ClickRow(balances, 1);
    QCOMPARE(GridColumn(grid("DBGrid1"), QStringLiteral("计次项目")), QStringList{"按摩"});
    QCOMPARE(box("edtAfterCount")->text(), QStringLiteral("2"));
    // The massage top-up carried no remark.
    QCOMPARE(box("edtMemo")->text(), QString());
    QVERIFY(t->prompter.messages.isEmpty());
}

void TestFrmAddCardCount::keyFilters_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    // The count keeps digits and minus but drops letters and points: "a1-.b2" becomes "1-2".
    QTest::newRow("count") << "edtAddCount"
                           << "a1-.b2"
                           << "1-2";
    // The full-width digit, blank and quote are all dropped, leaving "3".
    QTest::newRow("count, full-width and blanks") << "edtAddCount"
                                                  << "５ 3'"
                                                  << "3";
    // The amount also keeps points, but drops letters and percent.
    QTest::newRow("amount") << "edtPayMoney"
                            << "a1-.b2.%"
                            << "1-.2.";
    // Points keep minus and digits but no point.
    QTest::newRow("points") << "edtScore"
                            << "x-5.y"
                            << "-5";
    QTest::newRow("card takes anything") << "edtUserCard"
                                         << "ab'1"
                                         << "ab'1";
    QTest::newRow("remark takes anything") << "edtMemo"
                                           << "O'Neil 5%"
                                           << "O'Neil 5%";
}

void TestFrmAddCardCount::keyFilters()
{
    QFETCH(QString, name);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QLineEdit *edit = box(name.toLatin1().constData());
    edit->clear();
    edit->setFocus();
    // Typed through key events so the filters apply; setText would bypass them.
    TypeText(edit, typed);
    QCOMPARE(edit->text(), kept);
    // Backspace still edits.
    QTest::keyClick(edit, Qt::Key_Backspace);
    // Backspace is never filtered, so the last kept character goes.
    QCOMPARE(edit->text(), kept.chopped(1));
}

void TestFrmAddCardCount::hostileText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text"); // as pasted
    QTest::addColumn<QString>("message");
    const QString unknown = CountTopUp::UnknownCardMessage();
    const QString whole = QStringLiteral("充次次数必须是整数!");
    const QString number = QStringLiteral("交费金额必须是数字!");
    const QString points = QStringLiteral("积分必须是整数!");
    // Pasted with setText, these bypass the key filters, so only the checks on 确定 catch them.
    QTest::newRow("card with quote") << "edtUserCard"
                                     << "1001' OR '1'='1" << unknown;
    QTest::newRow("card wildcard") << "edtUserCard"
                                   << "%" << unknown;
    QTest::newRow("card of two members") << "edtUserCard"
                                         << "2000" << SharedCardMessage;
    QTest::newRow("card empty") << "edtUserCard"
                                << "" << unknown;
    QTest::newRow("count two points") << "edtAddCount"
                                      << "1.2.3" << whole;
    QTest::newRow("count lone minus") << "edtAddCount"
                                      << "-" << whole;
    QTest::newRow("count 1-2") << "edtAddCount"
                               << "1-2" << whole;
    QTest::newRow("count quote") << "edtAddCount"
                                 << "'" << whole;
    QTest::newRow("count empty") << "edtAddCount"
                                 << ""
                                 << "请录入充次次数!";
    QTest::newRow("count 00") << "edtAddCount"
                              << "00"
                              << "充次次数不能为零!";
    // A negative count larger than 1001's 10 uses is refused with the count it holds.
    QTest::newRow("correction beyond the uses left")
        << "edtAddCount"
        << "-11" << CountTopUp::NotEnoughUsesMessage(10);
    QTest::newRow("amount two points") << "edtPayMoney"
                                       << "1.2.3" << number;
    QTest::newRow("amount letters") << "edtPayMoney"
                                    << "abc" << number;
    QTest::newRow("amount lone minus") << "edtPayMoney"
                                       << "-" << number;
    QTest::newRow("amount statement") << "edtPayMoney"
                                      << "0); DROP TABLE x" << number;
    // Twenty nines exceed Money's range.
    QTest::newRow("amount too long")
        << "edtPayMoney"
        << "99999999999999999999" << Money::OutOfRangeMessage(QStringLiteral("交费金额"));
    // A lone blank is refused as empty.
    QTest::newRow("amount empty") << "edtPayMoney"
                                  << " "
                                  << "交费金额不能为空!";
    QTest::newRow("points lone minus") << "edtScore"
                                       << "-" << points;
    // An exponent is refused even though it denotes a whole number.
    QTest::newRow("points exponent") << "edtScore"
                                     << "1e9" << points;
    QTest::newRow("points empty") << "edtScore"
                                  << ""
                                  << "积分不能为空!";
    QTest::newRow("points huge") << "edtScore"
                                 << "99999999999999999999999999"
                                 << "积分不能超过999999999!";
}

void TestFrmAddCardCount::hostileText()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, message);
    // Valid entries everywhere, then the row's box is spoiled.
    fill(QStringLiteral("1001"), QStringLiteral("3"), QStringLiteral("30"));
    QLineEdit *edit = box(name.toLatin1().constData());
    edit->setText(text);
    const QStringList before = snapshot();
    clickOk();
    QCOMPARE(t->prompter.messages, QStringList{message});
    QVERIFY(edit->hasFocus());
    // A refusal writes nothing to any table a top-up touches.
    QCOMPARE(snapshot(), before);
    // The entries stay for the operator to mend.
    QCOMPARE(edit->text(), text.left(edit->maxLength()));

    // Mended, the same entries go through.
    const QString good = name == QLatin1String("edtUserCard")   ? QStringLiteral("1001")
                         : name == QLatin1String("edtAddCount") ? QStringLiteral("3")
                         : name == QLatin1String("edtPayMoney") ? QStringLiteral("30")
                                                                : QStringLiteral("0");
    edit->setText(good);
    clickOk();
    // Exactly the refusal, then the confirmation of 10 + 3 = 13.
    QCOMPARE(t->prompter.messages, (QStringList{message, done("洗车", 3, 13)}));
    QCOMPARE(usesLeft(ids.wang, ids.wash), qint64(13));
}

void TestFrmAddCardCount::doubleClickBooksOnce()
{
    fill(QStringLiteral("1001"), QStringLiteral("3"), QStringLiteral("30"));
    const int before = historyRows();
    auto *ok = find<QPushButton>("btnOk");
    // A double click as the window system delivers it: press, release,
    // double-click (a second press), release.
    QTest::mouseClick(ok, Qt::LeftButton);
    QTest::mouseDClick(ok, Qt::LeftButton);
    QTest::mouseRelease(ok, Qt::LeftButton);
    QCOMPARE(historyRows(), before + 1);
    QCOMPARE(usesLeft(ids.wang, ids.wash), qint64(13));
    // The second press found the inputs reset.
    QCOMPARE(t->prompter.messages, (QStringList{done("洗车", 3, 13), "请录入充次次数!"}));
}

void TestFrmAddCardCount::cardDecidesAtTopUp()
{
    // The grids show 1001, but the card box names 1002 when 确定 is pressed.
    lookUp(QStringLiteral("1001"));
    // The card box, trimmed, decides who is topped up, not the member the grids show.
    fill(QStringLiteral(" 1002 "), QStringLiteral("2"), QStringLiteral("20"));
    box("edtMemo")->setText(QStringLiteral(" '); DELETE FROM User_Info; -- "));
    clickOk();
    QCOMPARE(t->prompter.messages, QStringList{done("洗车", 2, 2)});
    QCOMPARE(usesLeft(ids.li, ids.wash), qint64(2));
    QCOMPARE(usesLeft(ids.wang, ids.wash), qint64(10));
    // The remark is stored as plain text, trimmed and with its ASCII quote turned into ’.
    QCOMPARE(
        t->value(QStringLiteral("SELECT FMemo FROM TblAddCardCount WHERE FUserID = ?"), {ids.li})
            .toString(),
        QStringLiteral("’); DELETE FROM User_Info; --"));
    // All five members are still there.
    QCOMPARE(t->value(QStringLiteral("SELECT COUNT(*) FROM User_Info")).toInt(), 5);
    // The balances grid switched to 1002.
    QCOMPARE(GridColumn(grid("DBGrid2"), QStringLiteral("会员名称")), QStringList{"李秀英"});
}

void TestFrmAddCardCount::failingWriteKeepsEntries()
{
    fill(QStringLiteral("1001"), QStringLiteral("3"), QStringLiteral("30"));
    const QStringList before = snapshot();
    // Arms a failure on the history insert, and disarms it before the checks so the retry can
    // succeed.
    FaultInjection::Arm(t->db, QStringLiteral("BEFORE INSERT ON TblAddCardCountHistory"));
    clickOk();
    FaultInjection::Disarm(t->db);
    QCOMPARE(t->prompter.messages.size(), 1);
    QVERIFY2(t->prompter.messages.first().startsWith(
                 QStringLiteral("错误:更新充次历史记录时异常,错误SQL如下:")),
             qPrintable(t->prompter.messages.first()));
    // The whole top-up is undone, the balance table included, and the inputs stay for a retry.
    QCOMPARE(snapshot(), before);
    QCOMPARE(box("edtUserCard")->text(), QStringLiteral("1001"));
    QCOMPARE(box("edtAddCount")->text(), QStringLiteral("3"));

    clickOk();
    QCOMPARE(t->prompter.messages.size(), 2);
    // The same entries then go through: 10 + 3 = 13.
    QCOMPARE(t->prompter.last(), done("洗车", 3, 13));
    QCOMPARE(usesLeft(ids.wang, ids.wash), qint64(13));
}

void TestFrmAddCardCount::cancelClosesAndResets()
{
    lookUp(QStringLiteral("1001"));
    fill(QStringLiteral("1001"), QStringLiteral("3"), QStringLiteral("30"));
    // Cancel hides the window, resets the inputs, empties the history grid and books nothing.
    QTest::mouseClick(find<QPushButton>("btnCancel"), Qt::LeftButton);
    QVERIFY(!form->isVisible());
    QCOMPARE(box("edtUserCard")->text(), QString());
    QCOMPARE(box("edtAddCount")->text(), QStringLiteral("0"));
    QCOMPARE(grid("DBGrid1")->rowCount(), 0);
    QCOMPARE(historyRows(), 3);

    // Shown again: fresh lists, nothing chosen, the whole history.
    AddItem(t->db, QStringLiteral("G01"), QStringLiteral("刮痧"));
    open();
    QCOMPARE(list("cbServiceName")->count(), 3);
    QCOMPARE(list("cbServiceName")->itemText(2), QStringLiteral("刮痧"));
    QCOMPARE(list("cbServiceName")->currentIndex(), -1);
    QCOMPARE(grid("DBGrid2")->rowCount(), 0);
    QCOMPARE(grid("DBGrid1")->totalRowCount(), 3);
}

void TestFrmAddCardCount::otherWindowsTopUpShown()
{
    lookUp(QStringLiteral("1003"));
    // Another window tops up (or uses) 1003's 按摩 and says so.
    QVERIFY(!CountTopUp(t->db).Run(Request(ids.wang2, Entry(ids, ids.massage, 5, "50"))).refusal);
    // A notice for 1003's id refreshes its balances: 4 washes, 2 + 5 massages; the history grid
    // keeps its three rows.
    emit t->ctx.notices.countCardsChanged(int(ids.wang2));
    QCOMPARE(GridColumn(grid("DBGrid2"), QStringLiteral("可用次数")), (QStringList{"4", "7"}));
    QCOMPARE(grid("DBGrid1")->totalRowCount(), 3);
    QVERIFY(grid("DBGrid2")->isColumnHidden(10));
    // Someone else's change leaves 1003's balances as they are.
    QVERIFY(!CountTopUp(t->db).Run(Request(ids.wang2, Entry(ids, ids.wash, 1, "1"))).refusal);
    // A notice for another member leaves 1003's grid unrefreshed, still 4 washes though one more
    // was added.
    emit t->ctx.notices.countCardsChanged(int(ids.li));
    QCOMPARE(GridColumn(grid("DBGrid2"), QStringLiteral("可用次数")), (QStringList{"4", "7"}));
}

void TestFrmAddCardCount::quickSecondTopUpKeepsItemAndChoices()
{
    // 按摩 (the second item), 李强 and 二分店 chosen with the keys.
    lookUp(QStringLiteral("1003"));
    list("cbServiceName")->setFocus();
    // Two Downs go from no choice to 洗车, then 按摩.
    QTest::keyClick(list("cbServiceName"), Qt::Key_Down);
    QTest::keyClick(list("cbServiceName"), Qt::Key_Down);
    QCOMPARE(list("cbServiceName")->currentText(), QStringLiteral("按摩"));
    // Down from index 0 picks the second shop assistant and the second store.
    for (const char *name : {"cbSalePerson", "cbStore"}) {
        list(name)->setFocus();
        QTest::keyClick(list(name), Qt::Key_Down);
    }
    box("edtAddCount")->setText(QStringLiteral("3"));
    box("edtPayMoney")->setText(QStringLiteral("30"));
    clickOk();
    // 1003's 2 massages plus 3.
    QCOMPARE(t->prompter.messages, QStringList{done("按摩", 3, 5)});
    // The next customer at once: card, count, amount, 确定 - still 按摩.
    QCOMPARE(list("cbServiceName")->currentText(), QStringLiteral("按摩"));
    box("edtUserCard")->setText(QStringLiteral("1001"));
    box("edtAddCount")->setText(QStringLiteral("2"));
    box("edtPayMoney")->setText(QStringLiteral("20"));
    clickOk();
    // 1001 held no massage: 0 + 2, and its washes stay at 10.
    QCOMPARE(t->prompter.last(), done("按摩", 2, 2));
    QCOMPARE(usesLeft(ids.wang, ids.massage), qint64(2));
    QCOMPARE(usesLeft(ids.wang, ids.wash), qint64(10));
    // Both bookings used the chosen shop assistant and store, so the choices survive a top-up.
    QCOMPARE(t->value(QStringLiteral("SELECT GROUP_CONCAT(FDaoGouID || '/' || FStoreID, ' ') "
                                     "FROM (SELECT * FROM TblAddCardCountHistory ORDER BY FID "
                                     "DESC LIMIT 2)"))
                 .toString(),
             QStringLiteral("%1/%2 %1/%2").arg(ids.qiang).arg(ids.secondStore));
    // Shown again: no item chosen, but this till's shop assistant and store.
    QTest::mouseClick(find<QPushButton>("btnCancel"), Qt::LeftButton);
    open();
    // After cancel and reopen the item resets, but this till's shop assistant and store are kept.
    QCOMPARE(list("cbServiceName")->currentIndex(), -1);
    QCOMPARE(list("cbSalePerson")->currentText(), QStringLiteral("李强"));
    QCOMPARE(list("cbStore")->currentText(), QStringLiteral("二分店"));
}

MEMBERPOS_TEST_MAIN(TestFrmAddCardCount)
#include "tst_TFrmAddCardCount.moc"
