#pragma once

class TCheckReport;
class TDbConnection;

// Tries every right of terminalRights() as the engine checks it: the right's trial statement,
// which touches no row, in a transaction of its own that is rolled back. One line for the
// rights held, one for each that is not.
void checkRights(TDbConnection &connection, TCheckReport &report);
