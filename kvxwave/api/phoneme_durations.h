// Durations of the characters of a unit's JEITA phoneme string, aligned with the element
// labels and lengths of the unit's timing list.
#pragma once

#include <cstdint>
#include <vector>

namespace kvx::wave::api {

// One entry per two-byte character of `jeita` (Shift_JIS): the length in ms of the mora the
// character begins, 0 for characters that continue a mora or carry none (marks such as
// ＿ ’ ／ ｜ 、 。 ・ ？). False when the string and the labels do not align; `out` is then
// empty.
bool phonemeDurations(const char* jeita, const std::vector<const char*>& labels,
                      const std::vector<uint32_t>& ms, std::vector<uint32_t>* out);

}  // namespace kvx::wave::api
