// Small tests on prepared word nodes that the phrasing and accent rules share.
#pragma once

#include <cstdint>

#include "kvxlang/analysis/word_node.h"
#include "kvxlang/dict/word_record.h"
#include "kvxlang/reading/kana_codes.h"
#include "kvxlang/reading/mora_table.h"

namespace kvxlang {

// Parts of speech that both the phrasing and the accent rules name.
constexpr uint16_t kPosMasu = 231;    // ます
constexpr uint16_t kPosMasho = 232;   // ましょ
constexpr uint16_t kPosMashi = 238;   // まし
constexpr uint16_t kPosDarou = 217;   // だろ of だろう
constexpr uint16_t kPosDeshou = 222;  // でしょ of でしょう
constexpr uint16_t kPosMo = 298;      // も, もの
constexpr uint16_t kPosDake = 299;    // だけ, のみ
constexpr uint16_t kPosBeki = 389;    // べき

inline bool hasClass(const WordNode* w, uint8_t cls) {
    return w != nullptr && w->prosodicClass == cls;
}
inline bool hasClass(const WordNode* w, uint8_t cls, uint8_t sub) {
    return w != nullptr && w->prosodicClass == cls && w->subclass == sub;
}
inline int moraCountOf(const WordNode* w) {
    return w != nullptr && w->moraCodes != nullptr && w->moraCount > 0 ? w->moraCount : 0;
}
inline uint16_t moraAt(const WordNode& w, int i) {
    return i >= 0 && i < moraCountOf(&w) ? w.moraCodes[i] : kMoraNone;
}
// A word that begins with ー, － or ッ cannot start a phrase: no boundary goes before it.
inline bool beginsWithJoinedMora(const WordNode* w) {
    if (w == nullptr || moraCountOf(w) == 0) return false;
    const uint16_t m = w->moraCodes[0];
    return m == kMoraLong || m == kMoraLongDash || m == kMoraGeminate;
}
// ー, －, ッ or ン: a mora that cannot carry an accent nucleus.
inline bool isSpecialMora(uint16_t m) {
    if (moraConsonant(m) != kConsonantNone) return false;
    const uint8_t v = moraVowel(m);
    return v == kVowelLong || v == kVowelGeminate || v == kVowelMoraicNasal;
}
// Whether the mora's form is exactly the given Shift_JIS characters (up to three).
inline bool moraIs(uint16_t code, uint16_t c0, uint16_t c1 = 0, uint16_t c2 = 0) {
    if (code >= kMoraCount) return false;
    const uint16_t* k = kMoraTable[code].kana;
    return k[0] == c0 && k[1] == c1 && k[2] == c2;
}
// て or で, as a te-form's particle and a dependent verb after it begin or end.
inline bool isTeMora(uint16_t m) {
    return moraIs(m, kKanaTe) || moraIs(m, kKanaDe);
}
inline bool startsWithTe(const WordNode* w) {
    return moraCountOf(w) > 0 && isTeMora(w->moraCodes[0]);
}
inline bool endsWithTe(const WordNode* w) {
    const int count = moraCountOf(w);
    return count > 0 && isTeMora(moraAt(*w, count - 1));
}
// The auxiliary た or the particle て (だ, で after a voiced sound).
inline bool taOrTe(const WordNode* w) {
    if (w == nullptr || moraCountOf(w) != 1 || (w->prosodicClass != 9 && w->prosodicClass != 10))
        return false;
    const uint16_t m = w->moraCodes[0];
    return moraIs(m, kKanaTa) || moraIs(m, kKanaDa) || isTeMora(m);
}
// ます, ましょ or まし.
inline bool isMasu(const WordNode& w) {
    const uint16_t pos = w.partOfSpeech();
    return pos == kPosMasu || pos == kPosMasho || pos == kPosMashi;
}
// もの, spelled as one word or taken by the analysis as the particle も and the の after it.
inline bool isMono(const WordNode& w) {
    const int count = moraCountOf(&w);
    if (count == 0 || !moraIs(moraAt(w, 0), kKanaMo)) return false;
    if (count == 2) return moraIs(moraAt(w, 1), kKanaNo);
    return count == 1 && moraCountOf(w.next) == 1 && moraIs(moraAt(*w.next, 0), kKanaNo);
}
// だけ (and not のみ, which shares its part of speech).
inline bool isDake(const WordNode& w) {
    return moraCountOf(&w) == 2 && moraIs(moraAt(w, 0), kKanaDa) && moraIs(moraAt(w, 1), kKanaKe);
}
inline bool isKanji(uint16_t c) {
    return c >= 0x889F && c <= 0xFCFC;
}
inline uint16_t surfaceAt(const WordNode& w, int i) {
    if (w.entry == nullptr || w.entry->surface == nullptr || i >= w.entry->surfaceLength) return 0;
    return characterAt(w.entry->surface, static_cast<size_t>(i));
}
inline uint16_t entryFirstCharacter(const WordNode& w) {
    return surfaceAt(w, 0);
}

}  // namespace kvxlang
