/*
 * Checks the typed operator name, password and repeat, then writes the name and password in one
 * UPDATE on the row of the logged-in operator's ID.
 */
#include "app/PasswordChange.h"

#include "data/Database.h"
#include "data/TextRules.h"

Check ChangeOperatorPassword(Database &db, const LoginValues &login, const QString &typedName,
                             const QString &typedPassword, const QString &typedRepeat)
{
    const QString name = CleanText(typedName);
    const QString password = CleanText(typedPassword);
    const QString repeat = CleanText(typedRepeat);
    // Each empty field is refused, in screen order, before the two passwords are compared.
    if (name.isEmpty())
        return Refusal{QStringLiteral("请输入操作员！"), QStringLiteral("Edit1")};
    if (password.isEmpty())
        return Refusal{QStringLiteral("请输入密码！"), QStringLiteral("Edit2")};
    if (repeat.isEmpty())
        return Refusal{QStringLiteral("请重复输入密码！"), QStringLiteral("Edit3")};
    // A mismatch puts the focus on the first password field, not on the repeat.
    if (password != repeat)
        return Refusal{QStringLiteral("两次输入密码不一样！"), QStringLiteral("Edit2")};

    // The name is overwritten as well as the password, so the typed name becomes this operator's
    // login name from now on.
    const int changed = db.update(
        QStringLiteral("UPDATE admin SET Admin_Name = ?, Admin_Pwd = ? WHERE Admin_ID = ?"),
        {name, password, login.MyAdminID});
    // Without its row the operator could log in neither way: never report
    // that as a success.
    if (changed != 1)
        throw DbError(QStringLiteral("找不到当前操作员的记录，密码未修改。"));
    // No value means success; the caller decides what follows, such as ending the program.
    return std::nullopt;
}
