/*
 * Checks that a member's sale prints the member's points and stored-value balance as they stood
 * right after the sale. Each case runs a checkout against a test database, lays out the stored
 * sale with PageOf, and hands the page to CheckBalanceLines, which compares the two lines with the
 * member's User_Info row. memberSale goes through Checkout, then changes the member's balance to
 * show that a later reprint still holds the sale's value. retailSale goes through RetailCheckout
 * for inventory and external-inventory goods, with and without a member; the walk-in rows expect
 * no balance line and no stored balance on the sale.
 */
#include "data/TextRules.h"
#include "printing/ReceiptLayout.h"
#include "sales/Checkout.h"
#include "sales/OpenBill.h"
#include "sales/RetailFixture.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"

#include <QtTest>

// The member's stored value and points after the sale on the sale's
// receipt, read back from what the checkout stored; none for a walk-in sale.
class TestReceiptBalance : public QObject
{
    Q_OBJECT
private slots:
    void memberSale();
    void retailSale_data();
    void retailSale();
};

namespace
{

// Caption that starts the balance line after any lead; walk-in receipts must not contain it
// anywhere.
const QString BalanceCaption = QStringLiteral("储值余额");

// Returns the first line whose text starts with start, or null if none. The pointer points into
// page.lines, so it stays valid only while that page lives.
const ReceiptLine *LineStarting(const ReceiptPage &page, const QString &start)
{
    for (const ReceiptLine &l : page.lines)
        if (l.text.startsWith(start))
            return &l;
    return nullptr;
}

// Lays the receipt out as a reprint would: figures come from StoredReceiptFigures, the sale from
// ReceiptSale::load, with operator 1 and the test clock's time.
ReceiptPage PageOf(TestDatabase &t, ReceiptKind kind, qint64 saleId,
                   ReceiptPaper paper = ReceiptPaper::Mm58)
{
    const ReceiptFigures figures = StoredReceiptFigures(t.db, saleId);
    return ReceiptLayout::lines(kind, paper, ReceiptSale::load(t.db, saleId),
                                ReceiptInputsOf(t.session.settings, 1, figures, t.clock.now()));
}

// Reads one numeric column of the member's User_Info row. The column name is pasted into the SQL
// text and the id is bound.
double MemberValue(TestDatabase &t, const char *column, qint64 memberId)
{
    return t
        .value(
            QStringLiteral("SELECT %1 FROM User_Info WHERE User_ID = ?").arg(QLatin1String(column)),
            {memberId})
        .toDouble();
}

// The balance and points lines as the member's row has them now, right
// below each other, with a blank line before whatever follows.
void CheckBalanceLines(TestDatabase &t, const ReceiptPage &page, qint64 memberId,
                       const QString &lead, int width)
{
    const ReceiptLine *points = LineStarting(page, lead + QStringLiteral("总积分"));
    const ReceiptLine *balance = LineStarting(page, lead + BalanceCaption);
    QVERIFY(points && balance);
    // The points line is compared only by its last word, which must equal NumberText of the stored
    // User_Num.
    QCOMPARE(points->text.section(QLatin1Char(' '), -1),
             NumberText(MemberValue(t, "User_Num", memberId)));
    // The balance line must be lead, caption, then padding that right-aligns the amount at width
    // less two per byte, e.g. 45 - 2 × 6 = 33 spaces for 450.00.
    const QString stored = TotalText(MemberValue(t, "User_ChuZhi", memberId));
    QCOMPARE(balance->text, lead + BalanceCaption +
                                QString(width - 2 * ReceiptLayout::byteLength(stored), ' ') +
                                stored);
    // The balance line sits one 30-unit step below the total-points line.
    QCOMPARE(balance->y, points->y + 30);
    // indexOf compares by value to find the balance line's position, so the line after it can be
    // checked.
    const qsizetype at = page.lines.indexOf(*balance);
    QVERIFY(at + 1 < page.lines.size());
    // The 60-unit step is the blank line that closes the points block, now placed after the
    // balance line.
    QCOMPARE(page.lines[at + 1].y, balance->y + 60);
}

} // namespace

void TestReceiptBalance::memberSale()
{
    // The demo content holds the member with card 1001.
    TestDatabase t(TestDatabase::Content::Demo);
    t.loginAs();
    const qint64 member =
        t.value(QStringLiteral("SELECT User_ID FROM User_Info WHERE User_Card = '1001'"))
            .toLongLong();
    // One dish line; SaleLine::Figures derives its figures, and AddLine puts it on the member's
    // open bill so that TotalsOf can read the bill's totals.
    const SaleLineInput in{{1, QStringLiteral("招牌菜")}, {1, QStringLiteral("热菜")},
                           {1, QStringLiteral("张丽")},   {2, QStringLiteral("二分店")},
                           QStringLiteral("宫保鸡丁"),    QStringLiteral("19.9"),
                           QStringLiteral("19.9"),        QStringLiteral("1"),
                           QStringLiteral("3"),           QString()};
    OpenBill::AddLine(t.db, int(member), 1, in, SaleLine::Figures(in));
    CheckoutRequest r;
    r.memberId = member;
    r.storeId = 2;
    r.storeName = QStringLiteral("二分店");
    r.bill = OpenBill::TotalsOf(t.db, member);
    // The bill is paid with 9.70 in cash and 50 from stored value; the member's balance is
    // expected at 450.00 afterwards.
    r.paid.cash = *Money::parse(QStringLiteral("9.70"));
    r.paid.storedValue = *Money::parse(QStringLiteral("50"));
    r.adminId = 1;
    r.now = t.clock.now();
    const CheckoutResult result = Checkout(t.db).Run(r);
    // When the checkout refuses, its message becomes the failure text.
    QVERIFY2(!result.refusal, result.refusal ? qPrintable(result.refusal->message) : "");
    QCOMPARE(TotalText(MemberValue(t, "User_ChuZhi", member)), QStringLiteral("450.00"));

    CheckBalanceLines(t, PageOf(t, ReceiptKind::MemberSale, result.id), member, QString(), 45);

    // Printed again later, the receipt keeps the values right after its
    // sale, whatever the member's account did since.
    t.db.exec(QStringLiteral("UPDATE User_Info SET User_ChuZhi = 1 WHERE User_ID = ?"), {member});
    const ReceiptLine *later =
        LineStarting(PageOf(t, ReceiptKind::MemberSale, result.id), BalanceCaption);
    QVERIFY(later);
    // The leading space in the expected ending keeps a value such as 1450.00 from passing.
    QVERIFY2(later->text.endsWith(QStringLiteral(" 450.00")), qPrintable(later->text));
}

void TestReceiptBalance::retailSale_data()
{
    // third selects external-inventory goods and the ThirdModel receipt; walkIn selects a sale
    // without a member.
    QTest::addColumn<bool>("third");
    QTest::addColumn<bool>("walkIn");
    QTest::newRow("inventory goods, member") << false << false;
    QTest::newRow("inventory goods, walk-in") << false << true;
    QTest::newRow("external inventory, member") << true << false;
    QTest::newRow("external inventory, walk-in") << true << true;
}

void TestReceiptBalance::retailSale()
{
    using namespace RetailFixture;
    QFETCH(bool, third);
    QFETCH(bool, walkIn);
    TestDatabase t;
    const Shop s = MakeShop(t);
    const OneLineBill retail(t, s, third);
    RetailCheckoutRequest r = CheckoutOf(t, s, retail.bill, retail.billNo, walkIn);
    // A walk-in pays everything in cash; a member pays 8 from stored value and the shown amount
    // less 8 in cash.
    r.paid.storedValue = walkIn ? Money() : *Money::parse(QStringLiteral("8"));
    r.paid.cash = r.shown.amount - r.paid.storedValue;
    r.now = t.clock.now();
    const RetailCheckoutResult result = RetailCheckout(t.db).Run(r);
    QVERIFY2(!result.refusal, result.refusal ? qPrintable(result.refusal->message) : "");

    // External-inventory sales print the ThirdModel receipt, other sales the member sale receipt.
    const ReceiptKind kind = third ? ReceiptKind::ThirdModel : ReceiptKind::MemberSale;
    // The external-inventory receipt on 80 mm paper: its indented variant.
    const ReceiptPage page =
        PageOf(t, kind, result.id, third ? ReceiptPaper::Mm80 : ReceiptPaper::Mm58);
    // Walk-in: no line may mention the balance caption, and the stored sale carries no balance
    // after it.
    if (walkIn) {
        for (const ReceiptLine &l : page.lines)
            QVERIFY2(!l.text.contains(BalanceCaption), qPrintable(l.text));
        QVERIFY(!ReceiptSale::load(t.db, result.id).storedValueAfter);
        return;
    }
    // After paying 8 from stored value, the member's balance is expected at 52.00.
    QCOMPARE(TotalText(MemberValue(t, "User_ChuZhi", s.member)), QStringLiteral("52.00"));
    // On the 80 mm ThirdModel page, the balance line has 8 leading spaces and pads to width 49.
    // The 58 mm member receipt has no lead and pads to 45.
    CheckBalanceLines(t, page, s.member, third ? QString(8, ' ') : QString(), third ? 49 : 45);
}

MEMBERPOS_TEST_GUILESS_MAIN(TestReceiptBalance)
#include "tst_receiptbalance.moc"
