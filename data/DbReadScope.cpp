/*
 * Begins the connection's shared reads when it is built and ends them when it is destroyed.
 */
#include "data/DbReadScope.h"

#include "data/DbConnection.h"

TDbReadScope::TDbReadScope(TDbConnection &connection, TDbTransactionKind kind) : m_connection(connection)
{
    m_connection.beginReads(kind);
}

TDbReadScope::~TDbReadScope()
{
    m_connection.endReads();
}
