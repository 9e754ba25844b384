/*
 * Turns dictionary entries and fixed-expression groups into one system dictionary file image.
 * `addEntry` only stores entries; `build` sorts them by surface, walks them in blocks that share a
 * first character, encodes each with `encodeDictionaryEntry` against the last entry written in
 * that block, and fills the first-character index as each block starts. `addFixedExpression`
 * checks a group fully before keeping it, so `build` writes groups without checking them again.
 * After the entries come the fixed-expression section and then the header fields. Entries that
 * cannot be encoded go into the skipped list and do not change the prefix state.
 */
#include "kvxlang/dict/system_dictionary_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numeric>

#include "kvxlang/dict/linguistic_tables.h"
#include "kvxlang/dict/word_record.h"

namespace kvxlang {

using namespace sysdic;

namespace {

// Stores the reason only when the caller asked for one, and returns false so a check can be
// written as one `return fail(...)`.
bool fail(std::string* reason, const std::string& text) {
    if (reason != nullptr) *reason = text;
    return false;
}

// Wider than `firstCharacterSlot`: leads up to 0xFC pass here, so codes after 0xEF94 are allowed
// anywhere but in the first place, which `build` checks through the slot.
bool isDoubleByteCode(uint16_t c) {
    const unsigned lead = c >> 8;
    const unsigned trail = c & 0xFF;
    const bool leadOk = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
    return leadOk && trail >= 0x40 && trail <= 0xFC && trail != 0x7F;
}

// The one-byte form of `c` after `before`, or 0 when it needs two bytes: both in one JIS row
// (same lead byte, trails on the same side of 0x9F).
uint8_t oneByteForm(uint16_t before, uint16_t c) {
    // Characters under different lead bytes are never in one JIS row, so the second always takes
    // two bytes.
    if ((before >> 8) != (c >> 8)) return 0;
    const unsigned beforeTrail = before & 0xFF;
    const unsigned trail = c & 0xFF;
    unsigned j;
    // Each lead byte holds two JIS rows. Trails 0x9F..0xFC are the second row and map to
    // 0x21..0x7E. Trails 0x40..0x9E are the first row, with 0x7F skipped. Example: 0x82A0 then
    // 0x82A2 gives 0xA2 - 0x7E = 0x24, one byte.
    if (beforeTrail >= 0x9F) {
        if (trail < 0x9F) return 0;
        j = trail - 0x7E;
    } else {
        if (trail >= 0x9F || trail < 0x40 || trail == 0x7F) return 0;
        j = trail >= 0x80 ? trail - 0x20 : trail - 0x1F;
    }
    // The range 0x21..0x7E stays clear of share counts (1..31) and of lead bytes (0x81 and up), so
    // the three kinds of byte can be told apart.
    return j >= 0x21 && j <= 0x7E ? static_cast<uint8_t>(j) : 0;
}

}  // namespace

// The first character is compared first, so each block is contiguous. Blocks come in ascending
// code order, which matches ascending slot order, and `fillSlotsUpTo` needs that.
bool surfaceLess(const DictionaryEntry& a, const DictionaryEntry& b) {
    return std::lexicographical_compare(a.surface, a.surface + a.surfaceLength, b.surface,
                                        b.surface + b.surfaceLength);
}

bool encodeDictionaryEntry(const DictionaryEntry& e, const DictionaryEntry* previous,
                           std::vector<uint8_t>* out, std::string* reason) {
    if (e.surfaceLength < 1 || e.surfaceLength > kMaxSurfaceLength)
        return fail(reason, "the surface must have 1 to 31 characters");
    for (size_t i = 0; i < e.surfaceLength; ++i) {
        if (!isDoubleByteCode(e.surface[i]))
            return fail(reason, "the surface has a character without a double-byte form");
    }
    if (e.readingLength > kMaxReadingCodes) return fail(reason, "the reading is too long");
    for (size_t i = 0; i < e.readingLength; ++i) {
        if (e.readingCodes[i] == 0 || e.readingCodes[i] > kMaxReadingCode)
            return fail(reason, "a reading code is outside 1..171");
    }

    // Room past the 63-byte limit lets encoding run on and report the real size at the size check.
    // The three leading bytes are filled last, once all fields are known.
    uint8_t buffer[128];
    size_t n = 3;

    // Surface after its first character, sharing a prefix with the previous entry.
    if (e.surfaceLength > 1) {
        // Sharing starts after index 0 because the whole block has the same first character.
        // Example: previous X A B C and this X A B D E give limit min(4,3,31)=3 and shared=2. The
        // writer emits byte 2, then encodes D and E.
        size_t next = 1;
        if (previous != nullptr) {
            const size_t limit = std::min<size_t>(
                {size_t{e.surfaceLength} - 1, size_t{previous->surfaceLength} - 1, kMaxShareCount});
            size_t shared = 0;
            while (shared < limit && previous->surface[1 + shared] == e.surface[1 + shared])
                ++shared;
            if (shared > 0) {
                buffer[n++] = static_cast<uint8_t>(shared);
                next += shared;
            }
        }
        for (; next < e.surfaceLength; ++next) {
            if (n + 2 > sizeof buffer) return fail(reason, "the entry is longer than 63 bytes");
            // After sharing, `surface[next - 1]` is the last shared character, which the previous
            // entry also holds, so the one-byte form still follows the right character.
            const uint8_t one = oneByteForm(e.surface[next - 1], e.surface[next]);
            if (one != 0) {
                buffer[n++] = one;
            } else {
                buffer[n++] = static_cast<uint8_t>(e.surface[next] >> 8);
                buffer[n++] = static_cast<uint8_t>(e.surface[next] & 0xFF);
            }
        }
    }

    // Reading codes, sharing a prefix with the previous entry when that saves a byte or is the
    // only way to hold a long reading.
    unsigned readingField = 0;
    if (e.readingLength > 0) {
        size_t shared = 0;
        if (previous != nullptr) {
            const size_t limit = std::min<size_t>(
                {size_t{e.readingLength}, size_t{previous->readingLength}, kMaxShareCount});
            while (shared < limit && previous->readingCodes[shared] == e.readingCodes[shared])
                ++shared;
        }
        // Sharing one code costs a byte to save a byte, so it is used only when at least two codes
        // are shared or the reading is too long to write whole. Example: 40 codes with 12 shared
        // gives rest 28 and R = 29.
        const size_t rest = e.readingLength - shared;
        const bool share = shared > 0 && rest + 1 <= kMaxReadingField &&
                           (shared >= 2 || e.readingLength > kMaxReadingField);
        if (!share && e.readingLength > kMaxReadingField)
            return fail(reason, "the reading has more than 31 codes");
        if (share) {
            // Shares 1..31 become 0xFF..0xE1. These are above 171, so they never look like a
            // reading code. R counts this byte too.
            buffer[n++] = static_cast<uint8_t>(256 - shared);
            readingField = static_cast<unsigned>(rest + 1);
            std::memcpy(buffer + n, e.readingCodes + shared, rest);
            n += rest;
        } else {
            readingField = e.readingLength;
            std::memcpy(buffer + n, e.readingCodes, e.readingLength);
            n += e.readingLength;
        }
    }

    // Frequency kinds: 0 none, 1 means frequency 1 with no byte, 2 is one byte, 3 is two bytes
    // high first. A flagged frequency of 0 takes kind 2 with byte 0.
    unsigned frequencyKind = 0;
    if (e.hasFrequency) {
        if (e.frequency == 1) {
            frequencyKind = 1;
        } else if (e.frequency <= 0xFF) {
            frequencyKind = 2;
            buffer[n++] = static_cast<uint8_t>(e.frequency);
        } else {
            frequencyKind = 3;
            buffer[n++] = static_cast<uint8_t>(e.frequency >> 8);
            buffer[n++] = static_cast<uint8_t>(e.frequency & 0xFF);
        }
    }

    // Kind 7, the two-byte code, stays unless a shorter form matches.
    unsigned posKind = kPosKindTwoBytes;
    if (e.fallback) {
        if (e.partOfSpeech != 1 || e.compoundPattern != 0)
            return fail(reason, "a fallback word has part-of-speech 1");
        posKind = kPosKindFallback;
    } else if (e.partOfSpeech == kPosCompound) {
        if (e.compoundPattern < 1 || e.compoundPattern > kCompoundPatternCount)
            return fail(reason, "part-of-speech 999 needs a compound pattern from 1 to 30");
        posKind = kPosKindCommonByte;
        // Patterns 1..30 become 0x81..0x9E, above the common-code indexes 1..113 that the same
        // kind-6 byte can carry.
        buffer[n++] = static_cast<uint8_t>(0x80 | e.compoundPattern);
    } else {
        if (e.partOfSpeech < 1 || e.partOfSpeech > kMaxPartOfSpeech || e.compoundPattern != 0)
            return fail(reason, "the part-of-speech code is outside 1..797");
        // Kinds 1..5 stand for codes 1, 2, 5, 6 and 8 with no extra byte.
        for (unsigned k = 1; k < kPosKindCommonByte; ++k) {
            if (kPosKindCodes[k] == e.partOfSpeech) posKind = k;
        }
        if (posKind == kPosKindTwoBytes) {
            // Index 0 (code 0) and the last index (999 without a pattern) are never written.
            for (size_t i = 1; i + 1 < kCommonCodeCount; ++i) {
                if (kCommonCodes[i] == e.partOfSpeech) {
                    posKind = kPosKindCommonByte;
                    buffer[n++] = static_cast<uint8_t>(i);
                    break;
                }
            }
        }
        if (posKind == kPosKindTwoBytes) {
            buffer[n++] = static_cast<uint8_t>(e.partOfSpeech >> 8);
            buffer[n++] = static_cast<uint8_t>(e.partOfSpeech & 0xFF);
        }
    }

    // Accents 0..6 fit in the three-bit field. A value of 7 means a raw byte follows, so -1 is
    // stored as 0xFF.
    unsigned accentField = 7;
    if (e.accent >= 0 && e.accent <= 6)
        accentField = static_cast<unsigned>(e.accent);
    else
        buffer[n++] = static_cast<uint8_t>(e.accent);

    // The three attribute kinds use disjoint byte ranges (0x01.., 0x81.., 0xC1..), so each can be
    // written alone and in this order.
    if (e.fiveByteAttribute != 0) {
        if (e.fiveByteAttribute > kFiveByteAttributeCount)
            return fail(reason, "five-byte attribute outside 1..73");
        buffer[n++] = e.fiveByteAttribute;
    }
    if (e.twoByteAttribute != 0) {
        if (e.twoByteAttribute > kTwoByteAttributeCount)
            return fail(reason, "two-byte attribute outside 1..28");
        buffer[n++] = static_cast<uint8_t>(kTwoByteAttributeBase | e.twoByteAttribute);
    }
    if (e.fourByteAttribute != 0) {
        if (e.fourByteAttribute > kFourByteAttributeCount)
            return fail(reason, "four-byte attribute outside 1..47");
        buffer[n++] = static_cast<uint8_t>(kFourByteAttributeBase | e.fourByteAttribute);
    }

    // Byte 0 has six bits for the entry length, counting the three leading bytes.
    if (n > kMaxEntryBytes) {
        char text[64];
        std::snprintf(text, sizeof text, "the entry needs %u bytes, more than 63",
                      static_cast<unsigned>(n));
        return fail(reason, text);
    }
    // Each leading byte packs a small field into its low bits and a kind into its top bits.
    // Example: length 10 with frequency kind 2 gives 0x8A.
    buffer[0] = static_cast<uint8_t>(n | (frequencyKind << 6));
    buffer[1] = static_cast<uint8_t>(e.surfaceLength | (posKind << 5));
    buffer[2] = static_cast<uint8_t>(readingField | (accentField << 5));
    // Bytes are appended only on success, so a failed entry leaves `out` as it was.
    out->insert(out->end(), buffer, buffer + n);
    return true;
}

// Copied without any check; every limit is applied only when `build` encodes the entry.
void DictionaryImageBuilder::addEntry(const DictionaryEntry& entry, uint32_t tag) {
    entries_.push_back(Item{entry, tag});
}

bool DictionaryImageBuilder::addFixedExpression(const std::vector<FixedExpressionWord>& words,
                                                std::string* reason) {
    // Every check runs before the push, so a rejected group leaves `fixed_` as it was.
    if (fixed_.size() >= kMaxFixedGroups)
        return fail(reason, "more than 26 fixed-expression groups");
    if (words.empty() || words.size() > kMaxFixedWords)
        return fail(reason, "a fixed-expression group has 1 to 9 words");
    for (const FixedExpressionWord& w : words) {
        if (w.surface.empty() || w.surface.size() > kFixedTextChars)
            return fail(reason, "a fixed-expression surface has 1 to 10 characters");
        if (w.reading.size() > kFixedTextChars)
            return fail(reason, "a fixed-expression reading has at most 10 characters");
        for (uint16_t c : w.surface)
            if (!isDoubleByteCode(c))
                return fail(reason, "a fixed-expression character has no double-byte form");
        for (uint16_t c : w.reading)
            if (!isDoubleByteCode(c))
                return fail(reason, "a fixed-expression character has no double-byte form");
        if (w.accent > kFixedAccentNone)
            return fail(reason, "a fixed-expression accent is 0 to 98, or 99 for none");
        if (w.partOfSpeech < 1 || w.partOfSpeech > kMaxPartOfSpeech)
            return fail(reason, "a fixed-expression part-of-speech code is outside 1..797");
        for (uint8_t nibble : w.nibbles)
            if (nibble > 15) return fail(reason, "an attribute nibble is above 15");
    }
    fixed_.push_back(words);
    return true;
}

namespace {

// Each stored value goes high byte first. Callers have already limited the text to 10 characters.
void writeFixedText(uint8_t* field, const std::vector<uint16_t>& characters) {
    for (size_t i = 0; i < kFixedTextChars; ++i) {
        // Unused places keep the full-width space, which ends the field.
        const uint16_t v = i < characters.size() ? scrambleFixedCharacter(characters[i]) : 0x8140;
        field[2 * i] = static_cast<uint8_t>(v >> 8);
        field[2 * i + 1] = static_cast<uint8_t>(v & 0xFF);
    }
}

// `%*u` pads with spaces on the left to `width`. Only `width` bytes are copied, so the terminator
// never lands in the record. Accents up to 99 and codes up to 797 fit in 4.
void writeRightAligned(uint8_t* field, size_t width, unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "%*u", static_cast<int>(width), value);
    std::memcpy(field, text, width);
}

// Takes the groups by value, so the sort leaves `fixed_` in the order they were added. Neither
// `front()` can be empty, because `addFixedExpression` rejects empty groups and surfaces.
std::vector<uint8_t> fixedSection(std::vector<std::vector<FixedExpressionWord>> groups) {
    std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) {
        return a.front().surface.front() < b.front().surface.front();
    });
    std::vector<uint8_t> out;
    for (const auto& group : groups) {
        // The word count is one digit, '1'..'9', followed by a newline.
        out.push_back(static_cast<uint8_t>('0' + group.size()));
        out.push_back('\n');
        for (const FixedExpressionWord& w : group) {
            uint8_t record[kFixedRecordSize];
            std::memset(record, ' ', sizeof record);
            writeFixedText(record + kFixedSurfaceField, w.surface);
            writeFixedText(record + kFixedReadingField, w.reading);
            writeRightAligned(record + kFixedAccentField, 4, w.accent);
            writeRightAligned(record + kFixedPosField, 4, w.partOfSpeech);
            for (size_t i = 0; i < 8; ++i)
                record[kFixedNibbleField + i] =
                    static_cast<uint8_t>("0123456789ABCDEF"[w.nibbles[i]]);
            record[kFixedRecordSize - 1] = '\n';
            out.insert(out.end(), record, record + sizeof record);
        }
    }
    // With no groups the section is empty and its length field is 0, with no end byte.
    if (!out.empty()) out.push_back(kFixedSectionEnd);
    return out;
}

}  // namespace

std::vector<uint8_t> DictionaryImageBuilder::build(
    const DictionaryImageOptions& options, std::vector<SkippedEntry>* skipped,
    const std::function<void(size_t, size_t)>& progress) {
    // Sorts indexes, not items, so the large entries are not moved. The sort is stable, so equal
    // surfaces keep the order they were added in.
    std::vector<uint32_t> order(entries_.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [this](uint32_t a, uint32_t b) {
        return surfaceLess(entries_[a].entry, entries_[b].entry);
    });

    // The header and index start as zeros, so an unstamped image keeps bytes 8..23 at zero.
    std::vector<uint8_t> image(kHeaderSize + kIndexSize, 0);
    const size_t indexOffset = kHeaderSize;
    size_t nextSlot = 0;  // slots below it have their offsets
    // Writes the current image size into every slot up to `slot`. Slots with no entries therefore
    // point where the next block begins, which makes their range empty. Example: a first block at
    // slot 5 sets slots 0..5 to 92 + 35120 = 35212.
    auto fillSlotsUpTo = [&](size_t slot) {
        for (; nextSlot <= slot; ++nextSlot)
            storeBigEndian32(image.data() + indexOffset + nextSlot * 4,
                             static_cast<uint32_t>(image.size()));
    };

    const DictionaryEntry* previous = nullptr;
    uint16_t blockCharacter = 0;
    std::string reason;
    for (size_t i = 0; i < order.size(); ++i) {
        if (progress && (i % 65536) == 0) progress(i, order.size());
        const Item& item = entries_[order[i]];
        const DictionaryEntry& e = item.entry;
        const int slot = e.surfaceLength > 0 ? firstCharacterSlot(e.surface[0]) : -1;
        if (slot < 0) {
            if (skipped != nullptr)
                skipped->push_back({item.tag, "its first character is never looked up"});
            continue;
        }
        // A block starts over when the first character changes, so sharing never crosses blocks.
        // If a block's first entry failed, this runs again for the same slot, and then
        // `fillSlotsUpTo` does nothing.
        if (previous == nullptr || e.surface[0] != blockCharacter) {
            fillSlotsUpTo(static_cast<size_t>(slot));
            blockCharacter = e.surface[0];
            previous = nullptr;
        }
        // A failed entry leaves `previous` unchanged, so the next entry shares against the last
        // one actually written.
        if (!encodeDictionaryEntry(e, previous, &image, &reason)) {
            if (skipped != nullptr) skipped->push_back({item.tag, reason});
            continue;
        }
        previous = &e;
    }
    // The remaining slots, up to the one after 0xEF94, get the end of the entry data, which closes
    // the last block.
    fillSlotsUpTo(kIndexSlotCount - 1);
    if (progress) progress(order.size(), order.size());

    const std::vector<uint8_t> section = fixedSection(fixed_);
    const uint32_t sectionOffset = static_cast<uint32_t>(image.size());
    image.insert(image.end(), section.begin(), section.end());

    uint8_t* header = image.data();
    // The header's 32-bit fields follow the chosen byte order; the stamp is always little-endian.
    auto put32 = [&](size_t offset, uint32_t v) {
        if (options.bigEndianHeader)
            storeBigEndian32(header + offset, v);
        else
            storeLittleEndian32(header + offset, v);
    };
    if (options.bigEndianHeader) header[kByteOrderByte] |= kBigEndianBit;
    put32(kIndexOffsetField, static_cast<uint32_t>(indexOffset));
    put32(kFixedSectionOffsetField, sectionOffset);
    put32(kFixedSectionLengthField, static_cast<uint32_t>(section.size()));
    if (options.stamp) {
        std::memcpy(header + kStampOffset, kStampMagic, sizeof kStampMagic);
        storeLittleEndian32(header + kStampVersionOffset, kFormatVersion);
        // The checksum ties the file to the linguistic tables it was built against.
        storeLittleEndian32(header + kStampChecksumOffset, linguisticTablesChecksum());
    }
    return image;
}

}  // namespace kvxlang
