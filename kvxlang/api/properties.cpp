#include "kvxlang/api/properties.h"

#include "kvxlang/kvxlang.h"

namespace kvxlang {

namespace {

struct PropertyRange {
    int32_t id;
    int32_t low;
    int32_t high;
    int32_t HandleProperties::*member;
};

constexpr PropertyRange kRanges[] = {
    {LNG2PROP_NUMERICMODE, 1, 3, &HandleProperties::numericMode},
    {LNG2PROP_SEPARATEMODE, 0, 255, &HandleProperties::separateMode},
    {LNG2PROP_SIGNMODE, 1, 2, &HandleProperties::signMode},
    {LNG2PROP_TEXTCOMMAND, 0, 1, &HandleProperties::textCommand},
    {LNG2PROP_HALFWIDTH, 1, 2, &HandleProperties::halfWidth},
};

const PropertyRange* findRange(int32_t id) {
    for (const PropertyRange& range : kRanges) {
        if (range.id == id) return &range;
    }
    return nullptr;
}

}  // namespace

void HandleProperties::resetReadingModes() {
    const HandleProperties defaults;
    numericMode = defaults.numericMode;
    separateMode = defaults.separateMode;
    signMode = defaults.signMode;
    textCommand = defaults.textCommand;
}

bool HandleProperties::get(int32_t id, int32_t* value) const {
    const PropertyRange* range = findRange(id);
    if (range == nullptr) return false;
    *value = this->*(range->member);
    return true;
}

bool HandleProperties::set(int32_t id, int32_t value) {
    const PropertyRange* range = findRange(id);
    if (range == nullptr || value < range->low || value > range->high) return false;
    this->*(range->member) = value;
    return true;
}

}  // namespace kvxlang
