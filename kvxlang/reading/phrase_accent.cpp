#include "kvxlang/reading/phrase_accent.h"

#include "kvxlang/reading/flat_before_mo.h"
#include "kvxlang/reading/kana_codes.h"
#include "kvxlang/reading/prosody_helpers.h"

namespace kvxlang {
namespace {

constexpr uint16_t kPosSuffixVerb = 41;            // れる, られる, せる, させる
constexpr uint16_t kPosConjunctiveGa = 274;        // が joining two clauses
constexpr uint16_t kPosPast = 197;                 // た, だ
constexpr uint16_t kPosDesu = 221;                 // です
constexpr uint16_t kPosNai = 150;                  // ない
constexpr uint16_t kPosNaiPast = 148;              // なかっ
constexpr uint16_t kPosNaiContinuative = 149;      // なく
constexpr uint16_t kPosNaiConditional = 152;       // なけれ
constexpr uint16_t kPosNaiConditionalShort = 153;  // なきゃ, なけりゃ

// A value nibble: 0..13 as they stand, 15 for -1 and 14 for -2.
int value(uint8_t v) {
    return v >= 14 ? v - 16 : v;
}

void setAccent(WordNode& w, int a) {
    w.wordAccent = static_cast<int8_t>(a < -128 ? -128 : a > 127 ? 127 : a);
    w.accentPosition = static_cast<int16_t>(w.wordAccent);
}
void lower(WordNode& w) {
    setAccent(w, w.wordAccent - 1);
}

bool hasNoConsonant(uint16_t m) {
    return m < kMoraCount && moraConsonant(m) == kConsonantNone;
}
// ai, ei (accented イ) or ou (accented ウ): the nucleus belongs on the first of the pair.
bool isDiphthongTail(uint16_t before, uint16_t m) {
    if (before == kMoraNone || m >= kMoraCount || moraConsonant(m) != kConsonantNone) return false;
    const uint8_t pv = moraVowel(before), v = moraVowel(m);
    if (v == kVowelI) return pv == kVowelA || pv == kVowelE;
    if (v == kVowelU) return pv == kVowelO;
    return false;
}

// A verb form, a verb ending or the past た: the words after which a clause-joining particle
// takes the nucleus rule of a predicate. ない and the other auxiliaries keep their own.
bool afterPlainPredicate(const WordNode* q) {
    if (q == nullptr) return false;
    return q->prosodicClass == 6 || (q->prosodicClass == 13 && q->subclass != 5) ||
           (q->prosodicClass == 10 && q->partOfSpeech() == kPosPast);
}

// The word ends a sentence that is not a question: the unit's last word before "。" or "．".
bool endsStatement(const WordNode& w) {
    if (w.boundaryState == kStateSentenceEnd) return true;
    const WordNode* n = w.next;
    return n != nullptr && n->partOfSpeech() == kPosSentenceEnd &&
           n->boundaryState != kStateQuestionEnd;
}

bool singleKanji(const WordNode* w) {
    return w && w->entry && w->entry->surfaceLength == 1 && isKanji(surfaceAt(*w, 0));
}

bool adjustForAttribute2(WordNode& w) {
    uint8_t* at = w.accentAttributes;
    if (w.wordAccent >= 2) {
        lower(w);
    } else if (value(at[kV0]) >= 2) {
        w.accentPosition = w.wordAccent;
    } else {
        return false;
    }
    if (at[kF0] == 5 && value(at[kV0]) > 1) --at[kV0];
    return true;
}

bool nucleusOnSecondAtPhraseStart(const WordNode& w) {
    const uint16_t pos = w.partOfSpeech();
    if (pos == kPosMo) return isMono(w);
    if (pos == kPosDake) return isDake(w);
    return (pos == kPosDarou || pos == kPosDeshou) && moraCountOf(&w) == 2;
}

// A particle that may stand between an interrogative and も without keeping its accent: に, と,
// へ, から (ダレニモ, ドコカラモ).
bool linksToMo(const WordNode* w) {
    if (w == nullptr || w->prosodicClass != 9) return false;
    const int count = moraCountOf(w);
    if (count == 1) {
        const uint16_t m = w->moraCodes[0];
        return moraIs(m, kKanaNi) || moraIs(m, kKanaTo) || moraIs(m, kKanaHe);
    }
    return count == 2 && moraIs(w->moraCodes[0], kKanaKa) && moraIs(w->moraCodes[1], kKanaRa);
}

// も (or とも, にも) after an interrogative that begins the phrase, directly or after the
// particles above, leaves the phrase flat: ナ’ニ but ナニモ, ダ’レ but ダレニモ. でも keeps the
// accent (ダ’レデモ).
bool flatBeforeMo(const WordNode& w, const WordNode& r) {
    const int rm = moraCountOf(&r);
    if (r.prosodicClass != 9 || rm == 0 || rm > 2 || !moraIs(r.moraCodes[rm - 1], kKanaMo))
        return false;
    if (rm == 2 && !moraIs(r.moraCodes[0], kKanaTo) && !moraIs(r.moraCodes[0], kKanaNi))
        return false;
    const WordNode* h = &w;
    if (rm == 1 && linksToMo(h) && h->prev != nullptr && !isBoundary(h->prev->boundaryState))
        h = h->prev;
    const bool startsPhrase = h->prev == nullptr || isBoundary(h->prev->boundaryState);
    return startsPhrase && losesAccentBeforeMo(*h);
}

}  // namespace

void adjustWordAccents(UnitContext& unit) {
    for (PhraseChunk* c = unit.firstChunk; c != nullptr; c = c->next) {
        if (c == unit.firstChunk || c->firstWord == nullptr || c->prev == nullptr) continue;
        WordNode& f = *c->firstWord;
        if (f.accentAttributes[kF0] == 8 && c->prev->target == c) {
            setAccent(f, moraCountOf(&f));
            f.accentAttributes[kF0] = 0;
        }
    }
    for (WordNode* w = unit.firstNode; w != nullptr; w = w->next) {
        WordNode* q = w->prev;
        WordNode* r = w->next;
        uint8_t* at = w->accentAttributes;
        const uint16_t pos = w->partOfSpeech();
        const uint16_t qpos = q ? q->partOfSpeech() : 0;
        const uint8_t qa = q ? q->attributeA : 0;
        if (w->prosodicClass == 9) {
            if (pos == 251 && at[kF0] == 2) {
                if (q != nullptr) {
                    const bool tsugi = moraCountOf(q) == 2 &&
                                       (moraIs(q->moraCodes[0], kKanaTsu) ||
                                        moraIs(q->moraCodes[0], kKanaTsu, kDevoiceMark)) &&
                                       (moraIs(q->moraCodes[1], kKanaGi) ||
                                        moraIs(q->moraCodes[1], kKanaGi, kNasalMark) ||
                                        moraIs(q->moraCodes[1], kKanaKi, kSemiVoiced));
                    if (q->prosodicClass == 1 && moraCountOf(q) > 1 && !tsugi &&
                        q->accentAttributes[kA2] != 5) {
                        if (q->accentAttributes[kA2] == 6) at[kF0] = 7;
                    } else {
                        at[kF0] = 1;
                    }
                }
            } else {
                const bool afterPredicate = qa == 3 || qa == 4;
                const bool endsChunk = w->chunk && w->chunk->lastWord == w;
                const uint16_t rel = w->chunk ? w->chunk->relationType : 0;
                if (((pos == 250 || pos == 266 || pos == 253) && afterPredicate) ||
                    ((pos == 255 || pos == 278) && afterPredicate && endsChunk &&
                     (rel == 5 || rel == 2) && hasClass(r, 6)) ||
                    ((pos == 255 || pos == 278) && (qpos == 201 || qpos == 205 || qpos == 212))) {
                    at[kF1] = 3;
                    at[kV1] = 0;
                } else if ((pos == 255 || pos == kPosConjunctiveGa) && afterPlainPredicate(q)) {
                    // The quoting と and the clause-joining が after a flat verb form put the
                    // nucleus on its last mora (ノレル’ト, スル’ト, シタ’ガ); an accented form
                    // keeps its own.
                    at[kF1] = 3;
                    at[kV1] = 0;
                } else if (((pos == 255 || pos == 278) && r && r->partOfSpeech() == 279) ||
                           (pos == 279 && hasClass(r, 6, 4) &&
                            (r->attributeA == 1 || r->attributeA == 5))) {
                    at[kF1] = 3;
                    at[kV0] = 0;
                }
            }
        } else if (w->prosodicClass == 10) {
            if (((pos == 233 || pos == 237) && (qa == 3 || qa == 4)) ||
                ((pos == 179 || pos == 180) && hasClass(q, 10))) {
                at[kF1] = 3;
                at[kV1] = 0;
            }
        }
        if (w->prosodicClass == 9 || w->prosodicClass == 10) {
            const bool startsPhrase = q == nullptr || isBoundary(q->boundaryState);
            if (startsPhrase && at[kV0] != 0) setAccent(*w, value(at[kV0]));
            // The conjectural だろう and でしょう, and もの and だけ, that start a phrase carry the
            // nucleus on their second mora (ダロ’ー, デショ’ー, モノ’デス, ダケ’デ).
            if (startsPhrase && nucleusOnSecondAtPhraseStart(*w)) setAccent(*w, 2);
            continue;
        }
        if (hasClass(w, 6, 2)) {
            // Only a nucleus on the stem's last mora moves back before the continuative's
            // ending (タベ’ル -> タ’ベタ); one further in stays (カンガ’エル -> カンガ’エタ).
            const bool onLast = w->wordAccent == moraCountOf(w);
            if (w->attributeA == 2 && w->wordAccent > 1 && onLast)
                lower(*w);
            else if (hasClass(r, 13, 2) && r->attributeA == 2 && w->wordAccent >= 2 && onLast)
                lower(*w);
        } else if ((hasClass(w, 6, 3) || hasClass(w, 6, 4)) && hasClass(r, 6, 5)) {
            r->accentAttributes[kF0] = 1;
            r->accentAttributes[kF1] = 1;
            const int count = moraCountOf(w);
            if (count < w->wordAccent && r->attributeA == 2) {
                setAccent(*w, count);
                const uint16_t lastMora = moraAt(*w, count - 1);
                if (count > 1 && (isSpecialMora(lastMora) || hasNoConsonant(lastMora))) lower(*w);
            }
        }
        bool changed = false;
        // An adjective accented on its stem's last mora moves the nucleus back before the
        // endings of its continuative and past forms, whatever the stem's length (タカ’イ ->
        // タ’カク, ハゲシ’イ -> ハゲ’シク), except the adjectives in -ない, which keep it on
        // ナ (スクナ’ク, エンリョナ’ク).
        const int am = moraCountOf(w);
        if (w->prosodicClass == 7 && am >= 2 && w->wordAccent > 1 &&
            (am == 2 || (w->wordAccent == am && !moraIs(moraAt(*w, am - 1), kKanaNa))) &&
            ((hasClass(r, 13) && (r->attributeA == 2 || r->attributeA == 5)) ||
             hasClass(r, 12, 1))) {
            lower(*w);
            changed = true;
        }
        if (!changed && w->prosodicClass != 6) {
            if ((pos == 41 || pos == 42 || pos == 67 || pos == 68) && w->attributeA == 2) {
                if (adjustForAttribute2(*w)) continue;
            }
            if (pos == kPosCompound && w->attributeA == 2 && w->entry &&
                (w->entry->presence & kHasCompoundPattern) &&
                w->entry->compound.connection[3] == 8 &&
                (w->entry->compound.connection[4] == 2 || w->entry->compound.connection[4] == 3) &&
                r != nullptr) {
                const uint16_t rp = r->partOfSpeech();
                const bool excluded = (rp >= 147 && rp <= 153) || (rp >= 161 && rp <= 178) ||
                                      (rp >= 181 && rp <= 184) || (rp >= 480 && rp <= 484);
                if (!excluded) adjustForAttribute2(*w);
            }
        }
    }
}

int accentContext(const WordNode& w) {
    // A verb-forming suffix (られ, させ, すぎ) is followed as a verb is (トラレ’テ).
    if (w.prosodicClass == 6 || w.prosodicClass == 10 ||
        (w.prosodicClass == 13 && w.subclass != 5) || hasClass(&w, 12, 4))
        return 1;
    if (w.prosodicClass == 7 || hasClass(&w, 13, 5)) return 2;
    return 0;
}

void selectAttributes(const WordNode& w, const WordNode& r, int* f, int* v) {
    const int context = accentContext(w);
    static const int kF[3] = {kF0, kF1, kF2};
    static const int kV[3] = {kV0, kV1, kV2};
    for (int i = context; i >= 0; --i) {
        const uint8_t fi = r.accentAttributes[kF[i]];
        if (fi != 0) {
            *f = fi > 7 ? 0 : fi;
            *v = value(r.accentAttributes[kV[i]]);
            return;
        }
    }
    *f = 0;
    *v = value(r.accentAttributes[kV0]);
}

int applyCombinationTable(WordNode& w, WordNode& r, int f, int v) {
    static const uint8_t kTable[7][4] = {
        {0, 1, 1, 1}, {0, 1, 1, 0}, {2, 1, 1, 1}, {0, 2, 2, 2},
        {2, 2, 2, 2}, {2, 5, 5, 5}, {0, 0, 0, 0},
    };
    if (f < 1) f = 1;
    if (f > 7) f = 7;
    const int p = w.accentPosition;
    const int n = w.phraseLength;
    const int column = p <= 0 ? 0 : p == 1 ? 1 : p < n ? 2 : 3;
    const int result = kTable[f - 1][column];
    switch (result) {
        case kCombineFlat:
            r.accentPosition = 0;
            break;
        case kCombineKeep:
            r.accentPosition = static_cast<int16_t>(p);
            break;
        case kCombineShift:
            r.accentPosition = static_cast<int16_t>(n + v);
            break;
        default:
            w.boundaryState = kStateMinorPhraseBoundary;
            r.accentPosition = static_cast<int16_t>(v);
            break;
    }
    return result;
}

int combineWithNext(WordNode& w, WordNode& r) {
    const int n = w.phraseLength;
    const int p = w.accentPosition;
    int result;
    auto ownAccent = [&] {
        if (r.wordAccent != 0) {
            r.accentPosition = static_cast<int16_t>(n + r.wordAccent);
            return int{kCombineShift};
        }
        r.accentPosition = 0;
        return int{kCombineFlat};
    };
    if (hasClass(&w, 11) && w.accentAttributes[kA2] == 2) {
        // A flat word after a prefix whose value is set takes the nucleus that many morae
        // into it (シンテ’ーアン, サイコ’ーチク); after any other prefix it stays flat.
        const int pv = value(w.accentAttributes[kV0]);
        if (r.wordAccent == 0 && pv > 0) {
            r.accentPosition = static_cast<int16_t>(n + pv);
            return kCombineShift;
        }
        return ownAccent();
    }
    int f = r.accentAttributes[kF0];
    int v = value(r.accentAttributes[kV0]);
    const uint8_t rc = r.prosodicClass;
    if (rc == 9 || rc == 10 || rc == 13) {
        const uint16_t wp = w.partOfSpeech();
        if (w.prosodicClass == 9 && rc == 9 && p == 0) {
            r.accentPosition = static_cast<int16_t>(n);
            result = kCombineShift;
        } else if (w.prosodicClass == 10 && rc == 9 && (wp == 201 || wp == 205 || wp == 234) &&
                   (r.accentAttributes[kF0] == 1 || r.accentAttributes[kF0] == 2) && p == 0) {
            r.accentPosition = static_cast<int16_t>(n);
            result = kCombineShift;
        } else {
            selectAttributes(w, r, &f, &v);
            if (f == 0) f = 1;
            result = applyCombinationTable(w, r, f, v);
        }
    } else if (f > 7) {
        // 8 and above mark special words; they combine like a word without a type.
        f = 0;
        result = -1;
    } else {
        // A word that combines differently after a verb or an adjective than after a noun
        // (the dependent noun の: キク’ノワ after a flat verb, but ハシノ after a noun) takes
        // the pair of that context whatever its own class.
        int fc = 0, vc = 0;
        selectAttributes(w, r, &fc, &vc);
        if (fc != 0 && fc != f) {
            f = fc;
            v = vc;
        }
        result = -1;
    }
    if (result < 0 && f != 0) {
        result = applyCombinationTable(w, r, f, v);
    } else if (result < 0) {
        const WordNode* wp = w.prev;
        const WordNode* after = r.next;
        if (hasClass(&r, 6, 5) && !hasClass(&w, 11)) {
            // する after a noun keeps the noun's nucleus (ケ’ンサスル, キ’フシタ) and leaves a
            // flat noun flat (ベンキョースル); only a nucleus on the noun's last mora goes.
            const bool keep = p > 0 && p < n && w.prosodicClass != 6;
            r.accentPosition = static_cast<int16_t>(keep ? p : 0);
            result = keep ? kCombineKeep : kCombineFlat;
        } else if (p > 0 && p <= n - moraCountOf(&w) && hasClass(&w, 6, 5) &&
                   (hasClass(&r, 12, 4) || (rc == 6 && r.subclass != 4))) {
            // The passive, causative or dependent verb of such a する keeps the noun's
            // nucleus too (ケ’ンササレル, カ’クホサセル).
            r.accentPosition = static_cast<int16_t>(p);
            result = kCombineKeep;
        } else if (rc == 6 && ((hasClass(&w, 13) && hasClass(wp, 6) && hasClass(wp->prev, 11)) ||
                               (hasClass(&w, 6) && hasClass(wp, 11)))) {
            result = ownAccent();
        } else if (p == 0 && hasClass(&r, 12, 4) && w.prosodicClass == 9) {
            // A dependent verb after the particle of a flat verb (売られて|いる) adds no
            // nucleus: the whole chain reads flat in Tokyo speech.
            r.accentPosition = 0;
            result = kCombineFlat;
        } else if (p > 0 && hasClass(&r, 12, 4) &&
                   (w.prosodicClass == 6 || w.prosodicClass == 13) &&
                   r.partOfSpeech() != kPosSuffixVerb && (startsWithTe(&r) || endsWithTe(&w))) {
            // A dependent verb joined to the te-form of an accented verb adds no nucleus of
            // its own (フ’ッテキタ, カカ’ッテキタ, オヨ’イデイタ).
            r.accentPosition = static_cast<int16_t>(p);
            result = kCombineKeep;
        } else if (p == 0 && r.partOfSpeech() == kPosSuffixVerb &&
                   (w.prosodicClass == 6 || w.prosodicClass == 13)) {
            // The passive and causative of a flat verb stay flat (トメラレタ, イワセル,
            // チューモクサレル); only an accented verb gives them a nucleus.
            r.accentPosition = 0;
            result = kCombineFlat;
        } else if (!hasClass(&w, 11) && ((rc == 6 && r.subclass != 4) || hasClass(&r, 12, 4) ||
                                         hasClass(&r, 12, 2) || rc == 7)) {
            const int rm = moraCountOf(&r);
            if (hasClass(after, 13)) {
                const int a = n + rm + moraCountOf(after) - 1;
                r.accentPosition = static_cast<int16_t>(a);
                const_cast<WordNode*>(after)->accentPosition = static_cast<int16_t>(a);
            } else {
                // Before た and て a one-mora passive or causative leaves the nucleus on the
                // mora before it, as a verb's past and te-forms do (トラ’レテ, イジラ’レタ).
                const bool back = rm > 1 || (r.partOfSpeech() == kPosSuffixVerb && taOrTe(after));
                r.accentPosition = static_cast<int16_t>(back ? n + rm - 1 : n + 1);
            }
            result = kCombineShift;
        } else {
            if (v == 0) {
                f = 5;
                v = r.wordAccent == 0 || r.wordAccent == moraCountOf(&r) ? 1 : r.wordAccent;
                if (moraCountOf(&r) < 3 && r.wordAccent == 0 && singleKanji(&r) &&
                    (rc == 1 || rc == 12)) {
                    v = 0;
                    const bool beginsChunk = w.chunk && w.chunk->firstWord == &w;
                    const bool afterPrefix = wp && wp->prev && hasClass(wp, 11);
                    if ((beginsChunk || afterPrefix) && singleKanji(&w) && moraCountOf(&w) < 3 &&
                        !(moraCountOf(&w) == 1 && moraCountOf(&r) == 1))
                        f = 7;
                }
            }
            result = applyCombinationTable(w, r, f, v);
        }
    }
    if (r.partOfSpeech() == 214 && p == 0) r.accentPosition = static_cast<int16_t>(n + 3);
    // A statement that ends in a noun and します keeps the noun's accent, flat or not
    // (ショーカイシマス, オネガイシマス): the sentence-final ます adds no nucleus there.
    if (r.partOfSpeech() == kPosMasu && hasClass(&w, 6, 5) && w.prev != nullptr &&
        !isBoundary(w.prev->boundaryState) && w.prev->prosodicClass != 6 &&
        w.prev->prosodicClass != 9 && w.prev->prosodicClass != 10 && w.prev->prosodicClass != 13 &&
        endsStatement(r)) {
        r.accentPosition = static_cast<int16_t>(p);
        result = kCombineKeep;
    }
    // ます and ない after a dependent verb keep an earlier nucleus of the te-form before it
    // (ツヨ’メテイマス, オモ’ッテイナイ); after a flat chain ます takes its own (シッテイマ’ス)
    // and ない leaves the te-form and いる flat (ヘッテイナイ).
    if ((isMasu(r) || r.partOfSpeech() == kPosNai) && w.prev != nullptr &&
        hasClass(w.prev, 12, 4) && hasClass(&w, 13)) {
        if (p > 0 && p <= n - moraCountOf(&w) - moraCountOf(w.prev)) {
            r.accentPosition = static_cast<int16_t>(p);
            result = kCombineKeep;
        } else if (r.partOfSpeech() == kPosNai && startsWithTe(w.prev)) {
            r.accentPosition = 0;
            result = kCombineFlat;
        }
    }
    // So does a statement that ends in です: after a flat word it stays flat (ヨテーデス,
    // カンタンデス), after an accented one the earlier nucleus stands.
    if (r.partOfSpeech() == kPosDesu && p >= 0 && endsStatement(r)) {
        r.accentPosition = static_cast<int16_t>(p);
        result = kCombineKeep;
    }
    // The past, conditional and te-forms of ない inflect like an adjective: after a flat verb
    // their first mora carries the nucleus (イワナ’カッタ, イワナ’ケレバ, シナ’キャ, イワナ’クテ);
    // after an accented one the table's result stands (トラ’ナケレバ). なく before anything but
    // て stays flat (イワナクナル).
    const uint16_t rp = r.partOfSpeech();
    const bool naiTe = rp == kPosNaiContinuative && taOrTe(r.next) && startsWithTe(r.next);
    if ((rp == kPosNaiPast || rp == kPosNaiConditional || rp == kPosNaiConditionalShort || naiTe) &&
        p == 0 && w.prosodicClass != 9)
        r.accentPosition = static_cast<int16_t>(n + 1);
    return result;
}

namespace {

WordNode* phraseEnd(WordNode* w) {
    while (w->next != nullptr && !isBoundary(w->boundaryState)) w = w->next;
    return w;
}

int clampedAccent(const WordNode& w, int a) {
    // An accent never lies past the phrase it belongs to, nor before its start.
    if (a < 0) return 0;
    return a > w.phraseLength ? w.phraseLength : a;
}

// An auxiliary or conjugation ending after a verb, an adjective or another ending (書い|た,
// ござい|ました, なかっ|た): it never starts a phrase of its own, whatever nucleus it brings.
// べき keeps the phrase it may start (ココロザ’ス|ベ’キデワ).
bool endingOfPredicate(const WordNode& q, const WordNode& s) {
    if (s.prosodicClass != 10 && s.prosodicClass != 13) return false;
    if (s.partOfSpeech() == kPosBeki) return false;
    const uint8_t c = q.prosodicClass;
    return c == 6 || c == 7 || c == 10 || c == 12 || c == 13;
}

void splitPhrase(WordNode* w, WordNode* e) {
    WordNode* q = w;
    int t = w->phraseLength;
    while (q != nullptr && !isBoundary(q->boundaryState) && q->next != nullptr) {
        WordNode* s = q->next;
        int f = 0, v = 0;
        selectAttributes(*q, *s, &f, &v);
        const int16_t saved = s->accentPosition;
        const int result = applyCombinationTable(*q, *s, f, v);
        if (q == w) s->accentPosition = saved;
        int f2 = 0, v2 = 0;
        if (s->next) selectAttributes(*s, *s->next, &f2, &v2);
        const int c = moraCountOf(s);
        s->phraseLength = static_cast<uint16_t>(t + c);
        const bool cut =
            !isBoundary(s->boundaryState) && !endingOfPredicate(*q, *s) &&
            (((q != w || w->accentPosition != w->phraseLength) && f > 2 && f < 7 && v > 0) ||
             (s->next && v == c && f2 > 2 && f2 < 7 && v2 == 0 && (q != w || c > 1)) ||
             result == kCombineSplit);
        if (!cut) {
            q = s;
            t += c;
            continue;
        }
        q->boundaryState = kStateMinorPhraseBoundary;
        s->phraseLength = static_cast<uint16_t>(c);
        s->accentPosition = static_cast<int16_t>(v);
        s->accentMarkType = 2;
        for (WordNode* cur = s; cur->next && !isBoundary(cur->boundaryState);) {
            WordNode* nx = cur->next;
            int fn = 0, vn = 0;
            selectAttributes(*cur, *nx, &fn, &vn);
            const int rr = applyCombinationTable(*cur, *nx, fn, vn);
            nx->accentMarkType = 2;
            if (nx != e) {
                e->accentPosition = nx->accentPosition;
                e->accentMarkType = 2;
            }
            if (rr == kCombineKeep || rr == kCombineSplit) break;
            nx->phraseLength = static_cast<uint16_t>(cur->phraseLength + moraCountOf(nx));
            cur = nx;
        }
        return;
    }
}

}  // namespace

void combinePhraseAccents(UnitContext& unit) {
    int n = 0;
    bool startsWithOwnAccent = false;  // a word cut off by a split keeps the accent it was given
    for (WordNode* w = unit.firstNode; w != nullptr; w = w->next)
        w->phraseLength = static_cast<uint16_t>(moraCountOf(w));
    for (WordNode* w = unit.firstNode; w != nullptr && w->next != nullptr; w = w->next) {
        if (n == 0 && !startsWithOwnAccent) w->accentPosition = w->wordAccent;
        startsWithOwnAccent = false;
        n += moraCountOf(w);
        w->phraseLength = static_cast<uint16_t>(n);
        WordNode* r = w->next;
        r->phraseLength = static_cast<uint16_t>(moraCountOf(r));
        if (!isBoundary(w->boundaryState)) {
            r->phraseLength = static_cast<uint16_t>(n + moraCountOf(r));
            const int result = combineWithNext(*w, *r);
            if (result != kCombineSplit) {
                const int a = r->accentPosition;
                const int big = w->phraseLength;
                uint16_t accented = kMoraNone, before = kMoraNone;
                if (a > big && a <= r->phraseLength) {
                    accented = moraAt(*r, a - big - 1);
                    before = a - big > 1 ? moraAt(*r, a - big - 2) : kMoraNone;
                } else if (a > big - moraCountOf(w) && a <= big) {
                    const int i = a - (big - moraCountOf(w)) - 1;
                    accented = moraAt(*w, i);
                    before = moraAt(*w, i - 1);
                }
                if (accented != kMoraNone &&
                    (isSpecialMora(accented) || isDiphthongTail(before, accented)))
                    r->accentPosition = static_cast<int16_t>(a - 1);
                if (flatBeforeMo(*w, *r)) r->accentPosition = 0;
            }
            if (result == kCombineSplit) {
                // w now ends its phrase; r starts the next one with the accent the table gave,
                // counted from r's own start.
                n = 0;
                startsWithOwnAccent = true;
                continue;
            }
            if ((result == kCombineKeep || result == kCombineSplit) &&
                !isBoundary(r->boundaryState) &&
                (r->prosodicClass == 9 || r->prosodicClass == 10) &&
                (r->next == nullptr || !isBoundary(r->next->boundaryState))) {
                WordNode* e = phraseEnd(w);
                splitPhrase(w, e);
                n = 0;
                w = e;
                if (w->next == nullptr) break;
                continue;
            }
        } else {
            n = 0;
            if (w->accentPosition == w->phraseLength) w->accentPosition = 0;
        }
    }
    // Keep every nucleus inside its phrase.
    for (WordNode* w = unit.firstNode; w != nullptr; w = w->next)
        w->accentPosition = static_cast<int16_t>(clampedAccent(*w, w->accentPosition));
}

void markTypeOne(UnitContext& unit) {
    bool h = false, k = false;
    for (WordNode* w = unit.firstNode; w != nullptr; w = w->next) {
        if (w->prosodicClass == 6 || w->prosodicClass == 7) {
            const bool prevToo =
                w->prev && (w->prev->prosodicClass == 6 || w->prev->prosodicClass == 7);
            k = !prevToo;
        }
        if (!isBoundary(w->boundaryState)) continue;
        if (h && w->accentPosition != 0 && w->accentMarkType == 0) w->accentMarkType = 1;
        h = w->accentPosition != 0;
        if (w->boundaryState <= 6) {
            if (isPause(w->boundaryState) && k && w->phraseLength < 7 && w->accentMarkType == 0)
                w->accentMarkType = 1;
            h = false;
            k = false;
        }
    }
}

}  // namespace kvxlang
