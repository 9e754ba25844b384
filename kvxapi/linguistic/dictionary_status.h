// The fields of the dictionary status records: 0 the wave dictionary, 1 the system
// dictionary, 2..16 the user dictionaries 1..15.
#pragma once

#include <cstddef>

#include "kvxapi/kvxapi.h"

namespace kvx::api {

constexpr size_t kDictStatusFields = 2 + KVX_USERDIC_MAX;

char* dictStatusField(KVX_DICSTATUSA& record, size_t field);
KVX_WCHAR* dictStatusField(KVX_DICSTATUSW& record, size_t field);

// Fills every wide field with the UTF-16 form of its Shift_JIS field; a field that is empty
// or does not convert stays all zero.
void wideDictStatus(KVX_DICSTATUSA& narrow, KVX_DICSTATUSW* wide);

}  // namespace kvx::api
