// Wave formats and wave dictionary information; none of these needs an engine.
#include "kvxapi/exports/export_frame.h"
#include "kvxapi/formats/output_caps.h"
#include "kvxapi/formats/wave_dictionary_info.h"
#include "kvxapi/formats/wave_format_table.h"
#include "kvxapi/framework/heap_block.h"
#include "kvxapi/framework/text_conversion.h"

using namespace kvx::api;

static_assert(sizeof(WAVEFORMATEX) == 18, "the Win32 wave format record has no padding");

namespace {

uint32_t statusOrFailure(uint32_t error) {
    return error == 0 ? 0 : failWith(error);
}

}  // namespace

extern "C" {

KVX_API uint32_t KVX_CDECL KVX_getWaveDicInfoA(const char* path, KVX_WAVEDICINFO* info) {
    return guarded(
        [&]() -> uint32_t { return statusOrFailure(readWaveDictionaryInfo(path, info)); });
}

KVX_API uint32_t KVX_CDECL KVX_getWaveDicInfoW(const KVX_WCHAR* path, KVX_WAVEDICINFO* info) {
    return guarded([&]() -> uint32_t {
        ProcessHeapPtr<char> narrow;
        if (uint32_t error = widePathToMultiByte(path, &narrow)) return failWith(error);
        return KVX_getWaveDicInfoA(narrow.get(), info);
    });
}

KVX_API uint32_t KVX_CDECL KVX_getWaveOutCapsA(const char* path, int32_t formatTag,
                                               int32_t* voiceFlags, int32_t* formatFlag) {
    return guarded([&]() -> uint32_t {
        return statusOrFailure(waveOutputCaps(path, formatTag, voiceFlags, formatFlag));
    });
}

KVX_API uint32_t KVX_CDECL KVX_getWaveOutCapsW(const KVX_WCHAR* path, int32_t formatTag,
                                               int32_t* voiceFlags, int32_t* formatFlag) {
    return guarded([&]() -> uint32_t {
        ProcessHeapPtr<char> narrow;
        if (uint32_t error = widePathToMultiByte(path, &narrow)) return failWith(error);
        return KVX_getWaveOutCapsA(narrow.get(), formatTag, voiceFlags, formatFlag);
    });
}

KVX_API uint32_t KVX_CDECL KVX_createWaveFormat(int32_t formatTag, uint32_t formatFlag,
                                                WAVEFORMATEX** format) {
    return guarded([&]() -> uint32_t {
        if (format == nullptr) return failWith(KVXERR_INVALPARAM);
        ProcessHeapPtr<WAVEFORMATEX> block = allocateOnProcessHeap<WAVEFORMATEX>(1);
        if (!block) return failWith(KVXERR_NOMEM);
        if (!fillWaveFormat(formatTag, formatFlag, block.get())) {
            return failWith(KVXERR_INVALPARAM);
        }
        *format = block.release();
        return 0;
    });
}

KVX_API uint32_t KVX_CDECL KVX_freeWaveFormat(WAVEFORMATEX* format) {
    return guarded([&]() -> uint32_t {
        ProcessHeapPtr<WAVEFORMATEX> release(format);
        return 0;
    });
}

}  // extern "C"
