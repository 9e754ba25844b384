#include "kvxapi/engine/component_libraries.h"

namespace kvx::api {
namespace {

constexpr LinguisticLibrary kLinkedLinguistic = {
    &LNG2_createA,
    &LNG2_destroy,
    &LNG2_reset,
};

// The waveform library is not part of this build yet: engines that need a waveform
// component cannot be created.
constexpr ComponentLibraries kLinked = {&kLinkedLinguistic, nullptr};

}  // namespace

const ComponentLibraries& linkedLibraries() {
    return kLinked;
}

}  // namespace kvx::api
