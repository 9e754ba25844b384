// Translation of the linguistic and waveform libraries' return codes into KVXERR_ codes.
#pragma once

#include <cstdint>

namespace kvx::api {

// 0 stays 0; every negative code of the linguistic library has its KVXERR_ counterpart,
// and unknown values become KVXERR_LNGUNKNOWN.
uint32_t mapLinguisticStatus(int32_t code);

// 0 stays 0; unknown values become KVXERR_SYTUNKNOWN. The "more audio" result 1 is not a
// status and is handled by the caller before mapping.
uint32_t mapWaveformStatus(int32_t code);

}  // namespace kvx::api
