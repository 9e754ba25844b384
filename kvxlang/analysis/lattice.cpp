/*
 * Builds the word lattice of one unit over its chain of positions and reads off the
 * highest-scoring path of words. analyse runs the steps in a fixed order that each one relies on.
 * prepare adds the start and end words. collectCandidates attaches system, fixed-expression,
 * lexicon, user and tag words to each position and records unknown characters. applySymbolReadings
 * moves a user's reading onto the system symbol words. fillGaps adds filler words and sets
 * isolated space positions aside in side_. forwardPass picks each node's best predecessor, and
 * readBack links the path through pathNext, restores the set-aside spaces and splits fixed
 * expressions into their words. Nodes and copied records are all made in the pool.
 */
#include "kvxlang/analysis/lattice.h"

#include <cstring>
#include <limits>

#include "kvxlang/kvxlang.h"
#include "platform/engine_text.h"

namespace kvxlang {
namespace {

constexpr uint16_t kSpace = 0x8140;      // 　
constexpr uint16_t kComma = 0x8143;      // ，
constexpr uint16_t kMiddleDot = 0x8145;  // ・
constexpr uint16_t kWaveDash = 0x8160;   // ～
constexpr uint16_t kHiraganaN = 0x82F1;  // ん
// Only characters in this range are looked up in the system dictionary; any other character
// becomes an unknown character.
constexpr uint16_t kFirstLookedUp = 0x8140;
constexpr uint16_t kLastLookedUp = 0xEF94;
constexpr uint16_t kPosStartWord = kPosComma;      // 531
constexpr uint16_t kPosEndWord = kPosSymbolKind3;  // 530
constexpr uint16_t kPosFiller = kPosComma;
constexpr uint16_t kPosUserSymbol = kPosOtherSymbol;  // 532, a user word of class 16
constexpr uint16_t kPosN = 251;                       // a lone "ん" of a fixed expression
// A word starting at a position may span at most this many characters.
constexpr size_t kMaxLookupChars = 254;
constexpr uint16_t kPosCounter = 15;
constexpr uint16_t kDollarSign = 0x8190;                 // ＄
const char kEuroReading[] = "\x83\x86\x81\x5B\x83\x8D";  // ユーロ

// 一 二 三 四 五 六 七 八 九
constexpr uint16_t kKanjiDigits[] = {0x88EA, 0x93F1, 0x8E4F, 0x8E6C, 0x8CDC,
                                     0x985A, 0x8EB5, 0x94AA, 0x8BE3};

// Full-width digits, 0x815A and the kanji numerals count as digits for the thousands-comma test in
// prepare.
bool isDigit(uint16_t c) {
    if ((c >= 0x824F && c <= 0x8258) || c == 0x815A) return true;
    for (uint16_t d : kKanjiDigits) {
        if (c == d) return true;
    }
    return false;
}

// Returns the first character as a big-endian two-byte code, or 0 when the record has no surface.
uint16_t firstChar(const WordRecord& r) {
    if (r.surface == nullptr || r.surfaceLength == 0) return 0;
    const auto* p = reinterpret_cast<const uint8_t*>(r.surface);
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

// Saturates the 64-bit sum from forwardPass, so an extreme score sticks at the int32 limit instead
// of wrapping.
int32_t clampScore(int64_t v) {
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

bool isCharacterPosition(const Position* p) {
    return (p->flags & kPosFlagsSingleTag) == 0;
}

// p keeps its own prev and next pointers, which readBack uses to put a set-aside position back.
void unlinkPosition(Position* p) {
    p->prev->next = p->next;
    p->next->prev = p->prev;
}

// Walks one singly linked list to find node, and also pulls last back when node was the tail. When
// node is not in the list, the list is left unchanged.
void removeFromList(LatticeNode*& first, LatticeNode*& last, LatticeNode* node, bool starting) {
    LatticeNode* before = nullptr;
    for (LatticeNode* n = first; n != nullptr; n = starting ? n->nextStarting : n->nextEnding) {
        if (n == node) {
            LatticeNode* after = starting ? n->nextStarting : n->nextEnding;
            if (before == nullptr) {
                first = after;
            } else if (starting) {
                before->nextStarting = after;
            } else {
                before->nextEnding = after;
            }
            if (last == node) last = before;
            return;
        }
        before = n;
    }
}

void removeNode(LatticeNode* node) {
    removeFromList(node->start->firstStarting, node->start->lastStarting, node, true);
    removeFromList(node->end->firstEnding, node->end->lastEnding, node, false);
    // The count never drops below 0.
    if (node->start->startingCount > 0) --node->start->startingCount;
}

// The positions of the chain between the start and end positions, with their characters, and
// for each the number of characters a word beginning there may span.
struct ChainText {
    Position** positions = nullptr;
    uint16_t* text = nullptr;
    char* bytes = nullptr;  // the text as Shift_JIS, NUL-terminated
    uint16_t* span = nullptr;
    size_t count = 0;
};

bool buildChainText(const PositionChain& chain, NodePool& pool, ChainText* out) {
    size_t n = 0;
    for (Position* p = chain.start->next; p != chain.end; p = p->next) ++n;
    *out = ChainText{};
    if (n == 0) return true;
    out->positions = pool.makeArray<Position*>(n);
    out->text = pool.makeArray<uint16_t>(n);
    out->span = pool.makeArray<uint16_t>(n);
    out->bytes = pool.makeArray<char>(2 * n + 1);
    if (!out->positions || !out->text || !out->span || !out->bytes) return false;
    size_t i = 0;
    for (Position* p = chain.start->next; p != chain.end; p = p->next, ++i) {
        out->positions[i] = p;
        out->text[i] = p->character;
        out->bytes[2 * i] = static_cast<char>(p->character >> 8);
        out->bytes[2 * i + 1] = static_cast<char>(p->character & 0xFF);
    }
    out->count = n;
    // A word never crosses a tag position nor the edge of a digit tag's text.
    for (size_t k = n; k-- > 0;) {
        const Position* p = out->positions[k];
        if (!isCharacterPosition(p) || p->character == 0) {
            out->span[k] = 0;
            continue;
        }
        const bool joins =
            k + 1 < n && out->span[k + 1] > 0 &&
            (out->positions[k + 1]->flags & kPosFlagsDigitTag) == (p->flags & kPosFlagsDigitTag);
        const size_t s = joins ? out->span[k + 1] + 1u : 1u;
        out->span[k] = static_cast<uint16_t>(s > kMaxLookupChars ? kMaxLookupChars : s);
    }
    return true;
}

// Passed between a lookup and its sink. It holds where words start, how far they may reach, a kind
// to force on them, the error of the first failed addCandidate for the caller to check, and the
// number of words added.
struct SinkContext {
    Lattice* lattice;
    Position* start;
    size_t span;   // characters a word may cover from here
    uint8_t kind;  // record kind forced on the words (0 keeps theirs)
    int32_t code;
    size_t added;
};

// The euro sign reaches the analysis as a code of the user-defined area (the text conversion
// gives it one, platform/engine_text.h) that the dictionary's index cannot hold. It is the
// dollar sign's counter word with its own surface and the reading ユーロ, so that it is read
// after its number as the other currency signs are.
bool addEuroFromDollar(void* context, const WordRecord& record) {
    // Only the dollar sign's one-character counter words that are not literal records become euro
    // words; every other record is passed over with true. addCandidate copies the local surface
    // into the pool.
    auto* c = static_cast<SinkContext*>(context);
    if (record.surfaceLength != 1 || record.partOfSpeech != kPosCounter ||
        record.recordKind == kRecordLiteral)
        return true;
    const char surface[2] = {static_cast<char>(platform::kEuroSignShiftJis >> 8),
                             static_cast<char>(platform::kEuroSignShiftJis & 0xFF)};
    WordRecord r = record;
    r.surface = surface;
    r.reading = kEuroReading;
    // Six bytes of reading make three characters.
    r.readingLength = static_cast<uint8_t>((sizeof kEuroReading - 1) / 2);
    int32_t code = 0;
    if (c->lattice->addCandidate(r, c->start, 1, &code) == nullptr) {
        c->code = code;
        return false;
    }
    ++c->added;
    return true;
}

bool addFromSink(void* context, const WordRecord& record) {
    auto* c = static_cast<SinkContext*>(context);
    // The span already stops at tags, digit-tag edges and the lookup limit. With span 2, a
    // two-character word is added and a three-character one is skipped.
    if (record.surfaceLength == 0 || record.surfaceLength > c->span) return true;  // not here
    WordRecord r = record;
    if (c->kind != 0) r.recordKind = c->kind;
    if (c->kind == kRecordUser) r.accent = kNoAccent;
    int32_t code = 0;
    if (c->lattice->addCandidate(r, c->start, r.surfaceLength, &code) == nullptr) {
        c->code = code;
        return false;
    }
    ++c->added;
    return true;
}

}  // namespace

// Puts node at the head (front) or the tail of its start position's starting list and of its end
// position's ending list. startingCount grows in both cases.
void Lattice::link(LatticeNode* node, bool front) {
    Position* s = node->start;
    Position* e = node->end;
    if (front) {
        node->nextStarting = s->firstStarting;
        s->firstStarting = node;
        if (s->lastStarting == nullptr) s->lastStarting = node;
        node->nextEnding = e->firstEnding;
        e->firstEnding = node;
        if (e->lastEnding == nullptr) e->lastEnding = node;
    } else {
        if (s->lastStarting != nullptr) {
            s->lastStarting->nextStarting = node;
        } else {
            s->firstStarting = node;
        }
        s->lastStarting = node;
        if (e->lastEnding != nullptr) {
            e->lastEnding->nextEnding = node;
        } else {
            e->firstEnding = node;
        }
        e->lastEnding = node;
    }
    ++s->startingCount;
}

// The end position lies length-1 positions after start. When the chain runs out first, this
// returns null with *code still 0, which callers turn into LNG2RET_NOMEM. A node whose part of
// speech yields no connection is never linked and fails with LNG2RET_UNKNOWN.
LatticeNode* Lattice::addCandidate(const WordRecord& record, Position* start, size_t length,
                                   int32_t* code) {
    *code = 0;
    Position* end = start;
    for (size_t i = 1; i < length; ++i) {
        if (end->next == nullptr) return nullptr;
        end = end->next;
    }
    // The record and its text go into the pool: a dictionary's text is valid only during the
    // lookup.
    WordRecord* r = pool_.make<WordRecord>();
    LatticeNode* node = pool_.make<LatticeNode>();
    if (r == nullptr || node == nullptr) {
        *code = LNG2RET_NOMEM;
        return nullptr;
    }
    *r = record;
    auto copyText = [&](const char* text, size_t bytes) -> const char* {
        if (text == nullptr || bytes == 0) return text;
        // Reserves two spare bytes past the text. Null or empty text passes through unchanged, so
        // only a failed copy makes the check below fail.
        char* copy = pool_.makeArray<char>(bytes + 2);
        if (copy != nullptr) std::memcpy(copy, text, bytes);
        return copy;
    };
    r->surface = copyText(record.surface, 2u * record.surfaceLength);
    r->reading = copyText(record.reading, 2u * recordReadingLength(record));
    if ((record.surface && record.surfaceLength && !r->surface) ||
        (record.reading && recordReadingLength(record) && !r->reading)) {
        *code = LNG2RET_NOMEM;
        return nullptr;
    }
    node->word = r;
    node->start = start;
    node->end = end;
    if (!setNodeConnection(tables_, *node)) {
        *code = LNG2RET_UNKNOWN;
        return nullptr;
    }
    link(node, false);
    return node;
}

LatticeNode* Lattice::makeSpecial(uint16_t partOfSpeech, uint16_t character, Position* at,
                                  int32_t* code) {
    // addCandidate copies this local surface into the pool.
    char surface[2] = {static_cast<char>(character >> 8), static_cast<char>(character & 0xFF)};
    WordRecord r;
    r.partOfSpeech = partOfSpeech;
    r.surfaceLength = 1;
    r.surface = surface;
    r.recordKind = kRecordSystem;
    return addCandidate(r, at, 1, code);
}

int32_t Lattice::prepare(PositionChain& chain, const LatticeSettings& settings) {
    // In numeric modes 1 and 2, on a chain of at least five positions, a comma is dropped when it
    // follows a digit and is followed by exactly three digits and then a non-digit or the end. So
    // 1，000 loses its comma, while 1，0000 and 1，00 keep theirs.
    if (settings.numericMode == 1 || settings.numericMode == 2) {
        size_t count = 0;
        for (Position* p = chain.start->next; p != chain.end; p = p->next) ++count;
        if (count >= 5) {
            for (Position* p = chain.start->next; p != chain.end; p = p->next) {
                if (p->character != kComma || p->prev == chain.start ||
                    !isDigit(p->prev->character)) {
                    continue;
                }
                Position* q = p->next;
                int digits = 0;
                for (; digits < 3 && q != chain.end && isDigit(q->character); ++digits) q = q->next;
                // The loop can continue from p because unlinking leaves p->next intact.
                if (digits == 3 && (q == chain.end || !isDigit(q->character))) unlinkPosition(p);
            }
        }
    }
    int32_t code = 0;
    // The start and end words sit on the chain's own start and end positions, so the first and
    // last real words always have a word to connect to.
    startWord_ = makeSpecial(kPosStartWord, kSpace, chain.start, &code);
    if (startWord_ == nullptr) return code != 0 ? code : LNG2RET_NOMEM;
    endWord_ = makeSpecial(kPosEndWord, kSpace, chain.end, &code);
    if (endWord_ == nullptr) return code != 0 ? code : LNG2RET_NOMEM;
    return 0;
}

int32_t Lattice::collectCandidates(PositionChain& chain, const LatticeSettings& settings,
                                   BestPath* out) {
    ChainText t;
    if (!buildChainText(chain, pool_, &t)) return LNG2RET_NOMEM;
    size_t fixedCount = 0;
    const FixedExpression* fixed = sources_.fixedExpressions(&fixedCount);
    // Spaces that come before the first looked-up character get no space word.
    bool seenLookedUp = false;

    for (size_t i = 0; i < t.count; ++i) {
        Position* p = t.positions[i];
        if (!isCharacterPosition(p)) {
            // A tag position contributes only its tag record, as a one-character word.
            if (p->tagRecord != nullptr) {
                int32_t code = 0;
                if (addCandidate(*p->tagRecord, p, 1, &code) == nullptr) {
                    return code != 0 ? code : LNG2RET_NOMEM;
                }
            }
            continue;
        }
        const uint16_t c = p->character;
        SinkContext ctx{this, p, t.span[i], 0, 0, 0};
        if (c == kSpace) {
            if (seenLookedUp) {
                int32_t code = 0;
                if (makeSpecial(kPosSpace, kSpace, p, &code) == nullptr) {
                    return code != 0 ? code : LNG2RET_NOMEM;
                }
            }
        } else if (c == platform::kEuroSignShiftJis) {
            // The euro sign is found through the dollar sign's entries; when no euro word is
            // added, it counts as unknown.
            const uint16_t dollar = kDollarSign;
            sources_.systemWords(&dollar, 1, addEuroFromDollar, &ctx);
            if (ctx.code != 0) return ctx.code;
            if (ctx.added == 0 && out->unknownCount < kMaxUnknownCharacters)
                out->unknown[out->unknownCount++] = c;
        } else if (c < kFirstLookedUp || c > kLastLookedUp || t.span[i] == 0 ||
                   !sources_.systemWords(t.text + i, t.span[i], addFromSink, &ctx)) {
            // Reached when the character is outside the looked-up range, no word may start here,
            // or systemWords returns false. A sink error is returned first. Unknown characters
            // beyond kMaxUnknownCharacters go unrecorded.
            if (ctx.code != 0) return ctx.code;
            if (out->unknownCount < kMaxUnknownCharacters) out->unknown[out->unknownCount++] = c;
        } else {
            if (ctx.code != 0) return ctx.code;
            // Fixed expressions, ordered by first character.
            for (size_t g = 0; g < fixedCount; ++g) {
                const FixedExpression& e = fixed[g];
                if (e.firstCharacter < c) continue;
                if (e.firstCharacter > c) break;
                if (e.surfaceLength == 0 || e.surfaceLength > t.span[i]) continue;
                if (std::memcmp(e.surface, t.text + i, e.surfaceLength * sizeof(uint16_t)) != 0) {
                    continue;
                }
                int32_t code = 0;
                LatticeNode* n = addCandidate(*e.compound, p, e.surfaceLength, &code);
                if (n == nullptr) return code != 0 ? code : LNG2RET_NOMEM;
                // The mark lets readBack later replace the node with the expression's words.
                n->flags |= kNodeFlagFixedExpression;
                n->expression = &e;
            }
        }
        if ((c >= kFirstLookedUp && c <= kLastLookedUp) || c == platform::kEuroSignShiftJis)
            seenLookedUp = true;

        // Lexicon and user words see the text up to the end of the unit, NUL-terminated.
        if (t.span[i] > 0) {
            // The bytes are NUL-terminated at the end of the span for the lookup and restored
            // afterwards, so later positions still see the whole text. At i = 2 with span 3, byte
            // 10 is cleared; endByte is at most 2n, inside the 2n+1 bytes.
            const size_t endByte = 2 * (i + t.span[i]);
            const char saved = t.bytes[endByte];
            t.bytes[endByte] = '\0';
            SinkContext user{this, p, t.span[i], kRecordUser, 0, 0};
            int32_t code = 0;
            // Lexicon words are looked up only when divided text is wanted, and user words only if
            // that lookup succeeded; both come in as user-kind words.
            if (settings.wantsDividedText)
                code = sources_.lexiconWords(t.bytes + 2 * i, addFromSink, &user);
            if (code == 0 && user.code == 0)
                code = sources_.userWords(t.bytes + 2 * i, addFromSink, &user);
            t.bytes[endByte] = saved;
            if (code != 0) return code;
            if (user.code != 0) return user.code;
        }
    }

    // Leading positions without candidates are dropped.
    Position* first = chain.start->next;
    while (first != chain.end && first->firstStarting == nullptr) first = first->next;
    // When no position has candidates, start links straight to end and analyse stops with an empty
    // path.
    chain.start->next = first;
    first->prev = chain.start;
    return 0;
}

// Acts where a system symbol word (part of speech 13, 15, 16 or 529..535, or 256 for the wave
// dash) and a user word of kPosUserSymbol both start. Copies of the system words that carry the
// user's reading and accent go to the front of the position's list. Every other user symbol word
// there is removed. The first one is removed too, unless a single-character-kind word starts
// there; in that case it stays as a demoted part-of-speech 1 word that forwardPass gives
// kKindOnePenalty.
int32_t Lattice::applySymbolReadings(PositionChain& chain) {
    for (Position* p = chain.start->next; p != chain.end; p = p->next) {
        LatticeNode* firstB = nullptr;
        bool anyA = false, anyKindOne = false;
        for (LatticeNode* n = p->firstStarting; n != nullptr; n = n->nextStarting) {
            const WordRecord& r = *n->word;
            if (r.recordKind == kRecordSingleCharacter) anyKindOne = true;
            if (r.surfaceLength != 1) continue;
            const uint16_t pos = r.partOfSpeech;
            if (r.recordKind == kRecordSystem &&
                (pos == 13 || pos == 15 || pos == 16 || (pos >= 529 && pos <= 535) ||
                 (pos == 256 && firstChar(r) == kWaveDash))) {
                anyA = true;
            }
            if (r.recordKind == kRecordUser && pos == kPosUserSymbol && firstB == nullptr)
                firstB = n;
        }
        if (!anyA || firstB == nullptr) continue;

        // Copies of the system's symbol words with the user's reading go in front.
        LatticeNode* copies[64];
        size_t copyCount = 0;
        for (LatticeNode* n = p->firstStarting; n != nullptr; n = n->nextStarting) {
            const WordRecord& r = *n->word;
            const uint16_t pos = r.partOfSpeech;
            if (r.recordKind != kRecordSystem || r.surfaceLength != 1) continue;
            if (!(pos == 13 || pos == 15 || pos == 16 || (pos >= 529 && pos <= 535) ||
                  (pos == 256 && firstChar(r) == kWaveDash))) {
                continue;
            }
            // At most 64 copies are made per position; any further symbol words get none.
            if (copyCount == sizeof(copies) / sizeof(copies[0])) break;
            WordRecord* copy = pool_.make<WordRecord>();
            LatticeNode* node = pool_.make<LatticeNode>();
            if (copy == nullptr || node == nullptr) return LNG2RET_NOMEM;
            *copy = r;
            copy->recordKind = kRecordUser;
            copy->reading = firstB->word->reading;
            copy->readingLength = firstB->word->readingLength;
            copy->literalLength = 0;
            copy->accent = firstB->word->accent;
            // The copy stops claiming the system record's extra attribute blocks and compound
            // pattern.
            copy->presence &= static_cast<uint8_t>(
                ~(kHasTwoByteAttribute | kHasCompoundPattern | kHasFourByteAttribute));
            *node = *n;
            node->word = copy;
            cacheWordFields(*node);
            node->nextStarting = node->nextEnding = nullptr;
            copies[copyCount++] = node;
        }
        // The user's word itself stays only as a demoted plain word.
        LatticeNode* others[64];
        size_t otherCount = 0;
        for (LatticeNode* n = p->firstStarting; n != nullptr; n = n->nextStarting) {
            const WordRecord& r = *n->word;
            if (n != firstB && r.recordKind == kRecordUser && r.surfaceLength == 1 &&
                r.partOfSpeech == kPosUserSymbol && otherCount < 64) {
                others[otherCount++] = n;
            }
        }
        for (size_t k = 0; k < otherCount; ++k) removeNode(others[k]);
        if (!anyKindOne) {
            removeNode(firstB);
        } else {
            WordRecord* plain = pool_.make<WordRecord>();
            if (plain == nullptr) return LNG2RET_NOMEM;
            *plain = *firstB->word;
            plain->partOfSpeech = 1;
            firstB->word = plain;
            // The return value is ignored because part of speech 1 lies within the table's range.
            setNodeConnectionOf(tables_, 1, *firstB);
            firstB->marks |= kMarkDemoted;
        }
        // Linked from last to first at the front, so the copies end up at the head in the order
        // they were found.
        for (size_t k = copyCount; k-- > 0;) link(copies[k], true);
    }
    return 0;
}

// A position where no word starts or ends, lying between a position with ending words and one with
// starting words, gets a one-character filler so the path can cross it. A position where a space
// word starts and no word of two or more characters starts or ends is then taken out of the chain
// onto side_. forwardPass scores across it, and readBack puts it back.
int32_t Lattice::fillGaps(PositionChain& chain) {
    for (Position* p = chain.start->next; p != chain.end;) {
        // next is read before p may be unlinked.
        Position* next = p->next;
        if (p->prev->firstEnding != nullptr && next->firstStarting != nullptr &&
            p->firstStarting == nullptr && p->firstEnding == nullptr) {
            int32_t code = 0;
            if (makeSpecial(kPosFiller, p->character, p, &code) == nullptr) {
                return code != 0 ? code : LNG2RET_NOMEM;
            }
        }
        bool longWord = false, space = false;
        for (LatticeNode* n = p->firstStarting; n != nullptr; n = n->nextStarting) {
            if (n->word->surfaceLength >= 2) longWord = true;
            if (n->word->partOfSpeech == kPosSpace) space = true;
        }
        for (LatticeNode* n = p->firstEnding; n != nullptr; n = n->nextEnding) {
            if (n->word->surfaceLength >= 2) longWord = true;
        }
        if (!longWord && space) {
            unlinkPosition(p);
            p->flags |= kPosFlagSide;
            p->nextSide = side_;
            side_ = p;
        }
        p = next;
    }
    return 0;
}

void Lattice::forwardPass(PositionChain& chain) {
    startWord_->score = 0;
    // Words starting at c->next are scored against the words ending at c. When none end there, the
    // nearest earlier position with ending words is used, and each position stepped over costs
    // kSkippedPositionCost.
    for (Position* c = chain.start; c != chain.end; c = c->next) {
        Position* endingAt = c;
        int64_t gap = 0;
        while (endingAt->firstEnding == nullptr && endingAt != chain.start) {
            endingAt = endingAt->prev;
            ++gap;
        }
        for (LatticeNode* x = c->next->firstStarting; x != nullptr; x = x->nextStarting) {
            const int64_t lenX = x->word->surfaceLength;
            const int64_t penalty =
                (x->word->recordKind == kRecordSingleCharacter || (x->marks & kMarkDemoted))
                    ? kKindOnePenalty
                    : 0;
            for (LatticeNode* p = endingAt->firstEnding; p != nullptr; p = p->nextEnding) {
                // Predecessors that were never reached are skipped; only the start word may score
                // without a best.
                if (p != startWord_ && p->best == nullptr) continue;
                const Connection conn = connect(tables_, *p, *x);
                if (conn.skip) continue;
                const int64_t lenP = p->word->surfaceLength;
                // A word scores the square of its length, and under code 50 the predecessor's
                // square is taken back. A two-character X after a three-character P with code 50
                // adds 4 - 9 = -5 before cost, penalty and bonus.
                const int64_t score = lenX * lenX - (conn.code == 50 ? lenP * lenP : 0) + p->score +
                                      conn.cost + penalty - gap * kSkippedPositionCost +
                                      (p->word->recordKind == kRecordUser ? kUserWordBonus : 0);
                const int32_t s = clampScore(score);
                const uint32_t f = p->accumulatedFrequency + x->word->frequency;
                // On a tie, the predecessor with the larger accumulated frequency wins, and the
                // score stays the same.
                if (x->best == nullptr || s > x->score) {
                    x->best = p;
                    x->score = s;
                    x->accumulatedFrequency = f;
                } else if (s == x->score &&
                           p->accumulatedFrequency > x->best->accumulatedFrequency) {
                    x->best = p;
                    x->accumulatedFrequency = f;
                }
            }
        }
    }
}

// When the end word has no best, no path reached it and out->first stays null. Otherwise the best
// links are followed back from the end word and turned into forward pathNext links, with each node
// flagged as on the path.
int32_t Lattice::readBack(PositionChain& chain, BestPath* out) {
    (void)chain;
    if (endWord_->best == nullptr) return 0;
    out->score = endWord_->score;
    LatticeNode* after = endWord_;
    endWord_->flags |= kNodeFlagOnPath;
    for (LatticeNode* n = endWord_->best; n != nullptr && n != startWord_; n = n->best) {
        n->pathNext = after;
        n->flags |= kNodeFlagOnPath;
        after = n;
    }
    startWord_->pathNext = after;
    if (after == endWord_) return 0;

    // Position flags onto the words that start there.
    for (LatticeNode* n = after; n != endWord_; n = n->pathNext) {
        const uint32_t f = n->start->flags;
        if (f & kPosFlagFixedFirst) n->marks |= kMarkFixedFirst;
        if (f & kPosFlagFixedLast) n->marks |= kMarkFixedLast;
        // Position flags above the low four bits are copied onto the word.
        n->flags |= f & ~0xFu;
    }

    // Isolated spaces back into the chain and the path, last taken out first back in.
    for (Position* s = side_; s != nullptr; s = s->nextSide) {
        // Set-aside positions go back in reverse order of removal, which restores neighbours. If
        // p1 and then p2 were set aside between p0 and p3, p2 goes back between p0 and p3 first,
        // then p1 between p0 and p2.
        s->prev->next = s;
        s->next->prev = s;
        // Looks for the path word that ends just before s. When the path skips that position, the
        // space goes back into the chain but not into the path.
        LatticeNode* before = startWord_;
        while (before != endWord_ && before->end != s->prev) before = before->pathNext;
        if (before == endWord_ || before->pathNext == nullptr) continue;
        LatticeNode* following = before->pathNext;
        LatticeNode* chosen = nullptr;
        // A middle dot between a part-of-speech 12 word and a 12, 17 or 18 word is preferred;
        // otherwise the first space word starting there is used.
        for (LatticeNode* n = s->firstStarting; n != nullptr; n = n->nextStarting) {
            const WordRecord& r = *n->word;
            if (r.partOfSpeech == 16 && r.surfaceLength == 1 && firstChar(r) == kMiddleDot &&
                before->word->partOfSpeech == 12 &&
                (following->word->partOfSpeech == 12 || following->word->partOfSpeech == 17 ||
                 following->word->partOfSpeech == 18)) {
                chosen = n;
                break;
            }
        }
        if (chosen == nullptr) {
            for (LatticeNode* n = s->firstStarting; n != nullptr; n = n->nextStarting) {
                if (n->word->partOfSpeech == kPosSpace) {
                    chosen = n;
                    break;
                }
            }
        }
        if (chosen == nullptr) continue;
        chosen->flags |= kNodeFlagOnPath | (s->flags & ~0xFu);
        chosen->pathNext = following;
        before->pathNext = chosen;
    }
    side_ = nullptr;

    // Fixed expressions give way to their words.
    LatticeNode* prev = startWord_;
    // A fixed expression that has words is replaced by them in place. Each part spans its own
    // length from where the previous part ended, never past the expression's end. A lone ん of part
    // of speech 1 becomes kPosN, and only the first part keeps kMarkFixedFirst. A three-character
    // expression split 1 + 2 gives one part on its first position and one on its second and third.
    for (LatticeNode* n = startWord_->pathNext; n != endWord_;) {
        LatticeNode* next = n->pathNext;
        if ((n->flags & kNodeFlagFixedExpression) && n->expression != nullptr &&
            n->expression->wordCount > 0) {
            Position* at = n->start;
            LatticeNode* last = prev;
            for (size_t k = 0; k < n->expression->wordCount; ++k) {
                const WordRecord& w = n->expression->words[k];
                LatticeNode* part = pool_.make<LatticeNode>();
                if (part == nullptr) return LNG2RET_NOMEM;
                const WordRecord* record = &w;
                if (w.surfaceLength == 1 && w.partOfSpeech == 1 && firstChar(w) == kHiraganaN) {
                    WordRecord* n251 = pool_.make<WordRecord>();
                    if (n251 == nullptr) return LNG2RET_NOMEM;
                    *n251 = w;
                    n251->partOfSpeech = kPosN;
                    record = n251;
                }
                part->word = record;
                setNodeConnection(tables_, *part);
                part->start = at;
                Position* e = at;
                for (size_t s = 1; s < w.surfaceLength && e->next != nullptr && e != n->end; ++s)
                    e = e->next;
                part->end = e;
                part->flags = kNodeFlagOnPath | (at->flags & ~0xFu);
                part->marks = static_cast<uint8_t>(n->marks & (k == 0 ? kMarkFixedFirst : 0));
                last->pathNext = part;
                last = part;
                at = e->next != nullptr ? e->next : e;
            }
            last->pathNext = next;
            prev = last;
        } else {
            prev = n;
        }
        n = next;
    }

    // The end word is cut off, so the path handed on ends at the last real word.
    out->first = startWord_->pathNext;
    // The path handed on ends with the last word.
    for (LatticeNode* n = out->first; n != nullptr; n = n->pathNext) {
        if (n->pathNext == endWord_) {
            n->pathNext = nullptr;
            break;
        }
    }
    return 0;
}

// A chain without its ends gives an empty path and 0. A chain left empty after collection also
// returns 0 with no path, though unknown characters may have been recorded. The first error from
// any step is returned at once.
int32_t Lattice::analyse(PositionChain& chain, const LatticeSettings& settings, BestPath* out) {
    out->first = nullptr;
    out->unknownCount = 0;
    out->score = 0;
    side_ = nullptr;
    if (chain.start == nullptr || chain.end == nullptr) return 0;
    int32_t code = prepare(chain, settings);
    if (code != 0) return code;
    code = collectCandidates(chain, settings, out);
    if (code != 0) return code;
    if (chain.start->next == chain.end) return 0;
    code = applySymbolReadings(chain);
    if (code != 0) return code;
    code = fillGaps(chain);
    if (code != 0) return code;
    forwardPass(chain);
    return readBack(chain, out);
}

}  // namespace kvxlang
