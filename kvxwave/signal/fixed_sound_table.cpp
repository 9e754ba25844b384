#include "kvxwave/signal/fixed_sound_table.h"

namespace kvx::wave::signal {

const double kToneFrequency[kToneCount] = {440, 494, 554, 587, 659, 740, 831, 880};

const DtmfKey kDtmfKeys[kDtmfKeyCount] = {
    {'0', 1336, 941}, {'1', 1209, 697}, {'2', 1336, 697}, {'3', 1477, 697},
    {'4', 1209, 770}, {'5', 1336, 770}, {'6', 1477, 770}, {'7', 1209, 852},
    {'8', 1336, 852}, {'9', 1477, 852}, {'*', 1209, 941}, {'#', 1477, 941},
    {'A', 1633, 697}, {'B', 1633, 770}, {'C', 1633, 852}, {'D', 1633, 941},
};

}  // namespace kvx::wave::signal
