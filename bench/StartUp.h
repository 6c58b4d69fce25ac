#pragma once

#include "bench/Target.h"

// A program started on a database, timed from the start of its process until its window is
// shown. The benchmark's own connections to the database must be closed: an embedded terminal
// opens the database alone.
namespace StartUp {

// The terminal program, from a folder of its own with a firmen.ini naming the database. Its
// start-up runs once the window is shown and ends with the connection closed; the log says so.
double terminal(const TBenchTarget &target);
// The comparison: a bare Qt window that attaches and runs one select when it is shown.
double bareWindow(const TBenchTarget &target);

} // namespace StartUp
