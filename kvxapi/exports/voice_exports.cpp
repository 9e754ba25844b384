// Voice settings, the parameter mode and the output format of the waveform component.
#include "kvxapi/exports/export_frame.h"

using namespace kvx::api;

namespace {

using IntGetter = bool (KvxWaveform::*)(int32_t*);
using IntSetter = bool (KvxWaveform::*)(int32_t);
using RealGetter = bool (KvxWaveform::*)(double*);
using RealSetter = bool (KvxWaveform::*)(double);

KvxWaveform& waveformOf(KVX_HANDLE handle) {
    return KvxEngine::fromHandle(handle)->waveform();
}

template <class Getter, class Out>
uint32_t getSetting(KVX_HANDLE handle, Getter getter, Out* value) {
    if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
    if (value == nullptr) return failWith(KVXERR_INVALPARAM);
    return statusOf((waveformOf(handle).*getter)(value));
}

template <class Setter, class Value>
uint32_t setSetting(KVX_HANDLE handle, Setter setter, Value value) {
    if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
    return statusOf((waveformOf(handle).*setter)(value));
}

}  // namespace

#define KVX_SETTING_PAIR(Name, Type, Getter, Setter)                                        \
    KVX_API uint32_t KVX_CDECL KVX_get##Name(KVX_HANDLE handle, Type* value) {              \
        return guarded([&] {                                                                \
            return getSetting(handle, static_cast<Getter>(&KvxWaveform::get##Name), value); \
        });                                                                                 \
    }                                                                                       \
    KVX_API uint32_t KVX_CDECL KVX_set##Name(KVX_HANDLE handle, Type value) {               \
        return guarded([&] {                                                                \
            return setSetting(handle, static_cast<Setter>(&KvxWaveform::set##Name), value); \
        });                                                                                 \
    }

extern "C" {

KVX_SETTING_PAIR(VoiceType, int32_t, IntGetter, IntSetter)
KVX_SETTING_PAIR(Speed, int32_t, IntGetter, IntSetter)
KVX_SETTING_PAIR(SpeedRate, int32_t, IntGetter, IntSetter)
KVX_SETTING_PAIR(Pitch, int32_t, IntGetter, IntSetter)
KVX_SETTING_PAIR(Volume, int32_t, IntGetter, IntSetter)
KVX_SETTING_PAIR(Tone, int32_t, IntGetter, IntSetter)
KVX_SETTING_PAIR(Emphasis, int32_t, IntGetter, IntSetter)
KVX_SETTING_PAIR(Intonation, int32_t, IntGetter, IntSetter)
KVX_SETTING_PAIR(EchoRatio, double, RealGetter, RealSetter)
KVX_SETTING_PAIR(WaveMakeRatio, double, RealGetter, RealSetter)

KVX_API uint32_t KVX_CDECL KVX_ModeGet(KVX_HANDLE handle, int32_t* mode) {
    return guarded([&]() -> uint32_t {
        if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
        if (mode == nullptr) return failWith(KVXERR_INVALPARAM);
        KvxWaveform& waveform = waveformOf(handle);
        if (!waveform.hasHandle()) {
            *mode = 0;  // an engine without waveform component is in the default mode
            return 0;
        }
        return statusOf(waveform.getMode(mode));
    });
}

KVX_API uint32_t KVX_CDECL KVX_ModeSet(KVX_HANDLE handle, int32_t mode) {
    return guarded([&]() -> uint32_t {
        if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
        KvxWaveform& waveform = waveformOf(handle);
        if (!waveform.hasHandle()) return 0;  // nothing to set
        return statusOf(waveform.setMode(mode));
    });
}

KVX_API uint32_t KVX_CDECL KVX_getPitchByFrequency(KVX_HANDLE handle, uint32_t* frequency,
                                                   int32_t selector) {
    return guarded([&]() -> uint32_t {
        if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
        if (frequency == nullptr) return failWith(KVXERR_INVALPARAM);
        return statusOf(waveformOf(handle).getPitchByFrequency(frequency, selector));
    });
}

KVX_API uint32_t KVX_CDECL KVX_setPitchByFrequency(KVX_HANDLE handle, uint32_t frequency) {
    return guarded([&]() -> uint32_t {
        if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
        return statusOf(waveformOf(handle).setPitchByFrequency(frequency));
    });
}

KVX_API uint32_t KVX_CDECL KVX_getPitchRange(KVX_HANDLE handle, uint32_t* lowest,
                                             uint32_t* highest) {
    return guarded([&]() -> uint32_t {
        if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
        if (lowest == nullptr || highest == nullptr) return failWith(KVXERR_INVALPARAM);
        return statusOf(waveformOf(handle).getPitchRange(lowest, highest));
    });
}

KVX_API uint32_t KVX_CDECL KVX_getWaveFormat(KVX_HANDLE handle, WAVEFORMATEX** format) {
    return guarded([&]() -> uint32_t {
        if (handle == nullptr) return failWith(KVXERR_INVALHANDLE);
        if (format == nullptr) return failWith(KVXERR_INVALPARAM);
        return statusOf(waveformOf(handle).getWaveFormat(format));
    });
}

}  // extern "C"
