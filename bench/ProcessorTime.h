#pragma once

#include <QtGlobal>

// Processor time, user and system together, in milliseconds.
namespace ProcessorTime {

// Of a running process so far, from /proc/<pid>/stat.
double ofProcess(qint64 pid);
// Of this process's children that have ended and been waited for.
double ofEndedChildren();

} // namespace ProcessorTime
