// The names of the status codes, narrow and wide.
#pragma once

#include <cstdint>

#include "kvxwave/kvxwave.h"

namespace kvx::wave::api {

const char* statusName(int32_t status);
const SYT2_WCHAR* statusNameWide(int32_t status);

}  // namespace kvx::wave::api
