// Creating and deleting engines for the host, over a given set of component libraries.
#pragma once

#include <memory>

#include "kvxapi/engine/engine.h"

namespace kvx::api {

// Builds and initialises an engine; on success stores it in *handle (written only then) and
// returns 0, otherwise the failure's code.
uint32_t createEngine(KVX_HANDLE* handle, KVX_CREATEPARAMA* param,
                      const ComponentLibraries& libraries);
// The same with an engine already constructed (of any class derived from KvxEngine).
uint32_t createEngine(KVX_HANDLE* handle, KVX_CREATEPARAMA* param,
                      std::shared_ptr<KvxEngine> engine);

// Terminates the engine and drops the host's reference. From the engine's own worker the
// call is refused with KVXERR_BUSY and the handle stays valid.
uint32_t deleteEngine(KVX_HANDLE handle);

}  // namespace kvx::api
