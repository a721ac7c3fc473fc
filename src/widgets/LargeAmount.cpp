/*
 * Asks the operator before an amount is booked when its size reaches the shop's limit from the
 * session settings.
 */
#include "widgets/LargeAmount.h"

#include "context/AppContext.h"

#include <QLineEdit>

namespace LargeAmount
{

bool Reaches(Money amount, Money limit)
{
    // Negative amounts are measured by their size, so -500 reaches a limit of 500 just as 500
    // does.
    return (amount.isNegative() ? -amount : amount) >= limit;
}

QString Question(Money amount)
{
    return QStringLiteral("金额 ¥%1 较大，是否继续?").arg(amount.toGroupedString());
}

bool Confirm(AppContext &ctx, QLineEdit *box, Money amount)
{
    if (!Reaches(amount, ctx.session.settings.LargeAmount) ||
        ctx.prompter.question(Question(amount)))
        return true;
    box->setFocus();
    box->selectAll();
    return false;
}

bool ConfirmTyped(AppContext &ctx, QLineEdit *box)
{
    const std::optional<Money> amount = Money::parse(box->text());
    // A text that does not parse is passed without asking.
    return !amount || Confirm(ctx, box, *amount);
}

} // namespace LargeAmount
