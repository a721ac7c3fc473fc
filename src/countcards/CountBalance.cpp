/*
 * Reads and changes a member's count-card balance rows (TblAddCardCount). LoadCountBalance fetches
 * the row for a member and item. CountUses::Open inserts the row on the first top-up. Buy and Use
 * go through Change, which reads the uses left, updates the row, reads the stored result back and
 * records the before/after pair on the account, all before a single commit.
 */
#include "countcards/CountBalance.h"

#include "data/Database.h"
#include "members/MemberAccount.h"

std::optional<CountBalance> LoadCountBalance(Database &db, qint64 memberId, qint64 itemId)
{
    // With several rows for one member and item, ORDER BY FID with LIMIT 1 always picks the
    // oldest.
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT FID, FCount, FEnabledCount, FScore, FDate, FMemo FROM "
                       "TblAddCardCount WHERE FUserID = ? AND FServiceID = ? ORDER BY FID LIMIT 1"),
        {memberId, itemId});
    if (!q.next())
        return std::nullopt;
    CountBalance b;
    b.id = q.value(0).toLongLong();
    b.count = q.value(1).toLongLong();
    b.enabledCount = q.value(2).toLongLong();
    b.points = q.value(3).toLongLong();
    b.date = q.value(4).toString();
    b.memo = q.value(5).toString();
    return b;
}

qint64 CountUses::Open(MemberAccount &account, const NewCountBalance &b)
{
    // The insert and the ledger record are committed together; a throw from either means commit is
    // never reached.
    Transaction tx(account.m_db);
    // FBeforeCount is written as 0 and FEnabledCount equals FCount, because a new balance has all
    // its bought uses left.
    const qint64 id = account.m_db.insert(
        QStringLiteral("INSERT INTO TblAddCardCount (FUserID, FServiceID, FCount, FAdminID, "
                       "FDaoGouID, FStoreID, FPayMoney, FScore, FBeforeCount, FEnabledCount, "
                       "FDate, FMemo) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?)"),
        {account.m_id, b.itemId, b.count, b.adminId, b.daogouId, b.storeId, b.payMoney.toVariant(),
         b.points, b.count, b.date, b.memo});
    // The change is recorded as going from 0 to the bought count: for example {0, 10} for 10 uses.
    account.recordUses(b.itemId, {0, b.count});
    tx.commit();
    return id;
}

AccountChange<qint64> CountUses::Change(MemberAccount &account, qint64 balanceId,
                                        const QString &sql, const QVariantList &binds)
{
    Database &db = account.m_db;
    Transaction tx(db);
    // The read also matches FUserID, so a balance id that belongs to another member counts as gone
    // and throws.
    QSqlQuery q = db.exec(QStringLiteral("SELECT FServiceID, FEnabledCount FROM TblAddCardCount "
                                         "WHERE FID = ? AND FUserID = ?"),
                          {balanceId, account.m_id});
    if (!q.next())
        throw DbError(QStringLiteral("计次记录（序号%1）已不存在。").arg(balanceId));
    const qint64 itemId = q.value(0).toLongLong();
    const qint64 before = q.value(1).toLongLong();
    // Frees the read before the update runs on the same database.
    q.finish();
    // Exactly one updated row is required; zero means the row disappeared after the read.
    if (db.update(sql, binds) != 1)
        throw DbError(QStringLiteral("计次记录（序号%1）已不存在。").arg(balanceId));
    // The uses left are read back from the stored row, not worked out here.
    const qint64 after =
        db.scalar(QStringLiteral("SELECT FEnabledCount FROM TblAddCardCount WHERE FID = ?"),
                  {balanceId})
            .toLongLong();
    const AccountChange<qint64> uses{before, after};
    account.recordUses(itemId, uses);
    tx.commit();
    return uses;
}

AccountChange<qint64> CountUses::Buy(MemberAccount &account, qint64 balanceId, qint64 count,
                                     const QString &date)
{
    // The same count is bound to both columns. With FCount 10, FEnabledCount 4 and count 5, the
    // row becomes 15 and 9, and the result is {4, 9}.
    return Change(account, balanceId,
                  QStringLiteral("UPDATE TblAddCardCount SET FCount = FCount + ?, "
                                 "FEnabledCount = FEnabledCount + ?, FDate = ? WHERE FID = ?"),
                  {count, count, date, balanceId});
}

AccountChange<qint64> CountUses::Use(MemberAccount &account, qint64 balanceId, qint64 change)
{
    // Only FEnabledCount moves. With 9 left, change -3 gives {9, 6}, and +2 gives {9, 11}.
    return Change(account, balanceId,
                  QStringLiteral("UPDATE TblAddCardCount SET FEnabledCount = FEnabledCount + ? "
                                 "WHERE FID = ?"),
                  {change, balanceId});
}
