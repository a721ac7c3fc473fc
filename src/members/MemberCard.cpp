/*
 * Decides whether a typed member card can be used on a sale screen, and supplies the card's expiry
 * and password tests and the wrong-password refusal. Check looks the card up first, then tests the
 * lock and then the expiry, and stops at the first refusal it meets.
 */
#include "members/MemberCard.h"

#include "data/Database.h"

namespace MemberCard
{

namespace
{

// The end of validity: the stored date (or date and time). An empty or
// unreadable date counts as long past.
QDateTime ValidUntil(const QString &stored)
{
    // Each format is tried in turn and the first valid parse wins. A date with no time parses at
    // midnight, so a card whose stored date is today is already expired at any moment of that day.
    // The single-digit "yyyy-M-d" form is tried last.
    const QString text = stored.trimmed();
    for (const char *format :
         {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd", "yyyy-M-d"}) {
        const QDateTime at = QDateTime::fromString(text, QString::fromLatin1(format));
        if (at.isValid())
            return at;
    }
    // This fixed early date stands for "no readable date", so Expired() finds every such card
    // expired.
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

Refusal CardRefusal(const char *message)
{
    return {QString::fromUtf8(message), QStringLiteral("UserCard")};
}

} // namespace

CardCheckResult Check(Database &db, const QString &typed, const QDateTime &now, SaleScreenKind kind)
{
    CardCheckResult result;
    const FoundMember found =
        FindMemberByCard(db, typed,
                         {kind == SaleScreenKind::Scan ? QStringLiteral("卡号不能为空！")
                                                       : QStringLiteral("卡号不能为空!"),
                          QStringLiteral("没有找到该用户"), QStringLiteral("UserCard")});
    // The code uses found.member whenever no refusal came back.
    if (found.refusal) {
        result.refusal = found.refusal;
        // Nothing typed: the card box keeps what it holds.
        result.keepCard = found.card.isEmpty();
        return result;
    }
    const std::optional<Member> &m = found.member;
    // The lock is tested before the expiry, so a card that is both locked and expired is refused
    // as locked.
    if (m->locked()) {
        result.refusal = CardRefusal("该用户已被锁定!");
        return result;
    }
    if (Expired(*m, now)) {
        result.refusal = CardRefusal("该卡已过期!");
        return result;
    }
    result.member = m;
    return result;
}

bool Expired(const Member &member, const QDateTime &now)
{
    return now >= ValidUntil(member.validUntil);
}

bool PasswordMatches(const Member &member, const QString &typed)
{
    return typed.trimmed() == member.cardPassword.trimmed();
}

Refusal WrongPassword(SaleScreenKind kind)
{
    return {kind == SaleScreenKind::Scan ? QStringLiteral("录入的卡密码不正确!")
                                         : QStringLiteral("录入的卡密码不正确, 请重新录入!"),
            QStringLiteral("UserCard")};
}

} // namespace MemberCard
