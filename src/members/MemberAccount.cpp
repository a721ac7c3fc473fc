/*
 * Changes a member's stored value, points, spending and count-card money, and keeps one ledger row
 * per operation in TblMemberLedger. ledgerRow creates that row on first use, copying the current
 * values as both "before" and "after". write calls ledgerRow before it updates User_Info, so the
 * row starts from the old values; record then adds the change and sets the new "after". Each
 * public change reads, writes and records inside a Transaction. recordUses follows one item per
 * row, and m_rows collects every row id created.
 */
#include "members/MemberAccount.h"

#include "data/Database.h"
#include "data/TextRules.h"

namespace
{

QString Select(const char *column)
{
    // The column name is put into the SQL as text; every caller here passes a literal.
    return QStringLiteral("SELECT %1 FROM User_Info WHERE User_ID = ?").arg(QLatin1String(column));
}

} // namespace

bool MemberAccount::exists()
{
    return m_db.exec(QStringLiteral("SELECT 1 FROM User_Info WHERE User_ID = ?"), {m_id}).next();
}

QVariant MemberAccount::stored(const char *column)
{
    QSqlQuery q = m_db.exec(Select(column), {m_id});
    // A member who no longer exists throws DbError, naming the id.
    if (!q.next())
        throw DbError(QStringLiteral("会员（序号%1）已不存在。").arg(m_id));
    return q.value(0);
}

double MemberAccount::number(const char *column)
{
    return stored(column).toDouble();
}

qint64 MemberAccount::ledgerRow()
{
    // The row id is cached; 0 means this operation has no row yet.
    if (m_ledgerId != 0)
        return m_ledgerId;
    // Every quantity starts unchanged at its stored value; each change of
    // the operation then moves its own "after" on.
    const QString maker =
        m_db.scalar(QStringLiteral("SELECT Admin_Name FROM admin WHERE Admin_ID = ?"),
                    {m_entry.adminId}, QString())
            .toString()
            .trimmed();
    // An entry without a valid time is stamped with the current time.
    const QDateTime at = m_entry.at.isValid() ? m_entry.at : QDateTime::currentDateTime();
    // The INSERT ... SELECT copies from the member's row, so with no such member nothing is
    // inserted and the id checked below stays 0.
    m_ledgerId = m_db.insert(
        QStringLiteral(
            "INSERT INTO TblMemberLedger (FUserID, FUserCard, FDate, FAdminID, FMaker, FKind, "
            "FRecord, FMoneyBefore, FMoneyAfter, FPointsBefore, FPointsAfter, FSpendingBefore, "
            "FSpendingAfter, FCountMoneyBefore, FCountMoneyAfter, FMemo) "
            "SELECT User_ID, User_Card, ?, ?, ?, ?, ?, User_ChuZhi, User_ChuZhi, User_Num, "
            "User_Num, User_MoneyAll, User_MoneyAll, User_CardCountMoney, User_CardCountMoney, ? "
            "FROM User_Info WHERE User_ID = ?"),
        {StampText(at), m_entry.adminId, NotNullText(maker), LedgerKindText(m_entry.kind),
         NotNullText(m_entry.record), NotNullText(m_entry.memo), m_id});
    if (m_ledgerId == 0)
        throw DbError(QStringLiteral("会员（序号%1）已不存在。").arg(m_id));
    // Every row created is kept, including earlier rows that recordUses moved past.
    m_rows.append(m_ledgerId);
    return m_ledgerId;
}

void MemberAccount::record(const char *prefix, double change, const QVariant &after)
{
    const qint64 row = ledgerRow();
    const QString p = QLatin1String(prefix);
    // The prefix names the column pair, e.g. "FMoney" gives FMoneyChange and FMoneyAfter. Changes
    // add up: credits of 5 and 3 leave a change of 8 and the last "after".
    m_db.exec(QStringLiteral("UPDATE TblMemberLedger SET %1Change = %1Change + ?, %1After = ? "
                             "WHERE FID = ?")
                  .arg(p),
              {change, after, row});
}

void MemberAccount::recordUses(qint64 itemId, AccountChange<qint64> uses)
{
    // One operation changes the uses of one item; a second item would get
    // a row of its own.
    if (m_ledgerItem != 0 && m_ledgerItem != itemId)
        m_ledgerId = 0;
    const qint64 row = ledgerRow();
    // On the first use for this item, "before" and "after" both start at uses.before.
    if (m_ledgerItem != itemId) {
        m_db.exec(QStringLiteral("UPDATE TblMemberLedger SET FServiceID = ?, FUsesBefore = ?, "
                                 "FUsesAfter = ? WHERE FID = ?"),
                  {itemId, uses.before, uses.before, row});
        m_ledgerItem = itemId;
    }
    // Uses 10 to 9 adds -1 to the change and sets "after" to 9; a second use on the same item
    // keeps adding.
    m_db.exec(QStringLiteral("UPDATE TblMemberLedger SET FUsesChange = FUsesChange + ?, "
                             "FUsesAfter = ? WHERE FID = ?"),
              {uses.after - uses.before, uses.after, row});
}

void MemberAccount::write(const char *column, const QVariant &value)
{
    ledgerRow(); // before the change: the row starts from the values stored now
    const int rows = m_db.update(
        QStringLiteral("UPDATE User_Info SET %1 = ? WHERE User_ID = ?").arg(QLatin1String(column)),
        {value, m_id});
    // Exactly one updated row is required; 0 means the member is gone.
    if (rows != 1)
        throw DbError(QStringLiteral("会员（序号%1）已不存在。").arg(m_id));
}

void MemberAccount::recordUnchanged()
{
    // This only creates the row, with every "after" equal to its "before".
    Transaction tx(m_db);
    ledgerRow();
    tx.commit();
}

void MemberAccount::setRecord(const QString &record)
{
    m_entry.record = record;
    // With no row yet, the new record text is used when the row is created; otherwise the existing
    // row is updated.
    if (m_ledgerId != 0)
        m_db.exec(QStringLiteral("UPDATE TblMemberLedger SET FRecord = ? WHERE FID = ?"),
                  {NotNullText(record), m_ledgerId});
}

Money MemberAccount::balance()
{
    return Money::fromVariant(stored("User_ChuZhi"));
}

double MemberAccount::points()
{
    return number("User_Num");
}

AccountChange<Money> MemberAccount::credit(Money amount)
{
    Transaction tx(m_db);
    const Money before = balance();
    const AccountChange<Money> change{before, before + amount};
    write("User_ChuZhi", change.after.toVariant());
    record("FMoney", amount.toDouble(), change.after.toVariant());
    tx.commit();
    return change;
}

std::optional<AccountChange<Money>> MemberAccount::debit(Money amount)
{
    Transaction tx(m_db);
    const Money before = balance();
    // A debit equal to the balance is allowed: a balance of 10 debited 10 leaves 0, while a debit
    // of 10.01 returns nothing and writes nothing.
    if (before < amount) {
        tx.commit(); // nothing written: not a failure of the operation
        return std::nullopt;
    }
    const AccountChange<Money> change{before, before - amount};
    write("User_ChuZhi", change.after.toVariant());
    record("FMoney", -amount.toDouble(), change.after.toVariant());
    tx.commit();
    return change;
}

AccountChange<double> MemberAccount::addPoints(double added)
{
    return add("User_Num", "FPoints", added);
}

std::optional<AccountChange<double>> MemberAccount::takePoints(double taken)
{
    Transaction tx(m_db);
    const double before = points();
    // The same rule applies to points: taking exactly what is held leaves 0.
    if (before < taken) {
        tx.commit(); // nothing written: not a failure of the operation
        return std::nullopt;
    }
    const AccountChange<double> change{before, before - taken};
    write("User_Num", change.after);
    record("FPoints", -taken, change.after);
    tx.commit();
    return change;
}

// Pairs a User_Info column with its ledger prefix. The read, the write and the record share one
// transaction.
AccountChange<double> MemberAccount::add(const char *column, const char *ledger, double amount)
{
    Transaction tx(m_db);
    const double before = number(column);
    const AccountChange<double> change{before, before + amount};
    write(column, change.after);
    record(ledger, amount, change.after);
    tx.commit();
    return change;
}

AccountChange<double> MemberAccount::addSpending(Money amount)
{
    // Spending is kept as a double, so the Money amount is converted.
    return add("User_MoneyAll", "FSpending", amount.toDouble());
}

AccountChange<double> MemberAccount::addCardCountSpending(Money amount)
{
    return add("User_CardCountMoney", "FCountMoney", amount.toDouble());
}
