// Names of the return codes, for messages.
#include "kvxlang/kvxlang.h"

#if defined(_WIN32)
#define KVX_WIDE(text) L##text
#else
#define KVX_WIDE(text) u##text
#endif

namespace {

struct ErrorName {
    int32_t code;
    const char* name;
    const LNG2_WCHAR* wideName;
};

#define KVX_ERROR_NAME(code) \
    { code, #code, KVX_WIDE(#code) }

constexpr ErrorName kErrorNames[] = {
    KVX_ERROR_NAME(LNG2RET_NOERR),         KVX_ERROR_NAME(LNG2RET_UNKNOWN),
    KVX_ERROR_NAME(LNG2RET_INIT),          KVX_ERROR_NAME(LNG2RET_NOMEM),
    KVX_ERROR_NAME(LNG2RET_OPENFILE),      KVX_ERROR_NAME(LNG2RET_INVALUSERDIC),
    KVX_ERROR_NAME(LNG2RET_LARGEDIC),      KVX_ERROR_NAME(LNG2RET_WRITESTRLEN),
    KVX_ERROR_NAME(LNG2RET_READSTRLEN),    KVX_ERROR_NAME(LNG2RET_READSTRFORM),
    KVX_ERROR_NAME(LNG2RET_MISSMUCH),      KVX_ERROR_NAME(LNG2RET_KIND),
    KVX_ERROR_NAME(LNG2RET_ACCENTTOP),     KVX_ERROR_NAME(LNG2RET_ACCENTMULTI),
    KVX_ERROR_NAME(LNG2RET_NOTKANA),       KVX_ERROR_NAME(LNG2RET_CONSONANTTOP),
    KVX_ERROR_NAME(LNG2RET_MACRONTOP),     KVX_ERROR_NAME(LNG2RET_CONSONANTMACRON),
    KVX_ERROR_NAME(LNG2RET_WRITEFILE),     KVX_ERROR_NAME(LNG2RET_NOTFOUND),
    KVX_ERROR_NAME(LNG2RET_ALREADYREG),    KVX_ERROR_NAME(LNG2RET_INVALPARAM),
    KVX_ERROR_NAME(LNG2RET_ANALYZING),     KVX_ERROR_NAME(LNG2RET_CHGINGUSR),
    KVX_ERROR_NAME(LNG2RET_INVALPHONETIC),
};

#undef KVX_ERROR_NAME

const ErrorName* findName(int32_t code) {
    for (const ErrorName& entry : kErrorNames) {
        if (entry.code == code) return &entry;
    }
    return nullptr;
}

}  // namespace

extern "C" {

LNG2_API const char* LNG2_getErrorStrA(int32_t code) {
    const ErrorName* entry = findName(code);
    return entry != nullptr ? entry->name : "UNKNOWN";
}

LNG2_API const LNG2_WCHAR* LNG2_getErrorStrW(int32_t code) {
    const ErrorName* entry = findName(code);
    return entry != nullptr ? entry->wideName : KVX_WIDE("UNKNOWN");
}

}  // extern "C"
