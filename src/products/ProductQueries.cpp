/*
 * Builds the SQL text and bind values for the product lists: the catalogue's own list and the
 * goods picker in three modes. A list condition is a where clause plus its binds, which
 * Pro2ListSource appends to a fixed select; the goods picker gets a whole query instead. Typed
 * values always go in as bound parameters; only fixed column names, the comparison word and
 * LikeEscape are pasted into the text. Each public builder has two forms, one taking the
 * comparison from the database's dialect through Sql::Like and one using plain like.
 */
#include "products/ProductQueries.h"

#include "data/Database.h"
#include "data/SqlDialect.h"
#include "data/TextRules.h"

#include <QStringList>

namespace
{

// Mode 1 lists the catalogue's products on sale. Mode 2 joins Pro_Tiao rows to their Pro_Kuan and
// Pro_Huo rows, with optional colour, size, brand and category. Mode 3 reads the host's PType
// items. Any other mode gives empty text.
QString goodsBase(const QString &mode)
{
    // This base already ends in a where clause, so GoodsSource adds mode 1's filters with And.
    if (mode == QLatin1String("1"))
        return QStringLiteral("Select pro2id as 序号,Pro2Card as 编码, Pro2Name as 产品名,  "
                              "ProSortName as 分类, BrandName as 品牌 From Pro2_View_All where "
                              "Pro2Show = 1");
    if (mode == QLatin1String("2"))
        return QStringLiteral(
            "Select PH.Pro_HuoCard 货号, PH.Pro_HuoName 货名, PK.Pro_KuanCard 款号, "
            "PK.Pro_KuanXing 款型, SP.ProSortName 类名, SB.BrandName 品牌, SC.ColorName 颜色,  "
            "SS.SizeName 尺码, PT.Pro_TiaoTiaoMa 条码 From Pro_Tiao PT Inner Join Pro_Kuan PK On "
            "PT.Pro_KuanID = PK.Pro_KuanID Inner Join Pro_Huo PH On PH.Pro_HuoID = PK.Pro_HuoID "
            "Left Join SL_Color SC On PT.Pro_TiaoColorID = SC.ColorID Left Join SL_Size SS On "
            "SS.SizeID = PT.Pro_TiaoSizeID Left Join SL_Brand SB On PH.Pro_BrankID = SB.BrandID "
            "Left Join SL_ProSort SP On SP.ProSortID = PH.Pro_SordID ");
    if (mode == QLatin1String("3"))
        // An item's Category holds the negated Code of its category row.
        return QStringLiteral("Select PT.TypeID 序号, PT.UserCode 编码, PT.FullName 产品名,  "
                              "PTC.Name 品牌,  PT.BarCode 条码 From PType PT Left Join "
                              "PType_Category PTC On - PT.Category = PTC.Code ");
    return QString();
}

// `like`: the comparison of "contains" and "starts with" searches.
ListCondition SearchCondition(const QString &like, const Pro2Search &search)
{
    ListCondition c;
    // The clause always starts with where, so each later filter can begin with and. Pro2Show>=0
    // takes rows stored as 0 and 1 alike.
    c.sql = search.includeNotOnSale ? QStringLiteral(" where Pro2Show>=0 ")
                                    : QStringLiteral(" where Pro2Show=1 ");
    if (!search.category.isEmpty()) {
        c.sql += QStringLiteral(" and ProSortName=?");
        c.binds << search.category;
    }
    if (!search.brand.isEmpty()) {
        c.sql += QStringLiteral(" and BrandName=? ");
        c.binds << search.brand;
    }
    if (!search.keyword.isEmpty()) {
        QString column;
        // An unrecognised field leaves column empty, and the keyword is then ignored.
        if (search.field == QStringLiteral("编码"))
            column = QStringLiteral("Pro2Card");
        else if (search.field == QStringLiteral("产品名"))
            column = QStringLiteral("Pro2Name");
        else if (search.field == QStringLiteral("拼音首字母"))
            column = QStringLiteral("Pro2PinYing");
        if (!column.isEmpty()) {
            c.sql += QStringLiteral(" and %1 %2 ?%3 ").arg(column, like, LikeEscape);
            // The keyword passes through LikeEscaped before a % is added on each side, which makes
            // this a contains search.
            c.binds << QStringLiteral("%") + LikeEscaped(search.keyword) + QStringLiteral("%");
        }
    }
    return c;
}

QuerySource GoodsSource(const QString &like, const QString &mode, const GoodsFilter &filter)
{
    const QString base = goodsBase(mode);
    // An unknown mode yields an empty QuerySource instead of a query.
    if (base.isEmpty())
        return {};
    QuerySource q{base, {}};
    if (mode == QLatin1String("1")) {
        if (!filter.name.isEmpty()) {
            // Here the name search is starts-with: only a trailing % is added, as in mode 2.
            q.sql += QStringLiteral(" And Pro2Name %1 ?%2").arg(like, LikeEscape);
            q.binds << LikeEscaped(filter.name) + QStringLiteral("%");
        }
        if (!filter.category.isEmpty()) {
            q.sql += QStringLiteral(" And  ProSortName = ?");
            q.binds << filter.category;
        }
        if (!filter.brand.isEmpty()) {
            q.sql += QStringLiteral(" And BrandName = ?");
            q.binds << filter.brand;
        }
        q.sql += QStringLiteral(" Order By Pro2ID");
        return q;
    }

    // Modes 2 and 3 collect their conditions first, because whether a Where is needed depends on
    // the base text.
    QStringList conditions;
    if (mode == QLatin1String("2")) {
        if (!filter.name.isEmpty()) {
            conditions << QStringLiteral("PH.Pro_HuoName %1 ?%2").arg(like, LikeEscape);
            q.binds << LikeEscaped(filter.name) + QStringLiteral("%");
        }
        if (!filter.category.isEmpty()) {
            conditions << QStringLiteral("SP.ProSortName = ?");
            q.binds << filter.category;
        }
        if (!filter.brand.isEmpty()) {
            conditions << QStringLiteral("SB.BrandName = ?");
            q.binds << filter.brand;
        }
    } else {
        // The host's items: the name matches anywhere; the category list does not filter.
        if (!filter.name.isEmpty()) {
            // Unlike modes 1 and 2, the host's name gets a % on both sides.
            conditions << QStringLiteral("PT.FullName %1 ?%2").arg(like, LikeEscape);
            q.binds << QStringLiteral("%") + LikeEscaped(filter.name) + QStringLiteral("%");
        }
        if (!filter.brand.isEmpty()) {
            conditions << QStringLiteral("PTC.Name = ?");
            q.binds << filter.brand;
        }
    }
    if (!conditions.isEmpty()) {
        const QString joined = conditions.join(QStringLiteral(" And "));
        // The test is case-sensitive and looks for lowercase where, which neither the mode 2 nor
        // the mode 3 base holds, so Where is added. Both bases end in a space, so no space is
        // needed before it.
        q.sql +=
            base.contains(QLatin1String("where")) ? joined : QStringLiteral(" Where ") + joined;
    }
    // The items in the order they were entered (the host's file in its own).
    if (mode == QLatin1String("2"))
        q.sql += QStringLiteral(" Order By PT.Pro_TiaoID");
    return q;
}

// The comparison for the forms that take no Database, where Sql::Like cannot be asked.
const QString FileLike = QStringLiteral("like");

} // namespace

QuerySource Pro2ListSource(const ListCondition &condition)
{
    // The condition's text sits between the view and the Order by, so it must be empty or start
    // with where.
    return {QStringLiteral("Select pro2id as 序号,Pro2Card as 编码, Pro2Name as 产品名,  "
                           "ProSortName as 分类, BrandName as 品牌, DanweiName as 单位, "
                           "Pro2ShouJia as 零售价,Pro2PifaJia as 批发价 ,Pro2TejiaYes as 是否特价,"
                           "Pro2Show as 是否销售 from Pro2_View_All ") +
                condition.sql + QStringLiteral(" Order by Pro2ID"),
            condition.binds};
}

ListCondition Pro2ShownCondition(bool includeNotOnSale)
{
    // An empty condition means no where clause, which lists every row of the view.
    if (includeNotOnSale)
        return {};
    return {QStringLiteral(" where Pro2Show=1 "), {}};
}

ListCondition Pro2SpecialCondition()
{
    return {QStringLiteral(" where Pro2TejiaYes=1 "), {}};
}

ListCondition Pro2SearchCondition(const Database &db, const Pro2Search &search)
{
    return SearchCondition(Sql::Like(db), search);
}

ListCondition Pro2SearchCondition(const Pro2Search &search)
{
    // The two forms differ only in where the comparison word comes from.
    return SearchCondition(FileLike, search);
}

QuerySource GoodsQuerySource(const Database &db, const QString &mode, const GoodsFilter &filter)
{
    // The query follows the database's own comparison, so the same filter reads the same on either
    // backend.
    return GoodsSource(Sql::Like(db), mode, filter);
}

QuerySource GoodsQuerySource(const QString &mode, const GoodsFilter &filter)
{
    return GoodsSource(FileLike, mode, filter);
}

QString GoodsCodeColumn(const QString &mode)
{
    // Every mode but 1 uses 条码. Mode 3 lists both 编码 and 条码, and 条码 is the one returned.
    return mode == QLatin1String("1") ? QStringLiteral("编码") : QStringLiteral("条码");
}
