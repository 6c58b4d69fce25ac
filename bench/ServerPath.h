#pragma once

#include <QString>

// The terminal and its floor on a private Firebird server on 127.0.0.1: the start-ups and every
// interaction on the tiny and the big database, in a table of their own with the round trips
// counted on the wire (TTurnRelay) beside the transactions, page writes and client calls.
namespace ServerPath {

// Copies the databases under the folder and measures them inside a server of their own.
int run(const QString &tiny, const QString &big, const QString &folder, int repetitions, int startUps);
// Inside the server: the measurement of the copies in the folder.
int runOnServer(const QString &folder, int repetitions, int startUps);

} // namespace ServerPath
