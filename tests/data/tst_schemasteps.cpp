// A database made by an earlier program is brought to the current schema on
// first open, in one transaction; a newer one is refused untouched.
#include "data/Database.h"
#include "data/Money.h"
#include "data/SchemaSteps.h"
#include "data/ShopSettings.h"
#include "data/TextSearch.h"
#include "members/MemberLedger.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"
#include "tools/DatabaseInitializer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// A fixed moment handed to the demo data, so every run fills the same dated rows instead of
// depending on the clock.
const QDateTime Now(QDate(2024, 3, 5), QTime(9, 7, 2));

// Where one test's database lives: a file in a folder of its own, or, when
// the tests run on the test server, an empty database there, dropped at
// the end.
class Place
{
public:
    // Members are built before this body runs, so `dir` already exists when the file path is taken
    // from it. On the test server, `dir` is made but never used.
    Place()
    {
        if (!TestServer::Active()) {
            target = DatabaseTarget::File(dir.filePath(QStringLiteral("BNA_Member.dll")));
            return;
        }
        // Counts the places made in this process. Together with the pid, it gives each test its
        // own database name: the third place in process 4321 is mps_steps_4321_3.
        static int made = 0;
        const QString name =
            QStringLiteral("mps_steps_%1_%2").arg(QCoreApplication::applicationPid()).arg(++made);
        // The admin connection only issues the DROP and CREATE. It is opened with openForCreate,
        // which the prepare blocks below show leaves an existing schema at its version.
        Database admin(Database::UniqueName(QStringLiteral("steps-admin")));
        admin.openForCreate(DatabaseTarget::Server(TestServer::ConnInfo()));
        // Clears a database of the same name left behind. That happens when a drop in ~Place
        // failed and the pid comes round again.
        admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
        // template0 gives an empty database. The fixed C.UTF-8 collation makes the ORDER BY in
        // Picture sort names the same way on every server.
        admin.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' "
                                  "LC_COLLATE 'C.UTF-8' LC_CTYPE 'C.UTF-8'")
                       .arg(name));
        target = DatabaseTarget::Server(TestServer::ConnInfo(name));
    }
    // A file place needs no work here: QTemporaryDir removes its folder when it goes. A failed
    // drop is swallowed so the destructor never throws, even while a failing test unwinds.
    ~Place()
    {
        if (target.isServer()) {
            try {
                TestServer::DropDatabase(target.connInfo);
            } catch (const DbError &) {
                // Left for the end of the run, when the test server goes.
            }
        }
    }
    // Copying is refused because two copies would drop the same server database twice.
    Place(const Place &) = delete;
    Place &operator=(const Place &) = delete;

    QTemporaryDir dir;
    // Either a file path inside `dir` or a server connection to this place's own database; each
    // test reads it to open its connections.
    DatabaseTarget target;
};

// A demo database as version `version` of the program made it.
void MakeDatabase(const Place &place, int version)
{
    // openForCreate, then CreateVersion, lays down exactly the schema of `version`. Nothing is
    // upgraded yet; the tests upgrade by calling open afterwards.
    Database db(QStringLiteral("maker"));
    db.openForCreate(place.target);
    SchemaSteps::CreateVersion(db, version);
    // Today's operations fill the demo; they write the account ledger, which
    // older databases do not have: it is there only while they run.
    QFile ledger(db.isServer() ? QStringLiteral(":/data/pg/schema_step6.sql")
                               : QStringLiteral(":/data/schema_step6.sql"));
    // Step 6 is the first version with the ledger. For versions 1 to 5, its script runs before the
    // demo data and its two tables are dropped after. The demo rows are still written, but the
    // result has the old version's tables.
    const bool withoutLedger = version < 6;
    if (withoutLedger) {
        // A missing script resource aborts the whole run through qFatal, rather than building a
        // wrong older database.
        if (!ledger.open(QIODevice::ReadOnly))
            qFatal("the ledger's script is missing");
        db.execScript(QString::fromUtf8(ledger.readAll()));
    }
    DatabaseInitializer::addDemoData(db, Now);
    if (withoutLedger) {
        db.exec(QStringLiteral("DROP TABLE TblMemberLedger"));
        db.exec(QStringLiteral("DROP TABLE TblCardReplace"));
    }
    // Closed here so each test's next Database opens the file or server database afresh.
    db.close();
}

// The schema's objects with their definitions, the version and the members:
// what a refused or failed upgrade must leave exactly as it was.
QString Picture(Database &db)
{
    // The text starts with the version line and then has one line per row, each row cut to its
    // first three values. For the schema query those are kind, name and definition. For User_Info
    // they are User_ID and the two columns after it, so changes in later member columns do not
    // show.
    QString out = QStringLiteral("version %1\n").arg(SchemaSteps::Version(db));
    // On the server, indexes are described by pg_get_indexdef. Every other relation is described
    // by its live columns with their types; attnum > 0 skips system columns and attisdropped skips
    // dropped ones.
    const QString objects =
        db.isServer()
            ? QStringLiteral("SELECT c.relkind, c.relname, CASE c.relkind WHEN 'i' THEN "
                             "pg_get_indexdef(c.oid) ELSE (SELECT string_agg(a.attname || ' ' || "
                             "format_type(a.atttypid, a.atttypmod), ', ' ORDER BY a.attnum) FROM "
                             "pg_attribute a WHERE a.attrelid = c.oid AND a.attnum > 0 AND NOT "
                             "a.attisdropped) END FROM pg_class c JOIN pg_namespace n ON n.oid = "
                             "c.relnamespace WHERE n.nspname = current_schema() ORDER BY c.relname")
            : QStringLiteral("SELECT type, name, sql FROM sqlite_schema ORDER BY name");
    for (const QString &sql :
         {objects, QStringLiteral("SELECT * FROM User_Info ORDER BY User_ID")}) {
        QSqlQuery q = db.exec(sql);
        while (q.next()) {
            for (int i = 0; i < 3; ++i)
                out += q.value(i).toString() + QLatin1Char('|');
            out += QLatin1Char('\n');
        }
    }
    return out;
}

// The count must be exactly 1. On the server the name is folded with lower(), since unquoted names
// are stored in lower case there. On the file, the name must match the case it was created with.
bool HasObject(Database &db, const QString &name)
{
    if (db.isServer())
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_class c JOIN pg_namespace n ON "
                                        "n.oid = c.relnamespace WHERE n.nspname = "
                                        "current_schema() AND c.relname = lower(?)"),
                         {name})
                   .toInt() == 1;
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_schema WHERE name = ?"), {name})
               .toInt() == 1;
}

// The columns of the settings row: name, type, NOT NULL and default, one a
// line, as each engine describes them.
QSqlQuery SettingsColumns(Database &db, const QString &where)
{
    // `where` is spliced into the text, not bound, so callers pass a condition in the engine's own
    // column names. Server names are lowercase, such as 'flargeamount'.
    if (db.isServer())
        return db.exec(QStringLiteral("SELECT column_name, data_type, CASE is_nullable WHEN 'NO' "
                                      "THEN 1 ELSE 0 END, column_default FROM "
                                      "information_schema.columns WHERE table_schema = "
                                      "current_schema() AND table_name = 'dataseting' AND (%1) "
                                      "ORDER BY ordinal_position")
                           .arg(where));
    return db.exec(QStringLiteral("SELECT name, type, \"notnull\", dflt_value FROM "
                                  "pragma_table_info('DataSeting') WHERE %1 ORDER BY cid")
                       .arg(where));
}

bool HasColumn(Database &db, const QString &column)
{
    // Same rule as HasObject: exactly one matching column, and server names are lowered.
    return db.scalar(db.isServer()
                         ? QStringLiteral("SELECT COUNT(*) FROM information_schema.columns "
                                          "WHERE table_schema = current_schema() AND "
                                          "table_name = 'dataseting' AND column_name = lower(?)")
                         : QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('DataSeting') "
                                          "WHERE name = ?"),
                     {column})
               .toInt() == 1;
}

// Type, NOT NULL and default of each column of the receipt printer (step 7).
QStringList PrinterColumns(Database &db)
{
    QStringList columns;
    // The prefix LIKE picks up all FPrinter columns plus the cash drawer. Rows come in declaration
    // order, which is the order the expected lists in receiptPrinterColumns follow.
    QSqlQuery q = SettingsColumns(
        db, db.isServer()
                ? QStringLiteral("column_name LIKE 'fprinter%' OR column_name = 'fcashdrawer'")
                : QStringLiteral("name LIKE 'FPrinter%' OR name = 'FCashDrawer'"));
    // Each line is name, type, notnull and default, space-separated. A server default keeps its
    // cast, as in ''::text.
    while (q.next())
        columns << QStringLiteral("%1 %2 %3 %4")
                       .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                            q.value(3).toString());
    return columns;
}

} // namespace

// Each slot builds its own Place, so no test sees another's database. The _data slots feed
// starting versions to the slot of the same name.
class TestSchemaSteps : public QObject
{
    Q_OBJECT
private slots:
    void olderFileIsUpgradedOnOpen();
    void olderFileOpensTheLedger();
    void olderFileGetsTheBackupDefaults_data();
    void olderFileGetsTheBackupDefaults();
    void receiptPrinterColumns_data();
    void receiptPrinterColumns();
    void largeAmountColumn_data();
    void largeAmountColumn();
    void printModeColumn_data();
    void printModeColumn();
    void closingTable_data();
    void closingTable();
    void saleVoidTable_data();
    void saleVoidTable();
    void aFailingStepLeavesTheFileAsItWas();
    void newerFileIsRefusedUntouched();
    void currentFileIsNotWritten();
};

void TestSchemaSteps::olderFileIsUpgradedOnOpen()
{
    // Version 1 is the oldest, so every step runs on a database already full of demo rows.
    Place place;
    MakeDatabase(place, 1);
    Database db(QStringLiteral("till"));
    db.open(place.target);
    QCOMPARE(SchemaSteps::Version(db), SchemaSteps::Latest);
    QVERIFY(HasObject(db, QStringLiteral("idx_user_moneyall")));
    // The search index: the file's FTS5 table, the server's trigram indexes.
    if (db.isServer()) {
        QVERIFY(HasObject(db, QStringLiteral("idx_user_name_trgm")));
        QVERIFY(HasObject(db, QStringLiteral("idx_user_card_trgm")));
    } else {
        QVERIFY(HasObject(db, QStringLiteral("User_Search")));
    }
    // Step 3: the statistics' indexes; step 10 widens the sales' one by the bill number.
    for (const char *index :
         {"idx_sale_figures", "idx_detail_figures", "idx_addmoney_stats", "idx_user_chuzhi"})
        QVERIFY2(HasObject(db, QLatin1String(index)), index);
    // idx_sale_stats, made in step 3, is gone once step 10 has put idx_sale_figures in its place.
    QVERIFY(!HasObject(db, QStringLiteral("idx_sale_stats")));
    // Step 4: the count statistics' and records query's indexes.
    for (const char *index : {"idx_addcounthist_stats", "idx_countsalehist_stats",
                              "idx_addcounthist_service", "idx_countsalehist_service"})
        QVERIFY2(HasObject(db, QLatin1String(index)), index);
    // The members made before the step are in the search index.
    const int members = db.scalar(QStringLiteral("SELECT COUNT(*) FROM User_Info")).toInt();
    // More than two members, so the searches below pick among several rows rather than trivially
    // matching one.
    QVERIFY(members > 2);
    const QString newest =
        db.scalar(QStringLiteral("SELECT User_Name FROM User_Info ORDER BY User_ID DESC"))
            .toString();
    // Searching the last two characters of the newest member's name, newest first, must return
    // that member first. This shows that members who existed before the index was built were
    // indexed.
    const QuerySource s =
        MembersContaining(db, QStringLiteral("SELECT User_Info.User_Name"), SearchedText::Name,
                          newest.right(2), SearchOrder::NewestFirst);
    QCOMPARE(db.scalar(s.sql, s.binds).toString(), newest);
    const QuerySource all =
        MembersContaining(db, QStringLiteral("SELECT User_Info.User_ID"), SearchedText::Card,
                          QStringLiteral("0"), SearchOrder::NewestFirst);
    // Every card containing '0', found through the search, must count the same as a plain LIKE
    // scan. This checks that the index leaves no member out.
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM (%1) found").arg(all.sql), all.binds)
                 .toInt(),
             db.scalar(QStringLiteral("SELECT COUNT(*) FROM User_Info WHERE User_Card LIKE '%0%'"))
                 .toInt());
    db.close();

    // Opening again runs nothing twice.
    Database again(QStringLiteral("again"));
    again.open(place.target);
    // The second open finds Latest already stored and runs no step again.
    QCOMPARE(SchemaSteps::Version(again), SchemaSteps::Latest);
}

void TestSchemaSteps::olderFileOpensTheLedger()
{
    Place place;
    // Version 5 is the last without the ledger, so step 6 must open it from existing balances.
    MakeDatabase(place, 5);
    Database db(QStringLiteral("till"));
    db.open(place.target);
    // One opening row per member, carrying what the member has now.
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM User_Info u JOIN TblMemberLedger l "
                                      "ON l.FUserID = u.User_ID AND l.FServiceID = 0 AND "
                                      "l.FKind = '期初' AND l.FMoneyAfter = u.User_ChuZhi AND "
                                      "l.FPointsChange = u.User_Num AND l.FSpendingAfter = "
                                      "u.User_MoneyAll AND l.FCountMoneyChange = "
                                      "u.User_CardCountMoney"))
                 .toInt(),
             db.scalar(QStringLiteral("SELECT COUNT(*) FROM User_Info")).toInt());
    // One per count-card balance, with its uses left.
    const int balances =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM TblAddCardCount c JOIN TblMemberLedger l "
                                 "ON l.FUserID = c.FUserID AND l.FServiceID = c.FServiceID AND "
                                 "l.FUsesChange = c.FEnabledCount AND l.FUsesBefore = 0"))
            .toInt();
    QVERIFY(balances > 0);
    QCOMPARE(balances, db.scalar(QStringLiteral("SELECT COUNT(*) FROM TblAddCardCount")).toInt());
    // Members plus balances accounts for every ledger row, so the step writes nothing else.
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM TblMemberLedger")).toInt(),
             db.scalar(QStringLiteral("SELECT COUNT(*) FROM User_Info")).toInt() + balances);
    QVERIFY(HasObject(db, QStringLiteral("idx_ledger_user")));
    QVERIFY(HasObject(db, QStringLiteral("TblCardReplace")));
    // Every account agrees with its ledger from the first day.
    QVERIFY(CheckLedger(db).agrees());
}

void TestSchemaSteps::olderFileGetsTheBackupDefaults_data()
{
    QTest::addColumn<int>("version");
    QTest::newRow("version 1") << 1;
    // Version 4 is the last before step 5, so both rows run the backup step, one after all earlier
    // steps and one on its own.
    QTest::newRow("version 4") << 4;
}

void TestSchemaSteps::olderFileGetsTheBackupDefaults()
{
    QFETCH(int, version);
    Place place;
    MakeDatabase(place, version);
    {
        // The shop's own settings made before the step stay as they were.
        Database db(QStringLiteral("prepare"));
        db.openForCreate(place.target);
        QVERIFY(!HasColumn(db, QStringLiteral("FAutoBackup")));
        // 321 is a value the step must not touch. It is compared after the upgrade to prove
        // existing settings survive.
        db.exec(QStringLiteral("UPDATE DataSeting SET CashSeting = 321"));
        db.close();
    }
    Database db(QStringLiteral("till"));
    db.open(place.target);
    QCOMPARE(SchemaSteps::Version(db), SchemaSteps::Latest);
    // Step 5: the automatic backup, on, beside the database, seven kept.
    QSqlQuery q = db.exec(QStringLiteral(
        "SELECT FAutoBackup, FAutoBackupPath, FAutoBackupKeep, CashSeting FROM DataSeting"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    QCOMPARE(q.value(1).toString(), QString());
    QCOMPARE(q.value(2).toInt(), 7);
    QCOMPARE(q.value(3).toInt(), 321);
    QVERIFY(!q.next());
    // s starts from values other than the defaults, so the comparisons prove load read the
    // upgraded row instead of keeping what was there.
    ShopSettings s;
    s.AutoBackup = false;
    s.AutoBackupPath = QStringLiteral("/old");
    s.AutoBackupKeep = 1;
    QVERIFY(s.load(db));
    QCOMPARE(s.AutoBackup, true);
    QCOMPARE(s.AutoBackupPath, QString());
    QCOMPARE(s.AutoBackupKeep, 7);
    QCOMPARE(s.CashSeting, 321);
    // A new row (a damaged database's settings made again) gets them too.
    db.exec(QStringLiteral("DELETE FROM DataSeting"));
    db.exec(QStringLiteral("INSERT INTO DataSeting DEFAULT VALUES"));
    QVERIFY(s.load(db));
    QCOMPARE(s.AutoBackup, true);
    QCOMPARE(s.AutoBackupKeep, 7);
}

void TestSchemaSteps::receiptPrinterColumns_data()
{
    QTest::addColumn<int>("version");
    QTest::newRow("version 1, upgraded") << 1;
    // Version 6 is the last before step 7. The latest row checks that a new file matches an
    // upgraded one.
    QTest::newRow("version 6, upgraded") << 6;
    QTest::newRow("made as the latest") << int(SchemaSteps::Latest);
}

void TestSchemaSteps::receiptPrinterColumns()
{
    QFETCH(int, version);
    Place place;
    MakeDatabase(place, version);
    {
        // The shop's own settings made before the step stay as they were.
        Database db(QStringLiteral("prepare"));
        db.openForCreate(place.target);
        // Only the database made as the latest has the printer columns before open; the upgraded
        // ones must gain them.
        QCOMPARE(HasColumn(db, QStringLiteral("FPrinterKind")), version == SchemaSteps::Latest);
        db.exec(QStringLiteral("UPDATE DataSeting SET PrintBig = 2, Biaoti = '百纳'"));
        db.close();
    }
    Database db(QStringLiteral("till"));
    db.open(place.target);
    QCOMPARE(SchemaSteps::Version(db), SchemaSteps::Latest);
    // A file brought up to date has the columns a new file has.
    if (db.isServer())
        QCOMPARE(PrinterColumns(db),
                 (QStringList{"fprinterkind integer 1 0", "fprinterhost text 1 ''::text",
                              "fprinterport integer 1 9100",
                              "fprinterdevice text 1 '/dev/usb/lp0'::text",
                              "fprinterbaud integer 1 9600", "fprintercut integer 1 2",
                              "fcashdrawer integer 1 0"}));
    else
        QCOMPARE(PrinterColumns(db),
                 (QStringList{"FPrinterKind INTEGER 1 0", "FPrinterHost TEXT 1 ''",
                              "FPrinterPort INTEGER 1 9100", "FPrinterDevice TEXT 1 '/dev/usb/lp0'",
                              "FPrinterBaud INTEGER 1 9600", "FPrinterCut INTEGER 1 2",
                              "FCashDrawer INTEGER 1 0"}));
    // The row made before the step has the defaults: the system's printing.
    QSqlQuery q = db.exec(QStringLiteral("SELECT FPrinterKind, FPrinterHost, FPrinterPort, "
                                         "FPrinterDevice, FPrinterBaud, FPrinterCut, FCashDrawer, "
                                         "PrintBig, Biaoti FROM DataSeting"));
    QVERIFY(q.next());
    QStringList row;
    for (int i = 0; i < 9; ++i)
        row << q.value(i).toString();
    // The seven printer defaults, then the PrintBig and Biaoti values written before the upgrade.
    QCOMPARE(row, (QStringList{"0", "", "9100", "/dev/usb/lp0", "9600", "2", "0", "2", "百纳"}));
    QVERIFY(!q.next());
    // Non-default starting values make load prove it overwrites them. The test then asserts that
    // kind 0 loads as ReceiptTarget::System and cut 2 as PaperCut::Partial.
    ShopSettings s;
    s.Printer.target = ReceiptTarget::Network;
    s.Printer.host = QStringLiteral("old");
    s.Printer.cashDrawer = true;
    QVERIFY(s.load(db));
    QCOMPARE(int(s.Printer.target), int(ReceiptTarget::System));
    QCOMPARE(s.Printer.host, QString());
    QCOMPARE(s.Printer.port, 9100);
    QCOMPARE(s.Printer.device, QString("/dev/usb/lp0"));
    QCOMPARE(s.Printer.baud, 9600);
    QCOMPARE(int(s.Printer.cut), int(PaperCut::Partial));
    QCOMPARE(s.Printer.cashDrawer, false);
    QCOMPARE(s.PrintBig, 2);
}

void TestSchemaSteps::largeAmountColumn_data()
{
    QTest::addColumn<int>("version");
    QTest::newRow("version 1, upgraded") << 1;
    QTest::newRow("version 7, upgraded") << 7;
    QTest::newRow("made as the latest") << int(SchemaSteps::Latest);
}

void TestSchemaSteps::largeAmountColumn()
{
    QFETCH(int, version);
    Place place;
    MakeDatabase(place, version);
    {
        Database db(QStringLiteral("prepare"));
        db.openForCreate(place.target);
        // The column exists before open only for versions 8 and up, so only the latest row has it.
        QCOMPARE(HasColumn(db, QStringLiteral("FLargeAmount")), version >= 8);
        db.exec(QStringLiteral("UPDATE DataSeting SET CashSeting = 321"));
        db.close();
    }
    Database db(QStringLiteral("till"));
    db.open(place.target);
    QCOMPARE(SchemaSteps::Version(db), SchemaSteps::Latest);
    // Step 8: the limit of the large amounts, 10,000.00 for the row made before.
    QSqlQuery q = SettingsColumns(db, db.isServer() ? QStringLiteral("column_name = 'flargeamount'")
                                                    : QStringLiteral("name = 'FLargeAmount'"));
    QVERIFY(q.next());
    // A real number on the file, an exact one on the server.
    QCOMPARE(q.value(1).toString(),
             db.isServer() ? QStringLiteral("numeric") : QStringLiteral("REAL"));
    QCOMPARE(q.value(2).toInt(), 1);
    QCOMPARE(q.value(3).toString(), QStringLiteral("10000"));
    QVERIFY(!q.next());
    QCOMPARE(db.scalar(QStringLiteral("SELECT FLargeAmount FROM DataSeting")).toDouble(), 10000.0);
    ShopSettings s;
    // A one-unit starting value, so load must replace it with the stored default. That default
    // prints as 10000.00.
    s.LargeAmount = Money::fromUnits(1);
    QVERIFY(s.load(db));
    QCOMPARE(s.LargeAmount, ShopSettings::DefaultLargeAmount);
    QCOMPARE(s.LargeAmount.toString(), QStringLiteral("10000.00"));
    QCOMPARE(s.CashSeting, 321);
}

void TestSchemaSteps::printModeColumn_data()
{
    QTest::addColumn<int>("version");
    QTest::newRow("version 1, upgraded") << 1;
    QTest::newRow("version 8, upgraded") << 8;
    QTest::newRow("made as the latest") << int(SchemaSteps::Latest);
}

void TestSchemaSteps::printModeColumn()
{
    QFETCH(int, version);
    Place place;
    MakeDatabase(place, version);
    {
        Database db(QStringLiteral("prepare"));
        db.openForCreate(place.target);
        // The column exists before open only for versions 9 and up.
        QCOMPARE(HasColumn(db, QStringLiteral("FPrintMode")), version >= 9);
        db.exec(QStringLiteral("UPDATE DataSeting SET PrintYesOrNo = 1"));
        db.close();
    }
    Database db(QStringLiteral("till"));
    db.open(place.target);
    QCOMPARE(SchemaSteps::Version(db), SchemaSteps::Latest);
    // Step 9: how receipts are given out, printing for the row made before.
    QSqlQuery q = SettingsColumns(db, db.isServer() ? QStringLiteral("column_name = 'fprintmode'")
                                                    : QStringLiteral("name = 'FPrintMode'"));
    QVERIFY(q.next());
    // Lower-cased because SQLite reports the declared type as written, while the server reports it
    // in lower case.
    QCOMPARE(q.value(1).toString().toLower(), QStringLiteral("integer"));
    QCOMPARE(q.value(2).toInt(), 1);
    QCOMPARE(q.value(3).toString(), QStringLiteral("0"));
    QVERIFY(!q.next());
    ShopSettings s;
    // Preview at first, so the load must replace it: the stored 0 reads back as
    // ReceiptMode::Printer. The PrintYesOrNo value of 1, set before the upgrade, stays.
    s.PrintMode = ReceiptMode::Preview;
    QVERIFY(s.load(db));
    QCOMPARE(int(s.PrintMode), int(ReceiptMode::Printer));
    QCOMPARE(s.PrintYesOrNo, 1);
}

void TestSchemaSteps::closingTable_data()
{
    QTest::addColumn<int>("version");
    QTest::newRow("version 1, upgraded") << 1;
    QTest::newRow("version 9, upgraded") << 9;
    QTest::newRow("made as the latest") << int(SchemaSteps::Latest);
}

void TestSchemaSteps::closingTable()
{
    QFETCH(int, version);
    Place place;
    MakeDatabase(place, version);
    {
        Database db(QStringLiteral("prepare"));
        db.openForCreate(place.target);
        QCOMPARE(HasObject(db, QStringLiteral("TblTillClosing")), version >= 10);
        // idx_sale_stats exists only from step 3 up to version 9. Step 10 drops it and builds
        // idx_sale_figures.
        QCOMPARE(HasObject(db, QStringLiteral("idx_sale_stats")), version >= 3 && version < 10);
        db.close();
    }
    Database db(QStringLiteral("till"));
    db.open(place.target);
    QCOMPARE(SchemaSteps::Version(db), SchemaSteps::Latest);
    // Step 10: the closings, their amounts kept as every other amount is.
    for (const char *index :
         {"idx_closing_kind", "idx_closing_till", "idx_closing_date", "idx_sale_figures"})
        QVERIFY2(HasObject(db, QLatin1String(index)), index);
    // Only some columns are given. A fourteen-digit amount in units and a negative difference
    // check that both come back exact. The omitted FSalesCash and FRemark show what the table's
    // defaults leave.
    const qint64 id = db.insert(
        QStringLiteral("INSERT INTO TblTillClosing (FTill, FAdminID, FAdminName, FKind, FFrom, "
                       "FTo, FCountedCash, FDifference, FDate) VALUES (?, 1, 'admin', '交班', "
                       "?, ?, ?, ?, ?)"),
        {QStringLiteral("前台一号"), QStringLiteral("2024-03-05 08:00:00"),
         QStringLiteral("2024-03-05 18:00:00"), Money::fromUnits(12345678901234).toVariant(),
         Money::fromUnits(-100).toVariant(), QStringLiteral("2024-03-05 18:00:00")});
    QSqlQuery q = db.exec(QStringLiteral("SELECT FCountedCash, FDifference, FSalesCash, FRemark "
                                         "FROM TblTillClosing WHERE FID = ?"),
                          {id});
    QVERIFY(q.next());
    QCOMPARE(Money::fromVariant(q.value(0)), Money::fromUnits(12345678901234));
    QCOMPARE(Money::fromVariant(q.value(1)), Money::fromUnits(-100));
    // FSalesCash was not supplied, so it must read back as zero.
    QVERIFY(Money::fromVariant(q.value(2)).isZero());
    QCOMPARE(q.value(3).toString(), QString());
}

void TestSchemaSteps::saleVoidTable_data()
{
    QTest::addColumn<int>("version");
    QTest::newRow("version 1, upgraded") << 1;
    QTest::newRow("version 10, upgraded") << 10;
    QTest::newRow("made as the latest") << int(SchemaSteps::Latest);
}

void TestSchemaSteps::saleVoidTable()
{
    QFETCH(int, version);
    Place place;
    MakeDatabase(place, version);
    // The lowest sale line is taken before the upgrade, so the line checked later existed before
    // step 11.
    qint64 line = 0;
    {
        Database db(QStringLiteral("prepare"));
        db.openForCreate(place.target);
        QCOMPARE(HasObject(db, QStringLiteral("TblSaleVoid")), version >= 11);
        line = db.scalar(QStringLiteral("SELECT MIN(SaleDetailID) FROM S_SaleDetail")).toLongLong();
        db.close();
    }
    // Zero would mean the demo data had no sale lines, and the check below would prove nothing.
    QVERIFY(line > 0);
    Database db(QStringLiteral("till"));
    db.open(place.target);
    QCOMPARE(SchemaSteps::Version(db), SchemaSteps::Latest);
    // Step 11: the lines sold before it gave no refund of their own.
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT FRefundCash, FRefundCard FROM S_SaleDetail WHERE SaleDetailID = ?"),
        {line});
    QVERIFY(q.next());
    QCOMPARE(Money::fromVariant(q.value(0)), Money());
    QCOMPARE(Money::fromVariant(q.value(1)), Money());
    // Releases the read's result before the writes that follow on the same connection.
    q.finish();
    // Amounts kept exactly on the server; a sale is voided once, whatever
    // the program asks.
    const QString insert =
        QStringLiteral("INSERT INTO TblSaleVoid (FSaleID, FReason, FDate, FCash, "
                       "FStoredValue) VALUES (7, '错单', '2024-03-05', ?, ?)");
    db.insert(insert, {Money::fromUnits(123456789).toVariant(), Money::fromUnits(1).toVariant()});
    QCOMPARE(Money::fromVariant(db.scalar(QStringLiteral("SELECT FCash FROM TblSaleVoid"))),
             Money::fromUnits(123456789));
    QCOMPARE(Money::fromVariant(db.scalar(QStringLiteral("SELECT FStoredValue FROM TblSaleVoid"))),
             Money::fromUnits(1));
    // A second void for the same FSaleID 7 must raise DbError. The count of 1 after it shows the
    // first row stays and nothing else was added.
    QVERIFY_THROWS_EXCEPTION(DbError, db.insert(insert, {0, 0}));
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM TblSaleVoid")).toInt(), 1);
}

void TestSchemaSteps::aFailingStepLeavesTheFileAsItWas()
{
    // Version 1, so the failure comes after earlier steps have already changed the schema inside
    // the transaction.
    Place place;
    MakeDatabase(place, 1);
    QString before;
    {
        Database db(QStringLiteral("prepare"));
        db.openForCreate(place.target);
        // A table of the step's name already there: the steps fail
        // half-way, after step 2's first indexes (on the server, in step 6,
        // after steps 2 to 5 and the ledger's table).
        db.exec(db.isServer() ? QStringLiteral("CREATE TABLE TblCardReplace (x integer)")
                              : QStringLiteral("CREATE TABLE Search_Pos (x)"));
        before = Picture(db);
        db.close();
    }
    Database db(QStringLiteral("till"));
    // open must throw and leave the Database closed. It must not fall back to using a
    // half-upgraded database.
    QVERIFY_THROWS_EXCEPTION(DbError, db.open(place.target));
    QVERIFY(!db.isOpen());
    Database look(QStringLiteral("look"));
    look.openForCreate(place.target);
    // The picture includes the version line, so the stored version must not have moved either.
    // idx_user_moneyall, built before the failure, must be gone.
    QCOMPARE(Picture(look), before);
    QVERIFY(!HasObject(look, QStringLiteral("idx_user_moneyall")));
}

void TestSchemaSteps::newerFileIsRefusedUntouched()
{
    Place place;
    MakeDatabase(place, SchemaSteps::Latest);
    QString before;
    {
        Database db(QStringLiteral("prepare"));
        db.openForCreate(place.target);
        if (db.isServer())
            db.exec(QStringLiteral("UPDATE SchemaVersion SET version = ?"),
                    {SchemaSteps::Latest + 1});
        else
            db.exec(QStringLiteral("PRAGMA user_version = %1").arg(SchemaSteps::Latest + 1));
        before = Picture(db);
        db.close();
    }
    Database db(QStringLiteral("till"));
    try {
        db.open(place.target);
        QFAIL("a newer database was opened");
    } catch (const DbError &e) {
        // The refusal is told apart from other errors by the phrase in its text. The text is shown
        // if the check fails.
        QVERIFY2(e.text().contains(QStringLiteral("比本程序新")), qPrintable(e.text()));
    }
    QVERIFY(!db.isOpen());
    Database look(QStringLiteral("look"));
    look.openForCreate(place.target);
    // The schema, version and members must match what was recorded before the refused open.
    QCOMPARE(Picture(look), before);
}

void TestSchemaSteps::currentFileIsNotWritten()
{
    Place place;
    MakeDatabase(place, SchemaSteps::Latest);
    if (place.target.isServer()) {
        // Nothing was written by opening: the objects, the version and the
        // members are as they were, and the version's row was not written
        // again (its row version, xmin, is the one it had).
        QString before;
        QString row;
        {
            Database look(QStringLiteral("look"));
            look.openForCreate(place.target);
            before = Picture(look);
            row = look.scalar(QStringLiteral("SELECT CAST(xmin AS text) FROM SchemaVersion"))
                      .toString();
        }
        Database db(QStringLiteral("till"));
        db.open(place.target);
        QCOMPARE(SchemaSteps::Version(db), SchemaSteps::Latest);
        QCOMPARE(Picture(db), before);
        const QString xmin = QStringLiteral("SELECT CAST(xmin AS text) FROM SchemaVersion");
        QCOMPARE(db.scalar(xmin).toString(), row);
        // Writing the same value still gives the row a new xmin, which proves the comparison above
        // would have caught a rewrite.
        db.exec(QStringLiteral("UPDATE SchemaVersion SET version = version"));
        QVERIFY(db.scalar(xmin).toString() != row); // the check can see a write
        return;
    }
    Database db(QStringLiteral("till"));
    db.open(place.target);
    // Nothing was written by opening: the write-ahead log stays empty.
    QCOMPARE(SchemaSteps::Version(db), SchemaSteps::Latest);
    // A -wal file that does not exist also reads as size 0. The write below shows the log is in
    // use and grows when anything is written.
    QCOMPARE(QFileInfo(place.target.file + QStringLiteral("-wal")).size(), 0);
    db.exec(QStringLiteral("UPDATE User_Info SET User_Num = User_Num + 1"));
    QVERIFY(QFileInfo(place.target.file + QStringLiteral("-wal")).size() >
            0); // the check can see a write
}

MEMBERPOS_TEST_GUILESS_MAIN(TestSchemaSteps)
#include "tst_schemasteps.moc"
