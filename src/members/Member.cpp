/*
 * Reads members from User_Info and finds them by id or by card. FromRecord maps a full row by
 * column name, and MemberFieldText turns one field into a label's text. The card lookups ask
 * IsReplacedCard first, so a replaced number never finds a member. FindMemberByCard puts together
 * the cleaning of the typed text, the lookup for a card's only holder, and the choice of refusal
 * message.
 */
#include "members/Member.h"

#include "data/Database.h"
#include "data/Lookups.h"
#include "data/TextRules.h"

#include <QSqlRecord>
#include <cmath>

Member Member::FromRecord(const QSqlRecord &r)
{
    // A column the record lacks gives an invalid QVariant, which turns into an empty text.
    const auto text = [&r](const char *column) {
        return r.value(QLatin1String(column)).toString();
    };
    Member m;
    m.id = r.value(QStringLiteral("User_ID")).toLongLong();
    m.card = text("User_Card");
    m.name = text("User_Name");
    m.sex = text("User_Sex");
    m.points = r.value(QStringLiteral("User_Num")).toDouble();
    m.spending = r.value(QStringLiteral("User_MoneyAll")).toDouble();
    m.balance = Money::fromVariant(r.value(QStringLiteral("User_ChuZhi")));
    m.birthday = text("User_Brithday");
    m.tel = text("User_Tel");
    m.mobi = text("User_Mobi");
    m.address = text("User_Address");
    m.work = text("User_Work");
    m.wenhua = text("User_Wenhua");
    m.other = text("User_Other");
    m.likeColor = text("User_LikeColor");
    m.size = text("User_Size");
    m.yaowei = text("User_Yaowei");
    m.validUntil = text("User_Date");
    // locked() counts only the value 1 as locked; any other value means the card is in use.
    m.stop = r.value(QStringLiteral("User_Stop")).toInt();
    m.cardPassword = text("User_CardPWD");
    m.inputDate = text("User_InputDate");
    return m;
}

QString MemberFieldText(const Member &m, MemberField field)
{
    switch (field) {
    case MemberField::Card:
        return m.card;
    case MemberField::Name:
        return m.name;
    case MemberField::Sex:
        return m.sex;
    case MemberField::Points:
        return NumberText(m.points);
    case MemberField::WholePoints:
        // nearbyint uses the current rounding mode; with the default mode, halves go to even: 2.5
        // shows 2 and 3.5 shows 4.
        return NumberText(std::nearbyint(m.points));
    case MemberField::Spending:
        return TotalText(m.spending);
    case MemberField::Balance:
        return m.balance.toString();
    case MemberField::Birthday:
        return m.birthday;
    case MemberField::Tel:
        return m.tel;
    case MemberField::Mobi:
        return m.mobi;
    case MemberField::Address:
        return m.address;
    case MemberField::Work:
        return m.work;
    case MemberField::Wenhua:
        return m.wenhua;
    case MemberField::Other:
        return m.other;
    case MemberField::LikeColor:
        return m.likeColor;
    case MemberField::Size:
        return m.size;
    case MemberField::Yaowei:
        return m.yaowei;
    case MemberField::ValidUntil:
        return m.validUntil;
    case MemberField::InputDate:
        return m.inputDate;
    }
    // Reached only for a value outside the enum, which shows as an empty text.
    return QString();
}

Check ReplacedCardRefusal(Database &db, const QString &card, const QString &focus)
{
    if (!IsReplacedCard(db, card))
        return std::nullopt;
    return Refusal{ReplacedCardMessage, focus};
}

QString MissingCardMessage(Database &db, const QString &card, const QString &notFound)
{
    return IsReplacedCard(db, card) ? ReplacedCardMessage : notFound;
}

QString CardText(const QString &typed)
{
    return CleanText(typed);
}

FoundMember FindMemberByCard(Database &db, const QString &typed, const CardMessages &messages)
{
    FoundMember found;
    // The cleaned card is kept in the result even on a refusal, so the window can show what was
    // looked up.
    found.card = CardText(typed);
    if (found.card.isEmpty()) {
        found.refusal = Refusal{messages.empty, messages.focus};
        return found;
    }
    // Only a card's one holder is taken; a shared card gives nothing here.
    found.member = LoadOnlyMemberByCard(db, found.card);
    if (found.member)
        return found;
    // Here no single holder was found. The card is not replaced, so if LoadMemberByCard still
    // finds a member, two or more members hold the card.
    if (IsReplacedCard(db, found.card))
        found.refusal = Refusal{ReplacedCardMessage, messages.focus};
    else if (LoadMemberByCard(db, found.card))
        found.refusal = Refusal{SharedCardMessage, messages.focus};
    else
        found.refusal = Refusal{messages.notFound, messages.focus};
    return found;
}

std::optional<Member> LoadMemberByCard(Database &db, const QString &card)
{
    if (IsReplacedCard(db, card))
        return std::nullopt;
    // ORDER BY User_ID makes the lowest id win when several members share the card.
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT * FROM User_Info WHERE User_Card = ? ORDER BY User_ID LIMIT 1"),
        {card});
    if (!q.next())
        return std::nullopt;
    return Member::FromRecord(q.record());
}

std::optional<Member> LoadOnlyMemberByCard(Database &db, const QString &card)
{
    if (IsReplacedCard(db, card))
        return std::nullopt;
    // Two rows at most tell "exactly one" from "more than one".
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT * FROM User_Info WHERE User_Card = ? LIMIT 2"), {card});
    if (!q.next())
        return std::nullopt;
    const Member found = Member::FromRecord(q.record());
    // A second row means the card is shared, so no member is returned.
    if (q.next())
        return std::nullopt;
    return found;
}

std::optional<Member> LoadMember(Database &db, qint64 id)
{
    // This looks up by id only, with no replaced-card check.
    QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM User_Info WHERE User_ID = ?"), {id});
    if (!q.next())
        return std::nullopt;
    return Member::FromRecord(q.record());
}
