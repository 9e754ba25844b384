#include "kvxwave/api/error_names.h"

namespace kvx::wave::api {
namespace {

#if defined(_WIN32)
#define KVX_WIDE(s) L##s
#else
#define KVX_WIDE(s) u##s
#endif

struct StatusName {
    int32_t status;
    const char* name;
    const SYT2_WCHAR* wide;
};

#define KVX_STATUS(code) \
    { code, #code, KVX_WIDE(#code) }

const StatusName kNames[] = {
    KVX_STATUS(SYTERR_NOERR),           KVX_STATUS(SYTRET_CONTINUE),
    KVX_STATUS(SYT2RET_INVALHANDLE),    KVX_STATUS(SYTERR_BUSY),
    KVX_STATUS(SYT2RET_INVALPARAM),     KVX_STATUS(SYTERR_NOTSTARTED),
    KVX_STATUS(SYTERR_NOMEM),           KVX_STATUS(SYTERR_NOQUEUE),
    KVX_STATUS(SYTERR_WAVLIBERR),       KVX_STATUS(SYTERR_WDICFMRERROR),
    KVX_STATUS(SYTERR_WDICSHAREERROR),  KVX_STATUS(SYTERR_INVALWDICNAME),
    KVX_STATUS(SYTERR_WAVNOTSUPPORTED), KVX_STATUS(SYTERR_SEQUENCE),
    KVX_STATUS(SYTERR_INVALMODE),       KVX_STATUS(SYTERR_TEIKEI),
};

}  // namespace

const char* statusName(int32_t status) {
    for (const StatusName& n : kNames) {
        if (n.status == status) return n.name;
    }
    return "UNKNOWN";
}

const SYT2_WCHAR* statusNameWide(int32_t status) {
    for (const StatusName& n : kNames) {
        if (n.status == status) return n.wide;
    }
    return KVX_WIDE("UNKNOWN");
}

}  // namespace kvx::wave::api
