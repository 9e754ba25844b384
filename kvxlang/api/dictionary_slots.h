// The dictionaries a handle holds open: the system dictionary and up to 15 user
// dictionaries kept packed in the order they were opened.
//
// An open dictionary is shared by reference: a slot named in a word call or taken again by a
// change of the user dictionaries holds it as long as it needs it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "kvxlang/kvxlang.h"

namespace kvxlang {

struct OpenDictionary {
    std::string fullPath;  // absolute path; names the dictionary's shared objects
};
using DictionaryRef = std::shared_ptr<const OpenDictionary>;

// Opens the system dictionary file. Returns 0 or LNG2RET_OPENFILE / LNG2RET_NOMEM.
int32_t openSystemDictionary(const char* path, DictionaryRef* out);
// Opens a user dictionary file; `createWhenMissing` asks for an empty dictionary file when
// none exists. Returns 0 or LNG2RET_OPENFILE / LNG2RET_NOMEM.
int32_t openUserDictionary(const char* path, bool createWhenMissing, DictionaryRef* out);

// Members of a dictionary set and the dictionary field of word records may hold a slot
// number 1..15 instead of a path.
inline bool isSlotNumber(const void* member) {
    const auto value = reinterpret_cast<uintptr_t>(member);
    return value >= 1 && value <= LNG2_USERDIC_MAX;
}

class UserDictionaryList {
  public:
    size_t size() const { return count_; }
    bool full() const { return count_ == slots_.size(); }
    // Slot n (1-based); null when empty.
    DictionaryRef slot(size_t n) const { return n >= 1 && n <= count_ ? slots_[n - 1] : nullptr; }
    void append(DictionaryRef dictionary) {
        if (!full()) slots_[count_++] = std::move(dictionary);
    }
    void clear() {
        for (auto& slot : slots_) slot.reset();
        count_ = 0;
    }

  private:
    std::array<DictionaryRef, LNG2_USERDIC_MAX> slots_{};
    size_t count_ = 0;
};

}  // namespace kvxlang
