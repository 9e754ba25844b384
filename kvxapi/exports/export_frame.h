// What every export does around its body: nothing thrown crosses the interface, and every
// failure is both returned and recorded as the calling thread's last error.
#pragma once

#include <cstdint>
#include <new>

#include "kvxapi/engine/engine.h"
#include "kvxapi/framework/last_error.h"
#include "kvxapi/kvxapi.h"

namespace kvx::api {

// Records and returns code.
inline uint32_t failWith(uint32_t code) {
    recordError(code);
    return code;
}

// The result of an export whose operation reported ok: 0, or the recorded failure. A failure
// that left no code behind is never reported as success.
inline uint32_t statusOf(bool ok) {
    if (ok) return 0;
    uint32_t code = lastError();
    return code != 0 ? code : failWith(KVXERR_UNEXPECTED);
}

// Runs an export body, turning anything thrown into a status.
template <class Body>
uint32_t guarded(Body&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return failWith(KVXERR_NOMEM);
    } catch (...) {
        return failWith(KVXERR_UNEXPECTED);
    }
}

// For results without a status.
template <class Body>
void guardedVoid(Body&& body) noexcept {
    try {
        body();
    } catch (...) {
    }
}

// What an operation whose component does not offer it yet answers: the component the
// operation needs is not there.
inline uint32_t notAvailable() {
    return failWith(KVXERR_INVALHANDLE);
}

}  // namespace kvx::api
