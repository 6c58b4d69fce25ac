#pragma once

#include "bench/Target.h"

#include <QString>
#include <QStringList>

// A Firebird server of the benchmark's own on 127.0.0.1, as tests/config/run-server-test starts
// one: this program runs again inside it, in one of its internal modes, and reads the server
// from the environment the script gives.
namespace PrivateServer {

// A copy of a database of the embedded engine that the server's account may use: it is not the
// owner, so every table and the vacation procedure are granted to everyone.
void copyFor(const QString &database, const QString &copy);
// Runs this program with the arguments inside a server of its own and returns its exit status.
int runInside(const QStringList &arguments, int timeoutMs);

// Inside: the database on the server, with the server's account and SYSDBA's password.
TBenchTarget target(const QString &database);
// Inside: the server's process.
qint64 serverPid();

} // namespace PrivateServer
