/*
 * The payment refusals that every paying operation shares, and the text for a stored-value part
 * over its limits.
 */
#include "data/PaymentSplit.h"

std::optional<Refusal> TenderRefusal(const Tender &paid)
{
    const QString focus = QStringLiteral("edt_Cash");
    // The both-zero case is checked first, so two empty parts get this message and not the
    // negative one.
    if (paid.cash.isZero() && paid.storedValue.isZero())
        return Refusal{QStringLiteral("现金和储值卡金额不能同时为空，请重新输入现金或储值卡金额!"),
                       focus};
    if (paid.cash.isNegative() || paid.storedValue.isNegative())
        return Refusal{QStringLiteral("现金和储值卡金额不能为负数!"), focus};
    return std::nullopt;
}

QString CardLimitMessage(const QString &card, const QString &balance, const QString &due)
{
    // The three amounts arrive as text already formatted and go into brackets as given.
    return QStringLiteral("收付款方式中所输入的储值金额[") + card +
           QStringLiteral("]不能大于卡面金额[") + balance + QStringLiteral(" ]和应付金额[") + due +
           QStringLiteral("]!");
}
