#pragma once

#include <QString>

#include <optional>

// What the terminal keeps per user of the computer, in the system's native settings store
// (organisation "Palnex", application "K7": on Windows the registry key Software\Palnex\K7,
// elsewhere a file in the user's configuration folder).
namespace UserSettings {

// The connection number "ConnectionNr"; nothing when none is stored. A stored value that is
// not an integer throws EZmkError.
std::optional<int> connectionNr();
// Where the store keeps them: a file name, or the registry key on Windows.
QString location();
// Stores the connection number for later starts; throws EZmkError when it cannot be written.
void setConnectionNr(int nr);

} // namespace UserSettings
