/*
 * Maps the stored sale mode to the sale screen it opens, and decides whether the products and
 * settings windows may open for the current data and operator.
 */
#include "app/MainRules.h"

#include "data/Database.h"

// Only the exact strings "1", "2" and "3" choose a screen; anything else, such as an empty string
// or " 1", gives Standard.
SaleScreen SaleScreenFor(const QString &saoMaYes)
{
    if (saoMaYes == QLatin1String("1"))
        return SaleScreen::Scan;
    if (saoMaYes == QLatin1String("2"))
        return SaleScreen::Retail;
    if (saoMaYes == QLatin1String("3"))
        return SaleScreen::External;
    return SaleScreen::Standard;
}

Check ProductsRefusal(Database &db)
{
    // Trimmed, so a stored " 1 " counts as mode 1; every other mode refuses the products window.
    const QString mode =
        db.scalar(QStringLiteral("SELECT SaoMaYes FROM DataSeting LIMIT 1")).toString().trimmed();
    if (mode != QLatin1String("1"))
        return Refusal{QStringLiteral("对不起,此功能只能在系统支持扫码并做为独立软件时才可以使用!"),
                       QString()};
    return std::nullopt;
}

Check SettingsRefusal(const LoginValues &login)
{
    return AdministratorRefusal(login);
}
