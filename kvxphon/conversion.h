// The two conversions, on symbols and on Shift_JIS strings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kvxphon {

// Engine phonetic symbols -> JEITA symbols, following what the waveform library's reader
// makes of the string. Never fails: what the reader ignores is left out.
std::u16string EngineToJeita(std::u16string symbols);

// JEITA symbols -> engine phonetic symbols. False when the source is not JEITA notation.
bool JeitaToEngine(const std::u16string& symbols, std::u16string* out);

// Allocates a result block; null when memory ran out.
using BlockAllocator = void* (*)(size_t bytes);

enum class Direction { kEngineToJeita, kJeitaToEngine };

// The exported conversions, with the result allocator as a parameter. Returns 0, -1 (null
// argument or invalid source) or -2 (no memory); *result is null unless 0 is returned.
int32_t Convert(Direction direction, const char* source, char** result, BlockAllocator allocate);

}  // namespace kvxphon
