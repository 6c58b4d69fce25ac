#pragma once

#include <optional>

// The commands for the administrator, run instead of the terminal and without a display:
//   zmk4 --check             checks this terminal's set-up (TSetupCheck), prints a line per
//                            check; exit status 0 when all held, 2 with warnings only, else 1
//   zmk4 --grants ACCOUNT... prints the GRANT script of each terminal account for isql-fb
// Returns the exit status of the command given, nothing for the terminal's own arguments.
std::optional<int> runSetupCommand(int argc, char *argv[]);
