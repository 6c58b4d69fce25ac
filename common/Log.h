#pragma once

#include <QString>

// Writes one line of the terminal's short log to standard error, where journald keeps it when
// the terminal runs as a service. Callers pass no password and of a person no more than the
// personnel number.
void zmkLog(const QString &line);

// A command that reports on standard output, such as the set-up check, keeps the log of the
// connections it makes out of its report.
void zmkLogMute(bool muted);

// Logs an error that the terminal shows to the employee without a handler of its own (a lost
// server at the Ja, for one), with the personnel number of the dialogue when there is one.
void zmkLogShownError(const QString &personnelNumber, const QString &text);
