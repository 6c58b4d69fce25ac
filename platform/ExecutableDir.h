#pragma once

#include <QString>

// The folder of the running program file, whatever the current directory is.
// Needs the application object.
QString executableDir();
