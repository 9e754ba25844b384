// The desktop's own autostart entry for Sorello, so the "start with the system" choice takes
// effect on systems without a Run list.
#pragma once

#include <string>

namespace kvx::launchprefs {

// Writes (on) or removes (off) sorello.desktop in the first directory of $XDG_CONFIG_DIRS
// (default /etc/xdg) under "autostart", for every user's session. Does nothing on Windows,
// whose Run list already does this. False when the entry could not be written or removed.
bool setSystemAutostartEntry(bool on, const std::string& directory);

// The entry's path; empty on Windows.
std::string systemAutostartEntryPath();

}  // namespace kvx::launchprefs
