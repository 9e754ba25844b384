// The library's three exports.
#include "kvxphon/conversion.h"
#include "kvxphon/kvxphon.h"
#include "platform/win32.h"

namespace {

void* AllocateOnProcessHeap(size_t bytes) {
    return HeapAlloc(GetProcessHeap(), 0, bytes);
}

}  // namespace

extern "C" {

KVXPHON_API int32_t KVXPHON_CALL PhonemeConvVX2JEITA(const char* source, char** result) {
    return kvxphon::Convert(kvxphon::Direction::kEngineToJeita, source, result,
                            AllocateOnProcessHeap);
}

KVXPHON_API int32_t KVXPHON_CALL PhonemeConvJEITA2VX(const char* source, char** result) {
    return kvxphon::Convert(kvxphon::Direction::kJeitaToEngine, source, result,
                            AllocateOnProcessHeap);
}

KVXPHON_API int32_t KVXPHON_CALL PhonemeConvFree(char* result) {
    if (result == nullptr) return -1;
    return HeapFree(GetProcessHeap(), 0, result) ? 0 : -1;
}

}  // extern "C"
