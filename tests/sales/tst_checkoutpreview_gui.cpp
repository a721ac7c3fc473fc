/*
 * Checks that each checkout path books the sale and shows its receipt once in the ReceiptPreview
 * dialog, without printing or prompting. The setup has automatic printing on, two copies set and a
 * receipt output that reports no printer. The data rows pick either a member sale through
 * MemberSalePayment or a retail bill, for a member or a walk-in, through RetailPayment. Both are
 * driven as a PaymentOperation with Run and then AfterCommit. The previewed page is then compared
 * with the layout rebuilt from the stored sale.
 */
#include "printing/ReceiptPreview.h"
#include "printing/ReceiptPrinter.h"
#include "sales/MemberSalePayment.h"
#include "sales/ModalDriver.h"
#include "sales/OpenBill.h"
#include "sales/RetailFixture.h"
#include "sales/RetailPayment.h"
#include "support/RecordingReceiptOutput.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"

#include <QtTest>

// The checkouts on a till without any printer: the receipt shows in the
// preview window instead of the printing error, once however many copies
// are set, and the sale stays booked.
class TestCheckoutPreview : public QObject
{
    Q_OBJECT
private slots:
    void checkoutWithoutPrinter_data();
    void checkoutWithoutPrinter();
};

namespace
{

// Builds PaymentAmounts from the cash and card text. Text that does not parse, an empty string
// included, becomes a default Money; the raw strings are kept alongside, and the change is always
// "0".
PaymentAmounts Amounts(const QString &cash, const QString &card)
{
    return {{Money::parse(cash).value_or(Money()), Money::parse(card).value_or(Money())},
            cash,
            card,
            QStringLiteral("0")};
}

int SaleCount(TestDatabase &t)
{
    return t.value(QStringLiteral("SELECT COUNT(*) FROM S_Sale")).toInt();
}

} // namespace

void TestCheckoutPreview::checkoutWithoutPrinter_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("walkIn");
    QTest::newRow("member sale") << "0" << false;
    QTest::newRow("retail, member") << "2" << false;
    QTest::newRow("retail, walk-in") << "2" << true;
    QTest::newRow("external inventory, member") << "3" << false;
}

void TestCheckoutPreview::checkoutWithoutPrinter()
{
    using namespace RetailFixture;
    QFETCH(QString, mode);
    QFETCH(bool, walkIn);
    TestDatabase t;
    const Shop s = MakeShop(t);
    t.db.exec(QStringLiteral("UPDATE TblPrintSet SET FAutoPrint = 1"));
    t.db.exec(QStringLiteral("UPDATE DataSeting SET FPrintCount = 2"));
    t.session.settings.PrintYesOrNo = 1;
    RecordingReceiptOutput out;
    // With no printer present, out.pages must stay empty and the receipt can only reach the
    // preview.
    out.printerPresent = false;
    t.ctx.receiptOutput = &out;
    const QString card = walkIn ? QString() : QStringLiteral("8001");
    const int salesBefore = SaleCount(t);

    // Declared outside the branch so the retail bill fixture stays alive until the end of the
    // test.
    std::unique_ptr<OneLineBill> retail;
    std::unique_ptr<PaymentOperation> payment;
    PaymentAmounts amounts;
    ReceiptKind kind = ReceiptKind::MemberSale;
    ReceiptFigures figures;
    if (mode == "0") {
        const SaleLineInput in{{s.brand, QStringLiteral("百纳")},
                               {s.sort, QStringLiteral("上衣")},
                               {s.guide, QStringLiteral("张丽")},
                               {s.store, QStringLiteral("二分店")},
                               QStringLiteral("衬衫"),
                               QStringLiteral("24"),
                               QStringLiteral("24"),
                               QStringLiteral("1"),
                               QStringLiteral("2"),
                               QString()};
        OpenBill::AddLine(t.db, s.member, 1, in, SaleLine::Figures(in));
        CheckoutRequest request;
        request.memberId = s.member;
        request.storeId = s.store;
        request.bill = OpenBill::TotalsOf(t.db, s.member);
        request.adminId = 1;
        // Both branches pay 48 in total: 40 cash plus 8 card for a member, or 48 cash alone for a
        // walk-in, who has no card.
        amounts = Amounts(QStringLiteral("40"), QStringLiteral("8"));
        figures = PaidReceiptFigures(card, request.bill.amount.toString(), amounts);
        payment = std::make_unique<MemberSalePayment>(t.ctx, request, card);
    } else {
        retail = std::make_unique<OneLineBill>(t, s, mode == "3");
        const RetailCheckoutRequest request =
            CheckoutOf(t, s, retail->bill, retail->billNo, walkIn);
        amounts = walkIn ? Amounts(QStringLiteral("48"), QString())
                         : Amounts(QStringLiteral("40"), QStringLiteral("8"));
        figures = PaidReceiptFigures(card, request.shown.amount.toString(), amounts);
        if (mode == "3")
            kind = ReceiptKind::ThirdModel;
        payment = std::make_unique<RetailPayment>(t.ctx, request, card);
    }

    QList<ReceiptPage> shown;
    // Records each previewed page and closes the dialog with Escape so the modal call returns;
    // drive.ran() later proves the dialog appeared.
    WhenModal<ReceiptPreview> drive([&](ReceiptPreview *d) {
        shown << d->page();
        QTest::keyClick(d, Qt::Key_Escape);
    });
    const PaymentOutcome outcome = payment->Run(amounts);
    QVERIFY2(!outcome.refusal, outcome.refusal ? qPrintable(outcome.refusal->message) : "");
    payment->AfterCommit(amounts, outcome.id);
    QVERIFY(drive.ran());
    // One preview, even though FPrintCount is 2.
    QCOMPARE(shown.size(), 1);
    QVERIFY(out.pages.isEmpty());
    QVERIFY(t.prompter.messages.isEmpty());
    QCOMPARE(SaleCount(t), salesBefore + 1);

    const ShopSettings &settings = t.session.settings;
    // Rebuilt from the sale stored under outcome.id with the same settings, admin, figures and
    // clock. The comparison therefore holds only if the preview came from the booked sale.
    const ReceiptPage expected = ReceiptLayout::lines(
        kind, ReceiptPaperFor(settings), ReceiptSale::load(t.db, outcome.id),
        ReceiptInputsOf(settings, t.session.login.MyAdminID, figures, t.clock.now()));
    QCOMPARE(shown.first(), expected);
    // The stored-value balance line must appear for a member card and must be absent for a
    // walk-in.
    bool balance = false;
    for (const ReceiptLine &l : expected.lines)
        balance = balance || l.text.trimmed().startsWith(QStringLiteral("储值余额"));
    QCOMPARE(balance, !walkIn);
}

MEMBERPOS_TEST_MAIN(TestCheckoutPreview)
#include "tst_checkoutpreview_gui.moc"
