/*
 * Maps recorded phoneme names to the 41 unit-selection classes and back, and sorts classes by how
 * their samples are cut. Three constant tables serve the lookups: kNames for name to class, and
 * kPhonemeNames and kClassNames, both indexed by class number.
 */
#include "tools/kvxvoice/phoneme_classes.h"

namespace kvx::tools::voice {
namespace {

// One entry of the name-to-class table; several names share a class, so the mapping only partly
// inverts.
struct NameClass {
    const char* name;
    int cls;
};

// Open JTalk's phoneme names. Devoiced a, e and o are rare and sound like the voiced vowels
// cut short, so they share their classes; "v" is spoken as b, "ty" as the t of "ティ".
constexpr NameClass kNames[] = {
    {"sil", 0}, {"pau", 0}, {"a", 1},   {"i", 2},   {"u", 3},   {"e", 4},   {"o", 5},   {"A", 1},
    {"I", 6},   {"U", 7},   {"E", 4},   {"O", 5},   {"N", 8},   {"cl", 9},  {"r", 10},  {"ry", 11},
    {"w", 12},  {"y", 13},  {"n", 14},  {"ny", 15}, {"m", 16},  {"my", 17}, {"z", 20},  {"j", 21},
    {"b", 22},  {"v", 22},  {"by", 23}, {"d", 24},  {"dy", 25}, {"g", 26},  {"gy", 27}, {"f", 28},
    {"hy", 29}, {"ky", 30}, {"t", 31},  {"ty", 31}, {"py", 32}, {"h", 33},  {"s", 34},  {"sh", 35},
    {"ch", 36}, {"ts", 37}, {"k", 38},  {"p", 39},
};

// Indexed by class, so the order must follow the header's class numbers: index 18 is "ng", and 40
// is "QQ".
constexpr const char* kClassNames[kClassCount] = {
    "sil", "a",  "i",  "u",  "e",  "o",   "i0", "u0", "N",  "q",  "r", "ry", "w",  "y",
    "n",   "ny", "m",  "my", "ng", "ngy", "z",  "j",  "b",  "by", "d", "dy", "g",  "gy",
    "f",   "hy", "ky", "t",  "py", "h",   "s",  "sh", "ch", "ts", "k", "p",  "QQ",
};

// Indexed like kClassNames; classes 18 and 19 hold nullptr, and class 40 maps back to "sil", which
// classOfPhoneme turns into 0, not 40.
constexpr const char* kPhonemeNames[kClassCount] = {
    "sil", "a",  "i",  "u",  "e",     "o",     "I", "U",  "N",  "cl", "r", "ry", "w",   "y",
    "n",   "ny", "m",  "my", nullptr, nullptr, "z", "j",  "b",  "by", "d", "dy", "g",   "gy",
    "f",   "hy", "ky", "t",  "py",    "h",     "s", "sh", "ch", "ts", "k", "p",  "sil",
};

}  // namespace

// Out-of-range classes and the nasal g forms give nullptr, so callers must check before use.
const char* phonemeNameOfClass(int cls) {
    return cls >= 0 && cls < kClassCount ? kPhonemeNames[cls] : nullptr;
}

// Linear, case-sensitive search: "I" gives 6 (devoiced) but "i" gives 2, and no name yields 18, 19
// or 40.
int classOfPhoneme(const std::string& name) {
    for (const NameClass& n : kNames) {
        if (name == n.name) return n.cls;
    }
    return kNoClass;
}

PhonemeKind kindOfClass(int cls) {
    if (cls == kSilence || cls == kSentenceEnd) return PhonemeKind::kSilence;
    if (cls == kDevoicedI || cls == kDevoicedU || cls == kGeminate) return PhonemeKind::kUnvoiced;
    // Classes 28 to 39 (f, hy, ky, t, py, h, s, sh, ch, ts, k, p) are unvoiced; 10 to 27, the
    // nasal g forms included, fall through as voiced, like the vowels and N.
    if (cls >= 28 && cls <= kLastConsonant) return PhonemeKind::kUnvoiced;
    return PhonemeKind::kVoiced;
}

// Out of range gives "?" rather than nullptr, so reports can print the result directly.
const char* className(int cls) {
    return cls >= 0 && cls < kClassCount ? kClassNames[cls] : "?";
}

}  // namespace kvx::tools::voice
