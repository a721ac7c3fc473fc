#pragma once

#include "data/Refusal.h"
#include "data/ShopSettings.h"

#include <QString>

// Who is logged in, with which rights and in which shop. Set by the login
// and read by every window; there is no log-out.
struct LoginValues {
    QString MyAdminName;                        // as typed in the name box, blanks included
    qint64 MyAdminID = 0;                       // admin.Admin_ID, read once at the login
    QString MyAdminGroup;                       // "99" administrator, "1" sales clerk
    QString MyDianMianID = QStringLiteral("0"); // "0": no fixed shop

    // The one administrator rule of every window: group "99", blanks around
    // the stored group ignored.
    bool isAdministrator() const { return MyAdminGroup.trimmed() == QLatin1String("99"); }
};

// The refusal of an administrator's action to anyone else.
inline Check AdministratorRefusal(const LoginValues &login)
{
    if (!login.isAdministrator())
        return Refusal{QStringLiteral("你不是管理员，无此权限！"), QString()};
    return std::nullopt;
}

// The shop assistant and store last chosen at this till, by id (0: none
// yet). The count-card windows offer them again at every showing and after
// every operation, for the whole run; nothing of it is stored.
struct TillChoices {
    qint64 shopAssistantId = 0;
    qint64 storeId = 0;
};

// The process-wide values of one run of the program.
struct Session {
    ShopSettings settings;
    LoginValues login;
    TillChoices till;
};
