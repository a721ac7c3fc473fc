/*
 * Drives the standard sale screen as an operator would, by typing into and clicking its named
 * child widgets, and then checks both what the screen shows and what the database holds. Each test
 * builds its own demo database and a fresh TSaleForm on its context, so no state carries between
 * tests. The Screen driver wraps the form; a WhenModal handler is armed before the click or swipe
 * that opens a dialog, and answers that dialog when it appears. Messages the form would pop up are
 * collected by the test database's prompter, so refusals are checked there. Open bill lines live
 * in S_Order per member until checkout or abandon removes them.
 */
#include "members/TFrmCardPwd.h"
#include "sales/ModalDriver.h"
#include "sales/SaleScreenDriver.h"
#include "sales/TPayType_Frm.h"
#include "sales/TSaleForm.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"
#include "widgets/DataGridWidget.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

// The standard sale screen driven by an operator through its controls, on
// the demo database (5 March 2024, 09:07:02).
class TestSaleForm : public QObject
{
    Q_OBJECT
private slots:
    void sellToMemberEndToEnd();
    void rowOfASharedNameIsTheOnePicked_data();
    void rowOfASharedNameIsTheOnePicked();
    void cardPasswordSlot();
    void cardRefusals_data();
    void cardRefusals();
    void enterRunsCardCheckThenAdd();
    void addRefusedWithoutMember();
    void priceFillsDiscountAndPoints();
    void anotherCardShowsItsOwnBill();
    void deleteAbandonAndClose();
    void historyRequest();
};

namespace
{

// The standard screen, with its way of adding an item.
struct Screen : SaleScreenDriver {
    // BitBtn1 is handed to the base driver with the form; form is kept so tests can reach the
    // widget under test through the driver.
    explicit Screen(TSaleForm &f) : SaleScreenDriver(f, "BitBtn1"), form(f) {}
    // Fills the item fields in the order an operator would and presses BitBtn2; the discount is
    // chosen before the price is typed, so the discounted price and points are derived from the
    // typed price with that discount already in place.
    void addItem(const QString &name, const QString &price, const QString &discount,
                 const QString &quantity) const
    {
        type("EditProName", name);
        list("ComboBox5")->setCurrentText(discount);
        type("EditProPrice", price);
        type("EditProShuliang", quantity);
        click("BitBtn2");
    }
    TSaleForm &form;
};

// Counts the open bill lines in S_Order that belong to the member holding this card; 0 means
// nothing is waiting for that member.
int OpenLines(TestDatabase &t, const QString &card)
{
    return t
        .value(QStringLiteral("SELECT COUNT(*) FROM S_Order o JOIN User_Info u "
                              "ON u.User_ID = o.UserID WHERE u.User_Card = ?"),
               {card})
        .toInt();
}

} // namespace

void TestSaleForm::sellToMemberEndToEnd()
{
    TestDatabase t(TestDatabase::Content::Demo);
    t.loginAs();
    t.session.settings.FEnabledCard = 1;
    const QString card = QStringLiteral("1003"); // 张伟: password 8888, 300 stored, 45 points
    // Spending before the sale, so the later check can expect an increase of exactly the bill
    // rather than a fixed total.
    const double moneyBefore = MemberValue(t, "User_MoneyAll", card).toDouble();
    const int salesBefore = t.value(QStringLiteral("SELECT COUNT(*) FROM S_Sale")).toInt();

    TSaleForm form(t.ctx);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    Screen s(form);
    // The defaults on opening: the first brand, discount 1 (no discount), and two shops to choose
    // from.
    QCOMPARE(s.list("ComboBox1")->currentText(), QStringLiteral("招牌菜"));
    QCOMPARE(s.list("ComboBox5")->currentText(), QStringLiteral("1"));
    QCOMPARE(s.list("ComboBox4")->count(), 2);

    // Card and password.
    WhenModal<TFrmCardPwd> password([](TFrmCardPwd *d) {
        // The blanks around the password must not stop the check from accepting it.
        TypeText(d->findChild<QLineEdit *>(QStringLiteral("edtCardPwd")), QStringLiteral(" 8888 "));
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
    });
    s.swipe(card);
    QVERIFY(password.ran());
    QCOMPARE(s.label("Label16"), card);
    QCOMPARE(s.label("Label17"), QStringLiteral("张伟"));
    QCOMPARE(s.label("Label20"), QStringLiteral("300.00"));
    QCOMPARE(s.label("Label21"), QStringLiteral("45"));
    // After an accepted card the card field is emptied, ready for the next swipe.
    QVERIFY(s.edit("UserCard")->text().isEmpty());
    // The focus comes back from the closed prompt to the brand list, and
    // Enter now adds an item.
    QTRY_COMPARE(QApplication::focusWidget(), s.list("ComboBox1"));
    // The default button moves from the card check to BitBtn2, so Return now adds an item instead
    // of checking a card.
    QVERIFY(s.button("BitBtn2")->isDefault());

    // Two items typed by hand, booked to the second shop.
    s.list("ComboBox4")->setCurrentText(QStringLiteral("二分店"));
    s.addItem(QStringLiteral("宫保鸡丁"), QStringLiteral("19.9"), QStringLiteral("1"),
              QStringLiteral("3"));
    QCOMPARE(s.grid()->rowCount(), 1);
    // 19.9 × 3 = 59.70 for the first line.
    QCOMPARE(s.label("LabelMoneyAll"), QStringLiteral("59.70"));
    // After an add, the quantity goes back to 1, the name is cleared and the focus moves to the
    // checkout button.
    QCOMPARE(s.edit("EditProShuliang")->text(), QStringLiteral("1"));
    QVERIFY(s.edit("EditProName")->text().isEmpty());
    QCOMPARE(QApplication::focusWidget(), s.button("BitBtn5"));
    s.addItem(QStringLiteral("水煮鱼"), QStringLiteral("100"), QStringLiteral("0.85"),
              QStringLiteral("1"));
    QCOMPARE(s.grid()->rowCount(), 2);
    // 59.70 + 100 × 0.85 = 144.70.
    QCOMPARE(s.label("LabelMoneyAll"), QStringLiteral("144.70"));
    // The first line earns 1 point a unit, 3 in all, and the second 8, giving 11.
    QCOMPARE(s.label("JifenAll"), QStringLiteral("11.00"));
    QCOMPARE(s.grid()->value(1, QStringLiteral("打折价")).toDouble(), 85.0);
    QCOMPARE(s.grid()->value(1, QStringLiteral("积分")).toDouble(), 8.0);
    // Compared with the double 19.9 * 3, which is not exactly 59.7; the grid holds the unrounded
    // product while the label shows it rounded to cents.
    QCOMPARE(s.grid()->value(0, QStringLiteral("总价格")).toDouble(), 19.9 * 3);

    // Checkout: 44.70 cash and 100 from the stored value.
    WhenModal<TPayType_Frm> pay([](TPayType_Frm *d) {
        auto *due = d->findChild<QLineEdit *>(QStringLiteral("edt_PayMoney"));
        auto *cash = d->findChild<QLineEdit *>(QStringLiteral("edt_Cash"));
        auto *stored = d->findChild<QLineEdit *>(QStringLiteral("edt_Card"));
        auto *ok = d->findChild<QPushButton *>(QStringLiteral("BtnOk"));
        // The dialog opens with the bill total as the amount due.
        QCOMPARE(due->text(), QStringLiteral("144.70"));
        QVERIFY(stored->isEnabled());
        QTest::keyClicks(cash, QStringLiteral("44.7"));
        // 44.7 cash alone does not cover 144.70, so OK stays disabled.
        QVERIFY(!ok->isEnabled());
        QTest::keyClicks(stored, QStringLiteral("100"));
        // 44.70 cash plus 100 stored value covers the due exactly, so the change field shows 0.00
        // and OK becomes enabled.
        QCOMPARE(d->findChild<QLineEdit *>(QStringLiteral("edt_RealMoney"))->text(),
                 QStringLiteral("144.70"));
        QCOMPARE(d->findChild<QLineEdit *>(QStringLiteral("edt_PayZero"))->text(),
                 QStringLiteral("0.00"));
        QVERIFY(ok->isEnabled());
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    s.click("BitBtn5");
    QVERIFY(pay.ran());
    // Success is reported through the prompter, not by a dialog the test would have to close.
    QCOMPARE(t.prompter.last(), QStringLiteral("收款结帐成功，请刷卡，操作下一位客户！"));

    // The screen is ready for the next customer.
    QVERIFY(s.label("Label16").isEmpty());
    QVERIFY(s.label("Label17").isEmpty());
    QCOMPARE(s.label("LabelMoneyAll"), QStringLiteral("0.00"));
    QCOMPARE(s.grid()->rowCount(), 0);
    // Polled, because the focus returns to the card field only after the payment dialog has
    // closed.
    QTRY_COMPARE(QApplication::focusWidget(), s.edit("UserCard"));

    // What the database holds now.
    QCOMPARE(MemberValue(t, "User_ChuZhi", card).toDouble(), 200.0);
    // 45 points before plus the 11 earned.
    QCOMPARE(MemberValue(t, "User_Num", card).toDouble(), 56.0);
    QCOMPARE(MemberValue(t, "User_MoneyAll", card).toDouble(), moneyBefore + 144.7);
    QCOMPARE(t.value(QStringLiteral("SELECT COUNT(*) FROM S_Sale")).toInt(), salesBefore + 1);
    QSqlQuery sale = t.db.exec(QStringLiteral(
        "SELECT SaleID, PriceAll, JiFenAll, FCashAll, FCardAll, StoreID, AdminID, SaleDate, "
        "UserID FROM S_Sale ORDER BY SaleID DESC LIMIT 1"));
    QVERIFY(sale.next());
    QCOMPARE(sale.value(1).toDouble(), 144.7);
    QCOMPARE(sale.value(2).toDouble(), 11.0);
    QCOMPARE(sale.value(3).toDouble(), 44.7);
    QCOMPARE(sale.value(4).toDouble(), 100.0);
    // StoreID 2 is the second shop picked before the items were added, not the default shop.
    QCOMPARE(sale.value(5).toInt(), 2);
    QCOMPARE(sale.value(6).toInt(), 1);
    // SaleDate comes from the test database's fixed clock, not the wall clock.
    QCOMPARE(sale.value(7).toString(), QStringLiteral("2024-03-05 09:07:02"));
    QCOMPARE(sale.value(8), MemberValue(t, "User_ID", card));
    QSqlQuery lines = t.db.exec(
        QStringLiteral("SELECT ProName, ProPrice, ProSalePrice, ProJiFen, ProShuliang, DaoGouID "
                       "FROM S_SaleDetail WHERE SaleID = ? ORDER BY SaleDetailID"),
        {sale.value(0)});
    QVERIFY(lines.next());
    QCOMPARE(lines.value(0).toString(), QStringLiteral("宫保鸡丁"));
    // The first line keeps its undiscounted sale price and 1 point a unit; DaoGouID 1 is the
    // default assistant.
    QCOMPARE(lines.value(2).toDouble(), 19.9);
    QCOMPARE(lines.value(3).toDouble(), 1.0);
    QCOMPARE(lines.value(4).toInt(), 3);
    QCOMPARE(lines.value(5).toInt(), 1);
    QVERIFY(lines.next());
    QCOMPARE(lines.value(0).toString(), QStringLiteral("水煮鱼"));
    QCOMPARE(lines.value(1).toDouble(), 100.0);
    // The second line stores list price 100, discounted 85 and 8 points.
    QCOMPARE(lines.value(2).toDouble(), 85.0);
    QCOMPARE(lines.value(3).toDouble(), 8.0);
    QCOMPARE(lines.value(4).toInt(), 1);
    QVERIFY(!lines.next());
    // Checkout removes the member's open lines, so nothing is left waiting.
    QCOMPARE(OpenLines(t, card), 0);
}

// Each row names a lookup list, its table and name column, the id column that S_Order and
// S_SaleDetail carry for it, and a demo name that gets a second row.
void TestSaleForm::rowOfASharedNameIsTheOnePicked_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("nameColumn");
    QTest::addColumn<QString>("lineColumn"); // the id column of S_Order and S_SaleDetail
    QTest::addColumn<QString>("name");       // the demo row given a twin
    QTest::newRow("shop assistant") << "ComboBox3"
                                    << "SL_DaoGou"
                                    << "DaoGouName"
                                    << "DaoGouID"
                                    << "张丽";
    QTest::newRow("shop") << "ComboBox4"
                          << "SL_Store"
                          << "StoreName"
                          << "StoreID"
                          << "二分店";
    QTest::newRow("brand") << "ComboBox1"
                           << "SL_Brand"
                           << "BrandName"
                           << "BrandID"
                           << "招牌菜";
    QTest::newRow("category") << "ComboBox2"
                              << "SL_ProSort"
                              << "ProSortName"
                              << "ProSortID"
                              << "热菜";
}

// Proves the lists book the id of the row picked, not the first row with the same text, for the
// assistant, shop, brand and category lists.
void TestSaleForm::rowOfASharedNameIsTheOnePicked()
{
    QFETCH(QString, list);
    QFETCH(QString, table);
    QFETCH(QString, nameColumn);
    QFETCH(QString, lineColumn);
    QFETCH(QString, name);
    TestDatabase t(TestDatabase::Content::Demo);
    t.loginAs();
    // A second row of the same name, entered after the first.
    const qint64 twin = t.db.insert(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(table, nameColumn), {name});

    TSaleForm form(t.ctx);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    Screen s(form);
    s.swipe(QStringLiteral("1001"));
    QComboBox *box = s.list(qPrintable(list));
    // The list holds each row's id as item data, so findData finds exactly the twin even though
    // two items share the text.
    const int picked = box->findData(twin);
    // Index 0 would be the list's first entry, so a twin found there would leave no room for an
    // earlier row of the same name.
    QVERIFY(picked > 0);
    QCOMPARE(box->itemText(picked), name);
    QVERIFY(box->findText(name) < picked); // the first row of the name comes first
    box->setCurrentIndex(picked);
    s.addItem(QStringLiteral("宫保鸡丁"), QStringLiteral("32"), QStringLiteral("1"),
              QStringLiteral("1"));
    // No refusal was shown, so the add went through.
    QVERIFY(t.prompter.messages.isEmpty());
    // Only one line is open at this point, so the unordered select reads that line.
    QCOMPARE(t.value(QStringLiteral("SELECT %1 FROM S_Order").arg(lineColumn)).toLongLong(), twin);

    WhenModal<TPayType_Frm> pay([](TPayType_Frm *d) {
        QTest::keyClicks(d->findChild<QLineEdit *>(QStringLiteral("edt_Cash")),
                         QStringLiteral("32"));
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("BtnOk")), Qt::LeftButton);
    });
    s.click("BitBtn5");
    QVERIFY(pay.ran());
    QCOMPARE(t.prompter.last(), QStringLiteral("收款结帐成功，请刷卡，操作下一位客户！"));
    // The sale (a shop) or its line (the others) is booked to the row picked.
    const QString booked = lineColumn == QLatin1String("StoreID")
                               ? QStringLiteral("SELECT StoreID FROM S_Sale ORDER BY SaleID DESC "
                                                "LIMIT 1")
                               : QStringLiteral("SELECT %1 FROM S_SaleDetail ORDER BY "
                                                "SaleDetailID DESC LIMIT 1")
                                     .arg(lineColumn);
    QCOMPARE(t.value(booked).toLongLong(), twin);
}

// Checks which password a closed password prompt hands back: whatever the slot last held, not the
// empty string.
void TestSaleForm::cardPasswordSlot()
{
    TestDatabase t(TestDatabase::Content::Demo);
    t.loginAs();
    t.session.settings.FEnabledCard = 1;
    TSaleForm form(t.ctx);
    form.show();
    Screen s(form);
    // Builds a handler for the next password prompt: with a value it types it and presses OK,
    // without one it presses close; reassigning prompt destroys the earlier handler before the
    // next swipe.
    const auto answer = [](std::optional<QString> typed) {
        return std::make_unique<WhenModal<TFrmCardPwd>>([typed](TFrmCardPwd *d) {
            if (typed) {
                TypeText(d->findChild<QLineEdit *>(QStringLiteral("edtCardPwd")), *typed);
                QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("btnOk")),
                                  Qt::LeftButton);
            } else {
                QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("btnClose")),
                                  Qt::LeftButton);
            }
        });
    };

    // 关闭 hands nothing back: the empty slot does not match 8888.
    auto prompt = answer(std::nullopt);
    s.swipe(QStringLiteral("1003"));
    QVERIFY(prompt->ran());
    // With an empty slot, closing the prompt for a card whose password is 8888 is refused and the
    // typed card stays in the field.
    QCOMPARE(t.prompter.last(), QStringLiteral("录入的卡密码不正确, 请重新录入!"));
    QVERIFY(s.label("Label16").isEmpty());
    QCOMPARE(s.edit("UserCard")->text(), QStringLiteral("1003"));

    // A member without a password is admitted by OK with nothing typed.
    prompt = answer(QString());
    s.swipe(QStringLiteral("1001"));
    QCOMPARE(s.label("Label16"), QStringLiteral("1001"));

    // The right password, then 关闭 for the same card: the slot still holds it.
    prompt = answer(QStringLiteral("8888"));
    s.swipe(QStringLiteral("1003"));
    QCOMPARE(s.label("Label16"), QStringLiteral("1003"));
    prompt = answer(std::nullopt);
    s.swipe(QStringLiteral("1003"));
    QVERIFY(prompt->ran());
    QCOMPARE(s.label("Label17"), QStringLiteral("张伟"));
    // Only the first refusal was ever shown, so the closed prompt for the same card was accepted.
    QCOMPARE(t.prompter.messages.size(), 1);

    // ... but not for another member with another password.
    prompt = answer(std::nullopt);
    s.swipe(QStringLiteral("1001"));
    QCOMPARE(t.prompter.last(), QStringLiteral("录入的卡密码不正确, 请重新录入!"));
    // The refused card leaves the member shown before in place.
    QCOMPARE(s.label("Label16"), QStringLiteral("1003"));

    // Showing the screen again empties the slot.
    form.close();
    // Closing and showing the form again clears the slot, so closing the prompt now admits the
    // card whose password is empty.
    form.show();
    prompt = answer(std::nullopt);
    s.swipe(QStringLiteral("1001"));
    QCOMPARE(s.label("Label16"), QStringLiteral("1001"));
}

// cardKept tells whether the typed card stays in the field after the refusal; only the blank input
// keeps it.
void TestSaleForm::cardRefusals_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("cardKept");
    QTest::newRow("empty") << "  "
                           << "卡号不能为空!" << true;
    QTest::newRow("unknown") << "4711"
                             << "没有找到该用户" << false;
    QTest::newRow("locked") << "1006"
                            << "该用户已被锁定!" << false;
    QTest::newRow("expired") << "1007"
                             << "该卡已过期!" << false;
}

// A member is shown first, so the test can prove a refused card does not replace that member.
void TestSaleForm::cardRefusals()
{
    QFETCH(QString, card);
    QFETCH(QString, message);
    QFETCH(bool, cardKept);
    TestDatabase t(TestDatabase::Content::Demo);
    TSaleForm form(t.ctx);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    Screen s(form);
    s.swipe(QStringLiteral("1001"));
    s.swipe(card);
    // Exactly one message, the one for this refusal, and none from the earlier accepted swipe.
    QCOMPARE(t.prompter.messages, QStringList{message});
    QCOMPARE(s.edit("UserCard")->text().isEmpty(), !cardKept);
    // Every refusal sends the focus back to the card field for a new attempt.
    QCOMPARE(QApplication::focusWidget(), s.edit("UserCard"));
    // The member shown before stays shown.
    QCOMPARE(s.label("Label16"), QStringLiteral("1001"));
}

// Return triggers whichever button is the default, so the same key first checks the card and then
// adds the item.
void TestSaleForm::enterRunsCardCheckThenAdd()
{
    TestDatabase t(TestDatabase::Content::Demo);
    t.loginAs();
    TSaleForm form(t.ctx);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    Screen s(form);
    QCOMPARE(QApplication::focusWidget(), s.edit("UserCard"));
    QVERIFY(s.button("BitBtn1")->isDefault());
    TypeText(s.edit("UserCard"), QStringLiteral("1002"));
    // Return in the card field runs the card check through the default button BitBtn1.
    QTest::keyClick(s.edit("UserCard"), Qt::Key_Return);
    QCOMPARE(s.label("Label17"), QStringLiteral("李秀英"));
    QVERIFY(s.button("BitBtn2")->isDefault());

    s.edit("EditProName")->setFocus();
    TypeText(s.edit("EditProName"), QStringLiteral("拍黄瓜"));
    TypeText(s.edit("EditProPrice"), QStringLiteral("12"));
    // The quantity keeps its default of 1, so Return in the price field adds one item at 12.
    QTest::keyClick(s.edit("EditProPrice"), Qt::Key_Return);
    QCOMPARE(s.grid()->rowCount(), 1);
    QCOMPARE(s.label("LabelMoneyAll"), QStringLiteral("12.00"));
    QVERIFY(t.prompter.messages.isEmpty());
}

// Without a shown member, adding an item is refused and nothing is stored in S_Order.
void TestSaleForm::addRefusedWithoutMember()
{
    TestDatabase t(TestDatabase::Content::Demo);
    TSaleForm form(t.ctx);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    Screen s(form);
    s.edit("EditProName")->setFocus();
    s.addItem(QStringLiteral("拍黄瓜"), QStringLiteral("12"), QStringLiteral("1"),
              QStringLiteral("1"));
    QCOMPARE(t.prompter.messages, QStringList{QStringLiteral("请先刷卡！")});
    QCOMPARE(QApplication::focusWidget(), s.edit("UserCard"));
    QCOMPARE(t.value(QStringLiteral("SELECT COUNT(*) FROM S_Order")).toInt(), 0);
    // Abandon and checkout do nothing without a member.
    s.click("BitBtn6");
    s.click("BitBtn5");
    // Abandon and checkout added no message of their own, so the prompter still holds only the add
    // refusal.
    QCOMPARE(t.prompter.messages.size(), 1);
}

// With these settings the points field is read-only and the discounted price is editable, and both
// are refilled from the price and discount.
void TestSaleForm::priceFillsDiscountAndPoints()
{
    TestDatabase t(TestDatabase::Content::Demo);
    t.session.settings.FFloatNum = -2;
    t.session.settings.JifenSeting = 10;
    t.session.settings.JifenModiYesOrNo = 0;
    t.session.settings.JinEModiYesOrNo = 1;
    TSaleForm form(t.ctx);
    form.show();
    Screen s(form);
    QVERIFY(s.edit("EditProJIfen")->isReadOnly());
    QVERIFY(!s.edit("EditProSalePrice")->isReadOnly());

    s.list("ComboBox5")->setCurrentText(QStringLiteral("0.9"));
    // Characters that cannot belong to a number are dropped as typed: the letter and the second
    // dot go, leaving 19.99.
    TypeText(s.edit("EditProPrice"), QStringLiteral("1x9.9.9"));
    QCOMPARE(s.edit("EditProPrice")->text(), QStringLiteral("19.99"));
    s.type("EditProPrice", QStringLiteral("19.9"));
    // 19.9 × 0.9 = 17.91; with JifenSeting 10 this earns 1 point, so 1.791 is not rounded up.
    QCOMPARE(s.edit("EditProSalePrice")->text(), QStringLiteral("17.91"));
    QCOMPARE(s.edit("EditProJIfen")->text(), QStringLiteral("1"));
    // Choosing another discount refills both.
    s.list("ComboBox5")->setCurrentText(QStringLiteral("0.5"));
    s.list("ComboBox5")->setCurrentText(QStringLiteral("1"));
    QCOMPARE(s.edit("EditProSalePrice")->text(), QStringLiteral("19.9"));
    // The operator may overwrite the discounted price; the points follow it.
    s.type("EditProSalePrice", QStringLiteral("250"));
    // 250 with JifenSeting 10 gives 25 points, recomputed from the overwritten price.
    QCOMPARE(s.edit("EditProJIfen")->text(), QStringLiteral("25"));
    QVERIFY(t.prompter.messages.isEmpty());
    // A non-numeric discounted price is refused with a message instead of being filtered like the
    // price field.
    s.type("EditProSalePrice", QStringLiteral("8a"));
    QCOMPARE(t.prompter.last(), QStringLiteral("打折价只能为数字!"));
}

// Open lines belong to a member, so each card shows only its own bill and the others wait in
// S_Order.
void TestSaleForm::anotherCardShowsItsOwnBill()
{
    TestDatabase t(TestDatabase::Content::Demo);
    t.loginAs();
    TSaleForm form(t.ctx);
    form.show();
    Screen s(form);
    s.swipe(QStringLiteral("1001"));
    s.addItem(QStringLiteral("宫保鸡丁"), QStringLiteral("32"), QStringLiteral("1"),
              QStringLiteral("1"));
    QCOMPARE(s.label("LabelMoneyAll"), QStringLiteral("32.00"));

    // The next card replaces the member and the bill shown; the first
    // member's line waits for that member's next visit.
    s.swipe(QStringLiteral("1002"));
    QCOMPARE(s.grid()->rowCount(), 0);
    QCOMPARE(s.label("LabelMoneyAll"), QStringLiteral("0.00"));
    s.click("BitBtn5");
    // 1002 has no open lines, so checkout does nothing and shows no message.
    QVERIFY(t.prompter.messages.isEmpty()); // nothing to pay for 1002
    QCOMPARE(OpenLines(t, QStringLiteral("1001")), 1);

    s.swipe(QStringLiteral("1001"));
    QCOMPARE(s.grid()->rowCount(), 1);
    QCOMPARE(s.label("LabelMoneyAll"), QStringLiteral("32.00"));
}

// Deleting one line, abandoning the bill and closing the screen each remove only the lines they
// should.
void TestSaleForm::deleteAbandonAndClose()
{
    TestDatabase t(TestDatabase::Content::Demo);
    t.loginAs();
    TSaleForm form(t.ctx);
    form.show();
    Screen s(form);
    s.swipe(QStringLiteral("1001"));
    s.addItem(QStringLiteral("甲"), QStringLiteral("10"), QStringLiteral("1"), QStringLiteral("1"));
    s.addItem(QStringLiteral("乙"), QStringLiteral("20"), QStringLiteral("1"), QStringLiteral("2"));
    s.addItem(QStringLiteral("丙"), QStringLiteral("30"), QStringLiteral("1"), QStringLiteral("1"));
    // 10 + 20 × 2 + 30 = 80.
    QCOMPARE(s.label("LabelMoneyAll"), QStringLiteral("80.00"));

    s.grid()->selectRow(1);
    s.click("BitBtn3");
    QCOMPARE(s.grid()->rowCount(), 2);
    // The selected middle line (40) is removed: 80 − 40 = 40, and the third line moves up to row
    // 1.
    QCOMPARE(s.label("LabelMoneyAll"), QStringLiteral("40.00"));
    QCOMPARE(s.grid()->value(1, QStringLiteral("产品")).toString(), QStringLiteral("丙"));

    s.click("BitBtn6");
    QCOMPARE(OpenLines(t, QStringLiteral("1001")), 0);
    QVERIFY(s.label("Label16").isEmpty());
    // After abandon the total label reads 0, without the two decimals it shows elsewhere.
    QCOMPARE(s.label("LabelMoneyAll"), QStringLiteral("0"));

    // Closing the screen abandons the bill of the member shown; another
    // member's lines stay.
    s.swipe(QStringLiteral("1002"));
    s.addItem(QStringLiteral("丁"), QStringLiteral("10"), QStringLiteral("1"), QStringLiteral("1"));
    s.swipe(QStringLiteral("1005"));
    s.addItem(QStringLiteral("戊"), QStringLiteral("10"), QStringLiteral("1"), QStringLiteral("1"));
    QTest::keyClick(&form, Qt::Key_Escape); // Esc does not close: the bill would be lost
    QVERIFY(form.isVisible());
    s.click("BitBtn7");
    QVERIFY(!form.isVisible());
    // Closing abandons the bill of the member shown last (1005) only; the lines added for 1002
    // before the swipe stay open.
    QCOMPARE(OpenLines(t, QStringLiteral("1005")), 0);
    QCOMPARE(OpenLines(t, QStringLiteral("1002")), 1);
}

// The history request goes out as a signal carrying the shown member's card; with no member shown
// no signal is sent.
void TestSaleForm::historyRequest()
{
    TestDatabase t(TestDatabase::Content::Demo);
    TSaleForm form(t.ctx);
    form.show();
    Screen s(form);
    QSignalSpy spy(&form, &TSaleScreen::consumptionHistoryRequested);
    s.click("BtnView");
    QCOMPARE(spy.count(), 0);
    s.swipe(QStringLiteral("1008"));
    s.click("BtnView");
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("1008"));
}

MEMBERPOS_TEST_MAIN(TestSaleForm)
#include "tst_TSaleForm.moc"
