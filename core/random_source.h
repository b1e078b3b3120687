// The random source of the puzzles: uniform values r with 0 <= r < 1.
#pragma once

#include <cstdint>
#include <random>

namespace corvil {

class RandomSource {
  public:
    virtual ~RandomSource() = default;
    // A uniform value r with 0 <= r < 1; never 1.
    virtual double Next() = 0;
};

// A 64-bit Mersenne Twister. Its values are built from 53 random bits, because some standard
// libraries' generate_canonical can round up to 1.0.
class DefaultRandom final : public RandomSource {
  public:
    // Seeded from the system clock: every run deals other puzzles.
    DefaultRandom();
    // Seeded as given, for runs that must repeat.
    explicit DefaultRandom(std::uint64_t seed);

    double Next() override;

  private:
    std::mt19937_64 generator_;
};

}  // namespace corvil
