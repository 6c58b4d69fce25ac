#pragma once

#include <QString>

// The shift change: ten terminals, each its own process, on one Firebird server on 127.0.0.1;
// 500 employees at work since 07:00 report once and clock out, split over the terminals.
// Afterwards the rows are checked: every employee booked once per report, no period twice.
namespace TShiftChange {

constexpr int Terminals = 10;
constexpr int Employees = 500;

// Copies the big database, opens it to every user and runs the rest under a private server.
int run(const QString &bigDatabase, const QString &folder);
// Under the server: starts the terminals, collects their figures, checks the rows.
int runOnServer(const QString &database);
// One terminal: "first:count" of the crew's employees.
int runTerminal(const QString &range);

} // namespace TShiftChange
