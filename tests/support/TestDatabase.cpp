#include "support/TestDatabase.h"

#include "data/DatabaseInitializer.h"

#include <QDir>

namespace
{
const QDateTime FixedNow(QDate(2024, 3, 5), QTime(9, 7, 2));
} // namespace

TestDatabase::TestDatabase(Content content)
    : db(Database::UniqueName(QStringLiteral("test"))),
      clock(FixedNow), ctx{db, session, prompter, clock, files, urls}
{
    DatabaseInitializer::createFile(file(), content == Content::Demo, false, FixedNow);
    db.open(file());
    session.settings.load(db);
}

TestDatabase::~TestDatabase()
{
    db.close();
}

QString TestDatabase::file() const
{
    return QDir(m_dir.path()).filePath(QStringLiteral("BNA_Member.dll"));
}

void TestDatabase::loginAs(const QString &name, const QString &id, const QString &group)
{
    session.login.MyAdminName = name;
    session.login.MyAdminID = id;
    session.login.MyAdminGroup = group;
}

QVariant TestDatabase::value(const QString &sql, const QVariantList &binds)
{
    return db.scalar(sql, binds);
}

void GrowDatabase(Database &db, int megabytes)
{
    db.exec(QStringLiteral("CREATE TABLE Filler (x BLOB)"));
    db.exec(QStringLiteral("INSERT INTO Filler (x) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                           "SELECT i + 1 FROM n WHERE i < ?) SELECT randomblob(4096) FROM n"),
            {megabytes * 256});
    db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}
