#include "kvxapi/engine/component_libraries.h"

namespace kvx::api {
namespace {

constexpr LinguisticLibrary kLinkedLinguistic = {
    &LNG2_createA,
    &LNG2_destroy,
    &LNG2_reset,
    &LNG2_analyzeA,
    &LNG2_getProperty,
    &LNG2_setProperty,
    &LNG2_freeMem,
    &LNG2_freeDivTextA,
    &LNG2_changeUserDicA,
    &LNG2_appendWordA,
    &LNG2_deleteWordA,
    &LNG2_searchWordA,
    &LNG2_appendLexiconWordA,
    &LNG2_deleteLexiconWordA,
    &LNG2_searchLexiconWordA,
};

constexpr WaveformLibrary kLinkedWaveform = {
    &SYT2_createA,      &SYT2_destroy,       &SYT2_prepareA,    &SYT2_generate,
    &SYT2_stop,         &SYT2_getProperty,   &SYT2_setProperty, &SYT2_getProperty2,
    &SYT2_setProperty2, &SYT2_freeBoundInfo,
};

constexpr ComponentLibraries kLinked = {&kLinkedLinguistic, &kLinkedWaveform};

}  // namespace

const ComponentLibraries& linkedLibraries() {
    return kLinked;
}

}  // namespace kvx::api
