// Prepares the words of a unit's path for prosody: their accent attributes from the dictionary
// record, and their prosodic class, subclass, attribute byte a and initial boundary state.
#pragma once

#include "kvxlang/analysis/unit_context.h"

namespace kvxlang {

// Fills every word's eight accent attributes from its record's two-byte attribute (A1, A2, F0,
// V0) and four-byte attribute (low nibbles: F1, V1, F2, V2). The record is only read, so a word
// of a fixed expression never changes the expression's shared record. Words without a record
// are left alone.
void unpackAccentAttributes(UnitContext& unit);

// Gives every word with a record its prosodic class, subclass, attribute byte a and initial
// boundary state from its record kind, part of speech and surface, and from the next word.
void setWordAttributes(UnitContext& unit);

}  // namespace kvxlang
