/*
 * Turns one in-text tag into a word record allocated from the node pool. Command tags keep their
 * code, value and length. Pronunciation tags copy their surface and reading out of the unit text.
 * Ruby tags run their text through the nested handle and let the reading converter build literal
 * phonetic text. Tag offsets and lengths count two-byte characters, so each one is doubled into
 * bytes. A return of 1 makes no record and leaves the tag as text; LNG2RET_NOMEM reports a full
 * pool.
 */
#include "kvxlang/analysis/tag_records.h"

#include <cstring>
#include <string>

#include "kvxlang/kvxlang.h"
#include "kvxlang/reading/reading_converter.h"

namespace kvxlang {
namespace {

const char* copyToPool(NodePool& pool, const char* text, size_t bytes) {
    // The array has two bytes more than the copied text; when `bytes` is 0 nothing is copied, but
    // a pointer is still returned so the caller can tell success from a full pool.
    char* copy = pool.makeArray<char>(bytes + 2);
    if (copy != nullptr && bytes > 0) std::memcpy(copy, text, bytes);
    return copy;
}

}  // namespace

int32_t TagRecords::make(const char* unit, size_t chars, const InTextTag& tag, NodePool& pool,
                         const WordRecord** out) {
    (void)chars;
    WordRecord* r = pool.make<WordRecord>();
    if (r == nullptr) return LNG2RET_NOMEM;
    if (isCommandTag(tag.code)) {
        r->recordKind = kRecordCommand;
        r->commandCode = tag.code;
        r->commandValue = tag.value;
        r->tagLength = static_cast<uint16_t>(tag.length);
        *out = r;
        return 0;
    }
    // Any tag that is neither a command, a pronunciation nor a ruby tag makes no record.
    if (tag.code != kTagPronunciation && tag.code != kTagRuby) return 1;
    r->partOfSpeech = 1;
    r->accent = kNoAccent;
    r->surfaceLength = static_cast<uint8_t>(tag.textLength);
    // Offsets count two-byte characters, so a tag text at character 3 of length 2 copies bytes
    // 6..9 of the unit.
    r->surface = copyToPool(pool, unit + 2 * tag.textStart, 2 * tag.textLength);
    if (r->surface == nullptr) return LNG2RET_NOMEM;
    if (tag.code == kTagPronunciation) {
        r->recordKind = kRecordPronunciation;
        r->readingLength = static_cast<uint8_t>(tag.readingLength);
        r->reading = copyToPool(pool, unit + 2 * tag.readingStart, 2 * tag.readingLength);
        if (r->reading == nullptr) return LNG2RET_NOMEM;
    } else {
        const int32_t code = makeRuby(unit, tag, pool, r);
        if (code != 0) return code;
    }
    *out = r;
    return 0;
}

int32_t TagRecords::makeRuby(const char* unit, const InTextTag& tag, NodePool& pool,
                             WordRecord* r) {
    std::string analysed;
    const bool hasText = tag.textLength > 0;
    if (hasText) {
        // A ruby tag with text but no nested handle is read as plain text.
        if (nested_ == nullptr) return 1;
        const std::string text(unit + 2 * tag.textStart, 2 * tag.textLength);
        Lng2AnalyzeRecord record{text.c_str(), nullptr, 3, 0, 0};
        const int32_t code = LNG2_analyzeA(nested_, &record, nullptr, 0);
        // The nested result is released on every path, whether the call failed or succeeded.
        if (code == LNG2RET_NOMEM) {
            LNG2_freeMem(record.result);
            return code;
        }
        // A text that the nested analysis cannot read leaves the tag as text.
        if (code != 0) {
            LNG2_freeMem(record.result);
            return 1;
        }
        if (record.result != nullptr) analysed.assign(record.result, record.resultLength);
        LNG2_freeMem(record.result);
    }
    const std::string reading(unit + 2 * tag.readingStart, 2 * tag.readingLength);
    const std::string literal = converter_.rubyText(hasText, analysed, reading);
    const size_t characters = literal.size() / 2;
    // Characters are counted as two bytes each; an empty literal, or one longer than literalLength
    // can hold, leaves the tag as text.
    if (characters == 0 || characters > UINT16_MAX) return 1;
    r->recordKind = kRecordLiteral;
    r->literalLength = static_cast<uint16_t>(characters);
    // readingLength is one byte, so it is capped at 255, while literalLength keeps the full count;
    // for example, 300 characters give literalLength 300 and readingLength 255.
    r->readingLength = static_cast<uint8_t>(characters > 255 ? 255 : characters);
    r->reading = copyToPool(pool, literal.data(), 2 * characters);
    return r->reading != nullptr ? 0 : LNG2RET_NOMEM;
}

}  // namespace kvxlang
