// Synchronous generation: the sequence rules of the two families, and the audio of fixed
// sounds in 16-bit PCM, mu-law and IMA ADPCM checked against independent computations (the
// tone formula, sox's mu-law decoder and a reference IMA ADPCM decoder).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kvxapi/engine/engine_factory.h"
#include "kvxapi/framework/last_error.h"
#include "kvxapi/kvxapi.h"
#include "tests/kvxapi/test_dictionaries.h"
#include "tests/kvxapi/waveform_test_voice.h"

namespace kvx::api::testing {
namespace {

constexpr uint32_t kRate = 16000;
constexpr int kVolume = 9;

// Fixed sound 49 is the DTMF key "1" (1209 and 697 Hz) for 400 ms.
std::vector<int16_t> expectedKeyOne(int volume) {
    const double amplitude = volume / 9.0 * 0.4 * 16384.0;
    const size_t count = 400 * kRate / 1000;
    const double pi = 3.14159265358979323846;
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i) {
        double v = amplitude *
                   (std::sin(2 * pi * 1209.0 * i / kRate) + std::sin(2 * pi * 697.0 * i / kRate)) /
                   2;
        samples[i] = static_cast<int16_t>(std::lround(v));
    }
    return samples;
}

std::vector<int16_t> littleEndian16(const std::vector<uint8_t>& bytes) {
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    }
    return samples;
}

// G.711 mu-law bytes decoded by sox.
std::vector<int16_t> decodeMuLawWithSox(const std::vector<uint8_t>& bytes) {
    ScratchFile in("mulaw");
    ScratchFile out("linear");
    in.write(bytes);
    std::string command = "sox -t raw -r 16000 -e mu-law -b 8 -c 1 " + std::string(in.path()) +
                          " -t raw -e signed-integer -b 16 -L " + out.path() + " 2>/dev/null";
    if (std::system(command.c_str()) != 0) return {};
    std::ifstream file(out.path(), std::ios::binary);
    std::vector<uint8_t> decoded((std::istreambuf_iterator<char>(file)),
                                 std::istreambuf_iterator<char>());
    return littleEndian16(decoded);
}

// The standard IMA ADPCM decoder, two codes per byte, the earlier sample in the high nibble,
// starting from predictor 0 and step index 0.
std::vector<int16_t> decodeImaAdpcm(const std::vector<uint8_t>& bytes) {
    static const int kSteps[89] = {
        7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
        25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
        88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
        307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
        1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
        3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
        12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
    static const int kIndexAdjust[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
    int predictor = 0;
    int index = 0;
    std::vector<int16_t> samples;
    for (uint8_t byte : bytes) {
        for (int code : {byte >> 4, byte & 0xF}) {
            const int step = kSteps[index];
            int diff = step >> 3;
            if (code & 4) diff += step;
            if (code & 2) diff += step >> 1;
            if (code & 1) diff += step >> 2;
            predictor += (code & 8) ? -diff : diff;
            predictor = predictor > 32767 ? 32767 : predictor < -32768 ? -32768 : predictor;
            index += kIndexAdjust[code & 7];
            index = index < 0 ? 0 : index > 88 ? 88 : index;
            samples.push_back(static_cast<int16_t>(predictor));
        }
    }
    return samples;
}

// Sets every voice setting of the engine to a value other than its default; the volume to
// kVolume. Fixed sounds are shaped by the volume alone.
void setEveryVoiceSetting(KVX_HANDLE h) {
    ASSERT_EQ(KVX_setVoiceType(h, 1), 0u);
    ASSERT_EQ(KVX_setSpeed(h, 7), 0u);
    ASSERT_EQ(KVX_setSpeedRate(h, 2), 0u);
    ASSERT_EQ(KVX_setPitch(h, 4), 0u);
    ASSERT_EQ(KVX_setVolume(h, kVolume), 0u);
    ASSERT_EQ(KVX_setTone(h, 1), 0u);
    ASSERT_EQ(KVX_setEmphasis(h, 0), 0u);
    ASSERT_EQ(KVX_setIntonation(h, 1), 0u);
    ASSERT_EQ(KVX_setEchoRatio(h, 0.3), 0u);
    ASSERT_EQ(KVX_setWaveMakeRatio(h, 1.25), 0u);
    ASSERT_EQ(KVX_setPitchByFrequency(h, 150), 0u);
    ASSERT_EQ(KVX_ModeSet(h, 0), 0u);
}

// An engine with both components over a voice and the small compiled system dictionary, in
// the given output format.
class BothComponents {
  public:
    BothComponents(const char* voice, const WAVEFORMATEX* format) {
        KVX_CREATEPARAMA param = {};
        param.components = 0;  // both
        param.systemDictionary = basicSystemDictionary();
        param.waveDictionary = voice;
        param.outputFormat = format;
        status_ = KVX_createA(&handle_, &param);
        components_ = param.components;
    }
    ~BothComponents() {
        if (handle_ != nullptr) KVX_delete(handle_);
    }
    KVX_HANDLE get() const { return handle_; }
    uint32_t status() const { return status_; }
    uint32_t components() const { return components_; }

  private:
    KVX_HANDLE handle_ = nullptr;
    uint32_t status_ = 0;
    uint32_t components_ = 0;
};

TEST(WaveformGeneration, FixedSoundInPcmAndMuLaw) {
    VoiceFile voice(kRate);
    ASSERT_TRUE(voice.ok());
    // The fixed sound alone: a comma after it would add the silence of its pause.
    const std::string text = sjis("＃４９");
    const std::vector<int16_t> expected = expectedKeyOne(kVolume);

    BothComponents pcmEngine(voice.path(), nullptr);
    ASSERT_EQ(pcmEngine.status(), 0u);
    EXPECT_EQ(pcmEngine.components(), 3u);
    setEveryVoiceSetting(pcmEngine.get());
    ASSERT_EQ(KVX_generatePcmStartA(pcmEngine.get(), text.c_str(), 0), 0u);
    uint32_t last = 0;
    // An odd buffer size splits samples between calls.
    const std::vector<int16_t> pcm = littleEndian16(generateAll(pcmEngine.get(), 1001, &last));
    EXPECT_EQ(last, 0u);
    ASSERT_EQ(pcm.size(), expected.size());
    for (size_t i = 0; i < pcm.size(); ++i) {
        ASSERT_NEAR(pcm[i], expected[i], 1) << "sample " << i;
    }
    // The utterance stays open, delivering nothing, until it is stopped.
    std::vector<uint8_t> buffer(64);
    uint32_t written = 99;
    EXPECT_EQ(KVX_generatePcm(pcmEngine.get(), buffer.data(), 64, &written), 0u);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(KVX_generatePcmStop(pcmEngine.get()), 0u);

    const WAVEFORMATEX muLawFormat = {KVXTAG_MULAW, 1, kRate, kRate, 1, 8, 0};
    BothComponents muLawEngine(voice.path(), &muLawFormat);
    ASSERT_EQ(muLawEngine.status(), 0u);
    setEveryVoiceSetting(muLawEngine.get());
    ASSERT_EQ(KVX_generatePcmStartA(muLawEngine.get(), text.c_str(), 0), 0u);
    const std::vector<uint8_t> muLaw = generateAll(muLawEngine.get(), 333, &last);
    EXPECT_EQ(last, 0u);
    EXPECT_EQ(KVX_generatePcmStop(muLawEngine.get()), 0u);
    ASSERT_EQ(muLaw.size(), pcm.size());
    const std::vector<int16_t> decoded = decodeMuLawWithSox(muLaw);
    ASSERT_EQ(decoded.size(), pcm.size()) << "sox did not decode the mu-law bytes";
    for (size_t i = 0; i < pcm.size(); ++i) {
        // Within half a quantisation step of the segment the sample falls in.
        ASSERT_NEAR(decoded[i], pcm[i], std::abs(pcm[i]) / 16 + 16) << "sample " << i;
    }
}

// A waveform library that remembers its handle, so a test can reach the library's own
// output format property.
SYT2_HANDLE gCreatedHandle = nullptr;
int32_t rememberingCreate(SYT2_HANDLE* handle, const char* path) {
    int32_t result = SYT2_createA(handle, path);
    if (result == 0) gCreatedHandle = *handle;
    return result;
}

TEST(WaveformGeneration, FixedSoundInImaAdpcmThroughTheLibraryFormat) {
    VoiceFile voice(kRate);
    ASSERT_TRUE(voice.ok());
    WaveformLibrary remembering = *linkedLibraries().waveform;
    remembering.create = &rememberingCreate;
    const ComponentLibraries libraries = {linkedLibraries().linguistic, &remembering};
    WaveEngine engine(voice.path(), libraries);
    ASSERT_EQ(engine.status(), 0u);
    ASSERT_NE(gCreatedHandle, nullptr);
    setEveryVoiceSetting(engine.get());
    ASSERT_EQ(SYT2_setProperty(gCreatedHandle, SYT2PROP_OUTPUTFORMAT, SYT2FORMAT_IMAADPCM), 0);

    const std::string text = sjis("＃４９");
    ASSERT_EQ(KVX_generatePcmStartA(engine.get(), text.c_str(), 0), 0u);
    // The format cannot change under an open utterance.
    EXPECT_EQ(SYT2_setProperty(gCreatedHandle, SYT2PROP_OUTPUTFORMAT, SYT2FORMAT_PCM16),
              SYTERR_SEQUENCE);
    uint32_t last = 0;
    const std::vector<uint8_t> adpcm = generateAll(engine.get(), 257, &last);
    EXPECT_EQ(last, 0u);
    EXPECT_EQ(KVX_generatePcmStop(engine.get()), 0u);
    gCreatedHandle = nullptr;

    const std::vector<int16_t> expected = expectedKeyOne(kVolume);
    ASSERT_EQ(adpcm.size(), expected.size() / 2);
    const std::vector<int16_t> decoded = decodeImaAdpcm(adpcm);
    double signal = 0;
    double noise = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        signal += double(expected[i]) * expected[i];
        noise += double(decoded[i] - expected[i]) * (decoded[i] - expected[i]);
    }
    // 4-bit ADPCM of a steady two-tone signal tracks it closely once the step has adapted.
    EXPECT_GT(10 * std::log10(signal / noise), 20.0);
}

TEST(WaveformGeneration, WideStartGivesTheSameAudio) {
    VoiceFile voice(kRate);
    WaveEngine engine(voice.path());
    ASSERT_EQ(engine.status(), 0u);
    const std::string text = sjis("＃４９");
    ASSERT_EQ(KVX_generatePcmStartA(engine.get(), text.c_str(), 0), 0u);
    uint32_t last = 0;
    const std::vector<uint8_t> narrow = generateAll(engine.get(), 4096, &last);
    ASSERT_EQ(KVX_generatePcmStop(engine.get()), 0u);
    ASSERT_EQ(KVX_generatePcmStartW(engine.get(), u"＃４９"), 0u);
    EXPECT_EQ(generateAll(engine.get(), 4096, &last), narrow);
    ASSERT_EQ(KVX_generatePcmStop(engine.get()), 0u);
    EXPECT_EQ(narrow.size(), expectedKeyOne(7).size() * 2);

    EXPECT_EQ(KVX_generatePcmStartW(engine.get(), nullptr), KVXERR_INVALPARAM);
    EXPECT_EQ(KVX_generatePcmStartW(engine.get(), u""), KVXERR_INVALPARAM);
    EXPECT_EQ(KVX_generatePcmStartW(nullptr, u"＃４９"), KVXERR_INVALHANDLE);
}

TEST(WaveformGeneration, MarkedFamilyDeliversTheSameAudioAndBoundaryRecords) {
    VoiceFile voice(kRate);
    WaveEngine engine(voice.path());
    ASSERT_EQ(engine.status(), 0u);
    const std::string text = sjis("＃４９");
    char word[] = "x";
    KVX_DIVTEXTA marks = {word, KVXDIV_WORD, nullptr};
    ASSERT_EQ(KVX_PcmGenerateStartA(engine.get(), text.c_str(), 0, &marks), 0u);
    std::vector<uint8_t> audio;
    std::vector<uint8_t> buffer(1000);
    uint32_t result = 1;
    while (result == 1) {
        uint32_t written = 0;
        KVX_BOUNDINFO bound = {};
        result = KVX_PcmGenerate(engine.get(), buffer.data(), 1000, &written, &bound);
        ASSERT_LE(result, 1u);
        audio.insert(audio.end(), buffer.begin(), buffer.begin() + written);
        KVX_PcmGenerateFree(&bound);
    }
    EXPECT_EQ(audio.size(), expectedKeyOne(7).size() * 2);
    EXPECT_EQ(KVX_PcmGenerateStop(engine.get()), 0u);
    KVX_PcmGenerateFree(nullptr);

    // Wide marks are copied, an empty text included, and the copy is the library's concern
    // no longer once the utterance is prepared.
    KVX_WCHAR empty[] = u"";
    KVX_WCHAR second[] = u"語";
    KVX_DIVTEXTW wideTail = {second, KVXDIV_WORD | KVXDIV_SENTENCE, nullptr};
    KVX_DIVTEXTW wideMarks = {empty, KVXDIV_WORD, &wideTail};
    ASSERT_EQ(KVX_PcmGenerateStartW(engine.get(), u"＃４９", 0, &wideMarks), 0u);
    EXPECT_EQ(KVX_PcmGenerateStop(engine.get()), 0u);
    EXPECT_EQ(KVX_PcmGenerateStartW(engine.get(), nullptr, 0, nullptr), KVXERR_INVALPARAM);
}

// The default data as the build makes it (data/build-voice.sh, data/build-system-dic.sh), in
// this build tree or the release tree beside it; empty when it is not there.
std::string defaultData(const char* name) {
    for (const std::string& dir :
         {std::string(KVX_BINARY_DIR), std::string(KVX_SOURCE_DIR) + "/build"}) {
        const std::string path = dir + "/data/" + name;
        if (std::ifstream(path)) return path;
    }
    return {};
}

// A host follows the speech word by word: the divided text of a conversion, given as the marks
// of a marked generation, comes back piece by piece with the audio position of each word.
TEST(WaveformGeneration, DividedTextPairsWithTheWordMarksOfItsAudio) {
    const std::string voice = defaultData("voice.wdc");
    const std::string dictionary = defaultData("system.dic");
    if (voice.empty() || dictionary.empty()) GTEST_SKIP() << "no default voice and dictionary";
    KVX_CREATEPARAMA param = {};
    param.systemDictionary = dictionary.c_str();
    param.waveDictionary = voice.c_str();
    KVX_HANDLE engine = nullptr;
    if (KVX_createA(&engine, &param) != 0) {
        // Data left from an older build of the tables does not open: nothing to test.
        if (engine != nullptr) KVX_delete(engine);
        GTEST_SKIP() << "the default voice or dictionary does not open; build them again";
    }

    std::string text = sjis(" 今日は、いい天気ですね。東京へ行きましょう！ＡＢＣの本");
    KVX_TEXTBUFFERA input = {&text[0], static_cast<uint32_t>(text.size()), KVXATTR_TAIL,
                             KVXSRC_MEMORY | KVXKIND_TEXT};
    KVX_TEXTBUFFERA phonetic = {};
    uint32_t consumed = 0;
    KVX_DIVTEXTA* divided = nullptr;
    ASSERT_EQ(KVX_PhonemeConvertA(engine, &input, &phonetic, &consumed, &divided, 3), 0u);
    ASSERT_NE(phonetic.data, nullptr);
    std::string joined;
    std::vector<std::string> words;
    uint32_t sentencePieces = 0;
    for (const KVX_DIVTEXTA* n = divided; n != nullptr; n = n->next) {
        joined += n->text;
        if (n->kind & KVXDIV_WORD) words.push_back(n->text);
        if (n->kind & KVXDIV_SENTENCE) ++sentencePieces;
    }
    EXPECT_EQ(joined, text);
    EXPECT_GE(words.size(), 6u);

    ASSERT_EQ(KVX_PcmGenerateStartA(engine, phonetic.data, phonetic.length, divided), 0u);
    std::vector<std::string> marked;
    std::vector<uint32_t> positions;
    std::vector<uint8_t> buffer(4096);
    uint32_t total = 0, sentences = 0, result = 1;
    while (result == 1) {
        uint32_t written = 0;
        KVX_BOUNDINFO bound = {};
        result = KVX_PcmGenerate(engine, buffer.data(), 4096, &written, &bound);
        ASSERT_LE(result, 1u);
        for (uint32_t i = 0; i < bound.wordMarkCount; ++i)
            positions.push_back(total + bound.wordMarks[i]);
        for (const KVX_DIVTEXTA* n = bound.marks; n != nullptr; n = n->next)
            marked.push_back(n->text);
        sentences += bound.sentenceMarkCount;
        total += written;
        KVX_PcmGenerateFree(&bound);
    }
    EXPECT_EQ(KVX_PcmGenerateStop(engine), 0u);
    EXPECT_EQ(marked, words);
    ASSERT_EQ(positions.size(), words.size());
    for (size_t i = 1; i < positions.size(); ++i) EXPECT_LE(positions[i - 1], positions[i]);
    EXPECT_LE(positions.back(), total);
    EXPECT_GT(positions.back(), positions.front()) << "words are spoken one after another";
    EXPECT_EQ(sentences, sentencePieces);
    KVX_DividedTextFreeA(divided);
    HeapFree(GetProcessHeap(), 0, phonetic.data);
    KVX_delete(engine);
}

TEST(WaveformGeneration, SequenceRules) {
    VoiceFile voice(kRate);
    WaveEngine engine(voice.path());
    ASSERT_EQ(engine.status(), 0u);
    KVX_HANDLE h = engine.get();
    const std::string text = sjis("＃４９");
    std::vector<uint8_t> buffer(64);
    uint32_t written = 0;
    auto generatePlain = [&] { return KVX_generatePcm(h, buffer.data(), 64, &written); };
    auto generateMarked = [&] {
        KVX_BOUNDINFO bound = {};
        uint32_t result = KVX_PcmGenerate(h, buffer.data(), 64, &written, &bound);
        KVX_PcmGenerateFree(&bound);
        return result;
    };

    // Nothing open.
    EXPECT_EQ(generatePlain(), KVXERR_SEQUENCE);
    EXPECT_EQ(generateMarked(), KVXERR_SEQUENCE);
    EXPECT_EQ(KVX_generatePcmStop(h), 0u);
    EXPECT_EQ(KVX_PcmGenerateStop(h), 0u);

    // A plain utterance.
    ASSERT_EQ(KVX_generatePcmStartA(h, text.c_str(), 0), 0u);
    EXPECT_EQ(KVX_generatePcmStartA(h, text.c_str(), 0), KVXERR_SEQUENCE);
    EXPECT_EQ(KVX_PcmGenerateStartA(h, text.c_str(), 0, nullptr), KVXERR_SEQUENCE);
    EXPECT_EQ(generateMarked(), KVXERR_SEQUENCE);
    EXPECT_EQ(KVX_PcmGenerateStop(h), KVXERR_SEQUENCE);
    EXPECT_EQ(KVX_generatePcm(h, buffer.data(), 0, &written), KVXERR_INVALPARAM);
    EXPECT_EQ(KVX_generatePcm(h, nullptr, 64, &written), KVXERR_INVALPARAM);
    EXPECT_EQ(KVX_generatePcm(h, buffer.data(), 64, nullptr), KVXERR_INVALPARAM);
    EXPECT_EQ(generatePlain(), 1u);  // the failures above left the utterance open
    EXPECT_EQ(written, 64u);
    EXPECT_EQ(KVX_generatePcmStop(h), 0u);
    EXPECT_EQ(generatePlain(), KVXERR_SEQUENCE);

    // A marked utterance.
    ASSERT_EQ(KVX_PcmGenerateStartA(h, text.c_str(), 0, nullptr), 0u);
    EXPECT_EQ(generatePlain(), KVXERR_SEQUENCE);
    EXPECT_EQ(KVX_generatePcm(h, buffer.data(), 0, &written), KVXERR_SEQUENCE);
    EXPECT_EQ(KVX_generatePcmStop(h), KVXERR_SEQUENCE);
    EXPECT_EQ(generateMarked(), 1u);
    EXPECT_EQ(KVX_PcmGenerateStop(h), 0u);

    // Refused starts leave nothing open.
    EXPECT_EQ(KVX_generatePcmStartA(h, nullptr, 0), KVXERR_INVALPARAM);
    EXPECT_EQ(KVX_generatePcmStartA(h, "", 0), KVXERR_INVALPARAM);
    EXPECT_EQ(generatePlain(), KVXERR_SEQUENCE);
    EXPECT_EQ(KVX_generatePcmStartA(nullptr, text.c_str(), 0), KVXERR_INVALHANDLE);
    EXPECT_EQ(KVX_generatePcm(nullptr, buffer.data(), 64, &written), KVXERR_INVALHANDLE);
    EXPECT_EQ(KVX_PcmGenerateStop(nullptr), KVXERR_INVALHANDLE);

    // A reset ends the open utterance.
    ASSERT_EQ(KVX_generatePcmStartA(h, text.c_str(), 0), 0u);
    ASSERT_EQ(KVX_reset(h), 0u);
    EXPECT_EQ(generatePlain(), KVXERR_SEQUENCE);
}

}  // namespace
}  // namespace kvx::api::testing
