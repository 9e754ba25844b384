// kvxsay: speaks through the host interface into a WAV file.
//
//   kvxsay [--voice VOICE.wdc] [--dict SYSTEM.dic] [--out OUT.wav] (--phonetic STRING | TEXT)
//
// The voice and the dictionary default to the ones the build makes: data/voice.wdc and
// data/system.dic beside the directory kvxsay lives in (build/data/ for build/tools/kvxsay).
// Text (UTF-8 on the command line) is converted to a phonetic symbol string by the linguistic
// component, which needs --dict; a phonetic symbol string given with --phonetic goes straight
// to the waveform component. The audio is written in the voice's own format (16-bit PCM or
// mu-law) as a WAV file.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kvxapi/kvxapi.h"
#include "platform/win32.h"

namespace {

// Converts between code pages through UTF-16; empty on failure.
std::string recode(const std::string& in, UINT from, UINT to) {
    if (in.empty()) return {};
    const int wide = MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, in.data(),
                                         static_cast<int>(in.size()), nullptr, 0);
    if (wide <= 0) return {};
    std::vector<WCHAR> w(static_cast<size_t>(wide));
    MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, in.data(), static_cast<int>(in.size()),
                        w.data(), wide);
    const int bytes = WideCharToMultiByte(to, 0, w.data(), wide, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return {};
    std::string out(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(to, 0, w.data(), wide, &out[0], bytes, nullptr, nullptr);
    return out;
}

// Appends the low byte first. For example, 0x12345678 with 4 bytes gives 78 56 34 12, the byte
// order WAV headers use.
void putLe(std::string* out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Builds the whole file in memory and writes it at once. The RIFF size counts "WAVE" (4), the fmt
// chunk header (8), an 18-byte fmt body and the data chunk header (8), plus the data. For 1000
// bytes of audio that is 1038, in a 1046-byte file. The fmt body is the WAVEFORMATEX fields with
// cbSize written as 0. The fclose result is checked too, so an error on close fails the write.
bool writeWav(const char* path, const WAVEFORMATEX& format, const std::string& data) {
    std::string file;
    file += "RIFF";
    putLe(&file, static_cast<uint32_t>(4 + 8 + 18 + 8 + data.size()), 4);
    file += "WAVEfmt ";
    putLe(&file, 18, 4);
    putLe(&file, format.wFormatTag, 2);
    putLe(&file, format.nChannels, 2);
    putLe(&file, format.nSamplesPerSec, 4);
    putLe(&file, format.nAvgBytesPerSec, 4);
    putLe(&file, format.nBlockAlign, 2);
    putLe(&file, format.wBitsPerSample, 2);
    putLe(&file, 0, 2);
    file += "data";
    putLe(&file, static_cast<uint32_t>(data.size()), 4);
    file += data;
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    const bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    return std::fclose(f) == 0 && ok;
}

int usage() {
    std::fprintf(stderr,
                 "usage: kvxsay [--voice VOICE.wdc] [--dict SYSTEM.dic] [--out OUT.wav] "
                 "(--phonetic STRING | TEXT)\n");
    return 2;
}

// The build's data directory as seen from this program: ../data/ beside the directory the
// program was started from, or build/data/ when it was found on the PATH.
std::string defaultDataPath(const char* argv0, const char* name) {
    const std::string self = argv0 ? argv0 : "";
    const size_t slash = self.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "build/tools" : self.substr(0, slash);
    return dir + "/../data/" + name;
}

bool exists(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

// Prints the step and the engine's code in hexadecimal, returning 1 as the exit status.
int fail(const char* what, uint32_t code) {
    std::fprintf(stderr, "kvxsay: %s failed (0x%08X)\n", what, code);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const char* voice = nullptr;
    const char* dict = nullptr;
    const char* out = "kvxsay.wav";
    std::string phonetic, text;
    // Value options need a following argument; one given last falls through to usage. Only one
    // positional text is accepted, and a second one, or any unknown dash argument, gives usage.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--voice" && hasValue) voice = argv[++i];
        else if (arg == "--dict" && hasValue) dict = argv[++i];
        else if (arg == "--out" && hasValue) out = argv[++i];
        else if (arg == "--phonetic" && hasValue) phonetic = argv[++i];
        else if (!arg.empty() && arg[0] != '-' && text.empty()) text = arg;
        else return usage();
    }
    // Exactly one of --phonetic and TEXT must be given; both or neither is a usage error.
    if (phonetic.empty() == text.empty()) return usage();
    const std::string defaultVoice = defaultDataPath(argv[0], "voice.wdc");
    const std::string defaultDict = defaultDataPath(argv[0], "system.dic");
    // Only the default voice is checked for existence; a path given with --voice goes to the
    // engine as it is.
    if (!voice) {
        if (!exists(defaultVoice)) {
            std::fprintf(stderr,
                         "kvxsay: no voice: %s is missing (data/build-voice.sh builds it) and "
                         "no --voice was given\n",
                         defaultVoice.c_str());
            return 2;
        }
        voice = defaultVoice.c_str();
    }
    if (!text.empty() && !dict) {
        if (!exists(defaultDict)) {
            std::fprintf(stderr,
                         "kvxsay: reading text needs a system dictionary: %s is missing and no "
                         "--dict was given\n",
                         defaultDict.c_str());
            return 2;
        }
        dict = defaultDict.c_str();
    }

    KVX_CREATEPARAMA param{};
    // The linguistic component is requested only for text, so with --phonetic the dictionary may
    // stay null.
    param.components = KVXCOMP_WAVEFORM | (text.empty() ? 0u : KVXCOMP_LINGUISTIC);
    param.systemDictionary = dict;
    param.waveDictionary = voice;
    param.notifyMode = KVXMODE_SYNC;
    KVX_HANDLE engine = nullptr;
    if (uint32_t rc = KVX_createA(&engine, &param)) return fail("creating the engine", rc);

    int status = 0;
    std::string sjis;
    if (!text.empty()) {
        // The engine takes code page 932 text, and a conversion that fails gives an empty string,
        // which is rejected here.
        std::string input = recode(text, CP_UTF8, 932);
        if (input.empty()) {
            std::fprintf(stderr, "kvxsay: the text has characters Shift_JIS cannot hold\n");
            KVX_delete(engine);
            return 2;
        }
        KVX_TEXTBUFFERA in{&input[0], static_cast<uint32_t>(input.size()), KVXATTR_TAIL,
                           KVXSRC_MEMORY | KVXKIND_TEXT};
        KVX_TEXTBUFFERA result{};
        uint32_t consumed = 0;
        if (uint32_t rc = KVX_convertToPhoneticStringA(engine, &in, &result, &consumed)) {
            KVX_delete(engine);
            return fail("converting the text", rc);
        }
        if (result.data) {
            sjis.assign(result.data, result.length);
            HeapFree(GetProcessHeap(), 0, result.data);
        }
        // The converted phonetic string is echoed in UTF-8 before synthesis.
        std::printf("phonetic: %s\n", recode(sjis, 932, CP_UTF8).c_str());
    } else {
        // Invalid UTF-8 in --phonetic gives an empty string, which the check below reports as
        // nothing to speak.
        sjis = recode(phonetic, CP_UTF8, 932);
    }

    std::string audio;
    WAVEFORMATEX* format = nullptr;
    if (sjis.empty()) {
        std::fprintf(stderr, "kvxsay: nothing to speak\n");
        status = 1;
    } else if (uint32_t rc = KVX_getWaveFormat(engine, &format)) {
        status = fail("reading the output format", rc);
    } else if (uint32_t rc = KVX_generatePcmStartA(engine, sjis.c_str(),
                                                   static_cast<uint32_t>(sjis.size()))) {
        status = fail("starting generation", rc);
    } else {
        std::vector<char> buffer(8192);
        // A return of 1 means more audio follows, 0 means generation finished, and anything else
        // is an error. The bytes of the final chunk are appended before leaving the loop.
        for (;;) {
            uint32_t written = 0;
            const uint32_t rc = KVX_generatePcm(engine, buffer.data(),
                                                static_cast<uint32_t>(buffer.size()), &written);
            if (rc != 0 && rc != 1) {
                status = fail("generating", rc);
                break;
            }
            audio.append(buffer.data(), written);
            if (rc == 0) break;
        }
        // Reached after both a finished run and an error inside the loop.
        KVX_generatePcmStop(engine);
    }
    // The WAV file is written only when every step succeeded, which is the only case where format
    // is known to be set.
    if (status == 0) {
        if (!writeWav(out, *format, audio)) {
            std::fprintf(stderr, "kvxsay: cannot write %s\n", out);
            status = 1;
        } else {
            std::printf("wrote %s: %zu bytes of audio at %u Hz\n", out, audio.size(),
                        format->nSamplesPerSec);
        }
    }
    // The format is released whenever it was obtained, even if a later step failed.
    if (format) KVX_freeWaveFormat(format);
    KVX_delete(engine);
    return status;
}
