#pragma once

#include "data/DbConnection.h"

#include <QPointer>

// While the terminal waits for the user (a dialog, a message box, the thank-you window), no
// transaction of gathered reads stays open: it would hold back the database's garbage
// collection and show data as old as the wait. Reads during the pause commit by themselves. The
// running step's bound ends with the pause, and a fresh one begins with what follows it.
class TDbReadPause
{
public:
    explicit TDbReadPause(TDbConnection &connection);
    ~TDbReadPause();
    TDbReadPause(const TDbReadPause &) = delete;
    TDbReadPause &operator=(const TDbReadPause &) = delete;

private:
    // The connection may go while the terminal waits: a stop during a start-up message box
    // releases the data module before the box returns.
    QPointer<TDbConnection> m_connection;
    TDbConnection::TSuspended m_suspended;
};
