/*
 * Checks the service item edits (adding and changing) and the lookups by code, by id and for the
 * shown list, each against a new empty database. Add and change requests go through
 * ServiceItemEdit, whose Check and Run must refuse with the same message and focus. A refused or
 * failing write must leave the table's rows unchanged. The expected text clean-up trims blanks and
 * stores a typed ' as ’. The same clean-up applies when a code is looked up.
 */
#include "countcards/ServiceItems.h"
#include "support/FaultInjection.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"

#include <QtTest>

// The service item definitions: adding, changing and finding items.
class TestServiceItems : public QObject
{
    Q_OBJECT
private slots:
    // A new TestDatabase for every test, so each one starts with an empty TblServiceInfo;
    // addStoresCleanedText counts on there being just one row.
    void init() { t = std::make_unique<TestDatabase>(); }
    void cleanup() { t.reset(); }
    void addStoresCleanedText();
    void addRefused_data();
    void addRefused();
    void sameNameTwoCodes();
    void modifyKeepsCode();
    void modifyRefused_data();
    void modifyRefused();
    void failingWriteNamed_data();
    void failingWriteNamed();
    void findByCode_data();
    void findByCode();
    void hiddenItemsLeaveTheShownList();
    void writtenOutcome();

private:
    // The whole table in FID order as strings, taken before and after a refused or failed write to
    // show that nothing changed.
    QStringList items()
    {
        return FaultInjection::Snapshot(
            t->db, {QStringLiteral("SELECT * FROM TblServiceInfo ORDER BY FID")});
    }
    void add(const QString &code, const QString &name, bool shown = true,
             const QString &memo = QString())
    {
        // Adds through Run and fails the test on any refusal; QVERIFY here returns only from add.
        QVERIFY(!Edit().Run(NewServiceItemRequest{{code, name, memo, shown}}).refusal);
    }
    // A new ServiceItemEdit on each call, so no state carries from Check to Run.
    ServiceItemEdit Edit() { return ServiceItemEdit(t->db); }
    std::unique_ptr<TestDatabase> t;
};

void TestServiceItems::addStoresCleanedText()
{
    // The code and name are trimmed. The memo is trimmed as well, and its ' is stored as ’.
    // Passing shown as false is stored as 0.
    add(QStringLiteral("  X01 "), QStringLiteral(" 洗车 "), false, QStringLiteral(" 王's 店 "));
    QSqlQuery q = t->db.exec(
        QStringLiteral("SELECT FServiceCard, FServiceName, FShowed, FMemo FROM TblServiceInfo"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("X01"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("洗车"));
    QCOMPARE(q.value(2).toInt(), 0);
    QCOMPARE(q.value(3).toString(), QStringLiteral("王’s 店"));
    QVERIFY(!q.next());
}

void TestServiceItems::addRefused_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    const QString noCode = QStringLiteral("服务项目代码不能为空!");
    const QString noName = QStringLiteral("服务项目名称不能为空!");
    // The code is checked before the name, so a request with both fields empty is refused for the
    // code.
    QTest::newRow("no code") << ""
                             << "洗车" << noCode << "edt_ServiceCard";
    QTest::newRow("blank code") << "   "
                                << "洗车" << noCode << "edt_ServiceCard";
    QTest::newRow("both empty: code first") << ""
                                            << "" << noCode << "edt_ServiceCard";
    QTest::newRow("no name") << "Y9"
                             << " " << noName << "edt_ServiceName";
    // Duplicates are found after the same clean-up as storing: " A01  " trims to A01, and Q'1
    // becomes Q’1, matching the item seeded in addRefused.
    QTest::newRow("existing code")
        << "A01"
        << "另一个" << ServiceItems::DuplicateMessage() << "edt_ServiceCard";
    QTest::newRow("existing code with blanks")
        << " A01  "
        << "另一个" << ServiceItems::DuplicateMessage() << "edt_ServiceCard";
    QTest::newRow("quote stored as ’")
        << "Q'1"
        << "另一个" << ServiceItems::DuplicateMessage() << "edt_ServiceCard";
}

void TestServiceItems::addRefused()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    add(QStringLiteral("A01"), QStringLiteral("洗车"));
    // Seeded with the ’ already in place, so the quote row proves the typed ' is converted before
    // the duplicate check.
    add(QStringLiteral("Q’1"), QStringLiteral("打蜡"));
    const QStringList before = items();
    const NewServiceItemRequest request{{code, name, QStringLiteral("备注"), true}};
    const std::optional<Refusal> checked = Edit().Check(request);
    const Outcome ran = Edit().Run(request);
    for (const std::optional<Refusal> &refusal : {checked, ran.refusal}) {
        QVERIFY(refusal);
        QCOMPARE(refusal->message, message);
        QCOMPARE(refusal->focus, focus);
    }
    // A refused run writes nothing and names no touched data to reload.
    QVERIFY(!ran.written());
    QCOMPARE(ran.touched, Touches());
    QCOMPARE(items(), before);
}

void TestServiceItems::sameNameTwoCodes()
{
    // Codes are the key; two items may share a name.
    add(QStringLiteral("A01"), QStringLiteral("洗车"));
    add(QStringLiteral("A02"), QStringLiteral("洗车"));
    QCOMPARE(t->value(QStringLiteral("SELECT COUNT(*) FROM TblServiceInfo WHERE FServiceName = ?"),
                      {QStringLiteral("洗车")})
                 .toInt(),
             2);
    QCOMPARE(ServiceItems::FindByCode(t->db, QStringLiteral("A02"))->code, QStringLiteral("A02"));
}

void TestServiceItems::modifyKeepsCode()
{
    add(QStringLiteral("A01"), QStringLiteral("洗车"));
    add(QStringLiteral("A02"), QStringLiteral("打蜡"));
    // The code only finds the row and is itself kept. Its blanks are trimmed for the lookup, the
    // name is trimmed, the memo's ' becomes ’, and showed becomes 0.
    QVERIFY(!Edit()
                 .Run(ServiceItemChangeRequest{{QStringLiteral(" A01 "), QStringLiteral(" 精洗 "),
                                                QStringLiteral("it's"), false}})
                 .refusal);
    const std::optional<ServiceItem> item = ServiceItems::FindByCode(t->db, QStringLiteral("A01"));
    QVERIFY(item);
    QCOMPARE(item->name, QStringLiteral("精洗"));
    QCOMPARE(item->memo, QStringLiteral("it’s"));
    QCOMPARE(item->showed, 0);
    // The other item is untouched.
    QCOMPARE(ServiceItems::FindByCode(t->db, QStringLiteral("A02"))->name, QStringLiteral("打蜡"));
}

void TestServiceItems::modifyRefused_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("focus");
    // The change form's code control is named edt_ServiceCode, unlike edt_ServiceCard in the add
    // form.
    QTest::newRow("no code") << ""
                             << "精洗"
                             << "edt_ServiceCode";
    QTest::newRow("no name") << "A01"
                             << "  "
                             << "edt_ServiceName";
    // A code with no row is refused with the focus on the code, not written as a new item.
    QTest::newRow("item gone") << "Z99"
                               << "精洗"
                               << "edt_ServiceCode";
}

void TestServiceItems::modifyRefused()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, focus);
    add(QStringLiteral("A01"), QStringLiteral("洗车"));
    const QStringList before = items();
    const ServiceItemChangeRequest request{{code, name, QString(), false}};
    const std::optional<Refusal> checked = Edit().Check(request);
    const Outcome ran = Edit().Run(request);
    for (const std::optional<Refusal> &refusal : {checked, ran.refusal}) {
        QVERIFY(refusal);
        QCOMPARE(refusal->focus, focus);
    }
    // Only the messages of Check and Run are compared with each other, not against a fixed text.
    QCOMPARE(checked->message, ran.refusal->message);
    QCOMPARE(ran.touched, Touches());
    QCOMPARE(items(), before);
}

void TestServiceItems::failingWriteNamed_data()
{
    QTest::addColumn<bool>("adding");
    QTest::addColumn<QString>("when");
    QTest::addColumn<QString>("message");
    QTest::newRow("add") << true << "BEFORE INSERT ON TblServiceInfo"
                         << "添加服务项目时出现异常, 错误SQL如下 ";
    QTest::newRow("modify") << false << "BEFORE UPDATE ON TblServiceInfo"
                            << "更新计次项目记录时异常, 错误SQL如下：";
}

void TestServiceItems::failingWriteNamed()
{
    QFETCH(bool, adding);
    QFETCH(QString, when);
    QFETCH(QString, message);
    add(QStringLiteral("A01"), QStringLiteral("洗车"));
    const QStringList before = items();
    // Arms a fault on the trigger timing given, so the INSERT or UPDATE raises a database error.
    FaultInjection::Arm(t->db, when);
    try {
        if (adding)
            Edit().Run(
                NewServiceItemRequest{{QStringLiteral("A02"), QStringLiteral("打蜡"), {}, true}});
        else
            Edit().Run(ServiceItemChangeRequest{
                {QStringLiteral("A01"), QStringLiteral("精洗"), {}, true}});
        // Reached only if Run returned instead of throwing DbError.
        QFAIL("the failing write was not reported");
    } catch (const DbError &e) {
        // The error text begins with the operation's own message, which differs between adding and
        // changing, and carries the database's error after it.
        QVERIFY2(e.text().startsWith(message), qPrintable(e.text()));
        QVERIFY(e.text().contains(QStringLiteral("injected fault")));
    }
    // Disarmed before the snapshot; comparing with before then shows the failed write left no row
    // behind or changed.
    FaultInjection::Disarm(t->db);
    QCOMPARE(items(), before);
}

void TestServiceItems::findByCode_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("found"); // name, empty: none
    QTest::newRow("exact") << "A01"
                           << "洗车";
    QTest::newRow("blanks around") << " A01 "
                                   << "洗车";
    // The match is exact and case-sensitive, with no prefix or LIKE matching: a01, A0 and A% all
    // find nothing.
    QTest::newRow("other case") << "a01"
                                << "";
    QTest::newRow("part of a code") << "A0"
                                    << "";
    // The typed ' is looked up as ’, the form the stored code O'K took when added.
    QTest::newRow("typed quote finds stored ’") << "O'K"
                                                << "按摩";
    QTest::newRow("wildcard is no wildcard") << "A%"
                                             << "";
}

void TestServiceItems::findByCode()
{
    QFETCH(QString, typed);
    QFETCH(QString, found);
    add(QStringLiteral("A01"), QStringLiteral("洗车"));
    add(QStringLiteral("O'K"), QStringLiteral("按摩"));
    const std::optional<ServiceItem> item = ServiceItems::FindByCode(t->db, typed);
    QCOMPARE(item ? item->name : QString(), found);
    // The item found by code must also be found by its id, with the same code.
    if (item)
        QCOMPARE(ServiceItems::FindById(t->db, item->id)->code, item->code);
}

void TestServiceItems::hiddenItemsLeaveTheShownList()
{
    add(QStringLiteral("A01"), QStringLiteral("洗车"));
    add(QStringLiteral("A02"), QStringLiteral("打蜡"), false);
    add(QStringLiteral("A03"), QStringLiteral("按摩"));
    // Set directly in SQL, past the edit's clean-up, to show that only the value 1 counts as
    // shown: A02 holds 0 and A03 holds 7.
    t->db.exec(QStringLiteral("UPDATE TblServiceInfo SET FShowed = 7 WHERE FServiceCard = 'A03'"));
    const QuerySource shown = ServiceItems::Shown();
    // Shown returns the SQL and its binds without running them; column 0 is the name.
    QSqlQuery q = t->db.exec(shown.sql, shown.binds);
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    QCOMPARE(names, QStringList{QStringLiteral("洗车")});
}

void TestServiceItems::writtenOutcome()
{
    // Adding and changing an item: its row, and the count-card windows'
    // service items to be read again; no member's row.
    add(QStringLiteral("A01"), QStringLiteral("洗车"));
    const Outcome added = Edit().Run(
        NewServiceItemRequest{{QStringLiteral("A02"), QStringLiteral("打蜡"), {}, true}});
    const Outcome changed = Edit().Run(
        ServiceItemChangeRequest{{QStringLiteral("A02"), QStringLiteral("精蜡"), {}, false}});
    const qint64 id = ServiceItems::FindByCode(t->db, QStringLiteral("A02"))->id;
    // Both the add and the change report the id of the same A02 row. They report no member id, and
    // only the service items as touched.
    for (const Outcome &o : {added, changed}) {
        QVERIFY(o.written());
        QCOMPARE(o.id, id);
        QCOMPARE(o.memberId, qint64(0));
        QCOMPARE(o.touched, Touches(Touch::ServiceItems));
    }
    // A02's row is not A01's, so the change did not land on the first item.
    QVERIFY(id != ServiceItems::FindByCode(t->db, QStringLiteral("A01"))->id);
}

MEMBERPOS_TEST_GUILESS_MAIN(TestServiceItems)
#include "tst_serviceitems.moc"
