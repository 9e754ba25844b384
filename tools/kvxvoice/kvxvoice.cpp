// kvxvoice: builds a wave dictionary from recordings with their phoneme segmentation.
//
//   kvxvoice script OUT.txt [--passes N] [--lines N]
//   kvxvoice render --script S --out DIR [--source hts|espeak] [--htsvoice V] [--dic D]
//                   [--steady-hz HZ]
//   kvxvoice build --recordings DIR --out VOICE.wdc [--report FILE] [--level3-hz HZ]
//   kvxvoice all --out VOICE.wdc --work DIR [--source hts|espeak] [--htsvoice V] [--passes N]
//                [--lines N] [--report F]
//
// "all" writes the script, renders it with Open JTalk and the HTS voice at a steady F0 (the
// voice's own mean; or with espeak-ng's Japanese voice, --source espeak) and builds the
// dictionary. See tools/kvxvoice/README.md.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#if KVX_HAVE_ESPEAK
#include "tools/kvxvoice/espeak_renderer.h"
#endif
#if KVX_HAVE_HTS
#include "tools/kvxvoice/hts_renderer.h"
#endif
#include "tools/kvxvoice/phoneme_classes.h"
#include "tools/kvxvoice/recording.h"
#include "tools/kvxvoice/recording_script.h"
#include "tools/kvxvoice/resampler.h"
#include "tools/kvxvoice/voice_builder.h"
#include "tools/wavedic/wavedic_writer.h"

namespace {

using namespace kvx::tools::voice;

// The default script size for script and all. render also uses these values to rebuild the script
// that espeak-ng lines must come from.
constexpr size_t kDefaultLines = 400;
constexpr size_t kDefaultPasses = 2;
// Phrases tried for pairs the renderer did not speak (each costs one text analysis).
constexpr size_t kSupplementAttempts = 90;

// Exit status 2 marks misuse, while 1, from error, marks a failed step.
int usage() {
    std::fputs(
        "usage: kvxvoice script OUT.txt [--passes N] [--lines N]\n"
        "       kvxvoice render --script S --out DIR [--source hts|espeak] [--htsvoice V] "
        "[--dic D] [--steady-hz HZ]\n"
        "       kvxvoice build --recordings DIR --out VOICE.wdc [--report FILE] "
        "[--level3-hz HZ] [--flag 1|2]\n"
        "       kvxvoice all --out VOICE.wdc --work DIR [--source hts|espeak] [--htsvoice V] "
        "[--dic D] [--passes N] "
        "[--lines N] [--report FILE]\n",
        stderr);
    return 2;
}

int error(const std::string& message) {
    std::fprintf(stderr, "kvxvoice: %s\n", message.c_str());
    return 1;
}

struct Args {
    std::map<std::string, std::string> values;
    std::string positional;
    bool parse(int argc, char** argv, int from) {
        for (int i = from; i < argc; ++i) {
            const std::string a = argv[i];
            if (a.rfind("--", 0) == 0) {
                if (i + 1 >= argc) return false;
                values[a.substr(2)] = argv[++i];
            } else if (positional.empty()) {
                positional = a;
            } else {
                return false;
            }
        }
        return true;
    }
    std::string get(const std::string& key, const std::string& fallback = {}) const {
        auto it = values.find(key);
        return it == values.end() ? fallback : it->second;
    }
    bool number(const std::string& key, double* value) const {
        auto it = values.find(key);
        // An absent key leaves *value at its default and succeeds. A present one must be a whole,
        // finite number above 0, so "--steady-hz 0" is refused and the 0 that asks for measuring
        // the voice comes only from leaving the option out.
        if (it == values.end()) return true;
        char* end = nullptr;
        const double v = std::strtod(it->second.c_str(), &end);
        if (*end != '\0' || !std::isfinite(v) || v <= 0) return false;
        *value = v;
        return true;
    }
};

// Reproducible builds: the creation date comes from SOURCE_DATE_EPOCH when it is set.
std::string creationDate() {
    std::time_t when = 0;
    // Without SOURCE_DATE_EPOCH the time stays 0, the start of the Unix epoch, so the date never
    // depends on the clock; atoll also turns an unreadable value into 0.
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) when = std::atoll(epoch);
    std::tm parts{};
    const std::tm* utc = std::gmtime(&when);
    if (utc) parts = *utc;
    char text[32];
    std::strftime(text, sizeof text, "%a %b %e %H:%M:%S %Y\n", &parts);
    return text;
}

bool writeText(const std::string& path, const std::string& text, std::string* why) {
    return writeFileAtomically(path, text.data(), text.size(), why);
}

void progress(const char* what, size_t done, size_t total) {
    // "\r" rewrites the same terminal line at each step, and the newline once done equals total
    // leaves the final count in place.
    std::fprintf(stderr, "\r%s %zu/%zu", what, done, total);
    if (done == total) std::fputc('\n', stderr);
    std::fflush(stderr);
}

int script(const Args& args) {
    double lines = kDefaultLines, passes = kDefaultPasses;
    if (args.positional.empty() || !args.number("lines", &lines) ||
        !args.number("passes", &passes)) {
        return usage();
    }
    // Fractional counts are truncated, so --passes 2.7 gives 2 passes.
    const auto script =
        makeRecordingScript(static_cast<size_t>(passes), static_cast<size_t>(lines));
    std::string why;
    if (!writeText(args.positional, formatScript(script), &why)) return error(why);
    std::printf("%zu lines\n", script.size());
    return 0;
}

// The classes a recording's phonemes stand for; the last silence after 。 is the sentence end.
std::vector<int> spokenClasses(const std::vector<Phone>& phones, const std::string& text) {
    std::vector<int> classes;
    for (const Phone& phone : phones) classes.push_back(phone.cls);
    const std::string end = "。";
    std::string trimmed = text;
    while (!trimmed.empty() && (trimmed.back() == '\n' || trimmed.back() == '\r'))
        trimmed.pop_back();
    // The suffix is compared in bytes against the UTF-8 "。" after trailing CR and LF are removed,
    // so "…。\r\n" still ends a sentence. Only the last phone changes, and only when it is a
    // silence.
    if (!classes.empty() && classes.back() == kSilence && trimmed.size() >= end.size() &&
        trimmed.compare(trimmed.size() - end.size(), end.size(), end) == 0) {
        classes.back() = kSentenceEnd;
    }
    return classes;
}

using RenderLine = std::function<bool(const ScriptLine&, Recording*, std::string*)>;

int renderScript(const std::vector<ScriptLine>& lines, const RenderLine& renderLine,
                 const std::string& out) {
    // One line's files share the base name out/ID: ID.wav, ID.lab, ID.txt, and ID.f0 only when the
    // recording carries an F0 track, which the espeak-ng source leaves empty.
    std::filesystem::create_directories(out);
    for (size_t i = 0; i < lines.size(); ++i) {
        const ScriptLine& line = lines[i];
        Recording r;
        std::string why;
        if (!renderLine(line, &r, &why)) {
            // Ends the progress line before the error message is printed.
            std::fputc('\n', stderr);
            return error("rendering " + line.id + " (\"" + line.text + "\"): " + why);
        }
        const std::string base = out + "/" + line.id;
        const std::vector<uint8_t> wav = makeWav(r.sampleRate, r.samples);
        if (!writeFileAtomically(base + ".wav", wav.data(), wav.size(), &why) ||
            !writeText(base + ".lab", formatLabels(r.phones), &why) ||
            (!r.f0.empty() && !writeText(base + ".f0", formatF0(r.f0), &why)) ||
            !writeText(base + ".txt", line.text + "\n", &why)) {
            return error(why);
        }
        progress("rendering", i + 1, lines.size());
    }
    return 0;
}

// Renders the script with the source the arguments name ("hts", the default, or "espeak")
// into DIR/recordings-like directory `out`; the HTS source records at the voice's own mean F0.
// With `supplement`, lines for pairs the renderer did not speak as the script meant are added,
// rendered, and returned there.
int renderWith(const Args& args, const std::vector<ScriptLine>& lines, const std::string& work,
               const std::string& out, std::vector<ScriptLine>* supplement = nullptr) {
    // steady stays 0 when --steady-hz is absent, which for the HTS source triggers measuring the
    // voice's mean F0 before any line is rendered.
    const std::string source = args.get("source", "hts");
    std::string why;
    double steady = 0;
    if (!args.number("steady-hz", &steady)) return usage();
    if (source == "hts") {
#if KVX_HAVE_HTS
        HtsOptions options;
        options.htsVoice = args.get("htsvoice", "data/voices/mei_normal.htsvoice");
        options.dictionary = args.get("dic", options.dictionary);
        options.workDirectory = work;
        HtsRenderer renderer;
        if (!renderer.open(options, &why)) return error(why);
        if (steady == 0) {
            if (!naturalMeanF0(&renderer, &steady, &why))
                return error("measuring the voice: " + why);
            std::fprintf(stderr, "the voice's mean F0 is %.1f Hz; recording at that pitch\n",
                         steady);
        }
        renderer.setSteadyHz(steady);
        // The lambda holds the renderer by reference and is used only inside this branch, while
        // the renderer lives.
        const RenderLine renderLine = [&](const ScriptLine& line, Recording* r, std::string* e) {
            return renderer.render(line.id, line.text, r, e);
        };
        if (int rc = renderScript(lines, renderLine, out)) return rc;
        if (!supplement) return 0;
        // Open JTalk reads some of the script otherwise than it is written; pairs it did not
        // speak get lines of their own, checked against its reading before they are rendered.
        std::set<ClassPair> missing = targetPairs();
        // Every pair shown by any recording's labels in out is removed from the target set, so
        // what remains is what Open JTalk never produced.
        for (const std::string& id : listRecordings(out)) {
            std::string text, labelText;
            std::vector<Phone> phones;
            if (!readFile(out + "/" + id + ".lab", &labelText) ||
                !parseLabels(labelText, &phones, &why)) {
                return error("reading the labels of " + id + ": " + why);
            }
            // A missing text file leaves text empty, so that recording's last silence is not taken
            // as a sentence end.
            readFile(out + "/" + id + ".txt", &text);
            for (const ClassPair& p : pairsOf(spokenClasses(phones, text))) missing.erase(p);
        }
        if (missing.empty()) return 0;
        // The reader analyses candidate text without synthesis, mapping each label's central
        // phoneme to a class as render does, so a candidate's classes are those Open JTalk would
        // speak.
        const LineReader read = [&](const std::string& text, std::vector<int>* classes,
                                    std::string* e) {
            std::string labelText;
            if (!renderer.labels(text, &labelText, e)) return false;
            std::vector<Phone> phones;
            std::istringstream labelLines(labelText);
            for (std::string label; std::getline(labelLines, label);) {
                Phone phone;
                phone.name = centralPhoneme(label);
                phone.cls = classOfPhoneme(phone.name);
                if (phone.cls < 0) {
                    if (e) *e = "unknown phoneme '" + phone.name + "' in the labels";
                    return false;
                }
                phones.push_back(phone);
            }
            *classes = spokenClasses(phones, text);
            return true;
        };
        // At most kSupplementAttempts phrases are analysed, and the accepted lines are stored in
        // *supplement.
        if (!makeSupplementaryLines(missing, read, kSupplementAttempts, supplement, &why)) {
            return error("the supplementary script: " + why);
        }
        std::fprintf(stderr, "supplementary script: %zu lines for %zu pairs not spoken\n",
                     supplement->size(), missing.size());
        // Supplementary lines are rendered into the same directory as the main script, so the
        // build sees both.
        return renderScript(*supplement, renderLine, out);
#else
        return error(
            "this kvxvoice was built without the HTS engine (libhtsengine-dev); "
            "use --source espeak");
#endif
    }
    if (source == "espeak") {
#if KVX_HAVE_ESPEAK
        EspeakRenderer renderer;
        // The espeak-ng source renders at 16000 Hz whatever the build rate is; buildFrom resamples
        // recordings at other rates.
        if (!renderer.open(16000, &why)) return error(why);
        return renderScript(
            lines,
            [&](const ScriptLine& line, Recording* r, std::string* e) {
                return renderer.render(line, r, e);
            },
            out);
#else
        return error("this kvxvoice was built without espeak-ng (libespeak-ng-dev)");
#endif
    }
    return error("unknown source '" + source + "' (hts or espeak)");
}

int render(const Args& args) {
    const std::string scriptPath = args.get("script"), out = args.get("out");
    if (scriptPath.empty() || out.empty()) return usage();
    std::string text, why;
    if (!readFile(scriptPath, &text)) return error("cannot read " + scriptPath);
    std::vector<ScriptLine> lines;
    if (!parseScript(text, &lines, &why)) return error(scriptPath + ": " + why);
    if (args.get("source", "hts") == "espeak") {
        // espeak-ng speaks phonemes: the lines must be the builder's own script.
        const auto own = makeRecordingScript(kDefaultPasses, kDefaultLines);
        for (ScriptLine& line : lines) {
            for (const ScriptLine& o : own) {
                if (o.text == line.text) line.expected = o.expected;
            }
            if (line.expected.empty()) {
                return error("line " + line.id +
                             ": espeak-ng can only speak lines of the "
                             "builder's own script");
            }
        }
    }
    // Open JTalk's working files go under out/.work, and no supplement is requested here.
    return renderWith(args, lines, out + "/.work", out);
}

int buildFrom(const std::string& directory, const std::string& out, const std::string& report,
              VoiceOptions options) {
    const std::vector<std::string> ids = listRecordings(directory);
    if (ids.empty()) return error("no recordings (ID.lab with ID.wav) in " + directory);
    std::vector<Recording> recordings(ids.size());
    std::string why;
    for (size_t i = 0; i < ids.size(); ++i) {
        if (!loadRecording(directory, ids[i], &recordings[i], &why)) return error(why);
        // Recordings at other rates are resampled, so all of them reach the builder at
        // options.sampleRate.
        if (recordings[i].sampleRate != options.sampleRate) {
            recordings[i].samples =
                resample(recordings[i].samples, recordings[i].sampleRate, options.sampleRate);
            recordings[i].sampleRate = options.sampleRate;
        }
    }
    options.creationDate = creationDate();
    BuildResult result;
    if (!buildVoice(recordings, options, &result, &why,
                    [](size_t done, size_t total) { progress("building", done, total); })) {
        return error(why);
    }
    if (!report.empty() && !writeText(report, result.coverageReport, &why)) return error(why);
    std::vector<uint8_t> image;
    if (!kvx::tools::wavedic::buildWaveDictionary(result.voice, &image, &why)) return error(why);
    if (!writeFileAtomically(out, image.data(), image.size(), &why)) return error(why);
    // After the file summary, the report's first line is printed, then the block up to the first
    // blank line. For "S\nA\nB\n\nrest" the first newline is at 1 and the blank line starts at 5,
    // giving substr(2, 4) = "A\nB\n".
    const size_t firstNewline = result.coverageReport.find('\n');
    std::printf("wrote %s (%zu bytes): %s\n", out.c_str(), image.size(),
                result.coverageReport.substr(0, firstNewline).c_str());
    std::printf("%s",
                result.coverageReport
                    .substr(firstNewline + 1, result.coverageReport.find("\n\n") - firstNewline)
                    .c_str());
    return 0;
}

int build(const Args& args) {
    const std::string directory = args.get("recordings"), out = args.get("out");
    VoiceOptions options;
    // --flag is parsed as a number and accepted only when it is exactly 1 or 2, starting from
    // VoiceOptions' default. When --level3-hz is given, it is written straight into options.
    double flag = options.voiceFlag;
    if (directory.empty() || out.empty() || !args.number("level3-hz", &options.level3Hz) ||
        !args.number("flag", &flag) || (flag != 1 && flag != 2)) {
        return usage();
    }
    options.voiceFlag = static_cast<uint8_t>(flag);
    return buildFrom(directory, out, args.get("report"), options);
}

int all(const Args& args) {
    const std::string out = args.get("out"), work = args.get("work");
    double lines = kDefaultLines, passes = kDefaultPasses;
    if (out.empty() || work.empty() || !args.number("lines", &lines) ||
        !args.number("passes", &passes)) {
        return usage();
    }
    const auto script =
        makeRecordingScript(static_cast<size_t>(passes), static_cast<size_t>(lines));
    std::string why;
    std::filesystem::create_directories(work);
    if (!writeText(work + "/script.txt", formatScript(script), &why)) return error(why);
    std::fprintf(stderr, "recording script: %zu lines\n", script.size());

    const std::string recordings = work + "/recordings";
    // Old recordings are removed first because the supplement step and the build read every
    // recording in the directory.
    std::filesystem::remove_all(recordings);
    std::vector<ScriptLine> supplement;
    if (int rc = renderWith(args, script, work + "/.render", recordings, &supplement)) return rc;
    // script.txt is rewritten with the supplementary lines appended, so it lists every line that
    // was rendered.
    if (!supplement.empty() &&
        !writeText(work + "/script.txt", formatScript(script) + formatScript(supplement), &why)) {
        return error(why);
    }

    VoiceOptions voice;
    voice.voiceFlag = args.get("source", "hts") == "espeak" ? 2 : 1;  // espeak-ng's is male
    // Without --report, the coverage report goes to work/coverage.txt.
    return buildFrom(recordings, out, args.get("report", work + "/coverage.txt"), voice);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    Args args;
    // Options start after the command word, at argv[2].
    if (!args.parse(argc, argv, 2)) return usage();
    const std::string command = argv[1];
    if (command == "script") return script(args);
    if (command == "render") return render(args);
    if (command == "build") return build(args);
    if (command == "all") return all(args);
    return usage();
}
