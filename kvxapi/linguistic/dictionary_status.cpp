// The dictionary status records and KvxEngine::getDictStatus.
#include "kvxapi/linguistic/dictionary_status.h"

#include <cstring>

#include "kvxapi/engine/engine.h"
#include "kvxapi/framework/last_error.h"
#include "kvxapi/framework/text_conversion.h"

namespace kvx::api {

static_assert(sizeof(KVX_DICSTATUSA) == KVX_DICSTATUS_SIZE, "17 fields of 260 bytes");
static_assert(sizeof(KVX_DICSTATUSW) == 2 * KVX_DICSTATUS_SIZE, "17 fields of 260 units");

char* dictStatusField(KVX_DICSTATUSA& record, size_t field) {
    switch (field) {
        case 0:
            return record.waveDictionary;
        case 1:
            return record.systemDictionary;
        default:
            return record.userDictionaries[field - 2];
    }
}

KVX_WCHAR* dictStatusField(KVX_DICSTATUSW& record, size_t field) {
    switch (field) {
        case 0:
            return record.waveDictionary;
        case 1:
            return record.systemDictionary;
        default:
            return record.userDictionaries[field - 2];
    }
}

void wideDictStatus(KVX_DICSTATUSA& narrow, KVX_DICSTATUSW* wide) {
    std::memset(wide, 0, sizeof *wide);
    for (size_t field = 0; field < kDictStatusFields; ++field) {
        const char* path = dictStatusField(narrow, field);
        ProcessHeapPtr<WCHAR> converted = multiByteToWide(path, strnlen(path, KVX_DICSTATUS_PATH));
        size_t chars = wideLength(converted.get());
        if (chars > 0 && chars < KVX_DICSTATUS_PATH) {
            std::memcpy(dictStatusField(*wide, field), converted.get(), chars * sizeof(WCHAR));
        }
    }
}

namespace {

// Both components must be there; their locks are held, in order, while the record is filled.
bool fillDictStatus(KvxLinguistic& linguistic, KvxWaveform& waveform, KVX_DICSTATUSA* record) {
    if (!linguistic.hasHandle() || !waveform.hasHandle()) {
        recordError(KVXERR_INVALPARAM);
        return false;
    }
    char* wave = dictStatusField(*record, 0);
    if (!waveform.getPath(wave, KVX_DICSTATUS_PATH)) return false;
    // Every path leaves room beyond its terminator, the wave dictionary's as the others.
    size_t waveLength = strnlen(wave, KVX_DICSTATUS_PATH);
    if (waveLength == 0 || waveLength + 1 >= KVX_DICSTATUS_PATH) {
        std::memset(wave, 0, KVX_DICSTATUS_PATH);
        recordError(KVXERR_NOMEM);
        return false;
    }
    if (!linguistic.getSystemPath(dictStatusField(*record, 1), KVX_DICSTATUS_PATH)) return false;
    for (uint32_t user = 0; user < KVX_USERDIC_MAX; ++user) {
        if (!linguistic.getUserPath(dictStatusField(*record, 2 + user), KVX_DICSTATUS_PATH, user)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool KvxEngine::getDictStatus(KVX_DICSTATUSA* record) {
    if (record == nullptr) return fail(KVXERR_INVALPARAM);
    std::memset(record, 0, sizeof *record);
    if (!linguistic_.lock()) return false;
    if (!waveform_.lockState()) {
        linguistic_.unlock();
        return false;
    }
    bool ok = fillDictStatus(linguistic_, waveform_, record);
    waveform_.unlockState();
    linguistic_.unlock();
    return ok;
}

}  // namespace kvx::api
