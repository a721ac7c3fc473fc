-- Step 7: the receipt printer of the settings row. FPrinterKind says where
-- receipts go: 0 the system's printing, 1 a receipt printer on the network
-- (FPrinterHost, FPrinterPort), 2 one on a local port (FPrinterDevice: a USB
-- printer's device file or a serial port at FPrinterBaud). FPrinterCut is how
-- a receipt ends (0 no cut, 1 full cut, 2 partial cut); FCashDrawer 1 opens
-- the cash drawer after a sale that took cash.
ALTER TABLE DataSeting ADD COLUMN FPrinterKind INTEGER NOT NULL DEFAULT 0;
ALTER TABLE DataSeting ADD COLUMN FPrinterHost text COLLATE "C" NOT NULL DEFAULT '';
ALTER TABLE DataSeting ADD COLUMN FPrinterPort INTEGER NOT NULL DEFAULT 9100;
ALTER TABLE DataSeting ADD COLUMN FPrinterDevice text COLLATE "C" NOT NULL DEFAULT '/dev/usb/lp0';
ALTER TABLE DataSeting ADD COLUMN FPrinterBaud INTEGER NOT NULL DEFAULT 9600;
ALTER TABLE DataSeting ADD COLUMN FPrinterCut INTEGER NOT NULL DEFAULT 2;
ALTER TABLE DataSeting ADD COLUMN FCashDrawer INTEGER NOT NULL DEFAULT 0;
