#pragma once

class TCheckReport;
class TDbConnection;

// The way to the database as the terminal goes it: for a server first the network (name, port)
// within the connect timeout, then the connect itself. True when the connection is open.
bool checkConnection(TDbConnection &connection, TCheckReport &report);
