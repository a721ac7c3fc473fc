#pragma once

#include <QString>

class Database;

// The pieces of SQL that the file (SQLite) and the server (PostgreSQL) write
// differently. Statements elsewhere are written once, in the SQL both
// understand, and take these pieces where they differ.
namespace Sql
{

// "a <op> b" true when both are equal or both NULL: SQLite's IS.
QString SameAs(const Database &db);
// The current local time as the ISO text "yyyy-MM-dd HH:mm:ss" the tables keep.
QString NowText(const Database &db);
// The "contains" comparison of LIKE as the file knows it: ASCII letters in
// either case (ILIKE on the server's byte-sorted texts).
QString Like(const Database &db);
// The sum of `expression` over the rows, 0 when there are none, never an
// overflow error: SQLite's TOTAL (a double, where its SUM of whole numbers
// would overflow); on the server COALESCE(SUM(), 0), whose sums of whole
// numbers and of numeric are exact.
QString Total(const Database &db, const QString &expression);
// The date-time text `stamp` ("yyyy-MM-dd HH:mm:ss", an SQL expression)
// moved by `seconds` (an integer SQL expression, negative for earlier), as
// the same kind of text. Days are 86,400 seconds: the texts have no zone.
QString StampPlusSeconds(const Database &db, const QString &stamp, const QString &seconds);

} // namespace Sql
