// Divided-text lists at the interface: owners that release them through the linguistic
// library, and the UTF-16 copy of a Shift_JIS list.
//
// Both lists have the node layout of the linguistic library's own lists and live on the
// process heap exactly as its lists do, so that LNG2_freeDivTextA / LNG2_freeDivTextW release
// either.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kvxapi/kvxapi.h"
#include "platform/win32.h"

namespace kvx::api {

struct DividedTextAFree {
    void operator()(KVX_DIVTEXTA* list) const;
};
struct DividedTextWFree {
    void operator()(KVX_DIVTEXTW* list) const;
};
using DividedTextA = std::unique_ptr<KVX_DIVTEXTA, DividedTextAFree>;
using DividedTextW = std::unique_ptr<KVX_DIVTEXTW, DividedTextWFree>;

// The caller's UTF-16 text that the analysed Shift_JIS came from, with the byte-to-unit map of
// the conversion (wideToMultiByte).
struct WideSource {
    const WCHAR* text = nullptr;
    const std::string* narrow = nullptr;
    const std::vector<uint32_t>* origins = nullptr;
};

// Copies the list node by node, order and kinds kept, each text converted to UTF-16 (null
// for an empty text). With a source, a piece found in it is copied from the caller's own
// characters, so that the pieces give the text back as written (signs the conversion changed,
// characters it had no form for). False when memory runs out or a text does not convert;
// nothing is handed out then.
bool copyDividedTextToWide(const KVX_DIVTEXTA* list, DividedTextW* copy,
                           const WideSource* source = nullptr);

}  // namespace kvx::api
