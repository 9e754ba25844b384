// The registry as a directory tree (see platform/registry.h).
#include "platform/registry.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/posix/kernel_object.h"
#include "platform/win32.h"

namespace kvx::platform {
namespace {

// The handle object for an opened key holds only its directory path and no descriptor, so each
// call that uses it resolves the path again.
class RegistryKey : public KernelObject {
  public:
    explicit RegistryKey(std::string path) : path(std::move(path)) {}
    const std::string path;
};

// The limit applies both ways: RegSetValueExA refuses larger data, and RegQueryValueExA reports a
// value file longer than this plus its 4-byte type header as ERROR_BADKEY.
constexpr size_t kMaxValueBytes = 1u << 20;  // a registry value is small; larger is refused

// When KVX_REGISTRY_ROOT is set, both roots live below it. Otherwise the current user falls back
// to a non-empty $XDG_CONFIG_HOME, then to $HOME/.config. For example, HOME=/home/u gives
// /home/u/.config/kvx/registry/hkey_current_user. An empty result means the key is not a usable
// predefined root, and callers then treat it as an opened handle.
std::string rootOf(HKEY key) {
    const char* base = getenv("KVX_REGISTRY_ROOT");
    if (key == HKEY_LOCAL_MACHINE) {
        return std::string(base != nullptr ? base : "/var/lib/kvx/registry") +
               "/hkey_local_machine";
    }
    if (key == HKEY_CURRENT_USER) {
        if (base != nullptr) return std::string(base) + "/hkey_current_user";
        const char* config = getenv("XDG_CONFIG_HOME");
        const char* home = getenv("HOME");
        std::string dir = config != nullptr && *config != '\0' ? config
                          : home != nullptr                    ? std::string(home) + "/.config"
                                                               : std::string();
        if (dir.empty()) return std::string();
        return dir + "/kvx/registry/hkey_current_user";
    }
    return std::string();
}

// One name as a file name: ASCII letters in lower case, and '%XX' for '/', '%', control
// characters and a leading '.', so no name can leave its directory.
std::string encodeName(const std::string& name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        // Folding to lower case makes "Software" and "SOFTWARE" the same directory. Bytes above
        // 0x7F pass through unchanged.
        if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + ('a' - 'A'));
        // For example, "Foo/Bar" becomes "foo%2Fbar" and ".x" becomes "%2Ex". Escaping '%' too
        // keeps "a/" ("a%2F") apart from "a%2F" ("a%252F").
        if (c == '/' || c == '%' || c < 0x20 || c == 0x7F || (i == 0 && c == '.')) {
            char hex[4];
            snprintf(hex, sizeof(hex), "%%%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// The directory of a subkey below a key's directory; false for a key that is not open.
bool keyPath(HKEY key, LPCSTR subKey, std::string* path) {
    std::string base = rootOf(key);
    if (base.empty()) {
        // If this lookup yields no RegistryKey, the key is reported as not open.
        std::shared_ptr<RegistryKey> open =
            lookupHandleAs<RegistryKey>(reinterpret_cast<HANDLE>(key));
        if (!open) return false;
        base = open->path;
    }
    std::string sub = subKey == nullptr ? "" : subKey;
    size_t pos = 0;
    // Only non-empty parts between backslashes are appended, so doubled or trailing backslashes
    // add nothing. For example, root /r with "Software\\\\Kvx\\" gives /r/software/kvx. An empty
    // or null subKey leaves the base path unchanged.
    while (pos <= sub.size()) {
        size_t end = sub.find('\\', pos);
        if (end == std::string::npos) end = sub.size();
        if (end > pos) base += "/" + encodeName(sub.substr(pos, end - pos));
        pos = end + 1;
    }
    *path = base;
    return true;
}

bool isDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Calls mkdir on each prefix that ends before a '/' and then on the whole path, ignoring EEXIST;
// for "/a/b" that is "/a", then "/a/b". The final stat catches a last part that exists as a plain
// file.
LONG makeDirectories(const std::string& path) {
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos != path.size() && path[pos] != '/') continue;
        std::string part = path.substr(0, pos);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
            return errno == EACCES || errno == EROFS ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND;
        }
    }
    return isDirectory(path) ? ERROR_SUCCESS : ERROR_PATH_NOT_FOUND;
}

// Allocation failure and a null handle from registerHandle both become ERROR_NOT_ENOUGH_MEMORY.
LONG openKey(const std::string& path, PHKEY result) {
    std::shared_ptr<RegistryKey> key;
    try {
        key = std::make_shared<RegistryKey>(path);
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    HANDLE handle = registerHandle(std::move(key));
    if (handle == nullptr) return ERROR_NOT_ENOUGH_MEMORY;
    *result = reinterpret_cast<HKEY>(handle);
    return ERROR_SUCCESS;
}

// A predefined root gets a fresh RegistryKey on each call, so roots are never registered.
std::shared_ptr<RegistryKey> openedKey(HKEY key) {
    std::string base = rootOf(key);
    if (!base.empty()) return std::make_shared<RegistryKey>(base);
    return lookupHandleAs<RegistryKey>(reinterpret_cast<HANDLE>(key));
}

// The unnamed default value (null or empty name) is stored as "@.value". Other names are encoded
// like key parts, so "Path" is stored as "path.value".
std::string valueFile(const RegistryKey& key, LPCSTR name) {
    std::string n = name == nullptr || *name == '\0' ? "@" : encodeName(name);
    return key.path + "/" + n + ".value";
}

}  // namespace
}  // namespace kvx::platform

using namespace kvx::platform;

extern "C" LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM, PHKEY result) {
    if (result == nullptr) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    std::string path;
    if (!keyPath(key, subKey, &path)) return ERROR_INVALID_HANDLE;
    if (!isDirectory(path)) return ERROR_FILE_NOT_FOUND;
    return openKey(path, result);
}

extern "C" LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM, LPVOID,
                                PHKEY result, LPDWORD disposition) {
    if (result == nullptr) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    std::string path;
    if (!keyPath(key, subKey, &path)) return ERROR_INVALID_HANDLE;
    // The check comes before creation so that disposition can tell the two cases apart. If another
    // process makes the directory in between, makeDirectories tolerates it through EEXIST.
    const bool existed = isDirectory(path);
    if (!existed) {
        LONG rc = makeDirectories(path);
        if (rc != ERROR_SUCCESS) return rc;
    }
    if (disposition != nullptr)
        *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
    return openKey(path, result);
}

// A value file holds a 4-byte little-endian type followed by the raw data. A 10-byte file gives
// size 6; if *dataSize is 4, it becomes 6 and ERROR_MORE_DATA is returned without copying. With
// data null, only the type and size are reported.
extern "C" LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD, LPDWORD type, LPBYTE data,
                                 LPDWORD dataSize) {
    if (data != nullptr && dataSize == nullptr) return ERROR_INVALID_PARAMETER;
    std::shared_ptr<RegistryKey> open = openedKey(key);
    if (!open) return ERROR_INVALID_HANDLE;
    FILE* file = fopen(valueFile(*open, name).c_str(), "rb");
    if (file == nullptr) return ERROR_FILE_NOT_FOUND;
    std::vector<BYTE> bytes;
    BYTE chunk[512];
    size_t got;
    // Reading stops once the buffer passes the limit, so an oversized file costs at most one chunk
    // more before it is refused.
    while ((got = fread(chunk, 1, sizeof(chunk), file)) > 0 && bytes.size() <= kMaxValueBytes + 4) {
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    const bool failed = ferror(file) != 0;
    fclose(file);
    if (failed || bytes.size() < 4 || bytes.size() > kMaxValueBytes + 4) return ERROR_BADKEY;
    const DWORD storedType = static_cast<DWORD>(bytes[0]) | static_cast<DWORD>(bytes[1]) << 8 |
                             static_cast<DWORD>(bytes[2]) << 16 |
                             static_cast<DWORD>(bytes[3]) << 24;
    const DWORD size = static_cast<DWORD>(bytes.size() - 4);
    if (type != nullptr) *type = storedType;
    if (dataSize == nullptr) return ERROR_SUCCESS;
    // The caller's buffer size must be read before *dataSize is overwritten with the stored size.
    const DWORD room = *dataSize;
    *dataSize = size;
    if (data == nullptr) return ERROR_SUCCESS;
    if (room < size) return ERROR_MORE_DATA;
    memcpy(data, bytes.data() + 4, size);
    return ERROR_SUCCESS;
}

// The data goes to target + ".new" and is then renamed over target, so a reader sees either the
// old value or the whole new one. fflush and fclose are both checked because buffered write errors
// may only surface there. On any failure the temporary file is removed.
extern "C" LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD, DWORD type, const BYTE* data,
                               DWORD dataSize) {
    if ((data == nullptr && dataSize != 0) || dataSize > kMaxValueBytes)
        return ERROR_INVALID_PARAMETER;
    std::shared_ptr<RegistryKey> open = openedKey(key);
    if (!open) return ERROR_INVALID_HANDLE;
    if (!isDirectory(open->path)) return ERROR_BADKEY;  // the key was removed meanwhile
    const std::string target = valueFile(*open, name);
    const std::string temporary = target + ".new";
    FILE* file = fopen(temporary.c_str(), "wb");
    if (file == nullptr) return ERROR_ACCESS_DENIED;
    const BYTE header[4] = {static_cast<BYTE>(type), static_cast<BYTE>(type >> 8),
                            static_cast<BYTE>(type >> 16), static_cast<BYTE>(type >> 24)};
    bool ok = fwrite(header, 1, 4, file) == 4 &&
              (dataSize == 0 || fwrite(data, 1, dataSize, file) == dataSize);
    ok = fflush(file) == 0 && ok;
    ok = fclose(file) == 0 && ok;
    if (!ok || ::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return ERROR_WRITE_FAULT;
    }
    return ERROR_SUCCESS;
}

extern "C" LONG RegDeleteValueA(HKEY key, LPCSTR name) {
    std::shared_ptr<RegistryKey> open = openedKey(key);
    if (!open) return ERROR_INVALID_HANDLE;
    if (::unlink(valueFile(*open, name).c_str()) != 0) {
        // Only ENOENT maps to ERROR_FILE_NOT_FOUND; every other unlink failure is reported as
        // access denied.
        return errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
    }
    return ERROR_SUCCESS;
}

extern "C" LONG RegCloseKey(HKEY key) {
    // Roots are never registered, so closing one succeeds without doing anything. Any other key
    // must be a registered handle, or the call returns ERROR_INVALID_HANDLE.
    if (!rootOf(key).empty()) return ERROR_SUCCESS;
    return unregisterHandle(reinterpret_cast<HANDLE>(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}
