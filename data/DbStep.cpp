/*
 * Begins a step on the connection and ends it when the object goes, as long as the connection is
 * still there.
 */
#include "data/DbStep.h"

#include "data/DbConnection.h"

TDbStep::TDbStep(TDbConnection &connection) : m_connection(&connection)
{
    connection.beginStep();
}

TDbStep::~TDbStep()
{
    if (m_connection)
        m_connection->endStep();
}
