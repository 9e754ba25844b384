// Whether Sorello starts by itself: the choices behind LaunchPrefs's dialog, read from and
// written to the registry, apart from any window.
#pragma once

#include <string>

namespace kvx::launchprefs {

struct AutostartChoices {
    bool withSystem = false;       // the machine's Run entry "sorello"
    bool onLogonScreen = false;    // "sorello" in the machine's Accessibility list
    bool onSecureDesktop = false;  // "sorello" in the user's list; shown nowhere, never written
};

// The Run value's name and the assistive-technology name in the Accessibility lists.
constexpr const char* kProgramName = "sorello";

// Whether registry data names Sorello: its lower-case form contains "sorello".
bool namesSorello(const std::string& data);

// The machine's Accessibility "Configuration" list rewritten: items split at ",", lower-cased,
// every "sorello" dropped, "sorello" appended when wanted, joined with ",".
std::string rewriteConfiguration(const std::string& list, bool includeSorello);

// The start command kept in the Run value for the installation directory.
std::string startCommand(const std::string& directory);

// Reads the choices; the Accessibility lists only from Windows major version 6 on.
AutostartChoices readAutostartChoices(int windowsMajorVersion);

// Writes the Run value (and, where the system has one, the autostart entry) and, above
// major version 5, the machine's list. Failures leave the registry as it was.
void saveAutostartChoices(const AutostartChoices& choices, int windowsMajorVersion,
                          const std::string& currentDirectory);

// The Windows major version (6 on systems without one: they have a logon-screen list).
int windowsMajorVersion();

// The process's current directory, in the ANSI code page; empty when unknown.
std::string currentDirectory();

}  // namespace kvx::launchprefs
