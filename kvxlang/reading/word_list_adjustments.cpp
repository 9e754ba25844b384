#include "kvxlang/reading/word_list_adjustments.h"

#include <cstring>

#include "kvxlang/analysis/lattice_types.h"
#include "kvxlang/dict/word_record.h"
#include "kvxlang/kvxlang.h"
#include "kvxlang/reading/phonetic_marks.h"
#include "kvxlang/reading/word_list_codes.h"

namespace kvxlang {
namespace {

constexpr uint16_t kCharHonorificO = 0x82A8;   // お
constexpr uint16_t kCharHonorificGo = 0x8CE4;  // 御
constexpr uint16_t kCharKatakanaO = 0x8349;    // オ
constexpr uint16_t kCharLongVowel = 0x815B;    // ー
constexpr uint16_t kPosJoinedPrefix = 2;       // the code a joined honorific word gets
constexpr uint16_t kPosJoinedStem = 1;         // the code a joined stem pair gets
constexpr uint32_t kNodeFlagJoinedStem = 0x2;  // node flag of a joined stem pair
constexpr uint8_t kLightAttributeBit = 0x2;    // bit of the five-byte attribute's third byte
constexpr size_t kMaxStemPairSurface = 127;    // characters
constexpr size_t kMaxStemPairReading = 16;     // characters
constexpr size_t kMaxRecordCharacters = 255;   // what a record's length byte holds

uint16_t codeOf(const WordNode* w) {
    return w != nullptr ? w->partOfSpeech() : 0;
}

bool isPrefixWord(const WordNode* w) {
    return w != nullptr && isPrefixCode(codeOf(w)) &&
           (isSingleCharacter(*w, kCharHonorificO) || isSingleCharacter(*w, kCharHonorificGo));
}

bool isLight(const WordNode* w) {
    if (w == nullptr || w->entry == nullptr) return false;
    const uint16_t pos = w->partOfSpeech();
    return pos == 99 || pos == 100 || (w->entry->attribute5[2] & kLightAttributeBit) != 0;
}

bool hasStemCode(const WordNode* w) {
    return w != nullptr && isStemCode(codeOf(w));
}

bool hasFormCode(const WordNode* w) {
    return w != nullptr && isFormCode(codeOf(w));
}

// A copy of a record in the pool, to change without touching the dictionary's or the path's.
WordRecord* copyRecord(const WordRecord& r, NodePool& pool) {
    WordRecord* copy = pool.make<WordRecord>();
    if (copy != nullptr) *copy = r;
    return copy;
}

// A one-character symbol record as the lattice makes its own.
const WordRecord* makeSymbolRecord(uint16_t pos, uint16_t character, NodePool& pool) {
    WordRecord* r = pool.make<WordRecord>();
    char* surface = pool.makeArray<char>(2);
    if (r == nullptr || surface == nullptr) return nullptr;
    surface[0] = static_cast<char>(character >> 8);
    surface[1] = static_cast<char>(character & 0xFF);
    r->partOfSpeech = pos;
    r->surfaceLength = 1;
    r->surface = surface;
    r->recordKind = kRecordSystem;
    return r;
}

size_t surfaceChars(const WordNode& w) {
    return w.entry != nullptr && w.entry->surface != nullptr ? w.entry->surfaceLength : 0;
}
size_t readingChars(const WordNode& w) {
    return w.entry != nullptr && w.entry->reading != nullptr ? recordReadingLength(*w.entry) : 0;
}

// The words [from, to) as one record: surfaces and readings concatenated. Null when the pool
// runs out; *tooLong when the result does not fit a record.
WordRecord* concatenate(const WordNode* from, const WordNode* to, NodePool& pool, bool* tooLong) {
    size_t surface = 0, reading = 0;
    for (const WordNode* w = from; w != to; w = w->next) {
        surface += surfaceChars(*w);
        reading += readingChars(*w);
    }
    *tooLong = surface > kMaxRecordCharacters || reading > kMaxRecordCharacters;
    if (*tooLong) return nullptr;
    WordRecord* r = pool.make<WordRecord>();
    char* s = pool.makeArray<char>(2 * surface + 2);
    char* t = pool.makeArray<char>(2 * reading + 2);
    if (r == nullptr || s == nullptr || t == nullptr) return nullptr;
    size_t si = 0, ti = 0;
    for (const WordNode* w = from; w != to; w = w->next) {
        const size_t sc = surfaceChars(*w), tc = readingChars(*w);
        if (sc > 0) std::memcpy(s + 2 * si, w->entry->surface, 2 * sc);
        if (tc > 0) std::memcpy(t + 2 * ti, w->entry->reading, 2 * tc);
        si += sc;
        ti += tc;
    }
    r->surfaceLength = static_cast<uint8_t>(surface);
    r->surface = s;
    r->readingLength = static_cast<uint8_t>(reading);
    r->reading = t;
    return r;
}

// Unlinks the words after `keep` up to, not including, `to`.
void unlinkAfter(UnitContext& unit, WordNode* keep, WordNode* to) {
    keep->next = to;
    if (to != nullptr) {
        to->prev = keep;
    } else {
        unit.lastNode = keep;
    }
}

// Joins the words from q up to, not including, r into q as an honorific word.
int32_t joinPrefix(UnitContext& unit, WordNode* q, WordNode* r, NodePool& pool) {
    if (q->next == r) return 0;
    bool tooLong = false;
    WordRecord* joined = concatenate(q, r, pool, &tooLong);
    if (tooLong) return 0;
    if (joined == nullptr) return LNG2RET_NOMEM;
    joined->partOfSpeech = kPosJoinedPrefix;
    joined->accent = 0;
    joined->recordKind = kRecordJoined;
    if (isSingleCharacter(*q, kCharHonorificGo) && joined->readingLength > 0) {
        char* reading = const_cast<char*>(joined->reading);
        reading[0] = static_cast<char>(kCharKatakanaO >> 8);
        reading[1] = static_cast<char>(kCharKatakanaO & 0xFF);
    }
    q->entry = joined;
    q->marks |= kMarkJoined;
    unlinkAfter(unit, q, r);
    return 0;
}

// Morae of a reading: its characters, less the small kana when it has two or more.
int moraCount(const char* reading, size_t chars) {
    int count = static_cast<int>(chars);
    if (chars < 2) return count;
    for (size_t i = 0; i < chars; ++i) {
        if (isSmallKana(characterAt(reading, i))) --count;
    }
    return count;
}

int32_t joinStemPair(UnitContext& unit, WordNode* q, WordNode* s, NodePool& pool) {
    if (surfaceChars(*q) == 0 || surfaceChars(*s) == 0 || readingChars(*q) == 0 ||
        readingChars(*s) == 0)
        return 0;
    if (surfaceChars(*q) + surfaceChars(*s) > kMaxStemPairSurface ||
        readingChars(*q) + readingChars(*s) > kMaxStemPairReading)
        return 0;
    bool tooLong = false;
    WordRecord* joined = concatenate(q, s->next, pool, &tooLong);
    if (joined == nullptr) return tooLong ? 0 : LNG2RET_NOMEM;
    const int morae = moraCount(joined->reading, joined->readingLength);
    const bool accented = static_cast<int8_t>(q->entry->accent) > 0;
    const int accent = morae < 4 && accented ? morae : 0;
    joined->partOfSpeech = kPosJoinedStem;
    joined->recordKind = kRecordJoined;
    joined->accent = static_cast<uint8_t>(accent);
    q->entry = joined;
    q->wordAccent = static_cast<int8_t>(accent);
    q->flags |= kNodeFlagJoinedStem;
    unlinkAfter(unit, q, s->next);
    return 0;
}

// Where the walk over one honorific prefix stands.
enum class PrefixStep { kAfterPrefix, kLightWords, kAfterStem, kDone };

}  // namespace

uint16_t firstSurfaceCharacter(const WordNode& w) {
    return surfaceChars(w) > 0 ? characterAt(w.entry->surface, 0) : 0;
}

uint16_t lastSurfaceCharacter(const WordNode& w) {
    const size_t n = surfaceChars(w);
    return n > 0 ? characterAt(w.entry->surface, n - 1) : 0;
}

bool isSingleCharacter(const WordNode& w, uint16_t c) {
    return surfaceChars(w) == 1 && characterAt(w.entry->surface, 0) == c;
}

bool isAllKatakana(const WordNode& w) {
    const size_t n = surfaceChars(w);
    if (n == 0) return false;
    for (size_t i = 0; i < n; ++i) {
        const uint16_t c = characterAt(w.entry->surface, i);
        if (!isKatakanaCharacter(c) && c != kCharLongVowel) return false;
    }
    return true;
}

bool isAllLetters(const WordNode& w) {
    const size_t n = surfaceChars(w);
    if (n == 0) return false;
    for (size_t i = 0; i < n; ++i) {
        if (!isLetterCharacter(characterAt(w.entry->surface, i))) return false;
    }
    return true;
}

int32_t adjustSymbolWords(UnitContext& unit, NodePool& pool) {
    for (WordNode* w = unit.firstNode; w != nullptr; w = w->next) {
        if (w->entry == nullptr) continue;
        const uint16_t pos = w->partOfSpeech();
        // A "・" between two hiragana words is a pause between words, as a comma.
        if (pos == kPosSpace && isSingleCharacter(*w, kCharMiddleDot) && w->prev != nullptr &&
            w->next != nullptr && isHiraganaCharacter(lastSurfaceCharacter(*w->prev)) &&
            isHiraganaCharacter(firstSurfaceCharacter(*w->next))) {
            WordRecord* r = copyRecord(*w->entry, pool);
            if (r == nullptr) return LNG2RET_NOMEM;
            r->partOfSpeech = kPosComma;
            w->entry = r;
            continue;
        }
        // A "．" or "・" read as a plain character is a decimal point only between numerals;
        // anywhere else it ends a sentence or separates words.
        if (pos == 16 &&
            (isSingleCharacter(*w, kCharPeriod) || isSingleCharacter(*w, kCharMiddleDot))) {
            if (isNumeralCode(codeOf(w->prev)) && isNumeralCode(codeOf(w->next))) continue;
            const bool period = isSingleCharacter(*w, kCharPeriod);
            const WordRecord* r = makeSymbolRecord(period ? kPosSentenceEnd : kPosComma,
                                                   period ? kCharPeriod : kCharMiddleDot, pool);
            if (r == nullptr) return LNG2RET_NOMEM;
            w->entry = r;
        }
    }
    return 0;
}

int32_t joinHonorificPrefixes(UnitContext& unit, NodePool& pool) {
    auto after = [](WordNode* w) { return w != nullptr ? w->next : nullptr; };
    WordNode* w = unit.firstNode;
    while (w != nullptr) {
        if (!isPrefixWord(w)) {
            w = w->next;
            continue;
        }
        WordNode* q = w;
        WordNode* r = nullptr;
        WordNode* resume = nullptr;
        PrefixStep step = PrefixStep::kAfterPrefix;
        // Joins q up to r, then goes on at r when it is another prefix, else after it.
        auto joinAndGoOn = [&]() -> int32_t {
            const int32_t code = joinPrefix(unit, q, r, pool);
            if (isPrefixWord(r)) {
                q = r;
                step = PrefixStep::kAfterPrefix;
            } else {
                resume = after(r);
                step = PrefixStep::kDone;
            }
            return code;
        };
        // Each step moves r forward, so the walk ends.
        while (step != PrefixStep::kDone) {
            int32_t code = 0;
            switch (step) {
                case PrefixStep::kAfterPrefix:
                    r = q->next;
                    if (hasStemCode(r)) {
                        step = PrefixStep::kAfterStem;
                    } else if (isLight(r)) {
                        step = PrefixStep::kLightWords;
                    } else {
                        resume = after(r);
                        step = PrefixStep::kDone;
                    }
                    break;
                case PrefixStep::kLightWords:
                    while (isLight(r)) r = r->next;
                    if (!hasStemCode(r)) {
                        code = joinAndGoOn();
                    } else {
                        if (!hasStemCode(r->next)) code = joinPrefix(unit, q, r, pool);
                        step = PrefixStep::kAfterStem;
                    }
                    break;
                case PrefixStep::kAfterStem:
                    r = r->next;
                    if (!hasFormCode(r)) {
                        resume = after(r);
                        step = PrefixStep::kDone;
                        break;
                    }
                    r = r->next;
                    if (isLight(r)) {
                        step = PrefixStep::kLightWords;
                    } else if (!hasStemCode(r)) {
                        code = joinAndGoOn();
                    } else if (!hasStemCode(r->next)) {
                        code = joinPrefix(unit, q, r, pool);
                    }
                    break;
                case PrefixStep::kDone:
                    break;
            }
            if (code != 0) return code;
        }
        w = resume;
    }
    return 0;
}

int32_t joinStemPairs(UnitContext& unit, NodePool& pool) {
    for (WordNode* r = unit.firstNode; r != nullptr; r = r->next) {
        WordNode* s = r->prev;
        WordNode* q = s != nullptr ? s->prev : nullptr;
        if (q == nullptr || q->entry == nullptr || s->entry == nullptr) continue;
        const uint16_t pos = r->partOfSpeech();
        if (!isStemPairEnding(pos) || !hasFormCode(s) || !hasStemCode(q)) continue;
        if (pos >= 279 && pos <= 298 && r->next != nullptr) {
            const uint16_t after = r->next->partOfSpeech();
            if (after >= 107 && after <= 115) continue;
        }
        const int32_t code = joinStemPair(unit, q, s, pool);
        if (code != 0) return code;
    }
    return 0;
}

int32_t insertTagSpanCommas(UnitContext& unit, NodePool& pool) {
    const WordRecord* comma = nullptr;
    auto makeComma = [&]() -> WordNode* {
        if (comma == nullptr) {
            // The comma word has no characters of its own: it stands between the span and its
            // neighbours but covers nothing of the text.
            WordRecord* r = pool.make<WordRecord>();
            if (r == nullptr) return nullptr;
            r->partOfSpeech = kPosComma;
            r->recordKind = kRecordSystem;
            comma = r;
        }
        WordNode* n = pool.make<WordNode>();
        if (n != nullptr) n->entry = comma;
        return n;
    };
    for (WordNode* w = unit.firstNode; w != nullptr; w = w->next) {
        if ((w->flags & (kFlagDigitByDigit | kFlagAsNumber)) == 0) continue;
        if (w->marks & kMarkFixedFirst) {
            WordNode* c = makeComma();
            if (c == nullptr) return LNG2RET_NOMEM;
            c->prev = w->prev;
            c->next = w;
            if (w->prev != nullptr) {
                w->prev->next = c;
            } else {
                unit.firstNode = c;
            }
            w->prev = c;
        }
        if (w->marks & kMarkFixedLast) {
            WordNode* c = makeComma();
            if (c == nullptr) return LNG2RET_NOMEM;
            c->prev = w;
            c->next = w->next;
            if (w->next != nullptr) {
                w->next->prev = c;
            } else {
                unit.lastNode = c;
            }
            w->next = c;
            w = c;
        }
    }
    return 0;
}

int32_t adjustWordList(UnitContext& unit, NodePool& pool) {
    int32_t code = adjustSymbolWords(unit, pool);
    if (code == 0) code = joinHonorificPrefixes(unit, pool);
    if (code == 0) code = joinStemPairs(unit, pool);
    if (code == 0) code = insertTagSpanCommas(unit, pool);
    return code;
}

}  // namespace kvxlang
