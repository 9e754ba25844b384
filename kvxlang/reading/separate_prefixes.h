// Prefixes that read as a phrase of their own before the noun they modify.
#pragma once

#include <cstdint>

namespace kvxlang {

// Whether a one-character prefix, given as its Shift_JIS code, points at or stands against the
// noun after it (本|ロンブン, トー|ジムショ, ゲン|ダンカイ, ハン|セーフ) and so starts the noun's
// own phrase, unlike the prefixes that make one compound with it (新社長, 再開発, 大都会).
bool isSeparatePrefix(uint16_t character);

}  // namespace kvxlang
