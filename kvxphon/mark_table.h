// Accent, devoicing and boundary marks of the two notations and how they correspond.
#pragma once

#include <cstddef>
#include <string>

namespace kvxphon {

struct BoundaryMark {
    const char16_t* from;  // spelling in the source notation
    const char16_t* to;    // spelling in the target notation
    bool unitEnd;          // ends a reading unit (a pause or a sentence end)
};

// Longest engine boundary mark at symbols[pos..] with its JEITA form, or null.
const BoundaryMark* MatchEngineBoundary(const std::u16string& symbols, size_t pos);

// Longest JEITA boundary mark at symbols[pos..] with its engine form, or null.
const BoundaryMark* MatchJeitaBoundary(const std::u16string& symbols, size_t pos);

// Accent nucleus marks of the engine (three accent-phrase kinds) and JEITA's one mark.
bool IsEngineAccentMark(char16_t symbol);
constexpr char16_t kJeitaAccent = u'’';
constexpr char16_t kEngineAccent = u'’';

// JEITA writes this before a mora whose vowel is devoiced.
constexpr char16_t kJeitaDevoiced = u'＿';

}  // namespace kvxphon
