#include "kvxwave/signal/ima_adpcm.h"

namespace kvx::wave::signal {

const int16_t kImaStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

const int8_t kImaIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

void ImaAdpcmEncoder::reset() {
    predictor_ = 0;
    stepIndex_ = 0;
    highNibblePending_ = false;
    pending_ = 0;
}

uint8_t ImaAdpcmEncoder::encodeSample(int16_t sample) {
    const int32_t step = kImaStepTable[stepIndex_];
    int32_t diff = sample - predictor_;
    uint8_t code = 0;
    if (diff < 0) {
        code = 8;
        diff = -diff;
    }
    int32_t magnitude = 4 * diff / step;
    if (magnitude > 7) magnitude = 7;
    code |= static_cast<uint8_t>(magnitude);
    // The decoder's reconstruction of the difference, bit by bit.
    int32_t delta = step >> 3;
    if (code & 4) delta += step;
    if (code & 2) delta += step >> 1;
    if (code & 1) delta += step >> 2;
    predictor_ += (code & 8) ? -delta : delta;
    if (predictor_ > 32767) predictor_ = 32767;
    if (predictor_ < -32768) predictor_ = -32768;
    stepIndex_ += kImaIndexTable[code];
    if (stepIndex_ < 0) stepIndex_ = 0;
    if (stepIndex_ > 88) stepIndex_ = 88;
    return code;
}

void ImaAdpcmEncoder::encode(const int16_t* samples, size_t count, std::vector<uint8_t>* out) {
    for (size_t i = 0; i < count; ++i) {
        const uint8_t code = encodeSample(samples[i]);
        if (!highNibblePending_) {
            pending_ = static_cast<uint8_t>(code << 4);
            highNibblePending_ = true;
        } else {
            out->push_back(static_cast<uint8_t>(pending_ | code));
            highNibblePending_ = false;
        }
    }
}

}  // namespace kvx::wave::signal
