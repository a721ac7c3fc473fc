#pragma once

#include "data/Outcome.h"

#include <QObject>

// Tells open windows that an operation changed what they show. Operations
// are run through Perform (below), which announces what the outcome says
// was touched; lists and views that show the same data refresh themselves.
class ChangeNotices : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Emits the signals of what a written outcome touched; nothing for a
    // refusal.
    void announce(const Outcome &outcome)
    {
        if (!outcome.written())
            return;
        if (outcome.touched.testFlag(Touch::Sales))
            emit salesChanged();
        if (outcome.touched.testFlag(Touch::Member))
            emit memberChanged(outcome.memberId);
        if (outcome.touched.testFlag(Touch::CountCards))
            emit countCardsChanged(outcome.memberId);
        if (outcome.touched.testFlag(Touch::ServiceItems))
            emit countCardsChanged(0);
    }

signals:
    // A member's row changed: stored value, points, spending or fields.
    // 0 when members were added or removed.
    void memberChanged(qint64 memberId);
    // Sales (or returns) were written.
    void salesChanged();
    // A member's count-card uses changed (a top-up, a consumption or a
    // refund); 0 when service items were added or changed.
    void countCardsChanged(qint64 memberId);
};

// Runs an operation's request and, once it is committed, announces what it
// touched: the one way a window runs an operation. Returns the operation's
// outcome; a database failure throws DbError and announces nothing.
template <typename Operation, typename Request>
auto Perform(ChangeNotices &notices, Operation &&operation, const Request &request)
{
    auto outcome = operation.Run(request);
    notices.announce(outcome);
    return outcome;
}
