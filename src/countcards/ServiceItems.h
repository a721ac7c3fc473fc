#pragma once

#include "data/Outcome.h"
#include "data/QuerySource.h"

#include <QString>
#include <optional>

class Database;

// One service item of the count cards (计次项目): a wash, a massage, a
// haircut. Its code never changes once entered; an item no longer sold is
// hidden, never deleted.
struct ServiceItem {
    qint64 id = 0;  // FID, what balances and records refer to as FServiceID
    QString code;   // FServiceCard
    QString name;   // FServiceName
    int showed = 1; // FShowed as stored (1 shown, 0 hidden, anything else kept)
    QString memo;
};

// What the operator typed for an item, as it stands in the boxes.
struct ServiceItemInput {
    QString code, name, memo;
    bool shown = true;
};

// The service item definitions: the list and the lookups the other
// count-card windows make.
namespace ServiceItems
{

// Longest code and name the boxes take, and the longest remark.
constexpr int MaxCodeLength = 20;
constexpr int MaxNameLength = 20;
constexpr int MaxMemoLength = 50;

// Every item, in the order entered, with the list's titles
// (代码, 名称, 是否显示, 备注).
QuerySource List();
// The same columns without a row.
QuerySource EmptyList();
// Names and ids of the shown items, in the order entered: what the top-up
// window offers.
QuerySource Shown();

// The item with that code (blanks around ignored, quotes as stored);
// nothing when there is none. Throws DbError.
std::optional<ServiceItem> FindByCode(Database &db, const QString &code);
std::optional<ServiceItem> FindById(Database &db, qint64 id);

QString DuplicateMessage();

} // namespace ServiceItems

// A new item as the definition window hands it over, and a change of an
// item (by its code) as the change dialog does.
struct NewServiceItemRequest {
    ServiceItemInput item;
};
struct ServiceItemChangeRequest {
    ServiceItemInput item;
};

// Adding and changing service items. Texts are stored trimmed with their
// quotes replaced. Check and write are one transaction, so two tills cannot
// both add a code. A refusal names the box to focus and writes nothing; a
// database failure throws DbError and leaves everything as it was.
// Written: id is the item's row (FID).
class ServiceItemEdit
{
public:
    explicit ServiceItemEdit(Database &db) : m_db(db) {}

    // A new item: code and name required, the code first (edt_ServiceCard,
    // edt_ServiceName); an existing code is refused. Throws DbError.
    std::optional<Refusal> Check(const NewServiceItemRequest &request);
    // A change of name, remark and shown flag: code and name required
    // (edt_ServiceCode, edt_ServiceName); an item removed meanwhile is
    // refused. Throws DbError.
    std::optional<Refusal> Check(const ServiceItemChangeRequest &request);
    Outcome Run(const NewServiceItemRequest &request);
    Outcome Run(const ServiceItemChangeRequest &request);

private:
    Database &m_db;
};
