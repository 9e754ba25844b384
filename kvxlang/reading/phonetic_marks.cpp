#include "kvxlang/reading/phonetic_marks.h"

namespace kvxlang {

const char kMarkDevoiced[] = "\x81\x93";
const char kMarkNasal[] = "\x81\x95";
const char kMarkNoPause[] = "\x81\x97\x82\x4F";
const char kMarkWordEnd[] = "\x81\x90\x82\x76";
const char kMarkSentenceEnd[] = "\x81\x90\x82\x72";
const char kMarkAfterCommands[] = "\x81\x40";
const char kMarkCommandsOnly[] = "\x81\x43";
const char kMarkFixedSound[] = "\x81\x94";

namespace {

const char* const kAccentMarks[3] = {
    "\x81\x66",  // ’ type 0
    "\x81\x96",  // ＊ type 1
    "\x81\x68",  // ” type 2
};

const char* const kBoundaryMarks[8] = {
    nullptr,
    "\x81\x48",          // ？ question end
    "\x81\x44",          // ． sentence end
    "\x81\x43",          // ， comma pause
    "\x81\x45",          // ・ short pause
    "\x81\x5E\x81\x5E",  // ／／ major phrase boundary
    "\x81\x5E",          // ／ phrase boundary
    "\x81\x40",          // 　 minor phrase boundary
};

struct CommandLetter {
    uint16_t code;
    const char* letter;
};
const CommandLetter kCommandLetters[] = {
    {104, "\x82\x6C"},  // Ｍ male voice
    {105, "\x82\x65"},  // Ｆ female voice
    {106, "\x82\x72"},  // Ｓ speed
    {107, "\x82\x75"},  // Ｖ volume
    {108, "\x82\x73"},  // Ｔ voice quality
    {109, "\x82\x68"},  // Ｉ intonation
    {112, "\x82\x6B"},  // Ｌ speed table
    {114, "\x81\x94"},  // ＃ fixed sound
    {115, "\x82\x6F"},  // Ｐ pitch
};

const char* const kDigits[10] = {
    "\x82\x4F", "\x82\x50", "\x82\x51", "\x82\x52", "\x82\x53",
    "\x82\x54", "\x82\x55", "\x82\x56", "\x82\x57", "\x82\x58",
};

}  // namespace

const char* accentMark(uint8_t markType) {
    return kAccentMarks[markType <= 2 ? markType : 0];
}

const char* boundaryMark(uint16_t state) {
    return state >= 1 && state <= 7 ? kBoundaryMarks[state] : nullptr;
}

const char* commandLetter(uint16_t commandCode) {
    for (const CommandLetter& c : kCommandLetters)
        if (c.code == commandCode) return c.letter;
    return nullptr;
}

const char* fullWidthDigit(unsigned digit) {
    return kDigits[digit % 10];
}

}  // namespace kvxlang
