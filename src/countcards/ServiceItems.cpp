/*
 * Reads and writes the service item table: the list queries, the shown items the top-up window
 * offers, single-item lookups by code or id, and adding or changing an item. Both lookups go
 * through FindOne. ServiceItemEdit's checks use FindByCode to refuse a duplicate code on adding,
 * or a vanished one on changing. Each Run opens its transaction, checks inside it and writes every
 * text through CleanText, the same cleaning FindByCode applies to its input, so a stored code is
 * found again.
 */
#include "countcards/ServiceItems.h"

#include "data/Database.h"
#include "data/TextRules.h"

namespace ServiceItems
{

namespace
{

// The trailing space lets List and EmptyList append their ORDER BY or WHERE directly.
const QString ListColumns =
    QStringLiteral("SELECT FServiceCard AS 代码, FServiceName AS 名称, FShowed AS 是否显示, "
                   "FMemo AS 备注 FROM TblServiceInfo ");

// where is a fixed condition with one ? bound to value; when several rows match, the lowest FID
// wins. Columns are read by position, so the select list and the assignments below must stay in
// step.
std::optional<ServiceItem> FindOne(Database &db, const QString &where, const QVariant &value)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT FID, FServiceCard, FServiceName, FShowed, FMemo "
                                         "FROM TblServiceInfo WHERE ") +
                              where + QStringLiteral(" ORDER BY FID LIMIT 1"),
                          {value});
    if (!q.next())
        return std::nullopt;
    ServiceItem item;
    item.id = q.value(0).toLongLong();
    item.code = q.value(1).toString();
    item.name = q.value(2).toString();
    item.showed = q.value(3).toInt();
    item.memo = q.value(4).toString();
    return item;
}

} // namespace

QuerySource List()
{
    return {ListColumns + QStringLiteral("ORDER BY FID"), {}};
}

QuerySource EmptyList()
{
    return {ListColumns + QStringLiteral("WHERE FID = -1"), {}};
}

QuerySource Shown()
{
    // Only FShowed = 1 is offered; any other stored value counts as hidden here.
    return {QStringLiteral("SELECT FServiceName, FID FROM TblServiceInfo WHERE FShowed = 1 "
                           "ORDER BY FID"),
            {}};
}

QString DuplicateMessage()
{
    return QStringLiteral("定义的服务项目已存在, 不能重复定义!");
}

std::optional<ServiceItem> FindByCode(Database &db, const QString &code)
{
    // Cleaned the way Run stores codes, so blanks typed around a code still find it.
    return FindOne(db, QStringLiteral("FServiceCard = ?"), CleanText(code));
}

std::optional<ServiceItem> FindById(Database &db, qint64 id)
{
    return FindOne(db, QStringLiteral("FID = ?"), id);
}

} // namespace ServiceItems

namespace
{

// The code and name are required, the code first.
std::optional<Refusal> MissingText(const ServiceItemInput &input, const QString &codeBox)
{
    // Cleaning comes before the empty test, so a code of blanks only is refused.
    if (CleanText(input.code).isEmpty())
        return Refusal{QStringLiteral("服务项目代码不能为空!"), codeBox};
    if (CleanText(input.name).isEmpty())
        return Refusal{QStringLiteral("服务项目名称不能为空!"), QStringLiteral("edt_ServiceName")};
    return std::nullopt;
}

} // namespace

std::optional<Refusal> ServiceItemEdit::Check(const NewServiceItemRequest &r)
{
    if (const std::optional<Refusal> missing =
            MissingText(r.item, QStringLiteral("edt_ServiceCard")))
        return missing;
    // Run calls this inside its transaction, so the duplicate test and the insert see the same
    // table.
    if (ServiceItems::FindByCode(m_db, r.item.code))
        return Refusal{ServiceItems::DuplicateMessage(), QStringLiteral("edt_ServiceCard")};
    return std::nullopt;
}

std::optional<Refusal> ServiceItemEdit::Check(const ServiceItemChangeRequest &r)
{
    if (const std::optional<Refusal> missing =
            MissingText(r.item, QStringLiteral("edt_ServiceCode")))
        return missing;
    // The change keys on the code and never alters it; a code no longer found means the row is
    // gone.
    if (!ServiceItems::FindByCode(m_db, r.item.code))
        return Refusal{QStringLiteral("该服务项目已不存在（可能已在其他收银台修改），请重新选择!"),
                       QStringLiteral("edt_ServiceCode")};
    return std::nullopt;
}

Outcome ServiceItemEdit::Run(const NewServiceItemRequest &r)
{
    Transaction tx(m_db);
    if (const std::optional<Refusal> refusal = Check(r))
        return Refused(*refusal);
    const ServiceItemInput &in = r.item;
    const qint64 id = WriteStep(QStringLiteral("添加服务项目时出现异常, 错误SQL如下 "), [&] {
        return m_db.insert(
            QStringLiteral("INSERT INTO TblServiceInfo (FServiceCard, "
                           "FServiceName, FShowed, FMemo) VALUES (?, ?, ?, ?)"),
            {CleanText(in.code), CleanText(in.name), in.shown ? 1 : 0, CleanText(in.memo)});
    });
    tx.commit();
    Outcome done;
    // 0 in the member place: an item definition concerns no member.
    done.markWritten(OperationKind::ServiceItemEdit, id, 0);
    return done;
}

Outcome ServiceItemEdit::Run(const ServiceItemChangeRequest &r)
{
    Transaction tx(m_db);
    if (const std::optional<Refusal> refusal = Check(r))
        return Refused(*refusal);
    const ServiceItemInput &in = r.item;
    const QString code = CleanText(in.code);
    WriteStep(QStringLiteral("更新计次项目记录时异常, 错误SQL如下："), [&] {
        // The code is only in the WHERE clause, never in SET.
        m_db.update(QStringLiteral("UPDATE TblServiceInfo SET FServiceName = ?, FMemo = ?, "
                                   "FShowed = ? WHERE FServiceCard = ?"),
                    {CleanText(in.name), CleanText(in.memo), in.shown ? 1 : 0, code});
    });
    // The id is looked up again after the update; Check found this code in the same transaction,
    // so the optional holds a value.
    const qint64 id = ServiceItems::FindByCode(m_db, code)->id;
    tx.commit();
    Outcome done;
    done.markWritten(OperationKind::ServiceItemEdit, id, 0);
    return done;
}
