/*
 * Keeps the first end cause noted, logs it once in German, and derives the exit status from it;
 * exitStatus() and logEnd() read what note() recorded, so a cause must be noted before them to
 * count.
 */
#include "common/ProgramEnd.h"

#include "common/Log.h"

#include <optional>

namespace {

// Set by the first note() only; every later call leaves it as it is.
std::optional<TEndCause> noted;

QString reason(TEndCause cause)
{
    switch (cause) {
    case TEndCause::CloseTime:
        return QStringLiteral("Schließzeit");
    case TEndCause::PowerOffTime:
        return QStringLiteral("Abschaltzeit");
    case TEndCause::PowerOffCode:
        return QStringLiteral("Rechner ausschalten (Code PCABSCHAL.S)");
    case TEndCause::ExitCode:
        return QStringLiteral("Programmende (Code EXIT......S)");
    case TEndCause::Signal:
        return QStringLiteral("Signal");
    case TEndCause::StartupFailed:
        return QStringLiteral("Start fehlgeschlagen:");
    }
    // Reached only for a value outside the enumerators; the log then shows no reason text.
    return QString();
}

} // namespace

void ProgramEnd::note(TEndCause cause, const QString &detail)
{
    if (noted)
        return;
    noted = cause;
    // A message of several lines becomes one log line.
    const QString more = detail.simplified();
    // A detail, when given, follows the reason after one space.
    zmkLog(QStringLiteral("Programm endet: ") + reason(cause) + (more.isEmpty() ? QString() : QStringLiteral(" ") + more));
}

int ProgramEnd::exitStatus()
{
    if (!noted)
        return kEnded;
    switch (*noted) {
    case TEndCause::CloseTime:
    case TEndCause::PowerOffTime:
    case TEndCause::PowerOffCode:
        return kDayOver;
    case TEndCause::StartupFailed:
        return kStartupFailed;
    case TEndCause::ExitCode:
    case TEndCause::Signal:
        break;
    }
    return kEnded;
}

void ProgramEnd::logEnd()
{
    if (!noted)
        zmkLog(QStringLiteral("Programm endet: Fenster geschlossen"));
    zmkLog(QStringLiteral("Ende"));
}
