/*
 * Maps each LedgerKind to the Chinese text stored in the ledger, and maps a text back to its kind.
 * LedgerKindOfText tries every kind in turn through LedgerKindText, so both directions rest on one
 * switch. The reverse search relies on the enumerators running without gaps from Opening to
 * SaleVoid.
 */
#include "data/LedgerKind.h"

QString LedgerKindText(LedgerKind kind)
{
    switch (kind) {
    case LedgerKind::Opening:
        return QStringLiteral("期初");
    case LedgerKind::Checkout:
        return QStringLiteral("消费结帐");
    case LedgerKind::RetailCheckout:
        return QStringLiteral("零售结帐");
    case LedgerKind::Return:
        return QStringLiteral("退货");
    case LedgerKind::Recharge:
        return QStringLiteral("充值");
    case LedgerKind::Withdrawal:
        return QStringLiteral("提现");
    case LedgerKind::Redemption:
        return QStringLiteral("积分兑换");
    case LedgerKind::CountTopUp:
        return QStringLiteral("计次充值");
    case LedgerKind::CountConsumption:
        return QStringLiteral("计次消费");
    case LedgerKind::CountRefund:
        return QStringLiteral("计次退次");
    case LedgerKind::CardReplacement:
        return QStringLiteral("补卡");
    case LedgerKind::SaleVoid:
        return QStringLiteral("整单退货");
    }
    // Reached only for a value outside the enumerators.
    return QString();
}

std::optional<LedgerKind> LedgerKindOfText(const QString &text)
{
    // Blanks around the stored text are ignored when matching.
    const QString trimmed = text.trimmed();
    // A kind added after SaleVoid is found only if this upper bound moves with it.
    for (int k = int(LedgerKind::Opening); k <= int(LedgerKind::SaleVoid); ++k)
        if (LedgerKindText(LedgerKind(k)) == trimmed)
            return LedgerKind(k);
    return std::nullopt;
}
