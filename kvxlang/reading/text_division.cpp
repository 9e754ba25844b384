#include "kvxlang/reading/text_division.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "kvxlang/reading/character_class.h"
#include "kvxlang/reading/in_text_tag.h"
#include "kvxlang/reading/phonetic_marks.h"
#include "kvxlang/reading/word_list_adjustments.h"
#include "kvxlang/reading/word_list_codes.h"

namespace kvxlang {
namespace {

constexpr uint16_t kCharSmallTsu = 0x82C1;     // っ
constexpr uint16_t kCharFullStop = 0x8142;     // 。
constexpr uint16_t kCharExclamation = 0x8149;  // ！
constexpr uint16_t kCharLongVowel = 0x815B;    // ー
constexpr uint16_t kCharTagOpen = 0x8183;      // ＜
constexpr uint16_t kPosEndWord = kPosSymbolKind3;

bool inRange(uint16_t v, uint16_t lo, uint16_t hi) {
    return v >= lo && v <= hi;
}

void clearFlags(WordNode& w) {
    w.wordEnd = 0;
    w.sentenceEnd = 0;
}

void takeOverFlags(WordNode& w, WordNode& from) {
    w.wordEnd = from.wordEnd;
    w.sentenceEnd = from.sentenceEnd;
    clearFlags(from);
}

bool isCommandWord(const WordNode& w) {
    return w.entry != nullptr && w.entry->recordKind == kRecordCommand;
}

// The unit's last word ends a word and a sentence. Commands after it are not words of the text:
// the phonetic string carries no word marker for them.
void markLastWord(UnitContext& unit) {
    WordNode* last = unit.lastNode;
    while (last != nullptr && isCommandWord(*last)) last = last->prev;
    if (last == nullptr) return;
    const uint16_t pos = last->partOfSpeech();
    if (pos == kPosSentenceEnd || pos == kPosComma) return;
    last->wordEnd = 1;
    last->sentenceEnd = 1;
}

// A run of katakana (or letter) words that the dictionary could only cover character by
// character reads as one piece: no word ends inside it.
void joinRunAround(WordNode* w, bool (*member)(const WordNode&)) {
    for (WordNode* cur = w; cur->prev != nullptr && member(*cur->prev); cur = cur->prev)
        cur->prev->wordEnd = 0;
    for (WordNode* cur = w; cur->next != nullptr && member(*cur->next); cur = cur->next)
        cur->wordEnd = 0;
}

uint16_t codeAt(const char* text, size_t at) {
    const auto* p = reinterpret_cast<const uint8_t*>(text) + at;
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

// Bytes of the character at text[at] (the text holds at least one byte there).
size_t widthAt(const char* text, size_t at, size_t size) {
    const auto b = static_cast<uint8_t>(text[at]);
    const uint8_t next = at + 1 < size ? static_cast<uint8_t>(text[at + 1]) : 0;
    return startsTwoByteChar(b, next) ? 2 : 1;
}

// The stretch as written (with "，" of the text stepped over, as thousands separators are
// left out of the words). Returns the stretch's end in bytes of t, or -1.
long matchPlain(const char* t, size_t tn, const std::string& s, size_t length) {
    if (s.size() <= tn && std::memcmp(t, s.data(), s.size()) == 0) return static_cast<long>(length);
    size_t i = 0, j = 0, commas = 0;
    while (j < s.size()) {
        if (i + 2 <= tn && j + 2 <= s.size() && std::memcmp(t + i, s.data() + j, 2) == 0) {
            i += 2;
            j += 2;
        } else if (i + 2 <= tn && codeAt(t, i) == kCharComma) {
            i += 2;
            ++commas;
        } else {
            return -1;
        }
    }
    return static_cast<long>(length + 2 * commas);
}

// Steps over what the analysis passed by: long vowel marks, spaces and middle dots of the text,
// characters without dictionary words, and spaces that only the words hold.
long matchStepping(const char* t, size_t tn, const std::string& s, size_t length,
                   const UnknownCharacters& unknown) {
    size_t i = 0, j = 0;
    long net = 0;
    const size_t sn = s.size();
    while (j < sn) {
        const size_t ws = widthAt(s.data(), j, sn);
        if (i < tn) {
            const size_t wt = widthAt(t, i, tn);
            if (wt == ws && i + wt <= tn && j + ws <= sn &&
                std::memcmp(t + i, s.data() + j, wt) == 0) {
                i += wt;
                j += ws;
                continue;
            }
            if (wt == 2 && i + 2 <= tn) {
                const uint16_t c = codeAt(t, i);
                if (c == kCharLongVowel || c == kCharSpace || c == kCharMiddleDot ||
                    unknown.contains(c)) {
                    i += 2;
                    ++net;
                    continue;
                }
            }
        }
        if (ws == 2 && j + 2 <= sn && codeAt(s.data(), j) == kCharSpace) {
            j += 2;
            --net;
            continue;
        }
        return -1;
    }
    const long end = static_cast<long>(length) + 2 * net;
    return end >= 0 ? end : -1;
}

// Walks the text with its tags in view: a tag that the words stand for (a command, the no-pause
// mark, a ruby, pronunciation or digit-reading tag whose text the words hold) is passed whole.
long matchWithTags(const AlignmentState& state, const std::string& s) {
    const std::string& text = state.unit->text;
    const size_t chars = text.size() / 2;
    const char* t = text.data() + state.textCursor;
    const size_t tn = text.size() - state.textCursor;
    const size_t sn = s.size();
    size_t i = 0, j = 0;
    while (i < tn && j < sn) {
        InTextTag tag;
        if (i + 2 <= tn && codeAt(t, i) == kCharTagOpen && (state.textCursor + i) % 2 == 0 &&
            readInTextTag(text.data(), chars, (state.textCursor + i) / 2, state.unitEnds, &tag) &&
            tag.length > 0) {
            const size_t tagBytes = 2 * static_cast<size_t>(tag.length);
            const size_t partBytes = 2 * static_cast<size_t>(tag.textLength);
            const char* part = text.data() + 2 * static_cast<size_t>(tag.textStart);
            const bool partLeads = partBytes <= sn - j &&
                                   2 * tag.textStart + partBytes <= text.size() &&
                                   std::memcmp(part, s.data() + j, partBytes) == 0;
            if (isCommandTag(tag.code) || tag.code == kTagNoPause) {
                i += tagBytes;
                continue;
            }
            if ((tag.code == kTagRuby || tag.code == kTagPronunciation) && partLeads) {
                i += tagBytes;
                j += partBytes;
                while (j + 2 <= sn && codeAt(s.data(), j) == kCharSpace) j += 2;
                continue;
            }
            if ((tag.code == kTagDigitByDigit || tag.code == kTagAsNumber) && partLeads) {
                i += tagBytes;
                j += partBytes;
                continue;
            }
        }
        const size_t wt = widthAt(t, i, tn), ws = widthAt(s.data(), j, sn);
        if (wt != ws || i + wt > tn || j + ws > sn || std::memcmp(t + i, s.data() + j, wt) != 0)
            return -1;
        i += wt;
        j += ws;
    }
    if (j < sn || i > tn) return -1;
    return static_cast<long>(i);
}

// Full-width small Latin letters as capitals, as the normalised text holds them.
std::string capitalised(const std::string& s) {
    std::string out = s;
    for (size_t j = 0; j + 1 < out.size(); j += 2) {
        const uint16_t c = codeAt(out.data(), j);
        if (c >= 0x8281 && c <= 0x829A) {
            const uint16_t upper = static_cast<uint16_t>(c - 0x21);
            out[j] = static_cast<char>(upper >> 8);
            out[j + 1] = static_cast<char>(upper & 0xFF);
        }
    }
    return out;
}

}  // namespace

bool UnknownCharacters::contains(uint16_t c) const {
    for (size_t k = 0; k < count; ++k) {
        if (codes[k] == c) return true;
    }
    return false;
}

bool isWordEnd(const WordNode& w, const WordNode* next, bool readSymbols) {
    const uint16_t wp = w.partOfSpeech();
    const uint16_t np = next != nullptr ? next->partOfSpeech() : kPosEndWord;
    if (wp == kPosSymbolKind4 || wp == kPosSpace || isAttachedCode(np)) return false;
    if (inRange(wp, 80, 86) || inRange(wp, 137, 139) || inRange(wp, 741, 742)) return false;
    if (inRange(wp, 12, 19) && inRange(np, 12, 19)) return false;
    if (w.prev == nullptr && firstSurfaceCharacter(w) == kCharSmallTsu) return false;
    if (readSymbols) return true;

    const bool wParen = isSingleCharacter(w, kCharOpenParen);
    const bool wOtherBracket = wp == kPosSymbolKind3 && !wParen;
    auto nextIs = [&](uint16_t c) { return next != nullptr && isSingleCharacter(*next, c); };
    switch (np) {
        case kPosSymbolKind4:
        case kPosSpace:
            return false;
        case kPosSymbolKind3:
            return nextIs(kCharOpenParen) && !wOtherBracket;
        case kPosComma:
            return !nextIs(kCharIdeographicComma) && !nextIs(kCharComma);
        case kPosOtherSymbol:
            return !wOtherBracket;
        case kPosSentenceEnd:
            return !nextIs(kCharPeriod) && !nextIs(kCharFullStop) && !nextIs(kCharQuestion) &&
                   !nextIs(kCharExclamation);
        default:
            return wp == kPosSymbolKind3 ? wParen : true;
    }
}

void markDivisions(UnitContext& unit, bool readSymbols) {
    for (WordNode* w = unit.firstNode; w != nullptr; w = w->next) {
        w->wordEnd = isWordEnd(*w, w->next, readSymbols) ? 1 : 0;
        w->sentenceEnd = 0;
        const uint16_t pos = w->partOfSpeech();
        WordNode* prev = w->prev;
        if (pos == kPosSentenceEnd) {
            w->wordEnd = 1;
            w->sentenceEnd = 1;
        } else if (pos == kPosComma) {
            w->wordEnd = 1;
            // A "・" between katakana words joins them (a foreign name): its word end is that of
            // the word before it.
            if (!readSymbols && isSingleCharacter(*w, kCharMiddleDot)) {
                if (prev != nullptr && prev->entry != nullptr && isAllKatakana(*prev)) {
                    takeOverFlags(*w, *prev);
                } else {
                    w->wordEnd = 0;
                }
            }
        } else if (pos == kPosOtherSymbol && !readSymbols && isSingleCharacter(*w, kCharDash) &&
                   prev != nullptr) {
            takeOverFlags(*w, *prev);
        } else if (pos == kPosSymbolKind3 && !readSymbols &&
                   isSingleCharacter(*w, kCharOpenParen) && prev != nullptr && w->next != nullptr &&
                   isDivisionDigit(firstSurfaceCharacter(*prev)) &&
                   isDivisionDigit(firstSurfaceCharacter(*w->next))) {
            clearFlags(*prev);
            clearFlags(*w);
        }
    }
    markLastWord(unit);

    for (WordNode* w = unit.firstNode; w != nullptr; w = w->next) {
        if (w->partOfSpeech() != 1 || w->entry->recordKind != kRecordSingleCharacter) continue;
        if (isAllKatakana(*w)) {
            joinRunAround(w, isAllKatakana);
        } else if (isAllLetters(*w)) {
            joinRunAround(w, isAllLetters);
        }
    }
    // A digit-reading tag's span is one piece with its neighbours up to its comma words.
    for (WordNode* w = unit.firstNode; w != nullptr; w = w->next) {
        if (w->flags & (kFlagDigitByDigit | kFlagAsNumber)) w->wordEnd = 0;
    }
    markLastWord(unit);
    // A command's tag goes with the piece of the word after it (or before it at the end of the
    // unit): the phonetic string has no word marker for a command to pair with a piece.
    for (WordNode* w = unit.firstNode; w != nullptr; w = w->next) {
        if (isCommandWord(*w)) clearFlags(*w);
    }
}

bool locateInInput(AlignmentState& state, const std::string& surfaces, size_t length,
                   const UnknownCharacters& unknown, const char** piece, size_t* pieceLength) {
    const std::string& text = state.unit->text;
    if (state.textCursor > text.size() || state.inputCursor > state.inputLength) return false;
    const char* t = text.data() + state.textCursor;
    const size_t tn = text.size() - state.textCursor;

    long end = matchPlain(t, tn, surfaces, length);
    if (end < 0) {
        const std::string upper = capitalised(surfaces);
        if (upper != surfaces) end = matchPlain(t, tn, upper, length);
    }
    if (end < 0) end = matchStepping(t, tn, surfaces, length, unknown);
    if (end < 0) end = matchWithTags(state, surfaces);
    if (end < 0 || static_cast<size_t>(end) > tn) return false;

    const size_t textEnd = state.textCursor + static_cast<size_t>(end);
    size_t inputEnd = state.inputLength;
    if (textEnd != text.size()) {
        const std::vector<uint32_t>& map = state.unit->inputToText;
        if (map.size() < state.inputLength + 1) return false;
        const auto first = map.begin() + static_cast<long>(state.inputCursor);
        const auto last = map.begin() + static_cast<long>(state.inputLength);
        const auto at = std::lower_bound(first, last, static_cast<uint32_t>(textEnd));
        if (at == last || *at != textEnd) return false;
        inputEnd = static_cast<size_t>(at - map.begin());
    }
    *piece = state.input + state.inputCursor;
    *pieceLength = inputEnd - state.inputCursor;
    state.textCursor = textEnd;
    state.inputCursor = inputEnd;
    return true;
}

bool emitDividedText(UnitContext& unit, AlignmentState& state, const UnknownCharacters& unknown,
                     DividedTextSink& sink) {
    try {
        std::string surfaces;
        size_t length = 0;
        for (WordNode* w = unit.firstNode; w != nullptr; w = w->next) {
            if (const WordRecord* r = w->entry) {
                if (r->recordKind == kRecordCommand) {
                    length += 2u * r->tagLength;
                } else if (r->recordKind != kRecordNoPause && r->surface != nullptr) {
                    surfaces.append(r->surface, 2u * r->surfaceLength);
                    length += 2u * r->surfaceLength;
                }
            }
            if (!w->wordEnd && !w->sentenceEnd) continue;
            // The end of a sentence is the end of a word too: every piece gets its word marker.
            w->wordEnd = 1;
            const char* piece = nullptr;
            size_t pieceLength = 0;
            if (length == 0 ||
                !locateInInput(state, surfaces, length, unknown, &piece, &pieceLength) ||
                pieceLength == 0) {
                // No piece of its own: its text goes with the next piece, and no marker is
                // written that would pair with the wrong piece.
                clearFlags(*w);
            } else {
                sink.piece(piece, pieceLength, (w->wordEnd ? 2u : 0u) | (w->sentenceEnd ? 1u : 0u));
            }
            surfaces.clear();
            length = 0;
        }
        if (state.inputCursor < state.inputLength) {
            sink.trailing(state.input + state.inputCursor, state.inputLength - state.inputCursor);
            state.inputCursor = state.inputLength;
            state.textCursor = state.unit->text.size();
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace kvxlang
