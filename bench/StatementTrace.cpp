#include "StatementTrace.h"

#include "PsqlShell.h"
#include "data/Database.h"
#include "data/StatementObserver.h"

#include <QList>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QVariant>
#include <cstring>
#include <sqlite3.h>
#include <stdexcept>

sqlite3 *SqliteHandle(const QSqlQuery &query)
{
    return SqliteHandle(query.driver());
}

StatementTrace::StatementTrace(sqlite3 *handle) : m_handle(handle)
{
    sqlite3_trace_v2(m_handle, SQLITE_TRACE_STMT, &StatementTrace::Callback, this);
}

StatementTrace::~StatementTrace()
{
    sqlite3_trace_v2(m_handle, 0, nullptr, nullptr);
}

int StatementTrace::Callback(unsigned type, void *context, void *statement, void *text)
{
    if (type != SQLITE_TRACE_STMT)
        return 0;
    // A statement of a trigger comes as a comment ("-- TRIGGER name"); the
    // ones the search index (FTS5) runs on its own tables name the schema,
    // as 'main'.'User_Search_config', which the program's statements never
    // do. The shell runs both by itself as part of the statement.
    const char *unexpanded = static_cast<const char *>(text);
    if (unexpanded && unexpanded[0] == '-' && unexpanded[1] == '-')
        return 0;
    if (unexpanded && std::strstr(unexpanded, "'main'."))
        return 0;
    auto *self = static_cast<StatementTrace *>(context);
    char *expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(statement));
    if (expanded) {
        self->m_statements << QString::fromUtf8(expanded);
        sqlite3_free(expanded);
    }
    return 0;
}

namespace
{

QList<ServerTrace *> g_serverTraces;

} // namespace

ServerTrace::ServerTrace(const QString &connection) : m_connection(connection)
{
    if (g_serverTraces.isEmpty())
        SetStatementObserver(&ServerTrace::Observe);
    g_serverTraces << this;
}

ServerTrace::~ServerTrace()
{
    g_serverTraces.removeOne(this);
    if (g_serverTraces.isEmpty())
        SetStatementObserver(nullptr);
}

void ServerTrace::Observe(const QString &connection, const QString &sql,
                          const QList<QByteArray> &values)
{
    for (ServerTrace *trace : std::as_const(g_serverTraces)) {
        if (trace->m_connection == connection)
            trace->m_statements << SpliceValues(sql, values);
    }
}
