/*
 * Checks and stores member cards, and builds the statements that the member windows use to list
 * members and their sales. IssueCard and SaveMember first clean every field through CleanFields.
 * They then run their window's checks in order and return a Refusal at the first failure, naming
 * the control to focus. Only after that do they open a Transaction, test the card number against
 * other rows and replaced cards, write one statement and commit. MemberRecords wraps both, and
 * DeleteMember, into an Outcome. MemberListSource and MemberListWidths read the same column table,
 * so the list's titles and widths stay in step.
 */
#include "members/MemberRules.h"

#include "context/AppInfo.h"
#include "data/Database.h"
#include "data/Lookups.h"
#include "data/TextRules.h"
#include "data/TextSearch.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace
{

// The day the expiry picker stands for starts at midnight, so a card that
// expires today is already refused.
bool ExpiryPassed(const QDate &expiry, const QDateTime &now)
{
    // An invalid expiry also counts as passed, so a card without a usable date is refused.
    return !expiry.isValid() || now > QDateTime(expiry, QTime(0, 0));
}

// The three birth date texts as a calendar date; invalid when any is not an
// integer or they form no date.
QDate BirthDate(const QString &year, const QString &month, const QString &day)
{
    // Each part must parse as an integer before QDate sees it, so a blank or a letter gives an
    // invalid date rather than a zero part; QDate itself then rejects combinations such as month
    // 2, day 30.
    bool okY = false, okM = false, okD = false;
    const int y = year.toInt(&okY);
    const int m = month.toInt(&okM);
    const int d = day.toInt(&okD);
    if (!okY || !okM || !okD)
        return QDate();
    return QDate(y, m, d);
}

QString DateText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// Any row other than exceptId that holds the card counts; LIMIT 1 stops at the first such row, and
// no value back means the number is free.
bool CardHeldByOther(Database &db, const QString &card, qint64 exceptId)
{
    return db
        .scalar(QStringLiteral("SELECT 1 FROM User_Info WHERE User_Card = ? AND User_ID <> ? "
                               "LIMIT 1"),
                {card, exceptId})
        .isValid();
}

// True when this member's row already holds exactly this number; SaveMember uses it so that a
// member may keep a number it holds.
bool HoldsCard(Database &db, qint64 userId, const QString &card)
{
    return db
        .scalar(QStringLiteral("SELECT 1 FROM User_Info WHERE User_ID = ? AND User_Card = ?"),
                {userId, card})
        .isValid();
}

// Double quotes keep a caption usable as a column title whatever it holds.
QString Alias(const QString &caption)
{
    // For example, a caption a"b becomes "a""b", one quoted name whatever the captions taken from
    // AppInfo contain.
    QString quoted = caption;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Trimmed, quote-replaced and never null (the columns refuse NULL).
QString Stored(const QString &text)
{
    return CleanText(text);
}

// Passwords are only trimmed and made non-null; they do not go through CleanText, so quotes in
// them are not replaced.
QString Password(const QString &text)
{
    return NotNullText(text.trimmed());
}

// The fields cleaned the way both card windows store them.
struct CleanFields {
    QString card, name, sex, year, month, day, tel, mobi, address, work, wenhua, likeColor, size,
        yaowei, other, password, confirmPassword;

    // Every text is cleaned once here, so the checks test and the statement stores the same
    // trimmed values; a field holding only spaces therefore counts as empty.
    explicit CleanFields(const MemberFields &in)
        : card(Stored(in.card)), name(Stored(in.name)), sex(Stored(in.sex)), year(Stored(in.year)),
          month(Stored(in.month)), day(Stored(in.day)), tel(Stored(in.tel)), mobi(Stored(in.mobi)),
          address(Stored(in.address)), work(Stored(in.work)), wenhua(Stored(in.wenhua)),
          likeColor(Stored(in.likeColor)), size(Stored(in.size)), yaowei(Stored(in.yaowei)),
          other(Stored(in.other)), password(Password(in.password)),
          confirmPassword(Password(in.confirmPassword))
    {
    }
};

} // namespace

Check IssueCard(Database &db, const MemberFields &in, bool cardPasswords, const QDateTime &now)
{
    const CleanFields f(in);
    // The checks run in the card window's order and stop at the first refusal; a refusal's second
    // text is the object name of the control to focus.
    if (f.card.isEmpty())
        return Refusal{QStringLiteral("卡号不能为空！"), QStringLiteral("UserCard")};
    if (f.name.isEmpty())
        return Refusal{QStringLiteral("姓名不能为空！"), QStringLiteral("UserName")};
    if (f.sex.isEmpty())
        return Refusal{QStringLiteral("请选择性别！"), QStringLiteral("UserSex")};
    if (cardPasswords) {
        if (f.password.isEmpty())
            return Refusal{QStringLiteral("卡密码不能为空!"), QStringLiteral("edt_FirstPwd")};
        if (f.confirmPassword.isEmpty())
            return Refusal{QStringLiteral("确认密码不能为空!"), QStringLiteral("edt_ConfirmPwd")};
    }

    // Stays an empty, non-null text when no birthday is given, so the birthday column still gets a
    // value.
    QString birthText = QStringLiteral("");
    // Counts the birth parts chosen: none means no birthday and all three a full date, while one
    // or two are refused; with only the year chosen, given is 1 and the focus goes to UserYear.
    const int given = int(!f.year.isEmpty()) + int(!f.month.isEmpty()) + int(!f.day.isEmpty());
    if (given != 0 && given != 3)
        return Refusal{MemberText::BadBirthDate, QStringLiteral("UserYear")};
    if (given == 3) {
        if (!BirthDate(f.year, f.month, f.day).isValid())
            return Refusal{MemberText::BadBirthDate, QStringLiteral("UserDay")};
        // The list texts joined as they are (1980-2-29).
        birthText = f.year + QLatin1Char('-') + f.month + QLatin1Char('-') + f.day;
    }

    // The expiry is checked after the birth date and before the password match, keeping the
    // window's order of messages.
    if (ExpiryPassed(in.expiry, now))
        return Refusal{QStringLiteral("有效日期不能小于建卡当前日期!"),
                       QStringLiteral("dtp_CardDate")};
    // Both passwords were already found non-empty; this checks only that they are equal, so the
    // stored confirmPassword equals the first one.
    if (cardPasswords && f.password != f.confirmPassword)
        return Refusal{QStringLiteral("两次输入的卡密码不一致!"), QStringLiteral("edt_ConfirmPwd")};

    // The checks against other rows run inside the transaction that writes the row; a refusal
    // returns before commit.
    Transaction tx(db);
    // 0 is passed as the excepted id because no member is being edited here.
    if (CardHeldByOther(db, f.card, 0))
        return Refusal{MemberText::CardTaken, QStringLiteral("UserCard")};
    if (Check replaced = ReplacedCardRefusal(db, f.card, QStringLiteral("UserCard")))
        return replaced;

    QString columns = QStringLiteral(
        "User_Card, User_Name, User_Sex, User_Brithday, User_Tel, User_Mobi, User_Address, "
        "User_Work, User_LikeColor, User_Wenhua, User_Size, User_Yaowei, User_Other, User_Date, "
        "User_Stop, User_Xiaofei");
    // The values follow the column list one for one: locked becomes 1 or 0 for User_Stop, and
    // User_Xiaofei is always y.
    QVariantList values = {f.card,
                           f.name,
                           f.sex,
                           birthText,
                           f.tel,
                           f.mobi,
                           f.address,
                           f.work,
                           f.likeColor,
                           f.wenhua,
                           f.size,
                           f.yaowei,
                           f.other,
                           DateText(in.expiry),
                           in.locked ? 1 : 0,
                           QStringLiteral("y")};
    if (cardPasswords) {
        columns += QStringLiteral(", User_CardPWD");
        values << f.confirmPassword;
    }
    // One placeholder per value, counted from the list itself, so the 16 placeholders, or 17 with
    // card passwords, always match the columns.
    QStringList marks;
    for (int i = 0; i < values.size(); ++i)
        marks << QStringLiteral("?");
    db.insert(QStringLiteral("INSERT INTO User_Info (%1) VALUES (%2)")
                  .arg(columns, marks.join(QStringLiteral(", "))),
              values);
    tx.commit();
    return std::nullopt;
}

Check SaveMember(Database &db, qint64 userId, const MemberFields &in, bool cardPasswords,
                 const QDateTime &now)
{
    const CleanFields f(in);
    if (f.card.isEmpty())
        return Refusal{QStringLiteral("卡号不能为空！"), QStringLiteral("Edit1")};
    if (f.name.isEmpty())
        return Refusal{QStringLiteral("姓名不能为空！"), QStringLiteral("Edit2")};
    if (f.sex.isEmpty())
        return Refusal{QStringLiteral("请选择性别！"), QStringLiteral("ComboBox1")};
    const QString askBirth = QStringLiteral("请选择出生日期！");
    // Unlike IssueCard, an edit requires all three birth parts, and each missing part is refused
    // with the focus on its own list.
    if (f.year.isEmpty())
        return Refusal{askBirth, QStringLiteral("ComboBox2")};
    if (f.month.isEmpty())
        return Refusal{askBirth, QStringLiteral("ComboBox3")};
    if (f.day.isEmpty())
        return Refusal{askBirth, QStringLiteral("ComboBox4")};
    if (cardPasswords) {
        if (f.password.isEmpty())
            return Refusal{QStringLiteral("修改密码不能为空!"), QStringLiteral("edt_SecondPwd")};
        if (f.confirmPassword.isEmpty())
            return Refusal{QStringLiteral("确认密码不能为空!"), QStringLiteral("edt_ConfirmPwd")};
        // Here the mismatch is checked together with the other password checks, before the birth
        // date, in the edit dialog's order.
        if (f.password != f.confirmPassword)
            return Refusal{QStringLiteral("修改后的密码与确认密码不一致!"),
                           QStringLiteral("edt_SecondPwd")};
    }
    // The birthday is stored as DateText of the parsed date, zero-padded, while IssueCard stores
    // the list texts unpadded; ParseStoredDate reads both forms.
    const QDate birth = BirthDate(f.year, f.month, f.day);
    if (!birth.isValid())
        return Refusal{MemberText::BadBirthDate, QStringLiteral("ComboBox2")};
    if (ExpiryPassed(in.expiry, now))
        return Refusal{QStringLiteral("所修改卡有效日期不能小于当前日期!"),
                       QStringLiteral("dtp_CardDate")};

    Transaction tx(db);
    // Excepting userId lets a member keep its own number; only another row holding that number
    // refuses the edit.
    if (CardHeldByOther(db, f.card, userId))
        return Refusal{MemberText::CardTakenOnEdit, QStringLiteral("Edit1")};
    // A member still holding a number that was replaced for another member
    // (two members of one number) may be edited; no member takes one anew.
    if (Check replaced = ReplacedCardRefusal(db, f.card, QStringLiteral("Edit1"));
        replaced && !HoldsCard(db, userId, f.card))
        return replaced;

    QString sets = QStringLiteral(
        "User_Card = ?, User_Name = ?, User_Stop = ?, User_Work = ?, User_Wenhua = ?, "
        "User_LikeColor = ?, User_Size = ?, User_Date = ?, User_Yaowei = ?, User_Tel = ?, "
        "User_Mobi = ?, User_Sex = ?, User_Brithday = ?, User_Address = ?, User_Other = ?");
    // The values follow the placeholders in sets, not IssueCard's column order; userId is appended
    // last for the WHERE clause.
    QVariantList values = {f.card,      f.name, in.locked ? 1 : 0,   f.work,    f.wenhua,
                           f.likeColor, f.size, DateText(in.expiry), f.yaowei,  f.tel,
                           f.mobi,      f.sex,  DateText(birth),     f.address, f.other};
    if (cardPasswords) {
        sets += QStringLiteral(", User_CardPWD = ?");
        values << f.confirmPassword;
    }
    values << userId;
    const int changed =
        db.update(QStringLiteral("UPDATE User_Info SET %1 WHERE User_ID = ?").arg(sets), values);
    // No changed row means the member is gone; the refusal names no control to focus, and the
    // transaction is left uncommitted.
    if (changed == 0)
        return Refusal{QStringLiteral("没有查到此用户！"), QString()};
    tx.commit();
    return std::nullopt;
}

int DeleteMember(Database &db, qint64 userId)
{
    Transaction tx(db);
    // Only the User_Info row is deleted; the count is 0 when no member has this id.
    const int n = db.update(QStringLiteral("DELETE FROM User_Info WHERE User_ID = ?"), {userId});
    tx.commit();
    return n;
}

Outcome MemberRecords::Run(const NewMemberRequest &r)
{
    // A refusal from IssueCard becomes the outcome as it is; otherwise the outcome records that
    // members were added or removed.
    if (const Check refusal = IssueCard(m_db, r.fields, r.cardPasswords, r.now))
        return Refused(*refusal);
    Outcome done;
    done.markWritten(OperationKind::MembersAddedOrRemoved, 0, 0);
    return done;
}

Outcome MemberRecords::Run(const MemberEditRequest &r)
{
    if (const Check refusal = SaveMember(m_db, r.memberId, r.fields, r.cardPasswords, r.now))
        return Refused(*refusal);
    Outcome done;
    done.markWritten(OperationKind::MemberEdit, r.memberId, r.memberId);
    return done;
}

Outcome MemberRecords::Run(const MemberRemovalRequest &r)
{
    DeleteMember(m_db, r.memberId);
    Outcome done;
    done.markWritten(OperationKind::MembersAddedOrRemoved, r.memberId, 0);
    return done;
}

std::optional<Member> FindNewestMember(Database &db, MemberKey key, const QString &value)
{
    const QString select = QStringLiteral("SELECT User_Info.*");
    QuerySource source;
    switch (key) {
    case MemberKey::Card:
        // A replaced card number returns nothing before any member row is read, even when rows
        // still hold that number.
        if (IsReplacedCard(db, NotNullText(value)))
            return std::nullopt;
        // Several rows may share a card; the descending id order, with the LIMIT 1 added below,
        // keeps the newest.
        source = {select + QStringLiteral(" FROM User_Info WHERE User_Card = ? "
                                          "ORDER BY User_ID DESC"),
                  {NotNullText(value)}};
        break;
    case MemberKey::Id:
        // A value that is not an integer converts to 0, so the lookup then finds only a member
        // whose id is 0.
        source = {select + QStringLiteral(" FROM User_Info WHERE User_ID = ?"),
                  {value.trimmed().toLongLong()}};
        break;
    case MemberKey::Name:
        source = MembersContaining(db, select, SearchedText::Name, value, SearchOrder::NewestFirst);
        break;
    }
    // LIMIT 1 is appended to whichever statement was chosen, so only its first row by that
    // statement's order is read.
    QSqlQuery q = db.exec(source.sql + QStringLiteral(" LIMIT 1"), source.binds);
    if (!q.next())
        return std::nullopt;
    return Member::FromRecord(q.record());
}

QDate ParseStoredDate(const QString &text)
{
    // Only the text before the first space is read, which drops a stored time; a text without
    // exactly two dashes gives an invalid date.
    const QString datePart = text.trimmed().section(QLatin1Char(' '), 0, 0);
    const QStringList parts = datePart.split(QLatin1Char('-'));
    if (parts.size() != 3)
        return QDate();
    bool okY = false, okM = false, okD = false;
    const int y = parts[0].toInt(&okY);
    const int m = parts[1].toInt(&okM);
    const int d = parts[2].toInt(&okD);
    // The year must be written with exactly four characters, so a two-digit year is refused rather
    // than read as a year in the first century.
    if (!okY || !okM || !okD || parts[0].size() != 4)
        return QDate();
    return QDate(y, m, d);
}

namespace
{
// The member list's columns, left to right: the stored expression, the
// title and the least widths (the second after a deletion); 0 leaves the
// grid's default (only after the last column that has a width of its own).
struct MemberListColumn {
    const char *expression;
    QString caption;
    int width;
    int widthAfterDelete;
};

// Eighteen columns; the last three have width 0 in both sets, so MemberListWidths returns fifteen
// widths and leaves those three to the grid.
QList<MemberListColumn> MemberListColumns()
{
    return {
        {"User_ID", QStringLiteral("序号"), 50, 50},
        {"User_Card", QStringLiteral("卡号"), 60, 60},
        {"User_Name", QStringLiteral("姓名"), 60, 60},
        {"User_Sex", QStringLiteral("性别"), 30, 30},
        {"User_Num", QStringLiteral("积分"), 50, 50},
        {"User_MoneyAll", QStringLiteral("消费金额"), 50, 50},
        {"User_ChuZhi", QStringLiteral("储值金额"), 60, 60},
        {"User_Brithday", QStringLiteral("出生日期"), 60, 60},
        {"User_Date", QStringLiteral("有效期"), 50, 50},
        {"User_Stop", QStringLiteral("锁定"), 60, 70},
        {"User_Work", QStringLiteral("职业"), 50, 50},
        {"User_Wenhua", QStringLiteral("文化程度"), 50, 40},
        {"User_LikeColor", AppInfo::MemberFieldCaption1, 80, 80},
        {"User_Size", AppInfo::MemberFieldCaption2, 80, 80},
        {"User_Yaowei", AppInfo::MemberFieldCaption3, 90, 90},
        {"User_Tel", QStringLiteral("电话"), 0, 0},
        {"User_Mobi", QStringLiteral("手机"), 0, 0},
        {"User_InputDate", QStringLiteral("时间"), 0, 0},
    };
}
} // namespace

QuerySource MemberListSource(bool byMoneySpent)
{
    QStringList columns;
    for (const MemberListColumn &c : MemberListColumns())
        columns << QLatin1String(c.expression) + QStringLiteral(" AS ") + Alias(c.caption);
    QString sql = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
                  QStringLiteral(" FROM User_Info ");
    // Equal amounts spent fall back to the newest id first.
    sql += byMoneySpent ? QStringLiteral("ORDER BY User_MoneyAll DESC, User_ID DESC")
                        : QStringLiteral("ORDER BY User_ID DESC");
    return {sql, {}};
}

QList<int> MemberListWidths(bool afterDelete)
{
    QList<int> widths;
    for (const MemberListColumn &c : MemberListColumns())
        widths << (afterDelete ? c.widthAfterDelete : c.width);
    // Only trailing zeros are dropped; a 0 placed before a nonzero width would be kept and sent to
    // the grid.
    while (!widths.isEmpty() && widths.constLast() == 0)
        widths.removeLast();
    return widths;
}

QuerySource MemberLookupSource(const Database &db, LookupFilter filter, const QString &value)
{
    const QString columns = QStringLiteral(
        "SELECT User_ID AS 序号, User_Card AS 卡号, User_Name AS 姓名, User_Sex AS 性别, "
        "User_Brithday AS 出生年月, User_Tel AS 电话, User_Mobi AS 手机, User_Address AS 地址, "
        "User_Work AS 职业, User_Wenhua AS 学历, User_Other AS 备注");
    switch (filter) {
    case LookupFilter::All:
        // All has no ORDER BY, so the rows come in whatever order the database returns them.
        return {columns + QStringLiteral(" FROM User_Info"), {}};
    case LookupFilter::Card:
        // Card and name searches go through MembersContaining, oldest first for this dialog.
        return MembersContaining(db, columns, SearchedText::Card, value, SearchOrder::OldestFirst);
    case LookupFilter::Name:
        return MembersContaining(db, columns, SearchedText::Name, value, SearchOrder::OldestFirst);
    case LookupFilter::Id:
        return {columns + QStringLiteral(" FROM User_Info WHERE User_ID = ?"),
                {value.trimmed().toLongLong()}};
    case LookupFilter::Nothing:
        break;
    }
    // Nothing keeps the same columns but asks for id -1, so the grid shows its headers and no
    // rows.
    return {columns + QStringLiteral(" FROM User_Info WHERE User_ID = -1"), {}};
}

QuerySource MemberMatchesSource(const Database &db, MatchKind kind, const QString &value)
{
    // Only UserName searches by text; every other kind takes the value as a member id, and a
    // non-integer becomes 0.
    if (kind == MatchKind::UserName)
        return MembersContaining(db,
                                 QStringLiteral("SELECT User_ID AS 序号, User_Card AS 卡号, "
                                                "User_Name AS 姓名, User_Sex AS 性别"),
                                 SearchedText::Name, value, SearchOrder::NewestFirst);
    return {QStringLiteral("SELECT User_ID AS 序号, User_Card AS 卡号, User_Name AS 姓名, "
                           "User_ChuZhi AS 储值金额, User_Sex AS 性别 FROM User_Info "
                           "WHERE User_ID = ? ORDER BY User_ID DESC"),
            {value.trimmed().toLongLong()}};
}

QuerySource MemberSalesSource(qint64 userId)
{
    return {QStringLiteral("SELECT SaleID AS 序号, User_Name AS 姓名, JiFenAll AS 积分, "
                           "PriceAll AS 消费额, SaleDate AS 消费时间, StoreName AS 店名, "
                           "Admin_Name AS 操作员 FROM S_Sale_All WHERE UserID = ? "
                           "ORDER BY SaleID DESC"),
            {userId}};
}

QuerySource SaleLinesSource(qint64 saleId)
{
    // The totals multiply by the absolute quantity, so a line with a negative quantity still shows
    // a positive total price and total points.
    return {QStringLiteral(
                "SELECT SaleDetailID AS 序号, SaleID AS 消费序号, ProName AS 产品名, "
                "ProPrice AS 价格, ProSalePrice AS 打折价, ProJiFen AS 积分, ProShuliang AS 数量, "
                "(ProSalePrice * ABS(ProShuliang)) AS 总价格, (ProJiFen * ABS(ProShuliang)) AS "
                "总积分, ProSortName AS 类别, BrandName AS 品牌, DaoGouName AS 导购, "
                "OrderOther AS 备注 FROM S_SaleDetail_All WHERE SaleID = ? "
                "ORDER BY SaleDetailID DESC"),
            {saleId}};
}

QuerySource AllSaleLinesExportSource()
{
    // Reads SaleView with no bind values and no ORDER BY.
    return {QStringLiteral("SELECT User_Name AS 姓名, SaleDate AS 销售日期, ProName AS 产品名, "
                           "BrandName AS 品牌, ProSortName AS 类别, ProPrice AS 单价, "
                           "ProSalePrice AS 折扣价, ProShuliang AS 数量, "
                           "(ProSalePrice * ABS(ProShuliang)) AS 合计金额, "
                           "(ProJiFen * ABS(ProShuliang)) AS 积分, DaoGouName AS 销售员, "
                           "OrderOther AS 备注 FROM SaleView"),
            {}};
}
