/*
 * Checks the SQL sources that CountRecords builds for member lookup, count balances and top-up or
 * consumption history against a seeded database. Each test makes its own Shop, asks CountRecords
 * for a QuerySource (SQL text plus binds), runs it and compares either its column titles or one
 * column's values with expected lists. Expected rows are written as space-separated fixture keys
 * and turned into ids by Ids, so the order of the keys is the order the query must return. Each
 * test named X with an X_data twin is run once per data row, and the widths test touches no
 * database.
 */
#include "countcards/CountRecords.h"
#include "countcards/RecordsFixture.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"

#include <QSqlRecord>
#include <QtTest>

// The selects of the count records query on the shop of RecordsFixture.h:
// members by card or part of the name (typed texts searched as they
// stand), a member's balances, the top-ups and consumptions of a member or
// an item, each with its titles and widths.
using CountRecords::History;

namespace
{

// Members are built in declaration order, so t's database exists before f seeds it through t.db;
// swapping the two fields would hand the fixture an unopened database. Every test builds its own
// Shop, so no rows leak between tests or data rows.
struct Shop {
    TestDatabase t;
    RecordsFixture f{t.db};
};

// Titles reads field names from the executed query's record, which carries the select's columns
// even when no row comes back, so the Empty* selects can be checked too.
QStringList Titles(Database &db, const QuerySource &source)
{
    QSqlQuery q = db.exec(source.sql, source.binds);
    QStringList names;
    for (int i = 0; i < q.record().count(); ++i)
        names << q.record().fieldName(i);
    return names;
}

// Every value of one column, by its title.
QStringList Column(Database &db, const QuerySource &source, const QString &title)
{
    // Each call runs the query anew. A title not in the select aborts the whole run through qFatal
    // rather than yielding an empty list that could match an expected empty result.
    QSqlQuery q = db.exec(source.sql, source.binds);
    const int at = q.record().indexOf(title);
    if (at < 0)
        qFatal("no column %s", qPrintable(title));
    QStringList out;
    while (q.next())
        out << q.value(at).toString();
    return out;
}

// The fixture's ids of the keys ("lin zhou1" -> {"1", "2"}).
QStringList Ids(const RecordsFixture &f, const QString &keys)
{
    // Keys are split on blanks with empty parts skipped, so an empty string gives an empty list,
    // which is what a select returning no rows is compared with.
    QStringList out;
    for (const QString &key : keys.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        out << f.text(qPrintable(key));
    return out;
}

// The fourteen titles every member select shares after its first three, ending with the member id
// column FUserID.
const QStringList MemberTail{"性别",     "积分",     "储值",     "消费金额", "出生年月",
                             "固定电话", "手机",     "家庭地址", "职业",     "爱好颜色",
                             "学历",     "录入日期", "备注",     "FUserID"};

} // namespace

// Each private slot is one test; Qt runs an X_data slot first and feeds its rows to X through
// QFETCH.
class TestCountRecords : public QObject
{
    Q_OBJECT
private slots:
    void members_data();
    void members();
    void nothingToSearch();
    void memberTitles();
    void balances();
    void history_data();
    void history();
    void historyRowsShowTheirOwnNames();
    void historyTitles();
    void widths();
};

void TestCountRecords::members_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("found"); // fixture keys, in the order listed

    QTest::newRow("card") << "3001"
                          << ""
                          << "lin";
    QTest::newRow("card with blanks around") << " 3001 "
                                             << ""
                                             << "lin";
    QTest::newRow("part of a card is no card") << "300"
                                               << ""
                                               << "";
    // A card shared by two members returns both rows, not just the first.
    QTest::newRow("card of two members, both") << "3005"
                                               << ""
                                               << "twin1 twin2";
    QTest::newRow("unknown card") << "9999"
                                  << ""
                                  << "";
    QTest::newRow("part of a name, oldest first") << ""
                                                  << "周"
                                                  << "zhou1 zhou2";
    QTest::newRow("whole name with blanks around") << ""
                                                   << " 林小雨 "
                                                   << "lin";
    // With both texts given, only the card is searched: 3003 finds zhou2 although 林 alone would
    // find lin.
    QTest::newRow("the card wins over the name") << "3003"
                                                 << "林"
                                                 << "zhou2";
    // A card of blanks counts as no card, so the name is searched instead.
    QTest::newRow("blank card, the name") << "   "
                                          << "林"
                                          << "lin";
    // Typed texts are searched as they stand: no wildcards, no SQL.
    QTest::newRow("percent") << ""
                             << "%"
                             << "odd";
    QTest::newRow("underscore") << ""
                                << "_"
                                << "odd";
    // A plain apostrophe matches nothing, while the stored name holds the typographic ’, found in
    // the next row.
    QTest::newRow("quote finds nothing") << ""
                                         << "'"
                                         << "";
    QTest::newRow("stored quote") << ""
                                  << "O’"
                                  << "odd";
    // If this text reached the SQL as code, it would match every member; the empty result shows it
    // is compared as plain text.
    QTest::newRow("injection by name") << ""
                                       << "x' OR '1'='1"
                                       << "";
    QTest::newRow("injection by card") << "' OR 1=1 --"
                                       << ""
                                       << "";
    QTest::newRow("backslash") << ""
                               << "\\"
                               << "";
    QTest::newRow("quote in a card") << "30'01"
                                     << ""
                                     << "";
}

void TestCountRecords::members()
{
    QFETCH(QString, card);
    QFETCH(QString, name);
    QFETCH(QString, found);
    Shop s;
    // The same rows are expected whichever history the member list is for, and 序号 must hold the
    // same ids as FUserID.
    for (const History history : {History::Consumptions, History::TopUps}) {
        const std::optional<QuerySource> source =
            CountRecords::Members(s.t.db, card, name, history);
        QVERIFY(source);
        QCOMPARE(Column(s.t.db, *source, QStringLiteral("FUserID")), Ids(s.f, found));
        QCOMPARE(Column(s.t.db, *source, QStringLiteral("序号")), Ids(s.f, found));
    }
}

void TestCountRecords::nothingToSearch()
{
    Shop s;
    // With card and name both empty or blank, Members gives no source at all, so a caller must
    // check the optional before running it.
    QVERIFY(!CountRecords::Members(s.t.db, QString(), QString(), History::TopUps));
    QVERIFY(!CountRecords::Members(s.t.db, QStringLiteral("  "), QStringLiteral(" \t"),
                                   History::Consumptions));
}

void TestCountRecords::memberTitles()
{
    Shop s;
    // 卡号 before the name for the consumptions, after it for the top-ups;
    // at show the name is 客户名称.
    const QStringList sale = QStringList{"序号", "卡号", "名称"} + MemberTail;
    // Same columns as the consumption list, with 卡号 and 名称 swapped.
    const QStringList topUp = QStringList{"序号", "名称", "卡号"} + MemberTail;
    const QuerySource bySale =
        *CountRecords::Members(s.t.db, {}, QStringLiteral("周"), History::Consumptions);
    QCOMPARE(Titles(s.t.db, bySale), sale);
    QCOMPARE(
        Titles(s.t.db, *CountRecords::Members(s.t.db, QStringLiteral("3001"), {}, History::TopUps)),
        topUp);
    QCOMPARE(Titles(s.t.db, CountRecords::EmptyMembers(false)), sale);
    QCOMPARE(Titles(s.t.db, CountRecords::EmptyMembers(true)),
             QStringList({"序号", "卡号", "客户名称"}) + MemberTail);
    QCOMPARE(Column(s.t.db, CountRecords::EmptyMembers(true), QStringLiteral("序号")),
             QStringList());
    // The values under their titles.
    QCOMPARE(Column(s.t.db, bySale, QStringLiteral("名称")), (QStringList{"周强", "周强"}));
    QCOMPARE(Column(s.t.db, bySale, QStringLiteral("卡号")), (QStringList{"3002", "3003"}));
    QCOMPARE(Column(s.t.db, bySale, QStringLiteral("储值")), (QStringList{"88", "88"}));
    QCOMPARE(Column(s.t.db, bySale, QStringLiteral("录入日期")),
             (QStringList{"2026-01-01", "2026-01-01"}));
}

void TestCountRecords::balances()
{
    Shop s;
    // Balances takes only the member id, not the database; the fixture's id map turns a key into
    // that id.
    const QuerySource source = CountRecords::Balances(s.f.id["lin"]);
    QCOMPARE(Titles(s.t.db, source), (QStringList{"序号", "姓名", "卡号", "计次项目", "可用次数",
                                                  "总次数", "备注", "FUserID", "FServiceID"}));
    // Hidden items' balances too; each row leads to its own item.
    QCOMPARE(Column(s.t.db, source, QStringLiteral("计次项目")),
             (QStringList{"洗车", "洗车", "理发"}));
    // Two items share the title 洗车, so FServiceID, not the title, tells the rows apart.
    QCOMPARE(Column(s.t.db, source, QStringLiteral("FServiceID")), Ids(s.f, "wash wash2 haircut"));
    QCOMPARE(Column(s.t.db, source, QStringLiteral("可用次数")), (QStringList{"3", "7", "5"}));
    QCOMPARE(Column(s.t.db, source, QStringLiteral("总次数")), (QStringList{"10", "10", "5"}));
    QCOMPARE(Column(s.t.db, source, QStringLiteral("FUserID")), Ids(s.f, "lin lin lin"));
    // Each of the two 周强 has only their own.
    QCOMPARE(Column(s.t.db, CountRecords::Balances(s.f.id["zhou2"]), QStringLiteral("计次项目")),
             QStringList{"按摩"});
    QCOMPARE(Column(s.t.db, CountRecords::EmptyBalances(), QStringLiteral("序号")), QStringList());
    // The empty select must line up column for column with a real one, so a view can swap between
    // them.
    QCOMPARE(Titles(s.t.db, CountRecords::EmptyBalances()), Titles(s.t.db, source));
}

void TestCountRecords::history_data()
{
    QTest::addColumn<bool>("topUps");
    QTest::addColumn<bool>("byItem");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("rows"); // fixture keys, in the order written

    QTest::newRow("a member's top-ups") << true << false << "lin"
                                        << "t1 t2 t5";
    // c3 is the refund of c1 and is listed as a consumption row of its own.
    QTest::newRow("a member's consumptions, the refund included") << false << false << "lin"
                                                                  << "c1 c3 c4";
    QTest::newRow("the other 周强's consumptions") << false << false << "zhou2"
                                                   << "";
    // By item, rows of every member are listed, here t1 and t3.
    QTest::newRow("an item's top-ups, every member") << true << true << "wash"
                                                     << "t1 t3";
    // One bill of two members and a refund: each history row once.
    QTest::newRow("an item's consumptions, every member") << false << true << "wash"
                                                          << "c1 c2 c3";
    // Not by the name 洗车: only the item of the row.
    QTest::newRow("the second item of one name") << false << true << "wash2"
                                                 << "c4";
    // Although a hidden item's balance is listed by Balances, asking for its history returns no
    // rows.
    QTest::newRow("a hidden item shows nothing") << true << true << "haircut"
                                                 << "";
    QTest::newRow("a member without history") << true << false << "odd"
                                              << "";
}

void TestCountRecords::history()
{
    QFETCH(bool, topUps);
    QFETCH(bool, byItem);
    QFETCH(QString, key);
    QFETCH(QString, rows);
    Shop s;
    // The bool from the data row picks the history kind; the key names a member or an item
    // depending on byItem.
    const History history = topUps ? History::TopUps : History::Consumptions;
    const qint64 id = s.f.id[key];
    const QuerySource source =
        byItem ? CountRecords::ItemHistory(history, id) : CountRecords::MemberHistory(history, id);
    QCOMPARE(Column(s.t.db, source, QStringLiteral("序号")), Ids(s.f, rows));
}

void TestCountRecords::historyRowsShowTheirOwnNames()
{
    Shop s;
    // The refund row shows its own shop assistant, store, operator, date
    // and negative count, not those of the consumption it gave back.
    const QuerySource lin = CountRecords::MemberHistory(History::Consumptions, s.f.id["lin"]);
    // The refund row keeps its own negative count, -3, between the two consumptions of 3.
    QCOMPARE(Column(s.t.db, lin, QStringLiteral("消费次数")), (QStringList{"3", "-3", "3"}));
    QCOMPARE(Column(s.t.db, lin, QStringLiteral("销售员")), (QStringList{"小王", "小李", "小王"}));
    QCOMPARE(Column(s.t.db, lin, QStringLiteral("门店")), (QStringList{"总店", "二分店", "总店"}));
    QCOMPARE(Column(s.t.db, lin, QStringLiteral("操作员")),
             (QStringList{"admin", "收银员", "admin"}));
    QCOMPARE(Column(s.t.db, lin, QStringLiteral("消费日期")),
             (QStringList{"2024-03-01 09:00:00", "2024-03-02", "2024-03-03 15:00:00"}));
    QCOMPARE(Column(s.t.db, lin, QStringLiteral("备注")), (QStringList{"洗车", "洗车退货", ""}));
    QCOMPARE(Column(s.t.db, lin, QStringLiteral("计次项目")),
             (QStringList{"洗车", "洗车", "洗车"}));
    // The bill of two members: each row its own member.
    const QuerySource wash = CountRecords::ItemHistory(History::Consumptions, s.f.id["wash"]);
    // Rows c1 and c3 belong to lin and c2 to zhou1, so the card follows each row's own member.
    QCOMPARE(Column(s.t.db, wash, QStringLiteral("卡号")), (QStringList{"3001", "3002", "3001"}));
    QCOMPARE(Column(s.t.db, wash, QStringLiteral("姓名")),
             (QStringList{"林小雨", "周强", "林小雨"}));
    // A top-up row with its counts and money.
    const QuerySource topUps = CountRecords::MemberHistory(History::TopUps, s.f.id["zhou1"]);
    // zhou1 started the item at 0, so a top-up of 5 leaves 5 after it.
    QCOMPARE(Column(s.t.db, topUps, QStringLiteral("充次次数")), QStringList{"5"});
    QCOMPARE(Column(s.t.db, topUps, QStringLiteral("充次后次数")), QStringList{"5"});
    QCOMPARE(Column(s.t.db, topUps, QStringLiteral("充次金额")), QStringList{"100"});
    QCOMPARE(Column(s.t.db, topUps, QStringLiteral("充次日期")),
             QStringList{"2024-02-02 11:00:00"});
    QCOMPARE(Column(s.t.db, topUps, QStringLiteral("门店")), QStringList{"总店"});
}

void TestCountRecords::historyTitles()
{
    Shop s;
    const QStringList topUps{"序号",     "姓名",       "卡号",       "计次项目", "充次日期",
                             "充次次数", "充次前次数", "充次后次数", "销售员",   "门店",
                             "操作员",   "充次金额",   "积分",       "备注"};
    const QStringList sales{"序号",   "姓名", "卡号",     "计次项目", "消费次数",
                            "销售员", "门店", "消费日期", "操作员",   "备注"};
    const qint64 lin = s.f.id["lin"];
    const qint64 wash = s.f.id["wash"];
    QCOMPARE(Titles(s.t.db, CountRecords::MemberHistory(History::TopUps, lin)), topUps);
    QCOMPARE(Titles(s.t.db, CountRecords::ItemHistory(History::TopUps, wash)), topUps);
    QCOMPARE(Titles(s.t.db, CountRecords::EmptyHistory(History::TopUps)), topUps);
    QCOMPARE(Titles(s.t.db, CountRecords::MemberHistory(History::Consumptions, lin)), sales);
    QCOMPARE(Titles(s.t.db, CountRecords::ItemHistory(History::Consumptions, wash)), sales);
    QCOMPARE(Titles(s.t.db, CountRecords::EmptyHistory(History::Consumptions)), sales);
    // At show: 操作日期 and 次数.
    QStringList atShow = topUps;
    // Positions 4 and 5 are 充次日期 and 充次次数; only these two titles change at show.
    atShow[4] = QStringLiteral("操作日期");
    atShow[5] = QStringLiteral("次数");
    QCOMPARE(Titles(s.t.db, CountRecords::EmptyHistory(History::TopUps, true)), atShow);
    // Every empty select, at show or not and for either history, returns no rows.
    for (const bool show : {false, true}) {
        for (const History h : {History::TopUps, History::Consumptions})
            QCOMPARE(Column(s.t.db, CountRecords::EmptyHistory(h, show), QStringLiteral("序号")),
                     QStringList());
    }
}

void TestCountRecords::widths()
{
    // Sixteen member columns of 80, the first narrowed to 50.
    QList<int> members(16, 80);
    members[0] = 50;
    QCOMPARE(CountRecords::MemberWidths(), members);
    // Widths are plain lists compared exactly and need no Shop.
    QCOMPARE(CountRecords::BalanceWidths(), (QList<int>{80, 100, 100, 100, 50, 50, 300}));
    QCOMPARE(CountRecords::HistoryWidths(History::TopUps),
             (QList<int>{80, 80, 100, 100, 120, 50, 70, 70, 80, 80, 80, 80, 80, 80}));
    QCOMPARE(CountRecords::HistoryWidths(History::Consumptions),
             (QList<int>{80, 80, 100, 100, 70, 80, 80, 120, 80, 150}));
}

// The moc include that follows is needed because the Q_OBJECT class is declared in this .cpp file.
MEMBERPOS_TEST_GUILESS_MAIN(TestCountRecords)
#include "tst_countrecords.moc"
