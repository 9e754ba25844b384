#include "kvxlang/dict/user_dictionary_lookup.h"

namespace kvxlang {

// No words are stored in user dictionaries or the lexicon yet, so nothing begins anywhere.
int32_t lookupLexiconWords(Lng2Handle& handle, const char* text, UserWordSink sink, void* context) {
    (void)handle;
    (void)text;
    (void)sink;
    (void)context;
    return 0;
}

int32_t lookupUserDictionaryWords(Lng2Handle& handle, const char* text, UserWordSink sink,
                                  void* context) {
    (void)handle;
    (void)text;
    (void)sink;
    (void)context;
    return 0;
}

}  // namespace kvxlang
