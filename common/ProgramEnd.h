#pragma once

#include <QString>

// Why the terminal ends. Each end is logged once, with its cause, where it is decided; the
// exit status then tells a service manager whether to start the terminal again.
enum class TEndCause {
    CloseTime,     // the close time /eHHMM has passed
    PowerOffTime,  // the power-off time /tHHMM has passed
    PowerOffCode,  // the code PCABSCHAL.S
    ExitCode,      // the button Programmende or the code EXIT......S
    Signal,        // SIGTERM, SIGINT or SIGHUP
    StartupFailed, // no connection, no path table at start-up
};

namespace ProgramEnd {

// Exit statuses: the working day is over (close time, power-off) and the terminal stays off
// until it is started again; the start-up failed; any other end.
constexpr int kDayOver = 3;
constexpr int kStartupFailed = 1;
constexpr int kEnded = 0;

// Logs the end and its cause. The first cause counts: the service stop that follows a
// power-off does not make it a signal's end.
void note(TEndCause cause, const QString &detail = QString());

// The exit status for the cause noted; a window closed without one ends with kEnded.
int exitStatus();

// Logs the last line, "Ende", and the cause when none was noted.
void logEnd();

} // namespace ProgramEnd
