#include "countcards/ServiceItems.h"

#include "data/Database.h"
#include "data/TextRules.h"

namespace ServiceItems
{

namespace
{

const QString ListColumns =
    QStringLiteral("SELECT FServiceCard AS 代码, FServiceName AS 名称, FShowed AS 是否显示, "
                   "FMemo AS 备注 FROM TblServiceInfo ");

Check Refused(const QString &message, const QString &focus)
{
    return Refusal{message, focus};
}

// The code and name are required, the code first.
Check MissingText(const QString &code, const QString &name, const QString &codeBox)
{
    if (code.isEmpty())
        return Refused(QStringLiteral("服务项目代码不能为空!"), codeBox);
    if (name.isEmpty())
        return Refused(QStringLiteral("服务项目名称不能为空!"), QStringLiteral("edt_ServiceName"));
    return std::nullopt;
}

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
    return {QStringLiteral("SELECT FServiceName, FID FROM TblServiceInfo WHERE FShowed = 1 "
                           "ORDER BY FID"),
            {}};
}

QString DuplicateMessage()
{
    return QStringLiteral("定义的服务项目已存在, 不能重复定义!");
}

Check Add(Database &db, const ServiceItemInput &input)
{
    const QString code = CleanText(input.code);
    const QString name = CleanText(input.name);
    if (Check missing = MissingText(code, name, QStringLiteral("edt_ServiceCard")))
        return missing;

    Transaction tx(db);
    if (FindByCode(db, code))
        return Refused(DuplicateMessage(), QStringLiteral("edt_ServiceCard"));
    WriteStep(QStringLiteral("添加服务项目时出现异常, 错误SQL如下 "), [&] {
        db.exec(QStringLiteral("INSERT INTO TblServiceInfo (FServiceCard, FServiceName, FShowed, "
                               "FMemo) VALUES (?, ?, ?, ?)"),
                {code, name, input.shown ? 1 : 0, CleanText(input.memo)});
    });
    tx.commit();
    return std::nullopt;
}

Check Modify(Database &db, const ServiceItemInput &input)
{
    const QString code = CleanText(input.code);
    const QString name = CleanText(input.name);
    if (Check missing = MissingText(code, name, QStringLiteral("edt_ServiceCode")))
        return missing;

    Transaction tx(db);
    const int rows = WriteStep(QStringLiteral("更新计次项目记录时异常, 错误SQL如下："), [&] {
        return db.update(QStringLiteral("UPDATE TblServiceInfo SET FServiceName = ?, FMemo = ?, "
                                        "FShowed = ? WHERE FServiceCard = ?"),
                         {name, CleanText(input.memo), input.shown ? 1 : 0, code});
    });
    if (rows == 0)
        return Refused(QStringLiteral("该服务项目已不存在（可能已在其他收银台修改），请重新选择!"),
                       QStringLiteral("edt_ServiceCode"));
    tx.commit();
    return std::nullopt;
}

std::optional<ServiceItem> FindByCode(Database &db, const QString &code)
{
    return FindOne(db, QStringLiteral("FServiceCard = ?"), CleanText(code));
}

std::optional<ServiceItem> FindById(Database &db, qint64 id)
{
    return FindOne(db, QStringLiteral("FID = ?"), id);
}

} // namespace ServiceItems
