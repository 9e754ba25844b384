// Helpers that let the tests write phonetic strings as readable literals.
#pragma once

#include <cstring>
#include <string>

#include "kvxphon/kvxphon.h"
#include "kvxphon/symbol_codec.h"

namespace kvxphon_test {

// Shift_JIS bytes of a literal (every character the tests use has a Shift_JIS form).
inline std::string Sjis(const std::u16string& text) {
    std::string bytes;
    if (!kvxphon::EncodeShiftJis(text, &bytes)) return "<not encodable>";
    return bytes;
}

// UTF-8 of a UTF-16 text (basic plane only), so that failures print readably.
inline std::string Utf8(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

struct Result {
    int32_t code;
    std::string text;  // UTF-8 of the result, or "<null>"
};

using ConvertFn = int32_t (*)(const char*, char**);

inline Result Run(ConvertFn convert, const std::string& sjis) {
    char* out = reinterpret_cast<char*>(1);
    Result r{convert(sjis.c_str(), &out), "<null>"};
    if (out != nullptr) {
        r.text = Utf8(kvxphon::DecodeShiftJis(out, std::strlen(out)));
        PhonemeConvFree(out);
    }
    return r;
}

inline Result ToJeita(const std::u16string& engine) {
    return Run(PhonemeConvVX2JEITA, Sjis(engine));
}
inline Result ToEngine(const std::u16string& jeita) {
    return Run(PhonemeConvJEITA2VX, Sjis(jeita));
}

// Engine string -> JEITA -> engine string.
inline Result RoundTrip(const std::u16string& engine) {
    char* jeita = nullptr;
    const int32_t code = PhonemeConvVX2JEITA(Sjis(engine).c_str(), &jeita);
    if (code != 0) return Result{code, "<null>"};
    Result back = Run(PhonemeConvJEITA2VX, jeita);
    PhonemeConvFree(jeita);
    return back;
}

}  // namespace kvxphon_test
