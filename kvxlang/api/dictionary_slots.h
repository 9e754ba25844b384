// The user dictionaries a handle holds open, up to 15 kept packed in the order they were
// opened.
//
// An open dictionary is shared by reference: a slot named in a word call or taken again by a
// change of the user dictionaries holds it as long as it needs it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "kvxlang/dict/dictionary_manager.h"
#include "kvxlang/kvxlang.h"

namespace kvxlang {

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
    UserDictionaryRef slot(size_t n) const {
        return n >= 1 && n <= count_ ? slots_[n - 1] : UserDictionaryRef();
    }
    void append(UserDictionaryRef dictionary) {
        if (!full()) slots_[count_++] = std::move(dictionary);
    }
    void clear() {
        for (auto& slot : slots_) slot.reset();
        count_ = 0;
    }

  private:
    std::array<UserDictionaryRef, LNG2_USERDIC_MAX> slots_{};
    size_t count_ = 0;
};

}  // namespace kvxlang
