// The parts of a text record's kind word.
#pragma once

#include <cstdint>

#include "kvxapi/kvxapi.h"

namespace kvx::api {

constexpr uint32_t kTextSourceMask = 0xFF000000u;
constexpr uint32_t kTextContentMask = 0x000000FFu;

// KVXSRC_MEMORY or KVXSRC_FILE (or anything else the host put there).
constexpr uint32_t textSource(uint32_t kind) {
    return kind & kTextSourceMask;
}
// KVXKIND_TEXT or KVXKIND_PHONETIC (or anything else the host put there).
constexpr uint32_t textContent(uint32_t kind) {
    return kind & kTextContentMask;
}

}  // namespace kvx::api
