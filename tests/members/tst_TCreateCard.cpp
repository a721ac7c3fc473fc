/*
 * Drives the card-issuing window TCreateCard through its named controls, as a user would, and
 * checks what it shows, what it writes to User_Info, what the prompter receives and where focus
 * lands. init gives each test a fresh TestDatabase, logged in and holding one member on card 1001,
 * and then a fresh window built on its context; cleanup destroys them in reverse order. Settings
 * such as FEnabledCard are changed on the session before the window is shown, and the tests expect
 * the window to follow them once shown. A refused card must leave User_Info at its single row and
 * the typed text in place.
 */
#include "members/MemberFixture.h"
#include "members/MemberGui.h"
#include "members/TCreateCard.h"
#include "support/GuiInput.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QtTest>

using namespace MemberFixture;
using namespace MemberGui;

// The card window driven through its controls.
class TestCreateCard : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void showPreparesWindow_data();
    void showPreparesWindow();
    void showingTwiceKeepsListsSingle();
    void issueCardsOneAfterAnother();
    void refusalMovesFocus_data();
    void refusalMovesFocus();
    void cancelEmptiesFieldsAndCloses();

private:
    // Every control is reached by its object name under the window, so these tests depend on the
    // form's object names staying exactly as they are.
    template <typename W> W *find(const char *name) { return FindControl<W>(form.get(), name); }
    void fillGoodCard();
    // A real mouse click on BtnOk, so the button's click handling runs just as it does for a user.
    void clickOk() { QTest::mouseClick(find<QPushButton>("BtnOk"), Qt::LeftButton); }

    std::unique_ptr<TestDatabase> t;
    std::unique_ptr<TCreateCard> form;
};

void TestCreateCard::init()
{
    t = std::make_unique<TestDatabase>();
    t->loginAs();
    // Card 1001 is taken before every test: the "card in use" row relies on it, and it is why each
    // count of User_Info rows that is expected to stay unchanged compares against 1.
    addMember(t->db, QStringLiteral("1001"), QStringLiteral("王建国"));
    form = std::make_unique<TCreateCard>(t->ctx);
}

void TestCreateCard::cleanup()
{
    // The window goes first because it was built on the database's context; this reverses the
    // order in which init created them.
    form.reset();
    t.reset();
}

void TestCreateCard::fillGoodCard()
{
    TypeText(find<QLineEdit>("UserCard"), QStringLiteral("2001"));
    // The straight apostrophes typed here come back from User_Info as ’ in
    // issueCardsOneAfterAnother, so a good card also checks that conversion.
    TypeText(find<QLineEdit>("UserName"), QStringLiteral("O'Neil"));
    TypeText(find<QLineEdit>("UserTel"), QStringLiteral("0571-8888"));
    TypeText(find<QLineEdit>("UserLikeColor"), QStringLiteral("微辣"));
    TypeText(find<QPlainTextEdit>("UserOther"), QStringLiteral("it's fine"));
}

void TestCreateCard::showPreparesWindow_data()
{
    QTest::addColumn<int>("enabledCard");
    QTest::newRow("card passwords off") << 0;
    QTest::newRow("card passwords on") << 1;
}

void TestCreateCard::showPreparesWindow()
{
    QFETCH(int, enabledCard);
    // Set before showing: the password boxes are expected to be enabled only when the setting is
    // 1.
    t->session.settings.FEnabledCard = enabledCard;
    // Remarks put in before showing must be gone afterwards, so showing the window empties the
    // remarks box.
    find<QPlainTextEdit>("UserOther")->setPlainText(QStringLiteral("left over"));
    showActive(form.get());
    QCOMPARE(form->windowTitle(), QStringLiteral("建卡"));
    QCOMPARE(find<QLineEdit>("edt_FirstPwd")->isEnabled(), enabledCard == 1);
    QCOMPARE(find<QLineEdit>("edt_ConfirmPwd")->isEnabled(), enabledCard == 1);
    QCOMPARE(find<QPlainTextEdit>("UserOther")->toPlainText(), QString());
    QCOMPARE(find<QComboBox>("UserSex")->currentText(), QStringLiteral("男"));
    QCOMPARE(find<QComboBox>("UserYear")->currentText(), QStringLiteral("1970"));
    QCOMPARE(find<QComboBox>("UserMonth")->currentText(), QStringLiteral("1"));
    QCOMPARE(find<QComboBox>("UserDay")->currentText(), QStringLiteral("1"));
    // The default expiry is far in the future; it is later stored as "2999-01-01".
    QCOMPARE(find<QDateEdit>("dtp_CardDate")->date(), QDate(2999, 1, 1));
    QCOMPARE(find<QLabel>("Label5")->text(), QStringLiteral("口味："));
    QCOMPARE(find<QLabel>("Label14")->text(), QStringLiteral("常点菜："));
    QCOMPARE(find<QLabel>("Label16")->text(), QStringLiteral("其他信息："));
    QCOMPARE(find<QLineEdit>("UserCard")->maxLength(), 18);
    QCOMPARE(find<QLineEdit>("UserAddress")->maxLength(), 100);
    // Showing puts focus on the card number box, so the user can start typing at once.
    QCOMPARE(QApplication::focusWidget(), find<QLineEdit>("UserCard"));
}

void TestCreateCard::showingTwiceKeepsListsSingle()
{
    // Showing twice fills the lists again; the counts (2, 81, 12, 31) only hold if each fill
    // replaces the entries instead of appending to them.
    form->show();
    form->hide();
    form->show();
    QCOMPARE(find<QComboBox>("UserSex")->count(), 2);
    QCOMPARE(find<QComboBox>("UserYear")->count(), 81);
    QCOMPARE(find<QComboBox>("UserMonth")->count(), 12);
    QCOMPARE(find<QComboBox>("UserDay")->count(), 31);
}

void TestCreateCard::issueCardsOneAfterAnother()
{
    t->session.settings.FEnabledCard = 1;
    showActive(form.get());
    fillGoodCard();
    // Index 1 is the second sex entry; it is stored as 女.
    find<QComboBox>("UserSex")->setCurrentIndex(1);
    find<QComboBox>("UserYear")->setCurrentText(QStringLiteral("1980"));
    find<QComboBox>("UserMonth")->setCurrentText(QStringLiteral("2"));
    // 1980 is a leap year, so February 29 is accepted; it is stored unpadded as "1980-2-29", while
    // the expiry is stored as "2999-01-01".
    find<QComboBox>("UserDay")->setCurrentText(QStringLiteral("29"));
    // The blank sits before the first entry and after the confirmation. The two texts still match
    // and are stored as "8888", so both are trimmed before they are compared and saved.
    TypeText(find<QLineEdit>("edt_FirstPwd"), QStringLiteral(" 8888"));
    TypeText(find<QLineEdit>("edt_ConfirmPwd"), QStringLiteral("8888 "));
    auto *lock = find<QCheckBox>("chk_CardStop");
    // The click lands six pixels from the left edge at half height, near the check box's
    // indicator, and checks the lock; it is stored as User_Stop 1.
    QTest::mouseClick(lock, Qt::LeftButton, {}, QPoint(6, lock->height() / 2));
    clickOk();

    QCOMPARE(t->prompter.messages, QStringList{MemberText::Issued});
    QSqlQuery q = t->db.exec(QStringLiteral("SELECT * FROM User_Info WHERE User_Card = '2001'"));
    QVERIFY(q.next());
    QCOMPARE(q.value("User_Name").toString(), QStringLiteral("O’Neil"));
    QCOMPARE(q.value("User_Other").toString(), QStringLiteral("it’s fine"));
    QCOMPARE(q.value("User_Sex").toString(), QStringLiteral("女"));
    QCOMPARE(q.value("User_Brithday").toString(), QStringLiteral("1980-2-29"));
    QCOMPARE(q.value("User_Date").toString(), QStringLiteral("2999-01-01"));
    QCOMPARE(q.value("User_CardPWD").toString(), QStringLiteral("8888"));
    QCOMPARE(q.value("User_Stop").toInt(), 1);
    QCOMPARE(q.value("User_LikeColor").toString(), QStringLiteral("微辣"));

    // Ready for the next card: typed fields empty, sex to choose again,
    // birth date, expiry and lock kept.
    for (const char *name :
         {"UserCard", "UserName", "UserTel", "UserLikeColor", "edt_FirstPwd", "edt_ConfirmPwd"})
        QVERIFY2(find<QLineEdit>(name)->text().isEmpty(), name);
    QCOMPARE(find<QPlainTextEdit>("UserOther")->toPlainText(), QString());
    // Index -1 means no sex is chosen, so the next card has to pick one again. Year, expiry and
    // lock are kept.
    QCOMPARE(find<QComboBox>("UserSex")->currentIndex(), -1);
    QCOMPARE(find<QComboBox>("UserYear")->currentText(), QStringLiteral("1980"));
    QVERIFY(find<QCheckBox>("chk_CardStop")->isChecked());
    QVERIFY(form->isVisible());
    QCOMPARE(QApplication::focusWidget(), find<QLineEdit>("UserCard"));

    // The next card without choosing the sex again is refused.
    TypeText(find<QLineEdit>("UserCard"), QStringLiteral("2002"));
    TypeText(find<QLineEdit>("UserName"), QStringLiteral("Bo"));
    // The card and name are filled but no sex is chosen, so OK is refused on the sex check alone.
    clickOk();
    QCOMPARE(t->prompter.last(), QStringLiteral("请选择性别！"));
    QCOMPARE(QApplication::focusWidget(), find<QComboBox>("UserSex"));
}

void TestCreateCard::refusalMovesFocus_data()
{
    QTest::addColumn<int>("enabledCard");
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("day");
    QTest::addColumn<int>("expiryDays");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // Each row varies one input from a card that would otherwise be accepted. The year stays at
    // its default of 1970 and the month is set to 2 for every row.
    QTest::newRow("no card") << 0 << ""
                             << "A"
                             << ""
                             << ""
                             << "1" << 1 << QStringLiteral("卡号不能为空！") << "UserCard";
    // A name of one blank counts as empty, so the name is trimmed before the check.
    QTest::newRow("no name") << 0 << "2001"
                             << " "
                             << ""
                             << ""
                             << "1" << 1 << QStringLiteral("姓名不能为空！") << "UserName";
    QTest::newRow("no first password")
        << 1 << "2001"
        << "A"
        << ""
        << "1"
        << "1" << 1 << QStringLiteral("卡密码不能为空!") << "edt_FirstPwd";
    QTest::newRow("no confirmation")
        << 1 << "2001"
        << "A"
        << "1"
        << ""
        << "1" << 1 << QStringLiteral("确认密码不能为空!") << "edt_ConfirmPwd";
    QTest::newRow("passwords differ")
        << 1 << "2001"
        << "A"
        << "1"
        << "2"
        << "1" << 1 << QStringLiteral("两次输入的卡密码不一致!") << "edt_ConfirmPwd";
    // Day 30 with the month forced to 2 and the default year 1970 gives February 30, which does
    // not exist.
    QTest::newRow("1970-2-30") << 0 << "2001"
                               << "A"
                               << ""
                               << ""
                               << "30" << 1 << MemberText::BadBirthDate << "UserDay";
    // An expiry of zero days from the test clock's today is refused, so the expiry must be later
    // than the issue date.
    QTest::newRow("expiry today") << 0 << "2001"
                                  << "A"
                                  << ""
                                  << ""
                                  << "1" << 0 << QStringLiteral("有效日期不能小于建卡当前日期!")
                                  << "dtp_CardDate";
    // 1001 is the card init gave the existing member.
    QTest::newRow("card in use") << 0 << "1001"
                                 << "A"
                                 << ""
                                 << ""
                                 << "1" << 1 << MemberText::CardTaken << "UserCard";
}

void TestCreateCard::refusalMovesFocus()
{
    QFETCH(int, enabledCard);
    QFETCH(QString, card);
    QFETCH(QString, name);
    QFETCH(QString, first);
    QFETCH(QString, confirm);
    QFETCH(QString, day);
    QFETCH(int, expiryDays);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    t->session.settings.FEnabledCard = enabledCard;
    showActive(form.get());
    TypeText(find<QLineEdit>("UserCard"), card);
    TypeText(find<QLineEdit>("UserName"), name);
    TypeText(find<QLineEdit>("edt_FirstPwd"), first);
    TypeText(find<QLineEdit>("edt_ConfirmPwd"), confirm);
    find<QComboBox>("UserMonth")->setCurrentText(QStringLiteral("2"));
    find<QComboBox>("UserDay")->setCurrentText(day);
    // The expiry is taken from the test clock rather than the system date, so "today" is the same
    // date the window checks against.
    find<QDateEdit>("dtp_CardDate")->setDate(t->clock.today().addDays(expiryDays));
    clickOk();
    // Exactly one message is expected: the window stops at the first check that fails.
    QCOMPARE(t->prompter.messages, QStringList{message});
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    QCOMPARE(t->value(QStringLiteral("SELECT COUNT(*) FROM User_Info")).toInt(), 1);
    // What was typed stays for correcting.
    QCOMPARE(find<QLineEdit>("UserCard")->text(), card);
}

void TestCreateCard::cancelEmptiesFieldsAndCloses()
{
    showActive(form.get());
    fillGoodCard();
    TypeText(find<QLineEdit>("UserWork"), QStringLiteral("cook"));
    // A sex is chosen before cancelling; only the typed fields are checked afterwards.
    find<QComboBox>("UserSex")->setCurrentIndex(1);
    QTest::mouseClick(find<QPushButton>("BtnCancel"), Qt::LeftButton);
    QVERIFY(!form->isVisible());
    QCOMPARE(find<QLineEdit>("UserCard")->text(), QString());
    QCOMPARE(find<QLineEdit>("UserName")->text(), QString());
    QCOMPARE(find<QLineEdit>("UserLikeColor")->text(), QString());
    QCOMPARE(find<QPlainTextEdit>("UserOther")->toPlainText(), QString());
    // Occupation is kept for the next opening.
    QCOMPARE(find<QLineEdit>("UserWork")->text(), QStringLiteral("cook"));
    // Cancel writes nothing: User_Info still holds only the member from init.
    QCOMPARE(t->value(QStringLiteral("SELECT COUNT(*) FROM User_Info")).toInt(), 1);
}

MEMBERPOS_TEST_MAIN(TestCreateCard)
#include "tst_TCreateCard.moc"
