#pragma once

#include "data/FbTransaction.h"

class TDbConnection;

// The reads of one input of the user share one transaction, ended when the scope ends.
class TDbReadScope
{
public:
    explicit TDbReadScope(TDbConnection &connection, TDbTransactionKind kind = TDbTransactionKind::Read);
    ~TDbReadScope();
    TDbReadScope(const TDbReadScope &) = delete;
    TDbReadScope &operator=(const TDbReadScope &) = delete;

private:
    TDbConnection &m_connection;
};
