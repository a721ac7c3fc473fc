/*
 * Drives the member consumption query window, TViewForm, through its own controls against a fresh
 * test database, and checks what its labels and four grids show. Before each test, init seeds
 * three members and three sales, builds the form from the database's context and shows it. Each
 * test then types into the card box Edit1 or the name box Edit2, clicks a button or presses
 * Return, and reads the results back through find, label and grid. Messages from the form collect
 * in t->prompter.messages, and save prompts take their answers from t->files.saveAnswers, so
 * refusals and exports are checked without real dialogs. The edit dialog, the export option window
 * and the change notices on t->ctx.notices are driven the same way.
 */
#include "data/SchemaSteps.h"
#include "export/TFrmExcelOption.h"
#include "members/MemberFixture.h"
#include "members/MemberGui.h"
#include "members/TModiMemberInfo.h"
#include "members/TViewForm.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"
#include "wallet/Recharge.h"
#include "widgets/DataGridWidget.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace MemberFixture;
using namespace MemberGui;

// The consumption query driven through its controls.
class TestViewForm : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void showStartsEmpty();
    void searchRefusals_data();
    void searchRefusals();
    void cardSearchShowsMemberAndSales();
    void sharedCardShowsNewerMember();
    void nameSearchListsAllMatches();
    void pickingInTheLists();
    void memberWithoutSales();
    void enterRunsTheSearchOfItsBox_data();
    void enterRunsTheSearchOfItsBox();
    void modifyEditsShownMember();
    void modifyWithNothingShownDoesNothing();
    void showForCard();
    void exportAllSaleLines();
    void exportOptionFollowsShownMember();
    void changeElsewhereShowsAfresh();
    void ledgerFollowsChosenMember();
    void exportOptionExportsLedger();

private:
    // A control of the query window itself (the edit dialog inside it has
    // controls of the same names).
    template <typename W> W *find(const char *name)
    {
        // Searches every descendant with that object name and keeps the first whose top-level
        // window is the form. This skips the same-named controls of the edit dialog, which is a
        // window of its own.
        for (W *w : form->findChildren<W *>(QLatin1String(name))) {
            if (w->window() == form.get())
                return w;
        }
        // A misspelt or absent name stops the whole run here, so callers never get null. The
        // return after it only satisfies the compiler.
        qFatal("no control %s", name);
        return nullptr;
    }
    QString label(const char *name) { return find<QLabel>(name)->text(); }
    DataGridWidget *grid(const char *name) { return find<DataGridWidget>(name); }
    void searchCard(const QString &card)
    {
        // The card search pairs the card box Edit1 with button BitBtn3, and the name search below
        // pairs Edit2 with BitBtn4.
        TypeText(find<QLineEdit>("Edit1"), card);
        QTest::mouseClick(find<QPushButton>("BitBtn3"), Qt::LeftButton);
    }
    void searchName(const QString &name)
    {
        TypeText(find<QLineEdit>("Edit2"), name);
        QTest::mouseClick(find<QPushButton>("BitBtn4"), Qt::LeftButton);
    }

    // A recharge of `member` through the program: one ledger row.
    void recharge(qint64 member, const char *amount)
    {
        // Goes through Recharge rather than plain SQL, so the ledger row is written the way the
        // program writes it. A refusal records a failure through QVERIFY, which only returns from
        // this helper.
        RechargeRequest r;
        r.memberId = member;
        r.storeId = 1;
        // Dereferences the parse result unchecked, so only well-formed amount literals belong
        // here.
        r.amount = *Money::parse(QLatin1String(amount));
        r.maker = QStringLiteral("admin");
        r.adminId = 1;
        // Stamped with the test database's clock rather than the wall clock.
        r.now = t->clock.now();
        QVERIFY(!Recharge(t->db).Run(r).refusal);
    }

    // Owns the database, its context, the prompter and the file answers. It is rebuilt for every
    // test by init.
    std::unique_ptr<TestDatabase> t;
    // Built on t->ctx, so it has to be destroyed before t.
    std::unique_ptr<TViewForm> form;
    // Member ids set by init: wang has two sales, zhang one and li none.
    qint64 wang = 0, zhang = 0, li = 0;
    // Sale ids: wangOld is wang's older sale, wangNew his newer one with a return line, and
    // zhangSale is zhang's only sale.
    qint64 wangOld = 0, wangNew = 0, zhangSale = 0;
};

// Runs before every test, so each starts from the same three members and three sales and a freshly
// shown window with nothing searched.
void TestViewForm::init()
{
    t = std::make_unique<TestDatabase>();
    t->loginAs();
    MemberRow m;
    m.card = QStringLiteral("1001");
    m.name = QStringLiteral("王建国");
    // Only wang is given a spending total, which the card search later shows as 75.00.
    m.moneyAll = 75;
    wang = addMember(t->db, m);
    zhang = addMember(t->db, QStringLiteral("1002"), QStringLiteral("张建华"));
    li = addMember(t->db, QStringLiteral("1003"), QStringLiteral("李秀英"));
    // Each pair is price and quantity, as DBGrid2 bears out later: 10 × 1 and 5 × 2, two lines of
    // 10 each.
    wangOld = addSale(t->db, wang, QStringLiteral("2024-03-01 10:00:00"), {{10, 1}, {5, 2}});
    // A sale with a return line: its total shows positive.
    wangNew = addSale(t->db, wang, QStringLiteral("2024-03-04 12:30:00"), {{12.5, 2}, {8, -3}});
    // zhang's single one-line sale; with wang's four lines it makes the five lines the whole-shop
    // export counts.
    zhangSale = addSale(t->db, zhang, QStringLiteral("2024-03-02 18:00:00"), {{30, 1}});
    form = std::make_unique<TViewForm>(t->ctx);
    showActive(form.get());
}

void TestViewForm::cleanup()
{
    // The window goes first because it was built on the database's context.
    form.reset();
    t.reset();
}

void TestViewForm::showStartsEmpty()
{
    // A search and a checked export-all box come first, so the test can see that closing clears
    // both.
    searchCard(QStringLiteral("1001"));
    find<QCheckBox>("chk_ExcelAll")->setChecked(true);
    form->close();
    // Read while the window is still closed, so it is close that resets the box, not the next
    // show.
    QVERIFY(!find<QCheckBox>("chk_ExcelAll")->isChecked());
    showActive(form.get());
    QCOMPARE(form->windowTitle(), QStringLiteral("查询"));
    QCOMPARE(label("LUserCard"), QString());
    QCOMPARE(label("lblCardLocked"), QString());
    QCOMPARE(grid("DBGrid3")->rowCount(), 0);
    QCOMPARE(grid("DBGrid1")->rowCount(), 0);
    QCOMPARE(grid("DBGrid2")->rowCount(), 0);
    // The grids show their headings.
    QCOMPARE(grid("DBGrid3")->titles(), QStringList({"序号", "卡号", "姓名", "储值金额", "性别"}));
    QCOMPARE(grid("DBGrid1")->titles(),
             QStringList({"序号", "姓名", "积分", "消费额", "消费时间", "店名", "操作员"}));
    // Only the number of the sale-line grid's headings is pinned, not their texts.
    QCOMPARE(grid("DBGrid2")->titles().size(), 13);
    QCOMPARE(label("lblLikeColorCaption"), QStringLiteral("口味："));
    QCOMPARE(label("lblYaoweiCaption"), QStringLiteral("其他信息："));
}

void TestViewForm::searchRefusals_data()
{
    // Rows with an empty name go to the card search and the rest to the name search. Each row
    // expects exactly one message.
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    // A lone space counts as no card, so the card box is judged after its blanks are dropped.
    QTest::newRow("no card") << " "
                             << "" << QStringLiteral("请输入卡号!");
    QTest::newRow("unknown card") << "9999"
                                  << "" << QStringLiteral("没有查到此卡号!");
    // A card must match whole: 100 begins all three cards, yet it finds nothing.
    QTest::newRow("part of a card is no card") << "100"
                                               << "" << QStringLiteral("没有查到此卡号!");
    // A quote is searched for as plain text and gives the not-found message, not a database error.
    QTest::newRow("card with a quote") << "10'01"
                                       << "" << QStringLiteral("没有查到此卡号!");
    // The name is a space rather than empty so that the test routes this row to the name search.
    QTest::newRow("no name") << ""
                             << " " << QStringLiteral("请输入用户姓名！");
    QTest::newRow("unknown name") << ""
                                  << "赵" << QStringLiteral("没有查到此用户！");
    QTest::newRow("name with a quote") << ""
                                       << "O'" << QStringLiteral("没有查到此用户！");
}

void TestViewForm::searchRefusals()
{
    QFETCH(QString, card);
    QFETCH(QString, name);
    QFETCH(QString, message);
    // An empty name selects the card search, which is why the no-name row carries a space.
    if (name.isEmpty())
        searchCard(card);
    else
        searchName(name);
    QCOMPARE(t->prompter.messages, QStringList{message});
    // Even after a name-search refusal, the focus goes back to the card box.
    QCOMPARE(QApplication::focusWidget(), find<QLineEdit>("Edit1"));
    // A refusal leaves nothing shown.
    QCOMPARE(label("LUserCard"), QString());
}

void TestViewForm::cardSearchShowsMemberAndSales()
{
    // Stops wang's card and fills the taste and other-information columns first, so the locked
    // caption and those two fields are checked with real values.
    t->db.exec(QStringLiteral("UPDATE User_Info SET User_Stop = 1, User_Size = '鱼香肉丝', "
                              "User_Other = '老顾客' WHERE User_ID = ?"),
               {wang});
    // The spaces around the card are dropped before the search.
    searchCard(QStringLiteral(" 1001 "));
    QVERIFY2(t->prompter.messages.isEmpty(), qPrintable(t->prompter.messages.join(';')));
    QCOMPARE(label("LUserCard"), QStringLiteral("1001"));
    QCOMPARE(label("LUserName"), QStringLiteral("王建国"));
    QCOMPARE(label("LUserSex"), QStringLiteral("女"));
    QCOMPARE(label("LUserNum"), QStringLiteral("120"));
    QCOMPARE(label("LUserMoneyAll"), QStringLiteral("75.00"));
    QCOMPARE(label("LUserWork"), QStringLiteral("88.50"));
    QCOMPARE(label("LUserBrithday"), QStringLiteral("1980-2-29"));
    QCOMPARE(label("LUserSize"), QStringLiteral("鱼香肉丝"));
    QCOMPARE(label("lblUserDate"), QStringLiteral("2025-12-31"));
    QCOMPARE(label("lblCardLocked"), QStringLiteral("已锁定"));
    QCOMPARE(find<QPlainTextEdit>("LUserOther")->toPlainText(), QStringLiteral("老顾客"));
    // Both boxes emptied; one match; sales newest first; lines of the newest.
    QCOMPARE(find<QLineEdit>("Edit1")->text(), QString());
    QCOMPARE(grid("DBGrid3")->rowCount(), 1);
    // The match list shows the stored-value balance, the same 88.5 that the LUserWork label shows.
    QCOMPARE(grid("DBGrid3")->value(0, QStringLiteral("储值金额")).toDouble(), 88.5);
    QCOMPARE(grid("DBGrid1")->rowCount(), 2);
    // Sales come newest first, so wangNew comes before wangOld.
    QCOMPARE(grid("DBGrid1")->value(0, QStringLiteral("序号")).toLongLong(), wangNew);
    QCOMPARE(grid("DBGrid2")->rowCount(), 2);
    // wangNew's lines come return line first: 8 × -3 shows quantity -3 and a total of 24. Then
    // 12.5 × 2 gives 25.
    QCOMPARE(grid("DBGrid2")->value(0, QStringLiteral("数量")).toInt(), -3);
    QCOMPARE(grid("DBGrid2")->value(0, QStringLiteral("总价格")).toDouble(), 24.0);
    QCOMPARE(grid("DBGrid2")->value(1, QStringLiteral("总价格")).toDouble(), 25.0);
}

void TestViewForm::sharedCardShowsNewerMember()
{
    // A second member with card 1001 is added after wang. The search shows this newer member, and
    // with it none of wang's sales.
    addMember(t->db, QStringLiteral("1001"), QStringLiteral("新会员"));
    searchCard(QStringLiteral("1001"));
    QCOMPARE(label("LUserName"), QStringLiteral("新会员"));
    QCOMPARE(grid("DBGrid1")->rowCount(), 0);
}

void TestViewForm::nameSearchListsAllMatches()
{
    // 建 occurs in both wang's and zhang's names but not in li's.
    searchName(QStringLiteral("建"));
    QVERIFY(t->prompter.messages.isEmpty());
    // The newest match in the labels, every match in the list, newest first.
    QCOMPARE(label("LUserName"), QStringLiteral("张建华"));
    auto *matches = grid("DBGrid3");
    QCOMPARE(matches->rowCount(), 2);
    QCOMPARE(matches->value(1, QStringLiteral("姓名")).toString(), QStringLiteral("王建国"));
    // The name search's list has four headings and no stored-value column, while the card search's
    // list has five.
    QCOMPARE(matches->titles(), QStringList({"序号", "卡号", "姓名", "性别"}));
    // The sales shown are those of the newest match, zhang.
    QCOMPARE(grid("DBGrid1")->value(0, QStringLiteral("序号")).toLongLong(), zhangSale);
    QCOMPARE(find<QLineEdit>("Edit2")->text(), QString());
}

void TestViewForm::pickingInTheLists()
{
    // Picking a member row shows that member with the lines of its newest sale. Picking a sale row
    // then shows that sale's lines.
    searchName(QStringLiteral("建"));
    // Row 1 is wang, the older of the two matches.
    ClickRow(grid("DBGrid3"), 1);
    QCOMPARE(label("LUserName"), QStringLiteral("王建国"));
    QCOMPARE(grid("DBGrid1")->rowCount(), 2);
    QCOMPARE(grid("DBGrid2")->value(0, QStringLiteral("消费序号")).toLongLong(), wangNew);
    ClickRow(grid("DBGrid1"), 1);
    QCOMPARE(grid("DBGrid2")->rowCount(), 2);
    QCOMPARE(grid("DBGrid2")->value(0, QStringLiteral("消费序号")).toLongLong(), wangOld);
    // Either of wangOld's lines totals 10, from 10 × 1 or 5 × 2.
    QCOMPARE(grid("DBGrid2")->value(1, QStringLiteral("总价格")).toDouble(), 10.0);
    QVERIFY(t->prompter.messages.isEmpty());
}

void TestViewForm::memberWithoutSales()
{
    searchCard(QStringLiteral("1001"));
    // The second search finds a member without sales, so it must clear the sales and lines left by
    // the first.
    searchCard(QStringLiteral("1003"));
    QCOMPARE(label("LUserName"), QStringLiteral("李秀英"));
    // li's card was never stopped, unlike wang's in the earlier test.
    QCOMPARE(label("lblCardLocked"), QStringLiteral("已启用"));
    QCOMPARE(grid("DBGrid1")->rowCount(), 0);
    QCOMPARE(grid("DBGrid2")->rowCount(), 0);
}

void TestViewForm::enterRunsTheSearchOfItsBox_data()
{
    // 秀 matches only li, so both rows should lead to the same member.
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shownName");
    QTest::newRow("card box") << "Edit1"
                              << "1003"
                              << "李秀英";
    QTest::newRow("name box") << "Edit2"
                              << "秀"
                              << "李秀英";
}

void TestViewForm::enterRunsTheSearchOfItsBox()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, shownName);
    auto *edit =
        box == QLatin1String("Edit1") ? find<QLineEdit>("Edit1") : find<QLineEdit>("Edit2");
    // Visit the other box first so that the default button has to follow.
    find<QLineEdit>(box == QLatin1String("Edit1") ? "Edit2" : "Edit1")->setFocus();
    edit->setFocus();
    TypeText(edit, text);
    // Return in a box runs the search of that box only.
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(t->prompter.messages, QStringList());
    QCOMPARE(label("LUserName"), shownName);
}

void TestViewForm::modifyEditsShownMember()
{
    searchCard(QStringLiteral("1001"));
    qint64 edited = 0;
    // Registered before the click because the edit dialog runs modally: the click only returns
    // after this handler has closed the dialog.
    onNextModal([&](QWidget *modal) {
        QCOMPARE(modal->objectName(), QStringLiteral("TModiMemberInfo"));
        // The dialog is opened for the member on show, which is wang.
        edited = qobject_cast<TModiMemberInfo *>(modal)->member();
        auto *card = modal->findChild<QLineEdit *>(QStringLiteral("Edit1"));
        QCOMPARE(card->text(), QStringLiteral("1001"));
        // The card box starts out holding the shown card, so it is cleared before the new number
        // is typed.
        card->clear();
        TypeText(card, QStringLiteral("5001"));
        QTest::mouseClick(modal->findChild<QPushButton *>(QStringLiteral("BtnOk")), Qt::LeftButton);
    });
    QTest::mouseClick(find<QPushButton>("btnModify"), Qt::LeftButton);
    // The only message is the dialog's save confirmation.
    QCOMPARE(t->prompter.messages, QStringList{MemberText::Saved});
    QCOMPARE(edited, wang);
    // The labels and the list follow the member to its new number.
    QCOMPARE(label("LUserCard"), QStringLiteral("5001"));
    QCOMPARE(grid("DBGrid3")->value(0, QStringLiteral("卡号")).toString(), QStringLiteral("5001"));
}

void TestViewForm::modifyWithNothingShownDoesNothing()
{
    // With nothing searched, the button must neither show the editor nor raise a message.
    QTest::mouseClick(find<QPushButton>("btnModify"), Qt::LeftButton);
    QVERIFY(!form->editor()->isVisible());
    QVERIFY(t->prompter.messages.isEmpty());
}

void TestViewForm::showForCard()
{
    form->close();
    // Opens the closed window straight on a card, with the trailing space dropped.
    form->ShowForCard(QStringLiteral("1002 "));
    QVERIFY(form->isVisible());
    QCOMPARE(label("LUserName"), QStringLiteral("张建华"));
    // zhang's one sale.
    QCOMPARE(grid("DBGrid1")->rowCount(), 1);
    // Already open: the window searches again.
    form->ShowForCard(QStringLiteral("1001"));
    QCOMPARE(label("LUserName"), QStringLiteral("王建国"));
    QVERIFY(t->prompter.messages.isEmpty());
}

void TestViewForm::exportAllSaleLines()
{
    // The queued answer is the file name without an extension, and the export adds .xls.
    const QString file = t->folder() + QStringLiteral("/lines");
    t->files.saveAnswers.enqueue(file);
    searchCard(QStringLiteral("1003"));
    // With export-all unchecked, the Excel button saves the lines at once.
    QTest::mouseClick(find<QPushButton>("btnExcel"), Qt::LeftButton);
    // Every member's lines, not only the member shown.
    QCOMPARE(t->prompter.messages, QStringList{QStringLiteral("成功导出5条数据!")});
    QVERIFY(QFileInfo::exists(file + QStringLiteral(".xls")));
    // This path never creates an option window.
    QVERIFY(!form->excelOption());
}

void TestViewForm::exportOptionFollowsShownMember()
{
    searchCard(QStringLiteral("1001"));
    // Checking export-all makes the Excel button open the option window instead of saving.
    find<QCheckBox>("chk_ExcelAll")->setChecked(true);
    QTest::mouseClick(find<QPushButton>("btnExcel"), Qt::LeftButton);
    TFrmExcelOption *option = form->excelOption();
    QVERIFY(option);
    QVERIFY(option->isVisible());
    QVERIFY(t->prompter.messages.isEmpty());

    // The shown member changes: the option window exports the new lists.
    ClickRow(grid("DBGrid3"), 0);
    // After the click in the list, zhang's card is searched. The open window must then export
    // zhang's one sale and one line, not wang's.
    searchCard(QStringLiteral("1002"));
    const QString sales = t->folder() + QStringLiteral("/sales");
    const QString lines = t->folder() + QStringLiteral("/lines");
    // Each export takes the next queued answer in order: sales first, then lines.
    t->files.saveAnswers.enqueue(sales);
    t->files.saveAnswers.enqueue(lines);
    QTest::mouseClick(option->findChild<QPushButton *>(QStringLiteral("btnSale")), Qt::LeftButton);
    QTest::mouseClick(option->findChild<QPushButton *>(QStringLiteral("btnSaleDetail")),
                      Qt::LeftButton);
    QCOMPARE(t->prompter.messages,
             QStringList({QStringLiteral("成功导出1条数据!"), QStringLiteral("成功导出1条数据!")}));

    // Closing the query window disarms the option window.
    form->close();
    // Closing takes the sources away and hides the window, though the object itself remains.
    QVERIFY(!option->hasSources());
    QVERIFY(!option->isVisible());
}

void TestViewForm::changeElsewhereShowsAfresh()
{
    searchCard(QStringLiteral("1001"));
    QCOMPARE(label("LUserWork"), QStringLiteral("88.50"));
    QCOMPARE(grid("DBGrid1")->rowCount(), 2);
    // A sale at a till: the balance drops and a sale appears.
    t->db.exec(QStringLiteral("UPDATE User_Info SET User_ChuZhi = 50 WHERE User_ID = ?"), {wang});
    addSale(t->db, wang, QStringLiteral("2024-03-05 09:00:00"), {{38.5, 1}});
    emit t->ctx.notices.memberChanged(int(zhang)); // another member: nothing to show
    QCOMPARE(label("LUserWork"), QStringLiteral("88.50"));
    // After the sales notice and wang's member notice, the labels and the sale list are read
    // again, and the card stays 1001.
    emit t->ctx.notices.salesChanged();
    emit t->ctx.notices.memberChanged(int(wang));
    QCOMPARE(label("LUserWork"), QStringLiteral("50.00"));
    QCOMPARE(grid("DBGrid1")->rowCount(), 3);
    QCOMPARE(label("LUserCard"), QStringLiteral("1001"));
}

void TestViewForm::ledgerFollowsChosenMember()
{
    // Nothing chosen: the captions and no rows.
    auto *ledger = grid("DBGrid4");
    QCOMPARE(ledger->rowCount(), 0);
    QCOMPARE(ledger->titles(),
             QStringList({"序号", "时间", "类型", "单据", "操作员", "储值变动", "储值余额",
                          "积分变动", "积分余额", "消费变动", "累计消费", "计次项目", "次数变动",
                          "剩余次数", "卡号", "备注"}));
    // The members' opening rows, then a recharge of 王建国.
    SchemaSteps::OpenLedger(t->db);
    // OpenLedger writes one opening row per member, and the recharge adds a second row for wang.
    recharge(wang, "20");

    searchName(QStringLiteral("建"));
    QCOMPARE(label("LUserName"), QStringLiteral("张建华"));
    // zhang, the newest match, has only the opening row, under card 1002.
    QCOMPARE(ledger->rowCount(), 1);
    QCOMPARE(ledger->value(0, QStringLiteral("类型")).toString(), QStringLiteral("期初"));
    QCOMPARE(ledger->value(0, QStringLiteral("卡号")).toString(), QStringLiteral("1002"));

    // Another member picked in the list: its ledger, newest first.
    ClickRow(grid("DBGrid3"), 1);
    QCOMPARE(label("LUserName"), QStringLiteral("王建国"));
    QCOMPARE(ledger->rowCount(), 2);
    QCOMPARE(ledger->value(0, QStringLiteral("类型")).toString(), QStringLiteral("充值"));
    QCOMPARE(ledger->value(0, QStringLiteral("储值变动")).toDouble(), 20.0);
    // 88.5 before, plus 20, gives 108.5.
    QCOMPARE(ledger->value(0, QStringLiteral("储值余额")).toDouble(), 108.5);
    QCOMPARE(ledger->value(1, QStringLiteral("类型")).toString(), QStringLiteral("期初"));

    // A recharge at the till: the notice shows the new row.
    recharge(wang, "1.5");
    emit t->ctx.notices.memberChanged(int(wang));
    QCOMPARE(ledger->rowCount(), 3);
    // 108.5 + 1.5 = 110.0. The notice alone reread the ledger, with no new search.
    QCOMPARE(ledger->value(0, QStringLiteral("储值余额")).toDouble(), 110.0);

    // A card search chooses the member too.
    searchCard(QStringLiteral("1003"));
    // li has only the opening row.
    QCOMPARE(ledger->rowCount(), 1);
    QCOMPARE(ledger->value(0, QStringLiteral("卡号")).toString(), QStringLiteral("1003"));
    QVERIFY(t->prompter.messages.isEmpty());
}

void TestViewForm::exportOptionExportsLedger()
{
    SchemaSteps::OpenLedger(t->db);
    // wang ends with three ledger rows: the opening row, +20 and -8.5.
    recharge(wang, "20");
    recharge(wang, "-8.5");
    searchCard(QStringLiteral("1002"));
    find<QCheckBox>("chk_ExcelAll")->setChecked(true);
    QTest::mouseClick(find<QPushButton>("btnExcel"), Qt::LeftButton);
    TFrmExcelOption *option = form->excelOption();
    QVERIFY(option && option->isVisible());

    // The member chosen after the option window opened is the one exported.
    searchCard(QStringLiteral("1001"));
    const QString file = t->folder() + QStringLiteral("/ledger");
    t->files.saveAnswers.enqueue(file);
    QTest::mouseClick(option->findChild<QPushButton *>(QStringLiteral("btnLedger")),
                      Qt::LeftButton);
    QCOMPARE(t->prompter.messages, QStringList{QStringLiteral("成功导出3条数据!")});
    // The file is checked only for being non-empty, not for its content.
    QVERIFY(QFileInfo(file + QStringLiteral(".xls")).size() > 0);

    // Closed, the query window takes the export back.
    form->close();
    // Clears the messages so the next check sees only what the click after closing produces.
    t->prompter.clear();
    QTest::mouseClick(option->findChild<QPushButton *>(QStringLiteral("btnLedger")),
                      Qt::LeftButton);
    // No message means nothing was exported: the closed query window has taken its sources back.
    QVERIFY(t->prompter.messages.isEmpty());
}

MEMBERPOS_TEST_MAIN(TestViewForm)
#include "tst_TViewForm.moc"
