#pragma once

#include <QString>

class TDbConnection;

// A failed connect in words an administrator can act on. The client library's texts name the
// wire, not the cause: a server that accepts the connection and then hangs, for one, reads
// "connection rejected by remote interface"; only the time it took tells that it never answered.
struct TConnectFailure
{
    QString finding;
    QString remedy;

    // The engine's text of a connect that failed after elapsedMs on this connection's settings.
    static TConnectFailure explain(const QString &detail, qint64 elapsedMs, const TDbConnection &connection);
};
