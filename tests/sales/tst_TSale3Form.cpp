/*
 * Drives the scan-mode sale screen on the demo database, which ScanShop switches to sale mode "1".
 * A SaleScreenDriver wrapper swipes member cards, types into fields, clicks buttons and reads
 * labels. Modal dialogs, the product search and the payment dialog, are driven through WhenModal
 * callbacks that run while those dialogs are open. The tests follow a bill from the card swipe
 * through scanned or searched products to payment, and check the prompter, the focus and the rows
 * in S_Order, S_Sale and S_SaleDetail. The last test checks that the main window opens this screen
 * or the standard screen depending on the sale mode in the session settings.
 */
#include "app/TMain.h"
#include "products/TFrmGoodsQuery.h"
#include "sales/ModalDriver.h"
#include "sales/SaleScreenDriver.h"
#include "sales/TPayType_Frm.h"
#include "sales/TSale3Form.h"
#include "sales/TSaleForm.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"
#include "widgets/DataGridWidget.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

// The scan-mode sale screen driven through its controls on the demo
// database in sale mode "1", and the main window's choice of screen.
class TestSale3Form : public QObject
{
    Q_OBJECT
private slots:
    void sellScannedAndPickedItems();
    void scanRefusals();
    void productKeepsItsOwnRows_data();
    void productKeepsItsOwnRows();
    void shopListFollowsOperatorShop_data();
    void shopListFollowsOperatorShop();
    void noShopClosesOnCardCheck();
    void mainWindowOpensScreenBySaleMode();
};

namespace
{

// Keeps the form alongside the driver, for checks that need the screen itself rather than its
// controls.
struct Screen : SaleScreenDriver {
    explicit Screen(TSale3Form &f) : SaleScreenDriver(f, "BtnOk"), form(f) {}
    TSale3Form &form;
};

// The test database of the current test, in sale mode "1".
std::unique_ptr<TestDatabase> ScanShop()
{
    auto t = std::make_unique<TestDatabase>(TestDatabase::Content::Demo);
    t->loginAs();
    // Sets the mode both in the DataSeting table and in the session settings, so the screen sees
    // "1" from either one; mainWindowOpensScreenBySaleMode later changes only the session value,
    // and the main window follows that value.
    t->db.exec(QStringLiteral("UPDATE DataSeting SET SaoMaYes = '1'"));
    t->session.settings.SaoMaYes = QStringLiteral("1");
    return t;
}

} // namespace

void TestSale3Form::sellScannedAndPickedItems()
{
    auto shop = ScanShop();
    TestDatabase &t = *shop;
    const QString card = QStringLiteral("1001"); // 王建国: 500 stored, 120 points
    const double moneyBefore = MemberValue(t, "User_MoneyAll", card).toDouble();

    TSale3Form form(t.ctx);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    Screen s(form);
    QVERIFY(s.get<QLabel>("Label2022"));
    QVERIFY(s.edit("EditProPrice")->isReadOnly());
    QVERIFY(s.edit("Edit2")->isReadOnly());

    s.swipe(card);
    // The swipe fills the member's name, puts the focus in the code field and makes the scan
    // button the default, so the scanner's Enter runs the lookup.
    QCOMPARE(s.label("Label17"), QStringLiteral("王建国"));
    QCOMPARE(QApplication::focusWidget(), s.edit("Edit1"));
    QVERIFY(s.button("BtnScanCode")->isDefault());

    // A scanner types the code and Enter.
    TypeText(s.edit("Edit1"), QStringLiteral("6901000000011"));
    QTest::keyClick(s.edit("Edit1"), Qt::Key_Return);
    // The lookup fills the category, brand, name, price, sale price and points from the product
    // with that code, then empties the code field for the next scan.
    QCOMPARE(s.text("Edit2"), QStringLiteral("热菜"));
    QCOMPARE(s.text("edtMark"), QStringLiteral("招牌菜"));
    QCOMPARE(s.text("EditProName"), QStringLiteral("宫保鸡丁"));
    QCOMPARE(s.text("EditProPrice"), QStringLiteral("32"));
    QCOMPARE(s.text("EditProSalePrice"), QStringLiteral("32"));
    QCOMPARE(s.text("EditProJIfen"), QStringLiteral("3"));
    QVERIFY(s.text("Edit1").isEmpty());
    // The focus moves to the add button, so the next Enter adds the line.
    QCOMPARE(QApplication::focusWidget(), s.button("BtnJoinBuy"));
    s.type("EditProShuliang", QStringLiteral("2"));
    s.click("BtnJoinBuy");
    QCOMPARE(s.grid()->rowCount(), 1);
    // Two at 32 make 64.00; after the add, the product fields clear and the quantity resets to 1.
    QCOMPARE(s.label("LabelMoneyAll"), QStringLiteral("64.00"));
    QVERIFY(s.text("Edit2").isEmpty());
    QVERIFY(s.text("EditProName").isEmpty());
    QCOMPARE(s.text("EditProShuliang"), QStringLiteral("1"));

    // 手工: picked by name in the product search, at a discount.
    s.get<QComboBox>("ComboBox5")->setCurrentText(QStringLiteral("0.9"));
    WhenModal<TFrmGoodsQuery> search([](TFrmGoodsQuery *d) {
        TypeText(d->findChild<QLineEdit *>(QStringLiteral("edt_ProCard")), QStringLiteral("小笼"));
        auto *grid = d->findChild<DataGridWidget *>(QStringLiteral("DBGrid1"));
        QCOMPARE(grid->rowCount(), 1);
        grid->selectRow(0);
        const QRect cell = grid->visualRect(grid->model()->index(0, 1));
        // The single click selects the cell and the double click picks the row, which closes the
        // search and fills the screen's product fields.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    });
    s.click("btnQueryHand");
    QVERIFY(search.ran());
    QCOMPARE(s.text("EditProName"), QStringLiteral("小笼包"));
    QCOMPARE(s.text("Edit2"), QStringLiteral("主食"));
    QCOMPARE(s.text("EditProPrice"), QStringLiteral("16"));
    QCOMPARE(s.text("EditProSalePrice"), QStringLiteral("14.4"));
    QCOMPARE(s.text("EditProJIfen"), QStringLiteral("1"));
    s.click("BtnJoinBuy");
    QCOMPARE(s.grid()->rowCount(), 2);
    // 64 + 14.4 = 78.40, and the points are 3 × 2 + 1 = 7.
    QCOMPARE(s.label("LabelMoneyAll"), QStringLiteral("78.40"));
    QCOMPARE(s.label("JifenAll"), QStringLiteral("7.00"));

    // The whole bill from the stored value.
    WhenModal<TPayType_Frm> pay([](TPayType_Frm *d) {
        auto *stored = d->findChild<QLineEdit *>(QStringLiteral("edt_Card"));
        auto *ok = d->findChild<QPushButton *>(QStringLiteral("BtnOk"));
        QTRY_VERIFY(d->isActiveWindow());
        // 78.4 equals the due, which moves the focus to 确定, so Return on it pays the whole bill
        // from the stored value.
        QTest::keyClicks(stored, QStringLiteral("78.4"));
        QVERIFY(ok->isEnabled());
        QCOMPARE(QApplication::focusWidget(), ok);
        QTest::keyClick(ok, Qt::Key_Return);
    });
    s.click("BtnPayMoney");
    QVERIFY(pay.ran());
    QCOMPARE(t.prompter.last(), QStringLiteral("收款结帐成功，请刷卡，操作下一位客户！"));
    // After payment, the member name label and the grid are emptied, ready for the next card.
    QVERIFY(s.label("Label16").isEmpty());
    QCOMPARE(s.grid()->rowCount(), 0);
    QCOMPARE(s.label("LabelMoneyAll"), QStringLiteral("0.00"));

    // 500 − 78.4 = 421.6 stored value left and 120 + 7 = 127 points, while the spending total
    // grows by the bill.
    QCOMPARE(MemberValue(t, "User_ChuZhi", card).toDouble(), 421.6);
    QCOMPARE(MemberValue(t, "User_Num", card).toDouble(), 127.0);
    QCOMPARE(MemberValue(t, "User_MoneyAll", card).toDouble(), moneyBefore + 78.4);
    QSqlQuery sale = t.db.exec(QStringLiteral("SELECT SaleID, PriceAll, JiFenAll, FCashAll, "
                                              "FCardAll, StoreID FROM S_Sale "
                                              "ORDER BY SaleID DESC LIMIT 1"));
    QVERIFY(sale.next());
    QCOMPARE(sale.value(1).toDouble(), 78.4);
    QCOMPARE(sale.value(2).toDouble(), 7.0);
    // Paid entirely from stored value: no cash, and the whole 78.4 recorded as the card amount.
    QCOMPARE(sale.value(3).toDouble(), 0.0);
    QCOMPARE(sale.value(4).toDouble(), 78.4);
    QCOMPARE(sale.value(5).toInt(), 1);
    QSqlQuery lines =
        t.db.exec(QStringLiteral("SELECT ProName, ProSalePrice, ProShuliang, BrandID, ProSortID "
                                 "FROM S_SaleDetail WHERE SaleID = ? ORDER BY SaleDetailID"),
                  {sale.value(0)});
    QVERIFY(lines.next());
    QCOMPARE(lines.value(0).toString(), QStringLiteral("宫保鸡丁"));
    QCOMPARE(lines.value(2).toInt(), 2);
    // Each detail line keeps the brand and category ids of its product: 1 and 1 for the first, 3
    // and 4 for the second.
    QCOMPARE(lines.value(3).toInt(), 1);
    QCOMPARE(lines.value(4).toInt(), 1);
    QVERIFY(lines.next());
    QCOMPARE(lines.value(0).toString(), QStringLiteral("小笼包"));
    QCOMPARE(lines.value(1).toDouble(), 14.4);
    QCOMPARE(lines.value(2).toInt(), 1);
    QCOMPARE(lines.value(3).toInt(), 3);
    QCOMPARE(lines.value(4).toInt(), 4);
    QVERIFY(!lines.next());
    QCOMPARE(t.value(QStringLiteral("SELECT COUNT(*) FROM S_Order")).toInt(), 0);
}

void TestSale3Form::scanRefusals()
{
    auto shop = ScanShop();
    TestDatabase &t = *shop;
    // Pro2Show = 0 takes this product off sale, so scanning its code must find nothing.
    t.db.exec(QStringLiteral("UPDATE Pro2 SET Pro2Show = 0 WHERE Pro2Card = '6901000000028'"));
    TSale3Form form(t.ctx);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    Screen s(form);

    // An empty swipe is refused; the later swipe of 1002 opens a bill with nothing scanned, so the
    // add button asks for a scan first.
    s.swipe(QString());
    QCOMPARE(t.prompter.last(), QStringLiteral("卡号不能为空！"));
    s.swipe(QStringLiteral("1002"));
    s.click("BtnJoinBuy");
    QCOMPARE(t.prompter.last(), QStringLiteral("请先扫码！"));
    QCOMPARE(QApplication::focusWidget(), s.edit("Edit1"));

    // A product taken off sale is not found; a quote is just a character.
    for (const QString &code : {QStringLiteral("6901000000028"), QStringLiteral("69'01")}) {
        s.type("Edit1", code);
        s.click("BtnScanCode");
        QCOMPARE(t.prompter.last(), QStringLiteral("没有找到该编码的产品！"));
        QVERIFY(s.text("EditProName").isEmpty());
        QCOMPARE(QApplication::focusWidget(), s.edit("Edit1"));
    }
    const int messages = t.prompter.messages.size();
    s.edit("Edit1")->clear();
    s.click("BtnScanCode");
    // Scanning an empty code is ignored without any message.
    QCOMPARE(t.prompter.messages.size(), messages);

    // Abandoning returns to the card field.
    s.type("Edit1", QStringLiteral("6901000000035"));
    s.click("BtnScanCode");
    s.click("BtnJoinBuy");
    QCOMPARE(s.grid()->rowCount(), 1);
    // Cancelling clears the grid, writes no S_Order row and returns the focus to the card field
    // for the next member.
    s.click("BtnCancelBuy");
    QCOMPARE(s.grid()->rowCount(), 0);
    QCOMPARE(QApplication::focusWidget(), s.edit("UserCard"));
    QCOMPARE(t.value(QStringLiteral("SELECT COUNT(*) FROM S_Order")).toInt(), 0);
}

void TestSale3Form::productKeepsItsOwnRows_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("nameColumn");
    QTest::addColumn<QString>("productColumn"); // Pro2's id column of the row
    QTest::addColumn<QString>("lineColumn");    // S_Order's
    QTest::addColumn<QString>("twinName");      // the name given to the product's own row
    // Each row adds a new row whose name matches an existing name, or matches one once blanks are
    // trimmed, and points the scanned product at it.
    QTest::newRow("brand of a name twice") << "SL_Brand"
                                           << "BrandName"
                                           << "Pro2BrandID"
                                           << "BrandID"
                                           << "招牌菜";
    QTest::newRow("category of a name twice") << "SL_ProSort"
                                              << "ProSortName"
                                              << "Pro2SortID"
                                              << "ProSortID"
                                              << "热菜";
    QTest::newRow("brand stored with blanks") << "SL_Brand"
                                              << "BrandName"
                                              << "Pro2BrandID"
                                              << "BrandID"
                                              << " 特色菜 ";
}

void TestSale3Form::productKeepsItsOwnRows()
{
    QFETCH(QString, table);
    QFETCH(QString, nameColumn);
    QFETCH(QString, productColumn);
    QFETCH(QString, lineColumn);
    QFETCH(QString, twinName);
    auto shop = ScanShop();
    TestDatabase &t = *shop;
    // The product's own row, entered after a row of the same name (or
    // stored with blanks the screen trims away).
    const qint64 own = t.db.insert(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(table, nameColumn), {twinName});
    t.db.exec(QStringLiteral("UPDATE Pro2 SET %1 = ? WHERE Pro2Card = '6901000000011'")
                  .arg(productColumn),
              {own});
    TSale3Form form(t.ctx);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    Screen s(form);
    s.swipe(QStringLiteral("1001"));
    s.type("Edit1", QStringLiteral("6901000000011"));
    s.click("BtnScanCode");
    s.click("BtnJoinBuy");
    QVERIFY(t.prompter.messages.isEmpty());
    QCOMPARE(s.grid()->rowCount(), 1);
    // The bill line carries the id the product refers to, not that of an earlier row with the same
    // name.
    QCOMPARE(t.value(QStringLiteral("SELECT %1 FROM S_Order").arg(lineColumn)).toLongLong(), own);
}

void TestSale3Form::shopListFollowsOperatorShop_data()
{
    QTest::addColumn<QString>("dianMianId");
    QTest::addColumn<QStringList>("shops");
    // With no fixed shop, every shop marked shown is listed, and the hidden 旧店 inserted above is
    // left out.
    QTest::newRow("no fixed shop") << "0" << QStringList{"总店", "二分店"};
    // An operator fixed to shop 2 sees only that shop.
    QTest::newRow("shop 2") << "2" << QStringList{"二分店"};
}

void TestSale3Form::shopListFollowsOperatorShop()
{
    QFETCH(QString, dianMianId);
    QFETCH(QStringList, shops);
    auto shop = ScanShop();
    shop->db.exec(
        QStringLiteral("INSERT INTO SL_Store (StoreName, StoreShow) VALUES ('旧店', '0')"));
    shop->session.login.MyDianMianID = dianMianId;
    TSale3Form form(shop->ctx);
    form.show();
    auto *list = form.findChild<QComboBox *>(QStringLiteral("ComboBox4"));
    QStringList shown;
    for (int i = 0; i < list->count(); ++i)
        shown << list->itemText(i);
    QCOMPARE(shown, shops);
    QVERIFY(shop->prompter.messages.isEmpty());
}

void TestSale3Form::noShopClosesOnCardCheck()
{
    auto shop = ScanShop();
    TestDatabase &t = *shop;
    // No shop has id 7, so the screen cannot find the operator's shop.
    t.session.login.MyDianMianID = QStringLiteral("7");
    TSale3Form form(t.ctx);
    form.show();
    const QString message = QStringLiteral("数据库中没有找到本店的资料，请与管理员联系。");
    // The missing shop is reported once on show, and the form stays open.
    QCOMPARE(t.prompter.messages, QStringList{message});
    QVERIFY(form.isVisible());
    Screen s(form);
    s.swipe(QStringLiteral("1001"));
    // Swiping a card repeats the same message and then closes the screen without loading the
    // member.
    QCOMPARE(t.prompter.messages, (QStringList{message, message}));
    QVERIFY(!form.isVisible());
    QVERIFY(s.label("Label16").isEmpty());
}

void TestSale3Form::mainWindowOpensScreenBySaleMode()
{
    auto shop = ScanShop();
    TestDatabase &t = *shop;
    TMain main(t.ctx);
    auto *consume = main.findChild<QToolButton *>(QStringLiteral("BtnConsume"));

    // Mode "1": the scan-mode screen, modal.
    WhenModal<TSale3Form> scan([](TSale3Form *f) { QVERIFY(f->isModal()); });
    QTest::mouseClick(consume, Qt::LeftButton);
    QVERIFY(scan.ran());
    QVERIFY(!main.findChild<TSaleForm *>());

    // Mode "0": the standard screen, modeless, made once and kept.
    t.session.settings.SaoMaYes = QStringLiteral("0");
    QTest::mouseClick(consume, Qt::LeftButton);
    auto *standard = main.findChild<TSaleForm *>();
    QVERIFY(standard);
    QVERIFY(standard->isVisible());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    standard->close();
    QTest::mouseClick(consume, Qt::LeftButton);
    // Reopening after a close reuses the one standard screen instead of creating a second.
    QCOMPARE(main.findChildren<TSaleForm *>().size(), 1);
    QVERIFY(standard->isVisible());

    // The redemption path closes the member windows, the sale screen among them.
    main.CloseMemberForms();
    QVERIFY(!standard->isVisible());
}

MEMBERPOS_TEST_MAIN(TestSale3Form)
#include "tst_TSale3Form.moc"
