#pragma once

#include "common/DateTime.h"

#include <QString>
#include <QStringList>

// The terminal's options as its command line sets them.
struct TCommandLineOptions
{
    TDateTime Nachtgrenze = 24.0;  // 24.0: no night boundary
    TDateTime ShutdownTime = 1.0;  // 1.0 and more: not set
    TDateTime CloseTime = 1.0;
    bool PauseDurcharbeiten = false;
    bool AbwesendEingebbar = false;
    bool Trevalmund = false;
    bool AB_eingabe = false;
    bool TE_eingabe = false;
    bool pau_eingabe = false;
    bool RegieNeedText = true;
};

// Applies the switches in order, without regard to case. The first parameter that is not a
// switch, or a time switch with bad digits, ends the parsing and gives false (a usage error);
// what was read before it counts.
bool parseCommandLine(const QStringList &arguments, TCommandLineOptions &o);

// The text of the box that answers a usage error.
QString usageMessage();
