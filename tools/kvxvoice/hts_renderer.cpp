/*
 * Drives Open JTalk and the HTS engine to produce recordings with known timing and F0. open checks
 * for the open_jtalk program and its dictionary, loads the voice into the engine owned through
 * engine_ and creates the work directory; render needs that first. labels runs open_jtalk on a
 * sentence file in the work directory and keeps the label column of its trace. render passes those
 * labels to the HTS engine, optionally pins every state's log F0 to options_.steadyHz, and derives
 * phone boundaries from per-state durations and an F0 track from the generated log-F0 values. The
 * engine is refreshed after each render so the next sentence starts clean, and naturalMeanF0 uses
 * render to measure the voice's pitch.
 */
#include "tools/kvxvoice/hts_renderer.h"

#include <HTS_engine.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

#include "tools/kvxvoice/phoneme_classes.h"
#include "tools/kvxvoice/resampler.h"

namespace kvx::tools::voice {
namespace {

// Stream index used for the global-variance weight, for the state means and for the generated
// parameters read back as log F0.
constexpr size_t kLf0Stream = 1;

bool fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

}  // namespace

std::string centralPhoneme(const std::string& label) {
    const size_t minus = label.find('-');
    // Take "a^k-o+N=...": '-' is at 3 and '+' at 5, giving substr(4, 1) = "o". The '+' is searched
    // from the '-', so an earlier '+' is not taken, and a label missing either mark yields an
    // empty name.
    const size_t plus = label.find('+', minus == std::string::npos ? 0 : minus);
    if (minus == std::string::npos || plus == std::string::npos) return {};
    return label.substr(minus + 1, plus - minus - 1);
}

struct HtsRenderer::Engine {
    HTS_Engine hts;
    bool loaded = false;
    // Ties the engine's resources to the renderer's lifetime; loaded stays false until open has
    // loaded a voice.
    Engine() { HTS_Engine_initialize(&hts); }
    ~Engine() { HTS_Engine_clear(&hts); }
};

std::string shellQuote(const std::string& text) {
    // Everything is wrapped in single quotes, inside which the shell expands nothing. An embedded
    // quote closes the quoting, adds an escaped quote and reopens it, so it's becomes 'it'\''s'.
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

bool findProgram(const std::string& name) {
    // A name containing '/' is only checked for existence. Otherwise each non-empty PATH entry is
    // tried in order, and the first one holding the name answers true.
    if (name.find('/') != std::string::npos) return std::filesystem::exists(name);
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::stringstream dirs(path);
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (!dir.empty() && std::filesystem::exists(dir + "/" + name)) return true;
    }
    return false;
}

HtsRenderer::HtsRenderer() : engine_(new Engine) {}
HtsRenderer::~HtsRenderer() = default;

bool HtsRenderer::open(const HtsOptions& options, std::string* error) {
    options_ = options;
    if (!findProgram(options.openJtalk)) {
        return fail(error, "the renderer '" + options.openJtalk +
                               "' is not installed (Debian package open-jtalk; "
                               "scripts/install-deps.sh installs it)");
    }
    if (!std::filesystem::exists(options.dictionary + "/sys.dic")) {
        return fail(error, "Open JTalk's dictionary is missing at " + options.dictionary +
                               " (Debian package open-jtalk-mecab-naist-jdic)");
    }
    // HTS_Engine_load takes non-const char pointers, so the path is copied into a writable,
    // zero-terminated buffer.
    std::vector<char> voicePath(options.htsVoice.begin(), options.htsVoice.end());
    voicePath.push_back('\0');
    char* voices[1] = {voicePath.data()};
    if (!HTS_Engine_load(&engine_->hts, voices, 1)) {
        return fail(error, "cannot load the HTS voice " + options.htsVoice);
    }
    engine_->loaded = true;
    std::filesystem::create_directories(options.workDirectory);
    return true;
}

bool HtsRenderer::labels(const std::string& text, std::string* labelsOut, std::string* error) {
    const std::string in = options_.workDirectory + "/sentence.txt";
    const std::string trace = options_.workDirectory + "/trace.txt";
    const std::string wav = options_.workDirectory + "/open_jtalk.wav";
    if (!writeFileAtomically(in, text.data(), text.size(), error)) return false;
    // Removing the old trace means a run that writes none fails at readFile instead of reading the
    // previous sentence's labels.
    std::filesystem::remove(trace);
    const std::string command =
        shellQuote(options_.openJtalk) + " -x " + shellQuote(options_.dictionary) + " -m " +
        shellQuote(options_.htsVoice) + " -ow " + shellQuote(wav) + " -ot " + shellQuote(trace) +
        " " + shellQuote(in) + " >/dev/null 2>&1";
    // Every part is quoted because the command runs through the shell. open_jtalk's own output is
    // discarded, and only a non-zero status counts as failure.
    if (std::system(command.c_str()) != 0) return fail(error, "open_jtalk failed");
    std::string all;
    if (!readFile(trace, &all)) return fail(error, "open_jtalk wrote no trace");
    const size_t at = all.find("[Output label]");
    if (at == std::string::npos) return fail(error, "open_jtalk's trace has no labels");
    std::istringstream lines(all.substr(at));
    std::string line;
    // Skips the "[Output label]" header line itself; the labels follow until the first empty line
    // or the end of the trace.
    std::getline(lines, line);
    labelsOut->clear();
    while (std::getline(lines, line) && !line.empty()) {
        std::istringstream fields(line);
        std::string start, end, label;
        // Each label line is "start end label"; only the third field is kept, one label per line.
        if (!(fields >> start >> end >> label)) return fail(error, "unreadable label line");
        *labelsOut += label + "\n";
    }
    if (labelsOut->empty()) return fail(error, "open_jtalk made no labels");
    return true;
}

bool HtsRenderer::render(const std::string& id, const std::string& text, Recording* recording,
                         std::string* error) {
    if (!engine_->loaded) return fail(error, "the renderer is not open");
    std::string labelText;
    if (!labels(text, &labelText, error)) return false;
    std::vector<std::string> labelLines;
    std::istringstream lines(labelText);
    for (std::string line; std::getline(lines, line);) labelLines.push_back(line);
    std::vector<char*> pointers;
    // These pointers point into labelLines' strings, which stay alive and unchanged while the
    // engine reads them.
    for (std::string& l : labelLines) pointers.push_back(&l[0]);

    HTS_Engine* hts = &engine_->hts;
    if (!HTS_Engine_generate_state_sequence_from_strings(hts, pointers.data(), pointers.size())) {
        HTS_Engine_refresh(hts);
        return fail(error, "the HTS engine cannot read the labels");
    }
    const size_t states = HTS_Engine_get_total_state(hts);
    // Global variance would add movement to a steady contour.
    HTS_Engine_set_gv_weight(hts, kLf0Stream, options_.steadyHz > 0 ? 0.0 : 1.0);
    if (options_.steadyHz > 0) {
        const double lf0 = std::log(options_.steadyHz);
        for (size_t s = 0; s < states; ++s) HTS_Engine_set_state_mean(hts, kLf0Stream, s, 0, lf0);
    }
    if (!HTS_Engine_generate_parameter_sequence(hts) || !HTS_Engine_generate_sample_sequence(hts)) {
        HTS_Engine_refresh(hts);
        return fail(error, "the HTS engine failed to speak");
    }
    const size_t rate = HTS_Engine_get_sampling_frequency(hts);
    const size_t period = HTS_Engine_get_fperiod(hts);
    const size_t perPhoneme = HTS_Engine_get_nstate(hts);
    std::vector<double> speech(HTS_Engine_get_nsamples(hts));
    for (size_t i = 0; i < speech.size(); ++i) speech[i] = HTS_Engine_get_generated_speech(hts, i);

    recording->id = id;
    recording->text = text;
    recording->phones.clear();
    int64_t frame = 0;
    // Each label owns perPhoneme consecutive states, and summing their durations gives the phone's
    // length in frames. The loop stops at whichever runs out first, states or labels.
    for (size_t p = 0; p * perPhoneme < states && p < labelLines.size(); ++p) {
        int64_t frames = 0;
        for (size_t s = 0; s < perPhoneme; ++s) {
            frames += static_cast<int64_t>(HTS_Engine_get_state_duration(hts, p * perPhoneme + s));
        }
        Phone phone;
        phone.name = centralPhoneme(labelLines[p]);
        phone.cls = classOfPhoneme(phone.name);
        // Frames become 100 ns units: with a period of 240 samples at 48000 Hz, one frame is 240 ×
        // 10^7 / 48000 = 50,000 units, or 5 ms. Boundaries come from a running frame count, so
        // each phone starts where the last one ended.
        phone.start = frame * static_cast<int64_t>(period) * 10000000 / static_cast<int64_t>(rate);
        frame += frames;
        phone.end = frame * static_cast<int64_t>(period) * 10000000 / static_cast<int64_t>(rate);
        if (phone.cls < 0) {
            // Every return after generation first refreshes the engine, so it is ready for the
            // next sentence.
            HTS_Engine_refresh(hts);
            return fail(error, "unknown phoneme '" + phone.name + "' in the labels");
        }
        recording->phones.push_back(phone);
    }
    recording->f0 = F0Track{};
    recording->f0.periodMs = 1000.0 * static_cast<double>(period) / static_cast<double>(rate);
    const size_t frames = HTS_Engine_get_total_frame(hts);
    for (size_t t = 0; t < frames; ++t) {
        const double lf0 = HTS_Engine_get_generated_parameter(hts, kLf0Stream, t, 0);
        // Log-F0 values at or below -1e9 become 0 Hz, which naturalMeanF0 skips as unvoiced.
        recording->f0.hz.push_back(lf0 > -1e9 ? std::exp(lf0) : 0.0);
    }
    HTS_Engine_refresh(hts);
    recording->sampleRate = options_.sampleRate;
    recording->samples = resample(speech, static_cast<uint32_t>(rate), options_.sampleRate);
    return true;
}

bool naturalMeanF0(HtsRenderer* renderer, double* hz, std::string* error) {
    static const char* const kSentences[] = {
        "今日はいい天気ですね。",
        "駅まで歩いて十分ほどかかります。",
        "新しい本を図書館で借りました。",
        "明日の会議は午後三時から始まります。",
    };
    double sum = 0;
    size_t count = 0;
    // Renders with the renderer's current steadyHz, so the result reflects the voice's own
    // intonation only while that is 0, as it is when renderWith calls this. Any failed render
    // aborts the measurement.
    for (const char* s : kSentences) {
        Recording r;
        if (!renderer->render("probe", s, &r, error)) return false;
        // The mean is taken over the logs of the voiced frames of all four sentences: frames of
        // 100 Hz and 400 Hz give exp((ln 100 + ln 400) / 2) = 200 Hz.
        for (double v : r.f0.hz) {
            if (v > 0) {
                sum += std::log(v);
                ++count;
            }
        }
    }
    if (count == 0) return fail(error, "the voice has no voiced frames");
    *hz = std::exp(sum / static_cast<double>(count));
    return true;
}

}  // namespace kvx::tools::voice
