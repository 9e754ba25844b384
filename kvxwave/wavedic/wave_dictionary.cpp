#include "kvxwave/wavedic/wave_dictionary.h"

#include <cstdio>
#include <cstring>

#include "kvxwave/wavedic/mu_law.h"
#include "kvxwave/wavedic/wave_dictionary_format.h"
#include "platform/win32.h"

namespace kvx::wave::wavedic {
namespace {

// A work buffer request beyond this is a broken header, not a voice: refusing it keeps a bad
// file from taking the process's memory.
constexpr uint32_t kMaxWorkBufferBytes = 64u << 20;

// The format messages of a file that cannot be used. The fuzz build, which opens millions of
// broken files, leaves them out.
void reportFormatProblem(const char* message) {
#if defined(KVXWAVE_QUIET_FORMAT_MESSAGES)
    (void)message;
#else
    std::fputs(message, stderr);
#endif
}

}  // namespace

bool WaveDictionary::open(const char* path) {
    close();
    if (path == nullptr || std::strlen(path) >= sizeof path_) return false;
    std::memcpy(path_, path, std::strlen(path) + 1);
    if (!acquireWaveDictionary(path, &share_)) {
        path_[0] = '\0';
        return false;
    }
    const LayoutCheck check = layout_.parse(share_.view, share_.bytes);
    if (check != LayoutCheck::kPassed) {
        reportFormatProblem(layoutCheckMessage(check));
        close();
        return false;
    }
    if (layout_.sampleCoding() != kCodingLinear16) {
        // Samples are decoded through the buffer in pieces of its size, so any size of at
        // least one sample serves; a size of 0 still gets room for one.
        const uint32_t bytes = layout_.workBufferBytes();
        if (bytes <= kMaxWorkBufferBytes) {
            workSamples_ = bytes / 2 > 0 ? bytes / 2 : 1;
            work_ = static_cast<int16_t*>(
                HeapAlloc(GetProcessHeap(), 0, size_t{workSamples_} * sizeof(int16_t)));
        }
        if (work_ == nullptr) {
            reportFormatProblem("wavedic decomp work alloc failed.\n");
            close();
            return false;
        }
    }
    for (int level = 1; level <= kPitchLevels; ++level) {
        levels_[level - 1] = layout_.pitchLevelValue(level) / 64.0;
    }
    deemphasis_ = layout_.deemphasisCoefficient();
    return true;
}

void WaveDictionary::close() {
    if (work_ != nullptr) HeapFree(GetProcessHeap(), 0, work_);
    work_ = nullptr;
    workSamples_ = 0;
    layout_ = WaveDictionaryLayout();
    releaseWaveDictionary(share_);
    share_ = WaveDictionaryShare();
    path_[0] = '\0';
    for (double& level : levels_) level = 0.0;
    deemphasis_ = 0;
}

double WaveDictionary::pitchLevelFrequency(int level) const {
    return level >= 1 && level <= kPitchLevels ? levels_[level - 1] : 0.0;
}

bool WaveDictionary::readSamples(uint32_t position, uint32_t count, int16_t* out) {
    if (!isOpen() || position > layout_.sampleCount() || count > layout_.sampleCount() - position) {
        return false;
    }
    const uint8_t* data = layout_.sampleData();
    const uint8_t coding = layout_.sampleCoding();
    if (coding == kCodingLinear16) {
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* p = data + 2 * (size_t{position} + i);
            out[i] = static_cast<int16_t>(p[0] | (p[1] << 8));
        }
        return true;
    }
    const bool swapped = coding == kCodingMuLawSwapped;
    for (uint32_t done = 0; done < count;) {
        const uint32_t piece = count - done < workSamples_ ? count - done : workSamples_;
        const uint8_t* bytes = data + position + done;
        for (uint32_t i = 0; i < piece; ++i) {
            work_[i] = muLawExpand(swapped ? swapNibbles(bytes[i]) : bytes[i]);
        }
        std::memcpy(out + done, work_, size_t{piece} * sizeof(int16_t));
        done += piece;
    }
    return true;
}

}  // namespace kvx::wave::wavedic
