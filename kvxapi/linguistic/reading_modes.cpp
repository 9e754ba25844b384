#include "kvxapi/linguistic/reading_modes.h"

#include "kvxlang/kvxlang.h"

namespace kvx::api {
namespace {

// Separators: bit 0 alone (or nothing) means none; bits 1..8 name the separator classes,
// stored by the library one bit lower.
constexpr int32_t kSeparatorNone = 0x1;
constexpr int32_t kSeparatorBits = 0x1FE;
constexpr int32_t kSeparatorLimit = 0x200;

}  // namespace

int32_t readingModeProperty(ReadingMode mode) {
    switch (mode) {
        case ReadingMode::kNumeric:
            return LNG2PROP_NUMERICMODE;
        case ReadingMode::kSign:
            return LNG2PROP_SIGNMODE;
        case ReadingMode::kSeparate:
            return LNG2PROP_SEPARATEMODE;
        case ReadingMode::kTextCommand:
            return LNG2PROP_TEXTCOMMAND;
    }
    return 0;
}

bool readingModeToProperty(ReadingMode mode, int32_t value, int32_t* property) {
    switch (mode) {
        case ReadingMode::kNumeric:
            switch (value) {
                case 0:
                case 1:
                    *property = 1;
                    return true;
                case 2:
                    *property = 2;
                    return true;
                case 4:
                    *property = 3;
                    return true;
                default:
                    return false;
            }
        case ReadingMode::kSign:
            switch (value) {
                case 0:
                case 2:
                    *property = 1;
                    return true;
                case 1:
                    *property = 2;
                    return true;
                default:
                    return false;
            }
        case ReadingMode::kSeparate:
            if (value < 0 || value >= kSeparatorLimit) return false;
            if ((value & kSeparatorNone) != 0 && (value & kSeparatorBits) != 0) return false;
            *property = (value & kSeparatorBits) >> 1;
            return true;
        case ReadingMode::kTextCommand:
            switch (value) {
                case 0:
                case 2:
                    *property = 1;
                    return true;
                case 1:
                    *property = 0;
                    return true;
                default:
                    return false;
            }
    }
    return false;
}

bool readingModeFromProperty(ReadingMode mode, int32_t property, int32_t* value) {
    switch (mode) {
        case ReadingMode::kNumeric:
            switch (property) {
                case 1:
                    *value = 1;
                    return true;
                case 2:
                    *value = 2;
                    return true;
                case 3:
                    *value = 4;
                    return true;
                default:
                    return false;
            }
        case ReadingMode::kSign:
            switch (property) {
                case 1:
                    *value = 2;
                    return true;
                case 2:
                    *value = 1;
                    return true;
                default:
                    return false;
            }
        case ReadingMode::kSeparate:
            // Shifting in unsigned arithmetic: a stray high bit must not overflow.
            *value = property == 0 ? kSeparatorNone
                                   : static_cast<int32_t>(static_cast<uint32_t>(property) << 1);
            return true;
        case ReadingMode::kTextCommand:
            *value = property == 1 ? 2 : 1;
            return true;
    }
    return false;
}

}  // namespace kvx::api
