// The entry points of the linguistic and waveform libraries that the engine's components call.
//
// The components reach their libraries only through these tables, so that an engine can run
// over stand-ins (in tests) and so that a component whose library is not available fails
// plainly (KVXERR_INVALHANDLE) instead of pretending to work.
#pragma once

#include <cstdint>

#include "kvxlang/kvxlang.h"
#include "kvxwave/kvxwave.h"

namespace kvx::api {

struct LinguisticLibrary {
    int32_t (*create)(LNG2_HANDLE* handle, Lng2DictionarySet* set, int32_t nested);
    int32_t (*destroy)(LNG2_HANDLE handle);
    int32_t (*reset)(LNG2_HANDLE handle);
    // Analysis, properties and the library's own memory. A library that leaves one of these
    // null does not offer it: the operation then fails with KVXERR_INVALHANDLE.
    int32_t (*analyze)(LNG2_HANDLE handle, Lng2AnalyzeRecord* record, Lng2DivText** divided,
                       int32_t divisionMode) = nullptr;
    int32_t (*getProperty)(LNG2_HANDLE handle, int32_t id, int32_t* value) = nullptr;
    int32_t (*setProperty)(LNG2_HANDLE handle, int32_t id, int32_t value) = nullptr;
    int32_t (*freeMem)(void* memory) = nullptr;
    int32_t (*freeDivText)(Lng2DivText* list) = nullptr;
    // User dictionaries and the lexicon.
    int32_t (*changeUserDic)(LNG2_HANDLE handle, Lng2DictionarySet* set) = nullptr;
    int32_t (*appendWord)(LNG2_HANDLE handle, Lng2WordRecord* word) = nullptr;
    int32_t (*deleteWord)(LNG2_HANDLE handle, Lng2WordRecord* word) = nullptr;
    int32_t (*searchWord)(LNG2_HANDLE handle, Lng2WordRecord* word) = nullptr;
    int32_t (*appendLexiconWord)(LNG2_HANDLE handle, Lng2LexiconRecord* word) = nullptr;
    int32_t (*deleteLexiconWord)(LNG2_HANDLE handle, Lng2LexiconRecord* word) = nullptr;
    int32_t (*searchLexiconWord)(LNG2_HANDLE handle, Lng2LexiconRecord* word) = nullptr;
};

// A waveform library handle; opaque.
typedef SYT2_HANDLE SynthLibraryHandle;

struct WaveformLibrary {
    int32_t (*create)(SynthLibraryHandle* handle, const char* wavePath);
    int32_t (*destroy)(SynthLibraryHandle handle);
    // Generation and voice properties. A library that leaves one of these null does not
    // offer it: the operation then fails with KVXERR_INVALHANDLE.
    int32_t (*prepare)(SynthLibraryHandle handle, const char* text, uint32_t length,
                       int32_t markMode, const Lng2DivText* marks) = nullptr;
    int32_t (*generate)(SynthLibraryHandle handle, void* buffer, uint32_t size, uint32_t* written,
                        BoundInfo* bound) = nullptr;
    int32_t (*stop)(SynthLibraryHandle handle) = nullptr;
    int32_t (*getProperty)(SynthLibraryHandle handle, int32_t id, int32_t* value) = nullptr;
    int32_t (*setProperty)(SynthLibraryHandle handle, int32_t id, int32_t value) = nullptr;
    int32_t (*getProperty2)(SynthLibraryHandle handle, int32_t id, double* value) = nullptr;
    int32_t (*setProperty2)(SynthLibraryHandle handle, int32_t id, double value) = nullptr;
    void (*freeBoundInfo)(BoundInfo* bound) = nullptr;
};

struct ComponentLibraries {
    const LinguisticLibrary* linguistic;  // null: not available
    const WaveformLibrary* waveform;      // null: not available
};

// The libraries this build is linked with.
const ComponentLibraries& linkedLibraries();

}  // namespace kvx::api
