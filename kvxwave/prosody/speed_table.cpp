#include "kvxwave/prosody/speed_table.h"

#include <cmath>

namespace kvx::wave::prosody {

double speedTableEntry(int range, int level) {
    if (range < 0 || range >= kSpeedRanges || level < 0 || level >= kSpeedLevels) return 7.0;
    const double lo = 4.0 + range / 3.0;
    const double hi = 14.0 - 7.0 * range / 9.0;
    if (level <= 5) return lo + (7.0 - lo) * level / 5.0;
    return 7.0 + (hi - 7.0) * (level - 5) / 4.0;
}

double unlimitedStepSpeed(int step, int registerSwitch) {
    return 7.0 * std::pow(3.0, (step - 2 * registerSwitch) / 10.0);
}

double limitSpeed(double speed) {
    return speed < kMinSpeed ? kMinSpeed : speed > kMaxSpeed ? kMaxSpeed : speed;
}

}  // namespace kvx::wave::prosody
