#pragma once

#include "data/Money.h"
#include "data/Refusal.h"

#include <QString>
#include <optional>

class Database;
class QSqlRecord;

// One member as stored in User_Info. Texts are as stored (not trimmed);
// the stored value is Money, points and spending are plain numbers.
struct Member {
    qint64 id = 0;
    QString card, name, sex;
    double points = 0;   // User_Num
    double spending = 0; // User_MoneyAll: everything bought so far
    Money balance;       // User_ChuZhi: stored value
    QString birthday;    // User_Brithday
    QString tel, mobi, address, work, wenhua, other;
    QString likeColor, size, yaowei; // the three free member fields
    QString validUntil;              // User_Date
    int stop = 0;                    // User_Stop: 1 locked, 0 in use
    QString cardPassword;            // User_CardPWD
    QString inputDate;               // User_InputDate

    bool locked() const { return stop == 1; }

    // The member of a row selected with every User_Info column.
    static Member FromRecord(const QSqlRecord &record);
};

// What a window shows of a member, field by field.
enum class MemberField {
    Card,
    Name,
    Sex,
    Points,
    WholePoints, // User_Num read as a whole number (halves to even)
    Spending,
    Balance,
    Birthday,
    Tel,
    Mobi,
    Address,
    Work,
    Wenhua,
    Other,
    LikeColor,
    Size,
    Yaowei,
    ValidUntil,
    InputDate,
};

// A field as a label shows it: numbers in their shortest decimal form.
QString MemberFieldText(const Member &member, MemberField field);

// What every window says of a typed card that was lost and replaced. It
// never names the new number: whoever found the old card must not learn it.
inline const QString ReplacedCardMessage = QStringLiteral("该卡已挂失补卡作废，不能使用！");

// The refusal of a typed card that is a replaced (lost) card's number,
// focusing the control `focus`; nothing for any other card. The lookups
// below find no member by such a number; a window that found none asks
// here which message to show. Throws DbError.
Check ReplacedCardRefusal(Database &db, const QString &card, const QString &focus = QString());
// What a window says of a typed card that found no member: the replaced
// card's message for a replaced card's number, else `notFound`. Throws
// DbError.
QString MissingCardMessage(Database &db, const QString &card, const QString &notFound);

// What a card box's window says when the typed card finds nobody, and the
// box that gets the focus.
struct CardMessages {
    QString empty;    // nothing typed
    QString notFound; // no member holds the card
    QString focus;
};

// What a member refused for holding a card two members hold is told.
inline const QString SharedCardMessage =
    QStringLiteral("该卡号对应多个会员，无法确定是哪一位会员，请与管理员联系。");

// The text a typed card is looked up by: trimmed and quote-replaced, as
// every card box stores what it is given.
QString CardText(const QString &typed);

struct FoundMember {
    std::optional<Member> member; // set: the card's one holder
    Check refusal;                // set: why no member is found
    QString card;                 // the card as looked up (CardText)
};

// The one look-up of a typed card, for every window and operation: the
// member holding the card (CardText of `typed`); refused when nothing is
// typed, when nobody holds it, when it is a replaced (lost) card's number
// and when two members hold it: a card of two members belongs to neither,
// so that nothing is booked to the wrong one. Throws DbError.
FoundMember FindMemberByCard(Database &db, const QString &typed, const CardMessages &messages);

// The member with that id; nothing when there is none. Throws DbError.
std::optional<Member> LoadMember(Database &db, qint64 id);
// The first member (lowest id) holding that card number exactly; nothing
// when none does or when the number is a replaced card's. Throws DbError.
std::optional<Member> LoadMemberByCard(Database &db, const QString &card);
// The one member holding that card number exactly; nothing when none does,
// when two members hold it (a card of two members belongs to neither) or
// when the number is a replaced card's. Throws DbError.
std::optional<Member> LoadOnlyMemberByCard(Database &db, const QString &card);
