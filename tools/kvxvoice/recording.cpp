/*
 * Reads and writes one recording's files: 16-bit mono PCM WAV audio, phoneme labels timed in 100
 * ns units, and F0 tracks as text. loadRecording joins them for an id in a directory: .wav and
 * .lab must load, while .txt and .f0 may be absent, but an .f0 present must parse. Parsers return
 * false with the first problem in an optional error string; parseLabels and parseF0 may leave
 * partial output behind. formatLabels and formatF0 write text their parsers read back, and
 * writeFileAtomically replaces a file through a temporary copy and a rename.
 */
#include "tools/kvxvoice/recording.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/kvxvoice/phoneme_classes.h"

namespace kvx::tools::voice {
namespace {

// Little-endian, as RIFF stores numbers; each byte is widened before shifting.
uint32_t readU32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint16_t readU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

void putU32(std::vector<uint8_t>* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void putU16(std::vector<uint8_t>* out, uint16_t v) {
    out->push_back(static_cast<uint8_t>(v));
    out->push_back(static_cast<uint8_t>(v >> 8));
}

// Returns false so callers can fail in one statement; error may be null.
bool fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

// Strict decimal integer of the whole token.
bool parseInteger(const std::string& token, int64_t* value) {
    if (token.empty()) return false;
    char* end = nullptr;
    errno = 0;
    // Base 10 over the whole token: "12x" fails at the x, and out-of-range values fail through
    // errno.
    const long long v = std::strtoll(token.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return false;
    *value = v;
    return true;
}

bool parseReal(const std::string& token, double* value) {
    if (token.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(token.c_str(), &end);
    // Also rejects "inf" and "nan", which strtod accepts.
    if (errno != 0 || *end != '\0' || !std::isfinite(v)) return false;
    *value = v;
    return true;
}

}  // namespace

// Rounds to the nearest frame: with 5 ms frames, 0.0124 s is frame 2.48, hence 2; past the end
// gives 0, like an unvoiced frame.
double F0Track::at(double seconds) const {
    if (hz.empty() || periodMs <= 0 || seconds < 0) return 0;
    const double frame = seconds * 1000.0 / periodMs;
    const size_t i = static_cast<size_t>(frame + 0.5);
    return i < hz.size() ? hz[i] : 0;
}

bool parseWav(const uint8_t* data, size_t size, uint32_t* sampleRate, std::vector<int16_t>* samples,
              std::string* error) {
    if (size < 12 || std::string(reinterpret_cast<const char*>(data), 4) != "RIFF" ||
        std::string(reinterpret_cast<const char*>(data + 8), 4) != "WAVE") {
        return fail(error, "not a RIFF WAVE file");
    }
    bool haveFormat = false;
    uint32_t rate = 0;
    size_t at = 12;
    // Walks the chunks until a chunk header no longer fits.
    while (at + 8 <= size) {
        const std::string id(reinterpret_cast<const char*>(data + at), 4);
        const uint32_t length = readU32(data + at + 4);
        const size_t body = at + 8;
        // Written as length > size - body so the check cannot overflow, since body never exceeds
        // size.
        if (length > size - body) return fail(error, "chunk '" + id + "' runs past the end");
        if (id == "fmt ") {
            if (length < 16) return fail(error, "format chunk too short");
            uint16_t tag = readU16(data + body);
            const uint16_t channels = readU16(data + body + 2);
            rate = readU32(data + body + 4);
            const uint16_t bits = readU16(data + body + 14);
            // The extensible format (0xFFFE) keeps the real format tag at byte 24 of the chunk.
            if (tag == 0xFFFE && length >= 26) tag = readU16(data + body + 24);
            if (tag != 1) return fail(error, "not PCM audio");
            if (channels != 1) return fail(error, "not mono");
            if (bits != 16) return fail(error, "not 16-bit samples");
            if (rate < 1000 || rate > 192000) return fail(error, "implausible sample rate");
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) return fail(error, "data chunk before the format chunk");
            // An odd trailing byte is dropped; each unsigned 16-bit value is reinterpreted as a
            // signed sample.
            samples->resize(length / 2);
            for (size_t i = 0; i < samples->size(); ++i) {
                (*samples)[i] = static_cast<int16_t>(readU16(data + body + 2 * i));
            }
            *sampleRate = rate;
            // Stops at the first data chunk, so later chunks are never read.
            return true;
        }
        // Chunks are padded to even length: a 7-byte chunk at 12 puts the next at 28.
        at = body + length + (length & 1);
    }
    return fail(error, haveFormat ? "no data chunk" : "no format chunk");
}

std::vector<uint8_t> makeWav(uint32_t sampleRate, const std::vector<int16_t>& samples) {
    std::vector<uint8_t> out;
    const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size counts everything after these 8 bytes: 36 header bytes plus the data.
    putU32(&out, 36 + bytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    putU32(&out, 16);
    putU16(&out, 1);
    putU16(&out, 1);
    putU32(&out, sampleRate);
    // Byte rate is the sample rate times the 2-byte block.
    putU32(&out, sampleRate * 2);
    putU16(&out, 2);
    putU16(&out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    putU32(&out, bytes);
    for (int16_t s : samples) putU16(&out, static_cast<uint16_t>(s));
    return out;
}

bool parseLabels(const std::string& text, std::vector<Phone>* phones, std::string* error) {
    phones->clear();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // Strips the CR of CRLF line ends.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream fields(line);
        std::string a, b, name, extra;
        // Blank lines are skipped but still counted for the line numbers in messages.
        if (!(fields >> a)) continue;
        const std::string where = "label line " + std::to_string(number) + ": ";
        // Exactly three fields; a fourth is an error.
        if (!(fields >> b >> name) || (fields >> extra)) {
            return fail(error, where + "expected 'start end phoneme'");
        }
        Phone phone;
        if (!parseInteger(a, &phone.start) || !parseInteger(b, &phone.end)) {
            return fail(error, where + "times must be integers (100 ns units)");
        }
        if (phone.start < 0 || phone.end <= phone.start) {
            return fail(error, where + "a phoneme must end after it starts");
        }
        // Touching phonemes (start equal to the previous end) and gaps are allowed.
        if (!phones->empty() && phone.start < phones->back().end) {
            return fail(error, where + "phonemes overlap");
        }
        phone.name = name;
        phone.cls = classOfPhoneme(name);
        if (phone.cls < 0) return fail(error, where + "unknown phoneme '" + name + "'");
        phones->push_back(phone);
    }
    // A file of blank lines only is an error.
    if (phones->empty()) return fail(error, "no phonemes");
    return true;
}

// Writes the stored names, so parseLabels reads the same phones back.
std::string formatLabels(const std::vector<Phone>& phones) {
    std::string out;
    for (const Phone& p : phones) {
        out += std::to_string(p.start) + " " + std::to_string(p.end) + " " + p.name + "\n";
    }
    return out;
}

// Expects a frame period in ms, a count, then exactly that many values in Hz, all
// whitespace-separated.
bool parseF0(const std::string& text, F0Track* track, std::string* error) {
    std::istringstream in(text);
    std::string periodText, countText;
    if (!(in >> periodText >> countText)) return fail(error, "F0 file: no header");
    double period = 0;
    int64_t count = 0;
    if (!parseReal(periodText, &period) || period < 0.1 || period > 100) {
        return fail(error, "F0 file: frame period must be 0.1 .. 100 ms");
    }
    if (!parseInteger(countText, &count) || count < 0 || count > 10000000) {
        return fail(error, "F0 file: bad frame count");
    }
    track->periodMs = period;
    track->hz.clear();
    std::string token;
    while (in >> token) {
        double v = 0;
        // Checked before the count test, so a bad surplus value reports as a bad value; 0 marks an
        // unvoiced frame.
        if (!parseReal(token, &v) || v < 0 || v > 2000) return fail(error, "F0 file: bad value");
        if (static_cast<int64_t>(track->hz.size()) == count) {
            return fail(error, "F0 file: more values than its count");
        }
        track->hz.push_back(v);
    }
    if (static_cast<int64_t>(track->hz.size()) != count) {
        return fail(error, "F0 file: fewer values than its count");
    }
    return true;
}

std::string formatF0(const F0Track& track) {
    std::string out;
    char buffer[64];
    // Values are written to two decimals, so a reloaded track differs from the original below 0.01
    // Hz.
    std::snprintf(buffer, sizeof buffer, "%g %zu\n", track.periodMs, track.hz.size());
    out += buffer;
    for (double v : track.hz) {
        std::snprintf(buffer, sizeof buffer, "%.2f\n", v);
        out += buffer;
    }
    return out;
}

// A file that cannot be opened returns false without a message; loadRecording decides whether that
// matters.
bool readFile(const std::string& path, std::string* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream all;
    all << in.rdbuf();
    if (in.bad()) return false;
    *bytes = all.str();
    return true;
}

bool writeFileAtomically(const std::string& path, const void* data, size_t size,
                         std::string* error) {
    // The whole file is written beside the target first, so the target never holds a half-written
    // file.
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return fail(error, "cannot create " + temporary);
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        // Closed before checking, so errors in flushing buffered data are caught too.
        out.close();
        if (!out) {
            std::remove(temporary.c_str());
            return fail(error, "cannot write " + temporary);
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        std::remove(temporary.c_str());
        return fail(error, "cannot rename " + temporary + " to " + path + ": " + ec.message());
    }
    return true;
}

bool loadRecording(const std::string& directory, const std::string& id, Recording* recording,
                   std::string* error) {
    const std::string base = directory + "/" + id;
    recording->id = id;
    std::string bytes;
    // The .txt is optional; trailing CRs and newlines are stripped, and without it text keeps its
    // earlier value.
    if (readFile(base + ".txt", &bytes)) {
        while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r')) bytes.pop_back();
        recording->text = bytes;
    }
    if (!readFile(base + ".wav", &bytes)) return fail(error, "cannot read " + base + ".wav");
    std::string why;
    if (!parseWav(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                  &recording->sampleRate, &recording->samples, &why)) {
        return fail(error, base + ".wav: " + why);
    }
    if (!readFile(base + ".lab", &bytes)) return fail(error, "cannot read " + base + ".lab");
    if (!parseLabels(bytes, &recording->phones, &why)) return fail(error, base + ".lab: " + why);
    // Reset first so a missing .f0 leaves an empty track, for which hzAt falls back.
    recording->f0 = F0Track{};
    if (readFile(base + ".f0", &bytes) && !parseF0(bytes, &recording->f0, &why)) {
        return fail(error, base + ".f0: " + why);
    }
    return true;
}

std::vector<std::string> listRecordings(const std::string& directory) {
    std::vector<std::string> ids;
    std::error_code ec;
    // The error_code form yields no entries for an unreadable directory instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(directory, ec)) {
        // Ids are the stems of .lab files, sorted; an id without a .wav is still listed and fails
        // only in loadRecording.
        if (entry.path().extension() == ".lab") ids.push_back(entry.path().stem().string());
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

}  // namespace kvx::tools::voice
