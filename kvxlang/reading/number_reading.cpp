#include "kvxlang/reading/number_reading.h"

#include <cstring>
#include <new>
#include <string>

#include "kvxlang/analysis/lattice_types.h"
#include "kvxlang/dict/system_dictionary.h"
#include "kvxlang/kvxlang.h"
#include "kvxlang/reading/numeral_tables.h"
#include "kvxlang/reading/word_list_codes.h"

namespace kvxlang {
namespace {

constexpr uint16_t kPosDigit = 12;
constexpr uint16_t kPosBeforeNumber = 13;
constexpr uint16_t kPosNumeralSuffix = 14;
constexpr uint16_t kPosCounter = 15;
constexpr uint16_t kPosSeparator = 16;
constexpr uint16_t kPosSmallPlace = 17;
constexpr uint16_t kPosLargePlace = 18;
constexpr uint16_t kPosCounterPart = 19;
constexpr uint16_t kPosNoun = 1;
constexpr uint16_t kPosParticleGa = 250;  // a case particle, attached to the word before it

constexpr uint16_t kCharFullStop = 0x8144;   // ．
constexpr uint16_t kCharMiddleDot = 0x8145;  // ・
constexpr uint16_t kCharColon = 0x8146;      // ：
constexpr uint16_t kCharSlash = 0x815E;      // ／
constexpr uint16_t kCharMinus = 0x817C;      // －
constexpr uint16_t kCharSpace = 0x8140;      // 　
constexpr uint16_t kCharOpen = 0x8169;       // （
constexpr uint16_t kCharClose = 0x816A;      // ）
constexpr uint16_t kCharComma = 0x8141;      // 、
constexpr uint16_t kCharYen = 0x818F;        // ￥
constexpr uint16_t kCharDollar = 0x8190;     // ＄
constexpr uint16_t kCharCent = 0x8191;       // ￠
constexpr uint16_t kCharPound = 0x8192;      // ￡
constexpr uint16_t kCharEuro = 0xF040;       // the euro sign, as the text conversion writes it
constexpr uint16_t kCharHour = 0x8E9E;       // 時
constexpr uint16_t kCharMinute = 0x95AA;     // 分
constexpr uint16_t kCharSecond = 0x9562;     // 秒
constexpr uint16_t kCharYear = 0x944E;       // 年
constexpr uint16_t kCharMonth = 0x8C8E;      // 月
constexpr uint16_t kCharDay = 0x93FA;        // 日
constexpr uint16_t kCharOrdinal = 0x96DA;    // 目
constexpr uint16_t kCharSpan = 0x8AD4;       // 間
constexpr uint16_t kCharAge = 0x8DCE;        // 歳
constexpr uint16_t kCharAgeOld = 0x8DCB;     // 才
constexpr int kNativeRowDay = 23;
constexpr size_t kMaxJoinedReading = 16;  // reading characters of a joined katakana word // 日 in
                                          // the native counter table

constexpr uint8_t kDigitByDigitEntry = 0x40;  // attribute5[4]: digits after the word one by one
constexpr uint8_t kNativeCounterEntry = 0x80;

const char kReadingTen[] = "\x83\x65\x83\x93";               // テン
const char kReadingFraction[] = "\x83\x75\x83\x93\x83\x6D";  // ブンノ

uint16_t charAt(const WordRecord* r, size_t i) {
    if (r == nullptr || r->surface == nullptr || i >= r->surfaceLength) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(r->surface);
    return static_cast<uint16_t>(p[2 * i] << 8 | p[2 * i + 1]);
}

uint16_t pos(const WordNode* w) {
    return w != nullptr && w->entry != nullptr ? w->entry->partOfSpeech : 0;
}

bool isOneChar(const WordNode* w, uint16_t c) {
    return w != nullptr && w->entry != nullptr && w->entry->surfaceLength == 1 &&
           charAt(w->entry, 0) == c;
}

bool isFullWidthDigit(uint16_t c) {
    return c >= 0x824F && c <= 0x8258;
}

// A word of the digit code whose characters are all digits (full-width or kanji).
bool isDigitWord(const WordNode* w) {
    if (pos(w) != kPosDigit || w->entry->surfaceLength == 0) return false;
    for (size_t i = 0; i < w->entry->surfaceLength; ++i) {
        const int n = numeralIndexOf(charAt(w->entry, i));
        if (n < 0 || n > 9) return false;
    }
    return true;
}

// The numeral index of a one-character numeral or place word, -1 for any other word.
int numeralOf(const WordNode* w) {
    if (w == nullptr || w->entry == nullptr || w->entry->surfaceLength != 1) return -1;
    const uint16_t p = pos(w);
    if (p != kPosDigit && p != kPosSmallPlace && p != kPosLargePlace) return -1;
    return numeralIndexOf(charAt(w->entry, 0));
}

bool isNumeralCode(uint16_t p) {
    return p == kPosDigit || p == kPosSmallPlace || p == kPosLargePlace;
}

bool isKatakanaWord(const WordNode* w) {
    if (w->entry->surfaceLength == 0) return false;
    for (size_t i = 0; i < w->entry->surfaceLength; ++i) {
        const uint16_t c = charAt(w->entry, i);
        if (!((c >= 0x8340 && c <= 0x8396) || c == 0x815B)) return false;
    }
    return true;
}

// A word's reading as the writer will take it: its own, else its entry's.
std::string readingOf(const WordNode* w) {
    if (w->ownReading != nullptr) return std::string(w->ownReading);
    if (w->entry == nullptr || w->entry->reading == nullptr) return std::string();
    return std::string(w->entry->reading, size_t{recordReadingLength(*w->entry)} * 2);
}

bool isKatakanaCharacter(uint16_t c) {
    return c >= 0x8340 && c <= 0x8396;
}

bool isLetter(uint16_t c) {
    return (c >= 0x8260 && c <= 0x8279) || (c >= 0x8281 && c <= 0x829A) ||
           (c >= 0x839F && c <= 0x83B6) || (c >= 0x83BF && c <= 0x83D6) ||
           (c >= 0x8440 && c <= 0x8460) || (c >= 0x8470 && c <= 0x8491);
}

bool isLetterWord(const WordNode* w) {
    if (w->entry->surfaceLength == 0) return false;
    for (size_t i = 0; i < w->entry->surfaceLength; ++i)
        if (!isLetter(charAt(w->entry, i))) return false;
    return true;
}

bool isCurrency(const WordNode* w) {
    if (pos(w) != kPosCounter || w->entry->surfaceLength != 1) return false;
    const uint16_t c = charAt(w->entry, 0);
    return c == kCharYen || c == kCharDollar || c == kCharPound || c == kCharCent || c == kCharEuro;
}

// The words' own flag byte (the five-byte attribute's last byte).
uint8_t entryFlags(const WordNode* w) {
    return w != nullptr && w->entry != nullptr ? w->entry->attribute5[4] : 0;
}

uint8_t counterNibble(const WordNode* w, int i) {
    if (w->entry == nullptr || !(w->entry->presence & kHasFourByteAttribute)) return 0;
    return static_cast<uint8_t>(w->entry->attribute4[i] & 15);
}

class NumberReader {
  public:
    NumberReader(UnitContext& unit, NodePool& pool, SystemDictionary* dictionary,
                 const NumberSettings& settings)
        : unit_(unit), pool_(pool), dictionary_(dictionary), settings_(settings) {}

    int32_t run(NumeralRuns* out);

  private:
    // Records and nodes.
    const WordRecord* copyRecord(const WordRecord& r);
    const WordRecord* lookup(uint16_t character, uint16_t partOfSpeech);
    const WordRecord* numeralRecord(int index);
    const WordRecord* commaRecord();
    WordNode* makeNode(const WordRecord* r, const WordNode* like);
    bool setReading(WordNode* w, const char* sjis, size_t bytes);
    bool setReading(WordNode* w, const char* sjis) {
        return setReading(w, sjis, std::strlen(sjis));
    }
    void insertAfter(WordNode* at, WordNode* w);
    void unlink(WordNode* w);

    // Stages.
    bool readNotations();
    uint8_t characterKey(WordNode* w, uint8_t state);
    bool buildCharacterRuns();
    bool moveCurrencySymbols();
    bool processCharacterRuns();
    bool readAsNumber(WordRun& run, bool beforePlaces);
    bool readDigitByDigit(WordRun& run);
    bool joinKatakanaRun(WordRun& run);
    bool joinWords(WordRun& piece, int accent);
    bool spellLetters(WordRun& run);
    bool silenceDash(WordRun& run);
    bool splitCounterWord(WordNode* w);
    uint8_t numeralKey(WordNode* w, uint8_t state);
    void buildNumeralRuns(std::vector<WordRun>* runs);
    bool readNumerals(std::vector<WordRun>& runs);

    bool replaceRun(WordRun& run, WordNode* first, WordNode* last);
    bool digitsOf(const WordRun& run, std::string* digits);

    UnitContext& unit_;
    NodePool& pool_;
    SystemDictionary* dictionary_;
    NumberSettings settings_;
    std::vector<WordRun> runs_;
};

const WordRecord* NumberReader::copyRecord(const WordRecord& r) {
    WordRecord* c = pool_.make<WordRecord>();
    if (c == nullptr) return nullptr;
    *c = r;
    const size_t s = size_t{r.surfaceLength} * 2;
    const size_t n = size_t{recordReadingLength(r)} * 2;
    char* text = static_cast<char*>(pool_.allocate(s + n + 2));
    if (text == nullptr) return nullptr;
    if (s && r.surface) std::memcpy(text, r.surface, s);
    if (n && r.reading) std::memcpy(text + s, r.reading, n);
    text[s + n] = text[s + n + 1] = 0;
    c->surface = text;
    c->reading = n ? text + s : nullptr;
    return c;
}

const WordRecord* NumberReader::lookup(uint16_t character, uint16_t partOfSpeech) {
    WordRecord r;
    if (dictionary_ == nullptr || !dictionary_->findEntry(character, partOfSpeech, &r))
        return nullptr;
    return copyRecord(r);
}

// The dictionary's numeral word, or one made from the numeral table when it has none.
const WordRecord* NumberReader::numeralRecord(int index) {
    const NumeralText& t = kNumeralTexts[index];
    const uint16_t p = index >= kNumeralTenThousand ? kPosLargePlace
                       : index >= kNumeralTen       ? kPosSmallPlace
                                                    : kPosDigit;
    const WordRecord* found = lookup(t.kanji, p);
    if (found != nullptr) return found;
    WordRecord r;
    char surface[2] = {static_cast<char>(t.kanji >> 8), static_cast<char>(t.kanji & 0xFF)};
    r.partOfSpeech = p;
    r.surfaceLength = 1;
    r.surface = surface;
    r.reading = t.reading;
    r.readingLength = static_cast<uint8_t>(std::strlen(t.reading) / 2);
    r.accent = static_cast<uint8_t>(kNumeralAccents[index]);
    r.recordKind = kRecordSystem;
    return copyRecord(r);
}

const WordRecord* NumberReader::commaRecord() {
    const WordRecord* found = lookup(kCharComma, kPosComma);
    if (found != nullptr) return found;
    WordRecord r;
    char surface[2] = {static_cast<char>(kCharComma >> 8), static_cast<char>(kCharComma & 0xFF)};
    r.partOfSpeech = kPosComma;
    r.surfaceLength = 1;
    r.surface = surface;
    r.readingLength = 0;
    r.recordKind = kRecordSystem;
    return copyRecord(r);
}

WordNode* NumberReader::makeNode(const WordRecord* r, const WordNode* like) {
    if (r == nullptr) return nullptr;
    WordNode* w = pool_.make<WordNode>();
    if (w == nullptr) return nullptr;
    w->entry = r;
    if (like != nullptr) w->flags = like->flags & ~uint32_t{kNodeFlagNumeralAccent};
    return w;
}

bool NumberReader::setReading(WordNode* w, const char* sjis, size_t bytes) {
    char* text = static_cast<char*>(pool_.allocate(bytes + 2));
    if (text == nullptr) return false;
    std::memcpy(text, sjis, bytes);
    text[bytes] = text[bytes + 1] = 0;
    w->ownReading = text;
    return true;
}

void NumberReader::insertAfter(WordNode* at, WordNode* w) {
    w->prev = at;
    w->next = at != nullptr ? at->next : unit_.firstNode;
    if (w->next != nullptr) {
        w->next->prev = w;
    } else {
        unit_.lastNode = w;
    }
    if (at != nullptr) {
        at->next = w;
    } else {
        unit_.firstNode = w;
    }
}

void NumberReader::unlink(WordNode* w) {
    // A word that goes away hands its divided-text ends on, so that each keeps its marker.
    if (w->prev != nullptr) {
        w->prev->takeEndsOf(*w);
    } else if (w->next != nullptr) {
        w->next->takeEndsOf(*w);
    }
    if (w->prev != nullptr) {
        w->prev->next = w->next;
    } else {
        unit_.firstNode = w->next;
    }
    if (w->next != nullptr) {
        w->next->prev = w->prev;
    } else {
        unit_.lastNode = w->prev;
    }
    w->prev = w->next = nullptr;
}

// Splits a word that begins with a counter character and goes on in hiragana into the counter
// and a particle word of the rest; a word of any other form stays. False when memory runs out.
bool NumberReader::splitCounterWord(WordNode* w) {
    const WordRecord& r = *w->entry;
    std::string rest, restReading;
    for (size_t i = 1; i < r.surfaceLength; ++i) {
        const uint16_t c = charAt(&r, i);
        uint16_t k;
        if (c == kCharSpan && i == 1 && r.surfaceLength == 2) {
            restReading = "\x83\x4A";  // 間 of 日間 reads カン
            k = 0x8393;
        } else if (c == kCharOrdinal && i == 1 && r.surfaceLength == 2) {
            k = 0x8381;  // 目 of 本目, 日目 reads メ
        } else if (c >= 0x829F && c <= 0x82F1) {
            k = static_cast<uint16_t>(0x8340 + (c - 0x829F));
            if (k >= 0x837F) ++k;  // the katakana block skips 0x837F
        } else {
            return true;
        }
        rest.push_back(static_cast<char>(c >> 8));
        rest.push_back(static_cast<char>(c & 0xFF));
        restReading.push_back(static_cast<char>(k >> 8));
        restReading.push_back(static_cast<char>(k & 0xFF));
    }
    const WordRecord* counter = lookup(charAt(&r, 0), kPosCounter);
    if (counter == nullptr) return true;
    WordRecord p;
    p.partOfSpeech = kPosParticleGa;
    p.surfaceLength = static_cast<uint8_t>(rest.size() / 2);
    p.surface = rest.data();
    p.readingLength = static_cast<uint8_t>(restReading.size() / 2);
    p.reading = restReading.data();
    p.recordKind = kRecordJoined;
    WordNode* particle = makeNode(copyRecord(p), w);
    if (particle == nullptr) return false;
    particle->wordEnd = w->wordEnd;
    particle->sentenceEnd = w->sentenceEnd;
    w->wordEnd = w->sentenceEnd = 0;
    w->entry = counter;
    insertAfter(w, particle);
    return true;
}

// ---- Times, dates and fractions ------------------------------------------------------------

// A stretch of full-width digit words.
struct DigitSpan {
    WordNode* first = nullptr;
    WordNode* last = nullptr;
    size_t count = 0;
    uint64_t value = 0;
};

bool isPlainDigitWord(const WordNode* w) {
    if (pos(w) != kPosDigit || w->entry->surfaceLength == 0) return false;
    for (size_t i = 0; i < w->entry->surfaceLength; ++i)
        if (!isFullWidthDigit(charAt(w->entry, i))) return false;
    return true;
}

bool spanAt(WordNode* w, DigitSpan* s) {
    *s = DigitSpan();
    for (; w != nullptr && isPlainDigitWord(w); w = w->next) {
        if (s->first == nullptr) s->first = w;
        s->last = w;
        for (size_t i = 0; i < w->entry->surfaceLength; ++i) {
            if (++s->count <= 18) s->value = s->value * 10 + (charAt(w->entry, i) - 0x824F);
        }
    }
    return s->first != nullptr;
}

// Times (10：30), dates (12／16, 2024／1／5) and fractions (2／5) between digit words, and a
// minus sign before a number.
bool NumberReader::readNotations() {
    for (WordNode* w = unit_.firstNode; w != nullptr; w = w->next) {
        if (!isOneChar(w, kCharMinus) || pos(w) == kPosBeforeNumber) continue;
        // A minus standing alone between spaces is the sign too (５ － ３).
        const bool alone = (w->prev == nullptr || isOneChar(w->prev, kCharSpace)) &&
                           (w->next == nullptr || isOneChar(w->next, kCharSpace));
        if (!alone && !isPlainDigitWord(w->next)) continue;
        const WordNode* p = w->prev;
        if (!alone && p != nullptr && p->entry != nullptr &&
            (isNumeralCode(pos(p)) || isLetterWord(p) || isKatakanaWord(p) ||
             pos(p) == kPosCounter))
            continue;
        const WordRecord* minus = lookup(kCharMinus, kPosBeforeNumber);
        if (minus == nullptr || minus->readingLength == 0) continue;
        w->entry = minus;
    }
    // A word that the dictionary spells with a place kanji and a counter (万人 バンニン) reads
    // as the place and the counter after digits (３万人 サンマンニン); so does 何 with a
    // counter (何人 ナンニン).
    for (WordNode* w = unit_.firstNode; w != nullptr; w = w->next) {
        if (w->entry == nullptr || isNumeralCode(pos(w))) continue;
        const int place = numeralIndexOf(charAt(w->entry, 0));
        // 何 before a counter is the numeral ナン (何本 ナンボン, 何人 ナンニン).
        const bool question = place >= 10 && place <= 12;
        if (question && w->entry->surfaceLength == 1 && pos(w->next) == kPosCounter) {
            w->entry = numeralRecord(place);
            if (w->entry == nullptr) return false;
            continue;
        }
        if (w->entry->surfaceLength == 1 && isPlainDigitWord(w->prev) && pos(w) != kPosCounter &&
            pos(w) != kPosCounterPart) {
            // After digits a one-character word that is also a counter is the counter (３０分
            // から is not ３０ 分(かる) から).
            const WordRecord* counter = lookup(charAt(w->entry, 0), kPosCounter);
            if (counter != nullptr) w->entry = counter;
            continue;
        }
        // A counter word of a native counter and 間 or 目 (日間) is split too, so that the
        // native reading applies (７日間 ナノカカン).
        const bool nativeSpan =
            pos(w) == kPosCounter && w->entry->surfaceLength == 2 &&
            (charAt(w->entry, 1) == kCharSpan || charAt(w->entry, 1) == kCharOrdinal) &&
            charAt(w->entry, 0) == kCharDay;
        if (w->entry->surfaceLength >= 2 && isPlainDigitWord(w->prev) && place < 0 &&
            ((pos(w) != kPosCounter && pos(w) != kPosCounterPart) || nativeSpan)) {
            // A word that begins with a counter and goes on in hiragana (人が ジンガ, 分か of
            // 分かる) or with 目 or 間 (本目, 日間) is the counter and the rest after digits.
            if (!splitCounterWord(w)) return false;
            continue;
        }
        if (w->entry->surfaceLength != 2 || !(question || isDigitWord(w->prev))) continue;
        if (place < kNumeralTen && !question) continue;
        const WordRecord* counter = lookup(charAt(w->entry, 1), kPosCounter);
        if (counter == nullptr) continue;
        WordNode* c = makeNode(counter, w);
        if (c == nullptr) return false;
        c->wordEnd = w->wordEnd;
        c->sentenceEnd = w->sentenceEnd;
        w->wordEnd = w->sentenceEnd = 0;
        w->entry = numeralRecord(place);
        if (w->entry == nullptr) return false;
        insertAfter(w, c);
        w = c;
    }
    for (WordNode* w = unit_.firstNode; w != nullptr; w = w->next) {
        if (!isPlainDigitWord(w) || isPlainDigitWord(w->prev)) continue;
        if (w->prev != nullptr &&
            (isOneChar(w->prev, kCharColon) || isOneChar(w->prev, kCharSlash) ||
             isOneChar(w->prev, kCharFullStop)))
            continue;
        DigitSpan a, b, c;
        spanAt(w, &a);
        WordNode* sep1 = a.last->next;
        if (sep1 == nullptr || !spanAt(sep1->next, &b)) {
            w = a.last;
            continue;
        }
        WordNode* sep2 = b.last->next;
        const bool colon = isOneChar(sep1, kCharColon);
        const bool slash = isOneChar(sep1, kCharSlash);
        bool three = sep2 != nullptr && isOneChar(sep2, colon ? kCharColon : kCharSlash) &&
                     (colon || slash) && spanAt(sep2->next, &c);
        if (three && c.last->next != nullptr &&
            (isOneChar(c.last->next, kCharColon) || isOneChar(c.last->next, kCharSlash) ||
             isPlainDigitWord(c.last->next)))
            three = false;
        if (!three && sep2 != nullptr &&
            (isOneChar(sep2, kCharColon) || isOneChar(sep2, kCharSlash) ||
             isOneChar(sep2, kCharFullStop))) {
            w = b.last;
            continue;
        }
        if (colon && a.count <= 2 && a.value <= 48 && b.count == 2 && b.value <= 59 &&
            (!three || (c.count == 2 && c.value <= 59))) {
            // 10：30 reads ジュージ サンジュップン; a zero part is left out.
            const WordRecord* hour = lookup(kCharHour, kPosCounter);
            const WordRecord* minute = lookup(kCharMinute, kPosCounter);
            const WordRecord* second = lookup(kCharSecond, kPosCounter);
            if (hour == nullptr || minute == nullptr || (three && second == nullptr)) {
                w = b.last;
                continue;
            }
            sep1->entry = hour;
            WordNode* end = three ? c.last : b.last;
            auto place = [&](DigitSpan& s, WordNode* sep, const WordRecord* counter) -> bool {
                if (s.value == 0) {
                    for (WordNode* x = s.first; x != nullptr;) {
                        WordNode* next = x == s.last ? nullptr : x->next;
                        if (x == end) end = x->prev;
                        unlink(x);
                        x = next;
                    }
                    if (sep != nullptr) {
                        if (sep == end) end = sep->prev;
                        unlink(sep);
                    }
                    return true;
                }
                // A leading zero of the minutes is not read (０５ reads ゴフン).
                while (s.first != s.last && isOneChar(s.first, 0x824F)) {
                    WordNode* z = s.first;
                    s.first = z->next;
                    unlink(z);
                }
                WordNode* n = makeNode(counter, s.last);
                if (n == nullptr) return false;
                if (sep != nullptr) {
                    sep->entry = counter;
                    return true;
                }
                insertAfter(s.last, n);
                if (s.last == end) end = n;
                return true;
            };
            if (three) {
                if (!place(c, nullptr, second)) return false;
                if (!place(b, sep2, minute)) return false;
            } else if (!place(b, nullptr, minute)) {
                return false;
            }
            w = end;
            continue;
        }
        if (slash) {
            const bool date3 = three && a.count == 4 && b.value >= 1 && b.value <= 12 &&
                               c.value >= 1 && c.value <= 31;
            const bool date2 = !three && a.value >= 1 && a.value <= 12 && b.value >= 1 &&
                               b.value <= 31 && (b.value > 10 || a.value >= b.value);
            if (date3 || date2) {
                // 12／16 reads ジューニガツ ジューロクニチ, 2024／1／5 with its year.
                const WordRecord* year = lookup(kCharYear, kPosCounter);
                const WordRecord* month = lookup(kCharMonth, kPosCounter);
                const WordRecord* day = lookup(kCharDay, kPosCounter);
                if (year == nullptr || month == nullptr || day == nullptr) {
                    w = three ? c.last : b.last;
                    continue;
                }
                DigitSpan& d = three ? c : b;
                WordNode* n = makeNode(day, d.last);
                if (n == nullptr) return false;
                insertAfter(d.last, n);
                if (three) {
                    sep1->entry = year;
                    sep2->entry = month;
                } else {
                    sep1->entry = month;
                }
                w = n;
                continue;
            }
            if (!three && b.value != 0 && a.count <= 6 && b.count <= 6) {
                // 2／5 reads ゴブンノニ: the denominator first.
                WordRecord r = *sep1->entry;
                r.partOfSpeech = kPosNoun;
                r.reading = kReadingFraction;
                r.readingLength = 3;
                r.accent = 1;
                r.presence = 0;
                const WordRecord* of = copyRecord(r);
                if (of == nullptr) return false;
                sep1->entry = of;
                // Each word keeps its own word end, so that the markers of the pieces are spread
                // over the fraction as over other text; a sentence end stays at its end.
                uint8_t sentenceEnd = 0;
                for (WordNode* x = a.first; x != b.last->next; x = x->next) {
                    sentenceEnd |= x->sentenceEnd;
                    x->sentenceEnd = 0;
                }
                // Move the numerator and the "／" behind the denominator.
                WordNode* before = a.first->prev;
                WordNode* after = b.last->next;
                WordNode* numFirst = a.first;
                WordNode* numLast = sep1;
                WordNode* denFirst = b.first;
                WordNode* denLast = b.last;
                // before, [numFirst..numLast], [denFirst..denLast], after
                //   -> before, [denFirst..denLast], [numFirst..numLast] (with ／ first)
                const uint8_t separatorEnds = sep1->wordEnd;
                sep1->wordEnd = 0;  // unlink would hand it to the numerator
                unlink(sep1);
                sep1->wordEnd = separatorEnds;
                numLast = a.last;
                if (before != nullptr) {
                    before->next = denFirst;
                } else {
                    unit_.firstNode = denFirst;
                }
                denFirst->prev = before;
                denLast->next = sep1;
                sep1->prev = denLast;
                sep1->next = numFirst;
                numFirst->prev = sep1;
                numLast->next = after;
                if (after != nullptr) {
                    after->prev = numLast;
                } else {
                    unit_.lastNode = numLast;
                }
                numLast->sentenceEnd = sentenceEnd;
                w = numLast;
                continue;
            }
        }
        w = b.last;
    }
    return true;
}

// ---- Character runs ---------------------------------------------------------------------

bool isDigitByDigitFiller(const WordNode* w) {
    return isOneChar(w, kCharSpace) || isOneChar(w, kCharColon) || isOneChar(w, kCharOpen) ||
           isOneChar(w, kCharClose);
}

// Key 18: a digit that starts a string read digit by digit.
bool startsDigitString(const WordNode* w, int32_t numericMode) {
    if (numericMode == 2 || pos(w) != kPosDigit) return false;
    const WordNode* p = w->prev;
    for (int skipped = 0; p != nullptr && skipped < 2 && isDigitByDigitFiller(p); ++skipped)
        p = p->prev;
    if (p != nullptr && p->entry != nullptr && (entryFlags(p) & kDigitByDigitEntry)) return true;
    if (w->entry->surfaceLength == 1 && numeralIndexOf(charAt(w->entry, 0)) == 0) {
        const uint16_t pp = pos(w->prev);
        const bool prevNumeral =
            w->prev != nullptr && (pp == 12 || pp == 13 || (pp >= 16 && pp <= 19));
        if (!prevNumeral && w->next != nullptr && pos(w->next) == kPosDigit) return true;
    }
    return false;
}

bool isDecimalPoint(const WordNode* w) {
    return (isOneChar(w, kCharFullStop) || isOneChar(w, kCharMiddleDot)) && w->prev != nullptr &&
           isNumeralCode(pos(w->prev)) && w->next != nullptr && pos(w->next) == kPosDigit;
}

bool isGroupSeparator(const WordNode* w) {
    return (isOneChar(w, kCharMinus) || isOneChar(w, kCharOpen) || isOneChar(w, kCharClose)) &&
           w->prev != nullptr && pos(w->prev) == kPosDigit && w->next != nullptr &&
           pos(w->next) == kPosDigit;
}

uint8_t NumberReader::characterKey(WordNode* w, uint8_t state) {
    if (w->entry == nullptr) return 255;
    if (isKatakanaWord(w)) return 14;
    if (isLetterWord(w)) return 15;
    if (isDecimalPoint(w)) return 10;
    if (startsDigitString(w, settings_.numericMode)) return 18;
    if (state == 7 && isGroupSeparator(w)) return 19;
    if (pos(w) == kPosDigit) {
        const int n = numeralIndexOf(charAt(w->entry, 0));
        return n >= 10 && n <= 12 ? 1 : 2;
    }
    if (pos(w) == kPosSmallPlace || pos(w) == kPosLargePlace) return 23;
    return 1;
}

// Groups the words into typed runs with two open runs, a numeric and an ordinary one.
template <typename KeyOf, typename StepOf>
void groupRuns(UnitContext& unit, KeyOf keyOf, StepOf stepOf, std::vector<WordRun>* out,
               bool tagBreaks) {
    WordRun numeric, ordinary;
    uint8_t state = 1;
    auto close = [&](WordRun& r) {
        if (r.first != nullptr) {
            r.type = state;
            out->push_back(r);
        }
        r = WordRun();
    };
    for (WordNode* w = unit.firstNode; w != nullptr; w = w->next) {
        if (tagBreaks && (state == 2 || state == 3 || state == 7) && w->prev != nullptr &&
            pos(w) == kPosDigit && pos(w->prev) == kPosDigit &&
            ((w->marks & 0x1) || (w->prev->marks & 0x2))) {
            close(numeric);
            state = 1;
        }
        const uint8_t key = keyOf(w, state);
        RunStep s;
        if (!stepOf(state, key, &s)) continue;
        switch (s.action) {
            case 1:
                close(numeric);
                numeric.first = numeric.last = w;
                break;
            case 2:
                if (numeric.first == nullptr) numeric.first = w;
                numeric.last = w;
                break;
            case 3:
                close(ordinary);
                numeric.first = numeric.last = w;
                break;
            case 4:
                close(numeric);
                ordinary.first = ordinary.last = w;
                break;
            default:
                close(ordinary);
                ordinary.first = ordinary.last = w;
                break;
        }
        state = s.next;
    }
    close(numeric);
    close(ordinary);
}

bool NumberReader::buildCharacterRuns() {
    runs_.clear();
    groupRuns(
        unit_, [this](WordNode* w, uint8_t state) { return characterKey(w, state); },
        characterRunStep, &runs_, true);
    return true;
}

// ---- Currency ---------------------------------------------------------------------------

bool NumberReader::moveCurrencySymbols() {
    for (size_t i = 0; i < runs_.size(); ++i) {
        WordRun& run = runs_[i];
        WordNode* sym = run.last;
        if (run.type != 1 || !isCurrency(sym)) continue;
        WordNode* next = sym->next;
        if (next != nullptr && (pos(next) == kPosDigit || pos(next) == kPosSmallPlace)) {
            // The number: the digit, place and separator runs that follow.
            size_t j = i + 1, separators = 0;
            while (j < runs_.size() &&
                   runs_[j].first == (j == i + 1 ? next : runs_[j - 1].last->next)) {
                const uint8_t t = runs_[j].type;
                if (t == 4 || t == 8) {
                    ++separators;
                } else if (!(t == 2 || t == 3 || t == 7 || t == 9)) {
                    break;
                }
                ++j;
            }
            if (j == i + 1 || separators > 1) continue;
            WordNode* numberLast = runs_[j - 1].last;
            const bool afterDigit = sym->prev != nullptr && pos(sym->prev) == kPosDigit;
            WordNode* before = sym->prev;
            uint8_t wordEnd = sym->wordEnd, sentenceEnd = sym->sentenceEnd;
            for (WordNode* x = next; x != numberLast->next; x = x->next) {
                wordEnd = WordNode::addWordEnds(wordEnd, x->wordEnd);
                sentenceEnd |= x->sentenceEnd;
                x->wordEnd = x->sentenceEnd = 0;
            }
            sym->wordEnd = sym->sentenceEnd = 0;  // taken above; they move with the sign
            unlink(sym);
            insertAfter(numberLast, sym);
            sym->wordEnd = wordEnd;
            sym->sentenceEnd = sentenceEnd;
            WordRun moved;
            moved.first = moved.last = sym;
            moved.type = 1;
            runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(j), moved);
            if (afterDigit) {
                WordNode* comma = makeNode(commaRecord(), sym);
                if (comma == nullptr) return false;
                insertAfter(before, comma);
                runs_[i].first = runs_[i].last = comma;  // the insert may have moved the runs
            } else {
                runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(i));
                --i;
            }
            continue;
        }
        if (i > 0 && !isNumeralCode(pos(runs_[i - 1].last))) {
            // A currency sign that belongs to no number reads as a word of its own.
            WordRecord r = *sym->entry;
            r.partOfSpeech = kPosNoun;
            r.presence =
                static_cast<uint8_t>(r.presence & ~(kHasTwoByteAttribute | kHasFourByteAttribute));
            const WordRecord* c = copyRecord(r);
            if (c == nullptr) return false;
            sym->entry = c;
        }
    }
    return true;
}

// ---- Processing the runs ----------------------------------------------------------------

bool NumberReader::digitsOf(const WordRun& run, std::string* digits) {
    digits->clear();
    for (WordNode* w = run.first;; w = w->next) {
        if (!isDigitWord(w)) return false;
        for (size_t i = 0; i < w->entry->surfaceLength; ++i)
            digits->push_back(static_cast<char>(numeralIndexOf(charAt(w->entry, i))));
        if (w == run.last) break;
    }
    return true;
}

// Puts the words first..last (a chain) in place of the run's words; the last takes the flags.
bool NumberReader::replaceRun(WordRun& run, WordNode* first, WordNode* last) {
    uint8_t wordEnd = 0, sentenceEnd = 0;
    for (WordNode* w = run.first;; w = w->next) {
        wordEnd = WordNode::addWordEnds(wordEnd, w->wordEnd);
        sentenceEnd |= w->sentenceEnd;
        if (w == run.last) break;
    }
    WordNode* before = run.first->prev;
    WordNode* after = run.last->next;
    first->prev = before;
    if (before != nullptr) {
        before->next = first;
    } else {
        unit_.firstNode = first;
    }
    last->next = after;
    if (after != nullptr) {
        after->prev = last;
    } else {
        unit_.lastNode = last;
    }
    last->wordEnd = wordEnd;
    last->sentenceEnd = sentenceEnd;
    run.first = first;
    run.last = last;
    return true;
}

bool NumberReader::readAsNumber(WordRun& run, bool beforePlaces) {
    std::string d;
    if (!digitsOf(run, &d)) return true;
    size_t start = 0;
    while (start + 1 < d.size() && d[start] == 0) ++start;
    const size_t count = d.size() - start;
    if ((run.first->flags & kFlagDigitByDigit) || count >= 25) return readDigitByDigit(run);
    WordNode* first = nullptr;
    WordNode* last = nullptr;
    auto add = [&](int index) -> bool {
        WordNode* w = makeNode(numeralRecord(index), run.first);
        if (w == nullptr) return false;
        w->prev = last;
        if (last != nullptr) last->next = w;
        if (first == nullptr) first = w;
        last = w;
        return true;
    };
    if (count == 1 && d[start] == 0) {
        // A number that is zero still says so.
        if (!add(0)) return false;
    }
    const size_t groups = (count + 3) / 4;
    for (size_t g = groups; g >= 1; --g) {
        bool any = false;
        for (size_t p = 4; p >= 1; --p) {
            const size_t fromRight = (g - 1) * 4 + (p - 1);
            if (fromRight >= count) continue;
            const int digit = d[d.size() - 1 - fromRight];
            if (digit == 0) continue;
            any = true;
            const bool silentOne =
                digit == 1 && (p == 2 || p == 3 || (p == 4 && g == 1 && !beforePlaces));
            if (!silentOne && !add(digit)) return false;
            if (p >= 2 && !add(kNumeralTen + static_cast<int>(p) - 2)) return false;
        }
        if (any && g > 1 && !add(kNumeralTenThousand + static_cast<int>(g) - 2)) return false;
    }
    if (first == nullptr) return true;
    return replaceRun(run, first, last);
}

bool NumberReader::readDigitByDigit(WordRun& run) {
    std::string d;
    if (!digitsOf(run, &d)) return true;
    if ((run.first->flags & kFlagAsNumber) && d.size() <= 24) {
        WordRun r = run;
        r.first->flags &= ~uint32_t{kFlagAsNumber};
        const bool ok = readAsNumber(r, false);
        run = r;
        return ok;
    }
    if (run.first == run.last && run.first->entry->surfaceLength == 1 &&
        numeralIndexOf(charAt(run.first->entry, 0)) >= 0 &&
        !isFullWidthDigit(charAt(run.first->entry, 0)))
        return true;
    WordNode* first = nullptr;
    WordNode* last = nullptr;
    WordNode* w = run.first;
    const WordNode* end = run.last->next;
    while (w != end) {
        WordNode* next = w->next;
        for (size_t i = 0; i < w->entry->surfaceLength; ++i) {
            WordNode* n = makeNode(numeralRecord(numeralIndexOf(charAt(w->entry, i))), w);
            if (n == nullptr) return false;
            if (i + 1 == w->entry->surfaceLength) {
                n->wordEnd = w->wordEnd;
                n->sentenceEnd = w->sentenceEnd;
            }
            n->prev = last;
            if (last != nullptr) last->next = n;
            if (first == nullptr) first = n;
            last = n;
        }
        w = next;
    }
    const uint8_t wordEnd = last->wordEnd, sentenceEnd = last->sentenceEnd;
    replaceRun(run, first, last);
    last->wordEnd = wordEnd;
    last->sentenceEnd = sentenceEnd;
    return true;
}

}  // namespace

int loanwordAccent(const uint16_t* surface, size_t chars) {
    size_t small = 0;
    for (size_t i = 0; i < chars; ++i) small += isSmallKana(surface[i]) ? 1 : 0;
    const size_t morae = chars >= 2 ? chars - small : chars;
    if (morae <= 1) return 0;
    if (morae == 2) return 1;
    size_t i = chars - 1;
    if (surface[i] == 0x815B && i > 0) --i;
    size_t counted = 0;
    size_t candidate = i;
    for (;; --i) {
        if (!isSmallKana(surface[i]) && ++counted == 3) {
            candidate = i;
            break;
        }
        if (i == 0) {
            candidate = 0;
            break;
        }
    }
    auto cannotCarry = [](uint16_t c) {
        return c == 0x8362 || c == 0x82C1 || c == 0x8393 || c == 0x82F1 || c == 0x815B;
    };
    while (candidate > 0 && cannotCarry(surface[candidate])) --candidate;
    int position = 0;
    for (size_t k = 0; k <= candidate; ++k) position += isSmallKana(surface[k]) ? 0 : 1;
    return position;
}

namespace {

// A katakana word that the dictionary only knew character by character is joined with the
// katakana words around it into one word with a loanword accent.
// Joins the words piece.first..piece.last into one katakana word with the given accent (the
// loanword accent when `accent` is negative); the piece then holds the joined word alone.
bool NumberReader::joinWords(WordRun& piece, int accent) {
    std::string surface, reading;
    std::vector<uint16_t> codes;
    for (WordNode* w = piece.first;; w = w->next) {
        surface.append(w->entry->surface, size_t{w->entry->surfaceLength} * 2);
        for (size_t i = 0; i < w->entry->surfaceLength; ++i) codes.push_back(charAt(w->entry, i));
        reading += readingOf(w);
        if (w == piece.last) break;
    }
    if (accent < 0) accent = loanwordAccent(codes.data(), codes.size());
    WordRecord r;
    r.partOfSpeech = kPosNoun;
    r.surfaceLength = static_cast<uint8_t>(codes.size());
    r.surface = surface.data();
    r.readingLength = static_cast<uint8_t>(reading.size() / 2);
    r.reading = reading.data();
    r.recordKind = kRecordCharacterRun;
    r.accent = static_cast<uint8_t>(accent);
    WordNode* joined = makeNode(copyRecord(r), piece.first);
    if (joined == nullptr) return false;
    joined->wordAccent = static_cast<int8_t>(accent);
    return replaceRun(piece, joined, joined);  // the joined word takes the pieces' ends
}

// A character that cannot begin a word: ッ っ ン ん ー and the small kana.
bool cannotStartWord(const WordNode* w) {
    const uint16_t c = charAt(w->entry, 0);
    return c == 0x8362 || c == 0x82C1 || c == 0x8393 || c == 0x82F1 || c == 0x815B ||
           isSmallKana(c);
}

bool NumberReader::joinKatakanaRun(WordRun& run) {
    if (run.first == run.last) return true;
    bool anyFallback = false;
    size_t chars = 0, readingBytes = 0;
    std::vector<WordNode*> words;
    for (WordNode* w = run.first;; w = w->next) {
        // A one-character katakana word is as good a sign as a fallback word that the
        // dictionary did not know the whole (its single katakana are words of their own).
        anyFallback |=
            w->entry->recordKind == kRecordSingleCharacter || w->entry->surfaceLength == 1;
        words.push_back(w);
        chars += w->entry->surfaceLength;
        readingBytes += readingOf(w).size();
        if (w == run.last) break;
    }
    if (!anyFallback || readingBytes == 0) return true;
    if (words.size() <= 127 && chars < 128 && readingBytes <= 2 * kMaxJoinedReading)
        return joinWords(run, -1);
    // A longer run is cut from its end into pieces of at most 16 words and 16 reading
    // characters, none beginning with a character that cannot begin a word; the last piece
    // takes the loanword accent, the others accent 0.
    struct Piece {
        size_t first, last;
    };
    std::vector<Piece> pieces;
    size_t end = words.size();  // one past the piece's last word
    while (end > 0) {
        size_t start = end - 1;
        size_t bytes = readingOf(words[start]).size();
        while (start > 0 && end - start < kMaxJoinedReading) {
            const size_t more = readingOf(words[start - 1]).size();
            if (bytes + more > 2 * kMaxJoinedReading) break;
            bytes += more;
            --start;
        }
        while (start + 1 < end && cannotStartWord(words[start])) ++start;
        pieces.push_back({start, end - 1});
        end = start;
    }
    WordNode* first = nullptr;
    WordNode* last = nullptr;
    for (size_t i = 0; i < pieces.size(); ++i) {  // from the run's end
        WordRun piece{words[pieces[i].first], words[pieces[i].last], run.type};
        const size_t characters = [&] {
            size_t n = 0;
            for (size_t k = pieces[i].first; k <= pieces[i].last; ++k)
                n += words[k]->entry->surfaceLength;
            return n;
        }();
        if (piece.first != piece.last && characters < 128 && !joinWords(piece, i == 0 ? -1 : 0))
            return false;
        if (i == 0) last = piece.last;
        first = piece.first;
    }
    run.first = first;
    run.last = last;
    return true;
}

bool NumberReader::processCharacterRuns() {
    const int32_t mode = settings_.numericMode;
    auto typeAt = [this](size_t i) -> uint8_t { return i < runs_.size() ? runs_[i].type : 0; };
    for (size_t i = 0; i < runs_.size(); ++i) {
        WordRun& run = runs_[i];
        const bool beforePlaces = typeAt(i + 1) == 9;
        bool ok = true;
        switch (run.type) {
            case 2: {
                bool byDigit = mode == 3;
                if (mode == 1 && typeAt(i + 1) == 4 && typeAt(i + 2) == 3 && typeAt(i + 3) == 4)
                    byDigit = true;
                ok = byDigit ? readDigitByDigit(run) : readAsNumber(run, beforePlaces);
                break;
            }
            case 3: {
                bool byDigit = true;
                if (mode == 2)
                    byDigit = i >= 2 && typeAt(i - 1) == 4 &&
                              (typeAt(i - 2) == 2 || typeAt(i - 2) == 3) && typeAt(i + 1) != 4 &&
                              i + 1 < runs_.size();
                ok = byDigit ? readDigitByDigit(run) : readAsNumber(run, beforePlaces);
                break;
            }
            case 7:
                ok = readDigitByDigit(run);
                break;
            case 5:
                ok = joinKatakanaRun(run);
                if (ok && i + 2 < runs_.size() && runs_[i + 1].first == runs_[i + 1].last &&
                    isOneChar(runs_[i + 1].first, kCharMiddleDot) && runs_[i + 2].first->entry &&
                    isKatakanaCharacter(charAt(runs_[i + 2].first->entry, 0))) {
                    // A "・" inside a katakana compound is a silent separator.
                    WordRecord r = *runs_[i + 1].first->entry;
                    r.partOfSpeech = kPosSpace;
                    const WordRecord* c = copyRecord(r);
                    if (c == nullptr) return false;
                    runs_[i + 1].first->entry = c;
                }
                break;
            case 6:
                ok = spellLetters(run);
                if (ok && i + 2 < runs_.size() && runs_[i + 1].first == runs_[i + 1].last &&
                    (isOneChar(runs_[i + 1].first, kCharMiddleDot) ||
                     isOneChar(runs_[i + 1].first, kCharMinus)) &&
                    runs_[i + 2].first->entry && isLetter(charAt(runs_[i + 2].first->entry, 0))) {
                    // A "・" or "－" between letter words (Ｗｉ－Ｆｉ) is a silent separator.
                    WordRecord r = *runs_[i + 1].first->entry;
                    r.partOfSpeech = kPosSpace;
                    r.readingLength = 0;
                    const WordRecord* c = copyRecord(r);
                    if (c == nullptr) return false;
                    runs_[i + 1].first->entry = c;
                }
                break;
            case 1:
                if (settings_.signMode == 1 && !silenceDash(run)) return false;
                break;
            case 4: {
                WordNode* w = run.first;
                if (w == run.last && w->entry && w->entry->recordKind != kRecordUser &&
                    (isOneChar(w, kCharFullStop) || isOneChar(w, kCharMiddleDot))) {
                    WordRecord r = *w->entry;
                    r.partOfSpeech = kPosSeparator;
                    r.reading = kReadingTen;
                    r.readingLength = 2;
                    r.accent = 1;
                    const WordRecord* c = copyRecord(r);
                    if (c == nullptr) return false;
                    w->entry = c;
                }
                break;
            }
            default:
                break;
        }
        if (!ok) return false;
    }
    return true;
}

// Spells a run of letter words: in a run of more than one word, each one-letter word reads the
// letter's name (エー, ビー ...), so that a run the dictionary does not know as a whole (ＸＹＺ)
// is read letter by letter; the dictionary's one-letter words are meant for other uses (Ｘ as
// the numeral テン, ｍ as a unit). Words of more letters that the dictionary knows stay as
// they are.
bool NumberReader::spellLetters(WordRun& run) {
    if (run.first == run.last) return true;  // a letter alone may be a unit (１００ｍ) or a word
    for (WordNode* w = run.first;; w = w->next) {
        if (w->entry != nullptr && w->entry->surfaceLength == 1 &&
            w->entry->recordKind != kRecordUser) {
            const uint16_t c = charAt(w->entry, 0);
            int letter = -1;
            if (c >= 0x8260 && c <= 0x8279) letter = c - 0x8260;
            if (c >= 0x8281 && c <= 0x829A) letter = c - 0x8281;
            if (letter >= 0) {
                if (!setReading(w, kLetterNames[letter])) return false;
                w->wordAccent = 1;
            }
        }
        if (w == run.last) break;
    }
    return true;
}

// A "－" standing between words, not before a number, is a dash that is not read (東京－大阪):
// it becomes a bracket-like symbol without a reading, so that it is silent. The minus before a
// number keeps its reading.
bool NumberReader::silenceDash(WordRun& run) {
    WordNode* w = run.first;
    if (w != run.last || !isOneChar(w, kCharMinus) || w->entry->recordKind == kRecordUser)
        return true;
    if (pos(w) != kPosOtherSymbol || !(w->entry->recordKind & 2)) return true;
    if (w->next != nullptr && isNumeralCode(pos(w->next))) return true;
    WordRecord r = *w->entry;
    r.partOfSpeech = kPosSymbolKind3;
    r.readingLength = 0;
    const WordRecord* c = copyRecord(r);
    if (c == nullptr) return false;
    w->entry = c;
    return true;
}

// ---- Numeral runs and readings ----------------------------------------------------------

uint8_t NumberReader::numeralKey(WordNode* w, uint8_t state) {
    if (w->entry == nullptr) return 1;
    if (isDecimalPoint(w)) return 10;
    if (startsDigitString(w, settings_.numericMode)) return 18;
    if ((state == 20 || state == 21 || state == 22) && isGroupSeparator(w)) return 19;
    switch (pos(w)) {
        case kPosDigit:
            return 2;
        case kPosBeforeNumber:
            return 3;
        case kPosNumeralSuffix:
            return 5;
        case kPosCounter:
            return 4;
        case kPosSeparator:
            return 6;
        case kPosSmallPlace:
            return 7;
        case kPosLargePlace:
            return 8;
        case kPosCounterPart:
            return 9;
        default:
            return 1;
    }
}

void NumberReader::buildNumeralRuns(std::vector<WordRun>* runs) {
    runs->clear();
    groupRuns(
        unit_, [this](WordNode* w, uint8_t state) { return numeralKey(w, state); }, numeralRunStep,
        runs, false);
}

bool isNumeralKey(uint8_t k) {
    return k == 2 || k == 7 || k == 8 || k == 18;
}

// The native counter row of a counter's text, or -1.
int nativeRow(const WordNode* w) {
    const WordRecord* r = w->entry;
    const size_t bytes = size_t{r->surfaceLength} * 2;
    for (size_t i = 0; i < kNativeCounterCount; ++i) {
        const char* t = kNativeCounters[i];
        if (std::strlen(t) == bytes && std::memcmp(t, r->surface, bytes) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

bool NumberReader::readNumerals(std::vector<WordRun>& runs) {
    for (WordRun& run : runs) {
        if (run.type == 1) continue;
        if (run.type == 22) {
            for (WordNode* w = run.first;; w = w->next) {
                if (isGroupSeparator(w)) {
                    const WordRecord* c = commaRecord();
                    if (c == nullptr) return false;
                    w->entry = c;
                }
                if (w == run.last) break;
            }
        }
        // First pass: the variant of each numeral and the sound change of each counter.
        struct Choice {
            WordNode* w;
            uint8_t variant;
            uint8_t change;
        };
        std::vector<Choice> choices;
        WordNode* end = run.last->next;
        for (WordNode* w = run.first; w != end; w = w->next) {
            const uint8_t key = numeralKey(w, 1);
            const int n = numeralOf(w);
            WordNode* prev = w != run.first ? w->prev : nullptr;
            WordNode* next = w != run.last ? w->next : nullptr;
            if ((key == 2 || key == 7 || key == 8 || key == 18) && n >= 0) {
                const int pn = prev != nullptr ? numeralOf(prev) : -1;
                const uint8_t h = pn >= 0 ? previousNumeralCode(pn, n) : 0;
                uint8_t l = 0;
                if (next != nullptr) {
                    const uint8_t nk = numeralKey(next, 1);
                    if (isNumeralKey(nk) && numeralOf(next) >= 0) {
                        l = nextNumeralCode(n, numeralOf(next));
                    } else if (nk == 4 || nk == 9) {
                        l = counterClassCode(n, counterNibble(next, 0));
                    }
                }
                choices.push_back({w, h <= 3 && l <= 5 ? kVariantSelect[h][l] : uint8_t{0}, 0});
            } else if (key == 4) {
                const int pn = prev != nullptr ? numeralOf(prev) : -1;
                choices.push_back(
                    {w, 0, pn >= 0 ? counterSoundChange(pn, counterNibble(w, 1)) : uint8_t{0}});
            }
        }
        // Second pass.
        for (const Choice& c : choices) {
            WordNode* w = c.w;
            const int n = numeralOf(w);
            if (n >= 0) {
                if (c.variant != 0 && c.variant <= 9 && kNumeralVariants[n][c.variant] != nullptr &&
                    !setReading(w, kNumeralVariants[n][c.variant]))
                    return false;
                if (w != run.last && isDecimalPoint(w->next) &&
                    !setReading(w, kNumeralTexts[n].beforeTen))
                    return false;
                continue;
            }
            // A counter.
            const std::string reading = readingOf(w);
            if (c.change != 0 && reading.size() >= 2) {
                const uint16_t k =
                    static_cast<uint16_t>(static_cast<unsigned char>(reading[0]) << 8 |
                                          static_cast<unsigned char>(reading[1]));
                for (const KanaChange& kc : kKanaChanges) {
                    if (kc.katakana != k) continue;
                    const uint16_t to = c.change == 1 ? kc.voiced : kc.pForm;
                    if (to == 0) break;
                    std::string r = reading;
                    r[0] = static_cast<char>(to >> 8);
                    r[1] = static_cast<char>(to & 0xFF);
                    if (!setReading(w, r.data(), r.size())) return false;
                    break;
                }
            }
            if (w == run.first) continue;
            WordNode* num = w->prev;
            const int pn = numeralOf(num);
            // The word before the numeral, also across a run boundary (二百|五 are two runs).
            WordNode* before = num->prev;
            const int bn = before != nullptr ? numeralOf(before) : -1;
            const int row = (entryFlags(w) & kNativeCounterEntry) ? nativeRow(w) : -1;
            const bool age = isOneChar(w, kCharAge) || isOneChar(w, kCharAgeOld);
            if ((row == kNativeRowDay || age) && pn == kNumeralTen && bn == 2 &&
                numeralOf(before->prev) < 0) {
                // 二十日 reads ハツカ, 二十歳 ハタチ.
                if (!setReading(before, age ? kTwentiethYear : kTwentiethDay)) return false;
                before->wordAccent = age ? 1 : 0;
                before->next = w->next;
                if (w->next != nullptr) {
                    w->next->prev = before;
                } else {
                    unit_.lastNode = before;
                }
                before->takeEndsOf(*num);
                before->takeEndsOf(*w);
                if (run.first == num) run.first = before;
                if (run.last == w) run.last = before;
                break;
            }
            if (row < 0 || (!(pn >= 0 && pn <= 9) && pn != kNumeralTen)) continue;
            // After another numeral only 四 keeps its native form (十四日 ジューヨッカ, but
            // 二十一日 ニジューイチニチ).
            if (bn >= 0 && (bn <= 9 || pn != 4)) continue;
            // One day as a length (１日間, １日目) or a rate (１日３回) is イチニチ, not the
            // first of the month, which a month before it makes plain (３月１日３時).
            if (row == kNativeRowDay && pn == 1 &&
                (isOneChar(w->next, kCharSpan) || isOneChar(w->next, kCharOrdinal) ||
                 (pos(w->next) == kPosDigit && !isOneChar(before, kCharMonth))))
                continue;
            const NativeCell& cell = kNativeCells[row][pn == kNumeralTen ? 10 : pn];
            if (cell.numeral[0] != 0 && !setReading(num, cell.numeral)) return false;
            if (cell.counterSilent) {
                num->takeEndsOf(*w);
                if (run.last == w) run.last = num;
                unlink(w);
                break;
            }
            if (cell.counter[0] != 0 && !setReading(w, cell.counter)) return false;
        }
    }
    return true;
}

int32_t NumberReader::run(NumeralRuns* out) {
    try {
        if (unit_.firstNode == nullptr) return 0;
        if (!readNotations()) return LNG2RET_NOMEM;
        buildCharacterRuns();
        if (settings_.signMode == 1 && !moveCurrencySymbols()) return LNG2RET_NOMEM;
        if (!processCharacterRuns()) return LNG2RET_NOMEM;
        std::vector<WordRun>& runs = out->runs;
        buildNumeralRuns(&runs);
        if (!readNumerals(runs)) return LNG2RET_NOMEM;
        buildNumeralRuns(&runs);
        return 0;
    } catch (const std::bad_alloc&) {
        return LNG2RET_NOMEM;
    }
}

}  // namespace

int32_t readNumbers(UnitContext& unit, NodePool& pool, SystemDictionary* dictionary,
                    const NumberSettings& settings, NumeralRuns* runs) {
    NumberReader reader(unit, pool, dictionary, settings);
    return reader.run(runs);
}

}  // namespace kvxlang

namespace kvxlang {
namespace {

int smallPlaceOf(const WordNode* w) {
    const int n = numeralOf(w);
    return pos(w) == kPosSmallPlace && n >= kNumeralTen && n <= kNumeralThousand
               ? n - kNumeralTen + 1
               : 0;
}

int largePlaceOf(const WordNode* w) {
    const int n = numeralOf(w);
    return pos(w) == kPosLargePlace && n >= kNumeralTenThousand ? n - kNumeralTenThousand + 1 : 0;
}

bool hasReading(const WordNode* w) {
    return w != nullptr && ((w->ownReading != nullptr && w->ownReading[0] != 0) ||
                            (w->entry != nullptr && w->entry->readingLength > 0));
}

void setPair(WordNode* w, uint8_t type, uint8_t value) {
    w->accentAttributes[kF0] = type;
    w->accentAttributes[kV0] = value;
}

void setAccent(WordNode* w, int accent) {
    w->wordAccent = static_cast<int8_t>(accent);
}

bool isDigitKeyWord(const WordNode* w) {
    return w != nullptr && pos(w) == kPosDigit;
}

int moraCount(const char* sjis) {
    int chars = 0, small = 0;
    for (const char* p = sjis; p != nullptr && p[0] != 0 && p[1] != 0; p += 2) {
        const uint16_t c = static_cast<uint16_t>(static_cast<unsigned char>(p[0]) << 8 |
                                                 static_cast<unsigned char>(p[1]));
        ++chars;
        if (c == 0x8340 || c == 0x8342 || c == 0x8344 || c == 0x8346 || c == 0x8348 ||
            c == 0x8383 || c == 0x8385 || c == 0x8387)
            ++small;
    }
    return chars >= 2 ? chars - small : chars;
}

bool inRunTypes(uint8_t t) {
    return (t >= 2 && t <= 10) || t == 16 || t == 17 || (t >= 20 && t <= 22);
}

}  // namespace

void accentNumerals(UnitContext& unit, NumeralRuns& numeralRuns) {
    (void)unit;
    std::vector<WordRun>& runs = numeralRuns.runs;
    // A run of 十 alone before a run that continues the number (十|三, 十|三人, 十|五万円) is
    // merged into it, so that no phrase boundary cuts the number after 十.
    std::vector<bool> mergeIntoNext(runs.size(), false);
    auto tenAloneBefore = [&runs](size_t r) {
        if (r == 0) return false;
        const WordRun& t = runs[r - 1];
        return t.type == 7 && t.first == t.last && numeralOf(t.first) == kNumeralTen &&
               t.last->next == runs[r].first;
    };
    for (size_t r = 0; r < runs.size(); ++r) {
        const WordRun& run = runs[r];
        if (run.type == 1) continue;
        if (run.type == 2 && run.first == run.last && tenAloneBefore(r) &&
            (numeralOf(run.first) == 3 || numeralOf(run.first) == 5)) {
            setPair(run.first, 5, 0);  // 十三, 十五
            mergeIntoNext[r - 1] = true;
        }
        const WordNode* end = run.last->next;
        std::vector<int8_t> types;
        for (WordNode* w = run.first; w != end; w = w->next) {
            const uint16_t p = pos(w);
            const int n = numeralOf(w);
            WordNode* w1 = w != run.last ? w->next : nullptr;
            WordNode* w2 = w1 != nullptr && w1 != run.last ? w1->next : nullptr;
            if (p == kPosDigit && n >= 0 && n <= 12) {
                const int row = n + 1;
                if (w1 != nullptr && smallPlaceOf(w1) != 0 && w2 != nullptr &&
                    largePlaceOf(w2) != 0) {
                    const int v = placeAccent(largePlaceOf(w2), row, smallPlaceOf(w1));
                    setAccent(w, v < 0 ? -v : v);
                    setPair(w1, 1, 0);
                    setPair(w2, 1, 0);
                } else if (w1 != nullptr && smallPlaceOf(w1) != 0) {
                    if (hasReading(w1)) {
                        const int v = placeAccent(0, row, smallPlaceOf(w1));
                        if (v >= 0) {
                            setAccent(w, v);
                        } else if (w1->next != nullptr) {
                            const int nn = numeralOf(w1->next);
                            setAccent(w, isDigitKeyWord(w1->next) && nn >= 1 && nn <= 9 ? 0 : -v);
                        }
                    }
                    setPair(w1, 1, 0);
                } else if (w1 != nullptr && largePlaceOf(w1) != 0 && hasReading(w1)) {
                    const int v = placeAccent(largePlaceOf(w1), row, 0);
                    setAccent(w, v < 0 ? -v : v);
                    setPair(w1, 1, 0);
                } else if (w->next != nullptr && hasReading(w->next)) {
                    const int v = placeAccent(0, row, 0);
                    if (v >= 0) setAccent(w, v);
                }
            } else if (smallPlaceOf(w) != 0 && !isDigitKeyWord(w->prev)) {
                if (w1 != nullptr && largePlaceOf(w1) != 0) {
                    if (hasReading(w1)) {
                        const int v = placeAccent(largePlaceOf(w1), 0, smallPlaceOf(w));
                        if (v >= 0) {
                            setAccent(w, v);
                            setPair(w1, 1, 0);
                        }
                    }
                } else {
                    const int v = placeAccent(0, 0, smallPlaceOf(w));
                    if (v >= 0) {
                        setAccent(w, v);
                    } else if (w->next != nullptr) {
                        const int nn = numeralOf(w->next);
                        setAccent(w, isDigitKeyWord(w->next) && nn >= 1 && nn <= 9 ? 0 : -v);
                    }
                }
            } else if (largePlaceOf(w) != 0 && w == run.last && !isDigitKeyWord(w->prev) &&
                       smallPlaceOf(w->prev) == 0) {
                const int v = placeAccent(largePlaceOf(w), 0, 0);
                if (v >= 0) setAccent(w, v);
            }
        }
        // Counters: the combination with the numeral before them.
        for (WordNode* c = run.first; c != end; c = c->next) {
            const uint16_t p = pos(c);
            if ((p != kPosCounter && p != kPosCounterPart) || c == run.first) continue;
            WordNode* b1 = c->prev;
            WordNode* b2 = b1 != run.first ? b1->prev : nullptr;
            const int i = numeralOf(b1);
            if (i < 0) continue;
            if (p == kPosCounter && nativeRow(c) >= 0 &&
                (pos(b1) == kPosDigit || pos(b1) == kPosSmallPlace) &&
                !(b1->flags & (kFlagDigitByDigit | kFlagAsNumber)) &&
                (b2 == nullptr || numeralOf(b2) < 0)) {
                if ((i >= 0 && i <= 9) || i == kNumeralTen) {
                    const NativeCell& cell = kNativeCells[nativeRow(c)][i == kNumeralTen ? 10 : i];
                    if (cell.type != 0) setPair(c, cell.type, cell.value);
                }
                continue;
            }
            // After a numeral and a place word the counter's own pair decides (三千円, 五万人).
            const bool ownPair = c->accentAttributes[kF0] == 5 && c->accentAttributes[kV0] == 0;
            const int b2n = b2 != nullptr ? numeralOf(b2) : -1;
            const bool b2Digit = b2 != nullptr && pos(b2) == kPosDigit;
            const bool b1Small = smallPlaceOf(b1) != 0, b1Large = largePlaceOf(b1) != 0;
            if (b1Small && b2Digit && b2n >= 10 && b2n <= 12 &&
                (i == kNumeralTen || i == kNumeralHundred) && ownPair)
                continue;  // 何十, 何百 keep the counter's pair
            const bool numeralPlace = b2n >= 1 && b2n <= 12 && (i == kNumeralThousand || b1Large);
            if ((b1Small || b1Large) && b2Digit && numeralPlace && b2 == run.first &&
                tenAloneBefore(r)) {
                // 十 before a numeral, a place and a counter (十五万円): one expression.
                mergeIntoNext[r - 1] = true;
                if (ownPair) setPair(c, 5, 15);
                continue;
            }
            if ((b1Small || b1Large) && b2Digit && numeralPlace) {
                if (ownPair) setPair(c, 7, 0);
                continue;
            }
            if (b1Large && b2 != nullptr && smallPlaceOf(b2) != 0) {
                if (!isDigitKeyWord(b2->prev)) {
                    if (ownPair) setPair(c, 7, 0);
                } else if (ownPair) {
                    setPair(c, 5, 15);
                }
                continue;
            }
            if (c == run.last && b1 == run.first && pos(b1) == kPosDigit && tenAloneBefore(r)) {
                // 十 before a numeral and a counter (十三人): merged when the counter's accent
                // joins the numeral's.
                const uint8_t f2 = c->accentAttributes[kF2];
                if (f2 == 1 || f2 == 2 || f2 == 6 ||
                    ((f2 == 3 || f2 == 10) && moraCount(readingOf(b1).c_str()) > 1)) {
                    mergeIntoNext[r - 1] = true;
                    continue;
                }
            }
            const int8_t code = counterTypeCode(i, c->accentAttributes[kF2]);
            int effective = code;
            if (code < 0) {
                const int bn = numeralOf(b2);
                if ((i == kNumeralTen || i == kNumeralHundred) && b2 != nullptr && bn >= 2 &&
                    bn <= 9)
                    continue;
                effective = -code;
            }
            switch (effective) {
                case 4:
                    setPair(c, 5, 15);
                    break;
                case 3:
                    setPair(c, 5, static_cast<uint8_t>(moraCount(readingOf(c).c_str()) & 15));
                    break;
                case 2:
                    setPair(c, 5, 1);
                    break;
                case 1:
                    setPair(c, 7, 0);
                    break;
                default:
                    break;
            }
        }
        // A decimal point after 六 or 七.
        for (WordNode* w = run.first; w != end; w = w->next) {
            if (pos(w) != kPosSeparator || w == run.first || w->entry->recordKind == kRecordUser)
                continue;
            const int n = numeralOf(w->prev);
            if (n >= 0 && kBeforeTenPairs[n][0] != 0)
                setPair(w, kBeforeTenPairs[n][0], kBeforeTenPairs[n][1]);
        }
    }
    std::vector<WordRun> merged;
    for (size_t r = 0; r < runs.size(); ++r) {
        if (!merged.empty() && mergeIntoNext[r - 1]) {
            merged.back().last = runs[r].last;
            merged.back().type = runs[r].type;
        } else {
            merged.push_back(runs[r]);
        }
    }
    runs.swap(merged);
    // Two numeral expressions in a row are kept apart by a minor phrase boundary.
    for (size_t i = 0; i + 1 < runs.size(); ++i) {
        if (inRunTypes(runs[i].type) && inRunTypes(runs[i + 1].type) &&
            runs[i].last->next == runs[i + 1].first)
            runs[i].last->flags |= kNodeFlagNumeralAccent;
    }
}

}  // namespace kvxlang
