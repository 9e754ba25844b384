/*
 * Maps element codes to short text labels. Consonant codes and the nasal come from one table, the
 * vowels from a second, and the geminate, long vowel, record codes and pad from a switch.
 */
#include "kvxwave/prosody/element.h"

namespace kvx::wave::prosody {

const char* elementLabel(uint8_t code) {
    // Indexed directly by code: 0 reads "Q", 0x01 through 0x1E follow the order of the cons codes,
    // and 0x1F, which is vowel::kNasal, reads "N".
    static const char* const kConsonants[] = {"Q",  "r",  "rY",  "w",  "y",  "n",  "nY", "m",
                                              "mY", "ng", "ngy", "z",  "j",  "b",  "bY", "d",
                                              "dY", "g",  "gY",  "f",  "hY", "kY", "t",  "pY",
                                              "h",  "s",  "sH",  "cH", "tS", "k",  "p",  "N"};
    // The two devoiced vowels, 0x25 and 0x26, are shown in lower case.
    static const char* const kVowels[] = {"A", "I", "U", "E", "O", "i", "u"};
    if (code <= 0x1F) return kConsonants[code];
    if (code >= 0x20 && code <= 0x26) return kVowels[code - 0x20];
    switch (code) {
        case 0x30:
            return "q";
        case 0x31:
            return "-";
        case 0x40:
            return "AT0";
        case 0x41:
            return "AT1";
        case 0x42:
            return "WT0";
        case 0x43:
            return "WT1";
        case 0x44:
            return "ST0";
        case 0x45:
            return "ST1";
        case 0x50:
            return "PH0";
        case 0x51:
            return "PH1";
        case 0x59:
            return "BP0";
        case 0x5A:
            return "BP1";
        case 0x5B:
            return "BP2";
        case 0x5F:
            return "BP3";
        case 0x60:
            return "TK";
        case 0xEE:
            return "QQ";
        case 0xFF:
            return "PAD";
        // Any code outside the ranges and cases above, for example 0x27 or 0x46, has no label.
        default:
            return nullptr;
    }
}

}  // namespace kvx::wave::prosody
