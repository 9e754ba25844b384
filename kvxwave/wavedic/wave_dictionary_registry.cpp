#include "kvxwave/wavedic/wave_dictionary_registry.h"

#include <cstring>
#include <list>
#include <new>

#include "platform/win32.h"

namespace kvx::wave::wavedic {
namespace {

// Room of a path in the dictionary records: 259 bytes and the terminator.
constexpr size_t kMaxPathBytes = MAX_PATH - 1;

struct Entry {
    std::string fullPath;
    HANDLE mapping = nullptr;
    const uint8_t* view = nullptr;
    uint64_t bytes = 0;
    uint32_t shares = 0;
    // Set when unmapping or closing failed at the last release: the entry is kept (its
    // resources may still be held) but never handed out again; the next open maps anew.
    bool abandoned = false;
};

class Registry {
  public:
    Registry() { InitializeCriticalSection(&lock_); }
    ~Registry() {
        for (Entry& entry : entries_) {
            if (entry.abandoned) continue;
            UnmapViewOfFile(entry.view);
            CloseHandle(entry.mapping);
        }
        DeleteCriticalSection(&lock_);
    }
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    bool acquire(const char* path, WaveDictionaryShare* share);
    void release(const WaveDictionaryShare& share);
    uint32_t shares(const std::string& fullPath);
    size_t entries();

  private:
    class Guard {
      public:
        explicit Guard(CRITICAL_SECTION* lock) : lock_(lock) { EnterCriticalSection(lock_); }
        ~Guard() { LeaveCriticalSection(lock_); }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

      private:
        CRITICAL_SECTION* lock_;
    };

    Entry* find(const std::string& fullPath) {
        for (Entry& entry : entries_) {
            if (!entry.abandoned && entry.fullPath == fullPath) return &entry;
        }
        return nullptr;
    }

    static bool mapFile(Entry* entry);

    CRITICAL_SECTION lock_;
    std::list<Entry> entries_;
};

// Created with the library and destroyed when it unloads.
Registry registry;

bool resolveFullPath(const char* path, std::string* fullPath) {
    if (path == nullptr || path[0] == '\0' || std::strlen(path) > kMaxPathBytes) return false;
    char buffer[MAX_PATH];
    const DWORD length = GetFullPathNameA(path, sizeof buffer, buffer, nullptr);
    if (length == 0 || length > kMaxPathBytes) return false;  // failed, or too long to keep
    fullPath->assign(buffer, length);
    return true;
}

bool Registry::mapFile(Entry* entry) {
    DWORD flags = FILE_ATTRIBUTE_READONLY;
#ifdef FILE_FLAG_RANDOM_ACCESS
    flags |= FILE_FLAG_RANDOM_ACCESS;
#endif
    HANDLE file = CreateFileA(entry->fullPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, flags, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD sizeHigh = 0;
    SetLastError(ERROR_SUCCESS);  // a size of 0xFFFFFFFF is told from a failure by the error
    const DWORD sizeLow = GetFileSize(file, &sizeHigh);
    // Offsets in the file are 32-bit; a file that needs more is not a wave dictionary.
    if ((sizeLow == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) || sizeHigh != 0 ||
        sizeLow == 0) {
        CloseHandle(file);
        return false;
    }
    // If a mapping of that name exists already (another handle's entry whose release failed,
    // or on Windows another process), it is used: it maps the same file.
    const std::string name = waveDictionaryMappingName(entry->fullPath);
    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, name.c_str());
    CloseHandle(file);
    if (mapping == nullptr) return false;
    // The view covers exactly the file as measured: a mapping found under the name that is
    // shorter than that fails here instead of letting reads run past its end.
    const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, sizeLow);
    if (view == nullptr) {
        CloseHandle(mapping);
        return false;
    }
    entry->mapping = mapping;
    entry->view = static_cast<const uint8_t*>(view);
    entry->bytes = sizeLow;
    return true;
}

bool Registry::acquire(const char* path, WaveDictionaryShare* share) {
    try {
        std::string fullPath;
        if (!resolveFullPath(path, &fullPath)) return false;
        Guard guard(&lock_);
        Entry* entry = find(fullPath);
        if (entry == nullptr) {
            Entry fresh;
            fresh.fullPath = fullPath;
            if (!mapFile(&fresh)) return false;
            try {
                entries_.push_back(fresh);
            } catch (const std::bad_alloc&) {
                UnmapViewOfFile(fresh.view);
                CloseHandle(fresh.mapping);
                return false;
            }
            entry = &entries_.back();
        }
        share->fullPath = fullPath;  // may throw before the count is raised
        share->view = entry->view;
        share->bytes = entry->bytes;
        entry->shares += 1;
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void Registry::release(const WaveDictionaryShare& share) {
    Guard guard(&lock_);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->abandoned || it->fullPath != share.fullPath || it->view != share.view) continue;
        if (it->shares == 0 || --it->shares > 0) return;
        const bool unmapped = UnmapViewOfFile(it->view) != FALSE;
        const bool closed = CloseHandle(it->mapping) != FALSE;
        if (unmapped && closed) {
            entries_.erase(it);
        } else {
            it->abandoned = true;
        }
        return;
    }
}

uint32_t Registry::shares(const std::string& fullPath) {
    Guard guard(&lock_);
    const Entry* entry = find(fullPath);
    return entry ? entry->shares : 0;
}

size_t Registry::entries() {
    Guard guard(&lock_);
    return entries_.size();
}

}  // namespace

bool acquireWaveDictionary(const char* path, WaveDictionaryShare* share) {
    return registry.acquire(path, share);
}

void releaseWaveDictionary(const WaveDictionaryShare& share) {
    if (share.view != nullptr) registry.release(share);
}

uint32_t waveDictionaryShareCount(const std::string& fullPath) {
    return registry.shares(fullPath);
}

size_t waveDictionaryEntryCount() {
    return registry.entries();
}

std::string waveDictionaryMappingName(const std::string& fullPath) {
    std::string name = fullPath;
    for (char& c : name) {
        if (c == '\\') c = '/';
    }
    return name;
}

}  // namespace kvx::wave::wavedic
