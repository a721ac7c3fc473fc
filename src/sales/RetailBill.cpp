/*
 * Implements the retail bill for both sale screens: the numbering rules, reads of a bill's lines
 * and totals from S_Order, the member and product lookups, and adding or removing lines. Product
 * lookup branches on the mode given at construction. Inventory mode walks Pro_Tiao, Pro_Kuan and
 * Pro_Huo, then SL_ProSort and SL_Brand, all in our database. Host mode reads PType and
 * PType_CateGory through host(), which throws when that database is not open. AddLine and
 * RemoveLine each open a transaction, refuse when IsBooked finds the bill in S_Sale, and commit
 * only after their single write, so any earlier return commits nothing. Refusals carry the name of
 * the entry box the screen should focus.
 */
#include "sales/RetailBill.h"

#include "data/Database.h"
#include "data/Lookups.h"
#include "data/Money.h"
#include "data/Outcome.h"
#include "data/SqlDialect.h"
#include "data/TextRules.h"
#include "members/MemberCard.h"
#include "sales/PointsRule.h"
#include "sales/SaleLine.h"

#include <cmath>

namespace
{

// Object names of the screen's entry boxes, put into each refusal as the box to focus.
const QString CardBox = QStringLiteral("edt_CardNo");
const QString BarcodeBox = QStringLiteral("edt_ProdTiao");
const QString DiscountPriceBox = QStringLiteral("edt_DisCountPrice");
const QString QuantityBox = QStringLiteral("edt_Num");

// A product price read from a table: a number, or text holding one; the
// text the price box shows it as.
struct StoredPrice {
    Money price;
    QString text;
};
// Numbers and numeric text take the same path. The value's string form is parsed and negatives are
// refused. The number is then rendered with NumberText and parsed again as Money, so the Money and
// the shown text come from the same digits. A text that Money::parse does not accept is refused as
// well.
std::optional<StoredPrice> StoredPriceOf(const QVariant &value)
{
    const std::optional<double> price = ParseNumber(value.toString());
    if (!price || *price < 0)
        return std::nullopt;
    const QString text = NumberText(*price);
    const std::optional<Money> money = Money::parse(text);
    if (!money)
        return std::nullopt;
    return StoredPrice{*money, text};
}

// The lookup results share one shape: Found sets only the product, and NotFound sets only a
// refusal focused on the barcode box.
RetailProductLookup Found(const RetailProduct &product)
{
    RetailProductLookup r;
    r.product = product;
    return r;
}

RetailProductLookup NotFound(const QString &message, bool clearEntry = false)
{
    RetailProductLookup r;
    r.refusal = Refusal{message, BarcodeBox};
    r.clearEntry = clearEntry;
    return r;
}

// Marks a barcode that no product carries; AddLine replaces this message with its own shorter one.
// clearEntry is passed through, and only the host lookup sets it.
RetailProductLookup Unknown(const QString &message, bool clearEntry)
{
    RetailProductLookup r = NotFound(message, clearEntry);
    r.unknownBarcode = true;
    return r;
}

RetailProductLookup BadPrice()
{
    return NotFound(QStringLiteral("该产品的价格不是有效的金额，请检查产品资料！"));
}

// Eleven columns titled in Chinese. The text ends in a space so ListSource and EmptyListSource can
// append their where clause directly. The left joins keep a line whose store, brand, category,
// operator or assistant row is gone; those columns then show null.
const QString ListColumns = QStringLiteral(
    "Select SO.OrderID 序号, SS.StoreName 店名, SB.BrandName 品牌, SP.ProSortName 类名, "
    "AM.Admin_Name 操作员, SD.DaoGouName 导购员, SO.ProName 产品名, SO.ProPrice 产品价格,  "
    "SO.ProSalePrice 打折价, SO.ProJiFen 积分, SO.ProShuLiang 数量 From S_Order SO "
    "Left Join SL_Store SS On SO.StoreID = SS.StoreID "
    "Left Join SL_Brand SB On SO.BrandID = SB.BrandID "
    "Left Join SL_ProSort SP On SP.ProSortID = SO.ProSortID "
    "Left Join Admin AM On AM.Admin_ID = SO.AdminID "
    "Left Join SL_DaoGou SD On SD.DaoGouID = SO.DaoGouID ");

} // namespace

RetailBill::RetailBill(Database &db, RetailMode mode, Database *host)
    : m_db(db), m_mode(mode), m_host(host)
{
}

// Only LookupHost calls this, and it checks again on each call, so an inventory-mode bill never
// needs the host database. The DbError thrown here is how LookupProduct reports an unreadable host
// database.
Database &RetailBill::host()
{
    if (!m_host || !m_host->isOpen())
        throw DbError(QStringLiteral("没有打开第三方软件的数据库，请在“设置”中指定后再试。"));
    return *m_host;
}

// --- Rules -------------------------------------------------------------------

QString RetailBill::DateDigits(const QDate &date)
{
    // Example: 2023-12-25 gives "2023" + "12" + "25" = "20231225".
    return QString::number(date.year()) + QString::number(date.month()) +
           QString::number(date.day());
}

QString RetailBill::BillNo(const QDate &date, qint64 orderRows)
{
    // Example: 2023-12-25 with 41 rows in S_Order gives "20231225" + "42" = "2023122542".
    return DateDigits(date) + QString::number(orderRows + 1);
}

QString RetailBill::WalkInNo(const QDate &date, qint64 walkInCards)
{
    // Example: 2023-12-25 with 7 walk-in cards gives "XX" + "20231225" + "8" = "XX202312258".
    return QStringLiteral("XX") + DateDigits(date) + QString::number(walkInCards + 1);
}

std::optional<QString> RetailBill::DiscountPriceText(const QString &price, const QString &factor,
                                                     int exponent)
{
    // Both texts are trimmed and must parse as typed numbers before they reach SaleLine. Nothing
    // is returned while either is not a number.
    if (!ParseTypedNumber(price.trimmed()) || !ParseTypedNumber(factor.trimmed()))
        return std::nullopt;
    return SaleLine::DiscountedPriceText(price.trimmed(), factor.trimmed(), exponent);
}

QStringList RetailBill::DiscountFactors()
{
    // Descends in steps of 0.05 from 1 to 0.10; the list shows them in this order.
    return {QStringLiteral("1"),    QStringLiteral("0.95"), QStringLiteral("0.90"),
            QStringLiteral("0.85"), QStringLiteral("0.80"), QStringLiteral("0.75"),
            QStringLiteral("0.70"), QStringLiteral("0.65"), QStringLiteral("0.60"),
            QStringLiteral("0.55"), QStringLiteral("0.50"), QStringLiteral("0.45"),
            QStringLiteral("0.40"), QStringLiteral("0.35"), QStringLiteral("0.30"),
            QStringLiteral("0.25"), QStringLiteral("0.20"), QStringLiteral("0.15"),
            QStringLiteral("0.10")};
}

bool RetailBill::PasswordMatches(const Member &member, const QString &typed)
{
    // Only the stored password is trimmed. The typed text is compared as given, so a typed leading
    // or trailing space makes it fail.
    return typed == member.cardPassword.trimmed();
}

Refusal RetailBill::WrongPassword()
{
    return Refusal{QStringLiteral("录入的卡密码不正确,请重新录入!"), CardBox};
}

QString RetailBill::SaleBillNo(const QString &billNo)
{
    // IsBooked and NextBillNo look up S_Sale by this prefixed form; the S_Order lines keep the
    // bare number.
    return QStringLiteral("零售") + billNo;
}

// --- Reads of our database ---------------------------------------------------

QString RetailBill::NextBillNo(Database &db, const QDate &date)
{
    // The count covers every order row, not only the date's rows. NextFreeBillNo gets this count,
    // the rule that turns a count into a number, and a test of whether a number is taken.
    const qint64 rows =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM S_Order"), {}, 0).toLongLong();
    return NextFreeBillNo(
        rows, [&](qint64 n) { return BillNo(date, n); },
        [&](const QString &billNo) {
            // A number is taken when S_Order lines still hold it, or when S_Sale holds its
            // prefixed booked form.
            return db
                .scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM S_Order WHERE FBillNo = ?) "
                                       "OR EXISTS (SELECT 1 FROM S_Sale WHERE FBillNo = ?)"),
                        {billNo, SaleBillNo(billNo)}, 0)
                .toBool();
        });
}

QString RetailBill::NextWalkInNo(Database &db, const QDate &date)
{
    // Counts cards containing XX anywhere, using the pattern %XX%. XX is passed through
    // LikeEscaped, LikeEscape completes the clause, and Sql::Like supplies the operator for this
    // database.
    const qint64 cards =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM User_Info WHERE User_Card %1 ?%2")
                      .arg(Sql::Like(db), LikeEscape),
                  {QLatin1Char('%') + LikeEscaped(QStringLiteral("XX")) + QLatin1Char('%')}, 0)
            .toLongLong();
    return WalkInNo(date, cards);
}

bool RetailBill::IsBooked(Database &db, const QString &billNo)
{
    // LIMIT 1 with next(): true as soon as one S_Sale row carries the prefixed number.
    return db
        .exec(QStringLiteral("SELECT 1 FROM S_Sale WHERE FBillNo = ? LIMIT 1"),
              {SaleBillNo(billNo)})
        .next();
}

RetailTotals RetailBill::TotalsOf(Database &db, const QString &billNo)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT COALESCE(SUM(ProSalePrice * ProShuLiang), 0), "
                                         "COALESCE(SUM(ProShuLiang), 0), "
                                         "COALESCE(SUM(ProJiFen * ProShuLiang), 0), "
                                         "COUNT(*) FROM S_Order WHERE FBillNo = ?"),
                          {billNo});
    RetailTotals t;
    if (q.next()) {
        t.amount = Money::fromVariant(q.value(0));
        // The sum of quantities is read as a double and rounded to the nearest whole number, so a
        // sum returned as a real still gives a whole count.
        t.pieces = std::llround(q.value(1).toDouble());
        t.points = q.value(2).toDouble();
        t.lines = q.value(3).toInt();
    }
    return t;
}

QuerySource RetailBill::ListSource(const QString &billNo)
{
    return {ListColumns + QStringLiteral("where SO.FBillNo = ? Order By SO.OrderID"), {billNo}};
}

QuerySource RetailBill::EmptyListSource()
{
    // Filters on OrderID -1 so the list shows the same columns with no line.
    return {ListColumns + QStringLiteral("where SO.OrderID = -1"), {}};
}

QList<int> RetailBill::ColumnWidths()
{
    // One width per column of ListColumns, with the narrow first one for 序号.
    return {30, 80, 80, 80, 80, 80, 80, 80, 80, 80, 80};
}

// --- Lookups and lines ---------------------------------------------------------

RetailMemberLookup RetailBill::LookupMember(const QString &typedCard, const QDateTime &now,
                                            bool cardPasswordEnabled)
{
    RetailMemberLookup r;
    // FindMemberByCard receives the empty-card message, the no-match message and the box to focus.
    const FoundMember found =
        FindMemberByCard(m_db, typedCard,
                         {QStringLiteral("会员卡卡号不能为空,请先输入会员卡号!"),
                          QStringLiteral("录入的卡号不正确,请核对录入的卡号是否正确!"), CardBox});
    if (found.refusal) {
        r.refusal = found.refusal;
        // A card typed that finds nobody (or two members) starts the bill over.
        r.resetBill = !found.card.isEmpty();
        return r;
    }
    const std::optional<Member> &member = found.member;
    const bool host = m_mode == RetailMode::Host;
    // Locked is tested before expiry. In both cases only the card box is cleared and the bill is
    // kept. Host mode words the lock message by the card, inventory mode by the user.
    if (member->locked()) {
        r.refusal = Refusal{
            host ? QStringLiteral("该卡已被锁定!") : QStringLiteral("该用户已被锁定!"), CardBox};
        r.clearCard = true;
        return r;
    }
    if (MemberCard::Expired(*member, now)) {
        r.refusal =
            Refusal{host ? QStringLiteral("该卡已过期!") : QStringLiteral("该卡已过期"), CardBox};
        r.clearCard = true;
        return r;
    }
    // The member is returned even when a password is still required; the caller must check it with
    // PasswordMatches before using the member.
    r.member = member;
    r.needsPassword = cardPasswordEnabled;
    return r;
}

RetailProductLookup RetailBill::LookupProduct(const QString &barcode, bool customerLoaded)
{
    // AddLine calls this with customerLoaded set to true, so only the screen's own lookups can get
    // this refusal.
    if (!customerLoaded)
        return NotFound(QStringLiteral("请先录入会员卡信息!"));
    const QString code = barcode.trimmed();
    if (code.isEmpty())
        return NotFound(QStringLiteral("产品条码不能为空!"));
    return m_mode == RetailMode::Host ? LookupHost(code) : LookupInventory(code);
}

// Follows barcode row → style (Pro_Kuan) → article (Pro_Huo) → category and brand names; a missing
// step at any point refuses. When several barcode rows match, the one with the lowest Pro_TiaoID
// is used.
RetailProductLookup RetailBill::LookupInventory(const QString &code)
{
    RetailProduct p;
    p.barcode = code;
    qint64 kuanId = 0;
    {
        QSqlQuery q = m_db.exec(QStringLiteral("SELECT Pro_TiaoID, Pro_KuanID FROM Pro_Tiao WHERE "
                                               "Pro_TiaoTiaoMa = ? ORDER BY Pro_TiaoID LIMIT 1"),
                                {code});
        if (!q.next())
            return Unknown(QStringLiteral("录入的产品条码不正确, 请验证录入的产品条码是否正确!"),
                           false);
        p.id = q.value(0).toLongLong();
        kuanId = q.value(1).toLongLong();
    }
    const QString noArticle = QStringLiteral("根据录入的产品条码,没有找到对应的货号!");
    const QVariant huoId = m_db.scalar(
        QStringLiteral("SELECT Pro_HuoID FROM Pro_Kuan WHERE Pro_KuanID = ?"), {kuanId});
    // An invalid value means no style row was found for the barcode's Pro_KuanID.
    if (!huoId.isValid())
        return NotFound(noArticle);
    QSqlQuery huo = m_db.exec(QStringLiteral("SELECT Pro_HuoName, Pro_ShouJia, Pro_Other, "
                                             "Pro_SordID, Pro_BrankID FROM Pro_Huo "
                                             "WHERE Pro_HuoID = ?"),
                              {huoId});
    if (!huo.next())
        return NotFound(noArticle);
    p.name = huo.value(0).toString();
    const std::optional<StoredPrice> price = StoredPriceOf(huo.value(1));
    p.memo = huo.value(2).toString();
    p.sortId = huo.value(3).toLongLong();
    p.brandId = huo.value(4).toLongLong();
    // Releases the article query before the category and brand reads on the same database.
    huo.finish();
    // A price that fails StoredPriceOf is refused only after the other article columns have been
    // read.
    if (!price)
        return BadPrice();
    p.price = price->price;
    p.priceText = price->text;

    const QString noSort = QStringLiteral("根据录入的产品条码在产品类中没有找到对应的产品类别!");
    const QVariant sort = m_db.scalar(
        QStringLiteral("SELECT TRIM(ProSortName) FROM SL_ProSort WHERE ProSortID = ?"), {p.sortId});
    if (!sort.isValid())
        return NotFound(noSort);
    p.sort = sort.toString();
    const QVariant brand = m_db.scalar(
        QStringLiteral("SELECT TRIM(BrandName) FROM SL_Brand WHERE BrandID = ?"), {p.brandId});
    // A missing brand gets the same message as a missing category.
    if (!brand.isValid())
        return NotFound(noSort);
    p.brand = brand.toString();
    return Found(p);
}

// Reads the host's PType by barcode, taking the first row by rowid. A miss also asks the screen to
// clear its entry area.
RetailProductLookup RetailBill::LookupHost(const QString &code)
{
    Database &hostDb = host();
    RetailProduct p;
    p.barcode = code;
    qint64 category = 0;
    QVariant retailPrice;
    {
        QSqlQuery q = hostDb.exec(QStringLiteral("SELECT TypeID, FullName, RetailPrice, Category, "
                                                 "Comment FROM PType WHERE BarCode = ? "
                                                 "ORDER BY rowid LIMIT 1"),
                                  {code});
        if (!q.next())
            return Unknown(QStringLiteral("根据录入的产品条码,没有找到对应的产品!"), true);
        p.id = q.value(0).toLongLong();
        p.name = q.value(1).toString();
        retailPrice = q.value(2);
        // The category is matched by its absolute value. Example: a stored -12 is looked up as
        // Code 12 and kept as brandId 12.
        category = std::llabs(q.value(3).toLongLong());
        p.memo = q.value(4).toString();
    }
    const std::optional<StoredPrice> price = StoredPriceOf(retailPrice);
    if (!price)
        return BadPrice();
    p.price = price->price;
    p.priceText = price->text;

    // The host's products carry no category of ours: the first local one.
    {
        QSqlQuery sort = m_db.exec(QStringLiteral("SELECT ProSortID, TRIM(ProSortName) FROM "
                                                  "SL_ProSort ORDER BY ProSortID LIMIT 1"));
        // With no local category at all, sortId stays 0 and sort stays empty, and the product is
        // still found.
        if (sort.next()) {
            p.sortId = sort.value(0).toLongLong();
            p.sort = sort.value(1).toString();
        }
    }
    // The host's category is shown as the brand; its Code is the brand id.
    const QVariant brand = hostDb.scalar(
        QStringLiteral(
            "SELECT TRIM(Name) FROM PType_CateGory WHERE Code = ? ORDER BY rowid LIMIT 1"),
        {category});
    // A category with no name row leaves brand empty and brandId 0; the product is still found.
    if (brand.isValid()) {
        p.brand = brand.toString();
        p.brandId = category;
    }
    return Found(p);
}

RetailLineResult RetailBill::AddLine(const RetailLineRequest &r)
{
    // Opened before the booked check so that the check and the insert run in one transaction.
    // Every return before commit() leaves the transaction uncommitted.
    Transaction tx(m_db);
    if (IsBooked(m_db, r.billNo))
        return Refused<RetailLineResult>(QStringLiteral("该单据已经结帐，不能再加入产品！"));

    if (r.barcode.trimmed().isEmpty())
        return Refused<RetailLineResult>(QStringLiteral("产品条码不能为空!"), BarcodeBox);
    // The product is read again by its barcode, so the line stores the current price, names and
    // ids rather than what the screen showed.
    const RetailProductLookup found = LookupProduct(r.barcode, true);
    if (!found.product) {
        // A barcode of no product at all has the entry's own message.
        return Refused<RetailLineResult>(
            found.unknownBarcode ? Refusal{QStringLiteral("录入的产品条码不正确!"), BarcodeBox}
                                 : *found.refusal);
    }
    const RetailProduct &p = *found.product;

    const QString priceText = r.discountPrice.trimmed();
    if (priceText.isEmpty())
        return Refused<RetailLineResult>(QStringLiteral("折扣价不能为空!"), DiscountPriceBox);
    // Only numeric text too large for Money gets the range message; other text falls through to
    // the "digits only" refusal below.
    if (IsNumberText(priceText) && Money::outOfRange(priceText))
        return Refused<RetailLineResult>(Money::OutOfRangeMessage(QStringLiteral("折扣价")),
                                         DiscountPriceBox);
    const std::optional<double> typedPrice = ParseTypedNumber(priceText.trimmed());
    if (!typedPrice)
        return Refused<RetailLineResult>(QStringLiteral("折扣价只能为数字!"), DiscountPriceBox);
    // Rounded before any other use, so the stored sale price, the points and the line amount all
    // come from the rounded figure.
    const double roundedPrice = SaleLine::RoundTo(*typedPrice, r.priceExponent);

    const QString quantityText = r.quantity.trimmed();
    bool ok = false;
    const int quantity = quantityText.toInt(&ok);
    // IsDigitsText rejects the signs and spaces that QString::toInt would accept. The ok flag
    // catches overflow, and the last test rejects 0.
    if (!IsDigitsText(quantityText) || !ok || quantity < 1)
        return Refused<RetailLineResult>(QStringLiteral("数量必须是大于0的整数!"), QuantityBox);
    // A barcode scanned into the quantity box by mistake is no quantity.
    if (quantity > RetailBill::MaxQuantity)
        return Refused<RetailLineResult>(
            QStringLiteral("数量不能超过%1!").arg(RetailBill::MaxQuantity), QuantityBox);
    // The line total is tested before any Money is built from it. For example, 99999.99 × 99999
    // must still parse as Money; otherwise the refusal goes to the quantity box.
    if (!Money::parse(NumberText(roundedPrice * quantity)))
        return Refused<RetailLineResult>(
            Money::OutOfRangeMessage(QStringLiteral("本行金额（折扣价×数量）")), QuantityBox);
    const Money salePrice = Money::fromDouble(roundedPrice);
    const Money amount = SaleLine::LineAmount(salePrice, quantity);

    // The focus set here replaces whatever MissingStore put into the refusal.
    if (Check missing = MissingStore(m_db, r.storeId)) {
        missing->focus = QStringLiteral("cb_Store");
        return Refused<RetailLineResult>(*missing);
    }
    // No shop assistant picked (the shop keeps none) is 0.
    if (r.daoGouId != 0) {
        if (Check missing = MissingShopAssistant(m_db, r.daoGouId)) {
            missing->focus = QStringLiteral("cb_DaoGou");
            return Refused<RetailLineResult>(*missing);
        }
    }

    // Points are per unit and come from the rounded sale price and the points setting. LinePoints
    // combines them with the quantity for ProJifen2.
    const double points =
        PointsRule::RetailUnitPoints(salePrice.toDouble(), PointsRule::Setting(m_db));
    // UserID is always 0 on a line; the customer is recorded in S_Sale at checkout. ProSalePrice2
    // holds the line amount and ProJifen2 the line's points.
    const QString sql = QStringLiteral(
        "INSERT INTO S_Order (StoreID, UserID, BrandID, ProSortID, AdminID, DaoGouID, ProName, "
        "ProPrice, ProSalePrice, ProJiFen, FTiaoID, ProShuLiang, OrderOther, FBillNo, FBillDate, "
        "ProSalePrice2, ProJifen2) VALUES (?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    RetailLineResult result;
    // The message passed to WriteStep includes the statement itself. The value the insert returns
    // becomes orderId.
    result.orderId = WriteStep(
        QStringLiteral("向销售临时表插入记录时出错,事务已回滚,SQL语句如下：\r%1\n").arg(sql), [&] {
            return m_db.insert(
                sql, {r.storeId, p.brandId, p.sortId, r.adminId, r.daoGouId, NotNullText(p.name),
                      p.price.toVariant(), salePrice.toVariant(), points, p.id, quantity,
                      CleanText(r.remark), r.billNo, r.billDate.toString(Qt::ISODate),
                      amount.toVariant(), PointsRule::LinePoints(points, quantity)});
        });
    tx.commit();
    return result;
}

std::optional<Refusal> RetailBill::RemoveLine(const QString &billNo, qint64 orderId)
{
    Transaction tx(m_db);
    if (IsBooked(m_db, billNo))
        return Refusal{QStringLiteral("该单据已经结帐，不能再删除产品！"), QString()};
    // Deleting by both OrderID and FBillNo stops an id from a stale list from removing a line of
    // another bill.
    const int removed = WriteStep(QStringLiteral("删除当前记录时出错,事务已回滚!\n"), [&] {
        return m_db.update(QStringLiteral("DELETE FROM S_Order WHERE OrderID = ? AND FBillNo = ?"),
                           {orderId, billNo});
    });
    // Zero rows means the line was already gone. This refusal returns before commit(), leaving the
    // transaction uncommitted.
    if (removed != 1)
        return Refusal{QStringLiteral("该产品已不在当前单据中，请刷新列表！"), QString()};
    tx.commit();
    return std::nullopt;
}
