#pragma once

class TCheckReport;
class TDbConnection;

// This terminal's clock against the server's, with the bound the terminal's log warns at.
void checkClock(TDbConnection &connection, TCheckReport &report);
