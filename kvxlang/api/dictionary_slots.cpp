#include "kvxlang/api/dictionary_slots.h"

#include <new>

#include "platform/win32.h"

namespace kvxlang {

namespace {

// A path opens when it names a readable regular file. The formats themselves are checked
// by the dictionary readers.
int32_t openExistingFile(const char* path, DictionaryRef* out) {
    out->reset();
    if (path == nullptr || path[0] == '\0') return LNG2RET_OPENFILE;
    char full[MAX_PATH];
    const DWORD length = GetFullPathNameA(path, sizeof full, full, nullptr);
    if (length == 0 || length >= sizeof full) return LNG2RET_OPENFILE;
    const DWORD attributes = GetFileAttributesA(full);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return LNG2RET_OPENFILE;
    }
    HANDLE file = CreateFileA(full, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return LNG2RET_OPENFILE;
    CloseHandle(file);
    try {
        auto dictionary = std::make_shared<OpenDictionary>();
        dictionary->fullPath.assign(full, length);
        *out = std::move(dictionary);
    } catch (const std::bad_alloc&) {
        return LNG2RET_NOMEM;
    }
    return 0;
}

}  // namespace

int32_t openSystemDictionary(const char* path, DictionaryRef* out) {
    return openExistingFile(path, out);
}

int32_t openUserDictionary(const char* path, bool createWhenMissing, DictionaryRef* out) {
    // Creating a missing dictionary file belongs to the user dictionary layer; until it is
    // in place a missing file does not open.
    (void)createWhenMissing;
    return openExistingFile(path, out);
}

}  // namespace kvxlang
