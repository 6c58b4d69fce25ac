#pragma once

#include <QString>

// The GRANT script of a terminal's account, printed from terminalRights() for isql-fb.
namespace GrantScript {

// A regular Firebird identifier: a letter, then letters, digits, "_" or "$", at most 31 in all.
// Anything else is refused, so that no name can carry SQL of its own into the script.
bool isAccountName(const QString &name);

// The script for an account that isAccountName() took, upper case as Firebird keeps it.
QString forAccount(const QString &account);

} // namespace GrantScript
