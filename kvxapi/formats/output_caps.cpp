#include "kvxapi/formats/output_caps.h"

#include <cstring>

#include "kvxapi/formats/wave_dictionary_info.h"
#include "kvxapi/formats/wave_format_table.h"

namespace kvx::api {
namespace {

// Position of a rate among the table's groups of four rows, or -1.
int rateGroup(uint32_t rate) {
    switch (rate) {
        case 11025:
            return 0;
        case 22050:
            return 1;
        case 44100:
            return 2;
        case 8000:
            return 3;
        case 16000:
            return 4;
        default:
            return -1;
    }
}

}  // namespace

uint32_t waveOutputCaps(const char* path, int32_t formatTag, int32_t* voiceFlags,
                        int32_t* formatFlag) {
    if (voiceFlags == nullptr || formatFlag == nullptr) return KVXERR_INVALPARAM;
    KVX_WAVEDICINFO info;
    if (uint32_t error = readWaveDictionaryInfo(path, &info)) return error;
    const WAVEFORMATEX& native = info.nativeFormat;

    int group = rateGroup(native.nSamplesPerSec);
    if (group < 0) return KVXERR_WAVEFORMAT;
    int sizeColumn;
    if (native.wBitsPerSample == 8) {
        sizeColumn = 0;
    } else if (native.wBitsPerSample == 16 && formatTag == KVXTAG_PCM) {
        sizeColumn = 1;
    } else if (native.wBitsPerSample == 16 && formatTag == KVXTAG_MULAW) {
        sizeColumn = 0;  // mu-law carries 16-bit samples in 8 bits
    } else {
        return KVXERR_WAVEFORMAT;
    }
    int channelColumn;
    if (native.nChannels == 1) {
        channelColumn = 0;
    } else if (native.nChannels == 2) {
        channelColumn = 1;
    } else {
        return KVXERR_WAVEFORMAT;
    }
    *formatFlag = static_cast<int32_t>(
        formatFlagOfRow(static_cast<unsigned>(group * 4 + sizeColumn * 2 + channelColumn)));
    *voiceFlags = static_cast<int32_t>(info.voiceFlags);
    return 0;
}

uint32_t checkOutputFormat(const char* path, const WAVEFORMATEX& requested) {
    int32_t voiceFlags = 0;
    int32_t flags = 0;
    if (uint32_t error = waveOutputCaps(path, requested.wFormatTag, &voiceFlags, &flags)) {
        return error;
    }
    for (unsigned row = 0; row < kWaveFormatRows; ++row) {
        uint32_t flag = formatFlagOfRow(row);
        if ((static_cast<uint32_t>(flags) & flag) == 0) continue;
        WAVEFORMATEX offered;
        if (!fillWaveFormat(requested.wFormatTag, flag, &offered)) return KVXERR_INVALPARAM;
        // Offered formats have no extra bytes, so equal sizes mean the 18 bytes decide.
        if (requested.cbSize == offered.cbSize &&
            std::memcmp(&requested, &offered, sizeof(WAVEFORMATEX)) == 0) {
            return 0;
        }
    }
    return KVXERR_WAVEFORMAT;
}

}  // namespace kvx::api
