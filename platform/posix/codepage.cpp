// MultiByteToWideChar / WideCharToMultiByte for code page 932 (CP_ACP and CP_OEMCP are 932 here)
// and UTF-8.
//
// Code page 932 is Shift_JIS as Windows maps it:
//  - single bytes 0x00-0x80 are themselves (0x5C is the backslash, 0x7E the tilde, 0x80 is
//    U+0080), 0xA1-0xDF are the half-width katakana U+FF61-U+FF9F, and 0xA0, 0xFD, 0xFE, 0xFF
//    are U+F8F0-U+F8F3;
//  - lead bytes 0x81-0x9F and 0xE0-0xFC take a trail byte 0x40-0x7E or 0x80-0xFC; the pairs
//    are in the generated table (JIS X 0208 with Microsoft's choices such as 0x8160 U+FF5E,
//    0x815F U+FF3C, 0x817C U+FF0D, 0x8161 U+2225, NEC row 13, the NEC-selected and IBM
//    extensions, and the user-defined area 0xF040-0xF9FC = U+E000-U+E757).
//
// Decoding faults (without MB_ERR_INVALID_CHARS; with it the call fails with
// ERROR_NO_UNICODE_TRANSLATION):
//  - a lead byte and a trail byte that form no character give U+30FB (KATAKANA MIDDLE DOT,
//    the code page's Unicode default character) for the pair;
//  - a lead byte followed by a byte that cannot be a trail byte, or by the end of the input,
//    gives U+30FB for the lead byte alone; the next byte is then read as a character of its own,
//    so a terminator or an ASCII delimiter after a stray lead byte is never swallowed.
//
// Encoding: every character has one code. Where several codes decode to the same character,
// the JIS X 0208 code wins, then NEC row 13, then the IBM extension (0xFA-0xFC); the
// NEC-selected IBM extension codes (0xED, 0xEE) are never produced. Besides the exact inverse,
// six characters that JIS-based sources write with the standard JIS code points are accepted
// for the Microsoft ones the table decodes to (U+301C, U+2016, U+2212, U+00A2, U+00A3, U+00AC);
// WC_NO_BEST_FIT_CHARS turns that off. No other approximation is made: in particular nothing
// becomes an ASCII character it was not (U+00A5 stays unconvertible rather than turning into a
// backslash, which would change the meaning of a path). Characters without a code, unpaired
// surrogates and surrogate pairs (code page 932 has nothing beyond the BMP: one default
// character per pair) become the default character.
#include <limits.h>
#include <string.h>

#include <memory>

#include "platform/posix/cp932_table.h"
#include "platform/win32.h"

namespace kvx::platform {
namespace {

constexpr WCHAR kCp932UnicodeDefault = 0x30FB;
constexpr WCHAR kReplacement = 0xFFFD;

enum class Encoding { kCp932, kUtf8 };

bool resolveCodePage(UINT codePage, Encoding* encoding) {
    switch (codePage) {
        case CP_ACP:
        case CP_OEMCP:
        case 932:
            *encoding = Encoding::kCp932;
            return true;
        case CP_UTF8:
            *encoding = Encoding::kUtf8;
            return true;
        default:
            return false;
    }
}

bool isHighSurrogate(uint32_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLowSurrogate(uint32_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// ---- code page 932 ----

WCHAR cp932SingleByte(uint8_t b) {
    if (b <= 0x80) return b;
    if (b == 0xA0) return 0xF8F0;
    if (b >= 0xA1 && b <= 0xDF) return static_cast<WCHAR>(0xFF61 + (b - 0xA1));
    return static_cast<WCHAR>(0xF8F1 + (b - 0xFD));  // 0xFD-0xFF; lead bytes never get here
}

// Decodes one character at src (n > 0 bytes left). Sets *used to the bytes it takes and
// returns false for an invalid sequence (the result is then the default character).
bool decodeCp932(const uint8_t* src, size_t n, size_t* used, WCHAR* out) {
    uint8_t b = src[0];
    if (!isCp932LeadByte(b)) {
        *used = 1;
        *out = cp932SingleByte(b);
        return true;
    }
    if (n < 2 || !isCp932TrailByte(src[1])) {
        *used = 1;
        *out = kCp932UnicodeDefault;
        return false;
    }
    *used = 2;
    WCHAR c = kCp932DoubleByte[cp932LeadIndex(b) * kCp932TrailCount + cp932TrailIndex(src[1])];
    if (c == 0) {
        *out = kCp932UnicodeDefault;
        return false;
    }
    *out = c;
    return true;
}

int codeRank(uint16_t code) {
    uint8_t lead = static_cast<uint8_t>(code >> 8);
    if (lead == 0xED || lead == 0xEE) return 3;  // NEC-selected IBM extensions
    if (lead >= 0xFA) return 2;                  // IBM extensions
    if (lead == 0x87) return 1;                  // NEC row 13
    return 0;
}

// Code of every UTF-16 unit; 0 where there is none (U+0000 is handled by the caller).
std::unique_ptr<uint16_t[]> buildEncodeTable() {
    std::unique_ptr<uint16_t[]> table(new uint16_t[0x10000]());
    for (int b = 0; b < 0x100; ++b) {
        if (!isCp932LeadByte(static_cast<uint8_t>(b))) {
            table[cp932SingleByte(static_cast<uint8_t>(b))] = static_cast<uint16_t>(b);
        }
    }
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (!isCp932LeadByte(static_cast<uint8_t>(lead))) continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (!isCp932TrailByte(static_cast<uint8_t>(trail))) continue;
            uint16_t c =
                kCp932DoubleByte[cp932LeadIndex(static_cast<uint8_t>(lead)) * kCp932TrailCount +
                                 cp932TrailIndex(static_cast<uint8_t>(trail))];
            if (c == 0) continue;
            auto code = static_cast<uint16_t>((lead << 8) | trail);
            uint16_t& slot = table[c];
            if (slot == 0 || codeRank(code) < codeRank(slot)) slot = code;
        }
    }
    return table;
}

const uint16_t* encodeTable() {
    // Never freed, so that conversions in other static destructors still work.
    static const uint16_t* table = buildEncodeTable().release();
    return table;
}

// The JIS code points of characters that Windows' table maps to other Unicode values.
uint16_t jisVariantCode(WCHAR c) {
    switch (c) {
        case 0x301C:
            return 0x8160;  // WAVE DASH -> the code of U+FF5E
        case 0x2016:
            return 0x8161;  // DOUBLE VERTICAL LINE -> U+2225
        case 0x2212:
            return 0x817C;  // MINUS SIGN -> U+FF0D
        case 0x00A2:
            return 0x8191;  // CENT SIGN -> U+FFE0
        case 0x00A3:
            return 0x8192;  // POUND SIGN -> U+FFE1
        case 0x00AC:
            return 0x81CA;  // NOT SIGN -> U+FFE2
        default:
            return 0;
    }
}

// Code of c, 0 when it has none (and c is not U+0000).
uint16_t encodeCp932(WCHAR c, bool jisVariants) {
    uint16_t code = encodeTable()[c];
    if (code == 0 && jisVariants) code = jisVariantCode(c);
    return code;
}

// ---- UTF-8 ----

// Decodes one code point; on an invalid sequence consumes its maximal valid prefix (at least
// one byte) and returns false.
bool decodeUtf8(const uint8_t* s, size_t n, size_t* used, uint32_t* out) {
    uint8_t b = s[0];
    *used = 1;
    if (b < 0x80) {
        *out = b;
        return true;
    }
    int more;
    uint32_t cp;
    uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
        more = 1;
        cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        more = 2;
        cp = b & 0x0F;
        if (b == 0xE0) lo = 0xA0;
        if (b == 0xED) hi = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        more = 3;
        cp = b & 0x07;
        if (b == 0xF0) lo = 0x90;
        if (b == 0xF4) hi = 0x8F;
    } else {
        return false;
    }
    for (int i = 1; i <= more; ++i) {
        if (static_cast<size_t>(i) >= n) return false;
        uint8_t t = s[i];
        uint8_t tlo = i == 1 ? lo : 0x80, thi = i == 1 ? hi : 0xBF;
        if (t < tlo || t > thi) return false;
        cp = (cp << 6) | (t & 0x3F);
        *used = static_cast<size_t>(i) + 1;
    }
    *out = cp;
    return true;
}

// ---- output with an optional capacity ----

template <class T>
class Sink {
  public:
    // capacity 0: only count.
    Sink(T* dst, size_t capacity) : dst_(dst), capacity_(capacity) {}
    // Appends the units as a whole or not at all; false when the destination is full.
    bool put(const T* units, size_t n) {
        if (capacity_ != 0) {
            if (n > capacity_ - count_) return false;
            memcpy(dst_ + count_, units, n * sizeof(T));
        }
        count_ += n;
        return true;
    }
    size_t count() const { return count_; }

  private:
    T* dst_;
    size_t capacity_;
    size_t count_ = 0;
};

// Ends a conversion: 0 with the error, or the count as an int.
int finish(bool ok, DWORD error, size_t count) {
    if (!ok) {
        SetLastError(error);
        return 0;
    }
    if (count > static_cast<size_t>(INT_MAX)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    return static_cast<int>(count);
}

}  // namespace
}  // namespace kvx::platform

using namespace kvx::platform;

extern "C" int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int srcBytes, LPWSTR dst,
                                   int dstChars) {
    Encoding encoding;
    if (!resolveCodePage(codePage, &encoding) || src == nullptr || srcBytes == 0 || srcBytes < -1 ||
        dstChars < 0 || (dstChars > 0 && dst == nullptr) ||
        (dstChars > 0 && static_cast<const void*>(src) == static_cast<const void*>(dst))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    DWORD allowed = encoding == Encoding::kUtf8 ? MB_ERR_INVALID_CHARS
                                                : (MB_PRECOMPOSED | MB_ERR_INVALID_CHARS);
    if ((flags & ~allowed) != 0) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    const bool strict = (flags & MB_ERR_INVALID_CHARS) != 0;
    const auto* s = reinterpret_cast<const uint8_t*>(src);
    const size_t n = srcBytes == -1 ? strlen(src) + 1 : static_cast<size_t>(srcBytes);
    Sink<WCHAR> out(dst, static_cast<size_t>(dstChars));

    for (size_t i = 0; i < n;) {
        size_t used;
        WCHAR units[2];
        size_t count = 1;
        bool valid;
        if (encoding == Encoding::kCp932) {
            valid = decodeCp932(s + i, n - i, &used, &units[0]);
        } else {
            uint32_t cp;
            valid = decodeUtf8(s + i, n - i, &used, &cp);
            if (!valid) {
                units[0] = kReplacement;
            } else if (cp >= 0x10000) {
                units[0] = static_cast<WCHAR>(0xD800 + ((cp - 0x10000) >> 10));
                units[1] = static_cast<WCHAR>(0xDC00 + ((cp - 0x10000) & 0x3FF));
                count = 2;
            } else {
                units[0] = static_cast<WCHAR>(cp);
            }
        }
        if (!valid && strict) return finish(false, ERROR_NO_UNICODE_TRANSLATION, 0);
        if (!out.put(units, count)) return finish(false, ERROR_INSUFFICIENT_BUFFER, 0);
        i += used;
    }
    return finish(true, 0, out.count());
}

extern "C" int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR src, int srcChars, LPSTR dst,
                                   int dstBytes, LPCSTR defaultChar, LPBOOL usedDefaultChar) {
    Encoding encoding;
    if (!resolveCodePage(codePage, &encoding) || src == nullptr || srcChars == 0 || srcChars < -1 ||
        dstBytes < 0 || (dstBytes > 0 && dst == nullptr) ||
        (dstBytes > 0 && static_cast<const void*>(src) == static_cast<const void*>(dst)) ||
        (encoding == Encoding::kUtf8 && (defaultChar != nullptr || usedDefaultChar != nullptr))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    DWORD allowed = encoding == Encoding::kUtf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    if ((flags & ~allowed) != 0) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }

    // The default character: one byte, or a valid lead/trail pair.
    char fallback[2] = {'?', 0};
    size_t fallbackBytes = 1;
    if (defaultChar != nullptr) {
        auto b0 = static_cast<uint8_t>(defaultChar[0]);
        fallback[0] = defaultChar[0];
        if (isCp932LeadByte(b0)) {
            if (!isCp932TrailByte(static_cast<uint8_t>(defaultChar[1]))) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return 0;
            }
            fallback[1] = defaultChar[1];
            fallbackBytes = 2;
        }
    }

    size_t n = 0;
    if (srcChars == -1) {
        while (src[n] != 0) ++n;
        ++n;
    } else {
        n = static_cast<size_t>(srcChars);
    }
    Sink<char> out(dst, static_cast<size_t>(dstBytes));
    bool defaulted = false;

    for (size_t i = 0; i < n;) {
        uint32_t c = src[i];
        size_t used = 1;
        bool paired = false;
        if (isHighSurrogate(c) && i + 1 < n && isLowSurrogate(src[i + 1])) {
            paired = true;
            used = 2;
            c = 0x10000 + ((c - 0xD800) << 10) + (src[i + 1] - 0xDC00);
        }
        char bytes[4];
        size_t count = 0;
        if (encoding == Encoding::kUtf8) {
            if (!paired && (isHighSurrogate(c) || isLowSurrogate(c))) {
                if (flags & WC_ERR_INVALID_CHARS) {
                    return finish(false, ERROR_NO_UNICODE_TRANSLATION, 0);
                }
                c = kReplacement;
            }
            if (c < 0x80) {
                bytes[count++] = static_cast<char>(c);
            } else if (c < 0x800) {
                bytes[count++] = static_cast<char>(0xC0 | (c >> 6));
                bytes[count++] = static_cast<char>(0x80 | (c & 0x3F));
            } else if (c < 0x10000) {
                bytes[count++] = static_cast<char>(0xE0 | (c >> 12));
                bytes[count++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                bytes[count++] = static_cast<char>(0x80 | (c & 0x3F));
            } else {
                bytes[count++] = static_cast<char>(0xF0 | (c >> 18));
                bytes[count++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
                bytes[count++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                bytes[count++] = static_cast<char>(0x80 | (c & 0x3F));
            }
        } else {
            uint16_t code = 0;
            if (c == 0) {
                bytes[count++] = 0;
            } else if (!paired && !isHighSurrogate(c) && !isLowSurrogate(c) &&
                       (code = encodeCp932(static_cast<WCHAR>(c),
                                           (flags & WC_NO_BEST_FIT_CHARS) == 0)) != 0) {
                if (code > 0xFF) bytes[count++] = static_cast<char>(code >> 8);
                bytes[count++] = static_cast<char>(code & 0xFF);
            } else {
                memcpy(bytes, fallback, fallbackBytes);
                count = fallbackBytes;
                defaulted = true;
            }
        }
        if (!out.put(bytes, count)) return finish(false, ERROR_INSUFFICIENT_BUFFER, 0);
        i += used;
    }
    if (usedDefaultChar != nullptr) *usedDefaultChar = defaulted ? TRUE : FALSE;
    return finish(true, 0, out.count());
}
