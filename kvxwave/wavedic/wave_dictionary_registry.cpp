#include "kvxwave/wavedic/wave_dictionary_registry.h"

#include <cstring>
#include <list>
#include <new>

#include "platform/file_view.h"
#include "platform/win32.h"

namespace kvx::wave::wavedic {
namespace {

// Room of a path in the dictionary records: 259 bytes and the terminator.
constexpr size_t kMaxPathBytes = MAX_PATH - 1;

struct Entry {
    std::string fullPath;
    kvx::platform::FileView file;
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
            if (!entry.abandoned) kvx::platform::unmapFileView(&entry.file);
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
    // If a mapping of that name exists already (another handle's entry whose release failed,
    // or on Windows another process), it is used: it maps the same file.
    const std::string name = waveDictionaryMappingName(entry->fullPath);
    return kvx::platform::mapWholeFile(entry->fullPath.c_str(), name.c_str(), &entry->file) ==
           kvx::platform::FileViewStatus::kMapped;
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
                kvx::platform::unmapFileView(&fresh.file);
                return false;
            }
            entry = &entries_.back();
        }
        share->fullPath = fullPath;  // may throw before the count is raised
        share->view = entry->file.data;
        share->bytes = entry->file.size;
        entry->shares += 1;
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void Registry::release(const WaveDictionaryShare& share) {
    Guard guard(&lock_);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->abandoned || it->fullPath != share.fullPath || it->file.data != share.view)
            continue;
        if (it->shares == 0 || --it->shares > 0) return;
        if (kvx::platform::unmapFileView(&it->file)) {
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
