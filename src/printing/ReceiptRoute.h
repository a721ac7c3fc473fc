#pragma once

struct ShopSettings;

// Where a sale's receipt goes after the checkout: to the printer as set, or
// to the preview window, where it can be printed or saved as a PDF file.
enum class ReceiptRoute { Printer, Preview };

// The preview when the print mode (打印方式) asks for it, or when there is
// nothing to print on: no receipt printer spoken to directly and no system
// printer (`systemPrinterPresent`). The printer otherwise.
ReceiptRoute RouteOfReceipt(const ShopSettings &settings, bool systemPrinterPresent);
