// Voice settings and the parameter mode of the waveform component.
#include "kvxapi/exports/export_frame.h"

using namespace kvx::api;

namespace {

bool hasWaveform(KVX_HANDLE handle) {
    return KvxEngine::fromHandle(handle)->waveform().hasHandle();
}

// Every setting needs an open waveform component; the settings themselves arrive with its
// synthesis operations.
template <class Out>
uint32_t getSetting(KVX_HANDLE handle, Out* value) {
    if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
    if (value == nullptr) return failWith(KVXERR_INVALPARAM);
    return notAvailable();
}

uint32_t setSetting(KVX_HANDLE handle) {
    if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
    return notAvailable();
}

}  // namespace

#define KVX_SETTING_PAIR(Name, Type)                                              \
    KVX_API uint32_t KVX_CDECL KVX_get##Name(KVX_HANDLE handle, Type* value) {    \
        return guarded([&] { return getSetting(handle, value); });                \
    }                                                                             \
    KVX_API uint32_t KVX_CDECL KVX_set##Name(KVX_HANDLE handle, Type /*value*/) { \
        return guarded([&] { return setSetting(handle); });                       \
    }

extern "C" {

KVX_SETTING_PAIR(VoiceType, int32_t)
KVX_SETTING_PAIR(Speed, int32_t)
KVX_SETTING_PAIR(SpeedRate, int32_t)
KVX_SETTING_PAIR(Pitch, int32_t)
KVX_SETTING_PAIR(Volume, int32_t)
KVX_SETTING_PAIR(Tone, int32_t)
KVX_SETTING_PAIR(Emphasis, int32_t)
KVX_SETTING_PAIR(Intonation, int32_t)
KVX_SETTING_PAIR(EchoRatio, double)
KVX_SETTING_PAIR(WaveMakeRatio, double)

KVX_API uint32_t KVX_CDECL KVX_ModeGet(KVX_HANDLE handle, int32_t* mode) {
    return guarded([&]() -> uint32_t {
        if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
        if (mode == nullptr) return failWith(KVXERR_INVALPARAM);
        if (!hasWaveform(handle)) {
            *mode = 0;  // an engine without waveform component is in the default mode
            return 0;
        }
        return notAvailable();
    });
}

KVX_API uint32_t KVX_CDECL KVX_ModeSet(KVX_HANDLE handle, int32_t /*mode*/) {
    return guarded([&]() -> uint32_t {
        if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
        if (!hasWaveform(handle)) return 0;  // nothing to set
        return notAvailable();
    });
}

KVX_API uint32_t KVX_CDECL KVX_getPitchByFrequency(KVX_HANDLE handle, uint32_t* frequency,
                                                   int32_t /*selector*/) {
    return guarded([&] { return getSetting(handle, frequency); });
}

KVX_API uint32_t KVX_CDECL KVX_setPitchByFrequency(KVX_HANDLE handle, uint32_t frequency) {
    return guarded([&]() -> uint32_t {
        if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
        if (frequency > 0xFFFF) return failWith(KVXERR_INVALPARAM);
        return notAvailable();
    });
}

KVX_API uint32_t KVX_CDECL KVX_getPitchRange(KVX_HANDLE handle, uint32_t* lowest,
                                             uint32_t* highest) {
    return guarded([&]() -> uint32_t {
        if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
        if (lowest == nullptr || highest == nullptr) return failWith(KVXERR_INVALPARAM);
        return notAvailable();
    });
}

KVX_API uint32_t KVX_CDECL KVX_getWaveFormat(KVX_HANDLE handle, WAVEFORMATEX** format) {
    return guarded([&]() -> uint32_t {
        if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
        if (format == nullptr) return failWith(KVXERR_INVALPARAM);
        return notAvailable();  // no output format without an open waveform component
    });
}

}  // extern "C"
