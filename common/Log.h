#pragma once

#include <QString>

// Writes one line of the terminal's short log to standard error, where journald keeps it when
// the terminal runs as a service. Callers pass no password and of a person no more than the
// personnel number.
void zmkLog(const QString &line);
