// Attaches arbitrary bytes as a system dictionary and walks everything the analysis can reach:
// every block entry by entry, candidates and one-character words for a few texts, and the
// fixed expressions. Nothing may be read outside the image.
//
// Inputs at least as long as a header and a full index are taken as whole files. Shorter ones
// are made into a file around them, so that the fuzzer spends its effort on entries: byte 0 is
// the length of the fixed-expression section at the end of the input, bytes 1..8 the lengths of
// the blocks of ア, イ, ウ, エ, オ, カ, キ, ク, and the rest their bytes (lengths may overrun).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kvxlang/dict/system_dictionary.h"

namespace {

using namespace kvxlang;

std::vector<uint8_t> compactImage(const uint8_t* data, size_t size) {
    std::vector<uint8_t> image(sysdic::kHeaderSize + sysdic::kIndexSize, 0);
    const size_t fixedLength = size > 0 ? data[0] : 0;
    const size_t payloadStart = image.size();
    size_t offset = payloadStart + (size > 9 ? size - 9 : 0);
    // Blocks fill the payload from its start; slots without a block take the running offset.
    size_t at = payloadStart;
    const uint16_t first = 0x8341;
    const int firstSlot = sysdic::firstCharacterSlot(first);
    for (size_t slot = 0; slot < sysdic::kIndexSlotCount; ++slot) {
        const size_t k = slot - static_cast<size_t>(firstSlot);
        if (slot >= static_cast<size_t>(firstSlot) && k < 8) {
            sysdic::storeBigEndian32(image.data() + sysdic::kHeaderSize + slot * 4,
                                     static_cast<uint32_t>(at));
            at += size > 1 + k ? data[1 + k] : 0;
        } else {
            sysdic::storeBigEndian32(
                image.data() + sysdic::kHeaderSize + slot * 4,
                static_cast<uint32_t>(slot < static_cast<size_t>(firstSlot) ? payloadStart : at));
        }
    }
    if (size > 9) image.insert(image.end(), data + 9, data + size);
    const size_t fixed = fixedLength <= offset - payloadStart ? fixedLength : 0;
    sysdic::storeLittleEndian32(image.data() + sysdic::kIndexOffsetField, sysdic::kHeaderSize);
    sysdic::storeLittleEndian32(image.data() + sysdic::kFixedSectionOffsetField,
                                static_cast<uint32_t>(offset - fixed));
    sysdic::storeLittleEndian32(image.data() + sysdic::kFixedSectionLengthField,
                                static_cast<uint32_t>(fixed));
    return image;
}

bool keep(void* context, const WordRecord& r) {
    auto* sum = static_cast<uint32_t*>(context);
    for (size_t i = 0; i < 2u * r.surfaceLength; ++i) *sum += static_cast<uint8_t>(r.surface[i]);
    for (size_t i = 0; i < 2u * r.readingLength; ++i) *sum += static_cast<uint8_t>(r.reading[i]);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> image;
    if (size >= sysdic::kHeaderSize + sysdic::kIndexSize)
        image.assign(data, data + size);
    else
        image = compactImage(data, size);

    SystemDictionary d;
    if (d.attach(image.data(), image.size()) != SystemDictionaryStatus::kOk) return 0;
    uint32_t sum = 0;
    for (unsigned c = sysdic::kFirstLookedUp; c <= sysdic::kLastLookedUp; ++c) {
        if (sysdic::firstCharacterSlot(static_cast<uint16_t>(c)) < 0) continue;
        if (!d.hasWords(static_cast<uint16_t>(c))) continue;
        WordRecord r;
        while (d.nextEntry() == 0)
            if (d.decode(&r)) keep(&sum, r);
    }
    const uint16_t texts[][4] = {{0x8341, 0x8343, 0x8345, 0x8347},
                                 {0x8343, 0x815B, 0x8341, 0x8341},
                                 {0x938C, 0x8B9E, 0x9373, 0x92A1},
                                 {0x8341, 0x8341, 0x8341, 0x8341}};
    for (const auto& text : texts) {
        for (size_t n = 1; n <= 4; ++n) {
            d.candidatesAt(text, n, 1, keep, &sum);
            d.candidatesAt(text, n, 2, keep, &sum);
        }
        WordRecord r;
        for (uint16_t pos : {uint16_t{1}, uint16_t{12}, uint16_t{531}})
            if (d.findEntry(text[0], pos, &r)) keep(&sum, r);
    }
    for (const FixedExpressionGroup& g : d.fixedExpressions()) {
        keep(&sum, g.compound);
        for (const WordRecord& w : g.words) keep(&sum, w);
    }
    volatile uint32_t sink = sum;
    (void)sink;
    return 0;
}
