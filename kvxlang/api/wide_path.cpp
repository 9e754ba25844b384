/*
 * Converts a UTF-16 dictionary path to code page 932 in two passes of WideCharToMultiByte: one to
 * measure and one to write into the sized string. Both passes forbid best-fit mapping and check
 * usedDefault, so a character with no exact form fails the whole path.
 */
#include "kvxlang/api/wide_path.h"

#include "platform/win32.h"

namespace kvxlang {

bool toShiftJisPath(const LNG2_WCHAR* path, std::string* out) {
    constexpr UINT kShiftJis = 932;
    out->clear();
    if (path == nullptr || path[0] == 0) return true;
    const auto* wide = reinterpret_cast<LPCWSTR>(path);
    BOOL usedDefault = FALSE;
    const int bytes = WideCharToMultiByte(kShiftJis, WC_NO_BEST_FIT_CHARS, wide, -1, nullptr, 0,
                                          nullptr, &usedDefault);
    if (bytes <= 0 || usedDefault) return false;
    out->resize(static_cast<size_t>(bytes));
    const int written = WideCharToMultiByte(kShiftJis, WC_NO_BEST_FIT_CHARS, wide, -1, &(*out)[0],
                                            bytes, nullptr, &usedDefault);
    if (written <= 0 || usedDefault) {
        out->clear();
        return false;
    }
    // The -1 length makes both counts include the NUL: "a.dic" measures 6 bytes, and 5 are kept.
    out->resize(static_cast<size_t>(written - 1));  // without the terminator
    return true;
}

}  // namespace kvxlang
