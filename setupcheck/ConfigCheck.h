#pragma once

#include "config/OfflineSettings.h"

#include <QString>

class TCheckReport;
class TDbConnection;

// The terminal's own configuration as it reads it at start-up: firmen.ini in iniFolder, readable
// by this account, and the section CONNECTION<n> that the account's connection number chooses.
// Sets the connection and the offline settings up from that section; false when there is
// nothing to connect to.
bool checkConfiguration(const QString &iniFolder, TDbConnection &connection, TOfflineSettings &offline,
                        TCheckReport &report);
