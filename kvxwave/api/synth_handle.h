// One waveform library handle: the open wave dictionary, the voice parameters, the prepared
// utterance and the generate protocol that hands its audio out unit by unit.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "kvxwave/api/bound_info.h"
#include "kvxwave/api/unit_synthesis.h"
#include "kvxwave/api/voice_params.h"
#include "kvxwave/kvxwave.h"
#include "kvxwave/prosody/reading_unit.h"
#include "kvxwave/signal/output_encoder.h"
#include "kvxwave/signal/output_queue.h"
#include "kvxwave/wavedic/wave_dictionary.h"

namespace kvx::wave::api {

class SynthHandle {
  public:
    SynthHandle() = default;
    virtual ~SynthHandle() = default;
    SynthHandle(const SynthHandle&) = delete;
    SynthHandle& operator=(const SynthHandle&) = delete;

    // Opens the dictionary and sets the voice up: 0, or SYTERR_INVALWDICNAME when the file
    // cannot be opened, fails its checks or names no usable voice.
    int32_t open(const char* path);

    int32_t prepare(const char* text, uint32_t length, int32_t markMode, const Lng2DivText* marks);
    int32_t generate(uint8_t* buffer, uint32_t size, uint32_t* written, BoundInfo* bound);
    void stop();

    int32_t getInteger(int32_t id, int32_t* value) const;
    int32_t setInteger(int32_t id, int32_t value);
    int32_t getReal(int32_t id, double* value) const { return params_->getReal(id, value); }
    int32_t setReal(int32_t id, double value) { return params_->setReal(id, value); }

    VoiceParams& params() { return *params_; }

  private:
    // Cuts and synthesises the next unit into the queue; base is where its audio will begin in
    // the current call's buffer. SYTERR_NOMEM on allocation failure, else 0.
    int32_t synthesizeNextUnit(uint32_t base);
    // Appends the unit's boundary information (mark mode).
    void gatherBoundary(const prosody::ReadingUnit& unit, const uint8_t* unitText, uint32_t base,
                        double speedRatio, const UnitTiming& timing);
    void endUtterance() { moreInput_ = false; }

    wavedic::WaveDictionary dictionary_;
    std::unique_ptr<VoiceParams> params_;
    signal::OutputQueue queue_;
    signal::OutputEncoder encoder_;
    std::atomic<int32_t> outputFormat_{SYT2FORMAT_PCM16};
    std::atomic<bool> prepared_{false};
    int32_t utteranceFormat_ = SYT2FORMAT_PCM16;  // the format, fixed at prepare

    std::vector<uint8_t> utterance_;  // NUL-terminated copy
    size_t cursor_ = 0;
    size_t remaining_ = 0;
    bool moreInput_ = false;
    int32_t markMode_ = 0;
    std::deque<MarkNode> marks_;
    BoundAccumulator bound_;
    std::vector<prosody::SentenceEntry> sentences_;
    size_t sentenceIndex_ = 0;
    bool previousEndedSentence_ = true;
    UnitSynthesizer synthesizer_;
};

}  // namespace kvx::wave::api
