/*
 * Suspends the connection's gathered reads while the object lives, and hands the saved state back
 * when it ends, unless the connection has gone by then.
 */
#include "data/DbReadPause.h"

#include "data/DbConnection.h"

TDbReadPause::TDbReadPause(TDbConnection &connection)
    : m_connection(&connection), m_suspended(connection.suspendReads())
{
}

TDbReadPause::~TDbReadPause()
{
    if (m_connection)
        m_connection->resumeReads(m_suspended);
}
