/*
 * Reads a mapped system dictionary image. attach checks the header and stamp and parses the
 * fixed-expression section into self-contained groups. hasWords then positions a walk at the block
 * of entries beginning with one character. nextEntry steps through the block, rebuilding each
 * entry's surface and reading from its stored bytes plus the prefix it shares with the entry
 * before it. It leaves the remaining fields to settleEntry, which entry, entryUsable, decode and
 * the lookups call. candidatesAt and findEntry drive the walk; for large blocks candidatesAt jumps
 * to cached snapshots of the walk state that recordStarts builds on first use.
 */
#include "kvxlang/dict/system_dictionary.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>

#include "kvxlang/dict/linguistic_tables.h"

namespace kvxlang {

using namespace sysdic;

namespace {

// Lets each failure path set the one-line reason only when the caller asked for it.
void setReason(std::string* reason, const char* text) {
    if (reason != nullptr) *reason = text;
}

// A double-byte Shift_JIS code: lead 0x81..0x9F or 0xE0..0xFC, trail 0x40..0xFC but not 0x7F.
bool isDoubleByteCode(uint16_t c) {
    const unsigned lead = c >> 8;
    const unsigned trail = c & 0xFF;
    const bool leadOk = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
    return leadOk && trail >= 0x40 && trail <= 0xFC && trail != 0x7F;
}

// Writes one 16-bit code as two bytes, high byte first, and advances *used by 2. The buffers
// decode uses hold two bytes per surface character and four per reading code.
void putCharacter(char* out, size_t* used, uint16_t c) {
    out[(*used)++] = static_cast<char>(c >> 8);
    out[(*used)++] = static_cast<char>(c & 0xFF);
}

}  // namespace

// ---- Attaching ---------------------------------------------------------------------------

SystemDictionaryStatus SystemDictionary::attach(const uint8_t* image, size_t size,
                                                std::string* reason) {
    // Detaching first means every failure below leaves the object detached, and a second attach
    // drops the groups and cached starts that belong to the earlier image.
    detach();
    if (image == nullptr || size < kHeaderSize) {
        setReason(reason, "the file is shorter than a system dictionary header");
        return SystemDictionaryStatus::kNotADictionary;
    }
    // Only the header offset fields follow this bit; the stamp is always read little-endian, and
    // the index and entries big-endian.
    const bool bigEndian = (image[kByteOrderByte] & kBigEndianBit) != 0;
    auto field32 = [&](size_t offset) {
        return bigEndian ? loadBigEndian32(image + offset) : loadLittleEndian32(image + offset);
    };
    const uint32_t indexOffset = field32(kIndexOffsetField);
    // Written as a subtraction so that a huge offset cannot wrap past the size check.
    if (indexOffset > size || size - indexOffset < kIndexSize) {
        setReason(reason, "the first-character index lies outside the file");
        return SystemDictionaryStatus::kNotADictionary;
    }
    const uint32_t fixedOffset = field32(kFixedSectionOffsetField);
    const uint32_t fixedLength = field32(kFixedSectionLengthField);
    // An empty section is accepted at any offset, since nothing is read from it.
    if (fixedLength != 0 && (fixedOffset > size || size - fixedOffset < fixedLength)) {
        setReason(reason, "the fixed-expression section lies outside the file");
        return SystemDictionaryStatus::kNotADictionary;
    }

    // The stamp of our compiler; other writers leave these bytes zero or use them otherwise.
    uint32_t version = 0;
    // An unstamped file is accepted with version 0; only a stamped one is held to this library's
    // version and table checksum.
    if (std::memcmp(image + kStampOffset, kStampMagic, sizeof kStampMagic) == 0) {
        version = loadLittleEndian32(image + kStampVersionOffset);
        const uint32_t checksum = loadLittleEndian32(image + kStampChecksumOffset);
        if (version != kFormatVersion) {
            if (reason != nullptr) {
                char text[160];
                std::snprintf(text, sizeof text,
                              "the dictionary has format version %u; this library reads "
                              "version %u",
                              static_cast<unsigned>(version),
                              static_cast<unsigned>(kFormatVersion));
                *reason = text;
            }
            return SystemDictionaryStatus::kTablesMismatch;
        }
        if (checksum != linguisticTablesChecksum()) {
            if (reason != nullptr) {
                char text[200];
                std::snprintf(text, sizeof text,
                              "the dictionary was compiled for other linguistic tables (checksum "
                              "%08X, this library's %08X); compile it again with this version's "
                              "kvxdic",
                              static_cast<unsigned>(checksum),
                              static_cast<unsigned>(linguisticTablesChecksum()));
                *reason = text;
            }
            return SystemDictionaryStatus::kTablesMismatch;
        }
    }

    // Parsing is the one step that allocates; on a failed allocation the partial groups are
    // dropped and the function returns before image_ is set, so the object stays detached.
    try {
        if (fixedLength != 0 && !parseFixedExpressions(image + fixedOffset, fixedLength)) {
            fixed_.clear();
        }
    } catch (const std::bad_alloc&) {
        fixed_.clear();
        fixed_.shrink_to_fit();
        setReason(reason, "no memory for the fixed expressions");
        return SystemDictionaryStatus::kNoMemory;
    }

    starts_.clear();
    thirdStarts_.clear();
    // image_ is set only after every check has passed, so attached() is true only for an accepted
    // image.
    image_ = image;
    size_ = size;
    index_ = image + indexOffset;
    formatVersion_ = version;
    return SystemDictionaryStatus::kOk;
}

void SystemDictionary::detach() {
    image_ = nullptr;
    size_ = 0;
    index_ = nullptr;
    cursor_ = blockEnd_ = nullptr;
    entryUsable_ = tailPending_ = surfaceKnown_ = readingKnown_ = false;
    formatVersion_ = 0;
    fixed_.clear();
    starts_.clear();  // they point into the image
    thirdStarts_.clear();
}

// ---- Walking a block ---------------------------------------------------------------------

bool SystemDictionary::hasWords(uint16_t character) {
    // The walk state is reset before any early return, so after a false result nextEntry returns
    // -1 at once and no entry can share text with one from another block.
    cursor_ = blockEnd_ = nullptr;
    entryUsable_ = tailPending_ = surfaceKnown_ = readingKnown_ = false;
    blockCharacter_ = character;
    const int slot = firstCharacterSlot(character);
    if (index_ == nullptr || slot < 0) return false;
    // The index holds one big-endian 32-bit offset per slot, and a block runs from its slot's
    // offset to the next slot's; for example 0x1200 and 0x1A00 give a block of 0x800 bytes.
    const uint32_t start = loadBigEndian32(index_ + static_cast<size_t>(slot) * 4);
    const uint32_t end = loadBigEndian32(index_ + static_cast<size_t>(slot + 1) * 4);
    // Slots out of order or past the end of the file leave the character without words.
    if (start >= end || end > size_) return false;
    cursor_ = image_ + start;
    blockEnd_ = image_ + end;
    return true;
}

// Character 0 is the block's character and is never stored; the rest follow, optionally after a
// count of characters kept from the previous entry.
bool SystemDictionary::readSurface(const uint8_t*& p, const uint8_t* end) {
    const size_t length = entry_.surfaceLength;  // the new entry's S, already set
    size_t next = 1;
    // A byte below 32 cannot start a character, so here it is the shared count. With a previous
    // surface of 5 characters and a byte of 3, characters 1 to 3 stay in place and reading resumes
    // at index 4.
    if (length > 1 && p < end && *p < 32) {
        const size_t shared = *p++;
        if (!surfaceKnown_ || shared > length - 1 || shared + 1 > previousSurfaceLength_)
            return false;
        next += shared;  // those characters are still in place from the previous entry
    }
    entry_.surface[0] = blockCharacter_;
    for (; next < length; ++next) {
        if (p >= end) return false;
        const uint8_t b = *p;
        // A byte with the high bit set starts a full two-byte code, stored high byte first.
        if (b >= 0x80) {
            if (end - p < 2) return false;
            entry_.surface[next] = static_cast<uint16_t>((b << 8) | p[1]);
            p += 2;
            continue;
        }
        // One byte: the JIS trail of a character in the same row as the one before it.
        if (b < 0x21 || b > 0x7E) return false;
        const uint16_t before = entry_.surface[next - 1];
        const unsigned beforeTrail = before & 0xFF;
        unsigned trail;
        // The Shift_JIS trail depends on the row's parity, read from the previous character's
        // trail. After a trail of 0x9F or above, 0x21 gives 0x9F; otherwise 0x21 gives 0x40, and
        // 0x60 gives 0x7F, which is moved to 0x80.
        if (beforeTrail >= 0x9F) {
            trail = b + 0x7Eu;
        } else {
            trail = b + 0x1Fu;
            if (trail >= 0x7F) ++trail;
        }
        // The lead byte is always the previous character's, so a one-byte character stays in its
        // predecessor's row.
        entry_.surface[next] = static_cast<uint16_t>((before & 0xFF00) | trail);
        ++p;
    }
    return true;
}

// The field R counts stored bytes, including a share byte, while the rebuilt readingLength counts
// codes.
bool SystemDictionary::readReading(const uint8_t*& p, const uint8_t* end) {
    const size_t field = entry_.readingLength;  // R, already set
    if (field == 0) return true;
    if (p >= end) return false;
    size_t shared = 0;
    size_t count = field;
    // A share byte keeps 256 minus its value codes from the previous reading. For example 0xFD
    // keeps 3, and with R of 5 the four bytes after it follow, giving 7 codes.
    if (*p > kReadingShareBase) {
        shared = 256u - *p++;
        if (!readingKnown_ || shared > previousReadingLength_) return false;
        count = field - 1;
    }
    // The codes are copied as they stand; settleEntry checks their range later.
    if (static_cast<size_t>(end - p) < count) return false;
    std::memcpy(entry_.readingCodes + shared, p, count);
    p += count;
    entry_.readingLength = static_cast<uint8_t>(shared + count);
    return true;
}

// Returns 0 even when an entry's text could not be rebuilt, so callers keep walking and test
// usability. It returns -1 only at the block end or after an impossible length byte.
int SystemDictionary::nextEntry() {
    entryUsable_ = false;
    tailPending_ = false;
    if (cursor_ == nullptr || cursor_ >= blockEnd_) return -1;
    // The low 6 bits give the entry's whole size, including its three header bytes, so the cursor
    // can pass any entry unparsed. The top bits of the three header bytes are left to settleEntry.
    const size_t length = cursor_[0] & 0x3F;
    if (length < 3 || length > static_cast<size_t>(blockEnd_ - cursor_)) {
        // The entry's length cannot be right: nothing after it can be found either.
        cursor_ = blockEnd_;
        return -1;
    }
    const uint8_t* p = cursor_;
    const uint8_t* const end = cursor_ + length;
    // The cursor is advanced before parsing, so a damaged entry is skipped rather than read again.
    cursor_ = end;

    const unsigned surfaceLength = p[1] & 0x1F;
    const unsigned readingField = p[2] & 0x1F;
    tailHeader_ = p;
    p += 3;

    // The previous entry's text lengths, which the sharing of this one may refer to.
    previousSurfaceLength_ = surfaceKnown_ ? entry_.surfaceLength : 0;
    previousReadingLength_ = readingKnown_ ? entry_.readingLength : 0;
    entry_.surfaceLength = static_cast<uint8_t>(surfaceLength);
    entry_.readingLength = static_cast<uint8_t>(readingField);

    // A surface that cannot be rebuilt invalidates both texts, so the next entry cannot share from
    // this one. entryUsable_ stays false.
    if (surfaceLength == 0 || !readSurface(p, end)) {
        surfaceKnown_ = readingKnown_ = false;
        clearTail();
        return 0;
    }
    surfaceKnown_ = true;
    // A bad reading stops only reading sharing; the surface is already rebuilt and can still be
    // shared by the next entry.
    if (!readReading(p, end)) {
        readingKnown_ = false;
        clearTail();
        return 0;
    }
    readingKnown_ = true;

    // The texts are all that the walk itself needs (the next entry may share them); the fields
    // after them are read only for an entry someone looks at.
    tailAt_ = p;
    tailEnd_ = end;
    tailPending_ = true;
    return 0;
}

// Defaults for an entry whose tail is missing or not yet read: no frequency, no attributes, and an
// accent of -1.
void SystemDictionary::clearTail() {
    entry_.hasFrequency = false;
    entry_.frequency = 0;
    entry_.fallback = false;
    entry_.partOfSpeech = 0;
    entry_.compoundPattern = 0;
    entry_.accent = -1;
    entry_.fiveByteAttribute = entry_.twoByteAttribute = entry_.fourByteAttribute = 0;
}

// Runs at most once per entry read. The pending flag is dropped first, so an early return for a
// truncated field leaves entryUsable_ false, as nextEntry or restore left it.
void SystemDictionary::settleEntry() {
    if (!tailPending_) return;
    tailPending_ = false;
    clearTail();
    // The top bits of the header give two bits of frequency kind, three of part-of-speech kind and
    // three of accent. Their optional bytes follow in that order, then attribute bytes to the end
    // of the entry.
    const unsigned frequencyKind = tailHeader_[0] >> 6;
    const unsigned posKind = tailHeader_[1] >> 5;
    const unsigned accentField = tailHeader_[2] >> 5;
    const uint8_t* p = tailAt_;
    const uint8_t* const end = tailEnd_;

    bool usable = true;
    // Each code must lie in 1..kMaxReadingCode, since decode indexes kReadingCodeCharacters with
    // it.
    for (size_t i = 0; i < entry_.readingLength; ++i) {
        const uint8_t code = entry_.readingCodes[i];
        if (code == 0 || code > kMaxReadingCode) usable = false;
    }

    // Kind 0 stores no frequency and kind 1 means 1 with no byte. Kind 2 stores one byte, and kind
    // 3 two big-endian bytes, e.g. 0x01 0x2C for 300.
    switch (frequencyKind) {
        case 1:
            entry_.hasFrequency = true;
            entry_.frequency = 1;
            break;
        case 2:
            if (p >= end) return;
            entry_.hasFrequency = true;
            entry_.frequency = *p++;
            break;
        case 3:
            if (end - p < 2) return;
            entry_.hasFrequency = true;
            entry_.frequency = loadBigEndian16(p);
            p += 2;
            break;
        default:
            break;
    }

    // The fallback kind gives part of speech 1, and decode marks the record as a single-character
    // word.
    if (posKind == kPosKindFallback) {
        entry_.fallback = true;
        entry_.partOfSpeech = 1;
    } else if (posKind < kPosKindCommonByte) {
        entry_.partOfSpeech = kPosKindCodes[posKind];
    } else if (posKind == kPosKindCommonByte) {
        // One byte either indexes the common codes or, with its high bit set, names a compound
        // pattern in its low 7 bits; any other value makes the entry unusable.
        if (p >= end) return;
        const uint8_t c = *p++;
        if (c < kCommonCodeCount) {
            entry_.partOfSpeech = kCommonCodes[c];
        } else if ((c & 0x80) != 0 && (c & 0x7F) >= 1 && (c & 0x7F) <= kCompoundPatternCount) {
            entry_.partOfSpeech = kPosCompound;
            entry_.compoundPattern = static_cast<uint8_t>(c & 0x7F);
        } else {
            usable = false;
        }
    } else {
        // The remaining kinds store the code itself as two big-endian bytes.
        if (end - p < 2) return;
        entry_.partOfSpeech = loadBigEndian16(p);
        p += 2;
    }

    // Accents 0..6 fit in the header's three bits; a field of 7 means the accent is in the next
    // byte.
    if (accentField < 7) {
        entry_.accent = static_cast<int8_t>(accentField);
    } else {
        if (p >= end) return;
        entry_.accent = static_cast<int8_t>(*p++);
    }

    // Each remaining byte is one attribute: its range chooses the kind and its low bits the table
    // index. A later byte of the same kind replaces an earlier one, and a byte in no range makes
    // the entry unusable.
    for (; p < end; ++p) {
        const uint8_t b = *p;
        if (b >= 1 && b <= kFiveByteAttributeLimit) {
            entry_.fiveByteAttribute = b;
        } else if (b >= kTwoByteAttributeBase && b < kIgnoredAttributeBase) {
            const uint8_t n = b & 0x1F;
            if (n >= 1 && n <= kTwoByteAttributeCount)
                entry_.twoByteAttribute = n;
            else
                usable = false;
        } else if (b >= kIgnoredAttributeBase && b < kFourByteAttributeBase) {
            // Accepted and without effect.
        } else if (b >= kFourByteAttributeBase) {
            const uint8_t n = b & 0x3F;
            if (n >= 1 && n <= kFourByteAttributeCount)
                entry_.fourByteAttribute = n;
            else
                usable = false;
        } else {
            usable = false;
        }
    }
    entryUsable_ = usable;
}

bool SystemDictionary::decode(WordRecord* record) {
    // Settling here means decode alone is enough after nextEntry.
    settleEntry();
    if (!entryUsable_ || record == nullptr) return false;
    WordRecord r;
    r.partOfSpeech = entry_.partOfSpeech;
    r.recordKind = entry_.fallback ? kRecordSingleCharacter : kRecordSystem;
    r.surfaceLength = entry_.surfaceLength;
    size_t used = 0;
    // No terminator is written; the record's lengths give the text's extent.
    for (size_t i = 0; i < entry_.surfaceLength; ++i)
        putCharacter(surfaceText_, &used, entry_.surface[i]);
    r.surface = surfaceText_;
    used = 0;
    // A code stands for one kana, or for two when its table row has a nonzero second slot, so
    // readingLength counts kana. For example, codes mapping to 1, 2 and 1 kana give 8 bytes and a
    // length of 4.
    for (size_t i = 0; i < entry_.readingLength; ++i) {
        const uint16_t* kana = kReadingCodeCharacters[entry_.readingCodes[i]];
        putCharacter(readingText_, &used, kana[0]);
        if (kana[1] != 0) putCharacter(readingText_, &used, kana[1]);
    }
    r.reading = readingText_;
    r.readingLength = static_cast<uint8_t>(used / 2);
    // The signed accent is stored as its byte, so -1 becomes 255.
    r.accent = static_cast<uint8_t>(entry_.accent);
    if (entry_.fiveByteAttribute != 0)
        std::memcpy(r.attribute5, kFiveByteAttributes[entry_.fiveByteAttribute], 5);
    if (entry_.hasFrequency) {
        r.presence |= kHasFrequency;
        r.frequency = entry_.frequency;
    }
    if (entry_.twoByteAttribute != 0) {
        r.presence |= kHasTwoByteAttribute;
        std::memcpy(r.attribute2, kTwoByteAttributes[entry_.twoByteAttribute], 2);
    }
    if (entry_.compoundPattern != 0) {
        r.presence |= kHasCompoundPattern;
        r.compound = kCompoundPatterns[entry_.compoundPattern];
    }
    if (entry_.fourByteAttribute != 0) {
        r.presence |= kHasFourByteAttribute;
        std::memcpy(r.attribute4, kFourByteAttributes[entry_.fourByteAttribute], 4);
    }
    *record = r;
    return true;
}

// ---- Lookups -----------------------------------------------------------------------------

// Blocks, and groups of one second character, longer than this get an index of their next
// character when first looked up.
constexpr std::ptrdiff_t kIndexedBlockBytes = 2048;

// Captures what the next nextEntry depends on: the cursor, and the previous entry whose texts a
// shared prefix copies from.
SystemDictionary::WalkStart SystemDictionary::snapshot() const {
    WalkStart s;
    s.cursor = cursor_;
    s.previous = entry_;
    s.surfaceKnown = surfaceKnown_;
    s.readingKnown = readingKnown_;
    return s;
}

// Tail pointers are not saved, so the restored state holds no settled entry, and the caller must
// read on with nextEntry. The block's end and character are not part of a start either.
void SystemDictionary::restore(const WalkStart& start) {
    cursor_ = start.cursor;
    entry_ = start.previous;
    surfaceKnown_ = start.surfaceKnown;
    readingKnown_ = start.readingKnown;
    entryUsable_ = false;
    tailPending_ = false;
}

// Relies on the block's sort order, which makes equal characters at index `at` contiguous. Each
// run is recorded once, with the state before its first entry, so a lookup resumes there with
// sharing intact. The first run is recorded whatever its character, because the list starts empty.
void SystemDictionary::recordStarts(size_t at, uint16_t within, WalkStarts* starts) {
    uint16_t last = 0;
    for (;;) {
        WalkStart before = snapshot();
        if (nextEntry() != 0) break;
        if (!surfaceKnown_ || entry_.surfaceLength < 2) continue;
        // Tested before the length check, so the third-character walk ends at the first entry
        // outside the group, even a two-character one.
        if (at > 1 && entry_.surface[at - 1] != within) break;  // the group ends
        // Entries too short to have a character at `at` get no start; walkShorterEntries reads
        // them.
        if (entry_.surfaceLength <= at) continue;
        if (starts->empty() || entry_.surface[at] != last) {
            last = entry_.surface[at];
            before.character = last;
            starts->push_back(before);
        }
    }
}

// Built once per first character and cached. A miss calls hasWords and walks the whole block, so
// callers must restore their own position afterwards. The returned reference survives later
// insertions, since unordered_map does not move its elements.
const SystemDictionary::WalkStarts& SystemDictionary::secondCharacterStarts(uint16_t character) {
    auto found = starts_.find(character);
    if (found != starts_.end()) return found->second;
    WalkStarts& starts = starts_[character];
    hasWords(character);
    recordStarts(1, 0, &starts);
    return starts;
}

// Keyed by both characters. A miss resumes from the second-character start `from` and records
// third characters until the group of `second` ends.
const SystemDictionary::WalkStarts& SystemDictionary::thirdCharacterStarts(uint16_t first,
                                                                           uint16_t second,
                                                                           const WalkStart& from) {
    const uint32_t key = static_cast<uint32_t>(first) << 16 | second;
    auto found = thirdStarts_.find(key);
    if (found != thirdStarts_.end()) return found->second;
    WalkStarts& starts = thirdStarts_[key];
    restore(from);
    recordStarts(2, second, &starts);
    return starts;
}

bool SystemDictionary::walkShorterEntries(size_t length, const uint16_t* text, size_t count,
                                          int32_t signMode, CandidateSink sink, void* context,
                                          bool* done) {
    bool stop = false;
    *done = true;
    for (;;) {
        // The snapshot is taken before each entry, so the first longer entry can be handed back
        // unread.
        const WalkStart before = snapshot();
        if (nextEntry() != 0) return true;
        if (surfaceKnown_ && entry_.surfaceLength >= length) {
            // The first longer entry: step back so that the caller's walk reads it again.
            restore(before);
            *done = false;
            return true;
        }
        if (!emitIfMatch(text, count, signMode, sink, context, &stop)) return false;
        if (stop) return true;
    }
}

// Offers the current entry when its whole surface is the start of the text. *stop is set when
// no later entry of the block can match either.
bool SystemDictionary::emitIfMatch(const uint16_t* text, size_t count, int32_t signMode,
                                   CandidateSink sink, void* context, bool* stop) {
    *stop = false;
    if (!surfaceKnown_) return true;
    // Index 0 is not compared, since every entry in the block and the caller's text both begin
    // with the block character. With text A B C D, entry A B is offered, A C stops the walk, and A
    // A is passed over.
    const size_t length = entry_.surfaceLength;
    const size_t common = std::min(length, count);
    size_t i = 1;
    while (i < common && entry_.surface[i] == text[i]) ++i;
    if (i < common) {
        *stop = entry_.surface[i] > text[i];  // sorted: nothing later can match
        return true;
    }
    if (length > count) {
        *stop = true;  // runs past the unit; so does everything after it
        return true;
    }
    // Only a full match pays for reading the entry's tail.
    settleEntry();
    if (!entryUsable_) return true;
    if (entry_.fiveByteAttribute != 0) {
        // Byte 4 of the five-byte attribute holds the flags tested below.
        const uint8_t flags = kFiveByteAttributes[entry_.fiveByteAttribute][4];
        if ((flags & 0x01) != 0) return true;
        if ((flags & 0x04) != 0 && signMode == 2) return true;
    }
    WordRecord record;
    // A record that fails to decode is passed over; only the sink's false result ends the walk.
    return !decode(&record) || sink(context, record);
}

bool SystemDictionary::candidatesAt(const uint16_t* text, size_t count, int32_t signMode,
                                    CandidateSink sink, void* context) {
    // Empty text, a missing sink or a character without words is not an error: nothing is offered
    // and the result is true.
    if (text == nullptr || count == 0 || sink == nullptr || !hasWords(text[0])) return true;
    bool stop = false;
    // The shortcut applies only when the whole block exceeds kIndexedBlockBytes, e.g. 3000 bytes,
    // and the text has at least two characters; smaller blocks are walked from their start.
    if (count >= 2 && blockEnd_ - cursor_ > kIndexedBlockBytes) {
        // One-character words come first; then the walk starts at the entries whose second
        // character is the text's, and in a large group at those whose third is the text's.
        const uint8_t* const end = blockEnd_;
        bool done = false;
        if (!walkShorterEntries(2, text, count, signMode, sink, context, &done)) return false;
        if (done) return true;
        const WalkStarts& starts = secondCharacterStarts(text[0]);
        const WalkStart* second = findStart(starts, text[1]);
        if (second == nullptr) return true;
        // Building the starts may have moved the walk, and restore carries neither the block
        // character nor its end, so both are set again before resuming.
        blockCharacter_ = text[0];
        blockEnd_ = end;
        restore(*second);
        const WalkStart* following = second + 1;
        // A group runs from its start to the next start's cursor, or to the block end for the last
        // group; only a group larger than kIndexedBlockBytes gets a third-character index.
        const uint8_t* const groupEnd =
            following != starts.data() + starts.size() ? following->cursor : end;
        if (count >= 3 && groupEnd - second->cursor > kIndexedBlockBytes) {
            if (!walkShorterEntries(3, text, count, signMode, sink, context, &done)) return false;
            if (done) return true;
            const WalkStart* third =
                findStart(thirdCharacterStarts(text[0], text[1], *second), text[2]);
            if (third == nullptr) return true;
            restore(*third);
        }
    }
    // From the block start or a second- or third-character start, the rest is a plain sorted walk
    // that emitIfMatch can end early.
    while (nextEntry() == 0) {
        if (!emitIfMatch(text, count, signMode, sink, context, &stop)) return false;
        if (stop) break;
    }
    return true;
}

// Finds the first start whose character is not below `character`. Over 0x8240, 0x8250, 0x8260, a
// search for 0x8250 lands on index 1 and returns it. A search for 0x8245 lands there too but gives
// null.
const SystemDictionary::WalkStart* SystemDictionary::findStart(const WalkStarts& starts,
                                                               uint16_t character) {
    size_t lo = 0, hi = starts.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (starts[mid].character < character) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo < starts.size() && starts[lo].character == character ? &starts[lo] : nullptr;
}

bool SystemDictionary::findEntry(uint16_t character, uint16_t partOfSpeech, WordRecord* record) {
    // Only the leading one-character entries are examined. The first usable one with the part of
    // speech is decoded into the object's shared text buffers.
    if (!hasWords(character)) return false;
    while (nextEntry() == 0) {
        if (!surfaceKnown_) continue;
        if (entry_.surfaceLength > 1) break;  // one-character words sort first
        settleEntry();
        if (entryUsable_ && entry_.partOfSpeech == partOfSpeech) return decode(record);
    }
    return false;
}

// ---- Fixed expressions -------------------------------------------------------------------

namespace {

// Reads a transformed text field of up to 10 characters; false for a character that is not a
// double-byte Shift_JIS code once restored.
bool readFixedText(const uint8_t* field, std::vector<uint16_t>* out) {
    // Each character is two bytes, high first. Either pad pair ends the text early, so a field may
    // hold fewer than kFixedTextChars characters, or none.
    out->clear();
    for (size_t i = 0; i < kFixedTextChars; ++i) {
        const uint8_t hi = field[2 * i];
        const uint8_t lo = field[2 * i + 1];
        if ((hi == 0x81 && lo == 0x40) || (hi == 0x20 && lo == 0x20)) break;
        const uint16_t c = unscrambleFixedCharacter(static_cast<uint16_t>((hi << 8) | lo));
        // The test applies to the restored code; one failure rejects the record and, with it, its
        // whole group.
        if (!isDoubleByteCode(c)) return false;
        out->push_back(c);
    }
    return true;
}

// A decimal field with spaces skipped; false when it holds anything else or no digit.
bool readDecimal(const uint8_t* field, size_t width, unsigned* value) {
    // Spaces may appear anywhere, so " 1 2" reads as 12. A field of only spaces stores 0 but
    // returns false.
    unsigned v = 0;
    bool any = false;
    for (size_t i = 0; i < width; ++i) {
        const uint8_t c = field[i];
        if (c == ' ') continue;
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
        any = true;
    }
    *value = v;
    return any;
}

bool readAccent(const uint8_t* field, uint8_t* accent) {
    // Trims spaces at both ends of the four-byte field, so "  2 " gives 2. A lone '-' means 0,
    // kFixedAccentNone maps to kNoAccent, and an all-space field is rejected.
    size_t first = 0;
    size_t last = 4;
    while (first < last && field[first] == ' ') ++first;
    while (last > first && field[last - 1] == ' ') --last;
    if (last - first == 1 && field[first] == '-') {
        *accent = 0;
        return true;
    }
    unsigned v = 0;
    if (!readDecimal(field + first, last - first, &v) || v > kFixedAccentNone) return false;
    *accent = v == kFixedAccentNone ? kNoAccent : static_cast<uint8_t>(v);
    return true;
}

// Eight hexadecimal digits in either case, with a space counting as 0; any other character rejects
// the record.
bool readNibbles(const uint8_t* field, uint8_t nibbles[8]) {
    for (size_t i = 0; i < 8; ++i) {
        const uint8_t c = field[i];
        if (c == ' ')
            nibbles[i] = 0;
        else if (c >= '0' && c <= '9')
            nibbles[i] = static_cast<uint8_t>(c - '0');
        else if (c >= 'A' && c <= 'F')
            nibbles[i] = static_cast<uint8_t>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f')
            nibbles[i] = static_cast<uint8_t>(c - 'a' + 10);
        else
            return false;
    }
    return true;
}

struct FixedWord {
    std::vector<uint16_t> surface;
    std::vector<uint16_t> reading;
    uint8_t accent = 0;
    uint16_t partOfSpeech = 0;
    uint8_t nibbles[8] = {};
};

bool readFixedRecord(const uint8_t* record, FixedWord* word) {
    unsigned pos = 0;
    // The surface must not be empty, while an empty reading is allowed; the part of speech must
    // lie in 1..kMaxPartOfSpeech.
    if (!readFixedText(record + kFixedSurfaceField, &word->surface) || word->surface.empty())
        return false;
    if (!readFixedText(record + kFixedReadingField, &word->reading)) return false;
    if (!readAccent(record + kFixedAccentField, &word->accent)) return false;
    if (!readDecimal(record + kFixedPosField, 4, &pos) || pos < 1 ||
        pos > static_cast<unsigned>(kMaxPartOfSpeech))
        return false;
    word->partOfSpeech = static_cast<uint16_t>(pos);
    return readNibbles(record + kFixedNibbleField, word->nibbles);
}

// Appends codes high byte first, the layout decode writes for dictionary entries.
void appendText(std::string* out, const std::vector<uint16_t>& characters) {
    for (uint16_t c : characters) {
        out->push_back(static_cast<char>(c >> 8));
        out->push_back(static_cast<char>(c & 0xFF));
    }
}

}  // namespace

bool SystemDictionary::parseFixedExpressions(const uint8_t* section, size_t length) {
    const uint8_t* p = section;
    const uint8_t* const end = section + length;
    size_t groups = 0;
    std::vector<FixedWord> words;
    // Each group is a line whose first byte, 1..9, is its word count, followed after that line's
    // newline by that many fixed-size records. Parsing stops at the end byte, any other first
    // byte, a missing newline, a short group or kMaxFixedGroups groups.
    while (groups < kMaxFixedGroups && p < end) {
        const uint8_t digit = *p;
        if (digit == kFixedSectionEnd || digit < '1' || digit > '9') break;
        const size_t count = static_cast<size_t>(digit - '0');
        const void* lineEnd = std::memchr(p, '\n', static_cast<size_t>(end - p));
        if (lineEnd == nullptr) break;
        const uint8_t* records = static_cast<const uint8_t*>(lineEnd) + 1;
        if (static_cast<size_t>(end - records) < count * kFixedRecordSize) break;  // cut short
        // Counted before its records are checked, so damaged groups also use up the group limit.
        ++groups;

        // Gives every record slot fresh defaults, reusing the vector across groups.
        words.assign(count, FixedWord{});
        bool sound = true;
        // Stops at the first bad record; the whole group is then dropped.
        for (size_t i = 0; i < count && sound; ++i)
            sound = readFixedRecord(records + i * kFixedRecordSize, &words[i]);
        p = records + count * kFixedRecordSize;
        // count is at least 1, so p[-1] is the last byte of the last record, still inside the
        // section.
        if (p[-1] != '\n') {
            // The records did not end their line: the next group starts on the next one.
            const void* next =
                p < end ? std::memchr(p, '\n', static_cast<size_t>(end - p)) : nullptr;
            p = next != nullptr ? static_cast<const uint8_t*>(next) + 1 : end;
        }
        if (!sound) continue;  // a damaged group is left out; the others stand

        FixedExpressionGroup group;
        // Every word's surface is nonempty, so this first character exists.
        group.firstCharacter = words.front().surface.front();
        for (const FixedWord& w : words) {
            appendText(&group.surface, w.surface);
            appendText(&group.reading, w.reading);
            group.surfaceCharacters.insert(group.surfaceCharacters.end(), w.surface.begin(),
                                           w.surface.end());
            WordRecord r;
            r.partOfSpeech = w.partOfSpeech;
            r.recordKind = kRecordFixedExpression;
            r.surfaceLength = static_cast<uint8_t>(w.surface.size());
            r.readingLength = static_cast<uint8_t>(w.reading.size());
            r.accent = w.accent;
            r.presence = kHasTwoByteAttribute | kHasFourByteAttribute;
            // The first four nibbles pack into the two attribute bytes, high nibble first: nibbles
            // 1 A 0 3 give 0x1A and 0x03. The last four are stored one per byte.
            r.attribute2[0] = static_cast<uint8_t>((w.nibbles[0] << 4) | w.nibbles[1]);
            r.attribute2[1] = static_cast<uint8_t>((w.nibbles[2] << 4) | w.nibbles[3]);
            for (size_t k = 0; k < 4; ++k) r.attribute4[k] = w.nibbles[4 + k];
            group.words.push_back(r);
        }
        // The compound takes its left connection bytes and class from the first word's part of
        // speech, and its right ones from the last word's. In a two-word group, connection bytes
        // 0..2 come from word 1 and 3..5 from word 2.
        const PartOfSpeechEntry& first = kPartOfSpeechTable[words.front().partOfSpeech];
        const PartOfSpeechEntry& last = kPartOfSpeechTable[words.back().partOfSpeech];
        WordRecord& c = group.compound;
        c.partOfSpeech = kPosCompound;
        c.recordKind = kRecordFixedExpression;
        c.presence = kHasCompoundPattern;
        c.accent = kNoAccent;
        // Lengths count characters, at two bytes each in the joined text.
        c.surfaceLength = static_cast<uint8_t>(group.surface.size() / 2);
        c.readingLength = static_cast<uint8_t>(group.reading.size() / 2);
        std::memcpy(c.compound.connection, first.connection, 3);
        std::memcpy(c.compound.connection + 3, last.connection + 3, 3);
        c.compound.leftClass = first.leftClass;
        c.compound.rightClass = last.rightClass;
        fixed_.push_back(std::move(group));
    }

    // The matcher stops at the first group that sorts after the text, so keep them in order of
    // their first character even when a writer did not.
    std::stable_sort(fixed_.begin(), fixed_.end(),
                     [](const FixedExpressionGroup& a, const FixedExpressionGroup& b) {
                         // A stable sort keeps groups with the same first character in their file
                         // order.
                         return a.firstCharacter < b.firstCharacter;
                     });
    // The groups no longer move: point the records at their text.
    for (FixedExpressionGroup& g : fixed_) {
        // Pointers are taken only after the sort, because moving a group can move a short string's
        // characters. Any later change to fixed_ could leave these pointers dangling.
        size_t surfaceAt = 0;
        size_t readingAt = 0;
        for (WordRecord& r : g.words) {
            r.surface = g.surface.data() + surfaceAt;
            r.reading = g.reading.data() + readingAt;
            // Each word's text starts where the previous word's ended; with surfaces of 2 and 3
            // characters, the second begins at byte 4.
            surfaceAt += 2u * r.surfaceLength;
            readingAt += 2u * r.readingLength;
        }
        g.compound.surface = g.surface.data();
        g.compound.reading = g.reading.data();
    }
    return true;
}

}  // namespace kvxlang
