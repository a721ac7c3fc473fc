// The automatic daily backup: its folder and names, when it is due, how
// many it keeps (and what it never touches), sound copies, failures that
// leave nothing behind, and two programs backing up at the same moment.

#include "backup/AutoBackup.h"
#include "support/TestDatabase.h"
#include "support/TestRunner.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace
{

// A fixed "now" for the backups made here; its automatic name is
// BNA_Member-auto-20240305-090702.db.
const QDateTime Now(QDate(2024, 3, 5), QTime(9, 7, 2));

// QVERIFY2 here returns only from this helper, and the path is printed if the open fails.
void WriteFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(content);
}

QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    // Yields an empty array when the file cannot be opened, so a removed bystander compares
    // unequal to its contents, which are never empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file of a folder, hidden ones included, by name.
QStringList FilesIn(const QString &folder)
{
    // Hidden and System are included so that dot-files such as a partial ".backup-…" copy are
    // counted too.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// The number of rows of every ordinary table, and the members' names and
// balances: what a sound copy must hold exactly as the database does.
QStringList Picture(Database &db)
{
    // One "table=count" entry per ordinary table, sorted by name, leaving out SQLite's own tables
    // and virtual tables. A last entry joins card, name and balance for every member in User_ID
    // order.
    QStringList out;
    QSqlQuery tables = db.exec(QStringLiteral(
        "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
        "AND sql NOT LIKE 'CREATE VIRTUAL%' ORDER BY name"));
    while (tables.next()) {
        const QString table = tables.value(0).toString();
        out << table + QLatin1Char('=') +
                   db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)).toString();
    }
    out << db.scalar(QStringLiteral("SELECT group_concat(User_Card || ':' || User_Name || ':' || "
                                    "User_ChuZhi, ',') FROM (SELECT * FROM User_Info ORDER BY "
                                    "User_ID)"))
               .toString();
    return out;
}

// A backup opened on its own, only to read: its integrity check and picture.
QStringList PictureOfCopy(const QString &file)
{
    // A unique connection name lets several copies be opened in the same process.
    Database copy(Database::UniqueName(QStringLiteral("copy")));
    copy.openReadOnly(file);
    QStringList out = Picture(copy);
    // The integrity result goes first, so that "ok" lines up with the "ok" PictureOfLive puts in
    // front.
    out.prepend(copy.scalar(QStringLiteral("PRAGMA integrity_check")).toString());
    return out;
}

QStringList PictureOfLive(Database &db)
{
    QStringList out = Picture(db);
    // The live database is not integrity-checked here; a fixed "ok" keeps both lists the same
    // shape for an item-by-item compare.
    out.prepend(QStringLiteral("ok"));
    return out;
}

// The files a folder of backups holds besides the automatic ones: none of
// them may ever be removed or changed.
const QStringList Bystanders = {
    QStringLiteral("202435090702"),                                 // a manual backup
    QStringLiteral("BNA_Member-before-restore-20240301-080000.db"), // kept by a restore
    QStringLiteral("notes.txt"),
    QStringLiteral("BNA_Member-auto-20240231-080000.db"),   // no such day
    QStringLiteral("BNA_Member-auto-20240301-080000.db.1"), // not the name's end
    QStringLiteral("bna_member-auto-20240301-080000.db"),   // not the name's case
    QStringLiteral("BNA_Member-auto-20240301-0800.db"),     // time cut short
};

void PlaceBystanders(const QString &folder)
{
    // Each bystander holds its own name as contents, so CheckBystanders finds any that were
    // removed or rewritten.
    for (const QString &name : Bystanders)
        WriteFile(QDir(folder).filePath(name), name.toUtf8());
}

void CheckBystanders(const QString &folder)
{
    for (const QString &name : Bystanders)
        QCOMPARE(ReadFile(QDir(folder).filePath(name)), name.toUtf8());
}

QString AutoName(const QString &dateTime)
{
    // Turns "yyyyMMddHHmmss" into the automatic name; for example "20240304235959" gives
    // BNA_Member-auto-20240304-235959.db.
    return AutoBackup::FileName(QDateTime::fromString(dateTime, QStringLiteral("yyyyMMddHHmmss")));
}

// A second program of twoProgramsAtOnce: waits for the moment `startAt`
// (ms since the epoch), then makes the automatic backup as of `at`.
int RunSecondProgram(const QString &db, const QString &folder, int keep, const QString &at,
                     qint64 startAt)
{
    // Busy-waits until the agreed millisecond, so both child programs begin their backups at
    // nearly the same moment.
    while (QDateTime::currentMSecsSinceEpoch() < startAt)
        QThread::msleep(1);
    const AutoBackup::Outcome o = AutoBackup::Run(
        db, folder, keep, QDateTime::fromString(at, QStringLiteral("yyyyMMddHHmmss")));
    // The exit code tells the parent the outcome: 0 for success, 1 for failure with the reason on
    // the warning channel.
    if (!o.ok) {
        qWarning("backup failed: %s", qPrintable(o.why));
        return 1;
    }
    return 0;
}

// The backup on a full disk: no file may grow beyond `limit` bytes.
int RunOnFullDisk(const QString &db, const QString &folder, qint64 limit)
{
    // SIGXFSZ is ignored so that a write past RLIMIT_FSIZE fails with an error the backup can
    // report, instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    // Soft and hard limits are both `limit`, so the process cannot raise them again.
    rlimit size{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    if (setrlimit(RLIMIT_FSIZE, &size) != 0)
        return 2;
    const AutoBackup::Outcome o = AutoBackup::Run(db, folder, 1, Now);
    // A backup that succeeds despite the limit makes the test fail with exit code 1. On failure
    // the reason goes to stdout for the parent to read.
    if (o.ok)
        return 1;
    printf("%s\n", qPrintable(o.why));
    return 0;
}

} // namespace

class TestAutoBackup : public QObject
{
    Q_OBJECT
private slots:
    void folder_data();
    void folder();
    void names_data();
    void names();
    void due_data();
    void due();
    void dueAcrossTheDayBoundary();
    void keepsTheCount_data();
    void keepsTheCount();
    void soundCopy();
    void failureLeavesNothing_data();
    void failureLeavesNothing();
    void twoProgramsAtOnce_data();
    void twoProgramsAtOnce();
};

void TestAutoBackup::folder_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("folder");
    // An empty or blank setting gives a "backup" folder beside the database. A relative setting is
    // resolved from the database's folder, so "../copies" from /shop/data gives /shop/copies, and
    // blanks around a setting are trimmed.
    QTest::newRow("empty: beside the database") << ""
                                                << "/shop/data/backup";
    QTest::newRow("blanks only") << "   "
                                 << "/shop/data/backup";
    QTest::newRow("a folder of its own") << "/mnt/usb/备份"
                                         << "/mnt/usb/备份";
    QTest::newRow("blanks around") << "  /mnt/usb  "
                                   << "/mnt/usb";
    QTest::newRow("relative: from the database's folder") << "copies"
                                                          << "/shop/data/copies";
    QTest::newRow("relative, upwards") << "../copies"
                                       << "/shop/copies";
}

void TestAutoBackup::folder()
{
    QFETCH(QString, setting);
    QFETCH(QString, folder);
    QCOMPARE(AutoBackup::Folder("/shop/data/BNA_Member.dll", setting), folder);
}

void TestAutoBackup::names_data()
{
    QTest::addColumn<QString>("name");
    // Only the exact automatic form is read. An impossible day or time, extra text before or after
    // the name, or another case gives no time.
    QTest::addColumn<QDateTime>("time"); // invalid: no automatic backup's name
    QTest::newRow("5 March 2024 09:07:02")
        << "BNA_Member-auto-20240305-090702.db" << QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2));
    QTest::newRow("last second of a year") << "BNA_Member-auto-20231231-235959.db"
                                           << QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59));
    QTest::newRow("midnight") << "BNA_Member-auto-20240229-000000.db"
                              << QDateTime(QDate(2024, 2, 29), QTime(0, 0, 0));
    QTest::newRow("manual backup") << "202435090702" << QDateTime();
    QTest::newRow("kept by a restore")
        << "BNA_Member-before-restore-20240305-090702.db" << QDateTime();
    QTest::newRow("no such day") << "BNA_Member-auto-20230229-090702.db" << QDateTime();
    QTest::newRow("no such time") << "BNA_Member-auto-20240305-246000.db" << QDateTime();
    QTest::newRow("more behind") << "BNA_Member-auto-20240305-090702.db-wal" << QDateTime();
    QTest::newRow("more in front") << "x-BNA_Member-auto-20240305-090702.db" << QDateTime();
    QTest::newRow("other case") << "BNA_MEMBER-AUTO-20240305-090702.DB" << QDateTime();
    QTest::newRow("partial copy") << ".backup-Ab12Cd" << QDateTime();
}

void TestAutoBackup::names()
{
    QFETCH(QString, name);
    QFETCH(QDateTime, time);
    // A valid name must be read back to its time, and FileName of that time must give the same
    // name again.
    const std::optional<QDateTime> read = AutoBackup::TimeOf(name);
    QCOMPARE(read.has_value(), time.isValid());
    if (time.isValid()) {
        QCOMPARE(*read, time);
        QCOMPARE(AutoBackup::FileName(time), name);
    }
}

void TestAutoBackup::due_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("due");
    // Due when no automatic backup of today exists. Manual and restore copies do not count, and a
    // copy dated tomorrow does not stop today's.
    QTest::newRow("empty folder") << QStringList() << true;
    QTest::newRow("yesterday's last second") << QStringList{AutoName("20240304235959")} << true;
    QTest::newRow("today's first second") << QStringList{AutoName("20240305000000")} << false;
    QTest::newRow("today's last second") << QStringList{AutoName("20240305235959")} << false;
    QTest::newRow("tomorrow's only (clock put back)")
        << QStringList{AutoName("20240306000000")} << true;
    QTest::newRow("a year ago today") << QStringList{AutoName("20230305090000")} << true;
    QTest::newRow("today's manual backup and restore copy")
        << QStringList{"202435090702", "BNA_Member-before-restore-20240305-080000.db"} << true;
    QTest::newRow("older and today's")
        << QStringList{AutoName("20240301120000"), AutoName("20240305120000")} << false;
}

void TestAutoBackup::due()
{
    QFETCH(QStringList, files);
    QFETCH(bool, due);
    QTemporaryDir dir;
    for (const QString &name : files)
        WriteFile(dir.filePath(name), "x");
    QCOMPARE(AutoBackup::IsDue(dir.path(), QDate(2024, 3, 5)), due);
    // A folder not made yet: due.
    QVERIFY(AutoBackup::IsDue(dir.filePath("missing"), QDate(2024, 3, 5)));
}

void TestAutoBackup::dueAcrossTheDayBoundary()
{
    TestDatabase t;
    const QString folder = t.folder() + "/backup";
    // A backup in the last second of 4 March leaves 4 March done. From 5 March on it is due again,
    // and a backup at midnight settles 5 March.
    const AutoBackup::Outcome late =
        AutoBackup::Run(t.file(), folder, 7, QDateTime(QDate(2024, 3, 4), QTime(23, 59, 59)));
    QVERIFY2(late.ok, qPrintable(late.why));
    QCOMPARE(late.file, folder + "/BNA_Member-auto-20240304-235959.db");
    QVERIFY(!AutoBackup::IsDue(folder, QDate(2024, 3, 4)));
    // One second later it is another day.
    QVERIFY(AutoBackup::IsDue(folder, QDate(2024, 3, 5)));
    const AutoBackup::Outcome early =
        AutoBackup::Run(t.file(), folder, 7, QDateTime(QDate(2024, 3, 5), QTime(0, 0, 0)));
    QVERIFY2(early.ok, qPrintable(early.why));
    QVERIFY(!AutoBackup::IsDue(folder, QDate(2024, 3, 5)));
    QCOMPARE(AutoBackup::Backups(folder), (QStringList{"BNA_Member-auto-20240304-235959.db",
                                                       "BNA_Member-auto-20240305-000000.db"}));
}

void TestAutoBackup::keepsTheCount_data()
{
    QTest::addColumn<QStringList>("earlier"); // automatic backups already there
    QTest::addColumn<int>("keep");
    QTest::addColumn<QStringList>("kept"); // the earlier ones still there afterwards
    const QStringList ten = {AutoName("20240223090000"), AutoName("20240224090000"),
                             AutoName("20240225090000"), AutoName("20240226090000"),
                             AutoName("20240227090000"), AutoName("20240228090000"),
                             AutoName("20240229090000"), AutoName("20240301090000"),
                             AutoName("20240304090000"), AutoName("20240304235959")};
    // Ten earlier copies plus the new one, keeping 7: the newest six earlier ones, ten.mid(4),
    // stay beside the new copy.
    QTest::newRow("ten earlier, keep 7") << ten << 7 << ten.mid(4);
    QTest::newRow("ten earlier, keep 1") << ten << 1 << QStringList();
    // With keep 11 or more, nothing is removed: ten earlier plus one new.
    QTest::newRow("ten earlier, keep 11") << ten << 11 << ten;
    QTest::newRow("ten earlier, keep 365") << ten << 365 << ten;
    QTest::newRow("none earlier") << QStringList() << 7 << QStringList();
    // A setting of 0 from a damaged row still keeps the copy just made.
    QTest::newRow("keep 0") << ten << 0 << QStringList();
    // Ordered by the time in the name, not the order of the names' days:
    // an earlier one of the same day goes first.
    QTest::newRow("same day, earlier second")
        << QStringList{AutoName("20240305090701"), AutoName("20240305090659")} << 2
        << QStringList{AutoName("20240305090701")};
    // Copies dated after now (the clock was put back): the one just made
    // is kept all the same.
    QTest::newRow("later ones from a wrong clock")
        << QStringList{AutoName("20300101090000"), AutoName("20300102090000"),
                       AutoName("20300103090000")}
        << 2 << QStringList{AutoName("20300103090000")};
}

void TestAutoBackup::keepsTheCount()
{
    QFETCH(QStringList, earlier);
    QFETCH(int, keep);
    QFETCH(QStringList, kept);
    TestDatabase t;
    const QString folder = t.folder() + "/backup";
    QVERIFY(QDir().mkpath(folder));
    PlaceBystanders(folder);
    for (const QString &name : earlier)
        WriteFile(folder + "/" + name, "earlier");
    // SQLite's files beside an earlier backup someone opened go with it.
    if (!earlier.isEmpty()) {
        // The -wal and -shm files beside the oldest earlier copy must be removed with it, or kept
        // while it is kept.
        WriteFile(folder + "/" + earlier.first() + "-wal", "wal");
        WriteFile(folder + "/" + earlier.first() + "-shm", "shm");
    }

    const AutoBackup::Outcome o = AutoBackup::Run(t.file(), folder, keep, Now);
    QVERIFY2(o.ok, qPrintable(o.why));
    QStringList expected = kept;
    expected << "BNA_Member-auto-20240305-090702.db";
    expected.sort();
    QStringList backups = AutoBackup::Backups(folder);
    backups.sort();
    QCOMPARE(backups, expected);
    // For example, keep 7 with ten earlier gives min(7, 11) = 7; keep 0 with none earlier gives
    // min(1, 1) = 1.
    QCOMPARE(backups.size(), std::min<qsizetype>(std::max(keep, 1), earlier.size() + 1));
    CheckBystanders(folder);
    // Nothing else: no partial copy, no file of a removed backup.
    QStringList all = expected + Bystanders;
    // The -wal and -shm files are expected only when their copy survived, as in the keep 11 and
    // keep 365 rows.
    if (!earlier.isEmpty() && kept.contains(earlier.first()))
        all << earlier.first() + "-wal" << earlier.first() + "-shm";
    all.sort();
    QStringList found = FilesIn(folder);
    found.sort();
    QCOMPARE(found, all);
}

void TestAutoBackup::soundCopy()
{
    TestDatabase t(TestDatabase::Content::Demo);
    // Rows written just now (still in the write-ahead log) and a select the
    // program's connection is still reading: both as a working program has.
    t.db.exec("INSERT INTO SL_Store (StoreName) VALUES (?)", {"新开分店"});
    t.db.exec("UPDATE User_Info SET User_ChuZhi = User_ChuZhi + 1");
    // A read still in progress on the program's connection must neither block the backup nor be
    // disturbed by it.
    QSqlQuery reading = t.db.exec("SELECT * FROM User_Info");
    QVERIFY(reading.next());

    const QString folder = t.folder() + "/backup";
    const AutoBackup::Outcome o = AutoBackup::Run(t.file(), folder, 7, Now);
    QVERIFY2(o.ok, qPrintable(o.why));
    QCOMPARE(o.file, folder + "/BNA_Member-auto-20240305-090702.db");
    // The copy must pass its integrity check and match the live tables and member balances,
    // including rows written just before.
    QCOMPARE(PictureOfCopy(o.file), PictureOfLive(t.db));
    QCOMPARE(FilesIn(folder), QStringList{"BNA_Member-auto-20240305-090702.db"});
    // The program's own connection goes on as before.
    QVERIFY(reading.next());
    t.db.exec("INSERT INTO SL_Store (StoreName) VALUES (?)", {"第二家"});
}

void TestAutoBackup::failureLeavesNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("read-only folder") << "read-only";
    QTest::newRow("folder cannot be made") << "under a file";
    QTest::newRow("disk full") << "full";
    QTest::newRow("database missing") << "no database";
}

void TestAutoBackup::failureLeavesNothing()
{
    QFETCH(QString, how);
    TestDatabase t(TestDatabase::Content::Demo);
    // The demo data is grown so that the disk-full case needs more room than its 512 KiB file
    // limit.
    GrowDatabase(t.db, 4);
    const QString folder = t.folder() + "/backup";
    QVERIFY(QDir().mkpath(folder));
    PlaceBystanders(folder);
    const QStringList earlier = {AutoName("20240303090000"), AutoName("20240304090000")};
    for (const QString &name : earlier)
        WriteFile(folder + "/" + name, "earlier");
    const QStringList before = FilesIn(folder);

    QString target = folder;
    QString why;
    bool immutable = false;
    if (how == "read-only") {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                          QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        // When the folder is still writable, the process can write through permissions (the
        // superuser's case), so the immutable flag is tried; without it the case is skipped.
        if (::access(qPrintable(folder), W_OK) == 0) {
            // The superuser writes through permissions: the folder is made
            // immutable instead, where the file system allows it.
            immutable = QProcess::execute("chattr", {"+i", folder}) == 0;
            if (!immutable)
                QSKIP("no way to make a folder read-only for this user here");
        }
    }
    if (how == "under a file") {
        WriteFile(t.folder() + "/afile", "x");
        target = t.folder() + "/afile/backup";
    }
    if (how == "full") {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The limited run is a child of this same test program, so the file-size limit affects
        // only that process.
        p.start(QCoreApplication::applicationFilePath(),
                {"--full-disk", t.file(), folder, QString::number(512 * 1024)});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        why = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    } else {
        const QString db = how == "no database" ? t.folder() + "/gone.dll" : t.file();
        const AutoBackup::Outcome o = AutoBackup::Run(db, target, 1, Now);
        QVERIFY(!o.ok);
        QVERIFY(o.file.isEmpty());
        why = o.why;
    }
    // The immutable flag is lifted first, since the folder's permissions cannot be changed while
    // it is set; then write access is given back.
    if (immutable)
        QProcess::execute("chattr", {"-i", folder});
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QVERIFY2(!why.isEmpty(), "no reason given");
    // Nothing written, nothing removed: the earlier backups are all there.
    QCOMPARE(FilesIn(folder).join(" "), before.join(" "));
    QCOMPARE(FilesIn(folder), before);
    CheckBystanders(folder);
    QVERIFY(!QFile::exists(t.folder() + "/afile/backup"));
    // The live database must be intact after the failed backup.
    QCOMPARE(t.value("PRAGMA integrity_check").toString(), QString("ok"));
}

void TestAutoBackup::twoProgramsAtOnce_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("the same second: one name") << "20240305090702"
                                               << "20240305090702";
    QTest::newRow("a second apart") << "20240305090702"
                                    << "20240305090703";
}

void TestAutoBackup::twoProgramsAtOnce()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    TestDatabase t(TestDatabase::Content::Demo);
    GrowDatabase(t.db, 8);
    const QString folder = t.folder() + "/backup";
    QVERIFY(QDir().mkpath(folder));
    PlaceBystanders(folder);
    const QStringList earlier = {AutoName("20240301090000"), AutoName("20240302090000"),
                                 AutoName("20240303090000"), AutoName("20240304090000")};
    for (const QString &name : earlier)
        WriteFile(folder + "/" + name, "earlier");
    const int keep = 3;

    // Starting 1.5 s ahead gives both children time to start and wait for the same moment.
    const QString startAt = QString::number(QDateTime::currentMSecsSinceEpoch() + 1500);
    QProcess a, b;
    a.setProcessChannelMode(QProcess::ForwardedChannels);
    b.setProcessChannelMode(QProcess::ForwardedChannels);
    a.start(QCoreApplication::applicationFilePath(),
            {"--second-program", t.file(), folder, QString::number(keep), first, startAt});
    b.start(QCoreApplication::applicationFilePath(),
            {"--second-program", t.file(), folder, QString::number(keep), second, startAt});
    // This program goes on writing meanwhile.
    for (int i = 0; i < 20; ++i) {
        t.db.exec("INSERT INTO SL_Store (StoreName) VALUES (?)", {QString("店%1").arg(i)});
        QThread::msleep(50);
    }
    QVERIFY(a.waitForFinished(120000));
    QVERIFY(b.waitForFinished(120000));
    QCOMPARE(a.exitCode(), 0);
    QCOMPARE(b.exitCode(), 0);

    QStringList made = {AutoName(first), AutoName(second)};
    made.removeDuplicates();
    // With keep 3 and two different names, one earlier copy, earlier.mid(3), stays. With one
    // shared name, the last two earlier copies stay.
    QStringList expected = earlier.mid(earlier.size() - (keep - made.size())) + made;
    expected.sort();
    QCOMPARE(AutoBackup::Backups(folder), expected);
    CheckBystanders(folder);
    QStringList all = expected + Bystanders;
    all.sort();
    QStringList found = FilesIn(folder);
    found.sort();
    QCOMPARE(found, all);
    // Each copy is sound and whole: the other tables as they are, and of
    // the stores written meanwhile those before the copy, none half-written.
    const QStringList live = PictureOfLive(t.db);
    for (const QString &name : made) {
        const QStringList copy = PictureOfCopy(folder + "/" + name);
        QCOMPARE(copy.size(), live.size());
        for (int i = 0; i < live.size(); ++i) {
            // The store count differs with the moment each copy was taken, so only the entry's
            // name is compared; every other entry must match the live database.
            if (live[i].startsWith("SL_Store="))
                QVERIFY2(copy[i].startsWith("SL_Store="), qPrintable(copy[i]));
            else
                QCOMPARE(copy[i], live[i]);
        }
        Database check("check-" + name);
        check.openReadOnly(folder + "/" + name);
        QStringList stores;
        QSqlQuery q = check.exec("SELECT StoreName FROM SL_Store WHERE StoreName LIKE '店%' "
                                 "ORDER BY StoreID");
        while (q.next())
            stores << q.value(0).toString();
        QStringList expectedStores;
        // The stores in a copy must be 店0 to 店n-1 with no gap, a whole prefix of the inserts made
        // meanwhile.
        for (int i = 0; i < stores.size(); ++i)
            expectedStores << QString("店%1").arg(i);
        QCOMPARE(stores, expectedStores);
    }
}

static int RunTests(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The same program serves as the two child modes: seven arguments with --second-program, or
    // five with --full-disk. Any other command line runs the tests.
    if (argc == 7 && qstrcmp(argv[1], "--second-program") == 0)
        return RunSecondProgram(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                                QString::fromLocal8Bit(argv[4]).toInt(),
                                QString::fromLocal8Bit(argv[5]),
                                QString::fromLocal8Bit(argv[6]).toLongLong());
    if (argc == 5 && qstrcmp(argv[1], "--full-disk") == 0)
        return RunOnFullDisk(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                             QString::fromLocal8Bit(argv[4]).toLongLong());
    TestAutoBackup test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
MEMBERPOS_TEST_ENTRY(RunTests)

#include "tst_autobackup.moc"
