/*
 * One switch gives the Touch flags for each OperationKind. Outcome::markWritten calls it and then
 * drops Member for a sale with no member.
 */
#include "data/Outcome.h"

Touches TouchedBy(OperationKind operation)
{
    // The one table of what each operation changes.
    switch (operation) {
    case OperationKind::MemberCheckout:
        return Touch::Sales | Touch::Member;
    case OperationKind::RetailCheckout:
    case OperationKind::SaleReturn:
    case OperationKind::SaleVoid:
        return Touch::Sales | Touch::Member;
    case OperationKind::Recharge:
    case OperationKind::Withdrawal:
    case OperationKind::Redemption:
    case OperationKind::CardReplacement:
    case OperationKind::MemberEdit:
    case OperationKind::MembersAddedOrRemoved:
        return Touch::Member;
    case OperationKind::CountTopUp:
        // A count top-up also changes the member's own row.
        return Touch::CountCards | Touch::Member;
    case OperationKind::CountConsumption:
    case OperationKind::CountRefund:
        return Touch::CountCards;
    case OperationKind::ServiceItemEdit:
        return Touch::ServiceItems;
    case OperationKind::TillClosing:
        // A till closing writes nothing any member window shows.
        return {};
    }
    // Reached only for a value outside the enumerators.
    return {};
}
