#include "kvxapi/formats/wave_format_table.h"

namespace kvx::api {
namespace {

struct FormatRow {
    uint32_t flag;
    uint32_t rate;
    uint16_t channels;
    uint16_t bits;
};

constexpr FormatRow kFormats[] = {
    {KVXFMT_11M08, 11025, 1, 8},  {KVXFMT_11S08, 11025, 2, 8},  {KVXFMT_11M16, 11025, 1, 16},
    {KVXFMT_11S16, 11025, 2, 16}, {KVXFMT_22M08, 22050, 1, 8},  {KVXFMT_22S08, 22050, 2, 8},
    {KVXFMT_22M16, 22050, 1, 16}, {KVXFMT_22S16, 22050, 2, 16}, {KVXFMT_44M08, 44100, 1, 8},
    {KVXFMT_44S08, 44100, 2, 8},  {KVXFMT_44M16, 44100, 1, 16}, {KVXFMT_44S16, 44100, 2, 16},
    {KVXFMT_08M08, 8000, 1, 8},   {KVXFMT_08S08, 8000, 2, 8},   {KVXFMT_08M16, 8000, 1, 16},
    {KVXFMT_08S16, 8000, 2, 16},  {KVXFMT_16M08, 16000, 1, 8},  {KVXFMT_16S08, 16000, 2, 8},
    {KVXFMT_16M16, 16000, 1, 16}, {KVXFMT_16S16, 16000, 2, 16},
};

static_assert(sizeof(kFormats) / sizeof(kFormats[0]) == kWaveFormatRows, "one row per flag");

}  // namespace

uint32_t formatFlagOfRow(unsigned row) {
    return row < kWaveFormatRows ? kFormats[row].flag : 0;
}

bool fillWaveFormat(int32_t formatTag, uint32_t formatFlag, WAVEFORMATEX* format) {
    if (formatTag != KVXTAG_PCM && formatTag != KVXTAG_MULAW) return false;
    for (const FormatRow& row : kFormats) {
        if (row.flag != formatFlag) continue;
        uint16_t blockAlign = static_cast<uint16_t>(row.channels * row.bits / 8);
        format->wFormatTag = static_cast<uint16_t>(formatTag);
        format->nChannels = row.channels;
        format->nSamplesPerSec = row.rate;
        format->nAvgBytesPerSec = row.rate * blockAlign;
        format->nBlockAlign = blockAlign;
        format->wBitsPerSample = row.bits;
        format->cbSize = 0;
        return true;
    }
    return false;
}

}  // namespace kvx::api
