// The words of user dictionaries and of the lexicon that can begin at a place of the text, as
// the lattice asks for them.
#pragma once

#include <cstdint>

#include "kvxlang/dict/word_record.h"

struct Lng2Handle;

namespace kvxlang {

// Receives one word (record kind 3, text valid only during the call); false stops the search.
using UserWordSink = bool (*)(void* context, const WordRecord& record);

// Calls `sink` for every lexicon word whose surface begins `text` (Shift_JIS, NUL-terminated, at
// most 254 characters). Returns 0 or a negative LNG2RET_ code.
int32_t lookupLexiconWords(Lng2Handle& handle, const char* text, UserWordSink sink, void* context);

// Calls `sink` for every entry of the handle's user dictionaries, in slot order, each under its
// shared lock, whose surface begins `text`. Returns 0 or a negative LNG2RET_ code.
int32_t lookupUserDictionaryWords(Lng2Handle& handle, const char* text, UserWordSink sink,
                                  void* context);

}  // namespace kvxlang
