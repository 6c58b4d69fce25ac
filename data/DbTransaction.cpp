/*
 * Starts a transaction on the connection when built. It rolls it back when destroyed, unless
 * commit() was called.
 */
#include "data/DbTransaction.h"

#include "data/DbConnection.h"

TDbTransaction::TDbTransaction(TDbConnection &connection, int lockTimeoutSeconds) : m_connection(connection)
{
    m_connection.startTransaction(lockTimeoutSeconds);
}

TDbTransaction::~TDbTransaction()
{
    if (!m_done)
        m_connection.rollback();
}

void TDbTransaction::commit()
{
    // Marked before the commit, so the destructor does not roll back after a commit that threw.
    m_done = true;
    m_connection.commit();
}
