/*
 * Drives the count-card consumption window and its service-item picker through their widgets over
 * the shop ConsumptionFixture builds. It checks what the window shows, what the scripted prompter
 * is asked, and what reaches TblCardCountSale, its history table and the balances. init() logs in
 * as admin, builds the fixture and shows a fresh window; cleanup() releases the window, the
 * fixture and the database in that order. The helpers type into boxes and press Enter, and run a
 * whole load-reset-scan round. snapshot() records the touched tables so refused actions can be
 * shown to write nothing, and asked() builds the expected question through CountConsumption.
 */
#include "countcards/ConsumptionFixture.h"
#include "countcards/CountConsumption.h"
#include "countcards/TFrmCountCardSale.h"
#include "countcards/TFrmQueryService.h"
#include "members/MemoWidget.h"
#include "sales/ModalDriver.h"
#include "support/FaultInjection.h"
#include "support/GuiInput.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"
#include "widgets/DataGridWidget.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTextDocument>
#include <QtTest>
#include <functional>

// The count consumption window and its item picker driven through their
// controls, on the shop of ConsumptionFixture.h (5 March 2024, 09:07:02;
// 林小雨 2001 holds 3 uses of X01 洗车 and 7 of X04 洗车; the two 周强
// hold X01 and X02; shop assistants 小王, 小李; stores 总店, 二分店).
class TestTFrmCountCardSale : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opensAfresh();
    void twelveRecordsOnFile();
    void loadMember();
    void loadRefused_data();
    void loadRefused();
    void scanRefused_data();
    void scanRefused();
    void keyboardOnly();
    void countKeys_data();
    void countKeys();
    void confirmRefused_data();
    void confirmRefused();
    void doubleClickOnConfirm_data();
    void doubleClickOnConfirm();
    void secondWindowCannotGoBelowZero();
    void twoMembersOfOneName();
    void gridPicksItemById();
    void picker();
    void pickerWithoutMember();
    void hostileMemo();
    void billNoSharedInOneShowing();
    void twoWindowsStoreTwoNumbers();
    void choicesKeptOverShowings();
    void itemNameShownAsTyped();
    void showsWhatWasStoredWhileAsking();
    void cancelButtons();
    void failingWriteKeepsEntries();
    void refreshesOnNotice();

private:
    // Searches under the current form, so helpers always reach the window that form holds now.
    template <typename W> W *find(const char *name) { return FindControl<W>(form.get(), name); }
    QLineEdit *box(const char *name) { return find<QLineEdit>(name); }
    QPushButton *button(const char *name) { return find<QPushButton>(name); }
    QComboBox *list(const char *name) { return find<QComboBox>(name); }
    QString label(const char *name) { return find<QLabel>(name)->text(); }
    DataGridWidget *grid() { return find<DataGridWidget>("DBGrid1"); }
    // Keyboard-driven tests need the window active so that focus and key clicks land in it.
    void open()
    {
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    // The old text is removed with selectAll and Backspace and the new text is typed, so the box's
    // own key handling runs. The final Enter triggers what the box does on Return, such as loading
    // a member or scanning an item.
    void enter(const char *name, const QString &text)
    {
        box(name)->setFocus();
        box(name)->selectAll();
        QTest::keyClick(box(name), Qt::Key_Backspace);
        TypeText(box(name), text);
        QTest::keyClick(box(name), Qt::Key_Return);
    }
    // Loads a member, picks the first shop assistant and store (取消消费)
    // and scans an item.
    void ready(const QString &card, const QString &code)
    {
        enter("edtUserCard", card);
        // 取消消费 chooses the first shop assistant and store, so a later confirm is not stopped by
        // the selection checks.
        QTest::mouseClick(button("btnCancelSale"), Qt::LeftButton);
        enter("edtServiceCard", code);
    }
    // Taken before and after a refused action; equal lists show that nothing in the touched tables
    // was written.
    QStringList snapshot()
    {
        return FaultInjection::Snapshot(t->db, ConsumptionFixture::Touched());
    }
    // Uses left on the member's balance for that item, read from the database rather than from the
    // window.
    int left(qint64 member, qint64 item) { return ConsumptionFixture::left(t->db, member, item); }
    // The question after a consumption stored under `bill` that left
    // `left` uses of `item`.
    static QString asked(const QString &bill, const QString &item, int left)
    {
        // The uses are passed as left + 1 and left. For example, asked("202403051", "洗车", 2) gives
        // {3, 2}.
        CountConsumptionResult done;
        done.billNo = bill;
        done.serviceName = item;
        done.uses = {left + 1, left};
        return CountConsumption::QuestionAfterSale(done);
    }
    int records()
    {
        // Each confirmed consumption adds one row here, so this counts bookings.
        return t->value(QStringLiteral("SELECT COUNT(*) FROM TblCardCountSale")).toInt();
    }

    // The form is built on t->ctx and reads the fixture's rows, so it is released first in
    // cleanup.
    std::unique_ptr<TestDatabase> t;
    std::unique_ptr<ConsumptionFixture> f;
    std::unique_ptr<TFrmCountCardSale> form;
};

void TestTFrmCountCardSale::init()
{
    t = std::make_unique<TestDatabase>();
    // The operator id 3 given here is what the history rows store as FAdminID.
    t->loginAs(QStringLiteral("admin"), 3);
    f = std::make_unique<ConsumptionFixture>(t->db);
    form = std::make_unique<TFrmCountCardSale>(t->ctx);
    open();
}

void TestTFrmCountCardSale::cleanup()
{
    form.reset();
    f.reset();
    t.reset();
}

// The preview number is today's date followed by the record count plus one. With no records that
// is 20240305 and 1.
void TestTFrmCountCardSale::opensAfresh()
{
    QCOMPARE(form->windowTitle(), QStringLiteral("计次卡消费"));
    QCOMPARE(label("lblTitle"), QStringLiteral("计次卡消费"));
    QCOMPARE(label("lblBillNo"), QStringLiteral("202403051"));
    QVERIFY(form->windowFlags() & Qt::WindowStaysOnTopHint);
    // Lists filled, nothing chosen yet.
    for (const char *name : {"cbSalePerson", "cbStore"})
        QCOMPARE(list(name)->currentIndex(), -1);
    QCOMPARE(list("cbSalePerson")->count(), 2);
    QCOMPARE(list("cbSalePerson")->itemText(1), QStringLiteral("小李"));
    QCOMPARE(list("cbSalePerson")->itemData(1).toInt(), 2);
    QCOMPARE(list("cbStore")->itemText(0), QStringLiteral("总店"));
    QCOMPARE(list("cbStore")->itemText(1), QStringLiteral("二分店"));
    // The consumption fields reset, the member area empty.
    QCOMPARE(box("edtServiceCard")->text(), QString());
    // Use count, score and sale count reset to "0". The score box and its caption stay hidden.
    for (const char *name : {"edtEnabledCount", "edtScore", "edtSaleCount"})
        QCOMPARE(box(name)->text(), QStringLiteral("0"));
    QVERIFY(box("edtEnabledCount")->isReadOnly());
    QVERIFY(!box("edtScore")->isVisible());
    QVERIFY(!find<QLabel>("lblScore")->isVisible());
    QCOMPARE(box("edtUserCard")->maxLength(), 20);
    QCOMPARE(box("edtServiceCard")->maxLength(), 20);
    QCOMPARE(box("edtSaleCount")->maxLength(), 5);
    QCOMPARE(find<MemoWidget>("mmOther")->maxLength(), 250);
    for (const char *name : {"lbl_CardNo", "lbl_Name", "lbl_Memo", "lblLikeColor"})
        QCOMPARE(label(name), QString());
    QCOMPARE(find<QGroupBox>("MemberInfo")->title(), QStringLiteral("基本信息："));
    QCOMPARE(label("lblLikeColorCaption"), QStringLiteral("口味:"));
    QCOMPARE(label("lblYaoWeiCaption"), QStringLiteral("其他信息:"));
    QCOMPARE(label("lblSizeCaption"), QStringLiteral("常点菜:"));
    // Captions and the status bar.
    QCOMPARE(button("btnOk")->text(), QStringLiteral("确定(&O)"));
    QCOMPARE(button("btnCancel")->text(), QStringLiteral("取消(&C)"));
    QCOMPARE(button("btnScan")->text(), QStringLiteral("扫码"));
    QCOMPARE(button("btnQuery")->text(), QStringLiteral("手工录入"));
    QCOMPARE(button("btnSale")->text(), QStringLiteral("确认消费"));
    QCOMPARE(button("btnCancelSale")->text(), QStringLiteral("取消消费"));
    QCOMPARE(button("btnClose")->text(), QStringLiteral("  关  闭  "));
    auto *status = find<QLabel>("StatusPanel1");
    QCOMPARE(status->text(), QStringLiteral("百纳软件"));
    QCOMPARE(status->alignment(), Qt::Alignment(Qt::AlignCenter));
    QCOMPARE(status->parent(), find<QStatusBar>("StatusBar1"));
    // The empty balances grid: nine titles of 80 pixels, the ids hidden.
    QCOMPARE(grid()->rowCount(), 0);
    QCOMPARE(grid()->titles().mid(0, 9),
             (QStringList{"会员名称", "计次项目", "可用次数", "总次数", "交费金额", "交费日期",
                          "积分", "充次前次数", "备注"}));
    for (int c = 0; c < 9; ++c) {
        QVERIFY(!grid()->isColumnHidden(c));
        QCOMPARE(grid()->columnWidth(c), 80);
    }
    QVERIFY(grid()->isColumnHidden(grid()->columnOf(QStringLiteral("FUserID"))));
    QVERIFY(grid()->isColumnHidden(grid()->columnOf(QStringLiteral("FServiceID"))));
    QVERIFY(box("edtUserCard")->hasFocus());
    QVERIFY(t->prompter.messages.isEmpty());

    // Confirming or scanning before a member is loaded.
    QTest::mouseClick(button("btnSale"), Qt::LeftButton);
    QTest::mouseClick(button("btnScan"), Qt::LeftButton);
    QCOMPARE(t->prompter.messages, (QStringList{"请先录入会员卡信息!", "请先录入会员卡信息!"}));
    QVERIFY(box("edtUserCard")->hasFocus());
    QCOMPARE(records(), 0);
}

// Twelve records dated February are inserted, yet the number becomes 2024030513 (12 + 1 after
// today's date). The count covers all records, not only today's, and is taken when the window is
// shown, hence the close and reopen.
void TestTFrmCountCardSale::twelveRecordsOnFile()
{
    form->close();
    for (int i = 0; i < 12; ++i)
        t->db.exec(QStringLiteral("INSERT INTO TblCardCountSale (FBillNo, FDate) "
                                  "VALUES ('x', '2024-02-01 08:00:00')"));
    open();
    QCOMPARE(label("lblBillNo"), QStringLiteral("2024030513"));
    QCOMPARE(form->billNo(), QStringLiteral("2024030513"));
}

void TestTFrmCountCardSale::loadMember()
{
    // The blanks around the card are dropped before the lookup.
    enter("edtUserCard", QStringLiteral(" 2001 "));
    QVERIFY(t->prompter.messages.isEmpty());
    QVERIFY(form->member());
    QCOMPARE(form->member()->id, f->lin);
    const QList<std::pair<const char *, QString>> shown = {
        {"lbl_CardNo", "2001"},       {"lbl_Name", "林小雨"},      {"lbl_Gender", "女"},
        {"lbl_JiFen", "12.5"},        {"lbl_SalePrice", "300.00"}, {"lbl_ChuZhiJinE", "88.00"},
        {"lbl_Job", "教师"},          {"lbl_Mobi", "0571-1234"},   {"lbl_Tel", "13800000000"},
        {"lbl_Address", "中山路1号"}, {"lbl_Memo", "老顾客"},      {"lblLikeColor", "微辣"},
        {"lblYaoWei", "微辣 2"},      {"lblSize", "微辣 3"}};
    for (const auto &[name, text] : shown)
        QCOMPARE(label(name), text);
    // Loading a member moves focus to the item-code box for the next scan.
    QVERIFY(box("edtServiceCard")->hasFocus());
    // Every balance of the member, hidden item and none left included.
    QCOMPARE(GridColumn(grid(), QStringLiteral("计次项目")),
             (QStringList{"洗车", "按摩", "理发", "洗车", "五折’套餐"}));
    QCOMPARE(GridColumn(grid(), QStringLiteral("可用次数")),
             (QStringList{"3", "0", "5", "7", "2"}));
    for (int c = 0; c < 9; ++c)
        QVERIFY(HasLeastWidth(grid(), c, 80));
    QVERIFY(grid()->isColumnHidden(grid()->columnOf(QStringLiteral("FServiceID"))));
}

// An empty or blank card keeps the member shown before. A card that is not found forgets it.
// Prefixes, quotes, wildcards and a member's name are all refused, so the card is matched exactly
// and as plain text.
void TestTFrmCountCardSale::loadRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("forgotten"); // the member loaded before is forgotten
    const QString wrong = QStringLiteral("录入的卡号不正确,请核对录入的卡号是否正确!");
    const QString empty = QStringLiteral("会员卡卡号不能为空,请先输入会员卡号!");
    QTest::newRow("empty") << "" << empty << false;
    QTest::newRow("blanks") << "   " << empty << false;
    QTest::newRow("unknown") << "9999" << wrong << true;
    QTest::newRow("part of a card") << "200" << wrong << true;
    QTest::newRow("quote") << "2001' OR '1'='1" << wrong << true;
    QTest::newRow("wildcard") << "%" << wrong << true;
    QTest::newRow("name") << "林小雨" << wrong << true;
}

void TestTFrmCountCardSale::loadRefused()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(bool, forgotten);
    // A member is loaded first so that keeping or forgetting it can be observed, and the prompter
    // is cleared so only the refusal's message is checked.
    enter("edtUserCard", QStringLiteral("2001"));
    QVERIFY(form->member());
    t->prompter.clear();
    enter("edtUserCard", typed);
    QCOMPARE(t->prompter.messages, QStringList{message});
    // The balances grid is emptied; a card that is not found also forgets
    // the member shown before.
    QCOMPARE(!form->member(), forgotten);
    QCOMPARE(label("lbl_CardNo"), forgotten ? QString() : QStringLiteral("2001"));
    QCOMPARE(grid()->rowCount(), 0);
    QVERIFY(box("edtUserCard")->hasFocus());
    // After a card that is not found, the typed text stays selected so the next keys replace it.
    if (forgotten)
        QCOMPARE(box("edtUserCard")->selectedText(), typed);
    QCOMPARE(records(), 0);
}

// X02 exists but the loaded member holds no balance of it, which gives its own message.
void TestTFrmCountCardSale::scanRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    const QString unknown =
        QStringLiteral("录入的服务项目代码不存在,请查看服务项目定义屏幕中是否定义了该服务项目!");
    QTest::newRow("empty") << ""
                           << "服务项目代码不能为空,请先录入服务项目代码!";
    QTest::newRow("unknown") << "X99" << unknown;
    QTest::newRow("quote") << "X01' OR '1'='1" << unknown;
    QTest::newRow("wildcard") << "X%" << unknown;
    QTest::newRow("name") << "洗车" << unknown;
    QTest::newRow("no balance of this member") << "X02" << CountConsumption::NoBalanceMessage();
}

void TestTFrmCountCardSale::scanRefused()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    // X01 is scanned first so that 可用次数 shows 1 and the reset after the refusal can be seen.
    enter("edtUserCard", QStringLiteral("2002")); // 周强 holds X01 only
    enter("edtServiceCard", QStringLiteral("X01"));
    QCOMPARE(box("edtEnabledCount")->text(), QStringLiteral("1"));
    QVERIFY(t->prompter.messages.isEmpty());
    enter("edtServiceCard", typed);
    QCOMPARE(t->prompter.messages, QStringList{message});
    // The consumption fields reset: first entries chosen, the code box
    // emptied and focused.
    QCOMPARE(box("edtServiceCard")->text(), QString());
    QCOMPARE(box("edtEnabledCount")->text(), QStringLiteral("0"));
    QCOMPARE(box("edtSaleCount")->text(), QStringLiteral("0"));
    QCOMPARE(list("cbSalePerson")->currentIndex(), 0);
    QCOMPARE(list("cbStore")->currentIndex(), 0);
    QVERIFY(box("edtServiceCard")->hasFocus());
    QCOMPARE(form->member()->id, f->zhou1);
}

void TestTFrmCountCardSale::keyboardOnly()
{
    // The first question is answered yes and the second no.
    t->prompter.answers << true << false;
    // Card, Enter: the member, and the focus in the code box.
    TypeText(QApplication::focusWidget(), QStringLiteral("2001"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(label("lbl_Name"), QStringLiteral("林小雨"));
    QCOMPARE(QApplication::focusWidget(), box("edtServiceCard"));
    // A scanner's code and Enter: one use, selected, in the count box.
    TypeText(QApplication::focusWidget(), QStringLiteral("X01"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(box("edtEnabledCount")->text(), QStringLiteral("3"));
    QCOMPARE(QApplication::focusWidget(), box("edtSaleCount"));
    // The scan puts 1 in the count box and selects it, so typing replaces it instead of appending.
    QCOMPARE(box("edtSaleCount")->text(), QStringLiteral("1"));
    QCOMPARE(box("edtSaleCount")->selectedText(), QStringLiteral("1"));
    // Right after showing nobody is chosen: Enter asks for the shop
    // assistant, then for the store; arrow keys choose them.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(t->prompter.messages, QStringList{"请指定销售员!"});
    QCOMPARE(QApplication::focusWidget(), list("cbSalePerson"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(list("cbSalePerson")->currentIndex(), 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), box("edtSaleCount"));
    // The second Enter asks for the store. Two Downs move it from -1 to index 1.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(t->prompter.last(), QStringLiteral("请指定门店!"));
    QCOMPARE(QApplication::focusWidget(), list("cbStore"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(list("cbStore")->currentIndex(), 1);
    // Tab on to 确认消费 and press it with Enter.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), find<QWidget>("mmOther"));
    TypeText(QApplication::focusWidget(), QStringLiteral("第一次"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), button("btnSale"));
    t->prompter.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The question names the bill, the item and the uses left (3 - 1 = 2), under the title 百纳软件.
    QCOMPARE(t->prompter.messages, QStringList{asked("202403051", "洗车", 2)});
    QCOMPARE(t->prompter.titles, QStringList{"百纳软件"});
    QCOMPARE(left(f->lin, f->wash), 2);
    // Yes: the same member with fresh balances, the code box focused, the
    // shop assistant and store chosen kept.
    QCOMPARE(form->member()->id, f->lin);
    QCOMPARE(label("lbl_CardNo"), QStringLiteral("2001"));
    QCOMPARE(GridColumn(grid(), QStringLiteral("可用次数")).first(), QStringLiteral("2"));
    QCOMPARE(QApplication::focusWidget(), box("edtServiceCard"));
    QCOMPARE(box("edtServiceCard")->text(), QString());
    QCOMPARE(list("cbSalePerson")->currentIndex(), 0);
    QCOMPARE(list("cbStore")->currentIndex(), 1);

    // The next customer's round is code, Enter, count, Enter.
    TypeText(QApplication::focusWidget(), QStringLiteral("X01"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(box("edtEnabledCount")->text(), QStringLiteral("2"));
    TypeText(QApplication::focusWidget(), QStringLiteral("2"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(t->prompter.messages.size(), 2);
    QCOMPARE(left(f->lin, f->wash), 0);
    // No: the member is cleared.
    QVERIFY(!form->member());
    QCOMPARE(label("lbl_CardNo"), QString());
    QCOMPARE(grid()->rowCount(), 0);
    QCOMPARE(QApplication::focusWidget(), box("edtUserCard"));

    // Both history rows share the preview bill and the clock's time. FDaoGouID 1 and FStoreID 2
    // come from the list indexes 0 and 1 chosen above, and FAdminID 3 from the login. The memo is
    // stored with the first booking only, because the fields reset afterwards.
    QSqlQuery q = t->db.exec(QStringLiteral("SELECT FBillNo, FUserID, FServiceID, FCount, "
                                            "FDaoGouID, FStoreID, FAdminID, FDate, FMemo FROM "
                                            "TblCardCountSaleHistory ORDER BY FID"));
    const QList<QStringList> expected = {
        {"202403051", QString::number(f->lin), QString::number(f->wash), "1", "1", "2", "3",
         "2024-03-05 09:07:02", "第一次"},
        {"202403051", QString::number(f->lin), QString::number(f->wash), "2", "1", "2", "3",
         "2024-03-05 09:07:02", ""}};
    for (const QStringList &row : expected) {
        QVERIFY(q.next());
        for (int c = 0; c < row.size(); ++c)
            QCOMPARE(q.value(c).toString(), row[c]);
    }
    QVERIFY(!q.next());
    QCOMPARE(records(), 2);
}

// Only ASCII digits are accepted, at most five (maxLength 5). Letters, minus, point, quote,
// percent and a full-width digit are dropped as they are typed.
void TestTFrmCountCardSale::countKeys_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("digits") << "12"
                            << "12";
    QTest::newRow("letters dropped") << "a1b2"
                                     << "12";
    QTest::newRow("minus, point, quote dropped") << "-1.5'%"
                                                 << "15";
    QTest::newRow("at most five") << "1234567"
                                  << "12345";
    QTest::newRow("full-width digit dropped") << "１2"
                                              << "2";
}

void TestTFrmCountCardSale::countKeys()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    box("edtSaleCount")->clear();
    box("edtSaleCount")->setFocus();
    TypeText(box("edtSaleCount"), typed);
    QCOMPARE(box("edtSaleCount")->text(), kept);
    // Backspace removes the last kept character, e.g. "12345" becomes "1234".
    QTest::keyClick(box("edtSaleCount"), Qt::Key_Backspace);
    QCOMPARE(box("edtSaleCount")->text(), kept.chopped(1));
}

// setText bypasses the key filtering, so these rows reach confirm with counts the box would not
// accept when typed. Confirm checks them again and sends focus to the box at fault.
void TestTFrmCountCardSale::confirmRefused_data()
{
    QTest::addColumn<QString>("code");  // typed over the scanned code; empty: kept
    QTest::addColumn<QString>("count"); // put into the count box (as if pasted)
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    const QString over = CountConsumption::OverLimitMessage();
    QTest::newRow("more than left") << ""
                                    << "4" << over << "edtSaleCount";
    QTest::newRow("empty count") << ""
                                 << ""
                                 << "请录入当前消费次数!"
                                 << "edtSaleCount";
    QTest::newRow("blank count") << ""
                                 << "  "
                                 << "请录入当前消费次数!"
                                 << "edtSaleCount";
    QTest::newRow("pasted letters") << ""
                                    << "abc"
                                    << "当前消费次数只能为数字!"
                                    << "edtSaleCount";
    QTest::newRow("pasted minus") << ""
                                  << "-1"
                                  << "当前消费次数只能为数字!"
                                  << "edtSaleCount";
    QTest::newRow("pasted two points") << ""
                                       << "1.2.3"
                                       << "当前消费次数只能为数字!"
                                       << "edtSaleCount";
    QTest::newRow("pasted quote") << ""
                                  << "1'"
                                  << "当前消费次数只能为数字!"
                                  << "edtSaleCount";
    // 可用次数 shows the 3 uses of X01; X02 has none left: the uses stored
    // for the code confirmed are what counts.
    QTest::newRow("code changed to one with none left") << "X02"
                                                        << "1" << over << "edtSaleCount";
    QTest::newRow("code changed to an unknown one") << "X01' --"
                                                    << "1"
                                                    << "录入的服务项目代码不正确,请核对录入!"
                                                    << "edtServiceCard";
}

void TestTFrmCountCardSale::confirmRefused()
{
    QFETCH(QString, code);
    QFETCH(QString, count);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    enter("edtUserCard", QStringLiteral("2001"));
    // 取消消费 picks a shop assistant and store, so the only fault left is the one the row puts in.
    QTest::mouseClick(button("btnCancelSale"), Qt::LeftButton);
    enter("edtServiceCard", QStringLiteral("X01"));
    if (!code.isEmpty())
        box("edtServiceCard")->setText(code);
    box("edtSaleCount")->setText(count);
    const QStringList before = snapshot();
    QTest::mouseClick(button("btnSale"), Qt::LeftButton);
    QCOMPARE(t->prompter.messages, QStringList{message});
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    // A refused confirm writes nothing and keeps the member.
    QCOMPARE(snapshot(), before);
    QVERIFY(form->member());
}

// After yes the member stays but the code box is emptied, so a second confirm stops at the code.
// After no the member is cleared, so it stops at the card.
void TestTFrmCountCardSale::doubleClickOnConfirm_data()
{
    QTest::addColumn<bool>("goOn"); // the answer to the question
    QTest::addColumn<QString>("second");
    QTest::newRow("yes") << true << "录入的服务项目代码不正确,请核对录入!";
    QTest::newRow("no") << false << "请先录入会员卡信息!";
}

void TestTFrmCountCardSale::doubleClickOnConfirm()
{
    QFETCH(bool, goOn);
    QFETCH(QString, second);
    t->prompter.answers << goOn;
    // The member has one use left, so only the first press can book.
    ready(QStringLiteral("2002"), QStringLiteral("X01")); // one use left
    QCOMPARE(box("edtEnabledCount")->text(), QStringLiteral("1"));
    // Press and release, then the double-click press and its release, as
    // the window system delivers a double click.
    QTest::mouseClick(button("btnSale"), Qt::LeftButton);
    QTest::mouseDClick(button("btnSale"), Qt::LeftButton);
    QTest::mouseRelease(button("btnSale"), Qt::LeftButton);
    // The first press books and asks. Every later press that reaches the button during the double
    // click is refused with the same message, and exactly one record and one history row remain.
    QCOMPARE(t->prompter.messages.first(), asked("202403051", "洗车", 0));
    // The rest of the double click finds nothing more to consume.
    QVERIFY(t->prompter.messages.size() > 1);
    for (const QString &message : t->prompter.messages.mid(1))
        QCOMPARE(message, second);
    QCOMPARE(records(), 1);
    QCOMPARE(t->value(QStringLiteral("SELECT COUNT(*) FROM TblCardCountSaleHistory")).toInt(), 1);
    QCOMPARE(left(f->zhou1, f->wash), 0);
}

// Two windows share one context and database, like two tills. Each loads the member and scans with
// button clicks, because only one window can have focus.
void TestTFrmCountCardSale::secondWindowCannotGoBelowZero()
{
    // Two windows (two tills) show 周强's one use of X01; both confirm.
    TFrmCountCardSale other(t->ctx);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    for (TFrmCountCardSale *w : {&other, form.get()}) {
        const auto edit = [w](const char *name) { return FindControl<QLineEdit>(w, name); };
        edit("edtUserCard")->setText(QStringLiteral("2002"));
        FindControl<QPushButton>(w, "btnOk")->click();
        FindControl<QPushButton>(w, "btnCancelSale")->click();
        edit("edtServiceCard")->setText(QStringLiteral("X01"));
        FindControl<QPushButton>(w, "btnScan")->click();
        QCOMPARE(edit("edtEnabledCount")->text(), QStringLiteral("1"));
    }
    // The other window books the only use first. This window still shows 1 left, but its confirm
    // is refused with the over-limit message and changes nothing.
    t->prompter.answers << true;
    FindControl<QPushButton>(&other, "btnSale")->click();
    QCOMPARE(t->prompter.messages, QStringList{asked("202403051", "洗车", 0)});
    const QStringList before = snapshot();
    t->prompter.clear();
    button("btnSale")->click();
    QCOMPARE(t->prompter.messages, QStringList{CountConsumption::OverLimitMessage()});
    QCOMPARE(snapshot(), before);
    QCOMPARE(left(f->zhou1, f->wash), 0);
    QCOMPARE(records(), 1);
    // The other window's consumption told this one: its grid and its
    // 可用次数 show none left.
    QCOMPARE(GridColumn(grid(), QStringLiteral("可用次数")), QStringList{"0"});
    QCOMPARE(box("edtEnabledCount")->text(), QStringLiteral("0"));
}

// The booking follows the id of the member loaded, not the name and not the card box edited
// afterwards. 2003's X02 goes from 4 to 3, and 2002's X01 keeps its 1.
void TestTFrmCountCardSale::twoMembersOfOneName()
{
    // 2003 周强 holds X02; his namesake 2002 holds X01.
    enter("edtUserCard", QStringLiteral("2003"));
    QCOMPARE(label("lbl_Name"), QStringLiteral("周强"));
    QCOMPARE(GridColumn(grid(), QStringLiteral("计次项目")), QStringList{"按摩"});
    QTest::mouseClick(button("btnCancelSale"), Qt::LeftButton);
    enter("edtServiceCard", QStringLiteral("X01"));
    QCOMPARE(t->prompter.messages, QStringList{CountConsumption::NoBalanceMessage()});
    enter("edtServiceCard", QStringLiteral("X02"));
    QCOMPARE(box("edtEnabledCount")->text(), QStringLiteral("4"));
    // The card box edited afterwards names the namesake; the consumption is
    // still booked to the member loaded.
    box("edtUserCard")->setText(QStringLiteral("2002"));
    t->prompter.answers << false;
    QTest::mouseClick(button("btnSale"), Qt::LeftButton);
    QCOMPARE(t->prompter.last(), asked("202403051", "按摩", 3));
    QCOMPARE(left(f->zhou2, f->massage), 3);
    QCOMPARE(left(f->zhou1, f->wash), 1);
    QCOMPARE(t->value(QStringLiteral("SELECT FUserID FROM TblCardCountSale")).toLongLong(),
             f->zhou2);
}

// DoubleClickRow takes 0-based rows, so 3 is the fourth row, the second 洗车. The code is taken from
// the row's item id, so the two rows of one name give X04 with 7 and X01 with 3.
void TestTFrmCountCardSale::gridPicksItemById()
{
    enter("edtUserCard", QStringLiteral("2001"));
    // Rows 1 and 4 are both 洗车: X01 (3 left) and X04 (7 left).
    DoubleClickRow(grid(), 3);
    QCOMPARE(box("edtServiceCard")->text(), QStringLiteral("X04"));
    QCOMPARE(box("edtEnabledCount")->text(), QStringLiteral("7"));
    QCOMPARE(box("edtSaleCount")->text(), QStringLiteral("1"));
    QCOMPARE(QApplication::focusWidget(), box("edtSaleCount"));
    DoubleClickRow(grid(), 0);
    QCOMPARE(box("edtServiceCard")->text(), QStringLiteral("X01"));
    QCOMPARE(box("edtEnabledCount")->text(), QStringLiteral("3"));
    // A hidden item is picked too: its balance is the member's.
    DoubleClickRow(grid(), 2);
    QCOMPARE(box("edtServiceCard")->text(), QStringLiteral("X03"));
    QCOMPARE(box("edtEnabledCount")->text(), QStringLiteral("5"));
    QVERIFY(t->prompter.messages.isEmpty());
}

// WhenModal runs the lambda once the picker is shown modally; ran() tells whether it ran.
void TestTFrmCountCardSale::picker()
{
    enter("edtUserCard", QStringLiteral("2001"));
    WhenModal<TFrmQueryService> pick([](TFrmQueryService *d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("服务项目检索"));
        auto *code = d->findChild<QLineEdit *>(QStringLiteral("edtServiceCard"));
        auto *name = d->findChild<QLineEdit *>(QStringLiteral("edtServiceName"));
        auto *rows = d->findChild<DataGridWidget *>(QStringLiteral("DBGrid1"));
        QCOMPARE(code->maxLength(), 20);
        QCOMPARE(name->maxLength(), 20);
        QCOMPARE(d->focusWidget(), code);
        // The member's balances of shown items, 0 left included.
        QCOMPARE(GridColumn(rows, QStringLiteral("计次项目代码")),
                 (QStringList{"X01", "X02", "X04", "P%_1"}));
        QCOMPARE(rows->titles().mid(0, 4),
                 (QStringList{"序号", "计次项目代码", "计次项目名称", "备注"}));
        QCOMPARE(rows->columnWidth(0), 30);
        QCOMPARE(rows->columnWidth(1), 80);
        QCOMPARE(rows->columnWidth(2), 80);
        QVERIFY(rows->isColumnHidden(rows->columnOf(QStringLiteral("FServiceID"))));
        // Typed wildcards and quotes search as themselves.
        TypeText(code, QStringLiteral("%"));
        QCOMPARE(GridColumn(rows, QStringLiteral("计次项目代码")), QStringList{"P%_1"});
        QTest::keyClick(code, Qt::Key_Backspace);
        TypeText(code, QStringLiteral("_"));
        QCOMPARE(GridColumn(rows, QStringLiteral("计次项目代码")), QStringList{"P%_1"});
        QTest::keyClick(code, Qt::Key_Backspace);
        TypeText(name, QStringLiteral("'"));
        QCOMPARE(GridColumn(rows, QStringLiteral("计次项目代码")), QStringList{"P%_1"});
        QTest::keyClick(name, Qt::Key_Backspace);
        TypeText(name, QStringLiteral("洗"));
        QCOMPARE(GridColumn(rows, QStringLiteral("计次项目代码")), (QStringList{"X01", "X04"}));
        TypeText(code, QStringLiteral("X0"));
        QCOMPARE(GridColumn(rows, QStringLiteral("计次项目代码")), (QStringList{"X01", "X04"}));
        // The second 洗车 is picked by its id.
        DoubleClickRow(rows, 1);
        QVERIFY(!d->isVisible());
        QCOMPARE(code->text(), QString());
        QCOMPARE(name->text(), QString());
    });
    QTest::mouseClick(button("btnQuery"), Qt::LeftButton);
    QVERIFY(pick.ran());
    QCOMPARE(box("edtServiceCard")->text(), QStringLiteral("X04"));
    QCOMPARE(box("edtEnabledCount")->text(), QStringLiteral("7"));
    QCOMPARE(box("edtSaleCount")->text(), QStringLiteral("1"));
    // The focus reaches the count box only after the modal loop ends, so the check retries until
    // it does.
    QTRY_COMPARE(QApplication::focusWidget(), box("edtSaleCount"));
    QVERIFY(t->prompter.messages.isEmpty());

    // Closed without a pick: nothing changes, the filters are cleared.
    WhenModal<TFrmQueryService> close([](TFrmQueryService *d) {
        auto *code = d->findChild<QLineEdit *>(QStringLiteral("edtServiceCard"));
        TypeText(code, QStringLiteral("P"));
        QTest::keyClick(code, Qt::Key_Escape);
        QVERIFY(!d->isVisible());
        QCOMPARE(code->text(), QString());
    });
    QTest::mouseClick(button("btnQuery"), Qt::LeftButton);
    QVERIFY(close.ran());
    QCOMPARE(box("edtServiceCard")->text(), QStringLiteral("X04"));
    QCOMPARE(box("edtEnabledCount")->text(), QStringLiteral("7"));

    // With the keyboard alone: Tab to the list, Down, Enter picks.
    WhenModal<TFrmQueryService> keys([](TFrmQueryService *d) {
        QTest::keyClick(d->focusWidget(), Qt::Key_Tab);
        QTest::keyClick(d->focusWidget(), Qt::Key_Tab);
        auto *rows = d->findChild<DataGridWidget *>(QStringLiteral("DBGrid1"));
        QCOMPARE(d->focusWidget(), rows);
        QTest::keyClick(rows, Qt::Key_Down);
        QTest::keyClick(rows, Qt::Key_Return);
        QVERIFY(!d->isVisible());
    });
    QTest::mouseClick(button("btnQuery"), Qt::LeftButton);
    QVERIFY(keys.ran());
    QCOMPARE(box("edtServiceCard")->text(), QStringLiteral("X02"));
}

// With no member the picker lists nothing, and rejecting it changes nothing and says nothing.
void TestTFrmCountCardSale::pickerWithoutMember()
{
    WhenModal<TFrmQueryService> pick([](TFrmQueryService *d) {
        auto *rows = d->findChild<DataGridWidget *>(QStringLiteral("DBGrid1"));
        QCOMPARE(rows->rowCount(), 0);
        d->reject();
    });
    QTest::mouseClick(button("btnQuery"), Qt::LeftButton);
    QVERIFY(pick.ran());
    QVERIFY(t->prompter.messages.isEmpty());
    QCOMPARE(box("edtServiceCard")->text(), QString());
}

// The memo is trimmed and ASCII apostrophes are stored as ’. Everything else is stored as typed,
// in both tables, and TblCardCountSale survives.
void TestTFrmCountCardSale::hostileMemo()
{
    ready(QStringLiteral("2001"), QStringLiteral("X04"));
    auto *memo = find<MemoWidget>("mmOther");
    memo->setFocus();
    TypeText(memo, QStringLiteral("  O'Neil'); DROP TABLE TblCardCountSale;-- %_ "));
    t->prompter.answers << false;
    QTest::mouseClick(button("btnSale"), Qt::LeftButton);
    QCOMPARE(t->value(QStringLiteral("SELECT FMemo FROM TblCardCountSale")).toString(),
             QStringLiteral("O’Neil’); DROP TABLE TblCardCountSale;-- %_"));
    QCOMPARE(t->value(QStringLiteral("SELECT FMemo FROM TblCardCountSaleHistory")).toString(),
             QStringLiteral("O’Neil’); DROP TABLE TblCardCountSale;-- %_"));
    // A remark pasted past 250 characters is cut at 250.
    ready(QStringLiteral("2001"), QStringLiteral("X04"));
    memo->setPlainText(QString(300, QChar(u'备')));
    QTest::mouseClick(button("btnSale"), Qt::LeftButton);
    QCOMPARE(
        t->value(QStringLiteral("SELECT FMemo FROM TblCardCountSale ORDER BY FID DESC")).toString(),
        QString(250, QChar(u'备')));
    QCOMPARE(left(f->lin, f->wash2), 5);
}

// Two bookings for different members in one showing share the preview number 202403051, and the
// label keeps showing it.
void TestTFrmCountCardSale::billNoSharedInOneShowing()
{
    t->prompter.answers << false << false;
    ready(QStringLiteral("2001"), QStringLiteral("X01"));
    QTest::mouseClick(button("btnSale"), Qt::LeftButton);
    ready(QStringLiteral("2003"), QStringLiteral("X02"));
    QTest::mouseClick(button("btnSale"), Qt::LeftButton);
    QCOMPARE(records(), 2);
    QCOMPARE(t->value(QStringLiteral("SELECT COUNT(DISTINCT FBillNo) FROM TblCardCountSale")),
             QVariant(1));
    QCOMPARE(t->value(QStringLiteral("SELECT FBillNo FROM TblCardCountSaleHistory")).toString(),
             QStringLiteral("202403051"));
    QCOMPARE(label("lblBillNo"), QStringLiteral("202403051"));
    QCOMPARE(t->prompter.messages,
             (QStringList{asked("202403051", "洗车", 2), asked("202403051", "按摩", 3)}));
    // The next showing counts the two records; the shop assistant and
    // store booked with are still chosen.
    form->close();
    open();
    QCOMPARE(label("lblBillNo"), QStringLiteral("202403053"));
    QVERIFY(!form->member());
    QCOMPARE(list("cbSalePerson")->currentIndex(), 0);
    QCOMPARE(list("cbStore")->currentIndex(), 0);
}

void TestTFrmCountCardSale::twoWindowsStoreTwoNumbers()
{
    // Two tills open their windows at once: both show the same preview.
    TFrmCountCardSale other(t->ctx);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    QCOMPARE(other.billNo(), QStringLiteral("202403051"));
    QCOMPARE(form->billNo(), QStringLiteral("202403051"));
    t->prompter.answers << false << false << false;
    // Clicks only, no keys, so it works on whichever window is not active.
    const auto sell = [](TFrmCountCardSale *w, const QString &card, const QString &code) {
        FindControl<QLineEdit>(w, "edtUserCard")->setText(card);
        FindControl<QPushButton>(w, "btnOk")->click();
        FindControl<QPushButton>(w, "btnCancelSale")->click();
        FindControl<QLineEdit>(w, "edtServiceCard")->setText(code);
        FindControl<QPushButton>(w, "btnScan")->click();
        FindControl<QPushButton>(w, "btnSale")->click();
    };
    sell(&other, QStringLiteral("2001"), QStringLiteral("X04"));
    sell(form.get(), QStringLiteral("2003"), QStringLiteral("X02"));
    // The second to book took the next number, and says so.
    QCOMPARE(other.billNo(), QStringLiteral("202403051"));
    QCOMPARE(form->billNo(), QStringLiteral("202403052"));
    QCOMPARE(t->prompter.messages,
             (QStringList{asked("202403051", "洗车", 6), asked("202403052", "按摩", 3)}));
    // Later consumptions of each showing keep its own number.
    sell(&other, QStringLiteral("2001"), QStringLiteral("X01"));
    QSqlQuery q =
        t->db.exec(QStringLiteral("SELECT FBillNo, FUserID FROM TblCardCountSale ORDER BY FID"));
    const QList<std::pair<QString, qint64>> expected = {
        {"202403051", f->lin}, {"202403052", f->zhou2}, {"202403051", f->lin}};
    for (const auto &[bill, member] : expected) {
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), bill);
        QCOMPARE(q.value(1).toLongLong(), member);
    }
    QVERIFY(!q.next());
}

void TestTFrmCountCardSale::choicesKeptOverShowings()
{
    // The first showing of the run: nothing chosen; the operator picks
    // 小李 and 二分店 with the keys and books.
    for (const char *name : {"cbSalePerson", "cbStore"}) {
        QCOMPARE(list(name)->currentIndex(), -1);
        list(name)->setFocus();
        QTest::keyClick(list(name), Qt::Key_Down);
        QTest::keyClick(list(name), Qt::Key_Down);
        QCOMPARE(list(name)->currentIndex(), 1);
    }
    t->prompter.answers << false;
    enter("edtUserCard", QStringLiteral("2001"));
    enter("edtServiceCard", QStringLiteral("X04"));
    // The scan left focus in the count box, and with both lists chosen a single Enter books.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(t->prompter.messages, QStringList{asked("202403051", "洗车", 6)});
    // Closed and opened again: the choices are still there; card, Enter,
    // code, Enter, Enter books at once.
    QTest::mouseClick(button("btnClose"), Qt::LeftButton);
    QVERIFY(!form->isVisible());
    // Reopening the same window keeps both choices. The number becomes 202403052 because one
    // record now exists.
    open();
    QCOMPARE(list("cbSalePerson")->currentText(), QStringLiteral("小李"));
    QCOMPARE(list("cbStore")->currentText(), QStringLiteral("二分店"));
    t->prompter.clear();
    t->prompter.answers << true;
    for (const QString &typed : {QStringLiteral("2003"), QStringLiteral("X02")}) {
        TypeText(QApplication::focusWidget(), typed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    QCOMPARE(QApplication::focusWidget(), box("edtSaleCount"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(t->prompter.messages, QStringList{asked("202403052", "按摩", 3)});
    // After the consumption (Yes) the choices stay for the next one.
    QCOMPARE(list("cbSalePerson")->currentText(), QStringLiteral("小李"));
    QCOMPARE(list("cbStore")->currentText(), QStringLiteral("二分店"));
    QCOMPARE(label("lblBillNo"), QStringLiteral("202403052"));
    // Both bookings store shop assistant 2 and store 2.
    QCOMPARE(t->value(QStringLiteral("SELECT GROUP_CONCAT(FDaoGouID || '/' || FStoreID, ' ') "
                                     "FROM TblCardCountSale"))
                 .toString(),
             QStringLiteral("2/2 2/2"));
    // A shop assistant removed meanwhile is no longer offered: the next
    // showing starts with nobody chosen.
    QTest::mouseClick(button("btnClose"), Qt::LeftButton);
    t->db.exec(QStringLiteral("DELETE FROM SL_DaoGou WHERE DaoGouID = 2"));
    open();
    QCOMPARE(list("cbSalePerson")->currentIndex(), -1);
    QCOMPARE(list("cbStore")->currentText(), QStringLiteral("二分店"));
}

void TestTFrmCountCardSale::cancelButtons()
{
    ready(QStringLiteral("2001"), QStringLiteral("X01"));
    list("cbSalePerson")->setCurrentIndex(1);
    list("cbStore")->setCurrentIndex(1);
    find<MemoWidget>("mmOther")->setPlainText(QStringLiteral("说明"));
    // 取消消费: the consumption fields reset, the member stays.
    QTest::mouseClick(button("btnCancelSale"), Qt::LeftButton);
    QCOMPARE(box("edtServiceCard")->text(), QString());
    QCOMPARE(box("edtEnabledCount")->text(), QStringLiteral("0"));
    QCOMPARE(box("edtScore")->text(), QStringLiteral("0"));
    QCOMPARE(box("edtSaleCount")->text(), QStringLiteral("0"));
    QCOMPARE(list("cbSalePerson")->currentIndex(), 0);
    QCOMPARE(list("cbStore")->currentIndex(), 0);
    QCOMPARE(find<MemoWidget>("mmOther")->toPlainText(), QString());
    QCOMPARE(QApplication::focusWidget(), box("edtServiceCard"));
    QCOMPARE(form->member()->id, f->lin);
    // 取消(&C): the member cleared, the card text kept and selected.
    enter("edtServiceCard", QStringLiteral("X01"));
    QTest::mouseClick(button("btnCancel"), Qt::LeftButton);
    QVERIFY(!form->member());
    QCOMPARE(label("lbl_Name"), QString());
    QCOMPARE(grid()->rowCount(), 0);
    QCOMPARE(box("edtServiceCard")->text(), QString());
    QCOMPARE(box("edtUserCard")->text(), QStringLiteral("2001"));
    QCOMPARE(box("edtUserCard")->selectedText(), QStringLiteral("2001"));
    QCOMPARE(QApplication::focusWidget(), box("edtUserCard"));
    // 关闭 hides the window; it starts afresh when shown again.
    QTest::mouseClick(button("btnClose"), Qt::LeftButton);
    QVERIFY(!form->isVisible());
    QVERIFY(t->prompter.messages.isEmpty());
    QCOMPARE(records(), 0);
}

// The armed trigger makes the balance update fail. One error message starting with the SQL notice
// is shown, and the snapshot is unchanged, so no part of the consumption is kept.
void TestTFrmCountCardSale::failingWriteKeepsEntries()
{
    ready(QStringLiteral("2001"), QStringLiteral("X01"));
    box("edtSaleCount")->setText(QStringLiteral("2"));
    const QStringList before = snapshot();
    FaultInjection::Arm(t->db, QStringLiteral("BEFORE UPDATE ON TblAddCardCount"));
    QTest::mouseClick(button("btnSale"), Qt::LeftButton);
    FaultInjection::Disarm(t->db);
    QCOMPARE(t->prompter.messages.size(), 1);
    QVERIFY2(t->prompter.last().startsWith(QStringLiteral("错误:更新计次记录时异常,错误SQL如下:")),
             qPrintable(t->prompter.last()));
    QCOMPARE(snapshot(), before);
    // The entries stay: confirming again goes through.
    QCOMPARE(box("edtServiceCard")->text(), QStringLiteral("X01"));
    QCOMPARE(box("edtSaleCount")->text(), QStringLiteral("2"));
    t->prompter.answers << true;
    QTest::mouseClick(button("btnSale"), Qt::LeftButton);
    QCOMPARE(t->prompter.last(), asked("202403051", "洗车", 1));
    QCOMPARE(left(f->lin, f->wash), 1);
}

void TestTFrmCountCardSale::refreshesOnNotice()
{
    enter("edtUserCard", QStringLiteral("2001"));
    // The balance is changed directly in the database, so the grid only shows 9 after it is
    // refreshed.
    t->db.exec(QStringLiteral("UPDATE TblAddCardCount SET FEnabledCount = 9 WHERE FID = ?"),
               {f->linWash});
    // Another member's change leaves the grid as it is; this member's
    // refreshes it.
    emit t->ctx.notices.countCardsChanged(int(f->zhou1));
    QCOMPARE(GridColumn(grid(), QStringLiteral("可用次数")).first(), QStringLiteral("3"));
    emit t->ctx.notices.countCardsChanged(int(f->lin));
    QCOMPARE(GridColumn(grid(), QStringLiteral("可用次数")).first(), QStringLiteral("9"));
    QVERIFY(grid()->isColumnHidden(grid()->columnOf(QStringLiteral("FServiceID"))));
}

void TestTFrmCountCardSale::itemNameShownAsTyped()
{
    // An item named like markup is shown as typed in the question: the
    // message box takes it for plain text.
    t->db.exec(QStringLiteral("UPDATE TblServiceInfo SET FServiceName = ? WHERE FID = ?"),
               {QStringLiteral("<b>洗车</b>&amp;"), f->wash2});
    t->prompter.answers << false;
    ready(QStringLiteral("2001"), QStringLiteral("X04"));
    QTest::mouseClick(button("btnSale"), Qt::LeftButton);
    QCOMPARE(t->prompter.messages, QStringList{asked("202403051", "<b>洗车</b>&amp;", 6)});
    QVERIFY(t->prompter.last().contains(QStringLiteral("计次项目：<b>洗车</b>&amp;")));
    QVERIFY(!Qt::mightBeRichText(t->prompter.last()));
}

void TestTFrmCountCardSale::showsWhatWasStoredWhileAsking()
{
    // A prompter that notes what the window shows while it asks.
    struct Watching : ScriptedPrompter {
        std::function<void()> asked;
        using ScriptedPrompter::question;
        bool question(const QString &text, const QString &title) override
        {
            asked();
            return ScriptedPrompter::question(text, title);
        }
    } prompter;
    // A separate context is built with this prompter, and the form is rebuilt on it.
    AppContext ctx(t->db, t->session, prompter, t->clock, t->files, t->urls);
    form = std::make_unique<TFrmCountCardSale>(ctx);
    open();
    ready(QStringLiteral("2001"), QStringLiteral("X01"));
    QCOMPARE(box("edtEnabledCount")->text(), QStringLiteral("3"));
    // Another till takes one of the three uses and books the preview's
    // number meanwhile.
    Database other(QStringLiteral("other-till"));
    other.open(t->file());
    ConsumptionFixture::consume(other, f->lin, QStringLiteral("X01"), 1,
                                QStringLiteral("202403051"), t->clock.now());
    QString shown;
    prompter.asked = [&] {
        shown = box("edtEnabledCount")->text() + QLatin1Char('/') + label("lblBillNo") +
                QLatin1Char('/') + GridColumn(grid(), QStringLiteral("可用次数")).first();
    };
    prompter.answers << false;
    QTest::mouseClick(button("btnSale"), Qt::LeftButton);
    // Not 3 - 1 nor the preview: the uses left and the bill as stored.
    QCOMPARE(prompter.messages, QStringList{asked("202403052", "洗车", 1)});
    // Already while asking, the use box, the bill label and the grid show the stored values.
    QCOMPARE(shown, QStringLiteral("1/202403052/1"));
    QCOMPARE(left(f->lin, f->wash), 1);
    // Releases the form while the local context and prompter it was built with are still alive.
    form.reset();
}

MEMBERPOS_TEST_MAIN(TestTFrmCountCardSale)
#include "tst_TFrmCountCardSale.moc"
