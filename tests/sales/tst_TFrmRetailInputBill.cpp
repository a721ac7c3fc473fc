/*
 * Tests for the two retail sale screens, which drive each screen only through its named controls
 * the way an operator would, by focus, typed keys, Enter and mouse clicks. Each test starts from a
 * fresh database holding the RetailFixture shop and a host database file, then opens one screen
 * with open(). When a test clicks btnPayMoney, it first sets up a WhenModal that works the payment
 * dialog while exec() blocks, and checks ran() once the click returns. Results are read back from
 * labels, the focused widget, the prompter's messages and database rows or snapshots. The
 * snapshots also prove that refusals and cancels write nothing.
 */
#include "members/MemberPanelWidget.h"
#include "sales/ModalDriver.h"
#include "sales/RetailCheckout.h"
#include "sales/RetailFixture.h"
#include "sales/TPayType_Frm.h"
#include "sales/TRetailScreen.h"
#include "support/GuiInput.h"
#include "support/TestRunner.h"
#include "widgets/DataGridWidget.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

// The two retail sale screens (sale modes "2" and "3") driven through
// their controls, on the shop of RetailFixture.h (5 March 2024): member
// 8001 with 60 stored, inventory barcodes 690001 (衬衫 128.5) and 690003
// (领带 40), host products 6930000000011 (红茶 3.5, category 饮料) and
// 6930000000073 (蛋糕 12.5).
class TestTFrmRetailInputBill : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test: the host database file goes into the temporary folder, and its path
    // is set in the session before any screen is opened.
    void init();
    // Destroys the screen first, then the database it uses, and the folder holding the host file
    // last.
    void cleanup();
    // One row per sale mode, with the window title and the maximum length of the card box that
    // mode sets.
    void opensAfresh_data();
    void opensAfresh();
    void memberSaleFromTheKeyboard();
    void walkInSaleOfHostProducts();
    void refusals_data();
    void refusals();
    void removingALineTakesOffWhatAddingAdded();
    void failedCardLookupKeepsTheBillShown();
    void discountPriceTakesOnlyAmountKeys();
    void cancelledPaymentKeepsTheBill();

private:
    // The static_cast gives both branches of the conditional the common type TRetailScreen*;
    // resetting deletes any screen opened before.
    void open(RetailMode mode)
    {
        form.reset(mode == RetailMode::Host
                       ? static_cast<TRetailScreen *>(new TFrmThirdModel(t->ctx))
                       : new TFrmRetailInputBill(t->ctx));
        form->show();
        form->activateWindow();
        // The focus checks that follow need the screen to be the active window, since before that
        // no control inside it holds focus.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    // Looks a control up by its object name and type within the open screen.
    template <typename W> W *find(const char *name) { return FindControl<W>(form.get(), name); }
    QLineEdit *box(const char *name) { return find<QLineEdit>(name); }
    QString label(const char *name) { return find<QLabel>(name)->text(); }
    // Replaces a box's text by key presses, as a scanner would, so that the screen's key and Enter
    // handling runs: select all and Backspace clear it, then the text is typed and ended with
    // Return.
    void enter(const char *name, const QString &text)
    {
        box(name)->setFocus();
        box(name)->selectAll();
        QTest::keyClick(box(name), Qt::Key_Backspace);
        TypeText(box(name), text);
        QTest::keyClick(box(name), Qt::Key_Return);
    }
    // Enter on the focused control, as the operator presses it.
    void pressEnter() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }
    // Reads the first column of the query's result as a whole number.
    int count(const QString &sql) { return t->value(sql).toInt(); }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TestDatabase> t;
    RetailFixture::Shop shop;
    // Owns whichever of the two screen classes open() made, through their common base.
    std::unique_ptr<TRetailScreen> form;
};

void TestTFrmRetailInputBill::init()
{
    dir = std::make_unique<QTemporaryDir>();
    t = std::make_unique<TestDatabase>();
    shop = RetailFixture::MakeShop(*t);
    t->session.settings.HostDbPath = RetailFixture::MakeHostDatabase(dir->path());
}

void TestTFrmRetailInputBill::cleanup()
{
    form.reset();
    t.reset();
    dir.reset();
}

void TestTFrmRetailInputBill::opensAfresh_data()
{
    QTest::addColumn<RetailMode>("mode");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("cardLength");
    QTest::newRow("零售录单") << RetailMode::Inventory << "零售录单" << 9;
    QTest::newRow("销售") << RetailMode::Host << "销售" << 20;
}

void TestTFrmRetailInputBill::opensAfresh()
{
    QFETCH(RetailMode, mode);
    QFETCH(QString, title);
    QFETCH(int, cardLength);
    open(mode);
    QCOMPARE(form->windowTitle(), title);
    // 5 March 2024, no order row yet.
    QCOMPARE(label("lbl_BillNo"), QStringLiteral("2024351"));
    QCOMPARE(label("lbl_BillDate"), QStringLiteral("2024-03-05"));
    QVERIFY(find<QRadioButton>("RB_CardNo")->isChecked());
    QCOMPARE(QApplication::focusWidget(), box("edt_CardNo"));
    QCOMPARE(box("edt_CardNo")->maxLength(), cardLength);
    QCOMPARE(label("lbl_TotalPrice"), QStringLiteral("0.00"));
    QCOMPARE(label("lbl_TotalNum"), QStringLiteral("0"));
    // Index 0 of the 19 discount factors is "1"; index 2 is 0.90, as the member sale below shows.
    QCOMPARE(find<QComboBox>("cb_DisCount")->count(), 19);
    QCOMPARE(find<QComboBox>("cb_DisCount")->currentText(), QStringLiteral("1"));
    QVERIFY(find<QComboBox>("cb_Store")->count() > 0);
    // The bill grid is built with 11 column titles.
    QCOMPARE(find<DataGridWidget>("DBGrid1")->titles().size(), 11);
    // Opening a screen must not raise any prompt.
    QVERIFY(t->prompter.messages.isEmpty());
}

void TestTFrmRetailInputBill::memberSaleFromTheKeyboard()
{
    open(RetailMode::Inventory);
    // The card scanned + Enter, a barcode scanned + Enter, Enter adds it.
    enter("edt_CardNo", QStringLiteral("8001"));
    QCOMPARE(label("lbl_Name"), QStringLiteral("王建国"));
    QCOMPARE(QApplication::focusWidget(), box("edt_ProdTiao"));
    enter("edt_ProdTiao", QStringLiteral("690001"));
    QCOMPARE(box("edt_ProdName")->text(), QStringLiteral("衬衫"));
    QCOMPARE(box("edt_DisCountPrice")->text(), QStringLiteral("128.5"));
    // After a barcode is found, focus moves to the 加入 button, so the next Enter adds the line.
    QCOMPARE(QApplication::focusWidget(), find<QPushButton>("btnJoinIn"));
    pressEnter();
    QCOMPARE(QApplication::focusWidget(), box("edt_ProdTiao"));
    // The second product at 0.90, two pieces.
    enter("edt_ProdTiao", QStringLiteral("690003"));
    // Choosing the factor 0.90 reprices the tie: 40 × 0.90 = 36.
    find<QComboBox>("cb_DisCount")->setCurrentIndex(2);
    QCOMPARE(box("edt_DisCountPrice")->text(), QStringLiteral("36"));
    enter("edt_Num", QStringLiteral("2"));
    // 128.5 for the shirt plus 2 × 36 for the ties gives 200.50, and 1 + 2 gives 3 pieces.
    QCOMPARE(label("lbl_TotalPrice"), QStringLiteral("200.50"));
    QCOMPARE(label("lbl_TotalNum"), QStringLiteral("3"));
    QCOMPARE(find<DataGridWidget>("DBGrid1")->rowCount(), 2);
    // Taken before paying, because a successful checkout opens a new bill with another number.
    const QString billNo = form->billNo();

    // 收款结账: 50 from the card, the rest in cash; a double Enter on 确定
    // books once.
    WhenModal<TPayType_Frm> pay([](TPayType_Frm *d) {
        // Runs from WhenModal's timer while the dialog's exec() is blocking the click below.
        QCOMPARE(d->objectName(), QStringLiteral("TFrmPayType"));
        QCOMPARE(d->windowTitle(), QStringLiteral("零售付款"));
        QTest::keyClicks(d->edt_Card, QStringLiteral("50"));
        QTest::keyClick(d->edt_Card, Qt::Key_Tab);
        d->edt_Cash->setFocus();
        QTest::keyClicks(d->edt_Cash, QStringLiteral("200"));
        // Return in the cash box moves focus on to 确定.
        QTest::keyClick(d->edt_Cash, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), d->BtnOk);
        // The second Return is pressed only if the dialog is still open; the single S_Sale row
        // counted below shows that the booking happened once.
        QTest::keyClick(d->BtnOk, Qt::Key_Return);
        if (d->isVisible())
            QTest::keyClick(d->BtnOk, Qt::Key_Return);
    });
    // mouseClick returns only after the dialog's exec() has ended, so ran() is checked afterwards.
    QTest::mouseClick(find<QPushButton>("btnPayMoney"), Qt::LeftButton);
    QVERIFY(pay.ran());
    QCOMPARE(t->prompter.last(), RetailCheckout::SuccessMessage());
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM S_Sale")), 1);
    // printf('%g') drops trailing zeros so that a card amount of 50.0 reads "50"; FBillNo carries
    // the prefix 零售 in front of the bill number.
    QCOMPARE(
        t->value(QStringLiteral("SELECT FBillNo || '|' || UserID || '|' || printf('%g', FCardAll) "
                                "|| '|' || NumAll FROM S_Sale"))
            .toString(),
        QStringLiteral("零售%1|%2|50|3").arg(billNo).arg(shop.member));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM S_SaleDetail")), 2);
    // 60 stored minus 50 paid by card leaves 10.
    QCOMPARE(t->value(QStringLiteral("SELECT User_ChuZhi FROM User_Info WHERE User_ID = ?"),
                      {shop.member})
                 .toDouble(),
             10.0);
    // The stock of the shirt's barcode went down by one.
    QCOMPARE(t->value(QStringLiteral("SELECT Pro_TiaoAllCunNum FROM Pro_Tiao WHERE Pro_TiaoID = ?"),
                      {shop.shirt})
                 .toInt(),
             9);
    // A new bill for the next customer.
    QVERIFY(form->billNo() != billNo);
    // The label follows the new number, and the grid, the totals and the member are cleared.
    QCOMPARE(label("lbl_BillNo"), form->billNo());
    QCOMPARE(find<DataGridWidget>("DBGrid1")->rowCount(), 0);
    QCOMPARE(label("lbl_TotalPrice"), QStringLiteral("0.00"));
    QVERIFY(!form->member());
    // Polls, because focus may reach the card box only after pending events have run.
    QTRY_COMPARE(QApplication::focusWidget(), box("edt_CardNo"));
}

void TestTFrmRetailInputBill::walkInSaleOfHostProducts()
{
    open(RetailMode::Host);
    const QString firstBill = form->billNo();
    // Switching to a walk-in customer disables the card box, hides BtnView and moves focus to the
    // barcode box.
    QTest::mouseClick(find<QRadioButton>("RB_ClientRetail"), Qt::LeftButton);
    // A walk-in customer: a number of its own and a new bill.
    QCOMPARE(label("lbl_RetailNo"), QStringLiteral("XX2024351"));
    QVERIFY(!box("edt_CardNo")->isEnabled());
    QVERIFY(!find<QPushButton>("BtnView")->isVisible());
    QCOMPARE(QApplication::focusWidget(), box("edt_ProdTiao"));
    QCOMPARE(form->billNo(), firstBill); // no order row yet: the same number
    enter("edt_ProdTiao", QStringLiteral("6930000000011"));
    QCOMPARE(box("edt_ProdName")->text(), QStringLiteral("红茶"));
    // The host category's name '饮料 ' is shown without its trailing space.
    QCOMPARE(box("edt_Brand")->text(), QStringLiteral("饮料"));
    pressEnter();
    QCOMPARE(label("lbl_TotalPrice"), QStringLiteral("3.50"));
    // FTiaoID is the host TypeID 1, and BrandID is category 12, taken from the item's Category of
    // -12.
    QCOMPARE(t->value(QStringLiteral("SELECT FTiaoID || '/' || BrandID || '/' || ProSortID FROM "
                                     "S_Order"))
                 .toString(),
             QStringLiteral("1/12/1"));

    // Members and stock as they are before the sale.
    const QStringList untouched = {QStringLiteral("SELECT * FROM User_Info ORDER BY User_ID"),
                                   QStringLiteral("SELECT * FROM Pro_Tiao ORDER BY Pro_TiaoID"),
                                   QStringLiteral("SELECT * FROM Pro_Huo ORDER BY Pro_HuoID")};
    // Rows the host-mode checkout must leave as they are, compared after the sale.
    const QStringList before = FaultInjection::Snapshot(t->db, untouched);
    WhenModal<TPayType_Frm> pay([](TPayType_Frm *d) {
        QCOMPARE(d->objectName(), QStringLiteral("TFrmThirdModelPayType"));
        // No stored value for a walk-in customer.
        QVERIFY(!d->edt_Card->isEnabled());
        // 5 is handed over against 3.50 due.
        QTest::keyClicks(d->edt_Cash, QStringLiteral("5"));
        QTest::keyClick(d->edt_Cash, Qt::Key_Return);
        QTest::keyClick(d->BtnOk, Qt::Key_Return);
    });
    QTest::mouseClick(find<QPushButton>("btnPayMoney"), Qt::LeftButton);
    QVERIFY(pay.ran());
    QCOMPARE(t->prompter.last(), RetailCheckout::SuccessMessage());
    // The cash booked is what was due, not what was handed over.
    QCOMPARE(t->value(QStringLiteral("SELECT UserID || '|' || printf('%g', FCashAll) FROM S_Sale"))
                 .toString(),
             QStringLiteral("0|3.5"));
    // No member was touched, no stock moved in this mode.
    QCOMPARE(FaultInjection::Snapshot(t->db, untouched), before);
    // After the checkout the customer choice returns to the member card.
    QVERIFY(find<QRadioButton>("RB_CardNo")->isChecked());
}

void TestTFrmRetailInputBill::refusals_data()
{
    QTest::addColumn<RetailMode>("mode");
    QTest::addColumn<QString>("card");     // loaded first; empty: nobody
    QTest::addColumn<QString>("barcode");  // scanned
    QTest::addColumn<QString>("quantity"); // then 加入 with this quantity; empty: no 加入
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("no customer") << RetailMode::Inventory << ""
                                 << "690001"
                                 << ""
                                 << "请先录入会员卡信息!"
                                 << "edt_ProdTiao";
    // A card of one space counts as no card at all.
    QTest::newRow("empty card") << RetailMode::Inventory << " "
                                << ""
                                << ""
                                << "会员卡卡号不能为空,请先输入会员卡号!"
                                << "edt_CardNo";
    QTest::newRow("locked card") << RetailMode::Inventory << "8002"
                                 << ""
                                 << ""
                                 << "该用户已被锁定!"
                                 << "edt_CardNo";
    // The host screen words the lock refusal in its own way.
    QTest::newRow("locked card, host mode") << RetailMode::Host << "8002"
                                            << ""
                                            << ""
                                            << "该卡已被锁定!"
                                            << "edt_CardNo";
    // The quote here, and the % in the next row, must not match any barcode; both get the
    // not-found refusal.
    QTest::newRow("unknown barcode") << RetailMode::Inventory << "8001"
                                     << "123'"
                                     << ""
                                     << "录入的产品条码不正确, 请验证录入的产品条码是否正确!"
                                     << "edt_ProdTiao";
    QTest::newRow("unknown host barcode") << RetailMode::Host << "8001"
                                          << "%"
                                          << ""
                                          << "根据录入的产品条码,没有找到对应的产品!"
                                          << "edt_ProdTiao";
    QTest::newRow("quantity of letters") << RetailMode::Inventory << "8001"
                                         << "690001"
                                         << "abc"
                                         << "数量必须是大于0的整数!"
                                         << "edt_Num";
    QTest::newRow("quantity 0") << RetailMode::Inventory << "8001"
                                << "690001"
                                << "0"
                                << "数量必须是大于0的整数!"
                                << "edt_Num";
    QTest::newRow("quantity 1.5") << RetailMode::Host << "8001"
                                  << "6930000000073"
                                  << "1.5"
                                  << "数量必须是大于0的整数!"
                                  << "edt_Num";
}

// Loads the card, scans the barcode and, for the quantity rows, presses 加入. Then it checks the
// last prompt, where focus was put, and that no watched table changed.
void TestTFrmRetailInputBill::refusals()
{
    QFETCH(RetailMode, mode);
    QFETCH(QString, card);
    QFETCH(QString, barcode);
    QFETCH(QString, quantity);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    open(mode);
    const QStringList before = RetailFixture::Take(*t);
    if (!card.isEmpty())
        enter("edt_CardNo", card);
    if (!barcode.isEmpty())
        enter("edt_ProdTiao", barcode);
    if (!quantity.isEmpty()) {
        // No prompt may have appeared yet, so the one compared below comes from 加入 itself.
        QVERIFY(t->prompter.messages.isEmpty());
        // setText writes the quantity without key presses, so letters and "1.5" reach the box as
        // they are.
        box("edt_Num")->setText(quantity);
        QTest::mouseClick(find<QPushButton>("btnJoinIn"), Qt::LeftButton);
    }
    QCOMPARE(t->prompter.last(), message);
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    // A refusal writes nothing to any table of the snapshot.
    QCOMPARE(RetailFixture::Take(*t), before);
}

void TestTFrmRetailInputBill::removingALineTakesOffWhatAddingAdded()
{
    open(RetailMode::Inventory);
    enter("edt_CardNo", QStringLiteral("8001"));
    enter("edt_ProdTiao", QStringLiteral("690003"));
    // 3 × 12.5 = 37.5, plus the shirt's 128.5, gives 166.00 over 4 pieces.
    box("edt_DisCountPrice")->setText(QStringLiteral("12.5"));
    box("edt_Num")->setText(QStringLiteral("3"));
    QTest::mouseClick(find<QPushButton>("btnJoinIn"), Qt::LeftButton);
    enter("edt_ProdTiao", QStringLiteral("690001"));
    pressEnter();
    QCOMPARE(label("lbl_TotalPrice"), QStringLiteral("166.00"));
    QCOMPARE(label("lbl_TotalNum"), QStringLiteral("4"));
    // The line of 3 at 12.5 goes: exactly 37.5 and 3 pieces come off.
    auto *grid = find<DataGridWidget>("DBGrid1");
    // Row 0 holds the tie line, which was added first.
    grid->selectRow(0);
    QTest::mouseClick(find<QPushButton>("btnDeletItem"), Qt::LeftButton);
    // 166 − 37.5 = 128.5, and 4 − 3 leaves 1 piece.
    QCOMPARE(label("lbl_TotalPrice"), QStringLiteral("128.50"));
    QCOMPARE(label("lbl_TotalNum"), QStringLiteral("1"));
    QCOMPARE(grid->rowCount(), 1);
}

void TestTFrmRetailInputBill::failedCardLookupKeepsTheBillShown()
{
    open(RetailMode::Inventory);
    enter("edt_CardNo", QStringLiteral("8001"));
    enter("edt_ProdTiao", QStringLiteral("690001"));
    pressEnter();
    // Another card, mistyped: the customer is gone, the bill's line stays
    // on screen, so what the checkout books is what the operator sees.
    enter("edt_CardNo", QStringLiteral("9999"));
    // A card that is not found clears the customer but leaves the bill's line and totals on
    // screen.
    QCOMPARE(t->prompter.last(), QStringLiteral("录入的卡号不正确,请核对录入的卡号是否正确!"));
    QVERIFY(!form->member());
    QCOMPARE(find<DataGridWidget>("DBGrid1")->rowCount(), 1);
    QCOMPARE(label("lbl_TotalPrice"), QStringLiteral("128.50"));
}

void TestTFrmRetailInputBill::discountPriceTakesOnlyAmountKeys()
{
    open(RetailMode::Inventory);
    enter("edt_CardNo", QStringLiteral("8001"));
    enter("edt_ProdTiao", QStringLiteral("690001"));
    QLineEdit *price = box("edt_DisCountPrice");
    price->setFocus();
    price->selectAll();
    QTest::keyClick(price, Qt::Key_Backspace);
    // Only digits and the first point get through: a, -, the second point and x are dropped, so
    // the box holds 12.55.
    TypeText(price, QStringLiteral("1a2.-5.5x"));
    QCOMPARE(price->text(), QStringLiteral("12.55"));
    // 12.55 is below 100: no points (JiFenSeting x 0 / 100).
    QCOMPARE(box("edt_JiFen")->text(), QStringLiteral("0"));
}

void TestTFrmRetailInputBill::cancelledPaymentKeepsTheBill()
{
    open(RetailMode::Inventory);
    enter("edt_CardNo", QStringLiteral("8001"));
    enter("edt_ProdTiao", QStringLiteral("690001"));
    pressEnter();
    const QString billNo = form->billNo();
    const QStringList before = RetailFixture::Take(*t);
    // Cancelling the payment dialog must book nothing and keep the bill, its number, the member
    // and its line.
    WhenModal<TPayType_Frm> cancel(
        [](TPayType_Frm *d) { QTest::mouseClick(d->btnCancel, Qt::LeftButton); });
    QTest::mouseClick(find<QPushButton>("btnPayMoney"), Qt::LeftButton);
    QVERIFY(cancel.ran());
    QCOMPARE(RetailFixture::Take(*t), before);
    QCOMPARE(form->billNo(), billNo);
    QCOMPARE(form->member()->card, QStringLiteral("8001"));
    QCOMPARE(find<DataGridWidget>("DBGrid1")->rowCount(), 1);
}

// The test class is declared in this .cpp file with Q_OBJECT, so the moc output is included right
// after.
MEMBERPOS_TEST_MAIN(TestTFrmRetailInputBill)
#include "tst_TFrmRetailInputBill.moc"
