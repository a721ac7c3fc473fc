// A large amount is booked only after a second look: the recharge, the
// count-card top-up's payment and the discount price of the sale screens
// ask from the shop's limit on (10,000.00 unless set), and No books nothing
// and sends the operator back to the amount.
#include "countcards/TFrmAddCardCount.h"
#include "countcards/TopUpFixture.h"
#include "sales/RetailFixture.h"
#include "sales/SaleScreenDriver.h"
#include "sales/TRetailScreen.h"
#include "sales/TSaleForm.h"
#include "support/FaultInjection.h"
#include "support/GuiInput.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"
#include "wallet/Recharge.h"
#include "wallet/TAddMoney_Frm.h"
#include "widgets/LargeAmount.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace
{

// The question for the nine-digit amount 999999999, shared by the table rows and the
// nine-character box test so both expect the same wording.
const QString Huge = QStringLiteral("金额 ¥999,999,999.00 较大，是否继续?");

// Shows and activates the window before any key is sent; if it never becomes active, QVERIFY
// records the failure against the running test and returns from this helper.
void ShowAndWait(QWidget *w)
{
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
}

// Types `text` into `box` over what it holds.
void Retype(QLineEdit *box, const QString &text)
{
    // Focus first so the selection and Backspace act on this box; select-all plus one Backspace
    // clears text of any length, so typing starts from an empty box.
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    TypeText(box, text);
}

} // namespace

class TestLargeAmount : public QObject
{
    Q_OBJECT
private slots:
    void groupedText_data();
    void groupedText();
    void recharge_data();
    void recharge();
    void rechargeBoxTakesNineCharacters();
    void countTopUp_data();
    void countTopUp();
    void saleScreenDiscountPrice_data();
    void saleScreenDiscountPrice();
    void retailDiscountPrice_data();
    void retailDiscountPrice();

private:
    // The rows every place is tried with: the amount typed, the shop's
    // limit, the answer, and the question expected (empty: none asked).
    static void amounts();
    // Sets the limit and checks what was asked; true when the amount is
    // to be booked.
    static bool asked(TestDatabase &t, const QString &question, bool answer);
};

// Each row gives an amount as typed and the text toGroupedString must produce: always two
// decimals, commas every three digits, and any minus sign ahead of the groups.
void TestLargeAmount::groupedText_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("shown");
    QTest::newRow("small") << "5.5"
                           << "5.50";
    QTest::newRow("thousand") << "1000"
                              << "1,000.00";
    QTest::newRow("the default limit") << "10000"
                                       << "10,000.00";
    QTest::newRow("a barcode's worth") << "999999999"
                                       << "999,999,999.00";
    QTest::newRow("the largest") << "100000000000"
                                 << "100,000,000,000.00";
    QTest::newRow("negative") << "-1234567.891"
                              << "-1,234,567.89";
    // The minus sign must not be counted as a digit, so -123 gets no comma.
    QTest::newRow("negative hundreds") << "-123"
                                       << "-123.00";
}

void TestLargeAmount::groupedText()
{
    QFETCH(QString, amount);
    QFETCH(QString, shown);
    QCOMPARE(Money::parse(amount)->toGroupedString(), shown);
}

// Below the limit nothing is asked, at the limit itself the question comes, so the check includes
// equality, and far above it too. A shop limit of 50 asks about 60 but not about 40.
void TestLargeAmount::amounts()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("limit");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("question");
    const QString atLimit = QStringLiteral("金额 ¥10,000.00 较大，是否继续?");
    QTest::newRow("below the limit") << "9999.99"
                                     << "10000" << true << "";
    QTest::newRow("at the limit, yes") << "10000"
                                       << "10000" << true << atLimit;
    QTest::newRow("at the limit, no") << "10000"
                                      << "10000" << false << atLimit;
    QTest::newRow("a barcode's worth, yes") << "999999999"
                                            << "10000" << true << Huge;
    QTest::newRow("a barcode's worth, no") << "999999999"
                                           << "10000" << false << Huge;
    QTest::newRow("the shop's own limit")
        << "60"
        << "50" << false << QStringLiteral("金额 ¥60.00 较大，是否继续?");
    // The false answer here is never consumed, since no question comes; the row still counts as
    // booked because its question is empty.
    QTest::newRow("below the shop's own limit") << "40"
                                                << "50" << false << "";
}

// Counts every prompter message holding the common tail 较大，是否继续, so a second large-amount
// question, or one worded otherwise, is caught. With no question expected, the result is true only
// when none was asked. Otherwise the exact text must be among the messages and be the only such
// question, and the result is then the answer. This lines it up with booked = question.isEmpty()
// || answer at the callers, so one QCOMPARE checks both the asking and the outcome.
bool TestLargeAmount::asked(TestDatabase &t, const QString &question, bool answer)
{
    const bool wasAsked = t.prompter.messages.contains(question);
    const int questions = int(std::count_if(
        t.prompter.messages.cbegin(), t.prompter.messages.cend(),
        [](const QString &m) { return m.contains(QStringLiteral("较大，是否继续")); }));
    if (question.isEmpty()) {
        if (questions != 0)
            qWarning("asked: %s", qPrintable(t.prompter.messages.join('\n')));
        return questions == 0;
    }
    if (!wasAsked || questions != 1)
        qWarning("asked: %s", qPrintable(t.prompter.messages.join('\n')));
    return wasAsked && questions == 1 && answer;
}

void TestLargeAmount::recharge_data()
{
    amounts();
    // A negative recharge is asked about by its size: -999999 is below 10000 yet asked, and shown
    // with its minus sign.
    QTest::newRow("a withdrawal as large, no")
        << "-999999"
        << "10000" << false << "金额 ¥-999,999.00 较大，是否继续?";
}

void TestLargeAmount::recharge()
{
    QFETCH(QString, amount);
    QFETCH(QString, limit);
    QFETCH(bool, answer);
    QFETCH(QString, question);
    TestDatabase t(TestDatabase::Content::Demo);
    t.loginAs();
    // Each row's limit replaces the shop's setting for this session.
    t.session.settings.LargeAmount = *Money::parse(limit);
    TAddMoney_Frm form(t.ctx);
    ShowAndWait(&form);
    auto *card = FindControl<QLineEdit>(&form, "edt_CardNo");
    TypeText(card, QStringLiteral("1001"));
    QTest::keyClick(card, Qt::Key_Return);
    auto *box = FindControl<QLineEdit>(&form, "edt_AddMoney");
    TypeText(box, amount);
    // Count and balance are read after typing but before Enter, so the comparisons below measure
    // only what Enter books.
    const int records = t.value("SELECT COUNT(*) FROM TblAddMoney").toInt();
    const double balance =
        t.value("SELECT User_ChuZhi FROM User_Info WHERE User_Card = '1001'").toDouble();
    // A negative amount raises the form's withdrawal question first, so a yes is queued ahead of
    // the row's answer.
    if (amount.startsWith('-'))
        t.prompter.answers.enqueue(true); // the withdrawal's own question
    t.prompter.answers.enqueue(answer);
    QTest::keyClick(box, Qt::Key_Return);

    const bool booked = question.isEmpty() || answer;
    QCOMPARE(asked(t, question, answer), booked);
    QCOMPARE(t.value("SELECT COUNT(*) FROM TblAddMoney").toInt(), records + (booked ? 1 : 0));
    // Compared as Money rather than doubles; the old balance is converted back, and a refused
    // amount adds nothing. For example, a booked 9999.99 onto balance B must give B + 9999.99.
    QCOMPARE(
        Money::fromVariant(t.value("SELECT User_ChuZhi FROM User_Info WHERE User_Card = '1001'")),
        Money::fromDouble(balance) + (booked ? *Money::parse(amount) : Money()));
    // After No, the amount is kept and wholly selected in the focused box, so the operator can
    // type over it at once, and the member found by card stays loaded.
    if (!booked) {
        // Back in the amount box, the member still shown, the amount kept.
        QCOMPARE(QApplication::focusWidget(), box);
        QCOMPARE(box->text(), amount);
        QCOMPARE(box->selectedText(), amount);
        QVERIFY(form.member());
    }
}

void TestLargeAmount::rechargeBoxTakesNineCharacters()
{
    TestDatabase t(TestDatabase::Content::Demo);
    t.loginAs();
    TAddMoney_Frm form(t.ctx);
    ShowAndWait(&form);
    auto *box = FindControl<QLineEdit>(&form, "edt_AddMoney");
    // The nine-character cap means a twelve-digit barcode arrives as 999999999, which is still
    // over the default limit and so is asked about; after a No, that question must be the only
    // message.
    QCOMPARE(box->maxLength(), 9);
    auto *card = FindControl<QLineEdit>(&form, "edt_CardNo");
    TypeText(card, QStringLiteral("1001"));
    QTest::keyClick(card, Qt::Key_Return);
    // A twelve-digit barcode into the amount box: nine digits arrive, and
    // those are asked about.
    TypeText(box, QStringLiteral("999999999999"));
    QCOMPARE(box->text(), QStringLiteral("999999999"));
    t.prompter.answers.enqueue(false);
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(t.prompter.messages, QStringList{Huge});
}

void TestLargeAmount::countTopUp_data()
{
    amounts();
}

void TestLargeAmount::countTopUp()
{
    QFETCH(QString, amount);
    QFETCH(QString, limit);
    QFETCH(bool, answer);
    QFETCH(QString, question);
    TestDatabase t;
    t.loginAs();
    t.session.settings.LargeAmount = *Money::parse(limit);
    const TopUpFixture::Ids ids = TopUpFixture::Fill(t.db);
    TFrmAddCardCount form(t.ctx);
    ShowAndWait(&form);
    FindControl<QLineEdit>(&form, "edtUserCard")->setText(QStringLiteral("1001"));
    FindControl<QComboBox>(&form, "cbServiceName")->setCurrentIndex(0);
    FindControl<QLineEdit>(&form, "edtAddCount")->setText(QStringLiteral("3"));
    auto *box = FindControl<QLineEdit>(&form, "edtPayMoney");
    Retype(box, amount);
    // Snapshot of the top-up tables taken just before OK; after a No, the same snapshot must come
    // back unchanged, so nothing was written anywhere it covers.
    const QStringList before = FaultInjection::Snapshot(t.db, TopUpFixture::Snapshot());
    t.prompter.answers.enqueue(answer);
    QTest::mouseClick(FindControl<QPushButton>(&form, "btnOk"), Qt::LeftButton);

    const bool booked = question.isEmpty() || answer;
    QCOMPARE(asked(t, question, answer), booked);
    // COALESCE gives 0 rather than NULL when no history row exists for the user.
    const double paid = t.value("SELECT COALESCE(SUM(FPayMoney), 0) FROM TblAddCardCountHistory "
                                "WHERE FUserID = ?",
                                {ids.wang})
                            .toDouble();
    if (booked) {
        QCOMPARE(Money::fromDouble(paid), *Money::parse(amount));
    } else {
        QCOMPARE(FaultInjection::Snapshot(t.db, TopUpFixture::Snapshot()), before);
        QCOMPARE(QApplication::focusWidget(), box);
        QCOMPARE(box->text(), amount);
    }
}

void TestLargeAmount::saleScreenDiscountPrice_data()
{
    amounts();
}

void TestLargeAmount::saleScreenDiscountPrice()
{
    QFETCH(QString, amount);
    QFETCH(QString, limit);
    QFETCH(bool, answer);
    QFETCH(QString, question);
    TestDatabase t(TestDatabase::Content::Demo);
    t.loginAs();
    t.session.settings.LargeAmount = *Money::parse(limit);
    TSaleForm form(t.ctx);
    ShowAndWait(&form);
    SaleScreenDriver s(form, "BitBtn1");
    s.swipe(QStringLiteral("1001"));
    s.type("EditProName", QStringLiteral("宫保鸡丁"));
    s.list("ComboBox5")->setCurrentText(QStringLiteral("1"));
    // The price scanned into the price box; the discount price follows it.
    s.type("EditProPrice", amount);
    QCOMPARE(s.text("EditProSalePrice"), amount);
    s.type("EditProShuliang", QStringLiteral("1"));
    t.prompter.answers.enqueue(answer);
    s.click("BitBtn2");

    const bool booked = question.isEmpty() || answer;
    QCOMPARE(asked(t, question, answer), booked);
    // A refused price leaves both the grid and S_Order empty; a booked one adds one row to each.
    QCOMPARE(s.grid()->rowCount(), booked ? 1 : 0);
    QCOMPARE(t.value("SELECT COUNT(*) FROM S_Order").toInt(), booked ? 1 : 0);
    if (!booked) {
        // The focus returns to the discount price box, not to the price box the amount was typed
        // into.
        QCOMPARE(QApplication::focusWidget(), s.edit("EditProSalePrice"));
        QCOMPARE(s.text("EditProSalePrice"), amount);
    }
}

void TestLargeAmount::retailDiscountPrice_data()
{
    amounts();
}

void TestLargeAmount::retailDiscountPrice()
{
    QFETCH(QString, amount);
    QFETCH(QString, limit);
    QFETCH(bool, answer);
    QFETCH(QString, question);
    TestDatabase t;
    RetailFixture::MakeShop(t);
    t.session.settings.LargeAmount = *Money::parse(limit);
    TFrmRetailInputBill form(t.ctx);
    ShowAndWait(&form);
    // Each entry clears the box, types the text and presses Return, as a scanned code arrives.
    const auto enter = [&](const char *name, const QString &text) {
        auto *box = FindControl<QLineEdit>(&form, name);
        Retype(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    };
    enter("edt_CardNo", QStringLiteral("8001"));
    enter("edt_ProdTiao", QStringLiteral("690001"));
    auto *price = FindControl<QLineEdit>(&form, "edt_DisCountPrice");
    // The next barcode scanned into the discount price box by mistake.
    Retype(price, amount);
    t.prompter.answers.enqueue(answer);
    QTest::mouseClick(FindControl<QPushButton>(&form, "btnJoinIn"), Qt::LeftButton);

    const bool booked = question.isEmpty() || answer;
    QCOMPARE(asked(t, question, answer), booked);
    // Only a booked price puts a line into the bill's grid; after a No, the grid stays empty and
    // the focus and text stay in the discount price box.
    QCOMPARE(FindControl<DataGridWidget>(&form, "DBGrid1")->rowCount(), booked ? 1 : 0);
    if (!booked) {
        QCOMPARE(QApplication::focusWidget(), price);
        QCOMPARE(price->text(), amount);
    }
}

MEMBERPOS_TEST_MAIN(TestLargeAmount)
#include "tst_largeamount_gui.moc"
