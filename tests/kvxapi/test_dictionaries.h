// The system dictionaries that the build compiles with kvxdic from tests/fixtures, for the
// tests that run the real linguistic library.
#pragma once

namespace kvx::api::testing {

// A few everyday words and one fixed expression (tests/fixtures/system_basic.src).
inline const char* basicSystemDictionary() {
    return KVX_TEST_DICTIONARY_DIR "/system_basic.dic";
}

}  // namespace kvx::api::testing
