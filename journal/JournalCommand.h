#pragma once

#include <optional>

// zmk4 --journal [offen]: the office's listing of this terminal's journal on standard output,
// without a window. Nothing when the command line asks for something else; else the exit status.
std::optional<int> runJournalCommand(int argc, char *argv[]);
