// The random source of the daily attack: SplitMix64, fixed here bit for bit, so that a date's
// puzzles are the same on every machine, with every compiler and in every later version.
#pragma once

#include <cstdint>

#include "core/random_source.h"

namespace corvil {

// Each value: the state advances by 0x9E3779B97F4A7C15 (mod 2^64); z is the state, then
// z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9, z = (z ^ (z >> 27)) * 0x94D049BB133111EB,
// z = z ^ (z >> 31); the value is (z >> 11) * 2^-53, exact in a double and below 1. No standard
// library distribution takes part: their results differ between libraries.
class DailyRandom final : public RandomSource {
  public:
    explicit DailyRandom(std::uint64_t seed) : state_(seed) {}

    double Next() override;
    // The next 64 bits, from which Next() makes its value.
    std::uint64_t NextBits();

  private:
    std::uint64_t state_;
};

}  // namespace corvil
