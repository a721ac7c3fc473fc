/*
 * Builds and runs the count statistics queries: the top-up or consumption rows of a period,
 * optionally narrowed to one item, shop assistant, store and operator, and the totals over the
 * same condition. Where produces the shared condition text with its binds. Rows puts that
 * condition after a column list and Joins; TotalsSource puts it after a sum select on the bare
 * history table. Compute runs the totals statement and turns its one result row into the four
 * display texts. The name lists come from ServiceItems and the shared lookups.
 */
#include "countcards/CountStatistics.h"

#include "countcards/ServiceItems.h"
#include "data/Database.h"
#include "data/Lookups.h"
#include "data/SqlDialect.h"
#include "data/TextRules.h"

#include <QStringList>

namespace CountStatistics
{

namespace
{

const QString DayFormat = QStringLiteral("yyyy-MM-dd");

// The condition on the history rows `h`: the range as two day texts,
// which order a stamp of the day alone ("2024-03-05") and one with a time
// ("2024-03-05 23:59:59") both inside it, then item, shop assistant,
// store and operator when one is chosen. Every value bound.
QuerySource Where(const Criteria &c)
{
    // The dates are compared as text. The upper bound is exclusive, so any stamp of the end day,
    // with or without a time, sorts below the next day's "yyyy-MM-dd".
    QStringList terms{QStringLiteral("h.FDate >= ?"), QStringLiteral("h.FDate < ?")};
    // A non-empty stamp replaces the matching day. Otherwise the end bound is the day after
    // endDay, formatted as yyyy-MM-dd.
    QVariantList binds{c.fromStamp.isEmpty() ? c.startDay.toString(DayFormat) : c.fromStamp,
                       c.untilStamp.isEmpty() ? c.endDay.addDays(1).toString(DayFormat)
                                              : c.untilStamp};
    // An id of 0 means "every one" and adds no term.
    const std::pair<const char *, qint64> chosen[] = {{"h.FServiceID", c.serviceId},
                                                      {"h.FDaoGouID", c.salesPersonId},
                                                      {"h.FStoreID", c.storeId},
                                                      {"h.FAdminID", c.operatorId}};
    for (const auto &[column, id] : chosen) {
        if (id == 0)
            continue;
        // Only fixed column names from the array enter the SQL text; each id is bound.
        terms << QLatin1String(column) + QStringLiteral(" = ?");
        binds << id;
    }
    // For example, item 7 and store 2 give "h.FDate >= ? AND h.FDate < ? AND h.FServiceID = ? AND
    // h.FStoreID = ?" with binds [from, until, 7, 2].
    return {terms.join(QStringLiteral(" AND ")), binds};
}

QString Table(Mode mode)
{
    return mode == Mode::TopUps ? QStringLiteral("TblAddCardCountHistory")
                                : QStringLiteral("TblCardCountSaleHistory");
}

// The history row's own member, item, shop assistant, store and operator.
const QString Joins = QStringLiteral("LEFT JOIN User_Info u ON u.User_ID = h.FUserID "
                                     "JOIN TblServiceInfo si ON si.FID = h.FServiceID "
                                     "LEFT JOIN SL_DaoGou dg ON dg.DaoGouID = h.FDaoGouID "
                                     "LEFT JOIN SL_Store st ON st.StoreID = h.FStoreID "
                                     "LEFT JOIN admin a ON a.Admin_ID = h.FAdminID WHERE ");

const QString TopUpColumns = QStringLiteral(
    "SELECT h.FID AS 序号, u.User_Card AS 卡号, u.User_Name AS 姓名, si.FServiceName AS 计次项目, "
    "h.FDate AS 充次日期, h.FCount AS 充次次数, h.FAfterCount AS 可用次数, "
    "h.FPayMoney AS 充次金额, h.FScore AS 积分, dg.DaoGouName AS 销售员, st.StoreName AS 门店, "
    "a.Admin_Name AS 操作员, h.FMemo AS 备注 FROM TblAddCardCountHistory h ");

const QString ConsumptionColumns = QStringLiteral(
    "SELECT h.FID AS 序号, u.User_Card AS 卡号, u.User_Name AS 姓名, si.FServiceName AS 计次项目, "
    "h.FCount AS 消费次数, dg.DaoGouName AS 销售员, st.StoreName AS 门店, a.Admin_Name AS 操作员, "
    "h.FScore AS 积分, h.FDate AS 消费日期, h.FMemo AS 备注 FROM TblCardCountSaleHistory h ");

const QString Zero = QStringLiteral("0");

} // namespace

// Refuses only when both days are valid and the end comes first. A missing day passes here.
Check Criteria::check() const
{
    if (startDay.isValid() && endDay.isValid() && endDay < startDay)
        return Refusal{QStringLiteral("开始日期不能大于结束日期!"), QStringLiteral("EndDate")};
    return std::nullopt;
}

Totals Totals::Initial()
{
    return {QStringLiteral("0.00"), Zero, Zero, Zero};
}

QuerySource TotalsSource(const Database &db, const Criteria &criteria, Mode mode)
{
    // Sql::Total: no overflow error on absurd stored counts, and 0 for no
    // rows, which shows as the figures before any computation.
    const QuerySource where = Where(criteria);
    // Top-ups sum money, count and points in that order; consumptions sum only the count.
    const QString sums = mode == Mode::TopUps
                             ? QStringList{Sql::Total(db, QStringLiteral("h.FPayMoney")),
                                           Sql::Total(db, QStringLiteral("h.FCount")),
                                           Sql::Total(db, QStringLiteral("h.FScore"))}
                                   .join(QStringLiteral(", "))
                             : Sql::Total(db, QStringLiteral("h.FCount"));
    // There are no joins, so every condition column must come from the alias h, which Where
    // already uses.
    return {QStringLiteral("SELECT ") + sums + QStringLiteral(" FROM ") + Table(mode) +
                QStringLiteral(" h WHERE ") + where.sql,
            where.binds};
}

Totals Compute(Database &db, const Criteria &criteria, Mode mode)
{
    const QuerySource source = TotalsSource(db, criteria, mode);
    QSqlQuery q = db.exec(source.sql, source.binds);
    // The sum select yields one row even over no matching rows, so no row at all is treated as a
    // database failure.
    if (!q.next())
        throw DbError(QStringLiteral("统计失败：没有结果"));
    // Value indexes follow the order of the sums. Money goes through TotalText, counts and points
    // through NumberText, and the other mode's figure stays "0".
    if (mode == Mode::TopUps)
        return {TotalText(q.value(0).toDouble()), NumberText(q.value(1).toDouble()),
                NumberText(q.value(2).toDouble()), Zero};
    return {Zero, Zero, Zero, NumberText(q.value(0).toDouble())};
}

QuerySource Rows(const Criteria &criteria, Mode mode)
{
    const QuerySource where = Where(criteria);
    const QString &columns = mode == Mode::TopUps ? TopUpColumns : ConsumptionColumns;
    // Rows are ordered by stamp; FID breaks ties between rows with the same stamp.
    return {columns + Joins + where.sql + QStringLiteral(" ORDER BY h.FDate, h.FID"), where.binds};
}

QuerySource EmptyRows()
{
    // The grid shown before any computation always carries the top-up titles.
    return {TopUpColumns + Joins + QStringLiteral("h.FID = -1"), {}};
}

QList<int> Widths(Mode mode)
{
    // The 13 and 11 widths match TopUpColumns and ConsumptionColumns in order.
    if (mode == Mode::TopUps)
        // 序号 卡号 姓名 计次项目 充次日期 充次次数 可用次数 充次金额 积分 销售员 门店 操作员 备注
        return {80, 80, 100, 100, 120, 70, 70, 70, 80, 80, 80, 80, 200};
    // 序号 卡号 姓名 计次项目 消费次数 销售员 门店 操作员 积分 消费日期 备注
    return {80, 80, 100, 100, 70, 80, 80, 80, 80, 120, 150};
}

QuerySource ItemNames()
{
    return ServiceItems::Shown();
}

QuerySource SalesPersonNames()
{
    return ShownShopAssistants();
}

QuerySource StoreNames(const QString &dianMianId)
{
    return ShownStores(dianMianId);
}

QuerySource OperatorNames()
{
    // Lists every operator as (trimmed name, id), with no shown filter.
    return {QStringLiteral("SELECT TRIM(Admin_Name), Admin_ID FROM admin ORDER BY Admin_ID"), {}};
}

QString NoStoreMessage()
{
    return QStringLiteral("数据库中没有找到本店的资料，请与管理员联系。");
}

} // namespace CountStatistics
