/*
 * Checks that every window where a card number is typed refuses a card after it has been replaced.
 * Before each data row, init gives the demo database's member 2 the new number NewCard in place of
 * OldCard, and cleanup drops that database. Each data row names a window, the object name of its
 * card box, the button that starts the lookup and the window's own message for an unknown number.
 * The test function types three numbers in turn into the same box: the old one, one never issued,
 * and the new one. After each, it checks the messages the test prompter collected.
 */
#include "countcards/TFrmAddCardCount.h"
#include "countcards/TFrmCardCountReturn.h"
#include "countcards/TFrmCountCardSale.h"
#include "countcards/TFrmServiceInfoQuery.h"
#include "members/CardReplacement.h"
#include "members/Member.h"
#include "members/TViewForm.h"
#include "sales/TFrmSaleReturn.h"
#include "sales/TRetailScreen.h"
#include "sales/TSale3Form.h"
#include "sales/TSaleForm.h"
#include "support/GuiInput.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"
#include "wallet/TAddMoney_Frm.h"
#include "wallet/TCashForm.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

// Every window where a card is typed, given a lost card's number after it
// was replaced: each says "该卡已挂失补卡作废，不能使用！" and never shows the
// new number; the new number finds the member.
class TestReplacedCardWindows : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void windowsRefuseTheOldCard_data();
    void windowsRefuseTheOldCard();

private:
    // A fresh demo database for each data row: made in init and reset in cleanup, so one row's
    // lookups never reach the next row.
    std::unique_ptr<TestDatabase> t;
};

namespace
{

// OldCard is the number shown when the card is replaced. NewCard is the number issued in its
// place, and the test looks for it in every widget's text.
const QString OldCard = QStringLiteral("1002");
const QString NewCard = QStringLiteral("8802");

enum Window {
    SaleForm,
    Sale3Form,
    RetailInputBill,
    ThirdModel,
    SaleReturn,
    AddMoney,
    CashForm,
    AddCardCount,
    CountCardSale,
    CardCountReturn,
    ServiceInfoQuery,
    ViewForm,
};

// Builds the window a data row names. The rows hold only enumerators, so every case returns a
// window and the final nullptr is not reached from the data.
std::unique_ptr<QWidget> Open(AppContext &ctx, Window w)
{
    switch (w) {
    case SaleForm:
        return std::make_unique<TSaleForm>(ctx);
    case Sale3Form:
        return std::make_unique<TSale3Form>(ctx);
    case RetailInputBill:
        return std::make_unique<TFrmRetailInputBill>(ctx);
    case ThirdModel:
        return std::make_unique<TFrmThirdModel>(ctx);
    case SaleReturn:
        return std::make_unique<TFrmSaleReturn>(ctx);
    case AddMoney:
        return std::make_unique<TAddMoney_Frm>(ctx);
    case CashForm:
        return std::make_unique<TCashForm>(ctx);
    case AddCardCount:
        return std::make_unique<TFrmAddCardCount>(ctx);
    case CountCardSale:
        return std::make_unique<TFrmCountCardSale>(ctx);
    case CardCountReturn:
        return std::make_unique<TFrmCardCountReturn>(ctx);
    case ServiceInfoQuery:
        return std::make_unique<TFrmServiceInfoQuery>(ctx);
    case ViewForm:
        return std::make_unique<TViewForm>(ctx);
    }
    return nullptr;
}

} // namespace

void TestReplacedCardWindows::init()
{
    t = std::make_unique<TestDatabase>(TestDatabase::Content::Demo);
    t->loginAs();
    CardReplacementRequest r;
    r.memberId = 2; // 李秀英
    r.shownCard = OldCard;
    r.newCard = NewCard;
    r.adminId = 1;
    r.now = t->clock.now();
    // If the replacement is refused, init fails and QtTest skips that row's test function, so no
    // window is opened on a database without the replacement.
    QVERIFY(!CardReplacement(t->db).Run(r).refusal);
}

void TestReplacedCardWindows::cleanup()
{
    t.reset();
}

void TestReplacedCardWindows::windowsRefuseTheOldCard_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<QString>("box");      // the card box
    // When this is empty, typeCard presses Return in the box; otherwise it clicks the button with
    // this object name.
    QTest::addColumn<QString>("button");   // the button that looks it up; empty: Enter
    QTest::addColumn<QString>("notFound"); // what an unknown number gives
    QTest::newRow("消费 (standard)") << int(SaleForm) << "UserCard"
                                     << "BitBtn1"
                                     << "没有找到该用户";
    QTest::newRow("消费 (scan)") << int(Sale3Form) << "UserCard"
                                 << "BtnOk"
                                 << "没有找到该用户";
    QTest::newRow("零售录单") << int(RetailInputBill) << "edt_CardNo"
                              << ""
                              << "录入的卡号不正确,请核对录入的卡号是否正确!";
    QTest::newRow("销售 (host goods)") << int(ThirdModel) << "edt_CardNo"
                                       << ""
                                       << "录入的卡号不正确,请核对录入的卡号是否正确!";
    QTest::newRow("退货") << int(SaleReturn) << "edt_CardNo"
                          << ""
                          << "录入的卡号不正确,请核对录入的卡号是否正确!";
    QTest::newRow("充值") << int(AddMoney) << "edt_CardNo"
                          << ""
                          << "录入的卡号不正确或不存在，请重新录入!";
    QTest::newRow("积分兑换") << int(CashForm) << "Edit1"
                              << ""
                              << "没有查到此用户!";
    QTest::newRow("计次充值")
        << int(AddCardCount) << "edtUserCard"
        << ""
        << "对不起, 没有找到相对应的会员信息，您录入的会员信息可能有误，请重新录入!";
    QTest::newRow("计次消费") << int(CountCardSale) << "edtUserCard"
                              << ""
                              << "录入的卡号不正确,请核对录入的卡号是否正确!";
    QTest::newRow("计次退次") << int(CardCountReturn) << "edtUserInfo"
                              << ""
                              << "不存在该会员,请核对录入的会员信息是否正确!";
    QTest::newRow("计次查询") << int(ServiceInfoQuery) << "edt_UserCard"
                              << ""
                              << "没有找到该用户!";
    QTest::newRow("查询") << int(ViewForm) << "Edit1"
                          << ""
                          << "没有查到此卡号!";
}

void TestReplacedCardWindows::windowsRefuseTheOldCard()
{
    QFETCH(int, window);
    QFETCH(QString, box);
    QFETCH(QString, button);
    QFETCH(QString, notFound);
    // The data column stores the enumerator as an int, so it is cast back to Window here.
    std::unique_ptr<QWidget> form = Open(t->ctx, Window(window));
    form->show();
    form->activateWindow();
    // Focus changes and key clicks reach only an active window, so the test waits for activation
    // first.
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    // The window's own box, not one of a dialog it keeps.
    QLineEdit *cardBox = nullptr;
    // findChildren searches the whole object tree by name. A box with the same name inside a
    // dialog the form owns has a different window(), so only the form's own box is kept; if
    // several qualify, the last one wins.
    for (QLineEdit *e : form->findChildren<QLineEdit *>(box))
        if (e->window() == form.get())
            cardBox = e;
    QVERIFY(cardBox);
    // Clears the prompter first, so each later comparison sees only this lookup's messages.
    // Selecting all and pressing Backspace empties the box before the new number is typed.
    const auto typeCard = [&](const QString &card) {
        t->prompter.clear();
        cardBox->setFocus();
        cardBox->selectAll();
        QTest::keyClick(cardBox, Qt::Key_Backspace);
        TypeText(cardBox, card);
        if (button.isEmpty())
            QTest::keyClick(cardBox, Qt::Key_Return);
        else
            QTest::mouseClick(form->findChild<QPushButton *>(button), Qt::LeftButton);
    };

    typeCard(OldCard);
    // Comparing against a one-element list also fails if the window adds its not-found message or
    // any other message after the refusal.
    QCOMPARE(t->prompter.messages, QStringList{ReplacedCardMessage});
    // The window names the new number nowhere.
    for (QWidget *w : form->findChildren<QWidget *>()) {
        // Widgets without a text property return an invalid QVariant, whose string is empty, so
        // they pass the check.
        const QVariant text = w->property("text");
        QVERIFY2(!text.toString().contains(NewCard), qPrintable(w->objectName()));
    }

    // A number never issued keeps the window's own message.
    typeCard(QStringLiteral("7777"));
    // 7777 is assumed absent from the demo cards, so the window must give exactly its own
    // not-found text.
    QCOMPARE(t->prompter.messages, QStringList{notFound});

    // The new number finds the member: no refusal of the card.
    typeCard(NewCard);
    // On failure, all collected messages are printed joined by "|". Other messages may appear,
    // since the new card leads on into the window's normal work.
    QVERIFY2(!t->prompter.messages.contains(ReplacedCardMessage),
             qPrintable(t->prompter.messages.join(QLatin1Char('|'))));
    QVERIFY2(!t->prompter.messages.contains(notFound),
             qPrintable(t->prompter.messages.join(QLatin1Char('|'))));
}

MEMBERPOS_TEST_MAIN(TestReplacedCardWindows)
#include "tst_replacedcard_gui.moc"
