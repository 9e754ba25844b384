#include "kvxwave/prosody/symbol_code.h"

namespace kvx::wave::prosody {
namespace {

constexpr uint16_t kEuc = 0x8080;

// Full-width JIS codes of the printable ASCII characters 0x20..0x7E.
constexpr uint16_t kAsciiJis[95] = {
    0x2121, 0x212A, 0x2149, 0x2174, 0x2170, 0x2173, 0x2175, 0x2147,  // sp ! " # $ % & '
    0x214A, 0x214B, 0x2176, 0x215C, 0x2124, 0x215D, 0x2125, 0x213F,  // ( ) * + , - . /
    0x2330, 0x2331, 0x2332, 0x2333, 0x2334, 0x2335, 0x2336, 0x2337,  // 0..7
    0x2338, 0x2339, 0x2127, 0x2128, 0x2163, 0x2161, 0x2164, 0x2129,  // 8 9 : ; < = > ?
    0x2177, 0x2341, 0x2342, 0x2343, 0x2344, 0x2345, 0x2346, 0x2347,  // @ A..G
    0x2348, 0x2349, 0x234A, 0x234B, 0x234C, 0x234D, 0x234E, 0x234F,  // H..O
    0x2350, 0x2351, 0x2352, 0x2353, 0x2354, 0x2355, 0x2356, 0x2357,  // P..W
    0x2358, 0x2359, 0x235A, 0x214E, 0x216F, 0x214F, 0x2130, 0x2132,  // X Y Z [ \ ] ^ _
    0x212E, 0x2361, 0x2362, 0x2363, 0x2364, 0x2365, 0x2366, 0x2367,  // ` a..g
    0x2368, 0x2369, 0x236A, 0x236B, 0x236C, 0x236D, 0x236E, 0x236F,  // h..o
    0x2370, 0x2371, 0x2372, 0x2373, 0x2374, 0x2375, 0x2376, 0x2377,  // p..w
    0x2378, 0x2379, 0x237A, 0x2150, 0x2143, 0x2151, 0x2131,          // x y z { | } ~
};

// Full-width JIS codes of the half-width katakana 0xA1..0xDD.
constexpr uint16_t kHalfKanaJis[61] = {
    0x2123, 0x2156, 0x2157, 0x2122, 0x2126, 0x2572, 0x2521, 0x2523,  // ｡ ｢ ｣ ､ ･ ｦ ｧ ｨ
    0x2525, 0x2527, 0x2529, 0x2563, 0x2565, 0x2567, 0x2543, 0x213C,  // ｩ ｪ ｫ ｬ ｭ ｮ ｯ ｰ
    0x2522, 0x2524, 0x2526, 0x2528, 0x252A, 0x252B, 0x252D, 0x252F,  // ｱ ｲ ｳ ｴ ｵ ｶ ｷ ｸ
    0x2531, 0x2533, 0x2535, 0x2537, 0x2539, 0x253B, 0x253D, 0x253F,  // ｹ ｺ ｻ ｼ ｽ ｾ ｿ ﾀ
    0x2541, 0x2544, 0x2546, 0x2548, 0x254A, 0x254B, 0x254C, 0x254D,  // ﾁ ﾂ ﾃ ﾄ ﾅ ﾆ ﾇ ﾈ
    0x254E, 0x254F, 0x2552, 0x2555, 0x2558, 0x255B, 0x255E, 0x255F,  // ﾉ ﾊ ﾋ ﾌ ﾍ ﾎ ﾏ ﾐ
    0x2560, 0x2561, 0x2562, 0x2564, 0x2566, 0x2568, 0x2569, 0x256A,  // ﾑ ﾒ ﾓ ﾔ ﾕ ﾖ ﾗ ﾘ
    0x256B, 0x256C, 0x256D, 0x256F, 0x2573,                          // ﾙ ﾚ ﾛ ﾜ ﾝ
};

constexpr uint8_t kVoicedMark = 0xDE;
constexpr uint8_t kSemiVoicedMark = 0xDF;

bool isLeadByte(uint8_t b) {
    return b == 0x7F || (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
bool isTrailByte(uint8_t b) {
    return b >= 0x40 && b <= 0xFC && b != 0x7F;
}

// The standard Shift_JIS to JIS X 0208 rule.
uint16_t shiftJisToJis(uint8_t lead, uint8_t trail) {
    unsigned row = lead >= 0xE0 ? lead - 0x40u : lead;
    row = (row - 0x81u) * 2u + 0x21u;
    unsigned cell = trail;
    if (cell >= 0x9F) {
        row += 1;
        cell -= 0x7E;
    } else {
        if (cell >= 0x80) cell -= 1;
        cell -= 0x1F;
    }
    return static_cast<uint16_t>(((row & 0xFF) << 8) | (cell & 0xFF));
}

// The voiced (mark ﾞ) or semi-voiced (mark ﾟ) form of a half-width kana, or 0 for none.
uint16_t combinedKana(uint8_t kana, uint8_t mark) {
    const uint16_t base = kHalfKanaJis[kana - 0xA1];
    if (mark == kVoicedMark) {
        if (kana == 0xB3) return 0x2574;  // ｳﾞ -> ヴ
        if ((kana >= 0xB6 && kana <= 0xC4) || (kana >= 0xCA && kana <= 0xCE)) return base + 1;
    } else if (kana >= 0xCA && kana <= 0xCE) {
        return base + 2;
    }
    return 0;
}

}  // namespace

DecodedSymbol decodeSymbol(const uint8_t* text, size_t remaining) {
    if (remaining == 0) return {};
    const uint8_t b = text[0];
    if (b >= 0x20 && b <= 0x7E) return {static_cast<uint16_t>(kAsciiJis[b - 0x20] + kEuc), 1, true};
    if (b >= 0xA1 && b <= 0xDD) {
        if (remaining >= 2 && (text[1] == kVoicedMark || text[1] == kSemiVoicedMark)) {
            const uint16_t combined = combinedKana(b, text[1]);
            if (combined != 0) return {static_cast<uint16_t>(combined + kEuc), 2, true};
        }
        return {static_cast<uint16_t>(kHalfKanaJis[b - 0xA1] + kEuc), 1, true};
    }
    if (isLeadByte(b) && remaining >= 2) {
        // A lead byte takes the next byte with it whatever that byte is, as kvxphon reads the
        // string: "\x82," is one unknown character, not an unknown byte and a comma.
        if (isTrailByte(text[1])) {
            return {static_cast<uint16_t>(shiftJisToJis(b, text[1]) + kEuc), 2, true};
        }
        return {kNoSymbol, 2, false};
    }
    return {kNoSymbol, 1, false};
}

}  // namespace kvx::wave::prosody
