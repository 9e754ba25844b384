// Divided-text lists at the interface: owners that release them through the linguistic
// library, and the UTF-16 copy of a Shift_JIS list.
//
// Both lists have the node layout of the linguistic library's own lists and live on the
// process heap exactly as its lists do, so that LNG2_freeDivTextA / LNG2_freeDivTextW release
// either.
#pragma once

#include <memory>

#include "kvxapi/kvxapi.h"

namespace kvx::api {

struct DividedTextAFree {
    void operator()(KVX_DIVTEXTA* list) const;
};
struct DividedTextWFree {
    void operator()(KVX_DIVTEXTW* list) const;
};
using DividedTextA = std::unique_ptr<KVX_DIVTEXTA, DividedTextAFree>;
using DividedTextW = std::unique_ptr<KVX_DIVTEXTW, DividedTextWFree>;

// Copies the list node by node, order and kinds kept, each text converted to UTF-16 (null
// for an empty text). False when memory runs out or a text does not convert; nothing is
// handed out then.
bool copyDividedTextToWide(const KVX_DIVTEXTA* list, DividedTextW* copy);

}  // namespace kvx::api
