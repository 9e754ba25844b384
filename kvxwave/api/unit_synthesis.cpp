#include "kvxwave/api/unit_synthesis.h"

#include "kvxwave/prosody/pitch_tables.h"

namespace kvx::wave::api {

UnitResult UnitSynthesizer::synthesize(const UnitSynthesisInput& input, UnitTiming* timing,
                                       std::vector<int16_t>* samples) {
    *timing = UnitTiming();
    samples->clear();
    const VoiceSnapshot& voice = *input.voice;
    wavedic::WaveDictionary& dictionary = *input.dictionary;
    const uint8_t variant = dictionary.voiceVariant();
    const uint32_t rate = dictionary.sampleRate();

    prosody::parseElements(input.unit->symbols, input.firstSymbol, &elements_);
    prosody::revoice(&elements_.elements);
    const double speed = prosody::variantSpeed(voice.speed, variant);
    prosody::buildTimingList(elements_.elements, speed, &timingList_);

    // Time before each symbol, and the labelled lengths, for the boundary information.
    const size_t symbols = input.unit->symbols.size();
    timing->msBeforeSymbol.assign(symbols + 1, 0);
    std::vector<uint32_t> atSymbol(symbols + 1, 0);
    uint32_t total = 0;
    for (size_t i = 0; i < timingList_.entries.size(); ++i) {
        const prosody::TimingEntry& e = timingList_.entries[i];
        const uint32_t ms = prosody::isPhraseRecord(e.code) ? 0 : e.value;
        const size_t source = elements_.sourceSymbol[timingList_.element[i]];
        if (source < atSymbol.size()) atSymbol[source] += ms;
        total += ms;
        timing->labels.push_back(prosody::elementLabel(e.code));
        timing->labelMs.push_back(ms);
    }
    uint32_t running = 0;
    for (size_t s = 0; s <= symbols; ++s) {
        timing->msBeforeSymbol[s] = running;
        running += atSymbol[s];
    }
    timing->totalMs = total;

    prosody::PitchSettings settings;
    settings.speed = speed;
    settings.plainSpeed = voice.speed;
    settings.intonation = voice.intonation;
    settings.registerSwitch = voice.registerSwitch;
    settings.voiceVariant = variant;
    settings.baseFrequency = voice.baseFrequency;
    settings.previousEndedSentence = input.previousEndedSentence;
    if (input.sentence != nullptr) settings.unitPauses = input.sentence->pauses;
    settings.lastUnit = input.nextSentence == nullptr;
    settings.nextUnitPauses = input.nextSentence != nullptr ? input.nextSentence->pauses : 0;
    prosody::buildPitchTrack(timingList_, settings, &pitch_);
    frequency_.resize(pitch_.index.size());
    for (size_t f = 0; f < pitch_.index.size(); ++f) {
        frequency_[f] =
            static_cast<uint16_t>(prosody::pitch::indexFrequency(pitch_.index[f], rate));
    }

    switch (selector_.select(timingList_, frequency_, rate, dictionary.layout(), &stream_)) {
        case signal::SelectionResult::kOk:
            break;
        case signal::SelectionResult::kNoPath:
            return UnitResult::kEndsHere;
        case signal::SelectionResult::kBadUnit:
            return UnitResult::kBadVoice;
    }
    signal::AssemblySettings assembly;
    assembly.volume = voice.volume;
    assembly.tone = voice.tone != 0;
    assembly.waveMakeRatio = voice.waveMakeRatio;
    if (!assembler_.assemble(stream_, assembly, &dictionary, samples)) return UnitResult::kBadVoice;
    return UnitResult::kSpoken;
}

}  // namespace kvx::wave::api
