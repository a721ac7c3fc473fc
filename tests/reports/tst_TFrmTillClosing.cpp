// The closing window driven through its controls: the clerk's figures since
// the start of the day (today: 5 March 2024, 09:07:02), a counted cash that
// differs shown as typed, the closing stored and its slip printed, the next
// range starting where it ended, 补打 from the list; 日结 for an
// administrator only.

#include "data/Database.h"
#include "reports/TFrmTillClosing.h"
#include "support/GuiInput.h"
#include "support/RecordingReceiptOutput.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"
#include "widgets/DataGridWidget.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace
{

// Drives the till-closing window through its widgets against a test database seeded by Morning,
// and checks the labels, the prompter's messages, the rows stored in TblTillClosing and the pages
// caught by a RecordingReceiptOutput. Each test builds its own TestDatabase, logs in, points
// ctx.receiptOutput at the recorder before constructing the window, and shows the window before
// typing or clicking. The first test follows one closing from its figures to the refused repeat
// and the reprint. The data-driven test checks that a refused entry stores and prints nothing and
// puts focus on the faulty box. The last test compares the clerk's window with the administrator's
// day closing.
const QString ClerkName = QStringLiteral("收银员");

// The clerk's morning: a sale of 50 in cash at 08:00 and a recharge of 30
// at 08:30; the administrator's sale of 20 at 08:10 is not his.
void Morning(TestDatabase &t)
{
    // The clerk is the operator the tests log in with id 2 and group "1", and the rows below carry
    // AdminID or FAdminID 2 to make them his.
    t.db.exec(QStringLiteral("INSERT INTO admin (Admin_Name, Admin_Pwd, Admin_Group) "
                             "VALUES (?, '1234', '1')"),
              {ClerkName});
    // The clerk's sale brings 50 in FCashAll. The sale under AdminID 1 brings 20, which is what
    // the administrator's own shift shows and what the day closing adds to reach 70.
    t.db.exec(QStringLiteral("INSERT INTO S_Sale (UserID, AdminID, StoreID, PriceAll, SaleDate, "
                             "SaleInputDate, FCashAll, FCardAll) VALUES "
                             "(0, 2, 1, 50, '2024-03-05 08:00:00', '2024-03-05 08:00:00', 50, 0), "
                             "(0, 1, 1, 20, '2024-03-05 08:10:00', '2024-03-05 08:10:00', 20, 0)"));
    // The recharge's maker is bound as a value, and it counts 30 as recharged both in the clerk's
    // shift and in the whole day.
    t.db.exec(QStringLiteral("INSERT INTO TblAddMoney (FBillNo, UserID, FStoreID, FAddMoney, "
                             "FDate, FMaker, FAdminID) VALUES "
                             "('1', 1, 1, 30, '2024-03-05 08:30:00', ?, 2)"),
              {ClerkName});
}

// Joins the text of a page's lines with newlines so that a test can search the whole slip with
// contains. A page without lines gives an empty string.
QString PageText(const ReceiptPage &page)
{
    QStringList lines;
    for (const ReceiptLine &l : page.lines)
        lines << l.text;
    return lines.join(QLatin1Char('\n'));
}

} // namespace

class TestTFrmTillClosing : public QObject
{
    Q_OBJECT
private slots:
    void closingWithACountedCashThatDiffers();
    void wrongEntriesAreRefused_data();
    void wrongEntriesAreRefused();
    void dayClosingForTheAdministratorOnly();
};

void TestTFrmTillClosing::closingWithACountedCashThatDiffers()
{
    TestDatabase t;
    Morning(t);
    t.loginAs(ClerkName, 2, QStringLiteral("1"));
    RecordingReceiptOutput out;
    // This is set before the window is built so that every page it prints lands in out.
    t.ctx.receiptOutput = &out;
    // The second argument is the till name that the test later finds in FTill and on the slip.
    TFrmTillClosing w(t.ctx, QStringLiteral("前台一号"));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    // The range opens at midnight of the test's day and ends at its current moment. Cash in is 80:
    // the 50 in sales cash plus the 30 recharged.
    QCOMPARE(w.dtpFrom->dateTime(), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    QCOMPARE(w.dtpTo->dateTime(), QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2)));
    QCOMPARE(w.lblSalesCash->text(), QStringLiteral("50.00"));
    QCOMPARE(w.lblRecharged->text(), QStringLiteral("30.00"));
    QCOMPARE(w.lblCashIn->text(), QStringLiteral("80.00"));

    // The difference follows the boxes as they are typed; letters never go in.
    QTest::keyClicks(w.edt_Float, QStringLiteral("100"));
    // Expected cash = float 100 + cash in 80 = 180. The difference stays "—" until something is
    // counted.
    QCOMPARE(w.lblExpected->text(), QStringLiteral("180.00"));
    QCOMPARE(w.lblDifference->text(), QStringLiteral("—"));
    // Letters and a second point are dropped as typed, so "1a7x5.5.0" keeps 1, 7, 5, the point, 5
    // and 0. That gives 175.50, and 175.50 − 180.00 = −4.50.
    QTest::keyClicks(w.edt_Counted, QStringLiteral("1a7x5.5.0"));
    QCOMPARE(w.edt_Counted->text(), QStringLiteral("175.50"));
    QCOMPARE(w.lblDifference->text(), QStringLiteral("-4.50"));
    // A statement-like remark plus an emoji inserted without typing must be stored exactly as
    // entered, and S_Sale must still hold its 2 rows.
    TypeText(w.edt_Remark, QStringLiteral("'); DELETE FROM S_Sale; --"));
    w.edt_Remark->insert(QStringLiteral("😀")); // pasted

    QTest::mouseClick(w.BtnOk, Qt::LeftButton);
    // Asked first, with the range; then told the figures stored.
    QCOMPARE(t.prompter.messages.size(), 2);
    QCOMPARE(t.prompter.messages.first(),
             QStringLiteral("确定交班吗？\n2024-03-05 00:00:00 至 2024-03-05 09:07:02"));
    QVERIFY2(t.prompter.last().startsWith(QStringLiteral("交班成功！")),
             qPrintable(t.prompter.last()));
    QVERIFY(t.prompter.last().contains(QStringLiteral("差额：-4.50")));
    QCOMPARE(t.value(QStringLiteral("SELECT COUNT(*) FROM S_Sale")).toInt(), 2);
    // Exactly one closing row is expected, holding the range, the operator and every figure shown
    // before the click.
    QSqlQuery q = t.db.exec(QStringLiteral(
        "SELECT FTill, FAdminID, FFrom, FTo, FSalesCash, FRecharged, FOpeningFloat, FExpectedCash, "
        "FCountedCash, FDifference, FRemark FROM TblTillClosing"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("前台一号"));
    QCOMPARE(q.value(1).toLongLong(), qint64(2));
    QCOMPARE(q.value(2).toString(), QStringLiteral("2024-03-05 00:00:00"));
    QCOMPARE(q.value(3).toString(), QStringLiteral("2024-03-05 09:07:02"));
    QCOMPARE(Money::fromVariant(q.value(4)).toString(), QStringLiteral("50.00"));
    QCOMPARE(Money::fromVariant(q.value(5)).toString(), QStringLiteral("30.00"));
    QCOMPARE(Money::fromVariant(q.value(6)).toString(), QStringLiteral("100.00"));
    QCOMPARE(Money::fromVariant(q.value(7)).toString(), QStringLiteral("180.00"));
    QCOMPARE(Money::fromVariant(q.value(8)).toString(), QStringLiteral("175.50"));
    QCOMPARE(Money::fromVariant(q.value(9)).toString(), QStringLiteral("-4.50"));
    QCOMPARE(q.value(10).toString(), QStringLiteral("'); DELETE FROM S_Sale; --😀"));
    QVERIFY(!q.next());

    // The slip, printed once though automatic printing is off.
    QCOMPARE(out.pages.size(), 1);
    const QString slip = PageText(out.pages.first());
    for (const char *line : {"交班", "前台一号", "销售现金", "50.00", "应有现金", "180.00",
                             "实点现金", "175.50", "差额", "-4.50"})
        QVERIFY2(slip.contains(QString::fromUtf8(line)), qPrintable(slip));
    // The first print of a closing carries no 补打 mark.
    QVERIFY(!slip.contains(QStringLiteral("补打")));

    // The next shift starts where this one ended; the boxes are empty again.
    QCOMPARE(w.dtpFrom->dateTime(), QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2)));
    QCOMPARE(w.lblSalesCash->text(), QStringLiteral("0.00"));
    QVERIFY(w.edt_Counted->text().isEmpty());
    // A second closing of the same moment is refused, nothing more stored.
    t.prompter.clear();
    // The start is moved back into the range already closed. One counted digit is typed so that
    // the empty-count refusal does not answer first.
    w.dtpFrom->setDateTime(QDateTime(QDate(2024, 3, 5), QTime(8, 0)));
    QTest::keyClicks(w.edt_Counted, QStringLiteral("1"));
    QTest::mouseClick(w.BtnOk, Qt::LeftButton);
    QVERIFY2(t.prompter.last().contains(QStringLiteral("不能重复交班")),
             qPrintable(t.prompter.last()));
    QCOMPARE(t.value(QStringLiteral("SELECT COUNT(*) FROM TblTillClosing")).toInt(), 1);

    // 补打 from the list: the same slip, marked.
    QCOMPARE(w.DBGrid1->rowCount(), 1);
    QTest::mouseClick(w.btnReprint, Qt::LeftButton);
    QCOMPARE(out.pages.size(), 2);
    const QString again = PageText(out.pages.last());
    QVERIFY2(again.contains(QStringLiteral("补打")), qPrintable(again));
    QVERIFY(again.contains(QStringLiteral("-4.50")));
}

// Each row gives the float and counted texts (set directly, not typed), the single message
// expected and the objectName of the widget that must take focus.
void TestTFrmTillClosing::wrongEntriesAreRefused_data()
{
    QTest::addColumn<QString>("opening");
    QTest::addColumn<QString>("counted");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("nothing counted") << ""
                                     << ""
                                     << "请输入实点现金!"
                                     << "edt_Counted";
    // A float of 999999999999 is refused with Money's out-of-range message for 备用金, and focus goes
    // to the float box.
    QTest::newRow("a float beyond any amount")
        << "999999999999"
        << "1" << Money::OutOfRangeMessage("备用金") << "edt_Float";
    QTest::newRow("a point alone") << "1"
                                   << "."
                                   << "实点现金只能为数字!"
                                   << "edt_Counted";
}

void TestTFrmTillClosing::wrongEntriesAreRefused()
{
    QFETCH(QString, opening);
    QFETCH(QString, counted);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    TestDatabase t;
    Morning(t);
    t.loginAs(ClerkName, 2, QStringLiteral("1"));
    RecordingReceiptOutput out;
    t.ctx.receiptOutput = &out;
    TFrmTillClosing w(t.ctx, QStringLiteral("前台一号"));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.edt_Float->setText(opening);
    w.edt_Counted->setText(counted);
    QTest::mouseClick(w.BtnOk, Qt::LeftButton);
    // Exactly one message is expected, so a refused entry is never followed by the confirmation
    // question.
    QCOMPARE(t.prompter.messages, QStringList{message});
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    QCOMPARE(t.value(QStringLiteral("SELECT COUNT(*) FROM TblTillClosing")).toInt(), 0);
    QVERIFY(out.pages.isEmpty());
}

void TestTFrmTillClosing::dayClosingForTheAdministratorOnly()
{
    TestDatabase t;
    Morning(t);
    {
        t.loginAs(ClerkName, 2, QStringLiteral("1"));
        TFrmTillClosing w(t.ctx, QStringLiteral("前台一号"));
        w.show();
        // For the clerk the kind box holds one entry and is disabled, so 日结 cannot be chosen.
        QCOMPARE(w.cbKind->count(), 1);
        QVERIFY(!w.cbKind->isEnabled());
    }
    // After this login the shift shows only the 20 of AdminID 1.
    t.loginAs();
    RecordingReceiptOutput out;
    t.ctx.receiptOutput = &out;
    TFrmTillClosing w(t.ctx, QStringLiteral("前台一号"));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // His own shift: his sale alone; the shop's day: both sales.
    QCOMPARE(w.lblSalesCash->text(), QStringLiteral("20.00"));
    // Index 1 switches to the day closing. The button's text changes and the figures cover every
    // operator: 50 + 20 = 70 in sales cash and 30 recharged.
    w.cbKind->setCurrentIndex(1);
    QCOMPARE(w.BtnOk->text(), QStringLiteral("日结"));
    QCOMPARE(w.lblSalesCash->text(), QStringLiteral("70.00"));
    QCOMPARE(w.lblRecharged->text(), QStringLiteral("30.00"));
    QTest::keyClicks(w.edt_Counted, QStringLiteral("100"));
    QTest::mouseClick(w.BtnOk, Qt::LeftButton);
    QVERIFY2(t.prompter.last().startsWith(QStringLiteral("日结成功！")),
             qPrintable(t.prompter.last()));
    QCOMPARE(t.value(QStringLiteral("SELECT FKind FROM TblTillClosing")).toString(),
             QStringLiteral("日结"));
    // value(0) returns an empty page when nothing was printed, so a missing slip fails the check
    // without an out-of-range access.
    QVERIFY(PageText(out.pages.value(0)).contains(QStringLiteral("全部操作员")));
}

MEMBERPOS_TEST_MAIN(TestTFrmTillClosing)
#include "tst_TFrmTillClosing.moc"
