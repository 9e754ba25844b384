// Tables the phrasing and accent rules read: the prosodic attributes of every part-of-speech
// code and the relation values of chunk links. Generated under tables/ by
// tools/prosody/make_prosody_tables.py.
#pragma once

#include <cstdint>

#include "kvxlang/dict/linguistic_tables.h"

namespace kvxlang {

struct PartOfSpeechAttributes {
    uint8_t prosodicClass;  // 0..16
    uint8_t attributeA;     // 0..6
    uint8_t subclass;       // 0..7
    uint8_t reserved;       // 0
};

// Indexed by part-of-speech code 0..797; code 999 has no entry.
extern const PartOfSpeechAttributes kPartOfSpeechAttributes[kMaxPartOfSpeech + 1];

// For a target chunk of type t (1..10) and modifier kind k (1..56) and a modifying chunk of
// kind m (1..56); a value v gives relation type v / 10 and strength v % 10.
constexpr int kRelationTableSize = 33600;
extern const int8_t kRelationTable[kRelationTableSize];

inline int relationIndex(int t, int k, int m) {
    return ((((t - 1) * 3 + (k - 1) / 20) * 56 + (m - 1)) * 20 + (k - 1) % 20);
}

}  // namespace kvxlang
