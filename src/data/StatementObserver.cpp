/*
 * Keeps the observer in a function-local static and points current at it, or null when empty.
 */
#include "data/StatementObserver.h"

namespace StatementObserverDetail
{
StatementObserver *current = nullptr;
}

void SetStatementObserver(StatementObserver observer)
{
    static StatementObserver kept;
    kept = std::move(observer);
    StatementObserverDetail::current = kept ? &kept : nullptr;
}
