#include "launchprefs/autostart_choices.h"

#include <vector>
#if !defined(_WIN32)
#include <filesystem>
#endif

#include "launchprefs/xdg_autostart.h"
#include "platform/win32.h"

namespace kvx::launchprefs {
namespace {

const char* const kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const char* const kAccessibilityKey =
    "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Accessibility";
const char* const kConfigurationValue = "Configuration";

std::string lowerCase(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    }
    return text;
}

// A string value up to its first NUL; empty when it cannot be read. The value is read whole,
// however long: a list cut at a fixed size would lose its tail when written back.
std::string readString(HKEY root, const char* subKey, const char* name) {
    constexpr DWORD kLargest = 64 * 1024;
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, subKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return std::string();
    std::string text;
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        type == REG_SZ && size <= kLargest) {
        std::vector<char> data(size + 1, '\0');  // one more, so the text always ends
        if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(data.data()),
                             &size) == ERROR_SUCCESS &&
            type == REG_SZ) {
            text = data.data();
        }
    }
    RegCloseKey(key);
    return text;
}

}  // namespace

bool namesSorello(const std::string& data) {
    return lowerCase(data).find(kProgramName) != std::string::npos;
}

std::string rewriteConfiguration(const std::string& list, bool includeSorello) {
    std::vector<std::string> kept;
    size_t pos = 0;
    while (pos <= list.size()) {
        size_t end = list.find(',', pos);
        if (end == std::string::npos) end = list.size();
        std::string item = lowerCase(list.substr(pos, end - pos));
        if (!item.empty() && item != kProgramName) kept.push_back(item);
        pos = end + 1;
    }
    if (includeSorello) kept.push_back(kProgramName);
    std::string joined;
    for (size_t i = 0; i < kept.size(); ++i) joined += (i == 0 ? "" : ",") + kept[i];
    return joined;
}

std::string startCommand(const std::string& directory) {
#if defined(_WIN32)
    return directory + "\\Sorello.exe -na";
#else
    return directory + "/Sorello -na";
#endif
}

AutostartChoices readAutostartChoices(int major) {
    AutostartChoices choices;
    choices.withSystem = namesSorello(readString(HKEY_LOCAL_MACHINE, kRunKey, kProgramName));
    if (major >= 6) {
        choices.onSecureDesktop =
            namesSorello(readString(HKEY_CURRENT_USER, kAccessibilityKey, kConfigurationValue));
        choices.onLogonScreen =
            namesSorello(readString(HKEY_LOCAL_MACHINE, kAccessibilityKey, kConfigurationValue));
    }
    return choices;
}

void saveAutostartChoices(const AutostartChoices& choices, int major,
                          const std::string& directory) {
    HKEY key = nullptr;
    if (choices.withSystem) {
        if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kRunKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_SET_VALUE, nullptr, &key, nullptr) == ERROR_SUCCESS) {
            const std::string command = startCommand(directory);
            RegSetValueExA(key, kProgramName, 0, REG_SZ,
                           reinterpret_cast<const BYTE*>(command.c_str()),
                           static_cast<DWORD>(command.size() + 1));
            RegCloseKey(key);
        }
    } else if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_SET_VALUE, &key) ==
               ERROR_SUCCESS) {
        RegDeleteValueA(key, kProgramName);  // a missing value is no error
        RegCloseKey(key);
    }
    setSystemAutostartEntry(choices.withSystem, directory);

    if (major > 5) {
        const std::string list =
            readString(HKEY_LOCAL_MACHINE, kAccessibilityKey, kConfigurationValue);
        const std::string rewritten = rewriteConfiguration(list, choices.onLogonScreen);
        if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kAccessibilityKey, 0, nullptr,
                            REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &key,
                            nullptr) == ERROR_SUCCESS) {
            RegSetValueExA(key, kConfigurationValue, 0, REG_SZ,
                           reinterpret_cast<const BYTE*>(rewritten.c_str()),
                           static_cast<DWORD>(rewritten.size() + 1));
            RegCloseKey(key);
        }
    }
}

int windowsMajorVersion() {
#if defined(_WIN32)
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof(info);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (!GetVersionExA(&info)) return 6;
#pragma GCC diagnostic pop
    return static_cast<int>(info.dwMajorVersion);
#else
    return 6;
#endif
}

std::string currentDirectory() {
#if defined(_WIN32)
    char path[MAX_PATH + 1] = {};
    DWORD n = GetCurrentDirectoryA(sizeof(path), path);
    return n > 0 && n < sizeof(path) ? std::string(path, n) : std::string();
#else
    std::error_code error;
    std::string path = std::filesystem::current_path(error).string();
    return error ? std::string() : path;
#endif
}

}  // namespace kvx::launchprefs
