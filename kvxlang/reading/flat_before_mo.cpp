#include "kvxlang/reading/flat_before_mo.h"

#include "kvxlang/reading/kana_codes.h"
#include "kvxlang/reading/prosody_helpers.h"

namespace kvxlang {
namespace {

struct FlatBeforeMoWord {
    uint16_t kana[4];  // Shift_JIS katakana, one per mora, 0-terminated
    bool pronounOnly;  // the interrogatives: a noun of the same reading (南 ナン) keeps its accent
};

// いつ (イ’ツモ "always"), いくつ and でも (ダ’レデモ) keep their accent and are not listed.
const FlatBeforeMoWord kWords[] = {
    {{0x8369, 0x836A}, true},           // ナニ
    {{0x8369, 0x8393}, true},           // ナン
    {{0x835F, 0x838C}, true},           // ダレ
    {{0x8368, 0x8352}, true},           // ドコ
    {{0x8368, 0x838C}, true},           // ドレ
    {{0x8368, 0x8360, 0x8389}, true},   // ドチラ
    {{0x8368, 0x8362, 0x8360}, true},   // ドッチ
    {{0x8368, 0x8369, 0x835E}, true},   // ドナタ
    {{0x8371, 0x8367, 0x8363}, false},  // ヒトツ
    {{0x8371, 0x8367, 0x838A}, false},  // ヒトリ
};

// The mora's kana without a devoicing or nasal mark.
bool moraIsKana(uint16_t m, uint16_t kana) {
    return moraIs(m, kana) || moraIs(m, kana, kDevoiceMark) || moraIs(m, kana, kNasalMark);
}

}  // namespace

bool losesAccentBeforeMo(const WordNode& w) {
    const int count = moraCountOf(&w);
    for (const FlatBeforeMoWord& f : kWords) {
        if (f.pronounOnly && w.partOfSpeech() != kPosPronoun) continue;
        int i = 0;
        while (i < 4 && f.kana[i] != 0 && i < count && moraIsKana(w.moraCodes[i], f.kana[i])) ++i;
        if (i == count && (i == 4 || f.kana[i] == 0)) return true;
    }
    return false;
}

}  // namespace kvxlang
