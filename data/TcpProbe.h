#pragma once

#include <QString>

// Firebird's client bounds the wait for a server's answer by the connect timeout, but not the
// TCP connect before it: a host that drops the connection request holds the attach for minutes.
// This connect with the terminal's own limit comes first; throws EDbConnectFailed when the
// host does not accept within it. A refusal or an unknown host is left to the attach, which
// reports it as quickly and in its own words.
void probeTcp(const QString &host, int port, int timeoutSeconds);
