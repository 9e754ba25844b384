// Converts arbitrary bytes between code page 932 / UTF-8 and UTF-16, with size queries and
// destinations one unit too small, and checks the invariants that hold for every input:
// nothing is written past the destination, the size query equals the converted size, a too
// small destination fails with ERROR_INSUFFICIENT_BUFFER, strictly valid text comes back
// unchanged after a round trip, and lenient decoding never fails.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "platform/win32.h"

namespace {

constexpr size_t kGuard = 8;

void check(bool condition) {
    if (!condition) abort();
}

// Converts with a destination of exactly `capacity` units followed by a guard area.
template <class T, class Convert>
int convertGuarded(int capacity, std::vector<T>* out, Convert convert) {
    out->assign(static_cast<size_t>(capacity) + kGuard, static_cast<T>(0x5A));
    int n = convert(capacity == 0 ? nullptr : out->data(), capacity);
    for (size_t i = static_cast<size_t>(capacity); i < out->size(); ++i) {
        check((*out)[i] == static_cast<T>(0x5A));
    }
    out->resize(static_cast<size_t>(capacity));
    return n;
}

// Size query, exact conversion, and a destination one unit short.
template <class T, class Convert>
int convertAllWays(std::vector<T>* out, Convert convert) {
    SetLastError(0);
    int needed = convert(nullptr, 0);
    if (needed == 0) return 0;
    int n = convertGuarded<T>(needed, out, convert);
    check(n == needed);
    if (needed > 1) {
        std::vector<T> small;
        SetLastError(0);
        check(convertGuarded<T>(needed - 1, &small, convert) == 0);
        check(GetLastError() == ERROR_INSUFFICIENT_BUFFER);
    }
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 4096) return 0;
    const UINT codePage = (data[0] & 1) ? CP_UTF8 : 932;
    const char* text = reinterpret_cast<const char*>(data + 1);
    const int length = static_cast<int>(size - 1);
    if (length == 0) return 0;

    // Bytes to UTF-16: lenient decoding always succeeds, strict decoding agrees with it.
    std::vector<WCHAR> wide;
    int units = convertAllWays<WCHAR>(&wide, [&](WCHAR* dst, int cap) {
        return MultiByteToWideChar(codePage, 0, text, length, dst, cap);
    });
    check(units > 0 && units <= length);
    std::vector<WCHAR> strictWide;
    SetLastError(0);
    int strictUnits = convertAllWays<WCHAR>(&strictWide, [&](WCHAR* dst, int cap) {
        return MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text, length, dst, cap);
    });
    if (strictUnits == 0) {
        check(GetLastError() == ERROR_NO_UNICODE_TRANSLATION);
    } else {
        check(strictWide == wide);
    }

    // UTF-16 back to bytes.
    std::vector<char> bytes;
    BOOL used = FALSE;
    BOOL* usedPtr = codePage == CP_UTF8 ? nullptr : &used;
    int count = convertAllWays<char>(&bytes, [&](char* dst, int cap) {
        return WideCharToMultiByte(codePage, 0, wide.data(), units, dst, cap, nullptr, usedPtr);
    });
    check(count > 0);
    if (strictUnits != 0) {
        if (codePage == CP_UTF8) {
            // Valid UTF-8 comes back byte for byte.
            check(count == length && memcmp(bytes.data(), text, static_cast<size_t>(length)) == 0);
        } else {
            // Valid code page 932 comes back as the same characters (duplicate codes may be
            // replaced by their preferred twin).
            check(used == FALSE);
            std::vector<WCHAR> again;
            int n = convertAllWays<WCHAR>(&again, [&](WCHAR* dst, int cap) {
                return MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes.data(), count, dst,
                                           cap);
            });
            check(n == units && again == wide);
        }
    }

    // The input read as UTF-16 (any units, unpaired surrogates included) always encodes.
    if (length >= 2) {
        std::vector<WCHAR> raw(static_cast<size_t>(length / 2));
        memcpy(raw.data(), text, raw.size() * sizeof(WCHAR));
        std::vector<char> encoded;
        int n = convertAllWays<char>(&encoded, [&](char* dst, int cap) {
            return WideCharToMultiByte(codePage, 0, raw.data(), static_cast<int>(raw.size()), dst,
                                       cap, nullptr, usedPtr);
        });
        check(n > 0);
    }
    return 0;
}
