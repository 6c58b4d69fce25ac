#pragma once

#include <QString>

#include <optional>

// Firebird's client bounds the wait for a server's answer by the connect timeout, but not the
// TCP connect before it: a host that drops the connection request holds the attach for minutes.
// This connect with the terminal's own limit comes first; it blocks, so it runs where the attach
// runs, on the attachment's own thread. Returns what to tell when the host does not accept
// within the limit, nothing otherwise: a refusal or an unknown host is left to the attach, which
// reports it as quickly and in its own words.
std::optional<QString> probeTcp(const QString &host, int port, int timeoutSeconds);
