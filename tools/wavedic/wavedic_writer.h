// Builds wave dictionary files: the exact inverse of the engine's reader.
//
// A voice is given as its header fields, its samples (16-bit linear; the writer codes them in
// the dictionary's sample coding), its units as segment lists of pitch marks, the unit index
// that points at those units, the value lists and the selection tables. The writer lays the
// blocks out after the header in a fixed order and checks every limit of the format, so a
// voice it accepts is a file the reader accepts.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kvx::tools::wavedic {

// One word of a segment list and its payload.
struct SegmentWord {
    enum Kind : uint8_t { kSilence = 0, kPulse = 1, kUnvoiced = 2, kVoicedRun = 3 };
    Kind kind = kSilence;
    uint32_t value = 0;             // sample position (P, S, W) or length (Q); below 2^29
    int16_t length = 0;             // P and S: the segment's length
    std::vector<uint16_t> periods;  // W: period lengths l1..lm, at most 255
};

// The segment list of one recorded unit; the continuation bits are set by the writer.
using UnitSegments = std::vector<SegmentWord>;

// An entry of the unit index: which unit (an index into WaveVoice::units) and the class of
// its last segment (0..63).
struct UnitIndexEntry {
    uint32_t unit = 0;
    uint8_t lastClass = 0;
};

struct SelectionTables {
    std::vector<std::array<uint16_t, 41>> tableA;
    std::vector<std::array<uint16_t, 7>> tableB;
    // Cumulative end positions of the candidate groups in tables D and E, as meant (the writer
    // stores the entries beyond 65535 in their wrapped form).
    std::vector<uint32_t> tableC;
    std::vector<uint16_t> tableD;  // candidate unit record numbers
    std::vector<uint8_t> tableE;   // candidate entry numbers within the record
};

struct WaveVoice {
    uint8_t voiceFlag = 1;  // 1 or 2 for a usable voice (other values are written as given)
    uint8_t voiceVariant = 0;
    uint8_t level = 2;
    uint32_t sampleRate = 16000;
    uint8_t sampleCoding = 0;               // 0 linear, 1 mu-law, 3 mu-law with nibbles swapped
    std::array<uint16_t, 5> pitchLevels{};  // 1/64 Hz
    uint16_t deemphasis = 0;                // 1/65536
    uint32_t workBufferBytes = 0;           // 0: twice the sample count of the longest unit
    std::string creationDate = "Thu Jan  1 00:00:00 1970\n";  // asctime form, 25 bytes

    std::vector<int16_t> samples;
    std::vector<UnitSegments> units;
    std::vector<std::vector<UnitIndexEntry>> unitIndex;  // records, at most 1025
    std::vector<std::vector<uint16_t>> valueLists;
    SelectionTables tables;
};

// Lays the voice out as a file image. False with a message when the voice breaks a limit of
// the format.
bool buildWaveDictionary(const WaveVoice& voice, std::vector<uint8_t>* image, std::string* error);

// Builds the file and puts it in place of any file at `path` (through a temporary file and
// a rename, so that an engine mapping the old file keeps it).
bool writeWaveDictionary(const WaveVoice& voice, const std::string& path, std::string* error);

// G.711 mu-law compression of a 16-bit sample (the inverse of the reader's expansion).
uint8_t muLawCompress(int16_t sample);

}  // namespace kvx::tools::wavedic
