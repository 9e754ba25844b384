#include "kvxlang/reading/separate_prefixes.h"

namespace kvxlang {
namespace {

// Shift_JIS codes of the prefixes.
constexpr uint16_t kSeparatePrefixes[] = {
    0x967B,  // 本 (this)
    0x9396,  // 当 (this, the said)
    0x8CBB,  // 現 (present)
    0x8CB3,  // 元 (former)
    0x914F,  // 前 (former, preceding)
    0x965E,  // 某 (a certain)
    0x8A65,  // 各 (each)
    0x97BC,  // 両 (both)
    0x8CCC,  // 故 (the late)
    0x94BD,  // 反 (anti-)
};

}  // namespace

bool isSeparatePrefix(uint16_t character) {
    for (uint16_t c : kSeparatePrefixes)
        if (c == character) return true;
    return false;
}

}  // namespace kvxlang
