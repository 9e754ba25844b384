/*
 * Cuts encoded text into reading units symbol by symbol, stepping through multi-byte symbols with
 * decodeSymbol. readUnit gathers symbols up to and including a unit-ending mark, along with any
 * "＄Ｗ"/"＄Ｓ" pairs that follow it. In synthesis mode it instead cuts before a "＃" fixed-sound
 * number. When no end mark was read, it appends a comma. readUnitCommands parses a leading run of
 * letter-digit commands from a unit's symbols. scanSentences runs readUnit in prescan mode over
 * the whole text and records, for each non-empty unit, whether it ends a sentence and its pause
 * count. findUnitEnd finds only the byte offset just past the first end mark.
 */
#include "kvxwave/prosody/reading_unit.h"

#include "kvxwave/prosody/symbol_code.h"

namespace kvx::wave::prosody {
namespace {

// *letter is written only on a match and is left as it was otherwise.
bool isCommandLetter(uint16_t s, char* letter) {
    for (char c : {'F', 'I', 'L', 'M', 'P', 'S', 'T', 'V'}) {
        if (s == sym::letter(c)) {
            *letter = c;
            return true;
        }
    }
    return false;
}

// Digits of a fixed-sound number after "＃" at text[0..remaining): their count (stopping at
// three) and bytes; value holds the number when the count is 1 or 2.
struct DigitRun {
    int count = 0;
    uint32_t bytes = 0;
    int value = 0;
};

// The scan ends at the first undecodable or non-digit symbol, and count keeps rising past three.
// "＃０７" gives count 2 and value 7. "＃１２３" gives count 3, value 12, and bytes covering all three
// digits, which readUnit then steps over.
DigitRun readDigits(const uint8_t* text, size_t remaining) {
    DigitRun run;
    for (;;) {
        const DecodedSymbol d = decodeSymbol(text + run.bytes, remaining - run.bytes);
        if (!d.valid || !isFullWidthDigit(d.symbol)) return run;
        run.count += 1;
        run.bytes += d.bytes;
        // Only one or two digits make a number; longer runs are stepped over whole.
        if (run.count <= 2) run.value = run.value * 10 + (d.symbol - sym::kDigitZero);
    }
}

// "＄Ｗ" or "＄Ｓ" at the text: its byte count, or 0.
uint32_t markPairAt(const uint8_t* text, size_t remaining) {
    // Both symbols must decode, so a "＄" at the very end of the text never forms a pair.
    const DecodedSymbol dollar = decodeSymbol(text, remaining);
    if (!dollar.valid || dollar.symbol != sym::kDollar) return 0;
    const DecodedSymbol kind = decodeSymbol(text + dollar.bytes, remaining - dollar.bytes);
    if (!kind.valid || (kind.symbol != sym::letter('W') && kind.symbol != sym::letter('S'))) {
        return 0;
    }
    return dollar.bytes + kind.bytes;
}

}  // namespace

// Seven punctuation symbols end a unit; scanSentences treats only 。．？ among them as sentence ends.
bool isUnitEnd(uint16_t s) {
    return s == sym::kTouten || s == sym::kKuten || s == sym::kComma || s == sym::kPeriod ||
           s == sym::kNakaguro || s == sym::kColon || s == sym::kQuestion;
}

// Resetting *unit first keeps symbols from an earlier call from carrying over, since the same unit
// object is reused in scanSentences.
bool readUnit(const uint8_t* text, size_t remaining, CutMode mode, ReadingUnit* unit) {
    *unit = ReadingUnit();
    size_t pos = 0;
    while (pos < remaining && unit->symbols.size() < kMaxUnitSymbols) {
        const DecodedSymbol d = decodeSymbol(text + pos, remaining - pos);
        if (!d.valid) {
            // An undecodable symbol with two or more bytes left is kept as a kNoSymbol placeholder
            // so symbol positions stay aligned.
            if (remaining - pos < 2) {
                pos = remaining;  // a lone trailing byte ends the string
                break;
            }
            unit->symbols.push_back(kNoSymbol);
            pos += d.bytes;
            continue;
        }
        // A "＃" must open its own unit. Breaking here leaves pos before it, so the next call
        // starts at "＃". In prescan mode "＃" is an ordinary symbol.
        if (mode == CutMode::kSynthesis && d.symbol == sym::kSharp) {
            if (!unit->symbols.empty()) {  // the fixed sound starts the next unit
                unit->cutByFixedSound = true;
                break;
            }
            const DigitRun digits = readDigits(text + pos + d.bytes, remaining - pos - d.bytes);
            // The unit is "＃" plus its digits. It returns early, so bytes is set here, and it gets
            // no appended comma or endFromText.
            if (digits.count == 1 || digits.count == 2) {
                unit->symbols.push_back(sym::kSharp);
                const uint8_t* digit = text + pos + d.bytes;
                for (int i = 0; i < digits.count; ++i) {
                    const DecodedSymbol ds =
                        decodeSymbol(digit, remaining - static_cast<size_t>(digit - text));
                    unit->symbols.push_back(ds.symbol);
                    digit += ds.bytes;
                }
                unit->bytes = static_cast<uint32_t>(pos + d.bytes + digits.bytes);
                unit->fixedSound = digits.value;
                return true;
            }
            // A "＃" with no digits or with three or more is dropped together with its digits, and
            // reading continues in the same unit.
            pos += d.bytes + digits.bytes;  // no usable number: step over it
            continue;
        }
        unit->symbols.push_back(d.symbol);
        pos += d.bytes;
        if (isUnitEnd(d.symbol)) {
            unit->endFromText = true;
            // Consecutive "＄Ｗ"/"＄Ｓ" pairs after the end mark belong to this unit, so the next unit
            // never starts with one.
            while (uint32_t pair = markPairAt(text + pos, remaining - pos)) {
                const DecodedSymbol dollar = decodeSymbol(text + pos, remaining - pos);
                const DecodedSymbol kind =
                    decodeSymbol(text + pos + dollar.bytes, remaining - pos - dollar.bytes);
                unit->symbols.push_back(dollar.symbol);
                unit->symbols.push_back(kind.symbol);
                pos += pair;
            }
            break;
        }
    }
    unit->bytes = static_cast<uint32_t>(pos);
    // Nothing consumed, which happens with empty input, means no unit. A unit can still come back
    // true with no symbols, for example "＃１２３" alone.
    if (pos == 0) return false;
    // The comma stands in for the missing end mark when the unit was cut by a fixed sound, hit
    // kMaxUnitSymbols or ran to the end of the text.
    if (!unit->endFromText && !unit->symbols.empty()) unit->symbols.push_back(sym::kComma);
    return true;
}

// The command prefix must open with a letter-digit pair or nothing is parsed and 0 is returned.
// After that, every letter-digit pair before the first space or end mark becomes a command, and
// other symbols are stepped over. Trailing spaces are then skipped. Example: Ｆ３Ｓ５ followed by a
// space gives F3 and S5 and returns 5. Only one digit is read per command.
size_t readUnitCommands(const std::vector<uint16_t>& symbols, std::vector<UnitCommand>* commands) {
    commands->clear();
    char letter = 0;
    if (symbols.size() < 2 || !isCommandLetter(symbols[0], &letter) ||
        !isFullWidthDigit(symbols[1])) {
        return 0;
    }
    size_t i = 0;
    while (i < symbols.size() && symbols[i] != sym::kSpace && !isUnitEnd(symbols[i])) {
        if (isCommandLetter(symbols[i], &letter) && i + 1 < symbols.size() &&
            isFullWidthDigit(symbols[i + 1])) {
            commands->push_back({letter, symbols[i + 1] - sym::kDigitZero});
            i += 2;
        } else {
            i += 1;
        }
    }
    while (i < symbols.size() && symbols[i] == sym::kSpace) ++i;
    return i;
}

// Prescan mode keeps "＃" from cutting units. A unit cut without an end mark gets the appended
// comma, so it counts as not ending a sentence.
std::vector<SentenceEntry> scanSentences(const uint8_t* text, size_t length) {
    std::vector<SentenceEntry> entries;
    ReadingUnit unit;
    size_t pos = 0;
    while (pos < length && readUnit(text + pos, length - pos, CutMode::kPrescan, &unit)) {
        pos += unit.bytes;
        if (unit.symbols.empty()) continue;
        SentenceEntry entry;
        for (uint16_t s : unit.symbols) {
            if (isUnitEnd(s)) {
                entry.sentenceEnd = s == sym::kKuten || s == sym::kPeriod || s == sym::kQuestion;
                break;
            }
            // Spaces and slashes are counted only up to the first end mark; symbols after it, such
            // as mark pairs, are not counted.
            if (s == sym::kSpace || s == sym::kSlash) entry.pauses += 1;
        }
        entries.push_back(entry);
    }
    return entries;
}

// The return is 0 when no end mark is found, or when the scan meets a lone undecodable trailing
// byte. Other undecodable symbols are stepped over.
size_t findUnitEnd(const uint8_t* text, size_t length) {
    size_t pos = 0;
    while (pos < length) {
        const DecodedSymbol d = decodeSymbol(text + pos, length - pos);
        if (!d.valid) {
            if (length - pos < 2) return 0;
            pos += d.bytes;
            continue;
        }
        pos += d.bytes;
        if (isUnitEnd(d.symbol)) return pos;
    }
    return 0;
}

}  // namespace kvx::wave::prosody
