#include "kvxapi/framework/last_error.h"

namespace kvx::api {
namespace {
// One slot per thread for the whole process, shared by every engine.
thread_local uint32_t tlsLastError = 0;
}  // namespace

void recordError(uint32_t code) {
    tlsLastError = code;
}
uint32_t lastError() {
    return tlsLastError;
}
void clearLastError() {
    tlsLastError = 0;
}

}  // namespace kvx::api
