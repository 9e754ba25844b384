// Conversions between code page 932 / UTF-8 and UTF-16 with Win32 semantics.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/posix/cp932_table.h"
#include "platform/win32.h"

namespace {

struct Decoded {
    bool ok;
    std::u16string text;
    DWORD error;
};

Decoded decode(const std::string& bytes, DWORD flags = 0, UINT codePage = 932) {
    SetLastError(0);
    int n = MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()),
                                nullptr, 0);
    if (n == 0) return {false, u"", GetLastError()};
    std::u16string out(static_cast<size_t>(n), u'\0');
    int m = MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()),
                                &out[0], n);
    EXPECT_EQ(m, n) << "size query and conversion disagree";
    return {true, out, GetLastError()};
}

struct Encoded {
    bool ok;
    std::string bytes;
    BOOL usedDefault;
    DWORD error;
};

Encoded encode(const std::u16string& text, DWORD flags = 0, const char* defaultChar = nullptr,
               UINT codePage = 932) {
    SetLastError(0);
    BOOL used = 2;  // neither TRUE nor FALSE: shows whether it was written
    BOOL* usedPtr = codePage == CP_UTF8 ? nullptr : &used;
    int n = WideCharToMultiByte(codePage, flags, text.data(), static_cast<int>(text.size()),
                                nullptr, 0, defaultChar, usedPtr);
    if (n == 0) return {false, "", used, GetLastError()};
    std::string out(static_cast<size_t>(n), '\0');
    int m = WideCharToMultiByte(codePage, flags, text.data(), static_cast<int>(text.size()),
                                &out[0], n, defaultChar, usedPtr);
    EXPECT_EQ(m, n) << "size query and conversion disagree";
    return {true, out, used, GetLastError()};
}

// Every code that decodes, with its UTF-16 value.
struct DecodeCase {
    const char* what;
    std::string bytes;
    std::u16string text;
};

const DecodeCase kDecodeCases[] = {
    {"ascii keeps backslash and tilde", "a\\~\x7f", u"a\\~\x7f"},
    {"hiragana", "\x82\xa0\x82\xf1", u"\u3042\u3093"},
    {"kanji", "\x8a\xbf\x8e\x9a", u"\u6f22\u5b57"},
    {"trail byte 0x5C is part of the kanji", "\x95\x5c", u"\u8868"},
    {"half-width katakana", "\xa1\xb1\xdf", u"\uff61\uff71\uff9f"},
    {"Windows wave dash", "\x81\x60", u"\uff5e"},
    {"Windows backslash", "\x81\x5f", u"\uff3c"},
    {"Windows minus", "\x81\x7c", u"\uff0d"},
    {"Windows parallel", "\x81\x61", u"\u2225"},
    {"Windows horizontal bar", "\x81\x5c", u"\u2015"},
    {"NEC row 13", "\x87\x40\x87\x54\x87\x82", u"\u2460\u2160\u2116"},
    {"NEC-selected IBM extension", "\xed\x40", u"\u7e8a"},
    {"IBM extension", "\xfa\x40\xfa\x5c\xfc\x4b", u"\u2170\u7e8a\u9ed1"},
    {"user-defined area", "\xf0\x40\xf1\x40\xf9\xfc", u"\ue000\ue0bc\ue757"},
    {"single bytes Windows maps", "\x80\xa0\xfd\xfe\xff", u"\u0080\uf8f0\uf8f1\uf8f2\uf8f3"},
    {"embedded NUL is a character", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
};

TEST(Cp932Decode, DecodesWindowsTable) {
    for (const auto& c : kDecodeCases) {
        Decoded d = decode(c.bytes, MB_ERR_INVALID_CHARS);
        ASSERT_TRUE(d.ok) << c.what << " error " << d.error;
        EXPECT_EQ(d.text, c.text) << c.what;
    }
}

// Invalid input: U+30FB replaces the fault; with MB_ERR_INVALID_CHARS the call fails.
struct InvalidCase {
    const char* what;
    std::string bytes;
    std::u16string replaced;
};

const InvalidCase kInvalidCases[] = {
    {"undefined pair", "\x85\x40", u"\u30fb"},
    {"undefined pair in the IBM rows", "a\xfc\xfc", u"a\u30fb"},
    {"lead byte before a non-trail byte keeps that byte", "\x81\x20x", u"\u30fb x"},
    {"lead byte before DEL", "\x81\x7f", u"\u30fb\x7f"},
    {"lead byte before NUL keeps the NUL", std::string("\x82\0", 2),
     std::u16string(u"\u30fb\0", 2)},
    {"lone lead byte at the end", "ab\x82", u"ab\u30fb"},
};

TEST(Cp932Decode, InvalidBytes) {
    for (const auto& c : kInvalidCases) {
        Decoded lenient = decode(c.bytes);
        ASSERT_TRUE(lenient.ok) << c.what;
        EXPECT_EQ(lenient.text, c.replaced) << c.what;
        Decoded strict = decode(c.bytes, MB_ERR_INVALID_CHARS);
        EXPECT_FALSE(strict.ok) << c.what;
        EXPECT_EQ(strict.error, ERROR_NO_UNICODE_TRANSLATION) << c.what;
    }
}

struct EncodeCase {
    const char* what;
    std::u16string text;
    DWORD flags;
    std::string bytes;
    bool usedDefault;
};

const EncodeCase kEncodeCases[] = {
    {"ascii and kana", u"a\\\u3042\uff71", 0, "a\\\x82\xa0\xb1", false},
    {"duplicates prefer JIS X 0208", u"\uffe2\u2235\u2252", 0, "\x81\xca\x81\xe6\x81\xe0", false},
    {"duplicates prefer NEC row 13 over IBM", u"\u2160\u2116", 0, "\x87\x54\x87\x82", false},
    {"IBM code rather than NEC-selected", u"\u2170\u7e8a\uff07", 0, "\xfa\x40\xfa\x5c\xfa\x56",
     false},
    {"Windows variants", u"\uff5e\u2225\uff0d", 0, "\x81\x60\x81\x61\x81\x7c", false},
    {"JIS variants", u"\u301c\u2016\u2212\u00a2\u00a3\u00ac", 0,
     "\x81\x60\x81\x61\x81\x7c\x81\x91\x81\x92\x81\xca", false},
    {"JIS variants without best fit", u"\u301c\u2016", WC_NO_BEST_FIT_CHARS, "??", true},
    {"user-defined area and mapped single bytes", u"\ue000\ue757\uf8f0\u0080", 0,
     "\xf0\x40\xf9\xfc\xa0\x80", false},
    {"no code for e-acute or yen", u"\u00e9\u00a5", 0, "??", true},
    {"surrogate pair is one character", u"a\U0001F600b", 0, "a?b", true},
    {"unpaired surrogates",
     u"\xd800"
     u"a\xdc00",
     0, "?a?", true},
};

TEST(Cp932Encode, EncodesAndReportsDefault) {
    for (const auto& c : kEncodeCases) {
        Encoded e = encode(c.text, c.flags);
        ASSERT_TRUE(e.ok) << c.what << " error " << e.error;
        EXPECT_EQ(e.bytes, c.bytes) << c.what;
        EXPECT_EQ(e.usedDefault, c.usedDefault ? TRUE : FALSE) << c.what;
    }
}

TEST(Cp932Encode, CustomDefaultCharacter) {
    EXPECT_EQ(encode(u"x\u00e9", 0, "*").bytes, "x*");
    EXPECT_EQ(encode(u"\u00e9", 0, "\x81\x45").bytes, "\x81\x45");  // a double-byte default
    Encoded bad = encode(u"\u00e9", 0, "\x81");                     // a lead byte alone
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.error, ERROR_INVALID_PARAMETER);
}

// Every defined pair decodes to a character that encodes back to a code decoding to it again;
// the only codes not reproduced are the duplicates that lose to a preferred code.
TEST(Cp932RoundTrip, EveryDoubleByteCode) {
    using namespace kvx::platform;
    int defined = 0, duplicates = 0;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (!isCp932LeadByte(static_cast<uint8_t>(lead))) continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F) continue;
            std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
            Decoded d = decode(bytes, MB_ERR_INVALID_CHARS);
            if (!d.ok) continue;
            ++defined;
            Encoded e = encode(d.text, WC_NO_BEST_FIT_CHARS);
            ASSERT_TRUE(e.ok && e.usedDefault == FALSE) << std::hex << lead << trail;
            if (e.bytes != bytes) {
                ++duplicates;
                EXPECT_TRUE(lead == 0xED || lead == 0xEE || lead == 0x87 || lead >= 0xFA)
                    << std::hex << lead << trail;
                EXPECT_EQ(decode(e.bytes).text, d.text) << std::hex << lead << trail;
            }
        }
    }
    EXPECT_EQ(defined, 9604);  // the size of Windows' double-byte table
    EXPECT_EQ(duplicates, 398);
}

TEST(Cp932RoundTrip, EverySingleByte) {
    for (int b = 0; b < 0x100; ++b) {
        if (kvx::platform::isCp932LeadByte(static_cast<uint8_t>(b))) continue;
        std::string bytes(1, static_cast<char>(b));
        Decoded d = decode(bytes, MB_ERR_INVALID_CHARS);
        ASSERT_TRUE(d.ok) << b;
        EXPECT_EQ(encode(d.text).bytes, bytes) << b;
    }
}

TEST(ConversionSizes, TerminatorAndQueries) {
    const char* text = "\x82\xa0z";                                   // あz
    EXPECT_EQ(MultiByteToWideChar(932, 0, text, -1, nullptr, 0), 3);  // with the terminator
    EXPECT_EQ(MultiByteToWideChar(932, 0, text, 3, nullptr, 0), 2);
    WCHAR wide[4] = {1, 1, 1, 1};
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 4), 3);
    EXPECT_EQ(std::u16string(wide, 3), std::u16string(u"\u3042z\0", 3));

    const WCHAR source[] = u"\u3042z";
    EXPECT_EQ(WideCharToMultiByte(932, 0, source, -1, nullptr, 0, nullptr, nullptr), 4);
    char bytes[5] = {1, 1, 1, 1, 1};
    EXPECT_EQ(WideCharToMultiByte(932, 0, source, -1, bytes, 5, nullptr, nullptr), 4);
    EXPECT_STREQ(bytes, "\x82\xa0z");
}

TEST(ConversionSizes, TooSmallDestinationWritesNothingBeyond) {
    WCHAR wide[3] = {7, 7, 7};
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(932, 0, "abc", 3, wide, 2), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(wide[2], 7);

    // A double-byte character is never split across the end of the destination.
    char bytes[3] = {7, 7, 7};
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(932, 0, u"a\u3042", 2, bytes, 2, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(bytes[2], 7);
    EXPECT_NE(bytes[1], '\x82');
}

TEST(ConversionArguments, RefusedWithWin32Errors) {
    static WCHAR wide[4];
    static char bytes[4];
    static BOOL used;
    struct Case {
        const char* what;
        int (*call)();
        DWORD error;
    };
    const Case cases[] = {
        {"null source", [] { return MultiByteToWideChar(932, 0, nullptr, 3, wide, 4); },
         ERROR_INVALID_PARAMETER},
        {"zero length", [] { return MultiByteToWideChar(932, 0, "a", 0, wide, 4); },
         ERROR_INVALID_PARAMETER},
        {"length below -1", [] { return MultiByteToWideChar(932, 0, "a", -2, wide, 4); },
         ERROR_INVALID_PARAMETER},
        {"negative size", [] { return MultiByteToWideChar(932, 0, "a", 1, wide, -1); },
         ERROR_INVALID_PARAMETER},
        {"null destination", [] { return MultiByteToWideChar(932, 0, "a", 1, nullptr, 4); },
         ERROR_INVALID_PARAMETER},
        {"unknown code page", [] { return MultiByteToWideChar(437, 0, "a", 1, wide, 4); },
         ERROR_INVALID_PARAMETER},
        {"unknown flag", [] { return MultiByteToWideChar(932, 0x2, "a", 1, wide, 4); },
         ERROR_INVALID_FLAGS},
        {"precomposed with UTF-8",
         [] { return MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "a", 1, wide, 4); },
         ERROR_INVALID_FLAGS},
        {"W null source",
         [] { return WideCharToMultiByte(932, 0, nullptr, 1, bytes, 4, nullptr, nullptr); },
         ERROR_INVALID_PARAMETER},
        {"W zero length",
         [] { return WideCharToMultiByte(932, 0, u"a", 0, bytes, 4, nullptr, nullptr); },
         ERROR_INVALID_PARAMETER},
        {"W unknown code page",
         [] { return WideCharToMultiByte(20932, 0, u"a", 1, bytes, 4, nullptr, nullptr); },
         ERROR_INVALID_PARAMETER},
        {"W strict flag outside UTF-8",
         [] {
             return WideCharToMultiByte(932, WC_ERR_INVALID_CHARS, u"a", 1, bytes, 4, nullptr,
                                        nullptr);
         },
         ERROR_INVALID_FLAGS},
        {"W default character with UTF-8",
         [] { return WideCharToMultiByte(CP_UTF8, 0, u"a", 1, bytes, 4, "?", nullptr); },
         ERROR_INVALID_PARAMETER},
        {"W used flag with UTF-8",
         [] { return WideCharToMultiByte(CP_UTF8, 0, u"a", 1, bytes, 4, nullptr, &used); },
         ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : cases) {
        SetLastError(0);
        EXPECT_EQ(c.call(), 0) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
}

TEST(Utf8, BothDirections) {
    const std::string utf8 = "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80";  // a é € 😀
    const std::u16string utf16 = u"a\u00e9\u20ac\U0001F600";
    EXPECT_EQ(decode(utf8, MB_ERR_INVALID_CHARS, CP_UTF8).text, utf16);
    EXPECT_EQ(encode(utf16, WC_ERR_INVALID_CHARS, nullptr, CP_UTF8).bytes, utf8);

    struct Case {
        std::string bytes;
        std::u16string replaced;
    };
    const Case invalid[] = {
        {"\xc3", u"\ufffd"},                                // cut short
        {"\xc0\xaf", u"\ufffd\ufffd"},                      // overlong
        {"\xed\xa0\x80", u"\ufffd\ufffd\ufffd"},            // an encoded surrogate
        {"\xe2\x82z", u"\ufffdz"},                          // a cut sequence keeps the next byte
        {"\xf4\x90\x80\x80", u"\ufffd\ufffd\ufffd\ufffd"},  // beyond U+10FFFF
    };
    for (const auto& c : invalid) {
        EXPECT_EQ(decode(c.bytes, 0, CP_UTF8).text, c.replaced);
        EXPECT_EQ(decode(c.bytes, MB_ERR_INVALID_CHARS, CP_UTF8).error,
                  ERROR_NO_UNICODE_TRANSLATION);
    }
    EXPECT_EQ(encode(u"a\xd800", 0, nullptr, CP_UTF8).bytes, "a\xef\xbf\xbd");
    Encoded strict = encode(u"a\xd800", WC_ERR_INVALID_CHARS, nullptr, CP_UTF8);
    EXPECT_FALSE(strict.ok);
    EXPECT_EQ(strict.error, ERROR_NO_UNICODE_TRANSLATION);
}

}  // namespace
