#include "kvxwave/api/synth_handle.h"

#include <cmath>
#include <cstring>
#include <string>

#include "kvxphon/kvxphon.h"
#include "kvxwave/api/phoneme_durations.h"
#include "kvxwave/prosody/symbol_code.h"
#include "kvxwave/signal/echo.h"
#include "kvxwave/signal/fixed_sound.h"
#include "kvxwave/wavedic/wave_dictionary_format.h"

namespace kvx::wave::api {
namespace {

signal::OutputFormat toInternalFormat(int32_t property) {
    return static_cast<signal::OutputFormat>(property + 1);
}

}  // namespace

int32_t SynthHandle::open(const char* path) {
    if (!dictionary_.open(path)) return SYTERR_INVALWDICNAME;
    const uint8_t flag = dictionary_.voiceFlag();
    if (flag != 1 && flag != 2) {
        dictionary_.close();
        return SYTERR_INVALWDICNAME;
    }
    VoiceInfo info;
    info.voiceFlag = flag;
    info.voiceVariant = dictionary_.voiceVariant();
    info.sampleRate = dictionary_.sampleRate();
    for (int level = 1; level <= 5; ++level) {
        info.levelFrequency[level - 1] = dictionary_.pitchLevelFrequency(level);
    }
    params_ = std::make_unique<VoiceParams>(info);
    return 0;
}

int32_t SynthHandle::getInteger(int32_t id, int32_t* value) const {
    if (id == SYT2PROP_OUTPUTFORMAT) {
        *value = outputFormat_.load();
        return 0;
    }
    return params_->getInteger(id, value);
}

int32_t SynthHandle::setInteger(int32_t id, int32_t value) {
    if (id == SYT2PROP_OUTPUTFORMAT) {
        if (prepared_.load()) return SYTERR_SEQUENCE;
        if (value < SYT2FORMAT_PCM16 || value > SYT2FORMAT_IMAADPCM) return SYT2RET_INVALPARAM;
        outputFormat_.store(value);
        return 0;
    }
    return params_->setInteger(id, value);
}

int32_t SynthHandle::prepare(const char* text, uint32_t length, int32_t markMode,
                             const Lng2DivText* marks) {
    if (prepared_.load()) return SYTERR_SEQUENCE;
    const size_t bytes = length != 0 ? length : std::strlen(text);
    if (bytes == 0 || (markMode != 0 && markMode != 1)) return SYT2RET_INVALPARAM;

    std::deque<MarkNode> copied;
    if (markMode == 1) {
        for (const Lng2DivText* node = marks; node != nullptr; node = node->next) {
            if (node->text == nullptr || node->kind > 3) return SYTERR_NOMEM;
            if (node->text[0] == '\0') continue;
            copied.push_back(MarkNode{node->text, node->kind});
        }
    }
    utterance_.assign(text, text + bytes);
    utterance_.push_back(0);
    if (markMode == 1 && marks != nullptr) {
        marks_.swap(copied);
        bound_.clear();
    }
    sentences_ = prosody::scanSentences(utterance_.data(), bytes);
    sentenceIndex_ = 0;
    previousEndedSentence_ = true;
    cursor_ = 0;
    remaining_ = bytes;
    moreInput_ = true;
    markMode_ = markMode;
    utteranceFormat_ = outputFormat_.load();
    queue_.clear();
    prepared_.store(true);
    return 0;
}

void SynthHandle::stop() {
    std::vector<uint8_t>().swap(utterance_);
    cursor_ = 0;
    remaining_ = 0;
    moreInput_ = false;
    queue_.clear();
    marks_.clear();
    bound_.clear();  // what was gathered and never handed out goes too
    sentences_.clear();
    sentenceIndex_ = 0;
    previousEndedSentence_ = true;
    prepared_.store(false);
}

int32_t SynthHandle::generate(uint8_t* buffer, uint32_t size, uint32_t* written, BoundInfo* bound) {
    if (!prepared_.load()) return SYTERR_SEQUENCE;
    if (buffer == nullptr && size != 0) return SYT2RET_INVALPARAM;
    if (bound != nullptr) *bound = BoundInfo();
    // Whatever an earlier call gathered but could not hand out is released, not leaked.
    bound_.clear();

    size_t copied = queue_.take(buffer, size);
    if (queue_.empty()) {
        while (copied < size && moreInput_) {
            const int32_t status = synthesizeNextUnit(static_cast<uint32_t>(copied));
            if (status != 0) return status;
            copied += queue_.take(buffer + copied, size - copied);
        }
    }
    const int32_t result = (!queue_.empty() || moreInput_) ? SYTRET_CONTINUE : SYTERR_NOERR;
    if (bound_.ready()) {
        if (bound != nullptr) {
            if (!bound_.handOut(bound)) return SYTERR_NOMEM;
        } else {
            bound_.clear();
        }
    }
    if (written != nullptr) *written = static_cast<uint32_t>(copied);
    return result;
}

int32_t SynthHandle::synthesizeNextUnit(uint32_t base) {
    queue_.clear();
    prosody::ReadingUnit unit;
    if (remaining_ == 0 || !prosody::readUnit(utterance_.data() + cursor_, remaining_,
                                              prosody::CutMode::kSynthesis, &unit)) {
        endUtterance();
        return 0;
    }
    const uint8_t* unitText = utterance_.data() + cursor_;
    cursor_ += unit.bytes;
    remaining_ -= unit.bytes;
    if (unit.symbols.empty()) return 0;  // nothing but bytes that start no character

    const uint32_t rate = dictionary_.sampleRate();
    signal::FlushOptions flush;
    flush.format = toInternalFormat(utteranceFormat_);
    flush.sampleRate = rate;
    std::vector<int16_t> samples;
    encoder_.startUnit();

    if (unit.fixedSound >= 0) {
        if (unit.fixedSound >= signal::kFixedSoundCount) {
            endUtterance();  // a number beyond the table ends the utterance here
            return 0;
        }
        const VoiceSnapshot voice = params_->snapshot();
        if (markMode_ == 1) gatherBoundary(unit, unitText, base, voice.speedRatio, UnitTiming());
        signal::makeFixedSound(unit.fixedSound, voice.volume, rate, &samples);
        flush.speedRatio = voice.speedRatio;  // no de-emphasis, tone filter or echo
        encoder_.flush(&samples, flush, &queue_.bytes());
        return 0;
    }

    std::vector<prosody::UnitCommand> commands;
    const size_t first = prosody::readUnitCommands(unit.symbols, &commands);
    for (const prosody::UnitCommand& command : commands) {
        params_->applyCommand(command.letter, command.value);
    }
    const VoiceSnapshot voice = params_->snapshot();
    UnitSynthesisInput input;
    input.unit = &unit;
    input.firstSymbol = first;
    input.voice = &voice;
    input.sentence = sentenceIndex_ < sentences_.size() ? &sentences_[sentenceIndex_] : nullptr;
    input.nextSentence =
        sentenceIndex_ + 1 < sentences_.size() ? &sentences_[sentenceIndex_ + 1] : nullptr;
    input.previousEndedSentence = previousEndedSentence_;
    input.dictionary = &dictionary_;
    UnitTiming timing;
    const UnitResult result = synthesizer_.synthesize(input, &timing, &samples);
    if (input.sentence != nullptr) previousEndedSentence_ = input.sentence->sentenceEnd;
    // The pre-scan does not cut at fixed sounds, so a unit cut before one shares its entry.
    if (!unit.cutByFixedSound && sentenceIndex_ + 1 < sentences_.size()) ++sentenceIndex_;
    if (result == UnitResult::kBadVoice) return SYTERR_NOMEM;
    if (result == UnitResult::kEndsHere) {
        endUtterance();
        return 0;
    }
    if (markMode_ == 1) gatherBoundary(unit, unitText, base, voice.speedRatio, timing);
    if (!samples.empty()) {
        flush.deemphasis = dictionary_.sampleCoding() == wavedic::kCodingMuLawSwapped;
        flush.deemphasisCoefficient = dictionary_.deemphasisCoefficient();
        flush.tone = voice.tone != 0;
        flush.speedRatio = voice.speedRatio;
        encoder_.flush(&samples, flush, &queue_.bytes());
        if (flush.format == signal::OutputFormat::kPcm16 && voice.echoRatio != 0.0) {
            signal::applyEcho(&queue_.bytes(), voice.echoRatio, rate);
        }
    }
    return 0;
}

void SynthHandle::gatherBoundary(const prosody::ReadingUnit& unit, const uint8_t* unitText,
                                 uint32_t base, double speedRatio, const UnitTiming& timing) {
    const std::string source(reinterpret_cast<const char*>(unitText), unit.bytes);
    char* jeita = nullptr;
    if (PhonemeConvVX2JEITA(source.c_str(), &jeita) != KVXPHON_OK || jeita == nullptr) {
        bound_.setReady(false);
        return;
    }
    // Each mora's length from the duration model, on the character that begins it.
    std::vector<uint32_t> durations;
    if (!phonemeDurations(jeita, timing.labels, timing.labelMs, &durations)) {
        PhonemeConvFree(jeita);
        bound_.setReady(false);
        return;
    }
    bound_.addPhonemes(jeita, durations);
    PhonemeConvFree(jeita);

    const uint32_t rate = dictionary_.sampleRate();
    const uint32_t halfBytes = signal::halfBytesPerSample(toInternalFormat(utteranceFormat_));
    // The byte offset of a point R ms into the unit: the last sample before it. A point at the
    // unit's very start is the unit's first byte.
    auto offsetAt = [&](uint32_t ms) -> uint32_t {
        const double samples =
            std::trunc(speedRatio * static_cast<double>(ms) * rate / 1000.0 - 1.0);
        const uint64_t index = samples > 0.0 ? static_cast<uint64_t>(samples) : 0;
        return static_cast<uint32_t>(base + index * halfBytes / 2);
    };
    size_t entries = 0;
    const std::vector<uint16_t>& s = unit.symbols;
    for (size_t i = 0; i + 1 < s.size() && entries < unit.bytes; ++i) {
        if (s[i] != prosody::sym::kDollar) continue;
        const uint32_t ms = i < timing.msBeforeSymbol.size() ? timing.msBeforeSymbol[i] : 0;
        if (s[i + 1] == prosody::sym::letter('W')) {
            const MarkNode* node = marks_.empty() ? nullptr : &marks_.front();
            bound_.addWordMark(offsetAt(ms), node);
            if (node != nullptr) marks_.pop_front();
        } else if (s[i + 1] == prosody::sym::letter('S')) {
            bound_.addSentenceMark(offsetAt(ms));
        } else {
            continue;
        }
        ++entries;
        ++i;
    }
    bound_.setReady(true);
}

}  // namespace kvx::wave::api
