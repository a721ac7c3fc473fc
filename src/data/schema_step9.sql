-- Step 9: how a sale's receipt is given out. FPrintMode 0 prints it on the
-- receipt printer as set (as before), 1 shows it on screen first, where it
-- can be printed or saved as a PDF file.
ALTER TABLE DataSeting ADD COLUMN FPrintMode INTEGER NOT NULL DEFAULT 0;
