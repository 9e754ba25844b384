#include "launchprefs/xdg_autostart.h"

#if !defined(_WIN32)
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#endif

namespace kvx::launchprefs {

#if defined(_WIN32)
bool setSystemAutostartEntry(bool, const std::string&) {
    return true;
}
std::string systemAutostartEntryPath() {
    return std::string();
}
#else
namespace {

// Quotes an argument of the entry's Exec line as the desktop-entry format asks.
std::string desktopQuoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
        if (c == '%') out += '%';
        out += c;
    }
    return out + "\"";
}

}  // namespace

std::string systemAutostartEntryPath() {
    const char* dirs = getenv("XDG_CONFIG_DIRS");
    std::string first =
        dirs != nullptr && *dirs != '\0' ? std::string(dirs) : std::string("/etc/xdg");
    first = first.substr(0, first.find(':'));
    return first + "/autostart/sorello.desktop";
}

bool setSystemAutostartEntry(bool on, const std::string& directory) {
    namespace fs = std::filesystem;
    const fs::path path = systemAutostartEntryPath();
    std::error_code error;
    if (!on) {
        fs::remove(path, error);
        return !error;
    }
    fs::create_directories(path.parent_path(), error);
    if (error) return false;
    std::string program = directory + "/Sorello";
    // Desktop entries are UTF-8; a value with a line break would start a new key.
    if (program.find_first_of("\r\n") != std::string::npos) return false;
    const fs::path temporary = path.string() + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << "[Desktop Entry]\n"
            << "Type=Application\n"
            << "Name=Sorello\n"
            << "Comment=Screen reader\n"
            << "Exec=" << desktopQuoted(program) << " -na\n"
            << "Path=" << directory << "\n"
            << "X-GNOME-Autostart-enabled=true\n";
        out.close();
        if (!out) {
            fs::remove(temporary, error);
            return false;
        }
    }
    fs::rename(temporary, path, error);
    return !error;
}
#endif

}  // namespace kvx::launchprefs
