#include "kvxlang/dict/user_dictionary_file.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "kvxlang/api/process_heap.h"
#include "kvxlang/dict/dictionary_lock.h"
#include "kvxlang/dict/file_rewrite.h"
#include "kvxlang/dict/user_dictionary_text.h"
#include "kvxlang/dict/user_word_match.h"
#include "kvxlang/dict/word_entry.h"

namespace kvxlang {

namespace {

constexpr DWORD kReadPiece = kUserEntryAreaBytes;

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
    // Parsed aside first, so that a section being repaired keeps its words when the file
    // does not load.
    std::vector<uint8_t> area;
    try {
        area.resize(kUserEntryAreaBytes);
    } catch (const std::bad_alloc&) {
        return LNG2RET_NOMEM;
    }
    uint32_t used = 0;
    const int32_t code =
        parseUserDictionaryText(text.data(), done, area.data(), area.size(), &used);
    if (code != 0) return code;
    uint8_t* view = section_.view();
    const uint32_t oldUsed = std::min<uint32_t>(readUsedSize(view), kUserEntryAreaBytes);
    std::memcpy(view + kUserEntryAreaOffset, area.data(), used);
    if (oldUsed > used) std::memset(view + kUserEntryAreaOffset + used, 0, oldUsed - used);
    writeUsedSize(view, used);
    return 0;
}

int32_t UserDictionaryFile::repairIfInterrupted() {
    uint8_t* view = section_.view();
    if (view == nullptr || view[kUserChangingMarkOffset] == 0) return 0;
    // A writer ended while it copied a change into the section. The file was replaced whole
    // before that copy began, so it holds the dictionary as the change left it.
    HANDLE file = CreateFileA(fullPath_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return LNG2RET_INVALUSERDIC;
    const int32_t code = load(file);
    CloseHandle(file);
    if (code != 0) return LNG2RET_INVALUSERDIC;
    view[kUserChangingMarkOffset] = 0;
    return 0;
}

int32_t UserDictionaryFile::writeNewFile() {
    std::string text;
    int32_t code = formatUserDictionaryText(nullptr, 0, &text);
    if (code != 0) return code;
    return writeFileWhole(fullPath_, text, FileReplace::kCreateOnly) ? 0 : LNG2RET_WRITEFILE;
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
    return writeFileWhole(fullPath_, text, FileReplace::kReplaceExisting) ? 0 : LNG2RET_WRITEFILE;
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

namespace {

bool isEmptyText(const char* text) {
    return text == nullptr || text[0] == '\0';
}

// As forEachEntry, with only the lengths of each entry: for walks that compare raw bytes.
template <typename Visit>
bool forEachEntryShape(const uint8_t* area, uint32_t used, Visit visit) {
    PackedEntryShape shape;
    for (uint32_t pos = 0; pos < used;) {
        if (!peekEntry(area + pos, used - pos, &shape)) return false;
        if (!visit(pos, shape)) return true;
        pos += shape.size;
    }
    return true;
}

// Calls visit(offset, entry) for each packed entry of area[0..used) while it returns true.
// False when an entry is damaged: the walk stops there.
template <typename Visit>
bool forEachEntry(const uint8_t* area, uint32_t used, Visit visit) {
    WordEntry entry;
    for (uint32_t pos = 0; pos < used;) {
        if (!unpackEntry(area + pos, used - pos, &entry)) return false;
        if (!visit(pos, entry)) return true;
        pos += entry.size();
    }
    return true;
}

}  // namespace

int32_t UserDictionaryFile::prepareForWords(uint32_t* used) {
    if (section_.view() == nullptr) return LNG2RET_OPENFILE;
    const int32_t code = repairIfInterrupted();
    return code != 0 ? code : checkedUsedSize(used);
}

int32_t UserDictionaryFile::checkedUsedSize(uint32_t* used) const {
    if (section_.view() == nullptr) return LNG2RET_OPENFILE;
    *used = readUsedSize(section_.view());
    // The section is shared with other processes: a size past the area means its contents
    // cannot be trusted, and writing them back would lose the file's words.
    return *used <= kUserEntryAreaBytes ? 0 : LNG2RET_INVALUSERDIC;
}

int32_t UserDictionaryFile::commit(const std::vector<uint8_t>& next, uint32_t oldUsed) {
    std::string text;
    int32_t code = formatUserDictionaryText(next.data(), static_cast<uint32_t>(next.size()), &text);
    if (code != 0) return code;
    // The file is replaced whole before the section changes, so that a failed write leaves
    // both as they were and a crash leaves the old file or the new one.
    if (!writeFileWhole(fullPath_, text, FileReplace::kReplaceExisting)) return LNG2RET_WRITEFILE;
    uint8_t* view = section_.view();
    uint8_t* area = view + kUserEntryAreaOffset;
    // The mark stays set if this process ends during the copy; the next writer then loads
    // the section from the file again.
    view[kUserChangingMarkOffset] = 1;
    if (!next.empty()) std::memcpy(area, next.data(), next.size());
    if (oldUsed > next.size()) std::memset(area + next.size(), 0, oldUsed - next.size());
    writeUsedSize(view, static_cast<uint32_t>(next.size()));
    view[kUserChangingMarkOffset] = 0;
    return 0;
}

int32_t UserDictionaryFile::appendWord(Lng2WordRecord& word) {
    uint32_t used = 0;
    int32_t code = prepareForWords(&used);
    if (code != 0) return code;
    const uint8_t* area = entries();
    std::vector<uint8_t> next;
    // No entries and an empty record: the file is written with its header alone.
    if (used == 0 && isEmptyText(word.surface) && isEmptyText(word.reading) &&
        word.wordClass == 0) {
        return commit(next, used);
    }
    WordEntry entry;
    code = buildEntry(word.surface, word.reading, word.wordClass, EntryMode::kRegister, &entry);
    if (code != 0) return code;
    if (used + entry.size() > kUserEntryAreaBytes) return LNG2RET_LARGEDIC;
    // A new word goes in front of the first entry whose surface does not sort before it, that
    // is at the start of its surface's group.
    uint32_t place = used;
    bool found = false;
    bool already = false;
    const bool whole = forEachEntry(area, used, [&](uint32_t offset, const WordEntry& stored) {
        const int order = compareSurfaces(stored, entry);
        if (order < 0) return true;
        if (!found) {
            place = offset;
            found = true;
        }
        if (order > 0) return false;
        if (sameWord(stored, entry)) {
            already = true;
            return false;
        }
        return true;
    });
    if (!whole) return LNG2RET_INVALUSERDIC;
    if (already) return LNG2RET_ALREADYREG;
    next.reserve(used + entry.size());
    next.assign(area, area + place);
    next.resize(place + entry.size());
    packEntry(entry, next.data() + place);
    next.insert(next.end(), area + place, area + used);
    return commit(next, used);
}

int32_t UserDictionaryFile::deleteWord(Lng2WordRecord& word) {
    uint32_t used = 0;
    int32_t code = prepareForWords(&used);
    if (code != 0) return code;
    WordEntry entry;
    code = buildEntry(word.surface, word.reading, word.wordClass, EntryMode::kRegister, &entry);
    if (code != 0) return code;
    const uint8_t* area = entries();
    bool found = false;
    uint32_t place = 0;
    const bool whole = forEachEntry(area, used, [&](uint32_t offset, const WordEntry& stored) {
        if (!sameWord(stored, entry)) return true;
        found = true;
        place = offset;
        return false;
    });
    if (!found) return whole ? LNG2RET_NOTFOUND : LNG2RET_INVALUSERDIC;
    std::vector<uint8_t> next(area, area + place);
    next.insert(next.end(), area + place + entry.size(), area + used);
    return commit(next, used);
}

int32_t UserDictionaryFile::searchWords(Lng2WordRecord& word) {
    word.hitCount = 0;
    word.hits = nullptr;
    uint32_t used = 0;
    int32_t code = prepareForWords(&used);
    if (code != 0) return code;
    WordEntry key;
    // A key that cannot be built matches nothing.
    if (buildEntry(word.surface, word.reading, word.wordClass, EntryMode::kSearch, &key) != 0) {
        return 0;
    }
    const uint8_t* area = entries();
    uint32_t count = 0;
    forEachEntry(area, used, [&](uint32_t, const WordEntry& stored) {
        if (entryMatchesKey(key, stored)) ++count;
        return true;
    });
    if (count == 0) return 0;
    auto* hits = static_cast<Lng2SearchHit*>(processHeapAlloc(count * sizeof(Lng2SearchHit)));
    if (hits == nullptr) return LNG2RET_NOMEM;
    uint32_t filled = 0;
    forEachEntry(area, used, [&](uint32_t, const WordEntry& stored) {
        if (filled < count && entryMatchesKey(key, stored)) fillSearchHit(stored, &hits[filled++]);
        return true;
    });
    word.hitCount = filled;
    word.hits = hits;
    return 0;
}

int32_t UserDictionaryFile::lookup(const char* text, size_t length, uint8_t** hits, size_t* size,
                                   const UserEntryIndex* index) {
    *hits = nullptr;
    *size = 0;
    uint32_t used = 0;
    if (checkedUsedSize(&used) != 0 || text == nullptr || length < 2) return 0;
    const uint8_t* area = entries();
    auto begins = [&](const uint8_t* packed, const PackedEntryShape& stored) {
        const size_t bytes = std::min<size_t>(2u * stored.surfaceLength, kLookupSurfaceBytes);
        return bytes > 0 && bytes <= length &&
               std::memcmp(packed + kWordEntryHeaderBytes, text, bytes) == 0;
    };
    // The entries to compare, in entry order: those the index lists, or all of them.
    const std::vector<uint32_t>* candidates = nullptr;
    if (index != nullptr) {
        auto it =
            index->byFirstCode.find(UserEntryIndex::keyOf(reinterpret_cast<const uint8_t*>(text)));
        if (it == index->byFirstCode.end()) return 0;
        candidates = &it->second;
    }
    auto visitCandidates = [&](auto visit) {
        if (candidates == nullptr) {
            forEachEntryShape(area, used, visit);
            return;
        }
        PackedEntryShape shape;
        for (uint32_t offset : *candidates) {
            if (offset >= used || !peekEntry(area + offset, used - offset, &shape)) continue;
            if (!visit(offset, shape)) return;
        }
    };
    size_t count = 0;
    visitCandidates([&](uint32_t offset, const PackedEntryShape& stored) {
        if (begins(area + offset, stored)) ++count;
        return true;
    });
    if (count == 0) return 0;
    auto* slots = static_cast<uint8_t*>(processHeapAlloc(count * kLookupSlotBytes));
    if (slots == nullptr) return LNG2RET_NOMEM;
    size_t filled = 0;
    visitCandidates([&](uint32_t offset, const PackedEntryShape& stored) {
        if (filled < count && begins(area + offset, stored)) {
            std::memcpy(slots + filled * kLookupSlotBytes, area + offset, stored.size);
            ++filled;
        }
        return true;
    });
    *hits = slots;
    *size = filled * kLookupSlotBytes;
    return 0;
}

int32_t UserDictionaryFile::indexEntries(UserEntryIndex* index) const {
    index->byFirstCode.clear();
    uint32_t used = 0;
    if (checkedUsedSize(&used) != 0) return 0;  // damaged: lookups find nothing either way
    const uint8_t* area = entries();
    try {
        forEachEntryShape(area, used, [&](uint32_t offset, const PackedEntryShape& stored) {
            if (stored.surfaceLength > 0) {
                index->byFirstCode[UserEntryIndex::keyOf(area + offset + kWordEntryHeaderBytes)]
                    .push_back(offset);
            }
            return true;
        });
    } catch (const std::bad_alloc&) {
        index->byFirstCode.clear();
        return LNG2RET_NOMEM;
    }
    return 0;
}

}  // namespace kvxlang
