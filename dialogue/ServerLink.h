#pragma once

#include "config/OfflineSettings.h"
#include "localcopy/LocalCopy.h"

#include <functional>
#include <optional>

class TDbConnection;

// Where the data module's connection points: at the server, or, while the server cannot be
// reached, at the terminal's local copy of what it reads. Switched only between steps, with the
// connection's datasets closed: the same connection object serves the dialogue and the dialogs
// made for it either way.
class TServerLink
{
public:
    // pointAtServer applies the server's settings to the closed connection; the connection
    // points at the server now.
    TServerLink(TDbConnection &connection, const TOfflineSettings &settings,
                std::function<void(TDbConnection &)> pointAtServer);

    // Where the server listens, for the knock at its port while offline.
    const QString &host() const { return m_host; }
    int port() const { return m_port; }
    bool isOffline() const { return m_offline; }

    // Points the connection at the copy and opens it. False when there is no copy of this
    // server or it is older than the settings allow; the connection then still points at the server.
    bool goOffline();
    // Points the connection at the server and opens it. A failure points it at the copy again,
    // open, and goes on as the connect's error.
    void goOnline();

    // Online: whether the copy is older than its refresh interval, or missing.
    bool copyDue();
    // Makes the copy anew from the open server connection; a failure leaves the old copy.
    void refreshCopy();

private:
    void openCopy();
    std::optional<TDateTime> copyMadeAt();

    TDbConnection &m_connection;
    TOfflineSettings m_settings;
    std::function<void(TDbConnection &)> m_pointAtServer;
    TLocalCopy m_copy;
    QString m_host;
    int m_port = 0;
    bool m_offline = false;
    bool m_madeAtRead = false;
    std::optional<TDateTime> m_madeAt;
};
