#include "kvxphon/symbol_codec.h"

#include <cstdint>

namespace kvxphon {
namespace {

// The punctuation of the first Shift_JIS row that the phonetic notations use or that the
// single-byte forms turn into, as code page 932 maps them.
struct RowOneSymbol {
    uint16_t sjis;
    char16_t symbol;
};
constexpr RowOneSymbol kRowOne[] = {
    {0x8140, u'\u3000'}, {0x8141, u'、'}, {0x8142, u'。'}, {0x8143, u'，'}, {0x8144, u'．'},
    {0x8145, u'・'},     {0x8146, u'：'}, {0x8147, u'；'}, {0x8148, u'？'}, {0x8149, u'！'},
    {0x814A, u'゛'},     {0x814B, u'゜'}, {0x814D, u'｀'}, {0x814F, u'＾'}, {0x8150, u'￣'},
    {0x8151, u'＿'},     {0x815B, u'ー'}, {0x815E, u'／'}, {0x815F, u'＼'}, {0x8160, u'～'},
    {0x8162, u'｜'},     {0x8166, u'’'},  {0x8168, u'”'},  {0x8169, u'（'}, {0x816A, u'）'},
    {0x816D, u'［'},     {0x816E, u'］'}, {0x816F, u'｛'}, {0x8170, u'｝'}, {0x8175, u'「'},
    {0x8176, u'」'},     {0x817B, u'＋'}, {0x817C, u'－'}, {0x8181, u'＝'}, {0x8183, u'＜'},
    {0x8184, u'＞'},     {0x818F, u'￥'}, {0x8190, u'＄'}, {0x8193, u'％'}, {0x8194, u'＃'},
    {0x8195, u'＆'},     {0x8196, u'＊'}, {0x8197, u'＠'},
};

// Half-width katakana 0xA1..0xDD in order, as full-width characters.
constexpr char16_t kHalfWidthKana[] =
    u"。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘ"
    u"ホマミムメモヤユヨラリルレロワン";
static_assert(sizeof(kHalfWidthKana) / sizeof(char16_t) == 0xDD - 0xA1 + 2,
              "one full-width form per half-width katakana");

struct Range {
    uint16_t sjisFirst;
    uint16_t sjisLast;
    char16_t symbolFirst;
};
// Contiguous blocks: full-width digits and letters, hiragana, katakana (the katakana block
// skips the unused code 0x837F).
constexpr Range kRanges[] = {
    {0x824F, 0x8258, u'０'}, {0x8260, 0x8279, u'Ａ'}, {0x8281, 0x829A, u'ａ'},
    {0x829F, 0x82F1, u'ぁ'}, {0x8340, 0x837E, u'ァ'}, {0x8380, 0x8396, u'ム'},
};

char16_t FromDoubleByte(uint16_t code) {
    for (const Range& r : kRanges) {
        if (code >= r.sjisFirst && code <= r.sjisLast) {
            return static_cast<char16_t>(r.symbolFirst + (code - r.sjisFirst));
        }
    }
    for (const RowOneSymbol& s : kRowOne) {
        if (s.sjis == code) return s.symbol;
    }
    return kNoSymbol;
}

uint16_t ToDoubleByte(char16_t symbol) {
    for (const Range& r : kRanges) {
        const unsigned count = r.sjisLast - r.sjisFirst;
        if (symbol >= r.symbolFirst && symbol <= r.symbolFirst + count) {
            return static_cast<uint16_t>(r.sjisFirst + (symbol - r.symbolFirst));
        }
    }
    for (const RowOneSymbol& s : kRowOne) {
        if (s.symbol == symbol) return s.sjis;
    }
    return 0;
}

char16_t FromAscii(unsigned char c) {
    switch (c) {
        case ' ':
            return u'\u3000';
        case '"':
            return u'”';
        case '\'':
            return u'’';
        case '\\':
            return u'￥';
        case '~':
            return u'￣';
        default:
            return static_cast<char16_t>(u'！' + (c - '!'));
    }
}

// The kana a half-width voicing mark (0xDE voiced, 0xDF semi-voiced) makes of `kana`, or 0.
char16_t Voiced(char16_t kana, unsigned char mark) {
    if (kana == u'ウ' && mark == 0xDE) return u'ヴ';
    if (kana >= u'カ' && kana <= u'ト' && mark == 0xDE) {
        // カ..ト alternate with their voiced forms, except ッ which sits between チ and ツ.
        constexpr char16_t kVoiceable[] = u"カキクケコサシスセソタチツテト";
        for (char16_t v : kVoiceable) {
            if (v == kana) return static_cast<char16_t>(kana + 1);
        }
        return 0;
    }
    if (kana >= u'ハ' && kana <= u'ホ' && (kana - u'ハ') % 3 == 0) {
        return static_cast<char16_t>(kana + (mark == 0xDE ? 1 : 2));
    }
    return 0;
}

bool IsLeadByte(unsigned char b) {
    return b == 0x7F || (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

}  // namespace

std::u16string DecodeShiftJis(const char* text, size_t length) {
    std::u16string symbols;
    symbols.reserve(length);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (i < length) {
        const unsigned char b = bytes[i];
        if (IsLeadByte(b)) {
            if (i + 1 >= length) {
                symbols.push_back(kNoSymbol);  // a lead byte without its second byte
                break;
            }
            symbols.push_back(FromDoubleByte(static_cast<uint16_t>(b << 8 | bytes[i + 1])));
            i += 2;
        } else if (b >= 0x20 && b <= 0x7E) {
            symbols.push_back(FromAscii(b));
            ++i;
        } else if (b >= 0xA1 && b <= 0xDD) {
            char16_t kana = kHalfWidthKana[b - 0xA1];
            ++i;
            if (i < length && (bytes[i] == 0xDE || bytes[i] == 0xDF)) {
                const char16_t voiced = Voiced(kana, bytes[i]);
                if (voiced != 0) {
                    kana = voiced;
                    ++i;
                }
            }
            symbols.push_back(kana);
        } else {
            symbols.push_back(kNoSymbol);  // control bytes, 0x80, 0xA0, lone voicing marks
            ++i;
        }
    }
    return symbols;
}

bool EncodeShiftJis(const std::u16string& symbols, std::string* out) {
    out->clear();
    out->reserve(symbols.size() * 2);
    for (char16_t s : symbols) {
        const uint16_t code = ToDoubleByte(s);
        if (code == 0) return false;
        out->push_back(static_cast<char>(code >> 8));
        out->push_back(static_cast<char>(code & 0xFF));
    }
    return true;
}

}  // namespace kvxphon
