#include "kvxlang/reading/phrasing.h"

#include <new>
#include <vector>

#include "kvxlang/reading/kana_codes.h"
#include "kvxlang/reading/phrase_accent.h"
#include "kvxlang/reading/prosody_helpers.h"
#include "kvxlang/reading/separate_prefixes.h"

namespace kvxlang {
namespace {

constexpr uint16_t kPosObjectParticle = 252;  // を
constexpr uint16_t kPosNo = 251;              // の
constexpr uint16_t kPosQuotingTo = 255;       // と
constexpr uint16_t kPosNi = 253;              // に
constexpr uint16_t kPosYou = 130;             // よう of ように
constexpr uint16_t kPosNaiFirst = 148;        // forms of the auxiliary ない: なかっ ...
constexpr uint16_t kPosNaiLast = 152;         // ... to なけれ
constexpr uint16_t kPosNaiShort = 153;        // なきゃ, なけりゃ
constexpr uint16_t kPosNaiDe = 229;           // ない before で
constexpr uint16_t kPosNaiForm = 150;         // ない ending a clause
constexpr uint16_t kPosNode = 282;            // ので
constexpr uint16_t kPosBa = 284;              // ば
constexpr uint16_t kPosDependentNoun = 3;     // こと, の, ため
constexpr uint16_t kPosPrefixO = 80;          // お before a noun
constexpr uint16_t kPosPrefixGo = 81;         // ご before a noun
constexpr uint16_t kHiraganaO = 0x82A8;       // お
constexpr uint16_t kHiraganaGo = 0x82B2;      // ご
constexpr uint16_t kHiraganaTsu = 0x82C2;     // つ of について
constexpr uint16_t kHiraganaYo = 0x82E6;      // よ of によって
constexpr uint16_t kHiraganaTo = 0x82C6;      // と of にとって
constexpr uint16_t kKanjiTai = 0x91CE;        // 対 of に対して
constexpr uint16_t kKanjiKan = 0x8AD6;        // 関 of に関して
constexpr uint16_t kPosDeterminer = 24;       // この, その, ある
constexpr uint16_t kPosCopulaDe = 220;        // で of である
constexpr uint16_t kPosAru = 184;             // ある
constexpr uint16_t kPosNumeral = 12;          // a number written in digits or kanji
constexpr uint16_t kPosPrefix = 82;           // a prefix before a noun
constexpr uint16_t kPosVerbalNoun = 2;        // a noun that takes する
constexpr uint16_t kPosSuruFirst = 108;       // forms of する from し (未然) ...
constexpr uint16_t kPosSuruLast = 115;        // ... to せよ (命令)
constexpr uint16_t kPosSuffixNoun = 11;       // a suffix noun after a stem (性, 線)
constexpr uint16_t kPosSuruIrrealis = 108;    // し, しよ of する before ない, よう
constexpr uint16_t kPosConjunctive = 272;     // けど, けれども, どころか
constexpr uint16_t kPosIchidanStem = 99;      // 食べ, 居
constexpr uint16_t kPosIchidanStem2 = 100;    // くれ, 得
constexpr uint16_t kPosAdjectiveKu = 493;     // く of an adjective's continuative
constexpr uint16_t kPosAruFirst = 184;        // forms of the auxiliary ある: ある ...
constexpr uint16_t kPosAruLast = 189;         // ... to あり
constexpr uint16_t kPosNaraAuxiliary = 213;   // なら, taken as the copula's conditional
constexpr uint16_t kPosNaruAuxiliary = 384;   // なる, taken as an auxiliary
constexpr uint16_t kPosNariParticle = 296;    // なり, やら
constexpr uint16_t kPosCopulaFirst = 214;  // forms of the copula: だ, な, だろ, で, です ...
constexpr uint16_t kPosCopulaLast = 222;   // ... to でしょ
constexpr uint16_t kPosPastTa = 197;       // た
constexpr uint16_t kPosPastDa = 198;       // だ after a voiced sound
constexpr uint16_t kPosKa = 307;           // か
constexpr uint16_t kPosTara = 196;         // たら
constexpr uint16_t kPosChau = 58;          // ちゃ of ちゃう

// A verb, an adjective, an auxiliary or a conjugation ending: a word that may end a clause.
bool isPredicate(const WordNode& w) {
    const uint8_t c = w.prosodicClass;
    return c == 6 || c == 7 || c == 10 || c == 13;
}

// The particle て or で of a te-form: after a verb, an adjective or an auxiliary.
bool teForm(const WordNode& e) {
    if (e.prosodicClass != 9 || moraCountOf(&e) != 1 || e.prev == nullptr) return false;
    if (!isTeMora(e.moraCodes[0])) return false;
    const uint8_t c = e.prev->prosodicClass;
    return c == 6 || c == 7 || c == 10 || c == 12 || c == 13;
}

bool isPauseOrPhrase(uint16_t s) {
    return s >= 1 && s <= 6;
}
void strengthen(WordNode& w, uint16_t s) {
    if (w.boundaryState > s) w.boundaryState = s;
}

int morae(const PhraseChunk* c) {
    return c ? c->cumulativeMorae : 0;
}

// The chunk's words are all kept and it carries a last word.
bool usable(const PhraseChunk* c) {
    return c != nullptr && c->firstWord != nullptr && c->lastWord != nullptr;
}

// A chunk's target, none when all of the target's words were removed (the relation type then
// reads 6).
const PhraseChunk* liveTarget(const PhraseChunk& c) {
    return usable(c.target) ? c.target : nullptr;
}
uint16_t liveRelation(const PhraseChunk& c) {
    return c.target != nullptr && !usable(c.target) ? 6 : c.relationType;
}

bool isLight(const WordNode* first) {
    if (first == nullptr) return false;
    const uint8_t a1 = first->accentAttributes[kA1];
    return a1 == 8 || a1 == 4 || hasClass(first, 6, 5);
}

// A noun other than a dependent one followed by another noun: they read as one compound.
bool nounBeforeNoun(const WordNode& w) {
    return w.prosodicClass == 1 && w.subclass != 3 && w.partOfSpeech() != 133 &&
           hasClass(w.next, 1);
}

// The combination pair that r has for following a verb or an adjective form w (context 1 or
// 2 of the accent attributes), when w is one and r has a pair of its own there.
bool predicateContextPair(const WordNode& w, const WordNode& r, int* f, int* v) {
    const int context = accentContext(w);
    if (context == 0) return false;
    const uint8_t fc = r.accentAttributes[context == 1 ? kF1 : kF2];
    if (fc == 0 || fc > 7) return false;
    selectAttributes(w, r, f, v);
    return *f == fc;
}

std::vector<PhraseChunk*> chunkList(UnitContext& unit) {
    std::vector<PhraseChunk*> chunks;
    for (PhraseChunk* c = unit.firstChunk; c != nullptr; c = c->next)
        if (usable(c)) chunks.push_back(c);
    return chunks;
}

}  // namespace

void placeShortPauses(UnitContext& unit) {
    for (WordNode* w = unit.firstNode; w != nullptr; w = w->next) {
        if (w->next == nullptr || beginsWithJoinedMora(w->next)) continue;
        if (w->accentAttributes[kA2] == 4) strengthen(*w, 4);
        if (w->partOfSpeech() == 13 && !(moraCountOf(w) == 2 && moraIs(w->moraCodes[0], kKanaDa) &&
                                         moraIs(w->moraCodes[1], kKanaI)))
            strengthen(*w, 4);
        if (w->partOfSpeech() == 255 && w->prev && isPause(w->prev->boundaryState))
            strengthen(*w, 4);
    }
}

void placeChunkPauses(UnitContext& unit) {
    std::vector<PhraseChunk*> chunks;
    try {
        chunks = chunkList(unit);
    } catch (const std::bad_alloc&) {
        return;  // without memory for the list the unit keeps its other boundaries
    }
    const size_t n = chunks.size();
    if (n < 2) return;
    const PhraseChunk* last = chunks[n - 1];

    // Pass 1: short pauses and major phrase boundaries.
    const PhraseChunk* s = last;
    const PhraseChunk* t = last;
    for (size_t i = n - 1; i-- > 0;) {
        PhraseChunk& c = *chunks[i];
        const PhraseChunk* next = chunks[i + 1];
        WordNode& w = *c.lastWord;
        if (!beginsWithJoinedMora(next->firstWord)) {
            const int p = i > 0 ? morae(chunks[i - 1]) : 0;
            const PhraseChunk* target = liveTarget(c);
            const uint16_t relation = liveRelation(c);
            const int d = morae(s) - p;
            const int own = morae(&c) - p;
            const int e = target ? morae(target) - p : 99;
            const int a = target ? morae(target) - morae(&c) : 99;
            const bool far = d - own > 3;
            const bool light = isLight(next->firstWord);
            const WordNode* nf = next->firstWord;
            if (w.boundaryState > 4) {
                if (w.prosodicClass == 4 || w.prosodicClass == 5) {
                    w.boundaryState = 4;
                } else if (hasClass(nf, 2) || hasClass(nf, 4) || hasClass(nf, 5)) {
                    w.boundaryState = 4;
                } else if (relation != 6 && target && target != next &&
                           (target->index <= s->index || e > 13 || d > 13) && far && !light) {
                    w.boundaryState = 4;
                } else if (relation != 6 && target && a > 8 && far && !light) {
                    if (!(w.prosodicClass == 15 && hasClass(w.next, 14))) w.boundaryState = 4;
                } else if (relation != 6 && target) {
                    // linked nearby: no pause
                } else {
                    const bool roomy = morae(next) - morae(&c) > 4;
                    if (roomy && far && !(w.prosodicClass == 14 && hasClass(nf, 14)) &&
                        !(w.prosodicClass == 15 && hasClass(w.next, 14)) && !nounBeforeNoun(w))
                        w.boundaryState = 4;
                }
            }
            if (w.boundaryState > 6 && target && relation != 6 && target != next && target != t &&
                far && !light)
                w.boundaryState = 5;
        }
        if (isPause(w.boundaryState)) s = &c;
        if (isPauseOrPhrase(w.boundaryState)) t = &c;
    }

    // Pass 2: plain phrase boundaries in long stretches.
    s = last;
    t = last;
    for (size_t i = n - 1; i-- > 0;) {
        PhraseChunk& c = *chunks[i];
        const PhraseChunk* next = chunks[i + 1];
        WordNode& w = *c.lastWord;
        const int p = i > 0 ? morae(chunks[i - 1]) : 0;
        if (!beginsWithJoinedMora(next->firstWord) && w.boundaryState > 6 && morae(t) - p >= 14 &&
            liveRelation(c) != 7) {
            bool openBefore = false;
            for (size_t j = 0; j < i; ++j)
                if (!isPauseOrPhrase(chunks[j]->lastWord->boundaryState)) openBefore = true;
            const WordNode* nf = next->firstWord;
            if (!hasClass(nf, 1, 3) && (openBefore || morae(&c) - p > 3) &&
                morae(s) - morae(&c) > 3 && !isLight(nf) && !nounBeforeNoun(w))
                w.boundaryState = 6;
        }
        if (isPause(w.boundaryState)) s = &c;
        if (isPauseOrPhrase(w.boundaryState)) t = &c;
    }

    // Pass 3: a place word before a number in a long stretch ends a phrase.
    int running = moraCountOf(unit.lastNode);
    for (WordNode* w = unit.lastNode ? unit.lastNode->prev : nullptr; w != nullptr; w = w->prev) {
        if (isPauseOrPhrase(w->boundaryState)) running = 0;
        running += moraCountOf(w);
        if (w->partOfSpeech() == 18 && w->next &&
            (w->next->partOfSpeech() == 12 || w->next->partOfSpeech() == 17) && running >= 14 &&
            w->boundaryState == 7)
            w->boundaryState = 6;
    }
}

namespace {

// A case or binding particle (を, に, は, ば ...) that the analysis keeps in one chunk with the
// verb or adjective after it (ベンキョーヲ|スル, ミテワ|イケナイ, コトニ|シマス): Tokyo speech
// starts the predicate's own phrase there, as it does wherever the object and its verb lie in two
// chunks. A particle ending in て or で, as those of a te-form do (て, で, って), stays with the
// subsidiary verb that follows it, and the quoting と with する (トシテ, トスル), which read as one
// compound particle.
bool particleBeforeVerb(const WordNode& q, const WordNode& r) {
    if (q.prosodicClass != 9 || q.partOfSpeech() == kPosQuotingTo) return false;
    if (endsWithTe(&q)) return false;
    return r.prosodicClass == 6 || r.prosodicClass == 7 || hasClass(&r, 12, 4);
}

// An ending after a form of する that brings a nucleus of its own: the polite ます
// (シマ’シタ), the negative ない (シナ’クテ), べき (スベ’キダ), the conditional ば and たら
// (ス’レバ, シタ’ラ), も and か after て (シテ’モ, シテ’カ), the contracted てしまう
// (シチャ’ッタ), the volitional しよう and the request ください (シテクダサ’イ). The plain forms
// した, して, する, している and しなさい bring none.
bool suruEndingCarriesNucleus(const WordNode& suru) {
    const uint16_t sp = suru.partOfSpeech();
    if (sp == kPosSuruIrrealis && moraCountOf(&suru) == 2) return true;  // しよ of しよう
    if (isPauseOrPhrase(suru.boundaryState)) return false;
    for (const WordNode* w = suru.next; w != nullptr; w = w->next) {
        const uint16_t p = w->partOfSpeech();
        if (isMasu(*w) || (p >= kPosNaiFirst && p <= kPosNaiShort) || p == kPosNaiDe ||
            p == kPosBeki || p == kPosBa || p == kPosMo || p == kPosKa || p == kPosTara ||
            p == kPosChau)
            return true;
        if (moraCountOf(w) == 3 && moraIs(moraAt(*w, 0), kKanaKu) &&
            moraIs(moraAt(*w, 1), kKanaDa) && moraIs(moraAt(*w, 2), kKanaSa))
            return true;  // くださ of ください
        const uint8_t c = w->prosodicClass;
        if (c != 9 && c != 10 && c != 12 && c != 13) return false;
        if (isPauseOrPhrase(w->boundaryState)) return false;
    }
    return false;
}

// An accented verbal noun before a form of する whose ending brings a nucleus of its own
// (マ’ンゾク|シテイナイ, ギ’ロン|スベ’キダ, ク’ロー|シマ’シタ): one phrase keeps one nucleus,
// and the noun's would be lost to the ending's, so the する form starts a phrase of its own.
// Before a plain ending the two read as one phrase with the noun's nucleus (キ’フシタ,
// ギ’ロンスル, ド’クショシテイル), as the Tokyo speaker reads them. A flat noun and する read as
// one phrase (ベンキョーシナ’キャ); the passive and causative stem さ makes one verb with the noun
// (ハッケンサレタ).
bool accentedNounBeforeSuru(const WordNode& q, const WordNode& r) {
    const uint16_t rp = r.partOfSpeech();
    return q.partOfSpeech() == kPosVerbalNoun && q.wordAccent > 0 && rp >= kPosSuruFirst &&
           rp <= kPosSuruLast && suruEndingCarriesNucleus(r);
}

// ある of the copula である after a dependent noun or べき (ユーコトデ|ア’ル, スベ’キデ|ア’ル):
// the clause before carries its nucleus into the noun's phrase, and ある keeps its own.
bool aruAfterDependentNoun(const WordNode& q, const WordNode& r) {
    if (q.partOfSpeech() != kPosCopulaDe || r.partOfSpeech() != kPosAru || q.prev == nullptr)
        return false;
    return hasClass(q.prev, 1, 3) || q.prev->partOfSpeech() == kPosBeki;
}

// A form of する after a complement in に (ジョーダンニシロ, マンタンニシテ, オーオーニシテ):
// する carries no nucleus of its own and reads in one phrase with its complement, as a light
// verb does. After a dependent noun or よう the two make the set phrases ことにする and
// ようにする, whose する keeps a phrase of its own (ツクルコト’ニ|シマ’ス, カケ’ルヨ’ーニ|シテ).
bool suruAfterNi(const WordNode& q, const WordNode& r) {
    const uint16_t rp = r.partOfSpeech();
    return q.partOfSpeech() == kPosNi && rp >= kPosSuruFirst && rp <= kPosSuruLast &&
           q.prev != nullptr && !hasClass(q.prev, 1, 3) && q.prev->partOfSpeech() != kPosYou;
}

// The verb or adjective a te-form hangs on, past its conjugation ending and auxiliaries
// (カカレテ: 書 か れ て).
const WordNode* contentBeforeTe(const WordNode& te) {
    const WordNode* w = te.prev;
    while (w != nullptr &&
           (w->prosodicClass == 10 || w->prosodicClass == 12 || w->prosodicClass == 13))
        w = w->prev;
    return w;
}

// An ending after the dependent いる that brings a nucleus of its own: ない (イナ’イ,
// イナ’ケレバ), the dependent noun の or ので (イル’ノデ) and ば (イレ’バ).
bool endingWithNucleus(const WordNode* w) {
    if (w != nullptr && w->prosodicClass == 13) w = w->next;
    if (w == nullptr) return false;
    const uint16_t p = w->partOfSpeech();
    return (p >= kPosNaiFirst && p <= kPosNaiLast) || p == kPosNaiDe || p == kPosNode ||
           p == kPosBa ||
           (p == kPosDependentNoun && moraCountOf(w) == 1 && moraIs(w->moraCodes[0], kKanaNo));
}

// The dependent いる after the te-form of an accented verb, where an ending with a nucleus of its
// own follows (ハ’イッテ|イナ’イ, マチガ’ッテ|イナ’ケレバ, アラワ’レテ|イル’ノワ, モ’ッテ|イレ’バ):
// one phrase keeps one nucleus, so いる starts a phrase of its own rather than lose its nucleus to
// the verb's. A flat verb and its いる stay one phrase (ヘッテイナイ, シテイル’ノデワ), and so do
// いる and its plain forms after an accented verb (モ’ッテイル, ナ’ッテイル).
bool iruWithOwnNucleusAfterAccentedTe(const WordNode& q, const WordNode& r) {
    // The analysis gives the て of ている either as the particle or as a dependent word, and
    // its い as a dependent verb or a conjugation ending.
    const bool te =
        teForm(q) || (q.prosodicClass == 12 && moraCountOf(&q) == 1 && startsWithTe(&q));
    if (!te || (r.prosodicClass != 12 && r.prosodicClass != 13) || moraCountOf(&r) != 1 ||
        !moraIs(r.moraCodes[0], kKanaI))
        return false;
    const WordNode* v = contentBeforeTe(q);
    return v != nullptr && v->wordAccent > 0 && endingWithNucleus(r.next);
}

// The う of the verb いう in という before a noun (ガチャ’ントイウ|オト’デ): the last word of
// the quoting phrase, after which the noun's phrase starts.
WordNode* iuBeforeNoun(WordNode& to) {
    if (to.partOfSpeech() != kPosQuotingTo) return nullptr;
    WordNode* i = to.next;
    if (i == nullptr || i->prosodicClass != 6 || moraCountOf(i) != 1 ||
        !(moraIs(i->moraCodes[0], kKanaI) || moraIs(i->moraCodes[0], kKanaYu)))
        return nullptr;
    WordNode* u = i->next;
    if (u == nullptr || u->prosodicClass != 13 || moraCountOf(u) != 1 ||
        !moraIs(u->moraCodes[0], kKanaU) || isBoundary(i->boundaryState) ||
        isPause(u->boundaryState) || !hasClass(u->next, 1) || u->next->subclass == 3)
        return nullptr;
    return u;
}

// A determiner before a dependent noun or よう (その まま, この よう, ある 種).
bool determinerBeforeDependent(const WordNode& w) {
    return w.partOfSpeech() == kPosDeterminer && w.next != nullptr &&
           (hasClass(w.next, 1, 3) || w.next->partOfSpeech() == kPosYou);
}

// A suffix noun after the stem of an adjectival noun (可能 + 性, 水平 + 線) makes one word with
// it, as it does after any noun (カノーセーガ, スイヘーセンノ): the stem keeps no phrase of its
// own, and the compound takes the suffix's accent from the combination rules.
bool suffixAfterAdjectivalStem(const WordNode& q, const WordNode& r) {
    return hasClass(&q, 1, 7) && r.partOfSpeech() == kPosSuffixNoun;
}

// The conjectural だろう or でしょう after a verb, an adjective, an auxiliary or the dependent noun
// ん (クル|ダロ’ー, ナイ|デショ’ー, スルン|デショ’ー): it brings a nucleus of its own and starts
// its own phrase, as the Tokyo speaker reads it.
bool conjectureAfterPredicate(const WordNode& q, const WordNode& r) {
    const uint16_t rp = r.partOfSpeech();
    if (rp != kPosDarou && rp != kPosDeshou) return false;
    return isPredicate(q) || hasClass(&q, 1, 3);
}

// A particle after a verb, an adjective or an auxiliary that reads as a word of its own, with its
// own nucleus: もの (コタエ’ル|モノ’デス), だけ (ク’ウ|ダケ’デスヨ) and the long conjunctive
// particles けれども and どころか (ワル’カッタ|ケ’レドモ). The short けど stays with the predicate.
bool standaloneParticleAfterPredicate(const WordNode& q, const WordNode& r) {
    if (!isPredicate(q)) return false;
    const uint16_t rp = r.partOfSpeech();
    if (rp == kPosMo) return isMono(r);
    if (rp == kPosDake) return isDake(r);
    return rp == kPosConjunctive && moraCountOf(&r) >= 3;
}

// The auxiliary ない or ある after the continuative く of an adjective (オカ’シク|ナ’イ,
// ヨ’ク|アリマ’ス, トーク|アルマ’イ): each keeps its own nucleus in a phrase of its own.
bool negationOrAruAfterAdjectiveKu(const WordNode& q, const WordNode& r) {
    if (q.partOfSpeech() != kPosAdjectiveKu) return false;
    const uint16_t rp = r.partOfSpeech();
    return (rp >= kPosNaiFirst && rp <= kPosNaiShort) || rp == kPosNaiDe ||
           (rp >= kPosAruFirst && rp <= kPosAruLast);
}

// なる after に and ならない after ば, where the analysis took the verb as an auxiliary or a
// particle of the same spelling (ビョーキニ|ナ’ル, ナケ’レバ|ナラ’ナイ, ヨメニ|ヤラナ’クテワ): the
// verb starts its own phrase, as it does after any case particle.
bool verbAsAuxiliaryAfterNiOrBa(const WordNode& q, const WordNode& r) {
    const uint16_t qp = q.partOfSpeech(), rp = r.partOfSpeech();
    if (qp != kPosNi && qp != kPosBa) return false;
    return rp == kPosNaraAuxiliary || rp == kPosNaruAuxiliary || rp == kPosNariParticle;
}

// An auxiliary right after an adverb stands for a verb of its own, ない, ある, なる, する or やる
// taken as an auxiliary (ゼンゼン|ナ’カッタ, カ’ナリ|ア’ッタ, グ’ズグズ|シテイタ): it starts its
// own phrase after the adverb. The copula (ゴクワ’ズカデアル, ドーナノサ) stays.
bool auxiliaryAfterAdverb(const WordNode& q, const WordNode& r) {
    if (q.prosodicClass != 2 || r.prosodicClass != 10) return false;
    const uint16_t rp = r.partOfSpeech();
    return !(rp >= kPosCopulaFirst && rp <= kPosCopulaLast) && rp != kPosPastTa && rp != kPosPastDa;
}

// Pairs that the analysis may keep in one chunk but that Tokyo speech reads as two phrases,
// the second starting its own (a minor boundary after q).
bool startsOwnPhrase(const WordNode& q, const WordNode& r) {
    if (iruWithOwnNucleusAfterAccentedTe(q, r) || particleBeforeVerb(q, r)) return true;
    if (q.partOfSpeech() == kPosPrefix && q.entry && q.entry->surfaceLength == 1 &&
        isSeparatePrefix(surfaceAt(q, 0)) && r.prosodicClass == 1)
        return true;
    // A pronoun makes no compound with a noun after it: the two stand in apposition
    // (アナ’タ|ホ’ンニンガ, ワタシ|セ’ンヨーノ) or the pronoun counts the people
    // (ミンナ|レセプションニ, ミナ|ウ’ンメーダ), and each keeps its own phrase.
    if (q.partOfSpeech() == kPosPronoun && hasClass(&r, 1) && r.subclass != 3) return true;
    // A number keeps its own accent and starts its own phrase after a noun
    // (サイテー|サンニチ, セーゴ|ロッカゲツ, アポロ|ジューイチゴー).
    if ((q.prosodicClass == 1 || q.prosodicClass == 8) && r.partOfSpeech() == kPosNumeral)
        return true;
    return aruAfterDependentNoun(q, r) || accentedNounBeforeSuru(q, r) ||
           conjectureAfterPredicate(q, r) || standaloneParticleAfterPredicate(q, r) ||
           negationOrAruAfterAdjectiveKu(q, r) || verbAsAuxiliaryAfterNiOrBa(q, r) ||
           auxiliaryAfterAdverb(q, r);
}

}  // namespace

void placeMinorBoundaries(UnitContext& unit) {
    for (PhraseChunk* c = unit.firstChunk; c != nullptr; c = c->next) {
        if (!usable(c)) continue;
        const PhraseChunk* next = c->next;
        while (next != nullptr && !usable(next)) next = next->next;
        if (next == nullptr || beginsWithJoinedMora(next->firstWord)) continue;
        if (suffixAfterAdjectivalStem(*c->lastWord, *next->firstWord)) continue;
        if (!isBoundary(c->lastWord->boundaryState)) c->lastWord->boundaryState = 7;
    }

    // A light する joins its complement in に even across the chunks of the analysis.
    for (WordNode* w = unit.firstNode; w != nullptr; w = w->next)
        if (w->next && w->boundaryState == 7 && suruAfterNi(*w, *w->next))
            w->boundaryState = kStateNone;

    // Kanji compounds of three or more characters read flat.
    for (WordNode* w = unit.firstNode; w != nullptr; w = w->next) {
        if (w->prosodicClass == 1 && w->subclass != 6 && w->readingLength > 3 && w->entry &&
            w->entry->surfaceLength >= 3 && isKanji(surfaceAt(*w, 0)) &&
            isKanji(surfaceAt(*w, 1)) && isKanji(surfaceAt(*w, 2)) && w->wordAccent == 0)
            w->accentAttributes[kF0] = 7;
    }

    for (WordNode* r = unit.firstNode; r != nullptr; r = r->next) {
        WordNode* q = r->prev;
        if (q == nullptr || beginsWithJoinedMora(r) || isBoundary(q->boundaryState)) continue;
        const uint8_t rc = r->prosodicClass;
        const bool attachedR = rc == 9 || rc == 10 || rc == 12 || rc == 13;
        if (q->accentAttributes[kA2] == 1 && !attachedR) {
            q->boundaryState = 7;
            continue;
        }
        if (r->accentAttributes[kA1] == 1 && q->prosodicClass != 11) {
            q->boundaryState = 7;
            continue;
        }
        if (suruAfterNi(*q, *r)) continue;
        if (startsOwnPhrase(*q, *r)) {
            q->boundaryState = 7;
            continue;
        }
        if (attachedR || q->prosodicClass == 11) continue;
        const uint16_t qp = q->partOfSpeech(), rp = r->partOfSpeech();
        const bool rule = rc == 11 || rc == 8 || (hasClass(q, 1, 6) && hasClass(r, 1, 6)) ||
                          (q->prosodicClass == 12 && rc == 1) || qp == 13 || qp == 133 ||
                          qp == 134 || (rp >= 131 && rp <= 135) ||
                          (hasClass(q, 1, 7) && !suffixAfterAdjectivalStem(*q, *r)) ||
                          hasClass(r, 1, 7);
        if (rule) q->boundaryState = 7;
    }

    // という reads with the quotation before it, and the noun it introduces starts the next
    // phrase, wherever the analysis puts the chunk boundary (ガチャ’ントイウ|オト’デ, not
    // ガチャ’ント|イウオト’デ).
    for (WordNode* w = unit.firstNode; w != nullptr; w = w->next) {
        if (!isBoundary(w->boundaryState) || isPause(w->boundaryState)) continue;
        if (WordNode* u = iuBeforeNoun(*w)) {
            if (!isBoundary(u->boundaryState)) u->boundaryState = w->boundaryState;
            w->boundaryState = kStateNone;
        }
    }

    // A determiner and the dependent noun or よう after it read as one word (ソノママ’ニ,
    // ド’ノヨーナ): no pause between them, and the short phrases merge once their accents are
    // known.
    for (WordNode* w = unit.firstNode; w != nullptr; w = w->next) {
        if (determinerBeforeDependent(*w) && w->boundaryState >= 4 && isBoundary(w->boundaryState))
            w->boundaryState = 7;
    }

    // No phrase runs longer than 32 morae.
    int count = 0;
    for (WordNode* w = unit.firstNode; w != nullptr; w = w->next) {
        if (beginsWithJoinedMora(w)) continue;
        count += moraCountOf(w);
        if (w != unit.firstNode && count > 32 && w->prev && !isBoundary(w->prev->boundaryState)) {
            w->prev->boundaryState = 7;
            count = moraCountOf(w);
        }
        if (isBoundary(w->boundaryState)) count = 0;
    }
}

namespace {

struct MergeState {
    WordNode* e = nullptr;
    int l = 0;
};

// A phrase ending in a particle other than の keeps apart from a content word after it even
// where the analysis links the two: before a noun, or a determiner that opens a noun's phrase, it
// belongs with a predicate, not with the noun (バケツニ|ミズヲ, メンゼンデ|ヒトヲ, ナカニ|ソノ),
// and before a verb or an adjective Tokyo speech starts the predicate's own phrase (ソラガ|ハレル,
// ニホンエ|イク) as it does after を and も. It still joins a light word such as ある or ない
// (ヒツヨーガアル), and the quoting と and a te-form join the verb after them.
bool particlePhraseStaysApart(const WordNode& e, const WordNode& f) {
    if (e.prosodicClass != 9 || e.partOfSpeech() == kPosNo) return false;
    if (f.prosodicClass == 1 || f.prosodicClass == 3) return true;
    if (f.prosodicClass != 6 && f.prosodicClass != 7) return false;
    return e.partOfSpeech() != kPosQuotingTo && !teForm(e);
}

// A phrase in the genitive の before a noun of its own (テーブルノ|ワ’キニ, ヒトノ|コ’エヲ), or
// in the subject の of a clause before its adjective (シッケノ|オ’ーイ, ツゴーノ|ヨ’イ): Tokyo
// speech keeps the second phrase apart even when it is short; a dependent noun after の
// (ノ|タメ, ノ|ナカ) is left to the merging rules.
bool genitiveBeforeContentNoun(const WordNode& e, const WordNode& f) {
    if (e.partOfSpeech() != kPosNo) return false;
    return (f.prosodicClass == 1 && f.subclass != 3) || f.prosodicClass == 7;
}

// The dependent いる after a te-form where the analysis took it as a verb of its own: the polite
// いま of います (て|いま|す), or an ichidan stem い before て or た, or spelled いて or いた
// (て|い|て, て|いて).
bool iruAsVerb(const WordNode& f) {
    if (f.prosodicClass != 6 || !moraIs(moraAt(f, 0), kKanaI)) return false;
    const uint16_t p = f.partOfSpeech();
    const bool ichidan = p == kPosIchidanStem || p == kPosIchidanStem2;
    if (moraCountOf(&f) == 2) {
        const uint16_t m = moraAt(f, 1);
        return moraIs(m, kKanaMa) || (ichidan && (moraIs(m, kKanaTa) || isTeMora(m)));
    }
    return moraCountOf(&f) == 1 && ichidan && taOrTe(f.next);
}

// An adverb keeps its own phrase before the noun, verb or adjective after it, however short
// the two are (ホントーニ|ナ’ッタ, トテモ|フカ’ク, カナラズ|ド’アニ): Tokyo speech resets the
// pitch after it.
bool adverbBeforeContentWord(const WordNode& e, const WordNode& f) {
    if (e.prosodicClass != 2) return false;
    return f.prosodicClass == 1 || f.prosodicClass == 6 || f.prosodicClass == 7;
}

// くださ of ください after a verb stem or verbal noun with the honorific お or ご
// (オツタエクダサ’イ, ゴエンリョクダサ’イ, オスワリクダサ’イ): the two make one honorific request.
bool kudasaAfterHonorificStem(const WordNode& e, const WordNode& f) {
    if (!hasClass(&e, 1) || moraCountOf(&f) != 3 || !moraIs(moraAt(f, 0), kKanaKu) ||
        !moraIs(moraAt(f, 1), kKanaDa) || !moraIs(moraAt(f, 2), kKanaSa))
        return false;
    const bool prefixWord = e.prev != nullptr && (e.prev->partOfSpeech() == kPosPrefixO ||
                                                  e.prev->partOfSpeech() == kPosPrefixGo);
    const uint16_t first = surfaceAt(e, 0);
    return prefixWord || first == kHiraganaO || first == kHiraganaGo;
}

// The auxiliary ない before a dependent noun (ナ’イコトダ, ヨゴサナイカ’ギリ, ナ’イトキニ): the
// negative clause and the noun read as one phrase.
bool naiBeforeDependent(const WordNode& e) {
    return e.partOfSpeech() == kPosNaiForm && hasClass(e.next, 1, 3);
}

// The verb of a compound particle after に, written as such (において, について, によって,
// にとって, に対して, に関して); the kanji verbs 置いて, 着いて, 寄って, 取って keep their
// own sense and phrase.
bool compoundParticleVerbAfterNi(const WordNode& e, const WordNode& f) {
    if (e.partOfSpeech() != kPosNi || (f.prosodicClass != 6 && f.prosodicClass != 7)) return false;
    const uint16_t c = surfaceAt(f, 0);
    if (c == kKanjiTai || c == kKanjiKan) return true;
    if (c != kHiraganaO && c != kHiraganaTsu && c != kHiraganaYo && c != kHiraganaTo) return false;
    // The second mora, in the verb or in its ending: おいて, ついて, よって, よる, とって.
    const uint16_t m2 = moraCountOf(&f) >= 2                            ? moraAt(f, 1)
                        : f.next != nullptr && moraCountOf(f.next) >= 1 ? moraAt(*f.next, 0)
                                                                        : 0;
    if (c == kHiraganaO || c == kHiraganaTsu) return moraIs(m2, kKanaI);
    if (c == kHiraganaTo) return moraIs(m2, kKanaSmallTsu);
    return moraIs(m2, kKanaSmallTsu) || moraIs(m2, kKanaRu) || moraIs(m2, kKanaRe) ||
           moraIs(m2, kKanaRi);
}

bool afterIsNot3(const WordNode& x) {
    return x.next == nullptr || x.next->partOfSpeech() != 3;
}

void mergePass(UnitContext& unit, bool second) {
    MergeState st;
    int n = 0;
    for (WordNode* x = unit.firstNode; x != nullptr; x = x->next) {
        n += moraCountOf(x);
        if (!isBoundary(x->boundaryState)) continue;
        WordNode* e = st.e;
        const int l = st.l;
        if (e && e->boundaryState == 7 && n + l <= 16 && e->next && e->chunk &&
            e->chunk->firstWord && !hasClass(e->chunk->firstWord, 9) &&
            !hasClass(e->chunk->firstWord, 10) && !adverbBeforeContentWord(*e, *e->next)) {
            WordNode* f = e->next;
            const PhraseChunk& k = *e->chunk;
            const bool leadsIntoF = k.lastWord == e && usable(k.target) && k.target->firstWord == f;
            auto keepAccent = [&] {
                e->boundaryState = kStateNone;
                if (x->accentPosition != 0)
                    x->accentPosition = static_cast<int16_t>(x->accentPosition + l);
                x->phraseLength = static_cast<uint16_t>(x->phraseLength + l);
                n += l;
            };
            auto takeAccent = [&] {
                e->boundaryState = kStateNone;
                x->accentPosition = e->accentPosition;
                x->accentMarkType = e->accentMarkType;
                x->phraseLength = static_cast<uint16_t>(x->phraseLength + l);
                n += l;
            };
            const bool particle255 =
                e->partOfSpeech() == 255 && f->accentAttributes[kA1] == 4 && afterIsNot3(*x);
            const bool particle9_2 = hasClass(e, 9, 2) && afterIsNot3(*x);
            if (!second) {
                bool done = false;
                if (e->accentPosition == 0) {
                    if (hasClass(e, 1, 1) && hasClass(f, 6, 5)) {
                        keepAccent();
                        done = true;
                    } else if (k.lastWord == e &&
                               (liveRelation(k) == 7 || particle255 || particle9_2)) {
                        keepAccent();
                        done = true;
                    } else if ((e->partOfSpeech() == 17 || e->partOfSpeech() == 18) &&
                               hasClass(f, 14)) {
                        keepAccent();
                        done = true;
                    }
                }
                if (!done && leadsIntoF && n <= 3) {
                    if (liveRelation(k) == 7 && isPauseOrPhrase(x->boundaryState) &&
                        (x->accentPosition == 0 || x->attributeA == 3))
                        takeAccent();
                    else if (liveRelation(k) == 7 && x->accentPosition == 0)
                        takeAccent();
                    else if (x->accentPosition == 0 && (particle255 || particle9_2))
                        takeAccent();
                }
            } else {
                // A flat phrase joins the phrase it leads into only when that one is short:
                // before a phrase of four morae or more Tokyo speech starts a new phrase even
                // after a short flat one (ソノ|ニュ’ースワ, キョーソーガ|カ’クホサレル). An object
                // with を keeps its verb in a phrase of its own (ベンキョーヲ|スル), and so does a
                // phrase ending in the focus particle も (ナニモ|シラナイ). A determiner keeps
                // apart from a short noun accented on its first mora (コノ|ジ’ショ, ソノ|ネ’コ),
                // which then starts high in a phrase of its own.
                if (e == f->prev && e->accentPosition == 0 && compoundParticleVerbAfterNi(*e, *f)) {
                    // A flat noun phrase in に and the compound particle's verb read as one
                    // phrase with the verb's nucleus (モンダイニツ’イテ, ワタシニト’ッテ); after an
                    // accented one the verb keeps its phrase (コトバ’ニ|ツ’イテ).
                    keepAccent();
                } else if (e == f->prev && kudasaAfterHonorificStem(*e, *f)) {
                    // ください keeps its nucleus in the one phrase (ゴエンリョクダサ’イ).
                    keepAccent();
                } else if (e == f->prev &&
                           (determinerBeforeDependent(*e) || naiBeforeDependent(*e))) {
                    // One word in effect: the first nucleus stays (ド’ノヨーナ, ア’ルシュノ),
                    // else the noun's (ソノママ’ニ, コノヨ’ーナ).
                    if (e->accentPosition != 0)
                        takeAccent();
                    else
                        keepAccent();
                } else if (e == f->prev && teForm(*e) && iruAsVerb(*f)) {
                    // The te-form and the dependent いる after it read as one phrase with the
                    // te-form's nucleus (オモ’ッテイマス, マ’ッテイテ), after a flat one with
                    // that of ます (サイテイマ’シタ, シッテイマ’スカ).
                    if (e->accentPosition != 0)
                        takeAccent();
                    else
                        keepAccent();
                } else if (e == f->prev && e->accentPosition == 0 && l <= 4 && n >= 4 &&
                           isPredicate(*e) && hasClass(f, 1, 3)) {
                    // A short flat clause and a long phrase of the dependent noun after it
                    // read as one phrase (ヘラスタ’メニワ, カタメルコト’カラ, スルコト’デス),
                    // the noun's nucleus kept; a short one follows the last rule below.
                    keepAccent();
                } else if (e->accentPosition == 0 && teForm(*e) && f->prosodicClass == 6 &&
                           f->accentAttributes[kA1] == 4) {
                    // A flat te-form and the subsidiary verb after it read as one phrase
                    // whatever its length (ヨンデクダサ’イ, ワスレテシマッタ); after an
                    // accented te-form the verb keeps a phrase of its own (タ’ベテ|クダサ’イ).
                    keepAccent();
                } else if (e->accentPosition == 0 && leadsIntoF && n < 4 &&
                           e->partOfSpeech() != kPosObjectParticle && e->partOfSpeech() != kPosMo &&
                           !particlePhraseStaysApart(*e, *f) &&
                           !genitiveBeforeContentNoun(*e, *f) &&
                           !(e->partOfSpeech() == kPosDeterminer && x->accentPosition == 1)) {
                    const int16_t own = x->accentPosition;
                    keepAccent();
                    // A word that accents the flat clause before it (the dependent noun の
                    // after a verb: キク’ノワ) puts the nucleus there once the two are one. A
                    // dependent noun does so whatever its own accent (ウンテンスルト’キワ).
                    int f2 = 0, v2 = 0;
                    if (predicateContextPair(*e, *f, &f2, &v2) && (own == 0 || hasClass(f, 1, 3)) &&
                        (f2 == 3 || f2 == 5) && l + v2 >= 1) {
                        int a = l + v2;
                        if (a > 1 && a - 1 < l) {
                            // the nucleus lies in the clause: not on ー, ッ or ン
                            const WordNode* m = e;
                            int end = l;
                            while (m != nullptr && end - moraCountOf(m) >= a) {
                                end -= moraCountOf(m);
                                m = m->prev;
                            }
                            if (m != nullptr &&
                                isSpecialMora(moraAt(*m, a - (end - moraCountOf(m)) - 1)))
                                --a;
                        }
                        x->accentPosition = static_cast<int16_t>(a);
                    }
                } else if ((x->accentPosition == 0 || x->accentPosition == n) && leadsIntoF &&
                           n < 4 && hasClass(f, 1, 3)) {
                    // A short phrase of a dependent noun (こと, の, ため) takes the accent of the
                    // clause before it wherever the phrase ends, not only before a pause
                    // (ナレ’ルコトワ|ムズカシ’イ).
                    takeAccent();
                }
            }
        }
        if (isPauseOrPhrase(x->boundaryState)) {
            st.e = nullptr;
            st.l = 0;
        } else {
            st.e = x;
            st.l = n;
        }
        n = 0;
    }
}

}  // namespace

void mergeShortPhrases(UnitContext& unit) {
    mergePass(unit, false);
    mergePass(unit, true);
}

}  // namespace kvxlang
