/*
 * Reads and edits a member's open bill in S_Order. Statement and ColumnWidths feed the grid.
 * TotalsOf sums the lines so the checkout can compare them through SameBill. AddLine, DeleteLine
 * and Abandon each write in a transaction of their own.
 */
#include "sales/OpenBill.h"

#include "data/Database.h"
#include "data/TextRules.h"
#include "sales/PointsRule.h"

namespace OpenBill
{

QuerySource Statement(qint64 memberId)
{
    // Reads S_Order_All, whose category, brand, assistant and shop names the grid shows; the
    // totals below read S_Order.
    return {QStringLiteral("SELECT OrderID AS 序号, ProSortName AS 类别, ProName AS 产品, "
                           "ProPrice AS 价格, ProSalePrice AS 打折价, ProJifen AS 积分, "
                           "ProShuliang AS 数量, ProSalePrice2 AS 总价格, ProJifen2 AS 总积分, "
                           "BrandName AS 品牌, DaogouName AS 导购, StoreName AS 店名 "
                           "FROM S_Order_All WHERE UserID = ? ORDER BY OrderID"),
            {memberId}};
}

QList<int> ColumnWidths()
{
    // Twelve widths, one per selected column.
    return {60, 80, 200, 60, 60, 60, 60, 60, 60, 90, 50, 75};
}

Totals TotalsOf(Database &db, qint64 memberId)
{
    // COALESCE makes a member with no lines read 0, 0 and a count of 0 rather than nulls.
    QSqlQuery q = db.exec(QStringLiteral("SELECT COALESCE(SUM(ProSalePrice2), 0), "
                                         "COALESCE(SUM(ProJifen2), 0), COUNT(*) "
                                         "FROM S_Order WHERE UserID = ?"),
                          {memberId});
    Totals t;
    // If no row comes back, every total stays zero.
    if (q.next()) {
        t.amount = Money::fromVariant(q.value(0));
        t.points = q.value(1).toDouble();
        t.lines = q.value(2).toInt();
    }
    return t;
}

bool SameBill(const Totals &a, const Totals &b)
{
    // Amounts are compared as Money values. Points go through SamePoints, to the ten-thousandth,
    // so tiny differences in the summed doubles do not count as a change.
    return a.lines == b.lines && a.amount == b.amount && PointsRule::SamePoints(a.points, b.points);
}

qint64 AddLine(Database &db, qint64 memberId, qint64 adminId, const SaleLineInput &in,
               const SaleLineFigures &f)
{
    Transaction tx(db);
    const qint64 id = db.insert(
        QStringLiteral("INSERT INTO S_Order (UserID, StoreID, BrandID, ProSortID, DaoGouID, "
                       "AdminID, ProName, ProPrice, ProSalePrice, ProShuLiang, ProJiFen, "
                       "ProSalePrice2, ProJifen2, OrderOther) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {memberId, in.store.id, in.brand.id, in.category.id, in.daogou.id, adminId,
         NotNullText(in.name), f.price.toVariant(), f.salePrice.toVariant(), f.quantity, f.points,
         f.amount.toVariant(), f.linePoints, NotNullText(in.remark)});
    tx.commit();
    return id;
}

void DeleteLine(Database &db, qint64 orderId)
{
    Transaction tx(db);
    db.exec(QStringLiteral("DELETE FROM S_Order WHERE OrderID = ?"), {orderId});
    tx.commit();
}

void Abandon(Database &db, qint64 memberId)
{
    Transaction tx(db);
    db.exec(QStringLiteral("DELETE FROM S_Order WHERE UserID = ?"), {memberId});
    tx.commit();
}

} // namespace OpenBill
