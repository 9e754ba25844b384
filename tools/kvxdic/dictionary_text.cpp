#include "tools/kvxdic/dictionary_text.h"

#include <array>
#include <unordered_map>

#include "kvxlang/dict/system_dictionary_format.h"
#include "platform/win32.h"

namespace kvxdic {

using kvxlang::sysdic::kMaxReadingCode;
using kvxlang::sysdic::kReadingCodeCharacters;

namespace {

// The full-width forms of ASCII 0x20..0x7E as the analysis normalises its text (lower-case
// letters become upper-case ones), so that surfaces match normalised text.
const char16_t kFullWidthAscii[] =
    u"　！”＃＄％＆’（）＊＋，－．／０１２３４５６７８９：；＜＝＞？＠ＡＢＣＤＥＦＧＨＩＪＫＬＭＮ"
    u"Ｏ"
    u"ＰＱＲＳＴＵＶＷＸＹＺ［￥］＾＿｀ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺ｛｜｝"
    u"￣";
// Half-width katakana U+FF61..U+FF9D.
const char16_t kFullWidthKana[] =
    u"。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘ"
    u"ホマミムメモヤユヨラリルレロワン";

char16_t voiced(char16_t c) {
    if (c == u'ウ') return u'ヴ';
    if ((c >= u'カ' && c <= u'ト' && (c - u'カ') % 2 == 0) ||
        (c >= u'ハ' && c <= u'ホ' && (c - u'ハ') % 3 == 0))
        return static_cast<char16_t>(c + 1);
    return 0;
}
char16_t semiVoiced(char16_t c) {
    if (c >= u'ハ' && c <= u'ホ' && (c - u'ハ') % 3 == 0) return static_cast<char16_t>(c + 2);
    return 0;
}

char16_t sjisToChar(uint16_t code) {
    const char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    wchar_t out[2] = {};
    const int n =
        MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes, 2, reinterpret_cast<LPWSTR>(out), 2);
    return n == 1 ? static_cast<char16_t>(out[0]) : 0;
}

// Reading codes by their katakana, and the devoiced code of each plain mora that has one.
// Key of one or two characters in the table of morae.
uint32_t moraKey(char16_t first, char16_t second = 0) {
    return (static_cast<uint32_t>(first) << 16) | second;
}

struct ReadingTables {
    std::unordered_map<uint32_t, uint8_t> codeOf;
    std::array<std::u16string, kMaxReadingCode + 1> text;
    std::array<uint8_t, kMaxReadingCode + 1> devoiced{};
    std::array<bool, kMaxReadingCode + 1> isDevoiced{};

    ReadingTables() {
        for (unsigned code = 1; code <= kMaxReadingCode; ++code) {
            for (uint16_t c : kReadingCodeCharacters[code])
                if (c != 0) text[code].push_back(sjisToChar(c));
        }
        for (unsigned code = 1; code <= kMaxReadingCode; ++code) {
            if (code >= 141 && code <= 161) continue;  // repeats of earlier sounds
            if (code == 75) continue;                  // the accent mark is written \75
            codeOf.emplace(moraKey(text[code][0], text[code].size() > 1 ? text[code][1] : 0),
                           static_cast<uint8_t>(code));
        }
        for (unsigned code = 141; code <= 152; ++code) {
            const uint8_t plain =
                codeOf.at(moraKey(text[code][0], text[code].size() > 1 ? text[code][1] : 0));
            devoiced[plain] = static_cast<uint8_t>(code);
            isDevoiced[code] = true;
        }
    }
};

const ReadingTables& readingTables() {
    static const ReadingTables tables;
    return tables;
}

void appendUtf8(std::string* out, uint32_t c) {
    if (c < 0x80) {
        out->push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (c >> 6)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xE0 | (c >> 12)));
        out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

}  // namespace

bool utf8ToUtf16(const std::string& text, std::u16string* out) {
    out->clear();
    size_t i = 0;
    while (i < text.size()) {
        const uint8_t b = static_cast<uint8_t>(text[i]);
        uint32_t c;
        size_t extra;
        if (b < 0x80) {
            c = b;
            extra = 0;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F;
            extra = 2;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07;
            extra = 3;
        } else {
            return false;
        }
        if (text.size() - i <= extra) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const uint8_t t = static_cast<uint8_t>(text[i + k]);
            if ((t & 0xC0) != 0x80) return false;
            c = (c << 6) | (t & 0x3F);
        }
        static const uint32_t kMinimum[4] = {0, 0x80, 0x800, 0x10000};
        if (c < kMinimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        i += extra + 1;
        if (c >= 0x10000) {
            c -= 0x10000;
            out->push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out->push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out->push_back(static_cast<char16_t>(c));
        }
    }
    return true;
}

std::u16string toFullWidth(const std::u16string& text) {
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0x20 && c <= 0x7E) {
            out.push_back(kFullWidthAscii[c - 0x20]);
        } else if (c >= 0xFF61 && c <= 0xFF9D) {
            char16_t k = kFullWidthKana[c - 0xFF61];
            const char16_t mark = i + 1 < text.size() ? text[i + 1] : 0;
            if (mark == 0xFF9E || mark == 0xFF9F) {
                const char16_t v = mark == 0xFF9E ? voiced(k) : semiVoiced(k);
                if (v != 0) k = v;
                ++i;  // a mark that does not combine is dropped
            }
            out.push_back(k);
        } else if (c >= u'ａ' && c <= u'ｚ') {
            out.push_back(static_cast<char16_t>(c - u'ａ' + u'Ａ'));
        } else {
            out.push_back(c);
        }
    }
    return out;
}

bool toDoubleByteCodes(const std::u16string& text, std::vector<uint16_t>* out, char16_t* bad) {
    out->clear();
    for (char16_t c : text) {
        char bytes[4] = {};
        BOOL usedDefault = FALSE;
        const wchar_t wide = static_cast<wchar_t>(c);
        const int n =
            (c >= 0xD800 && c <= 0xDFFF)
                ? 0
                : WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, reinterpret_cast<LPCWSTR>(&wide),
                                      1, bytes, sizeof bytes, nullptr, &usedDefault);
        if (n != 2 || usedDefault) {
            if (bad != nullptr) *bad = c;
            return false;
        }
        out->push_back(static_cast<uint16_t>((static_cast<uint8_t>(bytes[0]) << 8) |
                                             static_cast<uint8_t>(bytes[1])));
    }
    return true;
}

std::string codesToUtf8(const uint16_t* codes, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        const char16_t c = sjisToChar(codes[i]);
        appendUtf8(&out, c != 0 ? c : 0xFFFD);
    }
    return out;
}

bool readingToCodes(const std::u16string& reading, std::vector<uint8_t>* codes,
                    std::string* reason) {
    const ReadingTables& t = readingTables();
    codes->clear();
    size_t i = 0;
    while (i < reading.size()) {
        const char16_t c = reading[i];
        if (c == u'\\') {
            unsigned v = 0;
            size_t digits = 0;
            ++i;
            while (i < reading.size() && digits < 3 && reading[i] >= u'0' && reading[i] <= u'9') {
                v = v * 10 + (reading[i] - u'0');
                ++i;
                ++digits;
            }
            if (digits == 0 || v < 1 || v > kMaxReadingCode) {
                *reason = "a raw reading code is \\1 to \\171";
                return false;
            }
            codes->push_back(static_cast<uint8_t>(v));
            continue;
        }
        if (c == u'’') {
            // A devoicing mark: the plain mora before it becomes its devoiced code, if any.
            if (codes->empty()) {
                *reason = "the reading begins with a devoicing mark";
                return false;
            }
            const uint8_t d = t.devoiced[codes->back()];
            if (d != 0) codes->back() = d;
            ++i;
            continue;
        }
        auto found = t.codeOf.end();
        if (i + 1 < reading.size()) found = t.codeOf.find(moraKey(c, reading[i + 1]));
        size_t length = 2;
        if (found == t.codeOf.end()) {
            found = t.codeOf.find(moraKey(c));
            length = 1;
        }
        if (found == t.codeOf.end()) {
            std::string ch;
            appendUtf8(&ch, c);
            *reason = "\"" + ch + "\" in the reading is no mora of the reading-code table";
            return false;
        }
        codes->push_back(found->second);
        i += length;
    }
    return true;
}

std::string codesToReading(const uint8_t* codes, size_t count) {
    const ReadingTables& t = readingTables();
    std::string out;
    char16_t lastSingle = 0;  // the previous code's text when it was one plain character
    for (size_t i = 0; i < count; ++i) {
        const uint8_t code = codes[i];
        const bool canonical =
            code >= 1 && code <= kMaxReadingCode && code != 75 && (code < 141 || code > 161);
        bool plain = canonical || (code <= kMaxReadingCode && t.isDevoiced[code]);
        // Two morae that would read back as one longer mora keep apart through a raw code.
        if (plain && lastSingle != 0 && t.text[code].size() == 1 &&
            t.codeOf.count(moraKey(lastSingle, t.text[code][0])) != 0)
            plain = false;
        if (!plain) {
            out += "\\" + std::to_string(code);
            lastSingle = 0;
            continue;
        }
        for (char16_t c : t.text[code]) appendUtf8(&out, c);
        if (t.isDevoiced[code]) {
            appendUtf8(&out, u'’');
            lastSingle = 0;
        } else {
            lastSingle = t.text[code].size() == 1 ? t.text[code][0] : 0;
        }
    }
    return out;
}

}  // namespace kvxdic
