// The entry points of the linguistic and waveform libraries that the engine's components call.
//
// The components reach their libraries only through these tables, so that an engine can run
// over stand-ins (in tests) and so that a component whose library is not available fails
// plainly (KVXERR_INVALHANDLE) instead of pretending to work.
#pragma once

#include <cstdint>

#include "kvxlang/kvxlang.h"

namespace kvx::api {

struct LinguisticLibrary {
    int32_t (*create)(LNG2_HANDLE* handle, Lng2DictionarySet* set, int32_t nested);
    int32_t (*destroy)(LNG2_HANDLE handle);
    int32_t (*reset)(LNG2_HANDLE handle);
};

// A waveform library handle; opaque.
typedef struct SynthHandleTag* SynthLibraryHandle;

struct WaveformLibrary {
    int32_t (*create)(SynthLibraryHandle* handle, const char* wavePath);
    int32_t (*destroy)(SynthLibraryHandle handle);
};

struct ComponentLibraries {
    const LinguisticLibrary* linguistic;  // null: not available
    const WaveformLibrary* waveform;      // null: not available
};

// The libraries this build is linked with.
const ComponentLibraries& linkedLibraries();

}  // namespace kvx::api
