/*
 * Drives the sale-return window through its widgets against a new test database for each test, and
 * checks what the window shows, what it asks and what it writes. init builds the database, logs in
 * and shows the form. Each test then seeds one two-line sale with makeSale, looks up card 8001
 * with lookUp, queues answers in t->prompter and clicks buttons or grid rows. Modal dialogs are
 * driven by WhenModal handlers that are set up before the click that opens them. Results are read
 * back from prompter messages, grid rows, labels, SQL queries, ChangeNotices signal spies and a
 * recording receipt output.
 */
#include "data/TextRules.h"
#include "printing/ReceiptPrinter.h"
#include "sales/ModalDriver.h"
#include "sales/TFrmReturnDialog.h"
#include "sales/TFrmSaleReturn.h"
#include "sales/TFrmVoidDialog.h"
#include "support/FaultInjection.h"
#include "support/GuiInput.h"
#include "support/RecordingReceiptOutput.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"
#include "widgets/DataGridWidget.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

// The return window driven through its controls.
class TestTFrmSaleReturn : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void lookup_data();
    void lookup();
    void returnsTheLineChosen_data();
    void returnsTheLineChosen();
    void mixedSaleAsksTheSplit_data();
    void mixedSaleAsksTheSplit();
    void exportsEveryReturn();
    void pointsBelowZeroAsked_data();
    void pointsBelowZeroAsked();
    void pointsTakenWhileSplitting_data();
    void pointsTakenWhileSplitting();
    void voidsTheChosenSale_data();
    void voidsTheChosenSale();
    void reprintsTheChosenSale();
    void printsTheSlip_data();
    void printsTheSlip();

private:
    // Finds a child control of the form by object name through FindControl; label, grid and lookUp
    // all build on it.
    template <typename W> W *find(const char *name) { return FindControl<W>(form.get(), name); }
    QString label(const char *name) { return find<QLabel>(name)->text(); }
    DataGridWidget *grid() { return find<DataGridWidget>("DBGrid1"); }
    // Clears the card box before typing so each lookup starts from empty text, then presses Return
    // in the box to start the lookup.
    void lookUp(const QString &card)
    {
        auto *box = find<QLineEdit>("edt_CardNo");
        box->clear();
        TypeText(box, card);
        QTest::keyClick(box, Qt::Key_Return);
    }
    // Member 8001 (500 stored, 100 points) with a sale of two lines.
    qint64 makeSale(double cash, double card)
    {
        // Keeps the new member's id in member, so tests can query that row and match it against
        // notice arguments.
        member = t->db.insert(
            "INSERT INTO User_Info (User_Card, User_Name, User_ChuZhi, User_Num, User_MoneyAll) "
            "VALUES ('8001', '退货会员', 500, 100, 200)");
        // The sale totals 100 and carries the cash/card split it is given; the tests use the
        // splits 100/0, 0/100, 50/50 and 30/70.
        const qint64 sale =
            t->db.insert("INSERT INTO S_Sale (UserID, PriceAll, JiFenAll, SaleDate, FCashAll, "
                         "FCardAll) VALUES (?, 100, 20, '2024-03-01 12:00:00', ?, ?)",
                         {member, cash, card});
        // Becomes grid row 0 after lookup. Returning it refunds the sale price 30 × 2 = 60, not
        // the list price 35, and takes back 3 × 2 = 6 points.
        t->db.insert("INSERT INTO S_SaleDetail (SaleID, UserID, ProName, ProPrice, ProSalePrice, "
                     "ProJiFen, ProShuliang) VALUES (?, ?, '宫保鸡丁', 35, 30, 3, 2)",
                     {sale, member});
        // Becomes row 1: 40 × 1 = 40 and 2 points; together with row 0 the lines add up to the
        // sale's 100.
        t->db.insert("INSERT INTO S_SaleDetail (SaleID, UserID, ProName, ProPrice, ProSalePrice, "
                     "ProJiFen, ProShuliang) VALUES (?, ?, '米饭', 40, 40, 2, 1)",
                     {sale, member});
        return sale;
    }

    // Holds the database, session, prompter, queued file answers and context for one test; init
    // recreates it each time.
    std::unique_ptr<TestDatabase> t;
    // The form is built from t->ctx, so cleanup destroys it before t.
    std::unique_ptr<TFrmSaleReturn> form;
    qint64 member = 0;
};

void TestTFrmSaleReturn::init()
{
    t = std::make_unique<TestDatabase>();
    t->loginAs();
    form = std::make_unique<TFrmSaleReturn>(t->ctx);
    // Shows the form and waits until it is exposed, so clicks, key presses and focus checks reach
    // a visible window.
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
}

void TestTFrmSaleReturn::cleanup()
{
    form.reset();
    t.reset();
}

void TestTFrmSaleReturn::lookup_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<bool>("shared");     // another member holds 8001 too
    QTest::addColumn<QString>("message"); // empty: found
    // The blanks around 8001 must be trimmed before the card is matched; the label then shows the
    // bare 8001.
    QTest::newRow("found, blanks trimmed") << " 8001 " << false << "";
    QTest::newRow("empty") << "  " << false << "会员卡卡号不能为空,请输入会员卡号!";
    QTest::newRow("unknown") << "9999" << false << "录入的卡号不正确,请核对录入的卡号是否正确!";
    // A quote inside the card yields only the unknown-card message, the same one that 9999 gives.
    QTest::newRow("quote") << "80'01" << false << "录入的卡号不正确,请核对录入的卡号是否正确!";
    // A card two members hold belongs to neither: no return is booked to
    // the wrong one.
    QTest::newRow("held by two members") << "8001" << true << SharedCardMessage;
}

void TestTFrmSaleReturn::lookup()
{
    QFETCH(QString, card);
    QFETCH(bool, shared);
    QFETCH(QString, message);
    makeSale(100, 0);
    // Gives a second member card 8001 as well, so the card matches two rows.
    if (shared)
        t->db.insert("INSERT INTO User_Info (User_Card, User_Name) VALUES ('8001', '同卡会员')");
    lookUp(card);
    if (message.isEmpty()) {
        QVERIFY(t->prompter.messages.isEmpty());
        QCOMPARE(label("lbl_CardNo"), QStringLiteral("8001"));
        QCOMPARE(label("lbl_ChuZhiJinE"), QStringLiteral("500.00"));
        QCOMPARE(grid()->rowCount(), 2);
        // The grid layout is checked as fixed: 13 column titles, with column 3 at width 100.
        QCOMPARE(grid()->titles().size(), 13);
        QCOMPARE(grid()->columnWidth(3), 100);
    } else {
        QCOMPARE(t->prompter.messages, QStringList{message});
        QVERIFY(label("lbl_CardNo").isEmpty());
        QCOMPARE(grid()->rowCount(), 0);
        // On every refused lookup, the card box takes the focus back so the operator can type
        // again.
        QCOMPARE(QApplication::focusWidget(), find<QLineEdit>("edt_CardNo"));
    }
}

void TestTFrmSaleReturn::returnsTheLineChosen_data()
{
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<bool>("doubleClick");
    QTest::newRow("退货 button") << true << false;
    QTest::newRow("double click") << true << true;
    QTest::newRow("not confirmed") << false << false;
}

void TestTFrmSaleReturn::returnsTheLineChosen()
{
    QFETCH(bool, confirmed);
    QFETCH(bool, doubleClick);
    makeSale(0, 100);
    lookUp(QStringLiteral("8001"));
    // The spies are created after the lookup, so they count only signals raised by the return
    // itself.
    QSignalSpy sales(&t->ctx.notices, &ChangeNotices::salesChanged);
    QSignalSpy members(&t->ctx.notices, &ChangeNotices::memberChanged);
    // The one queued answer replies to the 确实需要退货吗? question; false is the refusal case checked
    // below.
    t->prompter.answers.enqueue(confirmed);
    if (doubleClick)
        DoubleClickRow(grid(), 0);
    else
        QTest::mouseClick(find<QPushButton>("btnReturn"), Qt::LeftButton);
    // The single prompt in this flow carries the one title checked here.
    QCOMPARE(t->prompter.titles, QStringList{"百纳软件"});
    if (!confirmed) {
        QCOMPARE(t->prompter.messages, QStringList{"确实需要退货吗?"});
        QCOMPARE(grid()->rowCount(), 2);
        QCOMPARE(t->value("SELECT COUNT(*) FROM S_SaleDetail WHERE FReturnFlag = 1").toInt(), 0);
        QCOMPARE(sales.count(), 0);
        QCOMPARE(members.count(), 0);
        return;
    }
    // Open windows are told: the sales and the member's account changed.
    QCOMPARE(sales.count(), 1);
    QCOMPARE(members.count(), 1);
    // memberChanged carries the member's id as its first argument.
    QCOMPARE(members.at(0).at(0).toLongLong(), member);
    QCOMPARE(
        t->prompter.messages,
        (QStringList{"确实需要退货吗?", "退货成功!\n退现金：0.00\n退储值：60.00\n退货后积分：94"
                                        "\n退货后储值金额：560.00"}));
    // Looked up again: the line has left the list, the member shows the refund.
    QCOMPARE(grid()->rowCount(), 1);
    QCOMPARE(label("lbl_ChuZhiJinE"), QStringLiteral("560.00"));
    QCOMPARE(label("lbl_JiFen"), QStringLiteral("94"));
}

void TestTFrmSaleReturn::mixedSaleAsksTheSplit_data()
{
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("card");
    QTest::addColumn<bool>("close");
    QTest::addColumn<QStringList>("dialogMessages");
    QTest::addColumn<double>("balance");
    QTest::newRow("20 cash, 40 card") << "20"
                                      << "40" << false << QStringList() << 540.0;
    // The offer: 50 back to the stored value the sale used, the other 10 in cash.
    QTest::newRow("the offer as it stands") << ""
                                            << "" << false << QStringList() << 550.0;
    // 50 + 50 = 100 is more than the 60 being returned, so the sum check refuses the split.
    QTest::newRow("the sale's totals, more than the line, then 关闭")
        << "50"
        << "50" << true << QStringList{"录入的现金金额、储值卡金额之和不能大于应退金额!"} << 500.0;
    // "." fails the number check on the cash box, and only that message is shown.
    QTest::newRow("not a number, then 关闭")
        << "."
        << "60" << true << QStringList{"现金金额只能为数字!"} << 500.0;
}

void TestTFrmSaleReturn::mixedSaleAsksTheSplit()
{
    QFETCH(QString, cash);
    QFETCH(QString, card);
    QFETCH(bool, close);
    QFETCH(QStringList, dialogMessages);
    QFETCH(double, balance);
    makeSale(50, 50);
    lookUp(QStringLiteral("8001"));
    // The handler runs when TFrmReturnDialog opens during the return click; drive.ran() afterwards
    // checks that it did.
    WhenModal<TFrmReturnDialog> drive([&](TFrmReturnDialog *d) {
        // Filled with the amount returned and its offered split: the
        // stored value the sale used first, the rest in cash.
        QCOMPARE(d->edtPayMoney->text(), QStringLiteral("60"));
        QCOMPARE(d->edt_Cash->text(), QStringLiteral("10"));
        QCOMPARE(d->edt_Card->text(), QStringLiteral("50"));
        // The amount to return is fixed; only the cash/card split can be edited.
        QVERIFY(d->edtPayMoney->isReadOnly());
        // An empty cash value in the data row means the offered 10/50 split is kept as it is.
        if (!cash.isEmpty()) {
            d->edt_Cash->setText(cash);
            d->edt_Card->setText(card);
        }
        QTest::mouseClick(d->btnOk, Qt::LeftButton);
        // Messages after the first are the dialog's own complaints; an accepted split has none
        // while the dialog is still being handled.
        QCOMPARE(t->prompter.messages.mid(1), dialogMessages);
        // A refused split leaves the dialog open. Closing it abandons the return, so the balance
        // stays 500 and both lines stay listed.
        if (close) {
            QVERIFY(d->isVisible());
            QTest::mouseClick(d->btnClose, Qt::LeftButton);
        }
    });
    ClickRow(grid(), 0);
    QTest::mouseClick(find<QPushButton>("btnReturn"), Qt::LeftButton);
    QVERIFY(drive.ran());
    // Stored value rises only by the card part: 500 + 40 = 540 for the 20/40 split, and 500 + 50 =
    // 550 for the offer.
    QCOMPARE(t->value("SELECT User_ChuZhi FROM User_Info WHERE User_ID = ?", {member}).toDouble(),
             balance);
    QCOMPARE(grid()->rowCount(), close ? 2 : 1);
}

void TestTFrmSaleReturn::exportsEveryReturn()
{
    // One return is made first so there is a return line to export; the grid then holds a single
    // line.
    makeSale(100, 0);
    lookUp(QStringLiteral("8001"));
    QTest::mouseClick(find<QPushButton>("btnReturn"), Qt::LeftButton);
    // Unchecked: every return line of every member, not the grid.
    t->files.saveAnswers.enqueue(t->folder() + "/退货");
    QTest::mouseClick(find<QPushButton>("btnExcel"), Qt::LeftButton);
    QCOMPARE(t->prompter.last(), QStringLiteral("成功导出2条数据!"));
    // Checked: the rows the grid shows.
    find<QCheckBox>("chk_ExcelAll")->setChecked(true);
    t->files.saveAnswers.enqueue(t->folder() + "/当前");
    QTest::mouseClick(find<QPushButton>("btnExcel"), Qt::LeftButton);
    // The checked count matches the one line the grid still shows after the return.
    QCOMPARE(t->prompter.last(), QStringLiteral("成功导出1条数据!"));
    QVERIFY(QFile::exists(t->folder() + "/退货.xls"));
    QVERIFY(QFile::exists(t->folder() + "/当前.xls"));
}

void TestTFrmSaleReturn::pointsBelowZeroAsked_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

void TestTFrmSaleReturn::pointsBelowZeroAsked()
{
    QFETCH(bool, answer);
    makeSale(100, 0);
    // The points of the sale were redeemed: 6 come back off -45.
    t->db.exec("UPDATE User_Info SET User_Num = -45 WHERE User_ID = ?", {member});
    lookUp(QStringLiteral("8001"));
    // Snapshots the four tables a line return touches; after a refusal they are compared to prove
    // that nothing was written.
    const QStringList before = FaultInjection::Snapshot(
        t->db, {"SELECT * FROM S_SaleDetail ORDER BY SaleDetailID", "SELECT * FROM User_Info",
                "SELECT * FROM S_Sale", "SELECT * FROM TblMemberLedger"});
    // The first answer confirms the return. The second answers the question about negative points:
    // −45 − 6 = −51.
    t->prompter.answers << true << answer;
    QTest::mouseClick(find<QPushButton>("btnReturn"), Qt::LeftButton);
    const QString question = QStringLiteral("退货后会员积分将为 -51，是否继续?");
    if (!answer) {
        QCOMPARE(t->prompter.messages, (QStringList{"确实需要退货吗?", question}));
        QCOMPARE(FaultInjection::Snapshot(t->db, {"SELECT * FROM S_SaleDetail ORDER BY "
                                                  "SaleDetailID",
                                                  "SELECT * FROM User_Info", "SELECT * FROM S_Sale",
                                                  "SELECT * FROM TblMemberLedger"}),
                 before);
        // After a refusal, both lines are still listed.
        QCOMPARE(grid()->rowCount(), 2);
        return;
    }
    QCOMPARE(t->prompter.messages,
             (QStringList{"确实需要退货吗?", question,
                          "退货成功!\n退现金：60.00\n退储值：0.00\n退货后积分：-51"}));
    // A yes writes −51 to the member row, and the points label follows it.
    QCOMPARE(t->value("SELECT User_Num FROM User_Info WHERE User_ID = ?", {member}).toDouble(),
             -51.0);
    QCOMPARE(label("lbl_JiFen"), QStringLiteral("-51"));
    QCOMPARE(grid()->rowCount(), 1);
}

void TestTFrmSaleReturn::pointsTakenWhileSplitting_data()
{
    QTest::addColumn<bool>("answer"); // to the second question
    QTest::newRow("yes again") << true;
    QTest::newRow("no the second time") << false;
}

void TestTFrmSaleReturn::pointsTakenWhileSplitting()
{
    QFETCH(bool, answer);
    makeSale(50, 50);
    t->db.exec("UPDATE User_Info SET User_Num = 0 WHERE User_ID = ?", {member});
    lookUp(QStringLiteral("8001"));
    WhenModal<TFrmReturnDialog> drive([&](TFrmReturnDialog *d) {
        // While the operator splits the refund, another till takes 10 points.
        Database other(QStringLiteral("second-till"));
        other.open(t->file());
        other.exec("UPDATE User_Info SET User_Num = User_Num - 10 WHERE User_ID = ?", {member});
        other.close();
        // Splits the 60 as 20 cash and 40 stored value.
        d->edt_Cash->setText(QStringLiteral("20"));
        d->edt_Card->setText(QStringLiteral("40"));
        QTest::mouseClick(d->btnOk, Qt::LeftButton);
    });
    // Three answers: yes to the return, yes to −6, then the data row's answer to −16, which is
    // asked once the other till's 10 points are gone.
    t->prompter.answers << true << true << answer;
    ClickRow(grid(), 0);
    QTest::mouseClick(find<QPushButton>("btnReturn"), Qt::LeftButton);
    QVERIFY(drive.ran());
    // Agreed to -6; the return would now leave -16: asked again, never
    // written below what was agreed to.
    const QStringList asked = {"确实需要退货吗?", "退货后会员积分将为 -6，是否继续?",
                               "退货后会员积分将为 -16，是否继续?"};
    QCOMPARE(t->prompter.messages.mid(0, 3), asked);
    const double points =
        t->value("SELECT User_Num FROM User_Info WHERE User_ID = ?", {member}).toDouble();
    // If −16 is refused, only the other till's −10 stands: no line is flagged as returned and
    // stored value stays 500.
    if (!answer) {
        QCOMPARE(t->prompter.messages.size(), 3);
        QCOMPARE(points, -10.0);
        QCOMPARE(t->value("SELECT COUNT(*) FROM S_SaleDetail WHERE FReturnFlag = 1").toInt(), 0);
        QCOMPARE(
            t->value("SELECT User_ChuZhi FROM User_Info WHERE User_ID = ?", {member}).toDouble(),
            500.0);
        return;
    }
    QCOMPARE(t->prompter.messages.value(3),
             QStringLiteral("退货成功!\n退现金：20.00\n退储值：40.00\n退货后积分：-16"
                            "\n退货后储值金额：540.00"));
    // Stored value is 500 + 40 = 540, and points end at −10 − 6 = −16.
    QCOMPARE(points, -16.0);
}

void TestTFrmSaleReturn::voidsTheChosenSale_data()
{
    QTest::addColumn<QString>("group");       // the operator's group
    QTest::addColumn<QStringList>("reasons"); // typed in turn, each followed by 确定
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("voided");
    // The whole sale of 100 was paid 30 in cash and 70 from stored value: 500 + 70 = 570
    // afterwards. Points end at 100 − 8 = 92, where 8 is the lines' 3 × 2 + 2 × 1.
    const QString done = QStringLiteral("整单退货成功!\n退货金额：100.00\n退现金：30.00\n"
                                        "退储值：70.00\n退货后积分：92\n退货后储值金额：570.00");
    const QString confirm = QStringLiteral("确实需要将该单据整单退货吗?");
    QTest::newRow("administrator")
        << "99" << QStringList{"顾客退单"} << true << QStringList{confirm, done} << true;
    // The blank reason is refused with ReasonMissing and the dialog stays open. The second reason,
    // quotes and SQL words included, is stored exactly as CleanText returns it.
    QTest::newRow("a blank reason, then one typed")
        << "99" << QStringList{"  ", "'; DROP TABLE S_Sale; --"} << true
        << QStringList{SaleVoid::ReasonMissing, confirm, done} << true;
    QTest::newRow("not confirmed")
        << "99" << QStringList{"顾客退单"} << false << QStringList{confirm} << false;
    // An empty reason is refused, then the dialog is closed, so nothing is written.
    QTest::newRow("a blank reason, then 关闭")
        << "99" << QStringList{""} << true << QStringList{SaleVoid::ReasonMissing} << false;
    // The clerk is told before anything is asked.
    QTest::newRow("clerk") << "1" << QStringList() << true
                           << QStringList{"你不是管理员，无此权限！"} << false;
}

void TestTFrmSaleReturn::voidsTheChosenSale()
{
    QFETCH(QString, group);
    QFETCH(QStringList, reasons);
    QFETCH(bool, confirmed);
    QFETCH(QStringList, messages);
    QFETCH(bool, voided);
    const qint64 sale = makeSale(30, 70);
    // The clerk row logs in as a new admin row with group "1". The group "99" rows keep the login
    // made in init, and that login is allowed to void.
    if (group != QLatin1String("99"))
        t->loginAs(QStringLiteral("收银员"),
                   t->db.insert("INSERT INTO admin (Admin_Name, Admin_Pwd, Admin_Group) "
                                "VALUES ('收银员', '1234', '1')"),
                   group);
    lookUp(QStringLiteral("8001"));
    // Lists every table a void can touch, including TblSaleVoid where the reason is kept; all must
    // stay unchanged unless the sale is voided.
    const QStringList tables = {"SELECT * FROM S_SaleDetail ORDER BY SaleDetailID",
                                "SELECT * FROM User_Info", "SELECT * FROM S_Sale",
                                "SELECT * FROM TblMemberLedger", "SELECT * FROM TblSaleVoid"};
    const QStringList before = FaultInjection::Snapshot(t->db, tables);
    QSignalSpy sales(&t->ctx.notices, &ChangeNotices::salesChanged);
    // Answers the whole-bill question, which is asked only after the dialog has accepted a reason.
    t->prompter.answers.enqueue(confirmed);
    WhenModal<TFrmVoidDialog> drive([&](TFrmVoidDialog *d) {
        // What the void will give back, before the reason.
        QCOMPARE(d->lbl_BillNo->text(),
                 QStringLiteral("2008%1").arg(sale, 8, 10, QLatin1Char('0')));
        QCOMPARE(d->lbl_Amount->text(), QStringLiteral("100.00"));
        QCOMPARE(d->lbl_Cash->text(), QStringLiteral("30.00"));
        QCOMPARE(d->lbl_Card->text(), QStringLiteral("70.00"));
        QCOMPARE(d->lbl_Points->text(), QStringLiteral("92"));
        QCOMPARE(QApplication::focusWidget(), d->edt_Reason);
        // Each reason is typed into a cleared box and confirmed with Return; the dialog closes
        // after the first reason it accepts.
        for (const QString &reason : reasons) {
            d->edt_Reason->clear();
            TypeText(d->edt_Reason, reason);
            QTest::keyClick(d->edt_Reason, Qt::Key_Return);
        }
        // The dialog is still open only when every reason was refused; closing it then abandons
        // the void.
        if (d->isVisible()) {
            // Refused in the dialog: the reason box has the focus again.
            QCOMPARE(QApplication::focusWidget(), d->edt_Reason);
            QTest::mouseClick(d->btnClose, Qt::LeftButton);
        }
    });
    // Row 1 is clicked, but the void takes the whole sale, so both lines leave the grid.
    ClickRow(grid(), 1);
    QTest::mouseClick(find<QPushButton>("btnVoid"), Qt::LeftButton);
    // The clerk is refused before the dialog opens, so the handler never runs.
    QCOMPARE(drive.ran(), !reasons.isEmpty());
    QCOMPARE(t->prompter.messages, messages);
    if (!voided) {
        QCOMPARE(FaultInjection::Snapshot(t->db, tables), before);
        QCOMPARE(sales.count(), 0);
        QCOMPARE(grid()->rowCount(), 2);
        return;
    }
    QCOMPARE(sales.count(), 1);
    // The stored reason is compared against CleanText applied to the last reason typed, the one
    // that was accepted.
    QCOMPARE(t->value("SELECT FReason FROM TblSaleVoid WHERE FSaleID = ?", {sale}).toString(),
             CleanText(reasons.last()));
    // Looked up again: both lines have left the list, the card holds the refund.
    QCOMPARE(grid()->rowCount(), 0);
    QCOMPARE(label("lbl_ChuZhiJinE"), QStringLiteral("570.00"));
    QCOMPARE(label("lbl_JiFen"), QStringLiteral("92"));
}

// 补打小票 prints the chosen line's sale once more, marked as a reprint;
// with no line chosen nothing is printed.
void TestTFrmSaleReturn::reprintsTheChosenSale()
{
    const qint64 sale = makeSale(100, 0);
    // Captures receipt pages in out through the context, so the test can count and read them.
    RecordingReceiptOutput out;
    t->ctx.receiptOutput = &out;
    // Before any lookup no line is chosen, so nothing is printed and no message is shown.
    QTest::mouseClick(find<QPushButton>("btnReprint"), Qt::LeftButton);
    QCOMPARE(out.pages.size(), 0);
    lookUp(QStringLiteral("8001"));
    ClickRow(grid(), 0);
    QTest::mouseClick(find<QPushButton>("btnReprint"), Qt::LeftButton);
    // Exactly one page is printed, for the chosen line's sale.
    QCOMPARE(out.pages.size(), 1);
    QStringList texts;
    for (const ReceiptLine &line : out.pages.first().lines)
        texts << line.text;
    const QString all = texts.join(QLatin1Char('\n'));
    QVERIFY2(all.contains(QStringLiteral("2008%1").arg(sale, 8, 10, QLatin1Char('0'))),
             qPrintable(all));
    QVERIFY2(all.contains(QStringLiteral("补打")), qPrintable(all));
    QVERIFY(t->prompter.messages.isEmpty());
}

void TestTFrmSaleReturn::printsTheSlip_data()
{
    QTest::addColumn<bool>("wholeBill");
    QTest::addColumn<bool>("printed"); // the printer takes the page
    QTest::newRow("退货") << false << true;
    QTest::newRow("退货, the printer fails") << false << false;
    QTest::newRow("整单退货") << true << true;
    QTest::newRow("整单退货, the printer fails") << true << false;
}

// With automatic printing on, the return's slip is printed once it is
// booked; a printer that fails is reported and the return stays.
void TestTFrmSaleReturn::printsTheSlip()
{
    QFETCH(bool, wholeBill);
    QFETCH(bool, printed);
    const qint64 sale = makeSale(100, 0);
    // Turns automatic printing on with a print count of 1, so one page is expected for each
    // booking.
    t->session.settings.PrintYesOrNo = 1;
    t->db.exec("UPDATE DataSeting SET FPrintCount = 1");
    RecordingReceiptOutput out;
    // The result queued here is what out reports for its print; false makes the print fail.
    out.results << printed;
    t->ctx.receiptOutput = &out;
    lookUp(QStringLiteral("8001"));
    ClickRow(grid(), 0);
    WhenModal<TFrmVoidDialog> drive([&](TFrmVoidDialog *d) {
        TypeText(d->edt_Reason, QStringLiteral("错单"));
        QTest::mouseClick(d->btnOk, Qt::LeftButton);
    });
    QTest::mouseClick(find<QPushButton>(wholeBill ? "btnVoid" : "btnReturn"), Qt::LeftButton);
    QCOMPARE(drive.ran(), wholeBill);
    QCOMPARE(out.pages.size(), 1);
    QStringList texts;
    for (const ReceiptLine &line : out.pages.first().lines)
        texts << line.text.simplified();
    const QString all = texts.join(QLatin1Char('\n'));
    QVERIFY2(all.contains(wholeBill ? QStringLiteral("整单退货") : QStringLiteral("退货")),
             qPrintable(all));
    QVERIFY2(all.contains(QStringLiteral("2008%1").arg(sale, 8, 10, QLatin1Char('0'))),
             qPrintable(all));
    QVERIFY2(all.contains(wholeBill ? QStringLiteral("100.00") : QStringLiteral("60.00")),
             qPrintable(all));
    QCOMPARE(t->prompter.messages.contains(ReceiptPrintErrorText()), !printed);
    // Booked either way.
    QCOMPARE(
        t->value("SELECT COUNT(*) FROM S_SaleDetail WHERE SaleID = ? AND FReturnFlag = 0", {sale})
            .toInt(),
        wholeBill ? 0 : 1);
    // The done message first, then the slip (and the printer's message).
    const QStringList &shown = t->prompter.messages;
    // The loop keeps the index of the last success message. That message must come last, or second
    // to last when the printer's error message follows it.
    qsizetype done = -1;
    for (qsizetype i = 0; i < shown.size(); ++i)
        if (shown.at(i).contains(QStringLiteral("退货成功!")))
            done = i;
    QVERIFY(done >= 0);
    QCOMPARE(done, shown.size() - (printed ? 1 : 2));
}

MEMBERPOS_TEST_MAIN(TestTFrmSaleReturn)
#include "tst_TFrmSaleReturn.moc"
