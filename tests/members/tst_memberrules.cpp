/*
 * Tests the member rules: issuing and editing member cards with their refusals, deleting a member,
 * the list and lookup queries the member windows show, and ParseStoredDate. Each refusal case
 * starts from goodFields() and applies one Edit lambda from its data row. It expects a Check
 * holding the message and the object name of the widget to focus, and then checks that the
 * database was not written. The storage cases read the User_Info row back column by column. The
 * list cases run a QuerySource's sql with its binds and read one column by its Chinese title
 * through column() or numbers().
 */
#include "data/Database.h"
#include "data/TextRules.h"
#include "members/MemberFixture.h"
#include "members/MemberRules.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>
#include <functional>

using namespace MemberFixture;

// Checking, storing, editing and deleting member cards; the lists the member
// windows show.
class TestMemberRules : public QObject
{
    Q_OBJECT
private slots:
    void issueRefusals_data();
    void issueRefusals();
    void issueStoresCardWithDefaults();
    void issueWithoutPasswordsWritesNoPassword();
    void saveRefusals_data();
    void saveRefusals();
    void saveWritesEveryField_data();
    void saveWritesEveryField();
    void saveOfMissingMemberIsNoSuccess();
    void deleteRemovesOnlyTheMemberRow();
    void memberListOrders();
    void lookupFilters_data();
    void lookupFilters();
    void newestMemberFound_data();
    void newestMemberFound();
    void matchesFound_data();
    void matchesFound();
    void saleLinesShowReturnsPositive();
    void parseStoredDate_data();
    void parseStoredDate();
};

using Edit = std::function<void(MemberFields &)>;
// Registering the std::function type is what lets an Edit lambda be stored in a QTest data column
// and fetched with QFETCH.
Q_DECLARE_METATYPE(Edit)

namespace
{
// A fixed "now" makes the expiry checks independent of the real clock.
const QDateTime Now(QDate(2024, 3, 5), QTime(9, 7, 2));

// Returns the named column as text, one entry per row in the query's own order, so comparisons
// also check ordering.
QStringList column(Database &db, const QuerySource &source, const QString &title)
{
    QSqlQuery q = db.exec(source.sql, source.binds);
    QStringList out;
    while (q.next())
        out << q.value(title).toString();
    return out;
}

// A column of numbers, each as the grids show a number (the server gives
// its exact numbers with their scale: "25.0").
QStringList numbers(Database &db, const QuerySource &source, const QString &title)
{
    QSqlQuery q = db.exec(source.sql, source.binds);
    QStringList out;
    while (q.next())
        out << NumberText(q.value(title).toDouble());
    return out;
}
} // namespace

void TestMemberRules::issueRefusals_data()
{
    QTest::addColumn<bool>("passwords");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");

    const auto row = [](const char *name, bool pw, Edit e, const QString &message,
                        const char *focus) {
        QTest::newRow(name) << pw << e << message << QString::fromLatin1(focus);
    };
    // A card made only of blanks counts as empty, so the card text is trimmed before it is
    // checked.
    row(
        "empty card", false, [](MemberFields &f) { f.card = QStringLiteral("  "); },
        QStringLiteral("卡号不能为空！"), "UserCard");
    row(
        "empty name", false, [](MemberFields &f) { f.name.clear(); },
        QStringLiteral("姓名不能为空！"), "UserName");
    row(
        "no sex chosen", false, [](MemberFields &f) { f.sex.clear(); },
        QStringLiteral("请选择性别！"), "UserSex");
    // A password of one blank is refused as empty, so passwords are trimmed too.
    row(
        "first password empty", true, [](MemberFields &f) { f.password = QStringLiteral(" "); },
        QStringLiteral("卡密码不能为空!"), "edt_FirstPwd");
    row(
        "only confirmation empty", true, [](MemberFields &f) { f.confirmPassword.clear(); },
        QStringLiteral("确认密码不能为空!"), "edt_ConfirmPwd");
    row(
        "passwords differ", true,
        [](MemberFields &f) { f.confirmPassword = QStringLiteral("124"); },
        QStringLiteral("两次输入的卡密码不一致!"), "edt_ConfirmPwd");
    // A year given without month and day is refused with the focus on the year box, while the
    // bad-day cases below focus the day box.
    row(
        "year without month and day", false,
        [](MemberFields &f) { f.month.clear(), f.day.clear(); }, MemberText::BadBirthDate,
        "UserYear");
    // goodFields' birth date is 1980-2-29, a leap day. Changing the day to 30 makes the date
    // impossible.
    row(
        "1980-2-30", false, [](MemberFields &f) { f.day = QStringLiteral("30"); },
        MemberText::BadBirthDate, "UserDay");
    row(
        "month 13", false, [](MemberFields &f) { f.month = QStringLiteral("13"); },
        MemberText::BadBirthDate, "UserDay");
    row(
        "day not a number", false, [](MemberFields &f) { f.day = QStringLiteral("x"); },
        MemberText::BadBirthDate, "UserDay");
    // The expiry must be later than today: both today and yesterday are refused with the same
    // message.
    row(
        "expiry today", false, [](MemberFields &f) { f.expiry = Now.date(); },
        QStringLiteral("有效日期不能小于建卡当前日期!"), "dtp_CardDate");
    row(
        "expiry yesterday", false, [](MemberFields &f) { f.expiry = Now.date().addDays(-1); },
        QStringLiteral("有效日期不能小于建卡当前日期!"), "dtp_CardDate");
    row(
        "card in use", false, [](MemberFields &f) { f.card = QStringLiteral("1001"); },
        MemberText::CardTaken, "UserCard");
    // The blanks are trimmed before the uniqueness check, so " 1001 " still collides with the
    // existing card 1001.
    row(
        "card in use, typed with blanks", false,
        [](MemberFields &f) { f.card = QStringLiteral(" 1001 "); }, MemberText::CardTaken,
        "UserCard");
}

void TestMemberRules::issueRefusals()
{
    QFETCH(bool, passwords);
    QFETCH(Edit, edit);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    TestDatabase t;
    addMember(t.db, QStringLiteral("1001"), QStringLiteral("王建国"));
    MemberFields f = goodFields();
    edit(f);

    const Check refusal = IssueCard(t.db, f, passwords, Now);
    QVERIFY(refusal);
    QCOMPARE(refusal->message, message);
    QCOMPARE(refusal->focus, focus);
    // Only the fixture's member is left, so no refusal inserts a row.
    QCOMPARE(t.value(QStringLiteral("SELECT COUNT(*) FROM User_Info")).toInt(), 1);
}

void TestMemberRules::issueStoresCardWithDefaults()
{
    TestDatabase t;
    MemberFields f = goodFields();
    f.card = QStringLiteral(" 2001 ");
    f.name = QStringLiteral("O'Neil");
    f.other = QStringLiteral("likes 'hot' food");
    // " pw1 " and "pw1  " match once trimmed, and the stored password is "pw1".
    f.password = QStringLiteral(" pw1 ");
    f.confirmPassword = QStringLiteral("pw1  ");
    f.locked = true;
    f.expiry = Now.date().addDays(1);
    QVERIFY(!IssueCard(t.db, f, true, Now));

    QSqlQuery q = t.db.exec(QStringLiteral("SELECT * FROM User_Info"));
    QVERIFY(q.next());
    const QSqlRecord r = q.record();
    QCOMPARE(r.value("User_Card").toString(), QStringLiteral("2001"));
    // ASCII apostrophes in text fields are stored as the typographic ’.
    QCOMPARE(r.value("User_Name").toString(), QStringLiteral("O’Neil"));
    QCOMPARE(r.value("User_Other").toString(), QStringLiteral("likes ’hot’ food"));
    // The birth date is stored as its joined, unpadded parts. SaveMember, by contrast, stores
    // "1975-03-01" with padding.
    QCOMPARE(r.value("User_Brithday").toString(), QStringLiteral("1980-2-29"));
    QCOMPARE(r.value("User_Date").toString(), QStringLiteral("2024-03-06"));
    QCOMPARE(r.value("User_Stop").toInt(), 1);
    QCOMPARE(r.value("User_CardPWD").toString(), QStringLiteral("pw1"));
    QCOMPARE(r.value("User_Xiaofei").toString(), QStringLiteral("y"));
    QCOMPARE(r.value("User_Sex").toString(), QStringLiteral("男"));
    QCOMPARE(r.value("User_LikeColor").toString(), QStringLiteral("清淡"));
    QCOMPARE(r.value("User_Size").toString(), QStringLiteral("鱼香肉丝"));
    QCOMPARE(r.value("User_Yaowei").toString(), QStringLiteral("靠窗"));
    QCOMPARE(r.value("User_Num").toDouble(), 0.0);
    QCOMPARE(r.value("User_MoneyAll").toDouble(), 0.0);
    QCOMPARE(r.value("User_ChuZhi").toDouble(), 0.0);
    QVERIFY(!r.value("User_InputDate").toString().isEmpty());
    QVERIFY(!q.next());

    // The same number again is refused; birth date left empty is accepted.
    MemberFields again = goodFields();
    again.card = QStringLiteral("2001");
    QCOMPARE(IssueCard(t.db, again, false, Now)->message, MemberText::CardTaken);
    again.card = QStringLiteral("2002");
    // All three birth-date parts left empty is accepted and stores an empty birthday.
    again.year.clear(), again.month.clear(), again.day.clear();
    QVERIFY(!IssueCard(t.db, again, false, Now));
    QCOMPARE(t.value(QStringLiteral("SELECT User_Brithday FROM User_Info WHERE User_Card = ?"),
                     {QStringLiteral("2002")})
                 .toString(),
             QString());
}

void TestMemberRules::issueWithoutPasswordsWritesNoPassword()
{
    TestDatabase t;
    MemberFields f = goodFields();
    f.password = QStringLiteral("abc");
    f.confirmPassword = QStringLiteral("xyz");
    // With card passwords off, mismatched passwords are not checked and no password is stored.
    // With goodFields' own expiry, the stored expiry is 2999-01-01.
    QVERIFY(!IssueCard(t.db, f, false, Now));
    QCOMPARE(t.value(QStringLiteral("SELECT User_CardPWD FROM User_Info")).toString(), QString());
    QCOMPARE(t.value(QStringLiteral("SELECT User_Date FROM User_Info")).toString(),
             QStringLiteral("2999-01-01"));
}

void TestMemberRules::saveRefusals_data()
{
    QTest::addColumn<bool>("passwords");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    const auto row = [](const char *name, bool pw, Edit e, const QString &message,
                        const char *focus) {
        QTest::newRow(name) << pw << e << message << QString::fromLatin1(focus);
    };
    const QString askBirth = QStringLiteral("请选择出生日期！");
    // The edit window's focus names (Edit1, ComboBox2–4) differ from those of the issue window.
    row(
        "empty card", false, [](MemberFields &f) { f.card.clear(); },
        QStringLiteral("卡号不能为空！"), "Edit1");
    row(
        "empty name", false, [](MemberFields &f) { f.name = QStringLiteral(" "); },
        QStringLiteral("姓名不能为空！"), "Edit2");
    row(
        "empty sex", false, [](MemberFields &f) { f.sex.clear(); }, QStringLiteral("请选择性别！"),
        "ComboBox1");
    // Each birth-date part left empty asks for a birth date, focused on the first empty part.
    row(
        "empty year", false, [](MemberFields &f) { f.year.clear(), f.day.clear(); }, askBirth,
        "ComboBox2");
    row(
        "empty month", false, [](MemberFields &f) { f.month.clear(), f.day.clear(); }, askBirth,
        "ComboBox3");
    row(
        "empty day", false, [](MemberFields &f) { f.day.clear(); }, askBirth, "ComboBox4");
    row(
        "no new password", true, [](MemberFields &f) { f.password.clear(); },
        QStringLiteral("修改密码不能为空!"), "edt_SecondPwd");
    row(
        "no confirmation", true, [](MemberFields &f) { f.confirmPassword.clear(); },
        QStringLiteral("确认密码不能为空!"), "edt_ConfirmPwd");
    row(
        "passwords differ", true, [](MemberFields &f) { f.password = QStringLiteral("9"); },
        QStringLiteral("修改后的密码与确认密码不一致!"), "edt_SecondPwd");
    // Unlike in issuing, an impossible date focuses the year box when saving.
    row(
        "1975-13-1", false,
        [](MemberFields &f) {
            f.year = QStringLiteral("1975"), f.month = QStringLiteral("13"),
            f.day = QStringLiteral("1");
        },
        MemberText::BadBirthDate, "ComboBox2");
    row(
        "year typed as text", false, [](MemberFields &f) { f.year = QStringLiteral("19x5"); },
        MemberText::BadBirthDate, "ComboBox2");
    row(
        "expiry today", false, [](MemberFields &f) { f.expiry = Now.date(); },
        QStringLiteral("所修改卡有效日期不能小于当前日期!"), "dtp_CardDate");
    // A card already used by a different member is refused with its own edit-window message.
    row(
        "card of another member", false, [](MemberFields &f) { f.card = QStringLiteral("1002"); },
        MemberText::CardTakenOnEdit, "Edit1");
}

void TestMemberRules::saveRefusals()
{
    QFETCH(bool, passwords);
    QFETCH(Edit, edit);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    TestDatabase t;
    const qint64 a = addMember(t.db, QStringLiteral("1001"), QStringLiteral("王建国"));
    addMember(t.db, QStringLiteral("1002"), QStringLiteral("李秀英"));
    MemberFields f = goodFields();
    f.card = QStringLiteral("1001");
    f.name = QStringLiteral("改名");
    edit(f);

    const Check refusal = SaveMember(t.db, a, f, passwords, Now);
    QVERIFY(refusal);
    QCOMPARE(refusal->message, message);
    QCOMPARE(refusal->focus, focus);
    // The name is unchanged, so a refusal writes nothing.
    QCOMPARE(t.value(QStringLiteral("SELECT User_Name FROM User_Info WHERE User_ID = ?"), {a})
                 .toString(),
             QStringLiteral("王建国"));
}

void TestMemberRules::saveWritesEveryField_data()
{
    QTest::addColumn<bool>("passwords");
    QTest::addColumn<QString>("storedPassword");
    QTest::newRow("card passwords on") << true << QStringLiteral("new");
    // With passwords off, the edit keeps the stored "old" password even though new ones were
    // typed.
    QTest::newRow("card passwords off") << false << QStringLiteral("old");
}

void TestMemberRules::saveWritesEveryField()
{
    QFETCH(bool, passwords);
    QFETCH(QString, storedPassword);
    TestDatabase t;
    MemberRow m;
    m.card = QStringLiteral("1001");
    m.name = QStringLiteral("王建国");
    m.password = QStringLiteral("old");
    const qint64 a = addMember(t.db, m);
    addMember(t.db, QStringLiteral("1002"), QStringLiteral("李秀英"));

    MemberFields f = goodFields();
    // A member may keep its own card number; only other members' cards count as taken.
    f.card = QStringLiteral("1001"); // its own number is accepted
    f.name = QStringLiteral("D'Arcy");
    f.year = QStringLiteral("1975"), f.month = QStringLiteral("3"), f.day = QStringLiteral("1");
    f.password = QStringLiteral(" new ");
    f.confirmPassword = QStringLiteral("new");
    f.expiry = QDate(2024, 3, 6);
    f.locked = true;
    QVERIFY(!SaveMember(t.db, a, f, passwords, Now));

    QSqlQuery q = t.db.exec(QStringLiteral("SELECT * FROM User_Info WHERE User_ID = ?"), {a});
    QVERIFY(q.next());
    QCOMPARE(q.value("User_Card").toString(), QStringLiteral("1001"));
    QCOMPARE(q.value("User_Name").toString(), QStringLiteral("D’Arcy"));
    // Saving pads month and day: 1975, 3, 1 becomes "1975-03-01".
    QCOMPARE(q.value("User_Brithday").toString(), QStringLiteral("1975-03-01"));
    QCOMPARE(q.value("User_Date").toString(), QStringLiteral("2024-03-06"));
    QCOMPARE(q.value("User_Stop").toInt(), 1);
    QCOMPARE(q.value("User_CardPWD").toString(), storedPassword);
    QCOMPARE(q.value("User_Address").toString(), QStringLiteral("解放路2号"));
    QCOMPARE(q.value("User_Other").toString(), QStringLiteral("老顾客"));
    // Points and amounts are not touched by an edit.
    QCOMPARE(q.value("User_ChuZhi").toDouble(), 88.5);
    QCOMPARE(q.value("User_Num").toDouble(), 120.0);
    // The other member is untouched.
    QCOMPARE(t.value(QStringLiteral("SELECT User_Name FROM User_Info WHERE User_Card = '1002'"))
                 .toString(),
             QStringLiteral("李秀英"));
}

void TestMemberRules::saveOfMissingMemberIsNoSuccess()
{
    TestDatabase t;
    // Saving an id that does not exist is refused and must not insert a new row.
    const Check refusal = SaveMember(t.db, 42, goodFields(), false, Now);
    QVERIFY(refusal);
    QCOMPARE(refusal->message, QStringLiteral("没有查到此用户！"));
    QCOMPARE(t.value(QStringLiteral("SELECT COUNT(*) FROM User_Info")).toInt(), 0);
}

void TestMemberRules::deleteRemovesOnlyTheMemberRow()
{
    TestDatabase t;
    const qint64 a = addMember(t.db, QStringLiteral("1001"), QStringLiteral("王建国"));
    const qint64 b = addMember(t.db, QStringLiteral("1002"), QStringLiteral("李秀英"));
    addSale(t.db, a, QStringLiteral("2024-03-01 12:00:00"), {{10.0, 2}});
    t.db.exec(QStringLiteral("INSERT INTO TblAddMoney (UserID, FAddMoney) VALUES (?, 50)"), {a});

    // DeleteMember reports 1 here. The member's sales, sale lines and recharge rows are expected
    // to remain after it.
    QCOMPARE(DeleteMember(t.db, a), 1);
    QCOMPARE(
        t.value(QStringLiteral("SELECT COUNT(*) FROM User_Info WHERE User_ID = ?"), {a}).toInt(),
        0);
    QCOMPARE(
        t.value(QStringLiteral("SELECT COUNT(*) FROM User_Info WHERE User_ID = ?"), {b}).toInt(),
        1);
    QCOMPARE(t.value(QStringLiteral("SELECT COUNT(*) FROM S_Sale WHERE UserID = ?"), {a}).toInt(),
             1);
    QCOMPARE(
        t.value(QStringLiteral("SELECT COUNT(*) FROM S_SaleDetail WHERE UserID = ?"), {a}).toInt(),
        1);
    QCOMPARE(
        t.value(QStringLiteral("SELECT COUNT(*) FROM TblAddMoney WHERE UserID = ?"), {a}).toInt(),
        1);
}

void TestMemberRules::memberListOrders()
{
    TestDatabase t;
    addMember(t.db, QStringLiteral("A"), QStringLiteral("甲"), 100);
    addMember(t.db, QStringLiteral("B"), QStringLiteral("乙"), 300);
    addMember(t.db, QStringLiteral("C"), QStringLiteral("丙"), 100);
    addMember(t.db, QStringLiteral("D"), QStringLiteral("丁"), 0);

    // Without the amount flag, the newest card comes first: D, C, B, A is the reverse of insertion
    // order.
    QCOMPARE(column(t.db, MemberListSource(false), QStringLiteral("卡号")),
             QStringList({"D", "C", "B", "A"}));
    // Highest amount first, ties newest card first.
    QCOMPARE(column(t.db, MemberListSource(true), QStringLiteral("卡号")),
             QStringList({"B", "C", "A", "D"}));

    QSqlQuery q = t.db.exec(MemberListSource(false).sql);
    QStringList titles;
    for (int i = 0; i < q.record().count(); ++i)
        titles << q.record().fieldName(i);
    QCOMPARE(titles, QStringList({"序号", "卡号", "姓名", "性别", "积分", "消费金额", "储值金额",
                                  "出生日期", "有效期", "锁定", "职业", "文化程度", "口味",
                                  "常点菜", "其他信息", "电话", "手机", "时间"}));
}

void TestMemberRules::lookupFilters_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("cards");
    QTest::newRow("card contains 12")
        << int(LookupFilter::Card) << QStringLiteral("12") << QStringList({"1200", "8812", "3123"});
    QTest::newRow("card, no match")
        << int(LookupFilter::Card) << QStringLiteral("77") << QStringList();
    QTest::newRow("part of a name")
        << int(LookupFilter::Name) << QStringLiteral("建") << QStringList({"1200", "3123"});
    // The stored name uses ’ while the search uses ASCII ', so nothing matches.
    QTest::newRow("name with a quote finds nothing")
        << int(LookupFilter::Name) << QStringLiteral("O'N") << QStringList();
    QTest::newRow("card with a quote finds nothing")
        << int(LookupFilter::Card) << QStringLiteral("12'") << QStringList();
    QTest::newRow("empty text lists all") << int(LookupFilter::Card) << QString()
                                          << QStringList({"1200", "8812", "3123", "4000", "50%1"});
    QTest::newRow("all") << int(LookupFilter::All) << QString()
                         << QStringList({"1200", "8812", "3123", "4000", "50%1"});
    // % and _ are matched as plain characters: "%" finds only "50%1", and "1_0" matches no card.
    QTest::newRow("% is no wildcard")
        << int(LookupFilter::Card) << QStringLiteral("%") << QStringList({"50%1"});
    QTest::newRow("_ is no wildcard")
        << int(LookupFilter::Card) << QStringLiteral("1_0") << QStringList();
    QTest::newRow("name with _") << int(LookupFilter::Name) << QStringLiteral("_")
                                 << QStringList({"50%1"});
    QTest::newRow("backslash") << int(LookupFilter::Name) << QStringLiteral("\\") << QStringList();
    // LookupFilter::Nothing returns no rows even with empty text.
    QTest::newRow("nothing") << int(LookupFilter::Nothing) << QString() << QStringList();
}

void TestMemberRules::lookupFilters()
{
    QFETCH(int, filter);
    QFETCH(QString, text);
    QFETCH(QStringList, cards);
    TestDatabase t;
    addMember(t.db, QStringLiteral("1200"), QStringLiteral("王建国"));
    addMember(t.db, QStringLiteral("8812"), QStringLiteral("李秀英"));
    addMember(t.db, QStringLiteral("3123"), QStringLiteral("张建"));
    addMember(t.db, QStringLiteral("4000"), QStringLiteral("O’Neil"));
    addMember(t.db, QStringLiteral("50%1"), QStringLiteral("李_明"));
    QCOMPARE(
        column(t.db, MemberLookupSource(t.db, LookupFilter(filter), text), QStringLiteral("卡号")),
        cards);
}

void TestMemberRules::newestMemberFound_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("name");
    // Two members share card 1001, and the one added later is expected.
    QTest::newRow("shared card: the newer") << int(MemberKey::Card) << "1001"
                                            << "新会员";
    QTest::newRow("part of a name: the newest") << int(MemberKey::Name) << "建"
                                                << "张建华";
    // Id 1 is the first member added, because each test database starts empty.
    QTest::newRow("by id") << int(MemberKey::Id) << "1"
                           << "王建国";
    QTest::newRow("no card") << int(MemberKey::Card) << "9"
                             << "";
    // A card is found only by an exact match, never by a part.
    QTest::newRow("card is not a part match") << int(MemberKey::Card) << "100"
                                              << "";
    QTest::newRow("name with a quote") << int(MemberKey::Name) << "O'"
                                       << "";
    QTest::newRow("% is no wildcard") << int(MemberKey::Name) << "%"
                                      << "";
}

void TestMemberRules::newestMemberFound()
{
    QFETCH(int, key);
    QFETCH(QString, value);
    QFETCH(QString, name);
    TestDatabase t;
    addMember(t.db, QStringLiteral("1001"), QStringLiteral("王建国"));
    addMember(t.db, QStringLiteral("1002"), QStringLiteral("张建华"));
    addMember(t.db, QStringLiteral("1001"), QStringLiteral("新会员"));
    const auto row = FindNewestMember(t.db, MemberKey(key), value);
    QCOMPARE(row ? row->name : QString(), name);
}

void TestMemberRules::matchesFound_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("cards"); // newest first
    QTest::newRow("part of a name")
        << int(MatchKind::UserName) << "建" << QStringList{"3123", "1200"};
    // Matching ignores letter case: "neil" finds the stored "O’NEIL".
    QTest::newRow("letters in either case")
        << int(MatchKind::UserName) << "neil" << QStringList{"4000"};
    QTest::newRow("% is no wildcard") << int(MatchKind::UserName) << "%" << QStringList{};
    QTest::newRow("_ is no wildcard") << int(MatchKind::UserName) << "_" << QStringList{"50%1"};
    QTest::newRow("no such name") << int(MatchKind::UserName) << "赵" << QStringList{};
    // The id text is trimmed, and 2 is the second member added (card 8812).
    QTest::newRow("id with blanks") << int(MatchKind::UserID) << " 2 " << QStringList{"8812"};
    // Id text that is not a number returns no rows instead of being run as SQL.
    QTest::newRow("id not a number") << int(MatchKind::UserID) << "1 OR 1=1" << QStringList{};
    QTest::newRow("no such id") << int(MatchKind::UserID) << "99" << QStringList{};
}

void TestMemberRules::matchesFound()
{
    QFETCH(int, kind);
    QFETCH(QString, value);
    QFETCH(QStringList, cards);
    TestDatabase t;
    addMember(t.db, QStringLiteral("1200"), QStringLiteral("王建国"));
    addMember(t.db, QStringLiteral("8812"), QStringLiteral("李秀英"));
    addMember(t.db, QStringLiteral("3123"), QStringLiteral("张建"));
    addMember(t.db, QStringLiteral("4000"), QStringLiteral("O’NEIL"));
    addMember(t.db, QStringLiteral("50%1"), QStringLiteral("李_明"));
    const QuerySource source = MemberMatchesSource(t.db, MatchKind(kind), value);
    QCOMPARE(column(t.db, source, QStringLiteral("卡号")), cards);
    // Found by id, the stored value comes with the member, exactly.
    if (MatchKind(kind) == MatchKind::UserID && !cards.isEmpty()) {
        QSqlQuery q = t.db.exec(source.sql, source.binds);
        QVERIFY(q.next());
        QCOMPARE(Money::fromVariant(q.value(QStringLiteral("储值金额"))),
                 *Money::parse(QStringLiteral("88.5")));
    }
}

void TestMemberRules::saleLinesShowReturnsPositive()
{
    TestDatabase t;
    const qint64 a = addMember(t.db, QStringLiteral("1001"), QStringLiteral("王建国"));
    const qint64 older = addSale(t.db, a, QStringLiteral("2024-03-01 10:00:00"), {{10, 1}});
    const qint64 sale =
        addSale(t.db, a, QStringLiteral("2024-03-02 10:00:00"), {{12.5, 2}, {8, -3}});
    QCOMPARE(column(t.db, MemberSalesSource(a), QStringLiteral("序号")),
             QStringList({QString::number(sale), QString::number(older)}));
    // The return line shows its total as the positive 24 and comes before the 25 line.
    QCOMPARE(numbers(t.db, SaleLinesSource(sale), QStringLiteral("总价格")),
             QStringList({"24", "25"}));
    // Quantities keep their sign, so the return still reads −3.
    QCOMPARE(numbers(t.db, SaleLinesSource(sale), QStringLiteral("数量")),
             QStringList({"-3", "2"}));
    // Member id 0 has no sales.
    QCOMPARE(column(t.db, MemberSalesSource(0), QStringLiteral("序号")), QStringList());
    // The export lists every sale line of both sales: 1 + 2 = 3.
    QCOMPARE(column(t.db, AllSaleLinesExportSource(), QStringLiteral("合计金额")).size(), 3);
}

void TestMemberRules::parseStoredDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    QTest::newRow("joined list texts") << "1980-2-29" << QDate(1980, 2, 29);
    QTest::newRow("iso") << "1975-03-01" << QDate(1975, 3, 1);
    // A trailing time is dropped and only the date is kept.
    QTest::newRow("with a time") << "2025-12-31 00:00:00" << QDate(2025, 12, 31);
    QTest::newRow("empty") << "" << QDate();
    QTest::newRow("no date") << "abc" << QDate();
    // 1981 is not a leap year, so its 2-29 gives a null QDate, the same as empty or non-date text.
    QTest::newRow("impossible day") << "1981-2-29" << QDate();
}

void TestMemberRules::parseStoredDate()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);
    QCOMPARE(ParseStoredDate(text), date);
}

MEMBERPOS_TEST_GUILESS_MAIN(TestMemberRules)
#include "tst_memberrules.moc"
