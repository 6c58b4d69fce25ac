#pragma once

#include "setupcheck/CheckReport.h"

#include <QString>

// Checks this terminal's set-up as the account that runs it, and changes nothing: the account,
// locale and fonts, firmen.ini and its section, for the embedded engine its lock folder and
// database file, the connection, and on it the rights, the indexes and the clock.
class TSetupCheck
{
public:
    // iniFolder is where firmen.ini lies, the program's own folder for the terminal.
    explicit TSetupCheck(QString iniFolder);

    TCheckReport run() const;

private:
    QString m_iniFolder;
};
