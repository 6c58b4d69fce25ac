#pragma once

class TCheckReport;
class TDbConnection;

// What the embedded engine needs of this account: its lock folder (FIREBIRD_LOCK, else
// /tmp/firebird) to write in, and the database file to read and write.
void checkEmbeddedFiles(const TDbConnection &connection, TCheckReport &report);
// What the local copy for working offline needs of this PC and account: the lock folder as
// above, its own folder to write in, and the embedded engine, tried by making a database there.
void checkLocalCopy(const TDbConnection &server, TCheckReport &report);
