#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

// Sees every statement the program sends to a PostgreSQL server: the Qt SQL
// connection's name ("" where the statement ran on a connection without
// one), the SQL as sent ($1, $2, ... for its values) and the values as the
// texts the server received (a null QByteArray for NULL). For
// measuring tools (the benchmark replays what the program ran); none is set
// in the program, and then nothing is done per statement but one test.
using StatementObserver = std::function<void(const QString &connection, const QString &sql,
                                             const QList<QByteArray> &values)>;

// Sets the observer (an empty function for none). Not thread-safe: set it
// while no other thread runs statements.
void SetStatementObserver(StatementObserver observer);

namespace StatementObserverDetail
{
extern StatementObserver *current;
}

// Tells the observer, if one is set, of a statement about to be sent.
inline void ObserveStatement(const QString &connection, const QString &sql,
                             const std::vector<std::optional<QByteArray>> &values)
{
    if (!StatementObserverDetail::current)
        return;
    QList<QByteArray> texts;
    texts.reserve(qsizetype(values.size()));
    for (const std::optional<QByteArray> &v : values)
        texts << (v ? (v->isNull() ? QByteArray("") : *v) : QByteArray());
    (*StatementObserverDetail::current)(connection, sql, texts);
}

inline bool StatementObserverSet()
{
    return StatementObserverDetail::current != nullptr;
}
