/*
 * Turns a report window's days and chosen shop, operator and shop assistant into an AND-joined SQL
 * condition with positional "?" placeholders and a parallel list of bound values, and supplies the
 * selects that fill those choice lists. ReportCriteria checks and formats the days;
 * BuildReportWhere adds the half-open date range, then asks addChoice for each of the three
 * choices. Column names go into the SQL text itself, so column() must pass each one first; only
 * values are bound.
 */
#include "data/ReportCriteria.h"

#include "data/Database.h"
#include "data/Lookups.h"

#include <QRegularExpression>
#include <QStringList>

namespace
{

// The time is literal text, so every day starts at midnight: 2024-03-05 gives "2024-03-05
// 00:00:00".
const QString DayStart = QStringLiteral("yyyy-MM-dd 00:00:00");

// A column of the caller's select: a plain or table-qualified identifier.
QString column(const QString &name)
{
    // "SaleDate" and "s.SaleDate" pass; "a.b.c", "Sale Date" or an empty name throw, because the
    // name is written into the SQL unbound.
    static const QRegularExpression plain(
        QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?$"));
    if (!plain.match(name).hasMatch())
        throw DbError(QStringLiteral("无效的名称：%1").arg(name));
    return name;
}

bool isAll(const QString &choice)
{
    const QString text = choice.trimmed();
    // A blank or all-space choice counts as every one, just as 全部 does.
    return text.isEmpty() || text == AllChoice;
}

// "column = ?" for a shop, operator or shop assistant chosen: by the id of
// the row picked, else by its name.
void addChoice(Database &db, const QString &name, qint64 pickedId, const QString &columnName,
               MatchBy by, int (*lookup)(Database &, const QString &), QStringList &conditions,
               QVariantList &binds)
{
    // Nothing is added, neither condition nor bind, so conditions and binds stay the same length.
    if (columnName.isEmpty() || isAll(name))
        return;
    conditions << column(columnName) + QStringLiteral(" = ?");
    // By name, the text is bound exactly as chosen, without trimming.
    if (by == MatchBy::Name) {
        binds << name;
        return;
    }
    // An id picked in the list wins over the name, which tells two rows of one name apart.
    if (pickedId > 0) {
        binds << pickedId;
        return;
    }
    const qint64 id = lookup(db, name);
    // An unknown name compares with NULL, which no row equals (id 0 is the
    // "none" of many rows and must not be matched).
    binds << (id > 0 ? QVariant(id) : QVariant());
}

} // namespace

Check ReportCriteria::check() const
{
    const auto inRange = [](const QDate &day) {
        return day >= FirstReportDay && day <= LastReportDay;
    };
    // The start is checked first, then the end, then their order, so focus goes to the first box
    // at fault.
    if (!startDay.isValid() || !inRange(startDay))
        return Refusal{QStringLiteral("开始日期无效，请重新选择！"), QStringLiteral("dtpStart")};
    if (!endDay.isValid() || !inRange(endDay))
        return Refusal{QStringLiteral("结束日期无效，请重新选择！"), QStringLiteral("dtpEnd")};
    if (refuseReversed && endDay < startDay)
        return Refusal{QStringLiteral("结束日期不能早于开始日期！"), QStringLiteral("dtpEnd")};
    return std::nullopt;
}

QString ReportCriteria::fromText() const
{
    return fromStamp.isEmpty() ? startDay.toString(DayStart) : fromStamp;
}

QString ReportCriteria::untilText() const
{
    // With start 2024-03-01 and end 2024-03-31 this gives "2024-04-01 00:00:00", so the half-open
    // range includes all of the 31st.
    return untilStamp.isEmpty() ? endDay.addDays(1).toString(DayStart) : untilStamp;
}

bool ReportCriteria::anyShop() const
{
    return isAll(shop);
}

bool ReportCriteria::anyOperator() const
{
    return isAll(operatorName);
}

bool ReportCriteria::anySalesPerson() const
{
    return isAll(salesPerson);
}

Check BuildReportWhere(Database &db, const ReportCriteria &criteria, const ReportColumns &columns,
                       QuerySource &where)
{
    where = QuerySource();
    if (const Check refusal = criteria.check())
        return refusal;
    const QString date = column(columns.date);
    // Both dates go through column() before any lookup runs; the two binds line up with these two
    // placeholders.
    QStringList conditions{date + QStringLiteral(" >= ?"), date + QStringLiteral(" < ?")};
    QVariantList binds{criteria.fromText(), criteria.untilText()};
    // Conditions and binds are appended in step, so the N-th "?" always meets the N-th value.
    addChoice(db, criteria.shop, criteria.shopId, columns.shop, columns.shopBy, GetStoreID,
              conditions, binds);
    addChoice(db, criteria.operatorName, criteria.operatorId, columns.operatorColumn,
              columns.operatorBy, GetAdminID, conditions, binds);
    addChoice(db, criteria.salesPerson, criteria.salesPersonId, columns.salesPerson,
              columns.salesPersonBy, GetDaoGouID, conditions, binds);
    where.sql = conditions.join(QStringLiteral(" AND "));
    where.binds = binds;
    return std::nullopt;
}

QuerySource ReportShopNames()
{
    // Each list select gives the name first and the id second.
    return {QStringLiteral(
                "SELECT StoreName, StoreID FROM SL_Store WHERE StoreShow = '1' ORDER BY StoreID"),
            {}};
}

QuerySource ReportOperatorNames()
{
    return {QStringLiteral("SELECT Admin_Name, Admin_ID FROM admin ORDER BY Admin_ID"), {}};
}

QuerySource ReportSalesPersonNames()
{
    return {
        QStringLiteral(
            "SELECT DaoGouName, DaoGouID FROM SL_DaoGou WHERE DaoGouShow = '1' ORDER BY DaoGouID"),
        {}};
}
