// Keeps C++ exceptions inside the library: an entry point whose body runs out of memory
// answers LNG2RET_NOMEM.
#pragma once

#include <cstdint>
#include <exception>

#include "kvxlang/kvxlang.h"

namespace kvxlang {

template <typename Body>
int32_t guardedCall(Body&& body) noexcept {
    try {
        return body();
    } catch (const std::exception&) {
        return LNG2RET_NOMEM;
    }
}

}  // namespace kvxlang
