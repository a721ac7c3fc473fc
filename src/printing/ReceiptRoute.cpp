/*
 * Picks the receipt's route: a print mode of Preview always wins, then having no printer at all.
 */
#include "printing/ReceiptRoute.h"

#include "data/ShopSettings.h"

ReceiptRoute RouteOfReceipt(const ShopSettings &settings, bool systemPrinterPresent)
{
    if (settings.PrintMode == ReceiptMode::Preview)
        return ReceiptRoute::Preview;
    if (!settings.Printer.direct() && !systemPrinterPresent)
        return ReceiptRoute::Preview;
    return ReceiptRoute::Printer;
}
