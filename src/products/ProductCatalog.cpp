/*
 * Keeps the Pro2 table in step with the catalogue window's fields. add and modify both clean the
 * typed fields and validate them in order, then check inside a transaction that the code is unique
 * before writing. bindColumns yields the thirteen column values in the order that both the INSERT
 * and the UPDATE list them, so the three must change together. load reads back through
 * Pro2_View_All, turning stored prices into text and NULL prices into empty fields.
 */
#include "products/ProductCatalog.h"

#include "data/Database.h"
#include "data/Lookups.h"
#include "data/Money.h"
#include "data/TextRules.h"

#include <QVariantList>

namespace
{

// A price as the column receives it: empty text stays empty (NULL).
QVariant priceValue(const QString &text)
{
    // An empty price becomes a null double, so the column holds NULL rather than 0. Unparsable
    // text falls back to 0.0, but add and modify only get here after validate has accepted every
    // non-empty price.
    if (text.isEmpty())
        return QVariant(QMetaType(QMetaType::Double));
    return ParseNumber(text).value_or(0.0);
}

bool isPrice(const QString &text)
{
    // Text counts as a price only when both the text rule and the parse accept it.
    return IsNumberText(text) && ParseNumber(text).has_value();
}

QString priceText(const QVariant &value)
{
    // A NULL column reads back as empty text, the form that priceValue turns back into NULL.
    return value.isNull() ? QString() : NumberText(value.toDouble());
}

} // namespace

ProductFields ProductFields::cleaned() const
{
    ProductFields f = *this;
    for (QString *text : {&f.sortName, &f.brandName, &f.danweiName, &f.card, &f.name, &f.pinYing,
                          &f.jinJia, &f.shouJia, &f.pifaJia, &f.chandi, &f.other}) {
        *text = CleanText(*text);
        // A null result is replaced by an empty literal, so each field binds as an empty text.
        if (text->isNull())
            *text = QStringLiteral(""); // stored as an empty text, never NULL
    }
    return f;
}

Check ProductCatalog::validate(const ProductFields &f)
{
    // The required fields are checked first, in the window's order, so the first empty one is the
    // one reported and focused.
    if (f.card.isEmpty())
        return Refusal{QStringLiteral("编码不能为空！"), QStringLiteral("Edit2")};
    if (f.name.isEmpty())
        return Refusal{QStringLiteral("产品名不能为空！"), QStringLiteral("Edit3")};
    if (f.pinYing.isEmpty())
        return Refusal{QStringLiteral("拼音首字母不能为空！"), QStringLiteral("Edit4")};
    if (f.shouJia.isEmpty())
        return Refusal{QStringLiteral("零售价不能为空！"), QStringLiteral("Edit6")};
    const struct {
        const QString &text;
        const char *caption;
        const char *focus;
        bool required;
    } prices[] = {{f.jinJia, "进货价", "Edit5", false},
                  {f.shouJia, "零售价", "Edit6", true},
                  {f.pifaJia, "批发价", "Edit7", false}};
    for (const auto &p : prices) {
        // An empty buying or wholesale price is allowed and stored as NULL; the retail price,
        // marked required, is always checked.
        if (p.text.isEmpty() && !p.required)
            continue;
        const QString caption = QString::fromUtf8(p.caption);
        // The range is tested before parsing, so a well-formed but too large figure gets the range
        // message, not the not-a-number one.
        if (IsNumberText(p.text) && Money::outOfRange(p.text))
            return Refusal{Money::OutOfRangeMessage(caption), QString::fromLatin1(p.focus)};
        if (!isPrice(p.text))
            return Refusal{caption + QStringLiteral("必须是数字，请重新输入！"),
                           QString::fromLatin1(p.focus)};
    }
    return std::nullopt;
}

void ProductCatalog::bindColumns(const ProductFields &f, QVariantList &binds)
{
    // The flags go in as 1 or 0. A picked id wins over its name; a zero id falls back to looking
    // the id up by name.
    binds << f.card << f.name << f.pinYing << priceValue(f.jinJia) << priceValue(f.shouJia)
          << priceValue(f.pifaJia) << f.chandi << f.other << (f.tejia ? 1 : 0) << (f.show ? 1 : 0)
          << (f.sortId > 0 ? f.sortId : GetProSortID(m_db, f.sortName))
          << (f.brandId > 0 ? f.brandId : GetBrandID(m_db, f.brandName))
          << (f.danweiId > 0 ? f.danweiId : GetDanweiID(m_db, f.danweiName));
}

Check ProductCatalog::add(const ProductFields &typed, qint64 *newId)
{
    const ProductFields f = typed.cleaned();
    if (Check refusal = validate(f))
        return refusal;

    // The code check and the insert share one transaction; a refusal returns before anything is
    // inserted.
    Transaction tx(m_db);
    if (m_db.exec(QStringLiteral("SELECT 1 FROM Pro2 WHERE Pro2Card = ?"), {f.card}).next())
        return Refusal{QStringLiteral("此产品编码已经存在，不能重复，请换一个试试！"),
                       QStringLiteral("Edit2")};
    QVariantList binds;
    bindColumns(f, binds);
    const qint64 id = m_db.insert(
        QStringLiteral("INSERT INTO Pro2 (Pro2Card, Pro2Name, Pro2PinYing, Pro2JinJia, "
                       "Pro2ShouJia, Pro2PifaJia, Pro2Chandi, Pro2Other, Pro2TejiaYes, Pro2Show, "
                       "Pro2SortID, Pro2BrandID, Pro2DanweiID) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        binds);
    tx.commit();
    // newId is optional and is filled only after the commit has succeeded.
    if (newId)
        *newId = id;
    return std::nullopt;
}

Check ProductCatalog::modify(qint64 id, const ProductFields &typed)
{
    const ProductFields f = typed.cleaned();
    if (Check refusal = validate(f))
        return refusal;

    Transaction tx(m_db);
    // The product's own row is left out, so it may keep its code but cannot take another
    // product's.
    if (m_db.exec(QStringLiteral("SELECT 1 FROM Pro2 WHERE Pro2Card = ? AND Pro2ID <> ?"),
                  {f.card, id})
            .next())
        return Refusal{QStringLiteral("这个编码已经存在，不能为重复，请换一个！"),
                       QStringLiteral("Edit2")};
    QVariantList binds;
    bindColumns(f, binds);
    binds << id;
    const int changed = m_db.update(
        QStringLiteral("UPDATE Pro2 SET Pro2Card = ?, Pro2Name = ?, Pro2PinYing = ?, "
                       "Pro2JinJia = ?, Pro2ShouJia = ?, Pro2PifaJia = ?, Pro2Chandi = ?, "
                       "Pro2Other = ?, Pro2TejiaYes = ?, Pro2Show = ?, Pro2SortID = ?, "
                       "Pro2BrandID = ?, Pro2DanweiID = ? WHERE Pro2ID = ?"),
        binds);
    // Anything but one changed row means there is no product with this id; returning here skips
    // the commit.
    if (changed != 1)
        return Refusal{QStringLiteral("没有找到要修改的产品，请刷新列表后再试！"), QString()};
    tx.commit();
    return std::nullopt;
}

std::optional<ProductFields> ProductCatalog::load(qint64 id)
{
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT * FROM Pro2_View_All WHERE Pro2ID = ?"), {id});
    if (!q.next())
        return std::nullopt;
    ProductFields f;
    // Texts are trimmed on reading, so padding stored in the columns does not reach the fields.
    const auto text = [&q](const char *column) { return q.value(column).toString().trimmed(); };
    f.sortName = text("ProSortName");
    f.brandName = text("BrandName");
    f.danweiName = text("DanweiName");
    // The ids are kept so a later modify writes back the same rows even when two rows share a
    // name.
    f.sortId = q.value("Pro2SortID").toLongLong();
    f.brandId = q.value("Pro2BrandID").toLongLong();
    f.danweiId = q.value("Pro2DanweiID").toLongLong();
    f.card = text("Pro2Card");
    f.name = text("Pro2Name");
    f.pinYing = text("Pro2PinYing");
    f.jinJia = priceText(q.value("Pro2JinJia"));
    f.shouJia = priceText(q.value("Pro2ShouJia"));
    f.pifaJia = priceText(q.value("Pro2PifaJia"));
    f.chandi = text("Pro2Chandi");
    f.other = text("Pro2Other");
    // Only a stored 1 counts as true; any other value, NULL included, reads as false.
    f.tejia = q.value("Pro2TejiaYes").toInt() == 1;
    f.show = q.value("Pro2Show").toInt() == 1;
    return f;
}
