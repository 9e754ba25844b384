#include "kvxwave/api/phoneme_durations.h"

#include <cstring>

#include "kvxwave/prosody/element.h"
#include "kvxwave/prosody/mora_table.h"
#include "kvxwave/prosody/symbol_code.h"

namespace kvx::wave::api {
namespace {

using prosody::sym::letter;

struct Character {
    uint16_t symbol;
    bool doubleByte;
};

// Small kana standing alone are read as their full forms.
uint16_t fullForm(uint16_t s) {
    constexpr uint16_t kEuc = 0x8080;
    switch (s - kEuc) {
        case 0x2521:
        case 0x2523:
        case 0x2525:
        case 0x2527:
        case 0x2529:  // ァ ィ ゥ ェ ォ
        case 0x2563:
        case 0x2565:
        case 0x2567:  // ャ ュ ョ
            return static_cast<uint16_t>(s + 1);
        case 0x2575:
            return 0x252B + kEuc;  // ヵ -> カ
        case 0x2576:
            return 0x2531 + kEuc;  // ヶ -> ケ
        case 0x256E:
            return 0x256F + kEuc;  // ヮ -> ワ
        default:
            return s;
    }
}

bool isDoubledConsonant(uint16_t s) {
    for (char c : "KSTCHFGZJBPD") {
        if (c != '\0' && s == letter(c)) return true;
    }
    return false;
}

bool skipped(const char* label) {
    static const char* const kSkipped[] = {"PAD", "AT0", "AT1", "WT0", "WT1", "ST0", "ST1",
                                           "PH0", "PH1", "BP0", "BP1", "BP2", "BP3"};
    for (const char* s : kSkipped) {
        if (std::strcmp(label, s) == 0) return true;
    }
    return false;
}

bool labelFits(const char* have, const char* want, bool vowel) {
    if (std::strcmp(have, want) == 0) return true;
    if (!vowel) return false;
    if (std::strcmp(have, "-") == 0) return true;
    return (std::strcmp(want, "I") == 0 && std::strcmp(have, "i") == 0) ||
           (std::strcmp(want, "U") == 0 && std::strcmp(have, "u") == 0);
}

}  // namespace

bool phonemeDurations(const char* jeita, const std::vector<const char*>& labels,
                      const std::vector<uint32_t>& ms, std::vector<uint32_t>* out) {
    out->clear();
    std::vector<Character> text;
    const auto* p = reinterpret_cast<const uint8_t*>(jeita);
    const size_t length = std::strlen(jeita);
    for (size_t pos = 0; pos < length;) {
        const prosody::DecodedSymbol d = prosody::decodeSymbol(p + pos, length - pos);
        text.push_back({d.symbol, d.bytes == 2});
        pos += d.bytes == 0 ? 1 : d.bytes;
    }
    size_t next = 0;  // next label to take
    // Takes the next label that is not a record or an empty consonant part; false on mismatch.
    auto take = [&](const char* want, bool vowel, uint32_t* sum) {
        while (next < labels.size() && (labels[next] == nullptr || skipped(labels[next]))) ++next;
        if (next >= labels.size() || !labelFits(labels[next], want, vowel)) return false;
        *sum += ms[next];
        ++next;
        return true;
    };
    auto emit = [&](const Character& c, uint32_t value) {
        if (c.doubleByte) out->push_back(value);
    };

    const uint16_t kLong = 0xA1BC, kMinus = 0xA1DD, kSmallTsu = 0xA5C3, kQ = letter('Q');
    size_t i = 0;
    // Lengthenings and closures at the very start sound as nothing.
    while (i < text.size() && (text[i].symbol == kLong || text[i].symbol == kMinus ||
                               text[i].symbol == kQ || text[i].symbol == kSmallTsu)) {
        emit(text[i++], 0);
    }
    std::vector<uint16_t> window;
    while (i < text.size()) {
        if (isDoubledConsonant(text[i].symbol) && i + 1 < text.size() &&
            text[i + 1].symbol == text[i].symbol) {
            // A doubled romaji consonant is a geminate before the consonant.
            uint32_t sum = 0;
            if (!take("q", true, &sum)) {
                out->clear();
                return false;
            }
            emit(text[i++], sum);
            continue;
        }
        window.clear();
        for (size_t k = i; k < text.size() && window.size() < prosody::kMaxSpellingSymbols; ++k) {
            window.push_back(k == i ? fullForm(text[k].symbol) : text[k].symbol);
        }
        const prosody::MoraMatch m = prosody::matchMora(window.data(), window.size());
        if (m.symbols == 0) {
            emit(text[i++], 0);  // a mark, or nothing the reader pronounces
            continue;
        }
        uint32_t sum = 0;
        const bool consonantOk = m.consonant == prosody::cons::kPad ||
                                 take(prosody::elementLabel(m.consonant), false, &sum);
        if (!consonantOk || !take(prosody::elementLabel(m.vowel), true, &sum)) {
            out->clear();
            return false;
        }
        emit(text[i], sum);
        for (size_t k = 1; k < m.symbols; ++k) emit(text[i + k], 0);
        i += m.symbols;
    }
    return true;
}

}  // namespace kvx::wave::api
