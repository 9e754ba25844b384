// Scheduling points for tests that must force one interleaving of threads or processes.
//
// A test program that defines kvxPlatformTestPoint (with default visibility) is called at each
// point with the point's name and may hold the calling thread there. Elsewhere the symbol is
// absent and a point costs one comparison.
#pragma once

extern "C" void kvxPlatformTestPoint(const char* where) __attribute__((weak));

namespace kvx::platform {

inline void testPoint(const char* where) {
    if (kvxPlatformTestPoint != nullptr) kvxPlatformTestPoint(where);
}

}  // namespace kvx::platform
