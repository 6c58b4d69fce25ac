#pragma once

class TDbConnection;

// One read-write transaction on a connection, for everything one operation writes: commit()
// makes it all stand at once; leaving the scope without it rolls it all back.
class TDbTransaction
{
public:
    explicit TDbTransaction(TDbConnection &connection);
    ~TDbTransaction();
    TDbTransaction(const TDbTransaction &) = delete;
    TDbTransaction &operator=(const TDbTransaction &) = delete;

    void commit();

private:
    TDbConnection &m_connection;
    bool m_done = false;
};
