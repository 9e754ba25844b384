// Synchronous generation of audio from a phonetic symbol string: the plain family
// (KVX_generatePcm*) and the family with marks and boundary information (KVX_PcmGenerate*).
// A host starts an utterance, generates until the result is 0, then stops; the two families
// never act on each other's utterance.
#include <cstring>

#include "kvxapi/exports/export_frame.h"
#include "kvxapi/framework/text_conversion.h"
#include "kvxapi/waveform/divided_text_copy.h"

using namespace kvx::api;

namespace {

using Family = KvxWaveform::Family;

KvxWaveform& waveformOf(KVX_HANDLE handle) {
    return KvxEngine::fromHandle(handle)->waveform();
}

uint32_t generate(KVX_HANDLE handle, void* buffer, uint32_t size, uint32_t* written,
                  KVX_BOUNDINFO* boundary, Family family) {
    if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
    if (written == nullptr) return failWith(KVXERR_INVALPARAM);
    bool more = false;
    uint32_t count = 0;
    if (!waveformOf(handle).generate(buffer, size, &count, &more, boundary, family)) {
        return statusOf(false);
    }
    *written = count;
    return more ? 1 : 0;
}

uint32_t stop(KVX_HANDLE handle, Family family) {
    if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
    return statusOf(waveformOf(handle).stop(family));
}

}  // namespace

extern "C" {

KVX_API uint32_t KVX_CDECL KVX_generatePcmStartA(KVX_HANDLE handle, const char* phonetic,
                                                 uint32_t length) {
    return guarded([&]() -> uint32_t {
        if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
        return statusOf(waveformOf(handle).prepare(phonetic, length, 0, nullptr));
    });
}

KVX_API uint32_t KVX_CDECL KVX_generatePcmStartW(KVX_HANDLE handle, const KVX_WCHAR* phonetic) {
    return guarded([&]() -> uint32_t {
        if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
        ProcessHeapPtr<char> narrow = wideToMultiByte(phonetic);
        if (!narrow) return failWith(KVXERR_INVALPARAM);
        uint32_t length = static_cast<uint32_t>(std::strlen(narrow.get()));
        return statusOf(waveformOf(handle).prepare(narrow.get(), length, 0, nullptr));
    });
}

KVX_API uint32_t KVX_CDECL KVX_generatePcm(KVX_HANDLE handle, void* buffer, uint32_t size,
                                           uint32_t* written) {
    return guarded(
        [&] { return generate(handle, buffer, size, written, nullptr, Family::kPlain); });
}

KVX_API uint32_t KVX_CDECL KVX_generatePcmStop(KVX_HANDLE handle) {
    return guarded([&] { return stop(handle, Family::kPlain); });
}

KVX_API uint32_t KVX_CDECL KVX_PcmGenerateStartA(KVX_HANDLE handle, const char* phonetic,
                                                 uint32_t length, KVX_DIVTEXTA* marks) {
    return guarded([&]() -> uint32_t {
        if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
        return statusOf(waveformOf(handle).prepare(phonetic, length, 1, marks));
    });
}

KVX_API uint32_t KVX_CDECL KVX_PcmGenerateStartW(KVX_HANDLE handle, const KVX_WCHAR* phonetic,
                                                 uint32_t /*ignored*/, KVX_DIVTEXTW* marks) {
    return guarded([&]() -> uint32_t {
        if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
        ProcessHeapPtr<char> narrow = wideToMultiByte(phonetic);
        uint32_t length = narrow ? static_cast<uint32_t>(std::strlen(narrow.get())) : 0;
        DividedTextListPtr narrowMarks;
        if (uint32_t error = copyDividedTextToMultiByte(marks, &narrowMarks)) {
            return failWith(error);
        }
        return statusOf(waveformOf(handle).prepare(narrow.get(), length, 1, narrowMarks.get()));
    });
}

KVX_API uint32_t KVX_CDECL KVX_PcmGenerate(KVX_HANDLE handle, void* buffer, uint32_t size,
                                           uint32_t* written, KVX_BOUNDINFO* boundary) {
    return guarded(
        [&] { return generate(handle, buffer, size, written, boundary, Family::kMarked); });
}

KVX_API uint32_t KVX_CDECL KVX_PcmGenerateStop(KVX_HANDLE handle) {
    return guarded([&] { return stop(handle, Family::kMarked); });
}

KVX_API void KVX_CDECL KVX_PcmGenerateFree(KVX_BOUNDINFO* boundary) {
    // The arrays, string and list of the record were made by the waveform library.
    guardedVoid([&] { SYT2_freeBoundInfo(reinterpret_cast<BoundInfo*>(boundary)); });
}

}  // extern "C"
