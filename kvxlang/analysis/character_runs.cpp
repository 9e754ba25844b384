#include "kvxlang/analysis/character_runs.h"

#include "kvxlang/kvxlang.h"

namespace kvxlang {
namespace {

constexpr uint16_t kLongMark = 0x815B;          // ー
constexpr uint16_t kZeroKanji = 0x815A;         // 〇
constexpr uint16_t kZeroDigit = 0x824F;         // ０
constexpr uint16_t kFullStop = 0x8142;          // 。
constexpr uint16_t kQuestion = 0x8148;          // ？
constexpr uint16_t kExclamation = 0x8149;       // ！
constexpr uint16_t kPeriod = 0x8144;            // ．
constexpr uint16_t kMiddleDot = 0x8145;         // ・
constexpr uint16_t kIdeographicComma = 0x8141;  // 、
constexpr uint16_t kComma = 0x8143;             // ，
constexpr uint16_t kDash = 0x817C;              // －
constexpr uint16_t kOpenParen = 0x8169;         // （
constexpr uint16_t kCloseParen = 0x816A;        // ）
constexpr uint16_t kSpace = 0x8140;             // 　

// 一 二 三 四 五 六 七 八 九
constexpr uint16_t kKanjiDigits[] = {0x88EA, 0x93F1, 0x8E4F, 0x8E6C, 0x8CDC,
                                     0x985A, 0x8EB5, 0x94AA, 0x8BE3};
// 十 百 千 万 億 兆 京 垓
constexpr uint16_t kMultipliers[] = {0x8F5C, 0x9553, 0x90E7, 0x969C,
                                     0x89AD, 0x929B, 0x8B9E, 0x9AB4};

uint16_t charAt(const char* unit, size_t chars, size_t i) {
    if (i >= chars) return 0;
    const auto* p = reinterpret_cast<const uint8_t*>(unit) + 2 * i;
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

bool isDigitChar(uint16_t c) {
    if ((c >= 0x824F && c <= 0x8258) || c == kZeroKanji) return true;
    for (uint16_t d : kKanjiDigits) {
        if (c == d) return true;
    }
    return false;
}
bool isMultiplier(uint16_t c) {
    for (uint16_t m : kMultipliers) {
        if (c == m) return true;
    }
    return false;
}
bool isHiragana(uint16_t c) {
    return c >= 0x829F && c <= 0x82F1;
}
bool isKatakana(uint16_t c) {
    return c >= 0x8340 && c <= 0x8396 && c != 0x837F;
}
bool isLetter(uint16_t c) {
    return (c >= 0x8260 && c <= 0x8279) || (c >= 0x8281 && c <= 0x829A) ||  // Latin
           (c >= 0x839F && c <= 0x83B6) || (c >= 0x83BF && c <= 0x83D6) ||  // Greek
           (c >= 0x8440 && c <= 0x8460) || (c >= 0x8470 && c <= 0x8491 && c != 0x847F);
}
bool isKanji(uint16_t c) {
    const unsigned lead = c >> 8;
    return (lead >= 0x88 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xEA) ||
           (c >= 0x8152 && c <= 0x8159);
}
bool isOtherSymbol(uint16_t c) {
    const unsigned lead = c >> 8, trail = c & 0xFF;
    return (lead == 0x81 && trail >= 0x41 && trail <= 0xFC) ||
           (lead == 0x87 && trail >= 0x40 && trail <= 0x9C);
}

uint32_t tagFlag(uint16_t code) {
    switch (code) {
        case kTagPronunciation:
        case kTagRuby:
            return kPosFlagTagWord;
        case kTagMaleVoice:
            return kPosFlagMaleVoice;
        case kTagFemaleVoice:
            return kPosFlagFemaleVoice;
        case kTagSpeed:
            return kPosFlagSpeed;
        case kTagVolume:
            return kPosFlagVolume;
        case kTagVoiceQuality:
            return kPosFlagVoiceQuality;
        case kTagIntonation:
            return kPosFlagIntonation;
        case kTagSpeedTable:
            return kPosFlagSpeedTable;
        case kTagFixedSound:
            return kPosFlagFixedSound;
        case kTagPitch:
            return kPosFlagPitch;
        default:
            return 0;
    }
}

// Runs are collected in a pool array that grows by copying; a unit has at most one run per
// character.
struct RunList {
    CharacterRun* runs = nullptr;
    size_t count = 0;
};

class PositionBuilder {
  public:
    PositionBuilder(NodePool& pool, Position* first) : pool_(pool), last_(first) {}
    // Appends a position; null when the pool is exhausted.
    Position* add(uint16_t character, uint32_t flags) {
        Position* p = pool_.make<Position>();
        if (p == nullptr) return nullptr;
        p->character = character;
        p->flags = flags | pendingFlags_;
        p->tagValue = pendingValue_;
        pendingFlags_ = 0;
        pendingValue_ = 0;
        p->prev = last_;
        last_->next = p;
        last_ = p;
        ++count_;
        return p;
    }
    void markNext(uint32_t flags, uint16_t value) {
        pendingFlags_ |= flags;
        pendingValue_ = value;
    }
    Position* last() const { return last_; }
    size_t count() const { return count_; }

  private:
    NodePool& pool_;
    Position* last_;
    uint32_t pendingFlags_ = 0;
    uint16_t pendingValue_ = 0;
    size_t count_ = 0;
};

}  // namespace

uint8_t classifyCharacter(const char* unit, size_t chars, size_t at, uint8_t state,
                          const RunSettings& settings, InTextTag* tag) {
    const uint16_t c = charAt(unit, chars, at);
    if (settings.tagsOn && tag != nullptr &&
        readInTextTag(unit, chars, at, static_cast<uint32_t>(settings.separateMode), tag)) {
        return static_cast<uint8_t>(tag->code);
    }
    if (isHiragana(c)) return kRunHiragana;
    if (isKatakana(c) || c == kLongMark) return kRunKatakana;
    if (isLetter(c)) return kRunLetter;
    if (at > 0 && at + 1 < chars) {
        const uint16_t before = charAt(unit, chars, at - 1);
        const uint16_t after = charAt(unit, chars, at + 1);
        const bool between = (isDigitChar(before) || isMultiplier(before)) && isDigitChar(after);
        if (between && (c == kPeriod || c == kMiddleDot)) return kRunDecimalPoint;
        if (between && state == 19 && (c == kDash || c == kOpenParen || c == kCloseParen)) {
            return kRunNumberJoin;
        }
    }
    const bool inNumber = state >= 16 && state <= 20;
    if ((c == kZeroKanji || c == kZeroDigit) && !inNumber) return kRunZeroOutside;
    if (isDigitChar(c)) return kRunDigit;
    if (isKanji(c)) return kRunKanji;
    if (c == kFullStop || c == kQuestion || c == kExclamation) return kRunPunctuation;
    if (c == kPeriod) return kRunPeriod;
    const int32_t sep = settings.separateMode;
    if (c == kIdeographicComma) {
        return sep != 0 && (sep & 1) == 0 ? kRunSeparatingIdeographicComma : kRunPunctuation;
    }
    if (c == kComma) {
        const bool betweenDigits = at > 0 && isDigitChar(charAt(unit, chars, at - 1)) &&
                                   isDigitChar(charAt(unit, chars, at + 1));
        return (sep != 0 && (sep & 4) == 0) || betweenDigits ? kRunSeparatingComma
                                                             : kRunPunctuation;
    }
    if (isOtherSymbol(c)) return kRunSymbol;
    if (c == kSpace) return kRunSpace;
    return kRunOther;
}

int32_t buildPositions(const char* unit, size_t chars, const RunSettings& settings,
                       TagRecordMaker* maker, NodePool& pool, PositionChain* out) {
    *out = PositionChain{};
    if (chars > 0xFFFF) return LNG2RET_NOMEM;

    // Segmentation.
    CharacterRun* runs = pool.makeArray<CharacterRun>(chars > 0 ? chars : 1);
    if (runs == nullptr) return LNG2RET_NOMEM;
    size_t runCount = 0;
    bool open = false;
    uint8_t state = 1;
    auto closeRun = [&] {
        if (open) runs[runCount - 1].type = state;
        open = false;
    };
    for (size_t i = 0; i < chars;) {
        InTextTag tag;
        uint8_t cls = classifyCharacter(unit, chars, i, state, settings, &tag);
        if (cls > 100) {
            const WordRecord* record = nullptr;
            int32_t made = 0;
            if (tag.code != kTagNoPause &&
                !(tag.code == kTagDigitByDigit || tag.code == kTagAsNumber)) {
                made = maker != nullptr ? maker->make(unit, chars, tag, pool, &record) : 1;
            }
            if (made < 0) return made;
            if (made == 0) {
                closeRun();
                CharacterRun& r = runs[runCount++];
                r.start = static_cast<uint16_t>(i);
                r.end = static_cast<uint16_t>(i + tag.length);
                r.type = tag.code;
                r.tag = tag;
                r.record = record;
                state = 1;
                i += tag.length;
                continue;
            }
            // A tag that its record refuses is ordinary text.
            RunSettings plain = settings;
            plain.tagsOn = false;
            cls = classifyCharacter(unit, chars, i, state, plain, nullptr);
        }
        RunTransition t;
        if (runTransition(state, cls, &t)) {
            if (t.extend && open) {
                runs[runCount - 1].end = static_cast<uint16_t>(i + 1);
            } else {
                closeRun();
                CharacterRun& r = runs[runCount++];
                r.start = static_cast<uint16_t>(i);
                r.end = static_cast<uint16_t>(i + 1);
                open = true;
            }
            state = t.next;
        }
        ++i;
    }
    closeRun();

    // Positions.
    Position* start = pool.make<Position>();
    if (start == nullptr) return LNG2RET_NOMEM;
    PositionBuilder b(pool, start);
    auto tooMany = [&] { return b.count() > kMaxCharacterPositions; };
    for (size_t k = 0; k < runCount; ++k) {
        const CharacterRun& r = runs[k];
        if (r.type <= 20) {
            bool leading = r.type == kRunKatakana;
            for (size_t i = r.start; i < r.end; ++i) {
                const uint16_t c = charAt(unit, chars, i);
                if (leading && c == kLongMark) {
                    const uint16_t before = b.last()->character;
                    if (!isKatakana(before) && before != kLongMark && !isHiragana(before)) continue;
                }
                leading = false;
                if (b.add(c, 0) == nullptr) return LNG2RET_NOMEM;
                if (tooMany()) return LNG2RET_NOMEM;
            }
        } else if (r.type == kTagDigitByDigit || r.type == kTagAsNumber) {
            const uint32_t flag =
                r.type == kTagDigitByDigit ? kPosFlagDigitByDigit : kPosFlagAsNumber;
            for (size_t j = 0; j < r.tag.textLength; ++j) {
                uint32_t flags = flag;
                if (j == 0) flags |= kPosFlagFixedFirst;
                if (j + 1 == r.tag.textLength) flags |= kPosFlagFixedLast;
                if (b.add(charAt(unit, chars, r.tag.textStart + j), flags) == nullptr) {
                    return LNG2RET_NOMEM;
                }
                if (tooMany()) return LNG2RET_NOMEM;
            }
        } else if (r.type == kTagNoPause) {
            b.markNext(kPosFlagNoPause, r.tag.value);
        } else {
            Position* p = b.add(0, tagFlag(r.type));
            if (p == nullptr) return LNG2RET_NOMEM;
            p->tagRecord = r.record;
            if (tooMany()) return LNG2RET_NOMEM;
        }
    }
    Position* end = pool.make<Position>();
    if (end == nullptr) return LNG2RET_NOMEM;
    end->prev = b.last();
    b.last()->next = end;
    out->start = start;
    out->end = end;
    out->characterPositions = b.count();
    return 0;
}

}  // namespace kvxlang
