-- Step 5: the automatic daily backup of the settings row: on or off (on by
-- default), its folder (empty: the folder "backup" beside the database file)
-- and how many automatic backups are kept.
ALTER TABLE DataSeting ADD COLUMN FAutoBackup INTEGER NOT NULL DEFAULT 1;
ALTER TABLE DataSeting ADD COLUMN FAutoBackupPath text COLLATE "C" NOT NULL DEFAULT '';
ALTER TABLE DataSeting ADD COLUMN FAutoBackupKeep INTEGER NOT NULL DEFAULT 7;
