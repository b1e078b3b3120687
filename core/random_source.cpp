// The random source of the puzzles: uniform values r with 0 <= r < 1.
#include "core/random_source.h"

#include <chrono>

namespace corvil {

DefaultRandom::DefaultRandom()
    : DefaultRandom(
          static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count())) {
}

DefaultRandom::DefaultRandom(std::uint64_t seed) : generator_(seed) {}

double DefaultRandom::Next() {
    constexpr double kTwoToMinus53 = 1.0 / 9007199254740992.0;
    return static_cast<double>(generator_() >> 11) * kTwoToMinus53;
}

}  // namespace corvil
