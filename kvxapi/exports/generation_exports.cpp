// Synchronous generation of audio from a phonetic symbol string.
#include "kvxapi/exports/export_frame.h"

using namespace kvx::api;

namespace {

// Generation runs on the waveform component, whose synthesis operations are not part of
// this build: every call that passes its own checks finds no component to run on.
uint32_t start(KVX_HANDLE handle, const void* phonetic) {
    if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
    if (!KvxEngine::fromHandle(handle)->waveform().hasHandle()) return notAvailable();
    if (phonetic == nullptr) return failWith(KVXERR_INVALPARAM);
    return notAvailable();
}

uint32_t generate(KVX_HANDLE handle, const void* buffer, uint32_t size, uint32_t* written) {
    if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
    if (written == nullptr) return failWith(KVXERR_INVALPARAM);
    if (!KvxEngine::fromHandle(handle)->waveform().hasHandle()) return notAvailable();
    if (buffer == nullptr || size == 0) return failWith(KVXERR_INVALPARAM);
    return notAvailable();
}

uint32_t stop(KVX_HANDLE handle) {
    if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
    return notAvailable();
}

}  // namespace

extern "C" {

KVX_API uint32_t KVX_CDECL KVX_generatePcmStartA(KVX_HANDLE handle, const char* phonetic,
                                                 uint32_t /*length*/) {
    return guarded([&] { return start(handle, phonetic); });
}

KVX_API uint32_t KVX_CDECL KVX_generatePcmStartW(KVX_HANDLE handle, const KVX_WCHAR* phonetic) {
    return guarded([&]() -> uint32_t {
        if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
        if (phonetic == nullptr || phonetic[0] == 0) return failWith(KVXERR_INVALPARAM);
        return start(handle, phonetic);
    });
}

KVX_API uint32_t KVX_CDECL KVX_generatePcm(KVX_HANDLE handle, void* buffer, uint32_t size,
                                           uint32_t* written) {
    return guarded([&] { return generate(handle, buffer, size, written); });
}

KVX_API uint32_t KVX_CDECL KVX_generatePcmStop(KVX_HANDLE handle) {
    return guarded([&] { return stop(handle); });
}

KVX_API uint32_t KVX_CDECL KVX_PcmGenerateStartA(KVX_HANDLE handle, const char* phonetic,
                                                 uint32_t /*length*/, KVX_DIVTEXTA* /*marks*/) {
    return guarded([&] { return start(handle, phonetic); });
}

KVX_API uint32_t KVX_CDECL KVX_PcmGenerateStartW(KVX_HANDLE handle, const KVX_WCHAR* phonetic,
                                                 uint32_t /*ignored*/, KVX_DIVTEXTW* /*marks*/) {
    return guarded([&] { return start(handle, phonetic); });
}

KVX_API uint32_t KVX_CDECL KVX_PcmGenerate(KVX_HANDLE handle, void* buffer, uint32_t size,
                                           uint32_t* written, KVX_BOUNDINFO* /*boundary*/) {
    return guarded([&] { return generate(handle, buffer, size, written); });
}

KVX_API uint32_t KVX_CDECL KVX_PcmGenerateStop(KVX_HANDLE handle) {
    return guarded([&] { return stop(handle); });
}

KVX_API void KVX_CDECL KVX_PcmGenerateFree(KVX_BOUNDINFO* /*boundary*/) {
    // Boundary information comes only from marked generation, which this build cannot run:
    // there is nothing of ours to release.
}

}  // extern "C"
