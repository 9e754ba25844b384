#include "kvxwave/wavedic/segment_list.h"

#include <limits>
#include <new>

#include "kvxwave/wavedic/byte_order.h"
#include "kvxwave/wavedic/wave_dictionary_format.h"

namespace kvx::wave::wavedic {
namespace {

bool fitsLength(int64_t value) {
    return value >= std::numeric_limits<int16_t>::min() &&
           value <= std::numeric_limits<int16_t>::max();
}

bool push(std::vector<Segment>* out, int64_t position, int64_t left, int64_t right, char kind) {
    if (!fitsLength(left) || !fitsLength(right)) return false;
    out->push_back(Segment{static_cast<int32_t>(position), static_cast<int16_t>(left),
                           static_cast<int16_t>(right), kind});
    return true;
}

bool decode(const uint8_t* block, size_t blockBytes, size_t at, std::vector<Segment>* out) {
    for (;;) {
        if (blockBytes - at < 4) return true;  // the block ends the list
        const uint32_t word = loadU32(block + at);
        at += 4;
        const auto kind = static_cast<SegmentKind>((word >> kSegmentKindShift) & kSegmentKindMask);
        const int64_t value = word & kSegmentValueMask;
        switch (kind) {
            case SegmentKind::kSilence:
                if (!push(out, -1, value / 2, value - value / 2, 'Q')) return false;
                break;
            case SegmentKind::kPulse:
            case SegmentKind::kUnvoiced: {
                if (blockBytes - at < 2) return false;
                const int64_t length = loadS16(block + at);
                at += 2;
                // Integer division truncates toward zero, also for a negative length.
                if (!push(out, value, length / 2, length - length / 2,
                          kind == SegmentKind::kPulse ? 'P' : 'S')) {
                    return false;
                }
                break;
            }
            case SegmentKind::kVoicedRun: {
                if (blockBytes - at < 1) return false;
                const size_t count = block[at];
                at += 1;
                if ((blockBytes - at) / 2 < count) return false;
                const uint8_t* periods = block + at;
                at += 2 * count;
                // Segment i lies between periods i and i + 1: m periods make m - 1 segments.
                int64_t offset = 0;
                for (size_t i = 0; i + 1 < count; ++i) {
                    const int64_t left = loadU16(periods + 2 * i);
                    const int64_t right = loadU16(periods + 2 * (i + 1));
                    if (!push(out, value + offset, left, right, 'W')) return false;
                    offset += left;
                }
                break;
            }
        }
        if ((word & kSegmentMoreFlag) == 0) return true;
    }
}

}  // namespace

bool decodeSegmentList(const uint8_t* block, size_t blockBytes, uint32_t position,
                       std::vector<Segment>* out) {
    out->clear();
    if (position >= blockBytes) return false;
    try {
        if (!decode(block, blockBytes, position, out)) {
            out->clear();
            return false;
        }
    } catch (const std::bad_alloc&) {
        out->clear();
        return false;
    }
    // A leading silence has no position of its own: it ends where the next segment begins.
    if (out->size() >= 2 && (*out)[0].kind == 'Q') {
        const Segment& next = (*out)[1];
        (*out)[0].position = next.position - next.left - (*out)[0].right;
    }
    return true;
}

}  // namespace kvx::wave::wavedic
