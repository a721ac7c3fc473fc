/*
 * Checks that RouteOfReceipt sends a sale's receipt to the printer or to the preview window. The
 * route depends on the print mode, the receipt printer's target, and whether a system printer is
 * set up. The table pairs both modes with all three targets.
 */
#include "data/ShopSettings.h"
#include "printing/ReceiptRoute.h"
#include "support/TestRunner.h"

#include <QtTest>

// Where a sale's receipt goes after the checkout: 打印方式 × a system
// printer set up × the receipt printer spoken to directly.
class TestReceiptRoute : public QObject
{
    Q_OBJECT
private slots:
    void route_data();
    void route();
};

void TestReceiptRoute::route_data()
{
    // Every Preview row expects preview. In Printer mode, only a System target without a system
    // printer falls back to preview; a network or local-port target prints even when no system
    // printer exists.
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("systemPrinter");
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("route");
    const int printer = int(ReceiptMode::Printer);
    const int preview = int(ReceiptMode::Preview);
    const int system = int(ReceiptTarget::System);
    const int network = int(ReceiptTarget::Network);
    const int local = int(ReceiptTarget::LocalPort);
    const int toPrinter = int(ReceiptRoute::Printer);
    const int toPreview = int(ReceiptRoute::Preview);
    QTest::newRow("printer, system printer") << printer << true << system << toPrinter;
    QTest::newRow("printer, no printer at all") << printer << false << system << toPreview;
    QTest::newRow("printer, network printer only") << printer << false << network << toPrinter;
    QTest::newRow("printer, local port only") << printer << false << local << toPrinter;
    QTest::newRow("printer, network and system") << printer << true << network << toPrinter;
    QTest::newRow("preview, system printer") << preview << true << system << toPreview;
    QTest::newRow("preview, no printer at all") << preview << false << system << toPreview;
    QTest::newRow("preview, network printer") << preview << true << network << toPreview;
    QTest::newRow("preview, local port only") << preview << false << local << toPreview;
}

void TestReceiptRoute::route()
{
    QFETCH(int, mode);
    QFETCH(bool, systemPrinter);
    QFETCH(int, target);
    QFETCH(int, route);
    // Only the mode and target are set on default settings; the system printer flag goes straight
    // into the call.
    ShopSettings settings;
    settings.PrintMode = ReceiptMode(mode);
    settings.Printer.target = ReceiptTarget(target);
    QCOMPARE(int(RouteOfReceipt(settings, systemPrinter)), route);
}

MEMBERPOS_TEST_GUILESS_MAIN(TestReceiptRoute)
#include "tst_receiptroute.moc"
