#include "kvxlang/dict/user_dictionary_file.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "kvxlang/dict/dictionary_lock.h"
#include "kvxlang/dict/user_dictionary_text.h"

namespace kvxlang {

namespace {

constexpr DWORD kReadPiece = kUserEntryAreaBytes;

bool writeAll(HANDLE file, const std::string& text) {
    for (size_t done = 0; done < text.size();) {
        const DWORD piece = static_cast<DWORD>(std::min<size_t>(text.size() - done, 1u << 20));
        DWORD written = 0;
        if (!WriteFile(file, text.data() + done, piece, &written, nullptr) || written == 0) {
            return false;
        }
        done += written;
    }
    return true;
}

}  // namespace

UserDictionaryFile::~UserDictionaryFile() {
    close();
}

int32_t UserDictionaryFile::open(const char* path) {
    return attach(path, false);
}

int32_t UserDictionaryFile::create(const char* path) {
    return attach(path, true);
}

int32_t UserDictionaryFile::attach(const char* path, bool createWhenMissing) {
    close();
    // A path that cannot be made absolute (too long) names no dictionary that can be opened;
    // it fails as such, so that one bad path among a handle's 15 does not fail its creation.
    if (!resolveFullPath(path)) return LNG2RET_OPENFILE;
    // The first holder loads the file while it holds the lock; a process attaching at the
    // same time waits for it and then sees the section complete.
    DictionaryLockGuard lock(DictionaryLock::kExclusive, fullPath_);
    if (lock.code() != 0) {
        fullPath_.clear();
        return lock.code();
    }
    bool existed = false;
    int32_t code = section_.create(fullPath_, kUserSectionBytes, &existed);
    if (code != 0) {
        fullPath_.clear();
        return code;
    }
    if (existed) return 0;
    if (createWhenMissing) {
        code = writeNewFile();
    } else {
        HANDLE file = CreateFileA(fullPath_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            code = LNG2RET_OPENFILE;
        } else {
            code = load(file);
            CloseHandle(file);
        }
    }
    if (code != 0) {
        section_.close();
        fullPath_.clear();
    }
    return code;
}

int32_t UserDictionaryFile::load(HANDLE file) {
    DWORD sizeHigh = 0;
    SetLastError(ERROR_SUCCESS);
    const DWORD size = GetFileSize(file, &sizeHigh);
    if (size == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) return LNG2RET_OPENFILE;
    if (sizeHigh != 0) return LNG2RET_LARGEDIC;
    std::vector<uint8_t> text;
    try {
        text.resize(static_cast<size_t>(size) + 1);
    } catch (const std::bad_alloc&) {
        return LNG2RET_NOMEM;
    }
    size_t done = 0;
    while (done < size) {
        const DWORD piece = std::min<DWORD>(size - static_cast<DWORD>(done), kReadPiece);
        DWORD read = 0;
        if (!ReadFile(file, text.data() + done, piece, &read, nullptr)) return LNG2RET_OPENFILE;
        if (read == 0) break;  // the file shrank: what was read is the text
        done += read;
    }
    uint8_t* view = section_.view();
    uint32_t used = 0;
    const int32_t code = parseUserDictionaryText(text.data(), done, view + kUserEntryAreaOffset,
                                                 kUserEntryAreaBytes, &used);
    if (code != 0) return code;
    writeUsedSize(view, used);
    return 0;
}

int32_t UserDictionaryFile::writeNewFile() {
    std::string text;
    int32_t code = formatUserDictionaryText(nullptr, 0, &text);
    if (code != 0) return code;
    HANDLE file = CreateFileA(fullPath_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return LNG2RET_WRITEFILE;
    const bool written = writeAll(file, text);
    CloseHandle(file);
    if (!written) {
        DeleteFileA(fullPath_.c_str());
        return LNG2RET_WRITEFILE;
    }
    return 0;
}

int32_t UserDictionaryFile::writeFile() const {
    if (section_.view() == nullptr) return LNG2RET_WRITEFILE;
    std::string text;
    try {
        const int32_t code = formatUserDictionaryText(entries(), usedSize(), &text);
        if (code != 0) return code;
    } catch (const std::bad_alloc&) {
        return LNG2RET_NOMEM;
    }
    HANDLE file = CreateFileA(fullPath_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return LNG2RET_WRITEFILE;
    const bool written = writeAll(file, text);
    CloseHandle(file);
    return written ? 0 : LNG2RET_WRITEFILE;
}

void UserDictionaryFile::close() {
    if (section_.view() != nullptr) {
        std::memset(section_.view() + kUserReservedOffset, 0, kUserReservedBytes);
    }
    fullPath_.clear();
    section_.close();
}

const uint8_t* UserDictionaryFile::entries() const {
    return section_.view() != nullptr ? section_.view() + kUserEntryAreaOffset : nullptr;
}

uint32_t UserDictionaryFile::usedSize() const {
    if (section_.view() == nullptr) return 0;
    // The size is shared with other processes: never trust it past the area.
    const uint32_t used = readUsedSize(section_.view());
    return used <= kUserEntryAreaBytes ? used : 0;
}

// The word operations come with the user dictionary layer; until then the dictionary answers
// as one that stores no word.
int32_t UserDictionaryFile::appendWord(Lng2WordRecord& word) {
    (void)word;
    return LNG2RET_WRITEFILE;
}

int32_t UserDictionaryFile::deleteWord(Lng2WordRecord& word) {
    (void)word;
    return LNG2RET_NOTFOUND;
}

int32_t UserDictionaryFile::searchWords(Lng2WordRecord& word) {
    word.hitCount = 0;
    word.hits = nullptr;
    return 0;
}

int32_t UserDictionaryFile::lookup(const char* text, size_t length, uint8_t** hits, size_t* size) {
    (void)text;
    (void)length;
    *hits = nullptr;
    *size = 0;
    return 0;
}

}  // namespace kvxlang
