/*
 * Tests the slips printed by the recharge window, both after a recharge and on 补打, and the
 * reprints that ReprintLedgerRow and ReprintSaleReceipt make from stored records. Each test gets a
 * fresh demo database with a logged-in user. The context's receipt output is pointed at a
 * RecordingReceiptOutput, whose pages each check reads as trimmed line texts. The window is built
 * on that context and shown in init, then destroyed before the database in cleanup. Tests choose
 * printing through printing() and read what was shown to the user from the prompter's messages.
 */
#include "members/OperationSlip.h"
#include "members/OperationSlipPrint.h"
#include "printing/ReceiptPreview.h"
#include "printing/ReceiptPrinter.h"
#include "sales/ModalDriver.h"
#include "support/GuiInput.h"
#include "support/RecordingReceiptOutput.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"
#include "wallet/TAddMoney_Frm.h"
#include "widgets/DataGridWidget.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// The slips of the recharge window after a recharge and on 补打, and the
// reprints of the ledger's rows, on the demo database (5 March 2024,
// 09:07:02; 1001 王建国 holds 500; the seven recharges on file are older
// than the account ledger, which opened with the members' values).
class TestSlipPrinting : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void rechargePrintsSlip_data();
    void rechargePrintsSlip();
    void reprintFromHistory();
    void reprintNeedsARowAndALedgerRow();
    void reprintLedgerRows_data();
    void reprintLedgerRows();
    void saleReprintIsTheStoredSale();

private:
    // Looks up a child control of the window by its object name, so tests press and type into the
    // same controls a cashier would.
    template <typename W> W *find(const char *name) { return FindControl<W>(form.get(), name); }
    // Enters the card and confirms it with Return, then enters the amount and confirms that, in
    // the order the window's fields are used.
    void recharge(const QString &card, const QString &amount)
    {
        TypeText(find<QLineEdit>("edt_CardNo"), card);
        QTest::keyClick(find<QLineEdit>("edt_CardNo"), Qt::Key_Return);
        TypeText(find<QLineEdit>("edt_AddMoney"), amount);
        QTest::keyClick(find<QLineEdit>("edt_AddMoney"), Qt::Key_Return);
    }
    // Zero copies clears the session's automatic printing flag and any positive count sets it. The
    // count is written to every DataSeting row, since the UPDATE has no WHERE.
    void printing(int copies)
    {
        t->session.settings.PrintYesOrNo = copies > 0 ? 1 : 0;
        t->db.exec(QStringLiteral("UPDATE DataSeting SET FPrintCount = ?"), {copies});
    }
    // Member 1 is card 1001 in the demo, so a 20.5 recharge moves this from 500 to 520.5.
    double balance()
    {
        return t->value(QStringLiteral("SELECT User_ChuZhi FROM User_Info WHERE User_ID = 1"))
            .toDouble();
    }

    std::unique_ptr<TestDatabase> t;
    RecordingReceiptOutput out;
    std::unique_ptr<TAddMoney_Frm> form;
};

namespace
{

// Lines are trimmed so that padding used for alignment on the slip does not affect comparisons.
QStringList Texts(const ReceiptPage &page)
{
    QStringList texts;
    for (const ReceiptLine &l : page.lines)
        texts << l.text.trimmed();
    return texts;
}

// With the default empty end, any ending matches and only the start is checked.
bool HasLine(const ReceiptPage &page, const QString &start, const QString &end = QString())
{
    for (const QString &text : Texts(page))
        if (text.startsWith(start) && text.endsWith(end))
            return true;
    return false;
}

} // namespace

void TestSlipPrinting::init()
{
    t = std::make_unique<TestDatabase>(TestDatabase::Content::Demo);
    t->loginAs();
    // The recorder is a member reused by every test, so its pages and queued results are reset
    // here before the new context points at it.
    out = RecordingReceiptOutput();
    t->ctx.receiptOutput = &out;
    form = std::make_unique<TAddMoney_Frm>(t->ctx);
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
}

void TestSlipPrinting::cleanup()
{
    // The window was built on the database's context, so it is destroyed first.
    form.reset();
    t.reset();
}

void TestSlipPrinting::rechargePrintsSlip_data()
{
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("printerWorks");
    QTest::addColumn<int>("pages");
    QTest::addColumn<bool>("failureShown");
    // With a working printer, pages equals copies. With a failing one, the single page is still
    // recorded and a second message appears.
    QTest::newRow("automatic printing off") << 0 << true << 0 << false;
    QTest::newRow("two copies") << 2 << true << 2 << false;
    QTest::newRow("printer fails") << 1 << false << 1 << true;
}

void TestSlipPrinting::rechargePrintsSlip()
{
    QFETCH(int, copies);
    QFETCH(bool, printerWorks);
    QFETCH(int, pages);
    QFETCH(bool, failureShown);
    printing(copies);
    // Queues a false result so that the next print reports failure.
    if (!printerWorks)
        out.results.enqueue(false);

    recharge(QStringLiteral("1001"), QStringLiteral("20.5"));

    // The recharge stays whatever the printer does.
    QCOMPARE(balance(), 520.5);
    QCOMPARE(out.pages.size(), pages);
    for (const ReceiptPage &page : out.pages) {
        QVERIFY(Texts(page).contains(QStringLiteral("充值")));
        QVERIFY(HasLine(page, QStringLiteral("会员卡"), QStringLiteral("1001")));
        QVERIFY(HasLine(page, QStringLiteral("充值金额"), QStringLiteral("20.50")));
        QVERIFY(HasLine(page, QStringLiteral("储值余额"), QStringLiteral("520.50")));
        QVERIFY(!HasLine(page, QStringLiteral("补打")));
    }
    // The success message always comes first; a failed print adds ReceiptPrintErrorText after it.
    QCOMPARE(t->prompter.messages.size(), failureShown ? 2 : 1);
    QVERIFY(t->prompter.messages.first().startsWith(QStringLiteral("充值成功!")));
    if (failureShown)
        QCOMPARE(t->prompter.messages.last(), ReceiptPrintErrorText());
}

void TestSlipPrinting::reprintFromHistory()
{
    printing(0); // 补打 prints also with automatic printing off
    // A negative amount is a withdrawal: 500 - 30 leaves 470, the balance the reprint must show.
    recharge(QStringLiteral("1001"), QStringLiteral("-30"));
    // Someone recharges meanwhile: the reprint shows the balance after the
    // withdrawal, as stored with it.
    t->db.exec(QStringLiteral("UPDATE User_Info SET User_ChuZhi = 999 WHERE User_ID = 1"));
    // Moving the clock on one hour separates the reprint stamp (10:07:02) from the record's own
    // time (9:07:02).
    t->clock.set(t->clock.now().addSecs(3600));
    auto *grid = find<DataGridWidget>("DBGrid1");
    grid->refresh(t->db);
    ClickRow(grid, 0); // newest first
    QCOMPARE(grid->currentValue(QStringLiteral("充值金额")).toDouble(), -30.0);
    find<QPushButton>("btnReprint")->click();

    QCOMPARE(out.pages.size(), 1);
    const ReceiptPage &page = out.pages.first();
    QVERIFY(Texts(page).contains(QStringLiteral("提现")));
    QVERIFY(HasLine(page, QStringLiteral("提现金额"), QStringLiteral("30.00")));
    QVERIFY(HasLine(page, QStringLiteral("储值余额"), QStringLiteral("470.00")));
    QVERIFY(Texts(page).contains(QStringLiteral("补打  2024/3/5 10:07:02")));
    QVERIFY(Texts(page).contains(QStringLiteral("时间：2024/3/5 9:07:02")));
}

void TestSlipPrinting::reprintNeedsARowAndALedgerRow()
{
    auto *grid = find<DataGridWidget>("DBGrid1");
    grid->refresh(t->db);
    // Clearing the current index leaves no row selected, which must give the selection prompt.
    grid->setCurrentIndex(QModelIndex());
    find<QPushButton>("btnReprint")->click();
    QCOMPARE(t->prompter.messages, QStringList{QStringLiteral("请先选择要补打的记录！")});

    // The records on file are older than the ledger: nothing to print again.
    t->prompter.messages.clear();
    ClickRow(grid, 0);
    find<QPushButton>("btnReprint")->click();
    // The selected row has no ledger row to rebuild a slip from, so the user gets NoSlipText and
    // no page is recorded.
    QCOMPARE(t->prompter.messages, QStringList{NoSlipText()});
    QVERIFY(out.pages.isEmpty());
}

void TestSlipPrinting::reprintLedgerRows_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected"); // a line of the page; empty: nothing printed
    // The demo ledger already holds an opening row for member 1; the other two kinds create their
    // row first.
    QTest::newRow("opening row") << QStringLiteral("期初") << QString();
    QTest::newRow("recharge row") << QStringLiteral("充值") << QStringLiteral("充值金额");
    QTest::newRow("sale row") << QStringLiteral("消费结帐") << QStringLiteral("流水号：");
}

void TestSlipPrinting::reprintLedgerRows()
{
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    printing(0);
    if (kind == QStringLiteral("充值"))
        recharge(QStringLiteral("1001"), QStringLiteral("5"));
    if (kind == QStringLiteral("消费结帐")) {
        // A member sale booked as the checkout books it: its ledger row names the sale.
        const qint64 sale = t->db.insert(
            QStringLiteral("INSERT INTO S_Sale (UserID, PriceAll, JiFenAll, FCashAll, FCardAll, "
                           "SaleDate) VALUES (1, 12, 1, 12, 0, '2024-03-05 09:07:02')"));
        t->db.exec(QStringLiteral("INSERT INTO TblMemberLedger (FUserID, FUserCard, FDate, FKind, "
                                  "FRecord) VALUES (1, '1001', '2024-03-05 09:07:02', ?, ?)"),
                   {kind, QString::number(sale)});
    }
    t->prompter.messages.clear();
    // MAX(FID) picks the newest ledger row of this kind for member 1, which is the one just made.
    const qint64 row = t->value(QStringLiteral("SELECT MAX(FID) FROM TblMemberLedger WHERE "
                                               "FUserID = 1 AND FKind = ?"),
                                {kind})
                           .toLongLong();
    QVERIFY(row > 0);

    // The return value must be true exactly when a page is expected, and false for the opening
    // row.
    QCOMPARE(ReprintLedgerRow(t->ctx, row), !expected.isEmpty());
    if (expected.isEmpty()) {
        QCOMPARE(t->prompter.messages, QStringList{NoSlipText()});
        QVERIFY(out.pages.isEmpty());
        return;
    }
    QCOMPARE(out.pages.size(), 1);
    QVERIFY(HasLine(out.pages.first(), expected));
    QVERIFY(HasLine(out.pages.first(), QStringLiteral("补打")));
}

void TestSlipPrinting::saleReprintIsTheStoredSale()
{
    // Booked by operator 2, paid 20 cash and 10 stored value; printed again
    // an hour later by the administrator with two copies set: one copy.
    printing(2);
    const qint64 sale = t->db.insert(
        QStringLiteral("INSERT INTO S_Sale (UserID, AdminID, PriceAll, JiFenAll, FCashAll, "
                       "FCardAll, SaleDate) VALUES (1, 2, 30, 3, 20, 10, '2024-03-05 09:07:02')"));
    t->db.exec(QStringLiteral("INSERT INTO S_SaleDetail (SaleID, ProName, ProShuliang, "
                              "ProSalePrice) VALUES (?, '拿铁', 2, 15)"),
               {sale});
    t->clock.set(t->clock.now().addSecs(3600));

    // The reprint is built from the stored sale and its detail row, not from the current session.
    QVERIFY(ReprintSaleReceipt(t->ctx, sale));
    QCOMPARE(out.pages.size(), 1);
    const ReceiptPage &page = out.pages.first();
    QVERIFY(HasLine(page, QStringLiteral("补打")));
    // The sale's AdminID 2 appears as cashier 002 on the same line as the card number.
    QVERIFY(HasLine(page, QStringLiteral("会员卡：1001"), QStringLiteral("收银员：002")));
    QVERIFY(HasLine(page, QStringLiteral("拿铁")));
    QVERIFY(HasLine(page, QStringLiteral("总价格"), QStringLiteral("RMB 30.00")));
    QVERIFY(HasLine(page, QStringLiteral("现金"), QStringLiteral("20.00")));
    QVERIFY(HasLine(page, QStringLiteral("储值"), QStringLiteral("10.00")));
    QVERIFY(HasLine(page, QStringLiteral("时间：2024/3/5 10:07:02")));
}

MEMBERPOS_TEST_MAIN(TestSlipPrinting)
#include "tst_slipprinting_gui.moc"
