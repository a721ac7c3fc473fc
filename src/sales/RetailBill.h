#pragma once

#include "data/Money.h"
#include "data/QuerySource.h"
#include "data/Refusal.h"
#include "members/Member.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class Database;

// The two retail sale screens. Both write a bill's lines into S_Order under
// the bill number and sell to a member or to a walk-in customer; they differ
// in where the products come from.
enum class RetailMode {
    // Sale mode "2" (零售录单): barcoded goods of the inventory tables
    // Pro_Tiao, Pro_Kuan and Pro_Huo in our own database.
    Inventory,
    // Sale mode "3" (销售): the host system's products PType and
    // PType_CateGory, read from its own database.
    Host,
};

// What the customer confirmation of a retail screen found for a card.
struct RetailMemberLookup {
    std::optional<Member> member; // set: the card may be used
    std::optional<Refusal> refusal;
    bool resetBill = false; // the card is unknown: the screen starts over (ResetBill)
    bool clearCard = false; // locked or expired: the card box is emptied
    // The card password must be asked (and checked with PasswordMatches)
    // before the member is shown.
    bool needsPassword = false;
};

// A product as the retail screens show it, from either source.
struct RetailProduct {
    qint64 id = 0;      // the line's FTiaoID: Pro_TiaoID (mode "2") or TypeID (mode "3")
    QString barcode;    // as looked up (trimmed)
    QString name;       // 产品
    Money price;        // 价格
    QString priceText;  // the price as the price box shows it
    QString sort;       // 分类
    QString brand;      // 品牌
    QString memo;       // 备注
    qint64 brandId = 0; // SL_Brand id (mode "2") or the host category's Code (mode "3")
    qint64 sortId = 0;  // SL_ProSort id
};

struct RetailProductLookup {
    std::optional<RetailProduct> product;
    std::optional<Refusal> refusal;
    // No product has the barcode.
    bool unknownBarcode = false;
    // The entry area is emptied as well (mode "3", a barcode not found).
    bool clearEntry = false;
};

// One line as the entry area holds it when 加入 is pressed. The store and the
// shop assistant are the ids of the rows picked in their lists; the product
// is read again by its barcode.
struct RetailLineRequest {
    QString billNo;
    QDate billDate;
    QString barcode;       // 条码
    QString discountPrice; // 折扣价, as typed
    QString quantity;      // 数量, as typed
    QString remark;        // 备注
    qint64 storeId = 0;    // 店名
    qint64 daoGouId = 0;   // 导购
    qint64 adminId = 0;    // the logged-in operator
    // Decimal exponent the discount price is rounded to: ShopSettings::FFloatNum.
    int priceExponent = -2;
};

struct RetailLineResult {
    std::optional<Refusal> refusal; // set: nothing was written
    qint64 orderId = 0;             // the new S_Order row otherwise
};

// A bill's totals as stored in S_Order: what the screen shows and what the
// checkout books.
struct RetailTotals {
    Money amount;      // sum of 打折价 x 数量
    qint64 pieces = 0; // sum of 数量
    double points = 0; // sum of 积分 x 数量
    int lines = 0;
};

// Everything the retail screens compute or read and write besides the
// payment: bill and walk-in numbers, the member and product lookups, the
// bill's lines (their points by PointsRule), its list and its totals.
class RetailBill
{
public:
    // `host` is the host system's database (HostDatabase::db()); only mode
    // "3" reads it, and there it must be open.
    RetailBill(Database &db, RetailMode mode, Database *host = nullptr);

    RetailMode mode() const { return m_mode; }

    // The most pieces one line takes.
    static constexpr int MaxQuantity = 99999;

    // --- Rules --------------------------------------------------------------

    // Year, month and day in plain decimal without padding ("202435").
    static QString DateDigits(const QDate &date);
    // The bill number: the date digits, then the number of order rows + 1.
    static QString BillNo(const QDate &date, qint64 orderRows);
    // The walk-in number: "XX", the date digits, then the number of members
    // whose card contains "XX" + 1.
    static QString WalkInNo(const QDate &date, qint64 walkInCards);
    // The discount price of a price and a discount factor, rounded to the
    // decimals the shop sets (exponent: ShopSettings::FFloatNum), as the
    // discount price box shows it and as the line stores it; nothing when
    // either text is not a number.
    static std::optional<QString> DiscountPriceText(const QString &price, const QString &factor,
                                                    int exponent);
    // The 19 discount factors of the discount list, "1" first.
    static QStringList DiscountFactors();
    // The typed card password against the stored one (trimmed).
    static bool PasswordMatches(const Member &member, const QString &typed);
    static Refusal WrongPassword();
    // The FBillNo a booked bill has in S_Sale: "零售" + bill number.
    static QString SaleBillNo(const QString &billNo);

    // --- Reads of our database ---------------------------------------------

    // The next bill number for `date`. A number already used by a line or a
    // booked bill (the rule repeats numbers once order rows are deleted, and
    // dates like 2024-1-11 and 2024-11-1 share their digits) is passed over
    // for the next count. Throws DbError.
    static QString NextBillNo(Database &db, const QDate &date);
    // The walk-in number for `date`. Throws DbError.
    static QString NextWalkInNo(Database &db, const QDate &date);
    // True when the bill has been booked (an S_Sale row carries its number).
    static bool IsBooked(Database &db, const QString &billNo);
    // The bill's totals as stored. Throws DbError.
    static RetailTotals TotalsOf(Database &db, const QString &billNo);

    // The list of the bill's lines (购买产品列表), eleven columns titled in
    // Chinese; the first (序号) is the OrderID.
    static QuerySource ListSource(const QString &billNo);
    // The same columns and no row.
    static QuerySource EmptyListSource();
    // Widths of the list's columns, in column order.
    static QList<int> ColumnWidths();

    // --- Lookups and lines of this mode ------------------------------------

    // The member confirmation, refusing in this order: an empty card, a card
    // no member holds (or two members hold), a locked card, an expired card.
    // Throws DbError.
    RetailMemberLookup LookupMember(const QString &typedCard, const QDateTime &now,
                                    bool cardPasswordEnabled);
    // The product of a barcode, with the screen's refusals in order: no
    // customer loaded, empty barcode, then those of the source. Throws
    // DbError (the host database unreadable included).
    RetailProductLookup LookupProduct(const QString &barcode, bool customerLoaded);
    // Adds one line to the bill in one transaction: the product read again
    // by its barcode, the discount price rounded to the shop's decimals,
    // the points of that price, a positive whole quantity. A refusal writes
    // nothing. Throws DbError (nothing written).
    RetailLineResult AddLine(const RetailLineRequest &request);
    // Removes one line of the bill in one transaction; a refusal when the
    // line is no longer in the bill or the bill has been booked. Throws
    // DbError (nothing written).
    std::optional<Refusal> RemoveLine(const QString &billNo, qint64 orderId);

private:
    RetailProductLookup LookupInventory(const QString &barcode);
    RetailProductLookup LookupHost(const QString &barcode);
    Database &host();

    Database &m_db;
    RetailMode m_mode;
    Database *m_host;
};
