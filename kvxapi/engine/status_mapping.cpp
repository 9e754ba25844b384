#include "kvxapi/engine/status_mapping.h"

#include <cstddef>

#include "kvxapi/kvxapi.h"

namespace kvx::api {
namespace {

struct StatusPair {
    int32_t library;
    uint32_t kvx;
};

// Linguistic library codes (LNG2RET_) and what the host sees for them.
constexpr StatusPair kLinguisticCodes[] = {
    {0, 0},
    {-2, KVXERR_INVALHANDLE},  // INIT
    {-3, KVXERR_NOMEM},
    {-4, KVXERR_DICOPEN},  // OPENFILE
    {-5, KVXERR_INVALUSERDIC},
    {-6, KVXERR_LARGEDIC},
    {-7, KVXERR_STRFORM},   // WRITESTRLEN
    {-8, KVXERR_READING},   // READSTRLEN
    {-9, KVXERR_STRFORM},   // READSTRFORM
    {-10, KVXERR_READING},  // MISSMUCH
    {-11, KVXERR_KIND},
    {-12, KVXERR_READING},  // ACCENTTOP
    {-13, KVXERR_READING},  // ACCENTMULTI
    {-14, KVXERR_READING},  // NOTKANA
    {-15, KVXERR_READING},  // CONSONANTTOP
    {-16, KVXERR_READING},  // MACRONTOP
    {-17, KVXERR_READING},  // CONSONANTMACRON
    {-18, KVXERR_WRITEFILE},
    {-19, KVXERR_NOTFOUND},
    {-20, KVXERR_ALREADYREG},
    {-21, KVXERR_INVALPARAM},
    {-22, KVXERR_BUSY},  // ANALYZING
    {-23, KVXERR_BUSY},  // CHGINGUSR
};

// Waveform library codes (SYTERR_/SYT2RET_) and what the host sees for them.
constexpr StatusPair kWaveformCodes[] = {
    {0, 0},
    {-1, KVXERR_INVALHANDLE},
    {-2, KVXERR_BUSY},
    {-3, KVXERR_INVALPARAM},
    {-4, KVXERR_SEQUENCE},  // NOTSTARTED
    {-5, KVXERR_NOMEM},
    {-8, KVXERR_WAVEDICFORMAT},   // WDICFMRERROR
    {-9, KVXERR_CREATEOBJECT},    // WDICSHAREERROR
    {-10, KVXERR_WAVEDICNAME},    // INVALWDICNAME
    {-11, KVXERR_WAVEDICFORMAT},  // WAVNOTSUPPORTED
    {-12, KVXERR_SEQUENCE},
    {-13, KVXERR_INVALMODE},
    {-80, 0x0800012Du},
    {-81, 0x0800012Eu},
    {-82, 0x0800012Fu},
    {-84, 0x08000130u},
    {-85, 0x08000131u},
    {-86, 0x08000132u},
    {-87, 0x08000133u},
    {-88, 0x08000134u},
};

template <size_t N>
uint32_t lookup(const StatusPair (&table)[N], int32_t code, uint32_t unknown) {
    for (const StatusPair& pair : table) {
        if (pair.library == code) return pair.kvx;
    }
    return unknown;
}

}  // namespace

uint32_t mapLinguisticStatus(int32_t code) {
    return lookup(kLinguisticCodes, code, KVXERR_LNGUNKNOWN);
}

uint32_t mapWaveformStatus(int32_t code) {
    return lookup(kWaveformCodes, code, KVXERR_SYTUNKNOWN);
}

}  // namespace kvx::api
