-- Step 8: the large-amount limit of the settings row. A recharge, a count-card
-- top-up's payment or a discount price at or above FLargeAmount (in yuan) is
-- booked only after the operator confirms it.
ALTER TABLE DataSeting ADD COLUMN FLargeAmount numeric NOT NULL DEFAULT 10000;
