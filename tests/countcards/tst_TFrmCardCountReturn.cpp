/*
 * Drives the count-card refund window through its real controls against a test database. Each test
 * starts from init, which logs in as operator 3, books four consumption lines through
 * ConsumptionFixture and shows a new window; cleanup then destroys the window, the fixture and the
 * database in that order. The helpers find controls by object name and search for a member the way
 * a user types. Database snapshots taken before and after an action prove that a refused or failed
 * refund writes nothing. The window's questions are answered from t->prompter's queued answers,
 * and the messages it records are compared.
 */
#include "countcards/ConsumptionFixture.h"
#include "countcards/CountConsumption.h"
#include "countcards/CountRefund.h"
#include "countcards/TFrmCardCountReturn.h"
#include "support/FaultInjection.h"
#include "support/GuiInput.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"
#include "widgets/DataGridWidget.h"

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// The count refund window driven through its controls, on the shop of
// ConsumptionFixture.h with a few consumptions: bill A (林小雨 2001: X01 2
// uses, X04 3 uses; 2002 周强: X01 1 use) and bill B (林小雨: X04 1 use).
class TestTFrmCardCountReturn : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opensAfresh();
    void findMember_data();
    void findMember();
    void clickOnRecordShowsItsBill();
    void refundsTheLineChosen();
    void refundRefused_data();
    void refundRefused();
    void doubleClickOnRefundedLine();
    void keyboardOnly();
    void failingWriteShowsAndKeepsAll();
    void exports();
    void closeResets();
    void choicesKeptOverShowings();

private:
    // Looks up a control by its object name inside the window, so the tests reach widgets by the
    // names the window gives them.
    template <typename W> W *find(const char *name) { return FindControl<W>(form.get(), name); }
    QLineEdit *search() { return find<QLineEdit>("edtUserInfo"); }
    QPushButton *button(const char *name) { return find<QPushButton>(name); }
    QComboBox *list(const char *name) { return find<QComboBox>(name); }
    QString label(const char *name) { return find<QLabel>(name)->text(); }
    DataGridWidget *records() { return find<DataGridWidget>("DBGrid1"); }
    DataGridWidget *lines() { return find<DataGridWidget>("DBGrid2"); }
    void open()
    {
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    // Clears the box by selecting all and pressing Backspace before typing, so an earlier search
    // text never mixes into the new one; findMember_data uses selector 0 for a card number and 1
    // for part of a name.
    void lookUp(const QString &text, int selector = 0)
    {
        list("cbSelectUser")->setCurrentIndex(selector);
        search()->setFocus();
        search()->selectAll();
        QTest::keyClick(search(), Qt::Key_Backspace);
        TypeText(search(), text);
        QTest::keyClick(search(), Qt::Key_Return);
    }
    // Index 1 in both lists; refundsTheLineChosen shows both become id 2 in the refund's history
    // row.
    void pickStoreAndSeller()
    {
        list("cbStore")->setCurrentIndex(1);  // 二分店
        list("cbDaoGou")->setCurrentIndex(1); // 小李
    }
    // The row of the lines grid whose 序号 is `id`.
    int lineRow(qint64 id)
    {
        // Yields -1 when no line has that id, as QStringList::indexOf does; the row is looked up
        // afresh each time because the grid reloads after a refund.
        return int(GridColumn(lines(), QStringLiteral("序号")).indexOf(QString::number(id)));
    }
    QStringList snapshot()
    {
        // Dumps the tables the fixture reports as touched, plus the refund table, so two equal
        // snapshots mean an action wrote nothing.
        return FaultInjection::Snapshot(
            t->db, ConsumptionFixture::Touched()
                       << QStringLiteral("SELECT * FROM TblCardCountReturn ORDER BY FID"));
    }
    int left(qint64 member, qint64 item) { return ConsumptionFixture::left(t->db, member, item); }
    // The message after giving `uses` of bill `bill` back, `after` left.
    static QString done(const QString &bill, int uses, int after)
    {
        CountRefundResult r;
        r.billNo = bill;
        r.uses = uses;
        // For done("A", 3, 6) the pair is {3, 6}, and refundsTheLineChosen checks that the message
        // then shows 6 as 可用次数.
        r.usesLeft = {after - uses, after};
        return CountRefund::DoneMessage(r);
    }
    qint64 consume(qint64 member, const QString &code, int uses, const QString &bill)
    {
        // Books the consumption at the test clock's time and returns the new line's id, which the
        // tests later look for in the 序号 column.
        return ConsumptionFixture::consume(t->db, member, code, uses, bill, t->clock.now());
    }

    std::unique_ptr<TestDatabase> t;
    std::unique_ptr<ConsumptionFixture> f;
    std::unique_ptr<TFrmCardCountReturn> form;
    // Set in init: linWash and linWash2 are 林小雨's X01 and X04 lines of bill A, zhouWash is 周强's
    // X01 line of bill A, linWash2B is 林小雨's X04 line of bill B.
    qint64 linWash = 0, linWash2 = 0, zhouWash = 0, linWash2B = 0; // line ids
};

void TestTFrmCardCountReturn::init()
{
    t = std::make_unique<TestDatabase>();
    // Operator id 3 is the FAdminID that refundsTheLineChosen later finds in the refund's history
    // row.
    t->loginAs(QStringLiteral("admin"), 3);
    f = std::make_unique<ConsumptionFixture>(t->db);
    linWash = consume(f->lin, QStringLiteral("X01"), 2, QStringLiteral("A"));
    linWash2 = consume(f->lin, QStringLiteral("X04"), 3, QStringLiteral("A"));
    zhouWash = consume(f->zhou1, QStringLiteral("X01"), 1, QStringLiteral("A"));
    linWash2B = consume(f->lin, QStringLiteral("X04"), 1, QStringLiteral("B"));
    // The window is built only after the consumptions exist, so the first search already finds
    // them.
    form = std::make_unique<TFrmCardCountReturn>(t->ctx);
    open();
}

void TestTFrmCardCountReturn::cleanup()
{
    // Torn down in the reverse order of creation, window first, so nothing outlives the database
    // it reads.
    form.reset();
    f.reset();
    t.reset();
}

void TestTFrmCardCountReturn::opensAfresh()
{
    QCOMPARE(form->windowTitle(), QStringLiteral("计次卡退次"));
    QCOMPARE(label("lblTitle"), QStringLiteral("计次卡退次"));
    QVERIFY(form->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(list("cbSelectUser")->currentText(), QStringLiteral("会员卡号"));
    QCOMPARE(list("cbSelectUser")->count(), 2);
    // Every store and shop assistant, none chosen.
    QCOMPARE(list("cbStore")->count(), 2);
    QCOMPARE(list("cbDaoGou")->count(), 2);
    // -1 means no entry is chosen.
    QCOMPARE(list("cbStore")->currentIndex(), -1);
    QCOMPARE(list("cbDaoGou")->currentIndex(), -1);
    // The window opens with the keyboard in the search box, ready for a typed or scanned card.
    QCOMPARE(QApplication::focusWidget(), search());
    QCOMPARE(records()->titles(),
             (QStringList{"序号", "卡号", "姓名", "消费日期", "操作员", "单据号", "备注"}));
    QCOMPARE(lines()->titles(), (QStringList{"序号", "卡号", "姓名", "计次项目", "消费次数",
                                             "销售员", "门店", "单据号", "积分"}));
    QCOMPARE(records()->rowCount(), 0);
    QCOMPARE(lines()->rowCount(), 0);
    QCOMPARE(records()->columnWidth(3), 120);
    QCOMPARE(lines()->columnWidth(2), 100);
    // The free fields' captions carry no colon here.
    QCOMPARE(label("lblLikeColorCaption"), QStringLiteral("口味"));
    QCOMPARE(label("lblYaoWeiCaption"), QStringLiteral("其他信息"));
    QCOMPARE(label("lblSizeCaption"), QStringLiteral("常点菜"));
    QCOMPARE(find<QGroupBox>("GroupBox1")->title(), QStringLiteral("  用户操作区  "));
    QCOMPARE(button("btnReturn")->text(), QStringLiteral("退货"));
    QCOMPARE(button("btnMaster")->text(), QStringLiteral("导出主表记录"));
    QCOMPARE(button("btnDetail")->text(), QStringLiteral("导出明细记录"));
}

void TestTFrmCardCountReturn::findMember_data()
{
    QTest::addColumn<int>("selector");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("card"); // found; empty: refused
    QTest::addColumn<QString>("message");
    QTest::newRow("card") << 0 << "2001"
                          << "2001"
                          << "";
    // 周 matches two members, and the first of them, card 2002, is the one taken.
    QTest::newRow("name part, the first of two") << 1 << "周"
                                                 << "2002"
                                                 << "";
    QTest::newRow("empty") << 0 << "   "
                           << ""
                           << "请先指定会员信息!";
    QTest::newRow("unknown card") << 0 << "9999"
                                  << ""
                                  << "不存在该会员,请核对录入的会员信息是否正确!";
    QTest::newRow("quote") << 1 << "'; DROP TABLE User_Info; --"
                           << ""
                           << "不存在该会员,请核对录入的会员信息是否正确!";
    // % matches nothing, so the card search does not treat it as a wildcard.
    QTest::newRow("wildcard card") << 0 << "%"
                                   << ""
                                   << "不存在该会员,请核对录入的会员信息是否正确!";
}

void TestTFrmCardCountReturn::findMember()
{
    QFETCH(int, selector);
    QFETCH(QString, text);
    QFETCH(QString, card);
    QFETCH(QString, message);
    // A member found before is forgotten when the next search fails.
    lookUp(QStringLiteral("2003"));
    QCOMPARE(form->member()->card, QStringLiteral("2003"));
    // Cleared so that only the messages from the search under test are compared.
    t->prompter.clear();
    lookUp(text, selector);
    if (card.isEmpty()) {
        QCOMPARE(t->prompter.messages, QStringList{message});
        // Nothing searched keeps the member shown; a failed search forgets it.
        if (text.trimmed().isEmpty()) {
            QCOMPARE(form->member()->card, QStringLiteral("2003"));
        } else {
            QVERIFY(!form->member());
            QCOMPARE(label("lbl_CardNo"), QString());
            QCOMPARE(records()->rowCount(), 0);
        }
        QCOMPARE(QApplication::focusWidget(), search());
        QCOMPARE(t->value(QStringLiteral("SELECT COUNT(*) FROM User_Info")).toInt(), 4);
        return;
    }
    QVERIFY(t->prompter.messages.isEmpty());
    QCOMPARE(form->member()->card, card);
    QCOMPARE(label("lbl_CardNo"), card);
    // The free fields trimmed.
    if (card == QLatin1String("2001"))
        QCOMPARE(label("lblLikeColor"), QStringLiteral("微辣"));
    // Its records and its lines; the keyboard goes on to the records.
    const int expected = card == QLatin1String("2001") ? 3 : 1;
    // 2001 has three records (X01 and X04 of bill A, X04 of bill B); 2002 has one.
    QCOMPARE(records()->rowCount(), expected);
    QCOMPARE(lines()->rowCount(), expected);
    // Every line shown belongs to the card found; 周强's line of bill A does not appear here.
    QCOMPARE(GridColumn(lines(), QStringLiteral("卡号")).count(card), expected);
    QCOMPARE(QApplication::focusWidget(), records());
}

void TestTFrmCardCountReturn::clickOnRecordShowsItsBill()
{
    lookUp(QStringLiteral("2001"));
    ClickRow(records(), 0); // bill A: every line of it, 周强's too
    // A record's bill is shown whole, whoever the other lines belong to.
    QCOMPARE(GridColumn(lines(), QStringLiteral("单据号")), (QStringList{"A", "A", "A"}));
    QCOMPARE(GridColumn(lines(), QStringLiteral("卡号")), (QStringList{"2001", "2001", "2002"}));
    ClickRow(records(), 2); // bill B
    QCOMPARE(GridColumn(lines(), QStringLiteral("序号")), QStringList{QString::number(linWash2B)});
}

void TestTFrmCardCountReturn::refundsTheLineChosen()
{
    lookUp(QStringLiteral("2001"));
    ClickRow(records(), 0);
    pickStoreAndSeller();
    // The second line of bill A (X04, 3 uses), not the bill's first.
    t->prompter.answers << true;
    // The row is found by line id, so the test does not depend on the grid's order.
    DoubleClickRow(lines(), lineRow(linWash2));
    QCOMPARE(t->prompter.messages,
             (QStringList{QStringLiteral("确实需要退次吗?"), done("A", 3, 6)}));
    QCOMPARE(t->prompter.last(),
             QStringLiteral("退次操作成功!\n单据号：A\n退回次数：3\n可用次数：6"));
    QCOMPARE(t->prompter.titles, QStringList{"百纳软件"});
    QCOMPARE(left(f->lin, f->wash2), 7 - 1); // 3 given back, bill B's use still taken
    QCOMPARE(left(f->lin, f->wash), 1);      // the bill's other record keeps its 2 uses
    // The first sale row is linWash's, and its FCount of 2 is left untouched by this refund.
    QCOMPARE(t->value(QStringLiteral("SELECT FCount FROM TblCardCountSale ORDER BY FID")).toInt(),
             2);
    // Worked: store index 1 and seller index 1 give ids 2 and 2, and init logged in operator 3, so
    // the row reads 2/2/3.
    QCOMPARE(t->value(QStringLiteral("SELECT FStoreID || '/' || FDaoGouID || '/' || FAdminID "
                                     "FROM TblCardCountSaleHistory WHERE FCount < 0"))
                 .toString(),
             QStringLiteral("2/2/3"));
    // The member's records and lines again, the refund among them.
    QCOMPARE(lines()->rowCount(), 4);
    QCOMPARE(GridColumn(lines(), QStringLiteral("消费次数")).last(), QStringLiteral("-3"));

    // 周强's line of the same bill gives the use back to 周强.
    ClickRow(records(), 0);
    t->prompter.clear();
    t->prompter.answers << true;
    // The bill is shown again by clicking record 0, because after the refund the grid holds the
    // member's lines instead of bill A.
    DoubleClickRow(lines(), lineRow(zhouWash));
    QCOMPARE(t->prompter.last(), done("A", 1, 1));
    // 周强 gets back his single use and has 1 left, while 林小雨's X01 stays at 1.
    QCOMPARE(left(f->zhou1, f->wash), 1);
    QCOMPARE(left(f->lin, f->wash), 1);
}

void TestTFrmCardCountReturn::refundRefused_data()
{
    QTest::addColumn<bool>("store");
    QTest::addColumn<bool>("seller");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("focus");
    // A true flag picks index 0 in that list and false leaves it unchosen; the second row shows
    // that the seller is checked before the store. An empty focus means focus is not checked.
    QTest::newRow("no shop assistant")
        << true << false << true << QStringList{"请指定销售员!"} << "cbDaoGou";
    QTest::newRow("no store, no shop assistant")
        << false << false << true << QStringList{"请指定销售员!"} << "cbDaoGou";
    QTest::newRow("no store") << false << true << true << QStringList{"请指定门店!"} << "cbStore";
    QTest::newRow("answered no") << true << true << false << QStringList{"确实需要退次吗?"} << "";
}

void TestTFrmCardCountReturn::refundRefused()
{
    QFETCH(bool, store);
    QFETCH(bool, seller);
    QFETCH(bool, answer);
    QFETCH(QStringList, messages);
    QFETCH(QString, focus);
    lookUp(QStringLiteral("2001"));
    if (store)
        list("cbStore")->setCurrentIndex(0);
    if (seller)
        list("cbDaoGou")->setCurrentIndex(0);
    // Taken after the choices and before the click, so any write made by the button would show.
    const QStringList before = snapshot();
    t->prompter.answers << answer;
    QTest::mouseClick(button("btnReturn"), Qt::LeftButton);
    QCOMPARE(t->prompter.messages, messages);
    QCOMPARE(snapshot(), before);
    if (!focus.isEmpty())
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
}

void TestTFrmCardCountReturn::doubleClickOnRefundedLine()
{
    lookUp(QStringLiteral("2001"));
    pickStoreAndSeller();
    // No record is clicked here; the lines come from the member search alone.
    const int row = lineRow(linWash);
    t->prompter.answers << true;
    DoubleClickRow(lines(), row);
    // Worked: 1 use left plus the 2 given back gives 3.
    QCOMPARE(left(f->lin, f->wash), 3);
    const QStringList after = snapshot();
    // The same line again (a second double click, another window): refused
    // before the question, and nothing more comes back.
    t->prompter.clear();
    // No answer is queued: the refusal has to come before the question.
    t->prompter.answers.clear();
    DoubleClickRow(lines(), lineRow(linWash));
    QCOMPARE(t->prompter.messages, QStringList{CountRefund::AlreadyRefundedMessage()});
    QCOMPARE(snapshot(), after);
    // Nor does the refund line itself.
    t->prompter.clear();
    // After the refund, the grid's last row is the refund line itself.
    DoubleClickRow(lines(), lines()->rowCount() - 1);
    QCOMPARE(t->prompter.messages, QStringList{CountRefund::AlreadyRefundedMessage()});
    QCOMPARE(snapshot(), after);
}

void TestTFrmCardCountReturn::keyboardOnly()
{
    // Store and seller are chosen before the search, so the refund below needs no further picks.
    pickStoreAndSeller();
    // A card scanned into the box, Enter; Enter on the first record shows
    // its bill and moves to its lines; Down, Enter refunds the second line.
    search()->setFocus();
    TypeText(search(), QStringLiteral("2001"));
    QTest::keyClick(search(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), records());
    QTest::keyClick(records(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), lines());
    QCOMPARE(lines()->rowCount(), 3);
    QTest::keyClick(lines(), Qt::Key_Down);
    t->prompter.answers << true;
    QTest::keyClick(lines(), Qt::Key_Return);
    // 3 uses given back and 6 left show that Down reached linWash2, the X04 line.
    QCOMPARE(t->prompter.last(), done("A", 3, 6));
    QCOMPARE(left(f->lin, f->wash2), 6);
}

void TestTFrmCardCountReturn::failingWriteShowsAndKeepsAll()
{
    lookUp(QStringLiteral("2001"));
    pickStoreAndSeller();
    const QStringList before = snapshot();
    // The fault fires when a row is added to the refund table; the unchanged snapshot then shows
    // that whatever else the refund wrote is undone along with it.
    FaultInjection::Arm(t->db, QStringLiteral("BEFORE INSERT ON TblCardCountReturn"));
    t->prompter.answers << true;
    DoubleClickRow(lines(), lineRow(linWash2));
    // Disarmed before the retry below, which must succeed.
    FaultInjection::Disarm(t->db);
    QVERIFY2(
        t->prompter.last().contains(QStringLiteral("在处理退次操作时异常,错误SQL如下：injected")),
        qPrintable(t->prompter.last()));
    QCOMPARE(snapshot(), before);
    // The member and the choices stay for another try.
    QCOMPARE(form->member()->card, QStringLiteral("2001"));
    QCOMPARE(list("cbStore")->currentIndex(), 1);
    t->prompter.answers << true;
    // The retry gives the same numbers as an undisturbed refund: 3 back and 6 left.
    DoubleClickRow(lines(), lineRow(linWash2));
    QCOMPARE(t->prompter.last(), done("A", 3, 6));
}

void TestTFrmCardCountReturn::exports()
{
    lookUp(QStringLiteral("2001"));
    const QString master = QDir(t->folder()).filePath(QStringLiteral("主表"));
    const QString detail = QDir(t->folder()).filePath(QStringLiteral("明细"));
    // The save dialog's answers are used in the order of the clicks: master first, then detail.
    t->files.saveAnswers << master << detail;
    QTest::mouseClick(button("btnMaster"), Qt::LeftButton);
    // One exported row for each of 2001's three records; the detail export below likewise counts
    // its three lines.
    QCOMPARE(t->prompter.last(), QStringLiteral("成功导出3条数据!"));
    QTest::mouseClick(button("btnDetail"), Qt::LeftButton);
    QCOMPARE(t->prompter.last(), QStringLiteral("成功导出3条数据!"));
    // The window adds .xls to the chosen name.
    QVERIFY(QFileInfo(master + QStringLiteral(".xls")).size() > 0);
    QVERIFY(QFileInfo(detail + QStringLiteral(".xls")).size() > 0);
}

void TestTFrmCardCountReturn::closeResets()
{
    list("cbSelectUser")->setCurrentIndex(1);
    lookUp(QStringLiteral("小雨"), 1);
    pickStoreAndSeller();
    QTest::mouseClick(button("btnClose"), Qt::LeftButton);
    // Close only hides the window; the same object is shown again below.
    QVERIFY(!form->isVisible());
    open();
    QVERIFY(!form->member());
    QCOMPARE(search()->text(), QString());
    QCOMPARE(list("cbSelectUser")->currentIndex(), 0);
    // Here, where no refund was made, the store choice is dropped on close.
    QCOMPARE(list("cbStore")->currentIndex(), -1);
    QCOMPARE(records()->rowCount(), 0);
    QCOMPARE(lines()->rowCount(), 0);
}

void TestTFrmCardCountReturn::choicesKeptOverShowings()
{
    // The operator picks 小李 and 二分店 with the keys and gives a use back.
    for (const char *name : {"cbDaoGou", "cbStore"}) {
        // Starting from no entry, two Down presses land on index 1, the same entries
        // pickStoreAndSeller sets.
        list(name)->setFocus();
        QTest::keyClick(list(name), Qt::Key_Down);
        QTest::keyClick(list(name), Qt::Key_Down);
    }
    // The search comes after the picks, so the double click refunds without asking for them.
    lookUp(QStringLiteral("2001"));
    t->prompter.answers << true;
    DoubleClickRow(lines(), lineRow(linWash));
    // Worked: 林小雨's X01 had 1 left; 2 back gives 3.
    QCOMPARE(t->prompter.last(), done("A", 2, 3));
    // Closed and opened again: still chosen; the next refund goes through
    // at once, booked to them.
    QTest::mouseClick(button("btnClose"), Qt::LeftButton);
    open();
    // Unlike closeResets, where nothing was refunded, the picks survive the close after a refund.
    QCOMPARE(list("cbDaoGou")->currentText(), QStringLiteral("小李"));
    QCOMPARE(list("cbStore")->currentText(), QStringLiteral("二分店"));
    lookUp(QStringLiteral("2001"));
    t->prompter.clear();
    t->prompter.answers << true;
    DoubleClickRow(lines(), lineRow(linWash2B));
    // Only the question comes before the result, with no store or seller prompt; X04 had 3 left
    // after bill A's 3 uses and bill B's 1, so 1 back gives 4.
    QCOMPARE(t->prompter.messages,
             (QStringList{QStringLiteral("确实需要退次吗?"), done("B", 1, 4)}));
    // Both refunds are booked to seller 2 and store 2.
    QCOMPARE(t->value(QStringLiteral("SELECT GROUP_CONCAT(FDaoGouID || '/' || FStoreID, ' ') FROM "
                                     "TblCardCountSaleHistory WHERE FCount < 0"))
                 .toString(),
             QStringLiteral("2/2 2/2"));
    // The till's choice is the consumption window's too (one run, one
    // session): a store picked there is offered here at the next showing.
    t->ctx.session.till.storeId = 1;
    QTest::mouseClick(button("btnClose"), Qt::LeftButton);
    open();
    // Store id 1 is offered as 总店, while the seller choice of 小李 stays.
    QCOMPARE(list("cbStore")->currentText(), QStringLiteral("总店"));
    QCOMPARE(list("cbDaoGou")->currentText(), QStringLiteral("小李"));
}

MEMBERPOS_TEST_MAIN(TestTFrmCardCountReturn)
#include "tst_TFrmCardCountReturn.moc"
