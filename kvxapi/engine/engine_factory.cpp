#include "kvxapi/engine/engine_factory.h"

#include <new>

#include "kvxapi/framework/last_error.h"

namespace kvx::api {
namespace {

uint32_t failWithCode(uint32_t code) {
    recordError(code);
    return code;
}

}  // namespace

uint32_t createEngine(KVX_HANDLE* handle, KVX_CREATEPARAMA* param,
                      const ComponentLibraries& libraries) {
    std::shared_ptr<KvxEngine> engine;
    try {
        engine = std::make_shared<KvxEngine>(libraries);
    } catch (const std::bad_alloc&) {
        return failWithCode(KVXERR_NOMEM);
    }
    return createEngine(handle, param, std::move(engine));
}

uint32_t createEngine(KVX_HANDLE* handle, KVX_CREATEPARAMA* param,
                      std::shared_ptr<KvxEngine> engine) {
    // The result has nowhere to go: refuse before anything is built.
    if (handle == nullptr) return failWithCode(KVXERR_INVALPARAM);
    if (!engine) return failWithCode(KVXERR_NOMEM);
    if (!engine->initialize(param)) {
        uint32_t code = lastError();
        engine.reset();  // a worker that could not be stopped keeps it until it ends
        return failWithCode(code != 0 ? code : KVXERR_UNEXPECTED);
    }
    KvxEngine* raw = engine.get();
    raw->holdForHost(std::move(engine));
    *handle = raw->asHandle();
    return 0;
}

uint32_t deleteEngine(KVX_HANDLE handle) {
    if (handle == nullptr) return failWithCode(KVXERR_INVALHANDLE);
    KvxEngine* engine = KvxEngine::fromHandle(handle);
    // Deleting from a notification of the engine's own worker would wait for itself.
    if (engine->isInitialized() && engine->notifyMode() != KVXMODE_SYNC &&
        engine->isCurrentThread()) {
        return failWithCode(KVXERR_BUSY);
    }
    bool ok = engine->terminate();
    uint32_t code = ok ? 0 : lastError();
    std::shared_ptr<KvxEngine> reference = engine->releaseFromHost();
    reference.reset();
    if (ok) return 0;
    return failWithCode(code != 0 ? code : KVXERR_UNEXPECTED);
}

}  // namespace kvx::api
