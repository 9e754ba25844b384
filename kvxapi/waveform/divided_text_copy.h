// Shift_JIS copies of UTF-16 divided-text lists, for the marks of a marked generation.
#pragma once

#include <memory>

#include "kvxapi/kvxapi.h"

namespace kvx::api {

struct DividedTextListFree {
    void operator()(KVX_DIVTEXTA* list) const;
};
using DividedTextListPtr = std::unique_ptr<KVX_DIVTEXTA, DividedTextListFree>;

// Copies `list` node for node (order, kinds, texts converted with code page 932) onto the
// process heap. An empty or null text becomes an empty string, so the copy stays a valid
// mark list. Returns 0 with *copy set (null for an empty list) or KVXERR_NOMEM, leaving
// nothing allocated.
uint32_t copyDividedTextToMultiByte(const KVX_DIVTEXTW* list, DividedTextListPtr* copy);

}  // namespace kvx::api
