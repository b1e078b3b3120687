// The random source of the daily attack: SplitMix64, fixed here bit for bit.
#include "core/daily_random.h"

namespace corvil {

std::uint64_t DailyRandom::NextBits() {
    state_ += 0x9E3779B97F4A7C15u;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

double DailyRandom::Next() {
    constexpr double kTwoToMinus53 = 1.0 / 9007199254740992.0;
    return static_cast<double>(NextBits() >> 11) * kTwoToMinus53;
}

}  // namespace corvil
