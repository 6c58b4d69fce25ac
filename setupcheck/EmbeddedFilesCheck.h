#pragma once

class TCheckReport;
class TDbConnection;

// What the embedded engine needs of this account: its lock folder (FIREBIRD_LOCK, else
// /tmp/firebird) to write in, and the database file to read and write.
void checkEmbeddedFiles(const TDbConnection &connection, TCheckReport &report);
