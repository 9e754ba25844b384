// The reading modes of the interface and the linguistic library's properties behind them.
//
// The interface speaks in bit-like codes (numeric modes 1, 2, 4; separators as bits 1..8 with
// bit 0 meaning "none"); the library stores plain property values. These functions translate
// in both directions and refuse what has no counterpart.
#pragma once

#include <cstdint>

namespace kvx::api {

enum class ReadingMode { kNumeric, kSign, kSeparate, kTextCommand };

// The library property that holds the mode.
int32_t readingModeProperty(ReadingMode mode);

// Interface value -> property value; false for a value the interface does not define.
bool readingModeToProperty(ReadingMode mode, int32_t value, int32_t* property);

// Property value -> interface value; false for a property value outside the known set.
bool readingModeFromProperty(ReadingMode mode, int32_t property, int32_t* value);

}  // namespace kvx::api
