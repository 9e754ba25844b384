#include "kvxlang/reading/interrogative_reading.h"

#include "kvxlang/dict/word_record.h"
#include "kvxlang/kvxlang.h"
#include "kvxlang/reading/kana_codes.h"

namespace kvxlang {
namespace {

constexpr uint16_t kCharNani = 0x89BD;  // 何
// ナン, the reading the word takes before a dental.
const char kReadingNan[] = "\x83\x69\x83\x93";

// The katakana タ through ノ in code order are the t, d and n rows; ッ is no onset and ニ keeps
// ナニ (何に ナニニ).
bool beginsWithDental(const WordRecord& r) {
    if (r.reading == nullptr || r.readingLength == 0 || r.recordKind == kRecordLiteral)
        return false;
    const uint16_t c = characterAt(r.reading, 0);
    return c >= 0x835E && c <= 0x836D && c != kKanaSmallTsu && c != kKanaNi;
}

bool isNani(const WordRecord& r) {
    return r.partOfSpeech == kPosPronoun && r.surfaceLength == 1 && r.readingLength == 2 &&
           r.surface != nullptr && r.reading != nullptr && characterAt(r.surface, 0) == kCharNani &&
           characterAt(r.reading, 0) == kKanaNa && characterAt(r.reading, 1) == kKanaNi;
}

}  // namespace

int32_t readInterrogativesBeforeDentals(UnitContext& unit, NodePool& pool) {
    for (WordNode* w = unit.firstNode; w != nullptr; w = w->next) {
        const WordNode* r = w->next;
        if (w->entry == nullptr || r == nullptr || r->entry == nullptr) continue;
        if (!isNani(*w->entry) || !beginsWithDental(*r->entry)) continue;
        WordRecord* copy = pool.make<WordRecord>();
        if (copy == nullptr) return LNG2RET_NOMEM;
        *copy = *w->entry;
        copy->reading = kReadingNan;
        w->entry = copy;
    }
    return 0;
}

}  // namespace kvxlang
