/*
 * Builds the read-only queries of the count records window: members found by card or name, one
 * member's count balances, and the top-up or consumption history of a member or of a service item,
 * plus a row-less variant of each grid and its column widths. Each query is a QuerySource that
 * pairs SQL text with its bound values, so typed text and ids go in as binds. The select texts are
 * fixed column lists followed by a shared join tail that ends in "WHERE ". Each public function
 * only appends its condition and ordering.
 */
#include "countcards/CountRecords.h"

#include "data/TextSearch.h"

namespace CountRecords
{

namespace
{

// The member grid's columns; `second` and `third` are 卡号 and the name in
// the order of the variant.
QString MemberColumns(const QString &second, const QString &third)
{
    // Gives sixteen titled columns, then the hidden FUserID. The two-argument QString::arg fills
    // %1 and %2 in one pass, so a "%2" inside the first argument is not substituted again.
    return QStringLiteral(
               "SELECT User_Info.User_ID AS 序号, %1, %2, User_Info.User_Sex AS 性别, "
               "User_Info.User_Num AS 积分, User_Info.User_ChuZhi AS 储值, "
               "User_Info.User_MoneyAll AS 消费金额, User_Info.User_Brithday AS 出生年月, "
               "User_Info.User_Tel AS 固定电话, User_Info.User_Mobi AS 手机, "
               "User_Info.User_Address AS 家庭地址, User_Info.User_Work AS 职业, "
               "User_Info.User_LikeColor AS 爱好颜色, User_Info.User_Wenhua AS 学历, "
               "User_Info.User_Date AS 录入日期, User_Info.User_Other AS 备注, "
               "User_Info.User_ID AS \"FUserID\"")
        .arg(second, third);
}

// Shared by both member column orders and by EmptyMembers.
const QString CardColumn = QStringLiteral("User_Info.User_Card AS 卡号");

QString MemberSelect(History history)
{
    const QString name = QStringLiteral("User_Info.User_Name AS 名称");
    // For top-ups the name comes before the card (序号, 名称, 卡号, …); for consumptions the card comes
    // first.
    return history == History::TopUps ? MemberColumns(name, CardColumn)
                                      : MemberColumns(CardColumn, name);
}

// (The hidden id columns' names are quoted: the server gives an unquoted
// name back in lower case, and the windows find these columns by name.)
const QString BalanceSelect = QStringLiteral(
    "SELECT c.FID AS 序号, u.User_Name AS 姓名, u.User_Card AS 卡号, si.FServiceName AS 计次项目, "
    "c.FEnabledCount AS 可用次数, c.FCount AS 总次数, c.FMemo AS 备注, c.FUserID AS \"FUserID\", "
    "c.FServiceID AS \"FServiceID\" "
    "FROM TblAddCardCount c JOIN TblServiceInfo si ON si.FID = c.FServiceID "
    "LEFT JOIN User_Info u ON u.User_ID = c.FUserID WHERE ");

// The history row's own member, item, shop assistant, store and operator.
const QString HistoryJoins = QStringLiteral("LEFT JOIN User_Info u ON u.User_ID = h.FUserID "
                                            "JOIN TblServiceInfo si ON si.FID = h.FServiceID "
                                            "LEFT JOIN SL_DaoGou dg ON dg.DaoGouID = h.FDaoGouID "
                                            "LEFT JOIN SL_Store st ON st.StoreID = h.FStoreID "
                                            "LEFT JOIN admin a ON a.Admin_ID = h.FAdminID WHERE ");

// `atShow` renames only the date and count titles. HistorySelect always passes false; only
// EmptyHistory can pass true.
QString TopUpSelect(bool atShow)
{
    return QStringLiteral("SELECT h.FID AS 序号, u.User_Name AS 姓名, u.User_Card AS 卡号, "
                          "si.FServiceName AS 计次项目, h.FDate AS %1, h.FCount AS %2, "
                          "h.FBeforeCount AS 充次前次数, h.FAfterCount AS 充次后次数, "
                          "dg.DaoGouName AS 销售员, st.StoreName AS 门店, a.Admin_Name AS 操作员, "
                          "h.FPayMoney AS 充次金额, h.FScore AS 积分, h.FMemo AS 备注 "
                          "FROM TblAddCardCountHistory h ")
               .arg(atShow ? QStringLiteral("操作日期") : QStringLiteral("充次日期"),
                    atShow ? QStringLiteral("次数") : QStringLiteral("充次次数")) +
           HistoryJoins;
}

// Ten titled columns. The inner JOIN on TblServiceInfo in HistoryJoins leaves out history rows
// whose item row is gone.
const QString ConsumptionSelect =
    QStringLiteral("SELECT h.FID AS 序号, u.User_Name AS 姓名, u.User_Card AS 卡号, "
                   "si.FServiceName AS 计次项目, h.FCount AS 消费次数, dg.DaoGouName AS 销售员, "
                   "st.StoreName AS 门店, h.FDate AS 消费日期, a.Admin_Name AS 操作员, "
                   "h.FMemo AS 备注 FROM TblCardCountSaleHistory h ") +
    HistoryJoins;

QString HistorySelect(History history)
{
    return history == History::TopUps ? TopUpSelect(false) : ConsumptionSelect;
}

} // namespace

// A non-blank card decides the search on its own. When both boxes are filled, the name is ignored.
std::optional<QuerySource> Members(const Database &db, const QString &card, const QString &name,
                                   History history)
{
    const QString cardText = card.trimmed();
    const QString nameText = name.trimmed();
    // The card is matched with "=", so it must equal the stored card exactly after trimming.
    if (!cardText.isEmpty())
        return QuerySource{MemberSelect(history) +
                               QStringLiteral(" FROM User_Info WHERE User_Info.User_Card = ? "
                                              "ORDER BY User_Info.User_ID"),
                           {cardText}};
    if (!nameText.isEmpty())
        return MembersContaining(db, MemberSelect(history), SearchedText::Name, nameText,
                                 SearchOrder::OldestFirst);
    // Reached when both texts are blank after trimming, e.g. card "  " and name "".
    return std::nullopt;
}

// Always uses the consumption order (卡号 before the name), whatever History is later chosen.
QuerySource EmptyMembers(bool atShow)
{
    const QString name = atShow ? QStringLiteral("User_Info.User_Name AS 客户名称")
                                : QStringLiteral("User_Info.User_Name AS 名称");
    // The condition User_ID = -1 gives the grid its titles without a row.
    return {MemberColumns(CardColumn, name) +
                QStringLiteral(" FROM User_Info WHERE User_Info.User_ID = -1"),
            {}};
}

QuerySource Balances(qint64 memberId)
{
    return {BalanceSelect + QStringLiteral("c.FUserID = ? ORDER BY c.FID"), {memberId}};
}

QuerySource EmptyBalances()
{
    return {BalanceSelect + QStringLiteral("c.FID = -1"), {}};
}

QuerySource MemberHistory(History history, qint64 memberId)
{
    // MemberHistory has no FShowed filter, unlike ItemHistory.
    return {HistorySelect(history) + QStringLiteral("h.FUserID = ? ORDER BY h.FID"), {memberId}};
}

QuerySource ItemHistory(History history, qint64 serviceId)
{
    // Only a shown item has a history here: the row of a hidden one shows none.
    return {HistorySelect(history) +
                QStringLiteral("h.FServiceID = ? AND si.FShowed = 1 ORDER BY h.FID"),
            {serviceId}};
}

QuerySource EmptyHistory(History history, bool atShow)
{
    // `atShow` matters only for top-ups; the consumption titles never change.
    const QString select = history == History::TopUps ? TopUpSelect(atShow) : ConsumptionSelect;
    return {select + QStringLiteral("h.FID = -1"), {}};
}

QList<int> MemberWidths()
{
    // Sixteen widths, one for each titled member column; the hidden FUserID gets none.
    QList<int> widths(16, 80);
    widths[0] = 50;
    return widths;
}

QList<int> BalanceWidths()
{
    // 序号 姓名 卡号 计次项目 可用次数 总次数 备注
    return {80, 100, 100, 100, 50, 50, 300};
}

QList<int> HistoryWidths(History history)
{
    // The 14 and 10 widths match the titled columns of TopUpSelect and ConsumptionSelect in order.
    if (history == History::TopUps)
        // 序号 姓名 卡号 计次项目 充次日期 充次次数 充次前次数 充次后次数 销售员 门店
        // 操作员 充次金额 积分 备注
        return {80, 80, 100, 100, 120, 50, 70, 70, 80, 80, 80, 80, 80, 80};
    // 序号 姓名 卡号 计次项目 消费次数 销售员 门店 消费日期 操作员 备注
    return {80, 80, 100, 100, 70, 80, 80, 120, 80, 150};
}

QString NotFoundMessage()
{
    return QStringLiteral("没有找到该用户!");
}

} // namespace CountRecords
