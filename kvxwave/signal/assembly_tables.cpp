#include "kvxwave/signal/assembly_tables.h"

#include <array>
#include <cmath>

namespace kvx::wave::signal {

const uint16_t kVolumeGain[10][2] = {
    {2816, 3584},   {4096, 5120},   {5632, 7168},   {8192, 10240},  {11520, 14592},
    {16384, 20480}, {23040, 29184}, {32768, 41216}, {46080, 58112}, {65280, 65280},
};

const uint16_t* raisedCosine() {
    static const auto table = [] {
        std::array<uint16_t, 1025> t{};
        const double pi = 3.14159265358979323846;
        for (size_t k = 0; k < t.size(); ++k) {
            t[k] = static_cast<uint16_t>(
                std::lround(1024.0 * (0.5 - 0.5 * std::cos(pi * k / 1024.0))));
        }
        return t;
    }();
    return table.data();
}

int crossFadeLength(int a) {
    if (a >= 96) return 95;
    if (a >= 80) return 79;
    if (a >= 64) return 63;
    if (a >= 48) return 47;
    if (a >= 32) return 31;
    if (a >= 16) return 15;
    return 7;
}

}  // namespace kvx::wave::signal
