/*
 * Checks an operator's typed name and password against the admin table and, on a match, fills the
 * session's login values; it also builds the text of the settings error 0503. A refusal carries
 * the message to show and the object name of the field that should get the focus. A failing query
 * is not caught here and reaches the caller's own error handling.
 */
#include "app/Login.h"

#include "context/AppInfo.h"
#include "data/Database.h"
#include "data/TextRules.h"

Check LogIn(Database &db, const QString &typedName, const QString &typedPassword,
            LoginValues &values)
{
    // Both values are cleaned before the empty checks and the query, but MyAdminName is given the
    // raw typed name, not the cleaned one.
    const QString name = CleanText(typedName);
    const QString password = CleanText(typedPassword);
    if (name.isEmpty())
        return Refusal{QStringLiteral("操作员不能为空！"), QStringLiteral("edtUserName")};
    if (password.isEmpty())
        return Refusal{QStringLiteral("密码不能为空！"), QStringLiteral("edtUserPWD")};

    // Should several rows share a name and password, ORDER BY Admin_ID LIMIT 1 always takes the
    // lowest ID.
    QSqlQuery q = db.exec(QStringLiteral("SELECT Admin_ID, Admin_Group FROM admin "
                                         "WHERE Admin_Name = ? AND Admin_Pwd = ? "
                                         "ORDER BY Admin_ID LIMIT 1"),
                          {name, password});
    // A wrong name and a wrong password get the same message and focus, so the window cannot tell
    // which one was wrong.
    if (!q.next())
        return Refusal{WrongLoginMessage, QStringLiteral("edtUserName")};
    // The login values are written only here, after a match; a refusal leaves them as they were.
    values.MyAdminName = typedName;
    values.MyAdminID = q.value(0).toLongLong();
    values.MyAdminGroup = q.value(1).toString();
    return std::nullopt;
}

QString SettingsErrorMessage()
{
    return QStringLiteral("程序出现错误，错误号0503，请与百纳软件联系。") + QLatin1Char('\n') +
           AppInfo::VendorContact;
}
