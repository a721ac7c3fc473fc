/*
 * Drives the payment dialog through its controls while it is open modally, then checks what
 * reached the database, the prompter and the receipt output. Pay opens the dialog for member
 * 1001's open bill, and it returns a sale id only when a checkout is written. Each test registers
 * a WhenModal callback before calling Pay, and that callback does the typing and clicking while
 * the dialog's modal loop runs. Each test builds a fresh demo TestDatabase, and some first add a
 * bill line with OpenLine. Counts in S_Sale, S_SaleDetail and S_Order taken before and after show
 * whether anything was written.
 */
#include "data/TextRules.h"
#include "platform/ReceiptOutput.h"
#include "sales/MemberSalePayment.h"
#include "sales/ModalDriver.h"
#include "sales/OpenBill.h"
#include "sales/TPayType_Frm.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// The payment dialog driven through its controls: received and change,
// the stored-value rules, the Enter checks, the checkout on 确定 with its
// receipts, and a failing write that leaves the bill open.
class TestPayTypeFrm : public QObject
{
    Q_OBJECT
private slots:
    void receivedAndChange_data();
    void receivedAndChange();
    void storedValueField_data();
    void storedValueField();
    void storedValueLimit_data();
    void storedValueLimit();
    void enterChecks_data();
    void enterChecks();
    void bothZeroRefused();
    void cancelWritesNothing();
    void paysAndPrints_data();
    void paysAndPrints();
    void failingWriteKeepsDialogAndBill();
    void billChangedElsewhereClosesDialog();
    void typedAmountRefused_data();
    void typedAmountRefused();
};

namespace
{

// Keeps every page it is asked to print and answers with works, so a test can count the copies and
// make each print report failure.
class FakeReceipts : public ReceiptOutput
{
public:
    bool printReceipt(const ReceiptPage &page) override
    {
        pages << page;
        return works;
    }
    QList<ReceiptPage> pages;
    bool works = true;
};

// The dialog's amount fields and its two buttons, looked up by object name so that the tests do
// not depend on the dialog's member layout.
struct Fields {
    QLineEdit *due, *cash, *card, *received, *change;
    QPushButton *ok, *cancel;
};

// A renamed control makes its entry null, and the test then crashes on first use instead of
// failing a comparison.
Fields FieldsOf(TPayType_Frm *d)
{
    return {d->findChild<QLineEdit *>(QStringLiteral("edt_PayMoney")),
            d->findChild<QLineEdit *>(QStringLiteral("edt_Cash")),
            d->findChild<QLineEdit *>(QStringLiteral("edt_Card")),
            d->findChild<QLineEdit *>(QStringLiteral("edt_RealMoney")),
            d->findChild<QLineEdit *>(QStringLiteral("edt_PayZero")),
            d->findChild<QPushButton *>(QStringLiteral("BtnOk")),
            d->findChild<QPushButton *>(QStringLiteral("btnCancel"))};
}

// Opens the dialog for member 1001's open bill as the sale screen does: the
// due and balance as shown, the member checkout as the operation.
std::optional<qint64> Pay(TestDatabase &t, TPayType_Frm &dialog, const QString &due,
                          const QString &balance)
{
    // Member 1 is the member whose card is 1001, so the checkout and the card number below refer
    // to the same account.
    CheckoutRequest request;
    request.memberId = 1;
    request.storeId = 1; // 总店
    request.bill = OpenBill::TotalsOf(t.db, 1);
    request.adminId = 1;
    MemberSalePayment operation(t.ctx, request, QStringLiteral("1001"));
    // Both the parsed amounts and the texts as shown are passed; an unparsable text such as an
    // empty balance falls back to a default-constructed Money while its text stays as given.
    return dialog.Pay({Money::parse(due).value_or(Money()), due,
                       Money::parse(balance).value_or(Money()), balance},
                      operation);
}

// One open line of 19.9 x 3 (59.70, 3 points) for member 1001.
void OpenLine(TestDatabase &t)
{
    const SaleLineInput in{{1, QStringLiteral("招牌菜")}, {1, QStringLiteral("热菜")},
                           {1, QStringLiteral("张丽")},   {1, QStringLiteral("总店")},
                           QStringLiteral("宫保鸡丁"),    QStringLiteral("19.9"),
                           QStringLiteral("19.9"),        QStringLiteral("1"),
                           QStringLiteral("3"),           QString()};
    OpenBill::AddLine(t.db, 1, 1, in, SaleLine::Figures(in));
}

// Reads the first column of the first row as an int, which fits the COUNT(*) queries used here.
int Count(TestDatabase &t, const char *sql)
{
    return t.value(QString::fromLatin1(sql)).toInt();
}

} // namespace

void TestPayTypeFrm::receivedAndChange_data()
{
    QTest::addColumn<QString>("balance");
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("received");
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("okEnabled");
    // What the operator types stays as typed; the amounts computed show two
    // decimals, as the amount due does.
    QTest::newRow("cash 100") << "0"
                              << "100"
                              << ""
                              << "100.00"
                              << "40.30" << true;
    // The cash of 29.7 and the stored value of 30 add up to exactly 59.70, so the change is 0.00
    // and 确定 is enabled.
    QTest::newRow("split exactly") << "30"
                                   << "29.7"
                                   << "30"
                                   << "59.70"
                                   << "0.00" << true;
    // Change is 20 − 59.70 = −39.70; the 500 balance does not help, because nothing is typed into
    // the stored-value field.
    QTest::newRow("cash short") << "500"
                                << "20"
                                << ""
                                << "20.00"
                                << "-39.70" << false;
    QTest::newRow("one decimal short") << "0"
                                       << "5.5"
                                       << ""
                                       << "5.50"
                                       << "-54.20" << false;
    // The field drops the second point, so the text becomes 59.71, which is 0.01 above the due.
    QTest::newRow("second point ignored") << "0"
                                          << "59.7.1"
                                          << ""
                                          << "59.71"
                                          << "0.01" << true;
    // The letter is dropped, so the text becomes 60, and 60 − 59.70 leaves 0.30 change.
    QTest::newRow("letters ignored") << "0"
                                     << "6a0"
                                     << ""
                                     << "60.00"
                                     << "0.30" << true;
    // 999999.99 − 59.70 = 999940.29; the largest amount the cash field takes still computes its
    // change to the cent.
    QTest::newRow("largest cash") << "0"
                                  << "999999.99"
                                  << ""
                                  << "999999.99"
                                  << "999940.29" << true;
}

void TestPayTypeFrm::receivedAndChange()
{
    QFETCH(QString, balance);
    QFETCH(QString, cash);
    QFETCH(QString, card);
    QFETCH(QString, received);
    QFETCH(QString, change);
    QFETCH(bool, okEnabled);
    TestDatabase t(TestDatabase::Content::Demo);
    const int sales = Count(t, "SELECT COUNT(*) FROM S_Sale");
    TPayType_Frm dialog(t.ctx);
    WhenModal<TPayType_Frm> drive([&](TPayType_Frm *d) {
        const Fields f = FieldsOf(d);
        // Before any typing, the dialog shows the due, cash "0", received and change at 0.00, and
        // 确定 disabled.
        QCOMPARE(f.due->text(), QStringLiteral("59.70"));
        QVERIFY(f.due->isReadOnly());
        QVERIFY(f.received->isReadOnly());
        QCOMPARE(f.cash->text(), QStringLiteral("0"));
        QCOMPARE(f.received->text(), QStringLiteral("0.00"));
        QCOMPARE(f.change->text(), QStringLiteral("0.00"));
        QVERIFY(!f.ok->isEnabled());
        QTest::keyClicks(f.cash, cash);
        // The rows with a letter or a second point change the text as it is typed, so only the
        // other rows can compare the field with the keys sent.
        if (!cash.contains(QLatin1Char('a')) && cash.count(QLatin1Char('.')) < 2)
            QCOMPARE(f.cash->text(), cash); // kept as typed
        if (!card.isEmpty())
            QTest::keyClicks(f.card, card);
        QCOMPARE(f.received->text(), received);
        QCOMPARE(f.change->text(), change);
        QCOMPARE(f.ok->isEnabled(), okEnabled);
    });
    // The callback never presses 确定, so no checkout runs and Pay gives no sale id; the S_Sale
    // count below confirms that nothing was written.
    QVERIFY(!Pay(t, dialog, QStringLiteral("59.70"), balance));
    QVERIFY(drive.ran());
    QCOMPARE(Count(t, "SELECT COUNT(*) FROM S_Sale"), sales);
}

void TestPayTypeFrm::storedValueField_data()
{
    QTest::addColumn<QString>("balance");
    QTest::addColumn<bool>("enabled");
    // The stored-value field is enabled only for a balance above zero; an empty balance text
    // counts as none.
    QTest::newRow("positive balance") << "88.5" << true;
    QTest::newRow("zero balance") << "0" << false;
    QTest::newRow("no balance shown") << "" << false;
}

void TestPayTypeFrm::storedValueField()
{
    QFETCH(QString, balance);
    QFETCH(bool, enabled);
    TestDatabase t(TestDatabase::Content::Demo);
    TPayType_Frm dialog(t.ctx);
    WhenModal<TPayType_Frm> drive(
        [&](TPayType_Frm *d) { QCOMPARE(FieldsOf(d).card->isEnabled(), enabled); });
    Pay(t, dialog, QStringLiteral("59.70"), balance);
    QVERIFY(drive.ran());
}

void TestPayTypeFrm::storedValueLimit_data()
{
    QTest::addColumn<QString>("balance");
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("message"); // empty: accepted
    // 40 is above the balance of 30 even though it is below the due.
    QTest::newRow("above balance")
        << "30"
        << "40"
        << "收付款方式中所输入的储值金额[40]不能大于卡面金额[30 ]和应付金额[59.70]!";
    // 70 is within the balance of 500 but above the due of 59.70, so the due limit refuses it.
    QTest::newRow("above due")
        << "500"
        << "70"
        << "收付款方式中所输入的储值金额[70]不能大于卡面金额[500 ]和应付金额[59.70]!";
    // Paying exactly the balance of 30 is accepted, because 30 is at most both the balance and the
    // due.
    QTest::newRow("whole balance") << "30"
                                   << "30"
                                   << "";
}

void TestPayTypeFrm::storedValueLimit()
{
    QFETCH(QString, balance);
    QFETCH(QString, card);
    QFETCH(QString, message);
    TestDatabase t(TestDatabase::Content::Demo);
    TPayType_Frm dialog(t.ctx);
    WhenModal<TPayType_Frm> drive([&](TPayType_Frm *d) {
        const Fields f = FieldsOf(d);
        // Focus changes reach the widgets as focus events only once the dialog is the active
        // window, and the check runs on leaving the field.
        QVERIFY(QTest::qWaitForWindowActive(d));
        f.card->setFocus();
        QTest::keyClicks(f.card, card);
        // Leaving the field, unless reaching the due already moved the focus
        // to 确定 and the check runs then.
        QTest::qWait(20);
        // In the "above due" row, 70 already reaches 59.70, so the check has run and produced the
        // message; the other rows need the focus move to cash to trigger it.
        if (t.prompter.messages.isEmpty())
            f.cash->setFocus();
        QTest::qWait(20);
        if (message.isEmpty()) {
            QVERIFY(t.prompter.messages.isEmpty());
            QCOMPARE(QApplication::focusWidget(), f.cash);
        } else {
            QCOMPARE(t.prompter.messages, QStringList{message});
            // A refused amount sends the focus back to the stored-value field with its whole text
            // selected, so the next keystroke replaces it.
            QCOMPARE(QApplication::focusWidget(), f.card);
            QCOMPARE(f.card->selectedText(), card);
        }
    });
    Pay(t, dialog, QStringLiteral("59.70"), balance);
    QVERIFY(drive.ran());
}

// Each row types the cash first and then presses Enter in the named field; the cash message
// wording differs by one character from the other two.
void TestPayTypeFrm::enterChecks_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("message"); // empty: covered, 确定 gets the focus
    QTest::newRow("cash short") << "edt_Cash"
                                << "10"
                                << "收款方式中实收金额必须要大于等于应收金额!";
    QTest::newRow("stored value short") << "edt_Card"
                                        << "10"
                                        << "收款方式中实收金额必须大于等于应收金额!";
    QTest::newRow("received short") << "edt_RealMoney"
                                    << "10"
                                    << "收款方式中实收金额必须大于等于应收金额!";
    // 60 covers the due of 59.70, so Enter enables 确定 and moves the focus to it.
    QTest::newRow("cash covers") << "edt_Cash"
                                 << "60"
                                 << "";
}

void TestPayTypeFrm::enterChecks()
{
    QFETCH(QString, field);
    QFETCH(QString, cash);
    QFETCH(QString, message);
    TestDatabase t(TestDatabase::Content::Demo);
    TPayType_Frm dialog(t.ctx);
    WhenModal<TPayType_Frm> drive([&](TPayType_Frm *d) {
        const Fields f = FieldsOf(d);
        QVERIFY(QTest::qWaitForWindowActive(d));
        QTest::keyClicks(f.cash, cash);
        auto *target = d->findChild<QLineEdit *>(field);
        target->setFocus();
        // Enter in any of the three fields compares the received amount with the due, with 10
        // against 59.70 in the short rows.
        QTest::keyClick(target, Qt::Key_Return);
        if (message.isEmpty()) {
            QVERIFY(t.prompter.messages.isEmpty());
            QVERIFY(f.ok->isEnabled());
            QCOMPARE(QApplication::focusWidget(), f.ok);
        } else {
            QCOMPARE(t.prompter.messages, QStringList{message});
            QVERIFY(!f.ok->isEnabled());
            // After a refusal, 确定 stays disabled and the focus always returns to the cash field,
            // whichever field Enter was pressed in.
            QCOMPARE(QApplication::focusWidget(), f.cash);
        }
    });
    QVERIFY(!Pay(t, dialog, QStringLiteral("59.70"), QStringLiteral("500")));
    QVERIFY(drive.ran());
}

// A due of 0.00 is covered by the default cash of "0", so 确定 becomes enabled; pressing it is still
// refused because neither cash nor stored value holds an amount.
void TestPayTypeFrm::bothZeroRefused()
{
    TestDatabase t(TestDatabase::Content::Demo);
    const int sales = Count(t, "SELECT COUNT(*) FROM S_Sale");
    TPayType_Frm dialog(t.ctx);
    WhenModal<TPayType_Frm> drive([&](TPayType_Frm *d) {
        const Fields f = FieldsOf(d);
        QTest::keyClick(f.cash, Qt::Key_Return); // a bill of 0 is covered by nothing
        QVERIFY(f.ok->isEnabled());
        QTest::mouseClick(f.ok, Qt::LeftButton);
        QCOMPARE(t.prompter.last(),
                 QStringLiteral("现金和储值卡金额不能同时为空，请重新输入现金或储值卡金额!"));
        // The refusal keeps the dialog open, so Pay only returns after the callback ends, with no
        // sale.
        QVERIFY(d->isVisible());
    });
    QVERIFY(!Pay(t, dialog, QStringLiteral("0.00"), QStringLiteral("500")));
    QVERIFY(drive.ran());
    QCOMPARE(Count(t, "SELECT COUNT(*) FROM S_Sale"), sales);
}

void TestPayTypeFrm::cancelWritesNothing()
{
    TestDatabase t(TestDatabase::Content::Demo);
    OpenLine(t);
    const int sales = Count(t, "SELECT COUNT(*) FROM S_Sale");
    TPayType_Frm dialog(t.ctx);
    // The same dialog object is opened twice, to show that a cancelled payment leaves no typed
    // cash behind for the next opening.
    for (int round = 0; round < 2; ++round) {
        WhenModal<TPayType_Frm> drive([&](TPayType_Frm *d) {
            const Fields f = FieldsOf(d);
            // Reopening starts again from "0" with the same amount due.
            QCOMPARE(f.cash->text(), QStringLiteral("0"));
            QCOMPARE(f.due->text(), QStringLiteral("59.70"));
            QTest::keyClicks(f.cash, QStringLiteral("100"));
            QVERIFY(f.ok->isEnabled());
            QTest::mouseClick(f.cancel, Qt::LeftButton);
        });
        QVERIFY(!Pay(t, dialog, QStringLiteral("59.70"), QStringLiteral("500")));
        QVERIFY(drive.ran());
    }
    QCOMPARE(Count(t, "SELECT COUNT(*) FROM S_Sale"), sales);
    // The bill's single open line survives both cancellations.
    QCOMPARE(Count(t, "SELECT COUNT(*) FROM S_Order WHERE UserID = 1"), 1);
    QVERIFY(t.prompter.messages.isEmpty());
}

void TestPayTypeFrm::paysAndPrints_data()
{
    QTest::addColumn<int>("printYesOrNo");
    QTest::addColumn<int>("printCount");
    QTest::addColumn<bool>("printerWorks");
    QTest::addColumn<int>("pages");
    // Two copies are printed when printing is on and the copy count is 2.
    QTest::newRow("two copies") << 1 << 2 << true << 2;
    // Printing switched off in the session suppresses every copy, whatever FPrintCount says.
    QTest::newRow("printing off") << 0 << 2 << true << 0;
    // A copy count of 0 prints nothing, even with printing on.
    QTest::newRow("no copies") << 1 << 0 << true << 0;
    // Both copies are still attempted when the printer fails, each failure gives its own message,
    // and the sale is kept.
    QTest::newRow("printer fails, sale stands") << 1 << 2 << false << 2;
}

void TestPayTypeFrm::paysAndPrints()
{
    QFETCH(int, printYesOrNo);
    QFETCH(int, printCount);
    QFETCH(bool, printerWorks);
    QFETCH(int, pages);
    TestDatabase t(TestDatabase::Content::Demo);
    t.loginAs();
    FakeReceipts receipts;
    receipts.works = printerWorks;
    // The receipts are routed through the context, so every page the checkout prints lands in
    // receipts.pages.
    t.ctx.receiptOutput = &receipts;
    t.session.settings.PrintYesOrNo = printYesOrNo;
    // The copy count is read from the DataSeting table, while the print switch is read from the
    // session settings.
    t.db.exec(QStringLiteral("UPDATE DataSeting SET FPrintCount = ?"), {printCount});
    OpenLine(t);

    TPayType_Frm dialog(t.ctx);
    QSignalSpy memberNotices(&t.ctx.notices, &ChangeNotices::memberChanged);
    QSignalSpy salesNotices(&t.ctx.notices, &ChangeNotices::salesChanged);
    WhenModal<TPayType_Frm> drive([&](TPayType_Frm *d) {
        const Fields f = FieldsOf(d);
        QTest::keyClicks(f.cash, QStringLiteral("100"));
        QCOMPARE(f.change->text(), QStringLiteral("40.30"));
        QTest::mouseClick(f.ok, Qt::LeftButton);
    });
    const std::optional<qint64> saleId =
        Pay(t, dialog, QStringLiteral("59.70"), QStringLiteral("500"));
    QVERIFY(drive.ran());
    QVERIFY(saleId);
    // Open windows are told: the member's account and the sales changed.
    QCOMPARE(salesNotices.count(), 1);
    QCOMPARE(memberNotices.count(), 1);
    // The memberChanged signal carries the member id, 1 for card 1001.
    QCOMPARE(memberNotices.first().first().toInt(), 1);
    // The sale records the 59.70 due as cash, not the 100 tendered; the 40.30 change is not kept
    // in S_Sale.
    QCOMPARE(t.value(QStringLiteral("SELECT FCashAll FROM S_Sale WHERE SaleID = ?"), {*saleId})
                 .toDouble(),
             59.7);
    QCOMPARE(t.value(QStringLiteral("SELECT FCardAll FROM S_Sale WHERE SaleID = ?"), {*saleId})
                 .toDouble(),
             0.0);
    // A written sale removes the member's open lines from S_Order.
    QCOMPARE(Count(t, "SELECT COUNT(*) FROM S_Order WHERE UserID = 1"), 0);
    QCOMPARE(receipts.pages.size(), pages);
    const QString error = QStringLiteral("打印小票错误，请查看小票打印机设置！");
    // One error message is given per failed page, so the failing row expects 2 and the others 0.
    QCOMPARE(t.prompter.messages.count(error), printerWorks ? 0 : pages);
    QCOMPARE(t.prompter.last(), QStringLiteral("收款结帐成功，请刷卡，操作下一位客户！"));
    if (pages > 0) {
        // The receipt shows the cash tendered and the change, not the stored split.
        QStringList texts;
        for (const ReceiptLine &line : receipts.pages.first().lines)
            texts << line.text;
        const QString all = texts.join(QLatin1Char('\n'));
        QVERIFY2(all.contains(QStringLiteral("会员卡：1001")), qPrintable(all));
        // The anchor at a line end or the text end makes sure that 100.00 is the whole amount on
        // its line, not the start of a longer number.
        QVERIFY2(all.contains(QRegularExpression(QStringLiteral("现金 +100.00(\n|$)"))),
                 qPrintable(all));
        QVERIFY2(all.contains(QRegularExpression(QStringLiteral("找零 +40.30(\n|$)"))),
                 qPrintable(all));
        QVERIFY2(all.contains(QStringLiteral("RMB 59.70")), qPrintable(all));
    }
}

void TestPayTypeFrm::failingWriteKeepsDialogAndBill()
{
    TestDatabase t(TestDatabase::Content::Demo);
    t.loginAs();
    OpenLine(t);
    // The temporary trigger makes every insert into S_SaleDetail fail, so the checkout fails after
    // the dialog has accepted the amounts.
    t.db.exec(QStringLiteral("CREATE TEMP TRIGGER fail_detail BEFORE INSERT ON S_SaleDetail "
                             "BEGIN SELECT RAISE(ABORT, 'detail line refused'); END"));
    const double balance =
        t.value(QStringLiteral("SELECT User_ChuZhi FROM User_Info WHERE User_ID = 1")).toDouble();
    const int sales = Count(t, "SELECT COUNT(*) FROM S_Sale");
    const int details = Count(t, "SELECT COUNT(*) FROM S_SaleDetail");

    TPayType_Frm dialog(t.ctx);
    WhenModal<TPayType_Frm> drive([&](TPayType_Frm *d) {
        const Fields f = FieldsOf(d);
        // A split of 29.7 cash and 30 stored value means the failed checkout would also have taken
        // from the stored balance.
        QTest::keyClicks(f.cash, QStringLiteral("29.7"));
        QTest::keyClicks(f.card, QStringLiteral("30"));
        QVERIFY(f.ok->isEnabled());
        QTest::mouseClick(f.ok, Qt::LeftButton);
        QVERIFY(d->isVisible());
        QCOMPARE(t.prompter.messages.size(), 1);
        // The database error text is shown after the 错误: prefix.
        QVERIFY(t.prompter.last().startsWith(QStringLiteral("错误:")));
        QVERIFY(t.prompter.last().contains(QStringLiteral("detail line refused")));
    });
    QVERIFY(!Pay(t, dialog, QStringLiteral("59.70"), QStringLiteral("500")));
    QVERIFY(drive.ran());
    // The unchanged sale count, detail count and stored balance show that none of the checkout
    // persists once a detail insert fails, and the open line stays in S_Order.
    QCOMPARE(Count(t, "SELECT COUNT(*) FROM S_Sale"), sales);
    QCOMPARE(Count(t, "SELECT COUNT(*) FROM S_SaleDetail"), details);
    QCOMPARE(Count(t, "SELECT COUNT(*) FROM S_Order WHERE UserID = 1"), 1);
    QCOMPARE(
        t.value(QStringLiteral("SELECT User_ChuZhi FROM User_Info WHERE User_ID = 1")).toDouble(),
        balance);
}

// Pay took the bill totals before the dialog opened, so a line added while the dialog is open
// leaves those totals out of date.
void TestPayTypeFrm::billChangedElsewhereClosesDialog()
{
    TestDatabase t(TestDatabase::Content::Demo);
    t.loginAs();
    OpenLine(t);
    const int sales = Count(t, "SELECT COUNT(*) FROM S_Sale");

    TPayType_Frm dialog(t.ctx);
    WhenModal<TPayType_Frm> drive([&](TPayType_Frm *d) {
        const Fields f = FieldsOf(d);
        QTest::keyClicks(f.cash, QStringLiteral("100"));
        // Meanwhile another till adds a line to the same member's bill.
        OpenLine(t);
        // 确定 detects the changed bill, prompts once and closes the dialog instead of writing a
        // sale for the old total.
        QTest::mouseClick(f.ok, Qt::LeftButton);
        QCOMPARE(t.prompter.messages, QStringList{QStringLiteral(
                                          "账单已被修改（可能在其他收银台），请核对后重新结帐！")});
        QVERIFY(!d->isVisible());
    });
    QVERIFY(!Pay(t, dialog, QStringLiteral("59.70"), QStringLiteral("500")));
    QVERIFY(drive.ran());
    QCOMPARE(Count(t, "SELECT COUNT(*) FROM S_Sale"), sales);
    // Both the original line and the one added meanwhile remain open for the member.
    QCOMPARE(Count(t, "SELECT COUNT(*) FROM S_Order WHERE UserID = 1"), 2);
}

void TestPayTypeFrm::typedAmountRefused_data()
{
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // A lone point parses as no number, so the cash message is given and the focus goes to the
    // cash field.
    QTest::newRow("lone point") << "."
                                << "0"
                                << "现金金额只能为数字!"
                                << "edt_Cash";
    // 0.00001 has five decimals, one more than the four the stored-value amount allows, so the
    // range message is given.
    QTest::newRow("fifth decimal")
        << "60"
        << "0.00001"
        << "储值卡金额超出范围：金额最大为100000000000，最多4位小数，请重新输入！"
        << "edt_Card";
}

void TestPayTypeFrm::typedAmountRefused()
{
    QFETCH(QString, cash);
    QFETCH(QString, card);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    TestDatabase t(TestDatabase::Content::Demo);
    t.loginAs();
    OpenLine(t);
    const int sales = Count(t, "SELECT COUNT(*) FROM S_Sale");
    TPayType_Frm dialog(t.ctx);
    WhenModal<TPayType_Frm> drive([&](TPayType_Frm *d) {
        const Fields f = FieldsOf(d);
        QVERIFY(QTest::qWaitForWindowActive(d));
        // setText skips the character filtering that keyClicks would go through, so amounts the
        // fields would not accept from the keyboard reach the check in BtnOkClick.
        f.cash->setText(cash);
        f.card->setText(card);
        // The handler is called directly rather than by clicking, so it runs whether or not 确定 is
        // enabled.
        d->BtnOkClick();
        QCOMPARE(t.prompter.messages, QStringList{message});
        QVERIFY(d->isVisible());
        // The focus goes to the field holding the refused amount, which is matched by its object
        // name.
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    });
    QVERIFY(!Pay(t, dialog, QStringLiteral("59.70"), QStringLiteral("500")));
    QVERIFY(drive.ran());
    QCOMPARE(Count(t, "SELECT COUNT(*) FROM S_Sale"), sales);
}

MEMBERPOS_TEST_MAIN(TestPayTypeFrm)
#include "tst_TPayType_Frm.moc"
