#include "data/DbReadScope.h"

#include "data/DbConnection.h"

TDbReadScope::TDbReadScope(TDbConnection &connection) : m_connection(connection)
{
    m_connection.beginReads();
}

TDbReadScope::~TDbReadScope()
{
    m_connection.endReads();
}
