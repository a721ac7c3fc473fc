-- The host system's product tables read in sale mode "3" (做为第三方软件前台),
-- for the demo host database the initialiser writes. The host system keeps
-- more columns; these are the ones this program reads: the sale screen looks an
-- item up by its barcode, the product search lists items with their category
-- name. An item's Category holds the negated Code of its category row.
CREATE TABLE Ptype_CateGory (
    Code INTEGER PRIMARY KEY,
    Name TEXT NOT NULL DEFAULT ''
);

CREATE TABLE PType (
    TypeID INTEGER PRIMARY KEY,
    UserCode TEXT NOT NULL DEFAULT '',
    FullName TEXT NOT NULL DEFAULT '',
    BarCode TEXT NOT NULL DEFAULT '',
    Category INTEGER NOT NULL DEFAULT 0,
    RetailPrice REAL NOT NULL DEFAULT 0,
    Comment TEXT NOT NULL DEFAULT ''
);
CREATE INDEX idx_ptype_barcode ON PType(BarCode);
