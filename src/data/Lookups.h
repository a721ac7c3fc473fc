#pragma once

#include "data/QuerySource.h"
#include "data/Refusal.h"

#include <QString>
#include <functional>

class Database;

// Id-by-name lookups: the id of the first row (the smallest id: the id
// column is the table's key) whose name column equals the value, or 0 when
// none does. Table and column names must be plain
// identifiers of our schema; the value is always bound.
int GetObjID(Database &db, const QString &table, const QString &nameColumn, const QString &value,
             const QString &idColumn);
int GetBrandID(Database &db, const QString &name);
int GetDanweiID(Database &db, const QString &name);
int GetProSortID(Database &db, const QString &name);
int GetStoreID(Database &db, const QString &name);
int GetDaoGouID(Database &db, const QString &name);
int GetAdminID(Database &db, const QString &name);
// The member holding that card number, or 0 when none does or when the
// number is a replaced (lost) card's (IsReplacedCard).
int GetUserIDByCard(Database &db, const QString &card);
int GetUserIDByName(Database &db, const QString &name);
int GetServiceIDByName(Database &db, const QString &name);
int GetServiceIDByCard(Database &db, const QString &card);

// True when `card` is the number a member's lost card had before it was
// replaced (TblCardReplace): a number refused wherever a card is typed and
// never issued again. Throws DbError.
bool IsReplacedCard(Database &db, const QString &card);

// The drop-down lists of stores and shop assistants: (trimmed name, id) of
// the shown rows, in the order entered. The stores are those the operator
// may pick: every shown store when the login's store id is "0" (or empty),
// else only that store.
QuerySource ShownStores(const QString &dianMianId);
QuerySource ShownShopAssistants();

// An operation's check that the store or shop assistant picked in a list is
// still on file (another till may have removed it): the refusal, focusing
// the list (cbStore, cbSalePerson), or nothing. Throws DbError.
Check MissingStore(Database &db, qint64 storeId);
Check MissingShopAssistant(Database &db, qint64 daoGouId);

// A bill number counted on from the rows on file: the first of
// number(rows), number(rows + 1), ... that `taken` does not find stored
// already (rows deleted since, another till's bill, a number of an older
// rule that reads the same). Run it inside the transaction that writes the
// bill, so that no other till takes the same number meanwhile. Throws what
// `taken` throws (DbError).
QString NextFreeBillNo(qint64 rows, const std::function<QString(qint64)> &number,
                       const std::function<bool(const QString &)> &taken);
