/*
 * Turns a script line's expected phoneme classes into an espeak-ng phoneme string, synthesizes it
 * synchronously and builds a Recording whose phone boundaries come from espeak-ng's phoneme
 * events. open must succeed first: it starts espeak-ng in synchronous mode with phoneme events,
 * selects the Japanese voice, flattens the pitch range and installs collect as the synthesis
 * callback. During one render, the file-level pointer current names the Collected that collect
 * appends audio and events to. At all other times it is null, so stray callbacks ask espeak-ng to
 * stop. The speech is padded with silence, timed in 100 ns units at the native rate and then
 * resampled to the requested rate.
 */
#include "tools/kvxvoice/espeak_renderer.h"

#include <espeak-ng/speak_lib.h>

#include <cstring>
#include <vector>

#include "tools/kvxvoice/phoneme_classes.h"
#include "tools/kvxvoice/resampler.h"

namespace kvx::tools::voice {
namespace {

// espeak-ng's phoneme mnemonics (Kirshenbaum) for the classes; devoiced vowels are spoken
// voiced (espeak-ng does not devoice) and recorded as such.
constexpr const char* kMnemonics[kClassCount] = {
    nullptr, "a",   "i",   "u",     "e",   "o",   "i",   "u",     "N\\",   nullptr, "r",
    "r_j",   "w",   "j",   "n",     "n_j", "m",   "m_j", nullptr, nullptr, "z",     "d_z\\",
    "b",     "b_j", "d",   "d_j",   "g",   "g_j", "p\\", "C",     "k_j",   "t",     "p_j",
    "h",     "s",   "s\\", "t_s\\", "t_s", "k",   "p",   nullptr,
};
// Silence added before and after the speech. At a native rate of 22050 Hz this is 2205 zero
// samples on each side, which become the leading and trailing sil phones.
constexpr double kPadSeconds = 0.1;

struct Event {
    std::string name;
    size_t sample;
};

// espeak-ng's synchronous callback has no user pointer that survives every path: the one
// collection in progress lives here.
struct Collected {
    std::vector<short> audio;
    std::vector<Event> events;
};
Collected* current = nullptr;

int collect(short* wav, int count, espeak_EVENT* events) {
    // A non-zero return asks espeak-ng to abort the synthesis.
    if (!current) return 1;
    if (wav && count > 0) current->audio.insert(current->audio.end(), wav, wav + count);
    for (; events && events->type != espeakEVENT_LIST_TERMINATED; ++events) {
        if (events->type != espeakEVENT_PHONEME) continue;
        // id.string holds up to 8 characters with no terminator guaranteed; copying them into a
        // zeroed 9-byte buffer always leaves a terminating zero.
        char name[9] = {};
        std::memcpy(name, events->id.string, 8);
        current->events.push_back({name, static_cast<size_t>(events->sample)});
    }
    return 0;
}

bool fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

}  // namespace

EspeakRenderer::~EspeakRenderer() {
    if (open_) espeak_Terminate();
}

bool EspeakRenderer::open(uint32_t sampleRate, std::string* error) {
    sampleRate_ = sampleRate;
    nativeRate_ =
        espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_PHONEME_EVENTS);
    // nativeRate_ is espeak_Initialize's result: the output sample rate, or a value that is not
    // positive on error.
    if (nativeRate_ <= 0) return fail(error, "espeak-ng cannot start (Debian package espeak-ng)");
    // Set before the voice is chosen, so the destructor terminates espeak-ng even when the
    // Japanese voice is missing.
    open_ = true;
    if (espeak_SetVoiceByName("ja") != EE_OK) {
        return fail(error, "espeak-ng has no Japanese voice (Debian package espeak-ng-data)");
    }
    espeak_SetParameter(espeakRANGE, 0, 0);  // a flat pitch: clean periods to mark
    espeak_SetSynthCallback(collect);
    return true;
}

bool EspeakRenderer::render(const ScriptLine& line, Recording* recording, std::string* error) {
    if (!open_) return fail(error, "the renderer is not open");
    // The phonemes between the leading and trailing silences, in espeak-ng's notation; a
    // geminate is the doubled consonant that follows it.
    std::vector<int> classes;
    // Silence and sentence-end classes are left out because the pad and the sil phones stand for
    // them.
    for (int cls : line.expected) {
        if (cls != kSilence && cls != kSentenceEnd) classes.push_back(cls);
    }
    // "[[" and "]]" together with espeakPHONEMES make espeak-ng read the text as phoneme mnemonics
    // rather than spelling.
    std::string phonemes = "[[";
    for (size_t i = 0; i < classes.size(); ++i) {
        int cls = classes[i];
        // A geminate writes the mnemonic of the consonant that follows it, so that consonant
        // appears twice. The check on i + 1 also keeps it from reading past the end or doubling a
        // vowel.
        if (cls == kGeminate) {
            if (i + 1 >= classes.size() || !kMnemonics[classes[i + 1]] ||
                classes[i + 1] < kFirstConsonant) {
                return fail(error, "a geminate must come before a consonant");
            }
            cls = classes[i + 1];
        }
        if (!kMnemonics[cls])
            return fail(error, std::string("no espeak-ng phoneme for ") + className(cls));
        phonemes += kMnemonics[cls];
    }
    phonemes += "]]";

    Collected collected;
    current = &collected;
    const espeak_ERROR status =
        espeak_Synth(phonemes.c_str(), phonemes.size() + 1, 0, POS_CHARACTER, 0,
                     espeakCHARS_UTF8 | espeakPHONEMES, nullptr, nullptr);
    espeak_Synchronize();
    // Cleared before the status check, so a later stray callback cannot write into this function's
    // finished local.
    current = nullptr;
    if (status != EE_OK || collected.audio.empty()) return fail(error, "espeak-ng failed");

    // Palatalisation comes as its own event: it belongs to the consonant before it. Pauses
    // end the speech.
    std::vector<Event> spoken;
    size_t speechEnd = collected.audio.size();
    for (const Event& e : collected.events) {
        // A "_j" event after a phoneme is merged into that phoneme. Names starting with '_' seen
        // before any phoneme are leading pauses and are ignored; the first one after a phoneme
        // marks where speech ends and stops the scan.
        if (e.name == "_j" && !spoken.empty()) {
            spoken.back().name += "_j";
        } else if (!e.name.empty() && e.name[0] == '_') {
            if (!spoken.empty()) {
                speechEnd = e.sample;
                break;
            }
        } else {
            spoken.push_back(e);
        }
    }
    // Events and classes are paired by position, so their counts must agree exactly.
    if (spoken.size() != classes.size()) {
        return fail(error, "espeak-ng spoke " + std::to_string(spoken.size()) +
                               " phonemes where the script has " + std::to_string(classes.size()));
    }
    const double native = nativeRate_;
    const size_t pad = static_cast<size_t>(kPadSeconds * native);
    std::vector<double> samples(pad, 0.0);
    samples.insert(
        samples.end(), collected.audio.begin(),
        collected.audio.begin() + static_cast<long>(std::min(speechEnd, collected.audio.size())));
    samples.insert(samples.end(), pad, 0.0);
    auto time = [&](size_t sample) {  // 100 ns units
        // A sample index counts from the start of espeak-ng's audio, so the pad is added back.
        // With 2205 pad samples at 22050 Hz, sample 0 maps to 2205 × 10^7 / 22050 = 1,000,000
        // units, that is 0.1 s.
        return static_cast<int64_t>(static_cast<double>(sample + pad) * 1e7 / native);
    };
    recording->id = line.id;
    recording->text = line.text;
    recording->phones.clear();
    recording->phones.push_back({"sil", kSilence, 0, time(spoken[0].sample)});
    for (size_t i = 0; i < spoken.size(); ++i) {
        // Devoiced vowels were spoken voiced.
        int cls = classes[i];
        if (cls == kDevoicedI) cls = 2;
        if (cls == kDevoicedU) cls = 3;
        // Each phone ends where the next event starts, and the last one ends at speechEnd.
        const size_t end = i + 1 < spoken.size() ? spoken[i + 1].sample : speechEnd;
        if (end <= spoken[i].sample) {
            return fail(error, "espeak-ng's phoneme " + spoken[i].name + " has no length");
        }
        recording->phones.push_back(
            {phonemeNameOfClass(cls), cls, time(spoken[i].sample), time(end)});
    }
    recording->phones.push_back({"sil", kSilence, time(speechEnd), time(speechEnd + pad)});
    recording->sampleRate = sampleRate_;
    // Phone times are in time units rather than samples, so they stay valid after resampling to
    // sampleRate_.
    recording->samples = resample(samples, static_cast<uint32_t>(nativeRate_), sampleRate_);
    recording->f0 = F0Track{};  // not known: the builder measures it
    return true;
}

}  // namespace kvx::tools::voice
