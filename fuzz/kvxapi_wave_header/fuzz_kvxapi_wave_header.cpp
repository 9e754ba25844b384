// Wave dictionary headers as the speech interface reads them (identifier, byte order, rate,
// asctime date, pitch levels) and the output capabilities derived from them: no crash, and
// whatever is accepted is a valid calendar time and a consistent native format.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "kvxapi/formats/wave_dictionary_info.h"

using namespace kvx::api;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t header[kWaveDictionaryHeaderBytes] = {};
    std::memcpy(header, data, size < sizeof(header) ? size : sizeof(header));
    KVX_WAVEDICINFO info;
    std::memset(&info, 0xA5, sizeof(info));
    uint16_t pitch[kPitchLevels] = {};
    const uint32_t result = decodeWaveDictionaryHeader(header, &info, &pitch);
    if (result != 0) {
        if (result != KVXERR_WAVEDICFORMAT || info.identifier != 0xA5A5A5A5u) std::abort();
        return 0;
    }
    const SYSTEMTIME& t = info.created;
    if (info.identifier != 0x80 || info.voiceFlags > 3 || t.wMonth < 1 || t.wMonth > 12 ||
        t.wDay < 1 || t.wDay > 31 || t.wHour > 23 || t.wMinute > 59 || t.wSecond > 59 ||
        t.wDayOfWeek > 6 || t.wMilliseconds != 0 || info.nativeFormat.wBitsPerSample != 16 ||
        info.nativeFormat.nChannels != 1 || info.nativeFormat.cbSize != 0) {
        std::abort();
    }
    for (uint16_t hz : pitch) {
        if (hz > 0xFFFF >> 6) std::abort();
    }
    return 0;
}
