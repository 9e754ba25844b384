// Speaking rates in morae per second.
#pragma once

namespace kvx::wave::prosody {

constexpr int kSpeedRanges = 10;
constexpr int kSpeedLevels = 10;
constexpr double kMinSpeed = 4.0;
constexpr double kMaxSpeed = 14.0;

// The rate of speed level 0..9 within speed range 0..9: range 0 runs from 4 through 7 (level
// 5) to 14; higher ranges narrow toward 7, range 9 is 7 throughout.
double speedTableEntry(int range, int level);

// The rate of a speed step (-10..10) with the register switch (0..1) before it is limited:
// 7 x 3^((step - 2 x register) / 10).
double unlimitedStepSpeed(int step, int registerSwitch);

// The rate limited to [4, 14].
double limitSpeed(double speed);

}  // namespace kvx::wave::prosody
