#pragma once

class TDbConnection;

// One read-write transaction on a connection, for everything one operation writes: commit()
// makes it all stand at once; leaving the scope without it rolls it all back.
class TDbTransaction
{
public:
    // A lock timeout of -1 takes the connection's.
    explicit TDbTransaction(TDbConnection &connection, int lockTimeoutSeconds = -1);
    ~TDbTransaction();
    TDbTransaction(const TDbTransaction &) = delete;
    TDbTransaction &operator=(const TDbTransaction &) = delete;

    void commit();

private:
    TDbConnection &m_connection;
    bool m_done = false;
};
