// A puzzle as dealt: the digit in each slot that solves it, and each equation's operator.
#include "core/puzzle.h"

#include <utility>

namespace corvil {

namespace {

constexpr int kShufflePasses = 21;

// The whole part of `scale` times a draw, so 0 to scale - 1 because a draw is below 1.
int DrawBelow(RandomSource& random, int scale) {
    return static_cast<int>(scale * random.Next());
}

}  // namespace

Puzzle DrawPuzzle(RandomSource& random) {
    Puzzle puzzle;
    for (int k = 0; k < kSlotCount; ++k) {
        puzzle.arrangement[k] = k;
    }
    for (int pass = 0; pass < kShufflePasses; ++pass) {
        const int p = DrawBelow(random, kSlotCount);
        const int q = DrawBelow(random, kSlotCount);
        std::swap(puzzle.arrangement[p], puzzle.arrangement[q]);
    }
    for (int i = 0; i < kEquationCount; ++i) {
        puzzle.minus[i] = DrawBelow(random, 2) == 1;
    }
    return puzzle;
}

bool IsPermutation(const std::array<int, kSlotCount>& arrangement) {
    std::array<bool, kTileCount> seen{};
    for (const int digit : arrangement) {
        if (digit < 0 || digit >= kTileCount || seen[digit]) {
            return false;
        }
        seen[digit] = true;
    }
    return true;
}

}  // namespace corvil
