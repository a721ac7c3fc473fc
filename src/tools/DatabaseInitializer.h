#pragma once

#include <QDateTime>
#include <QString>

class Database;

// Makes new database files. The program itself never creates tables.
namespace DatabaseInitializer
{

// Creates every table, view, index and seed row on an empty database.
void createSchema(Database &db);
// Returns the cash-paid sale lines of the made-up data that `where` (a
// condition on S_SaleDetail written by the initialiser) picks among those
// not returned yet: each one marked, one negative copy in its sale, the
// sale's totals lowered by it.
void returnLines(Database &db, const QString &where);
// A small living shop: lists, members, catalogue, inventory goods,
// service items, paid sales and recharges.
void addDemoData(Database &db, const QDateTime &now);
// A big shop for performance work: 100,000 members, 20,000 products,
// 20,000 inventory barcodes and 1,000,000 sale lines.
void addLargeData(Database &db, const QDateTime &now);
// The big shop's inventory goods (sale mode "2"), on the demo's categories,
// brands, colours and sizes: 2,000 goods in 4,000 styles with 20,000
// barcodes, each with stock received and sold, and the styles' and goods'
// totals the sums of their barcodes'.
void addLargeInventory(Database &db);

// Creates `path` with the schema (and the chosen data). Refuses an existing
// file. Throws DbError on any failure, leaving no file behind.
void createFile(const QString &path, bool demo, bool large,
                const QDateTime &now = QDateTime::currentDateTime());

// Creates the schema (and the chosen data) in the empty database on a
// PostgreSQL server named by the libpq string `connInfo`, in one
// transaction. Refuses a database that holds any table. Throws DbError.
void createServer(const QString &connInfo, bool demo, bool large,
                  const QDateTime &now = QDateTime::currentDateTime());

// The demo host database, beside the working database: the demo settings
// name it as the host system's database of sale mode "3".
inline constexpr const char *HostDemoFileName = "host_demo.db";

// The host system's goods for trying sale mode "3": 30 items with barcodes
// in five categories, in the tables made by SchemaSteps::CreateHostTables.
void addHostDemoData(Database &db);
// Creates `path` as a demo host database, a file of its own with no
// journal beside it. Refuses an existing file. Throws DbError on any
// failure, leaving no file behind.
void createHostDemoFile(const QString &path);

} // namespace DatabaseInitializer
