/*
 * Turns the program arguments into TCommandLineOptions. Each argument is lower-cased and matched
 * against the switches, and time switches are read by parseTime. The first argument that fails
 * ends the loop with false, and the options set before it stay. usageMessage gives the text that
 * lists the accepted switches.
 */
#include "dialogue/CommandLine.h"

namespace {

// "/xHHMM": hours in characters 3-4, minutes in 5-6, as a fraction of a day. No range test,
// so "/n2590" gives (25 + 1.5) / 24.
bool parseTime(const QString &param, TDateTime &time)
{
    bool hoursOk = false;
    bool minutesOk = false;
    // The digits follow the two characters of the switch. A non-digit, as in "/n2a30", makes toInt
    // fail and the switch be refused.
    const int hh = param.mid(2, 2).toInt(&hoursOk, 10);
    const int mm = param.mid(4, 2).toInt(&minutesOk, 10);
    if (!hoursOk || !minutesOk)
        return false;
    // Example: "/n2230" gives (22 + 30 / 60.0) / 24 = 0.9375.
    time = (hh + mm / 60.0) / 24.0;
    return true;
}

} // namespace

bool parseCommandLine(const QStringList &arguments, TCommandLineOptions &o)
{
    for (const QString &argument : arguments) {
        // Lower-casing lets "/AB_Eingabe" match "/ab_eingabe".
        const QString p = argument.toLower();
        // Only six characters make a time switch, so "/n223" falls through to the else and fails.
        // "/pause" also has six characters but starts with none of /n, /t or /e.
        const bool timeSwitch = p.size() == 6;
        bool ok = true;
        if (timeSwitch && p.startsWith(u"/n"))
            ok = parseTime(p, o.Nachtgrenze);
        else if (timeSwitch && p.startsWith(u"/t"))
            ok = parseTime(p, o.ShutdownTime);
        else if (timeSwitch && p.startsWith(u"/e"))
            ok = parseTime(p, o.CloseTime);
        else if (p == u"/pause")
            o.PauseDurcharbeiten = true;
        else if (p == u"/abwesend")
            o.AbwesendEingebbar = true;
        else if (p == u"/trevalmund")
            o.Trevalmund = true;
        else if (p == u"/ab_eingabe")
            o.AB_eingabe = true;
        else if (p == u"/te_eingabe")
            o.TE_eingabe = true;
        else if (p == u"/pau_eingabe")
            o.pau_eingabe = true;
        else if (p == u"/regie_ohne_text")
            o.RegieNeedText = false;
        else
            ok = false;
        // Nothing set before the failing argument is undone.
        if (!ok)
            return false;
    }
    return true;
}

QString usageMessage()
{
    // The \r\n puts the parameter list on a line of its own.
    return QStringLiteral("usage message\r\n"
                          "Parameter:  /nHHMM /tHHMM /eHHMM /pause /abwesend /trevalmund /AB_Eingabe "
                          "/TE_Eingabe /Pau_Eingabe /Regie_ohne_Text");
}
