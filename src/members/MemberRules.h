#pragma once

#include "data/Outcome.h"
#include "data/QuerySource.h"
#include "data/Refusal.h"
#include "members/Member.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

class Database;

// The member windows' rules: checking and storing a card, the lists they show.

// One member's fields as the card windows collect them, texts as typed.
struct MemberFields {
    QString card, name, sex;
    QString year, month, day; // birth date, as the three lists show it
    QString tel, mobi, address, work, wenhua;
    QString likeColor, size, yaowei; // the three free member fields
    QString other;
    QDate expiry; // User_Date
    bool locked = false;
    QString password;        // issue: the first password; edit: the new password
    QString confirmPassword; // the password stored
};

// The most characters a card number has: the card boxes take no more.
constexpr int CardNumberMaxLength = 18;

// Messages shared by the windows and their tests.
namespace MemberText
{
inline const QString CardTaken = QStringLiteral("此卡号已存在！");
inline const QString CardTakenOnEdit = QStringLiteral("已经卡号已经存在，不能重复，请换一个！");
inline const QString BadBirthDate = QStringLiteral("出生日期的格式不对，请重试");
inline const QString IssueFailed = QStringLiteral("出现错误!");
inline const QString Issued = QStringLiteral("建卡成功！");
inline const QString Saved = QStringLiteral("修改成功！");
inline const QString Deleted = QStringLiteral("删除成功！");
inline const QString AskDelete = QStringLiteral("真的要删除该用户吗？");
} // namespace MemberText

// Checks a new card (the card window's order of checks, focus names of its
// controls; the number of a replaced card is refused like one in use) and,
// when nothing is refused, stores it with the database
// defaults for points, amounts and creation time. Throws DbError when the
// row cannot be written (nothing is stored then).
Check IssueCard(Database &db, const MemberFields &in, bool cardPasswords, const QDateTime &now);

// Checks the edit of member `userId` (the edit dialog's order of checks and
// focus names; a new card number that is a replaced card's is refused) and,
// when nothing is refused, writes it in one statement.
// Throws DbError.
Check SaveMember(Database &db, qint64 userId, const MemberFields &in, bool cardPasswords,
                 const QDateTime &now);

// Deletes the member row only (sales, recharges and count cards stay).
// Returns the number of rows deleted. Throws DbError.
int DeleteMember(Database &db, qint64 userId);

// The member rows' operations as the member windows run them, through
// Perform, which announces what changed.
struct NewMemberRequest {
    MemberFields fields;
    bool cardPasswords = false; // FEnabledCard
    QDateTime now;
};
struct MemberEditRequest {
    qint64 memberId = 0;
    MemberFields fields;
    bool cardPasswords = false;
    QDateTime now;
};
struct MemberRemovalRequest {
    qint64 memberId = 0;
};
class MemberRecords
{
public:
    explicit MemberRecords(Database &db) : m_db(db) {}
    Outcome Run(const NewMemberRequest &request);  // IssueCard
    Outcome Run(const MemberEditRequest &request); // SaveMember
    Outcome Run(const MemberRemovalRequest &request);

private:
    Database &m_db;
};

// How the consumption query finds the member it shows.
enum class MemberKey { Card, Id, Name };
// The newest member (highest User_ID) whose card equals, id equals or name
// contains `value`; nothing when none (or when the card is a replaced
// card's). Throws DbError.
std::optional<Member> FindNewestMember(Database &db, MemberKey key, const QString &value);

// A stored date text (yyyy-MM-dd, yyyy-M-d, optionally followed by a time)
// as a date; invalid when the text is empty or no date.
QDate ParseStoredDate(const QString &text);

// The member list: newest card first, or by amount spent (highest first,
// then newest card first).
QuerySource MemberListSource(bool byMoneySpent);
// The list's least column widths, from the same column table as the
// statement; after a deletion the list gets its second set.
QList<int> MemberListWidths(bool afterDelete = false);

// The member lookup dialog's list.
enum class LookupFilter { All, Card, Name, Id, Nothing };
QuerySource MemberLookupSource(const Database &db, LookupFilter filter,
                               const QString &value = QString());

// The consumption query's grids.
enum class MatchKind { UserID, UserName };
QuerySource MemberMatchesSource(const Database &db, MatchKind kind, const QString &value);
QuerySource MemberSalesSource(qint64 userId);
QuerySource SaleLinesSource(qint64 saleId);
// Every sale line of every member, for the consumption query's full export.
QuerySource AllSaleLinesExportSource();
