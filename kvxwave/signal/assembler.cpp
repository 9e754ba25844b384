#include "kvxwave/signal/assembler.h"

#include <algorithm>
#include <cmath>

#include "kvxwave/signal/assembly_tables.h"
#include "kvxwave/signal/command_stream.h"

namespace kvx::wave::signal {
namespace {

constexpr int32_t kScaleLimit = 0x1FFFC00;

int32_t scale(int32_t x, int32_t gain) {
    int64_t v = int64_t{x} * gain;
    v = std::min<int64_t>(std::max<int64_t>(v, -kScaleLimit), kScaleLimit);
    return static_cast<int32_t>(v >> 10);
}

uint16_t u16At(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t u32At(const uint8_t* p) {
    return u16At(p) | (uint32_t{u16At(p + 2)} << 16);
}

bool isSegment(uint16_t code) {
    return code == command::kVoiced || code == command::kPulse || code == command::kUnvoiced ||
           code == command::kJoin;
}

}  // namespace

Assembler::Assembler() {
    raisedCosine();
}

bool Assembler::decode(const std::vector<uint8_t>& stream, const AssemblySettings& settings) {
    items_.clear();
    periods_.clear();
    int volume = settings.volume, offset = 0;
    bool tone = settings.tone;
    size_t at = 0;
    while (at + 2 <= stream.size()) {
        const uint8_t* p = stream.data() + at;
        const uint16_t code = u16At(p);
        if (code == command::kEnd || code == command::kStop) return true;
        Item item;
        item.code = code;
        switch (code) {
            case command::kSilence:
            case command::kSilenceOld:
            case command::kVolume:
            case command::kVolumeOffset:
            case command::kTone: {
                if (at + 4 > stream.size()) return false;
                const uint16_t v = u16At(p + 2);
                at += 4;
                if (code == command::kVolume) {
                    volume = v;
                } else if (code == command::kVolumeOffset) {
                    offset = static_cast<int16_t>(v);
                } else if (code == command::kTone) {
                    tone = v != 0;
                } else {
                    item.code = command::kSilence;
                    item.period = v;
                    items_.push_back(item);
                }
                continue;
            }
            case command::kVoiced:
            case command::kPulse:
            case command::kUnvoiced:
            case command::kJoin: {
                const size_t size =
                    code == command::kJoin ? command::kJoinBytes : command::kSegmentBytes;
                if (at + size > stream.size()) return false;
                item.gain = u16At(p + 2);
                item.position = u32At(p + 4);
                item.left = u16At(p + 8);
                item.right = u16At(p + 10);
                if (code == command::kJoin) {
                    item.periodCount = std::min<uint16_t>(u16At(p + 12), command::kJoinPeriods);
                    item.periodIndex = static_cast<uint32_t>(periods_.size());
                    for (uint16_t k = 0; k < item.periodCount; ++k) {
                        periods_.push_back(u16At(p + 14 + 2 * k));
                    }
                } else {
                    item.period = u16At(p + 12);
                    item.periodCount = 1;
                }
                int level = volume + offset;
                if (level > 9) level = 9;
                if (level < 0) level = 7;  // a level pushed below 0 returns to the default
                item.volume = static_cast<int8_t>(level);
                item.tone = tone;
                items_.push_back(item);
                at += size;
                continue;
            }
            default:
                return false;  // a code no writer produces
        }
    }
    return true;
}

bool Assembler::fetch(const Item& item, const AssemblySettings& settings,
                      wavedic::WaveDictionary* dictionary, int32_t* buffer, int32_t* left,
                      int32_t* right) {
    const uint32_t length = uint32_t{item.left} + item.right;
    raw_.resize(std::max<size_t>(raw_.size(), length));
    if (!dictionary->readSamples(item.position >> 1, length, raw_.data())) return false;
    const int16_t* samples = raw_.data();
    uint32_t n = length;
    *left = item.left;
    *right = item.right;
    if (settings.waveMakeRatio != 1.0 && item.code != command::kPulse &&
        item.code != command::kUnvoiced && length > 0) {
        // Voiced segments are resampled by linear interpolation; past the last sample the
        // interpolation holds the last sample.
        const double ratio = settings.waveMakeRatio;
        n = static_cast<uint32_t>(std::trunc(length * ratio + 0.5));
        stretched_.resize(std::max<size_t>(stretched_.size(), n));
        for (uint32_t i = 0; i < n; ++i) {
            const double x = i / ratio;
            const auto k = static_cast<uint32_t>(x);
            const double frac = x - k;
            const double a = raw_[std::min(k, length - 1)];
            const double b = raw_[std::min(k + 1, length - 1)];
            stretched_[i] = static_cast<int16_t>(std::lround(a * (1.0 - frac) + b * frac));
        }
        samples = stretched_.data();
        *left = static_cast<int32_t>((n + 1) / 2);
        *right = static_cast<int32_t>(n) - *left;
    }
    const int32_t volumeGain = kVolumeGain[item.volume][item.tone ? 1 : 0] >> 5;
    for (uint32_t i = 0; i < n; ++i) {
        buffer[i] = scale(scale(samples[i], volumeGain), item.gain);
    }
    return true;
}

void Assembler::place(const int32_t* segment, int32_t left, int32_t right, int64_t mark,
                      int32_t leftWidth, int32_t rightWidth, bool flatTop, int32_t weight) {
    const uint16_t* rise = raisedCosine();
    leftWidth = std::min(leftWidth, left);
    rightWidth = std::min(rightWidth, right);
    const int32_t fade = flatTop ? crossFadeLength(std::min({16, left, right})) + 1 : 0;
    const int32_t riseWidth = flatTop ? std::min(fade, leftWidth) : leftWidth;
    const int32_t fallWidth = flatTop ? std::min(fade, rightWidth) : rightWidth;
    int32_t* out = mix_.data();
    const int64_t size = static_cast<int64_t>(mix_.size());
    // Rising side: samples mark - leftWidth .. mark - 1.
    if (leftWidth > 0) {
        const uint32_t step = (1024u << 16) / static_cast<uint32_t>(std::max(riseWidth, 1));
        uint32_t phase = 0;
        for (int32_t i = -leftWidth; i < 0; ++i) {
            const int32_t into = i + leftWidth;
            int32_t w = 1024;
            if (into < riseWidth) {
                w = rise[phase >> 16];
                phase += step;
            }
            const int64_t at = mark + i;
            if (at < 0 || at >= size) continue;
            const int32_t v = (segment[left + i] * w + 512) >> 10;
            out[at] += weight == 1024 ? v : (v * weight) >> 10;
        }
    }
    // Falling side: samples mark .. mark + rightWidth - 1.
    if (rightWidth > 0) {
        const uint32_t step = (1024u << 16) / static_cast<uint32_t>(std::max(fallWidth, 1));
        uint32_t phase = 1024u << 16;
        for (int32_t i = 0; i < rightWidth; ++i) {
            int32_t w = 1024;
            if (i >= rightWidth - fallWidth) {
                w = rise[phase >> 16];
                phase -= step;
            }
            const int64_t at = mark + i;
            if (at < 0 || at >= size) continue;
            const int32_t v = (segment[left + i] * w + 512) >> 10;
            out[at] += weight == 1024 ? v : (v * weight) >> 10;
        }
    }
}

bool Assembler::assemble(const std::vector<uint8_t>& stream, const AssemblySettings& settings,
                         wavedic::WaveDictionary* dictionary, std::vector<int16_t>* out) {
    out->clear();
    if (!decode(stream, settings)) return false;
    // The whole unit's length, so the mixing buffer is sized once.
    uint64_t total = 0;
    uint32_t longest = 0;
    for (const Item& item : items_) {
        if (item.code == command::kJoin) {
            for (uint16_t k = 0; k < item.periodCount; ++k) total += periods_[item.periodIndex + k];
        } else {
            total += item.period;
        }
        const double grown =
            (uint32_t{item.left} + item.right) * std::max(settings.waveMakeRatio, 1.0);
        longest = std::max(longest, static_cast<uint32_t>(grown) + 2);
    }
    mix_.assign(static_cast<size_t>(total) + longest + 1, 0);
    current_.resize(std::max<size_t>(current_.size(), longest));
    next_.resize(std::max<size_t>(next_.size(), longest));

    int64_t mark = 0;
    int64_t end = 0;
    for (size_t i = 0; i < items_.size(); ++i) {
        const Item& item = items_[i];
        if (item.code == command::kSilence) {
            mark += item.period;
            continue;
        }
        if (item.code == command::kVoiced && item.gain == 0 && item.position == 0) {
            mark += item.period;  // a marker: time passes, nothing sounds
            continue;
        }
        int32_t left = 0, right = 0;
        if (!fetch(item, settings, dictionary, current_.data(), &left, &right)) return false;
        const Item* next = i + 1 < items_.size() && isSegment(items_[i + 1].code) &&
                                   !(items_[i + 1].code == command::kVoiced &&
                                     items_[i + 1].gain == 0 && items_[i + 1].position == 0)
                               ? &items_[i + 1]
                               : nullptr;
        if (item.code == command::kJoin) {
            // The periods of a join region: this segment fades out while the next fades in.
            int32_t nextLeft = 0, nextRight = 0;
            const bool haveNext = next != nullptr && fetch(*next, settings, dictionary,
                                                           next_.data(), &nextLeft, &nextRight);
            const uint16_t n = std::max<uint16_t>(item.periodCount, 1);
            for (uint16_t k = 0; k < item.periodCount; ++k) {
                const int32_t p = periods_[item.periodIndex + k];
                mark += p;
                const int32_t toNext = haveNext ? 1024 * (k + 1) / (n + 1) : 0;
                place(current_.data(), left, right, mark, p, p, false, 1024 - toNext);
                if (haveNext) place(next_.data(), nextLeft, nextRight, mark, p, p, false, toNext);
                end = std::max<int64_t>(end, mark + std::min(right, p));
            }
            continue;
        }
        mark += item.period;
        if (item.code == command::kVoiced) {
            const int32_t before = item.period > 0 ? item.period : left;
            const int32_t after =
                next != nullptr && next->periodCount > 0
                    ? (next->code == command::kJoin ? periods_[next->periodIndex] : next->period)
                    : right;
            place(current_.data(), left, right, mark, before, after > 0 ? after : right, false,
                  1024);
            end = std::max<int64_t>(end, mark + std::min(right, after > 0 ? after : right));
        } else {
            place(current_.data(), left, right, mark, left, right, true, 1024);
            end = std::max<int64_t>(end, mark + right);
        }
    }
    const int64_t length =
        std::min<int64_t>(std::max(mark, end), static_cast<int64_t>(mix_.size()));
    out->resize(static_cast<size_t>(std::max<int64_t>(length, 0)));
    for (size_t k = 0; k < out->size(); ++k) {
        const int32_t v = mix_[k];
        (*out)[k] = static_cast<int16_t>(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
    }
    return true;
}

}  // namespace kvx::wave::signal
