// A puzzle as dealt: the digit in each slot that solves it, and each equation's operator.
#pragma once

#include <array>

#include "core/random_source.h"

namespace corvil {

inline constexpr int kTileCount = 10;  // tile d carries the digit d
inline constexpr int kSlotCount = 10;  // equation i reads slot i and slot i + 5
inline constexpr int kEquationCount = 5;

// Kept with the board so that the puzzle on screen can be named and dealt again; the check still
// accepts any filling that makes the equations hold.
struct Puzzle {
    std::array<int, kSlotCount> arrangement{};  // a(s): the digit dealt to slot s
    std::array<bool, kEquationCount> minus{};   // equation i's operator is "－"
    friend bool operator==(const Puzzle&, const Puzzle&) = default;
};

// A new puzzle from 47 draws: 21 exchanges of two drawn positions of the order 0..9, then one
// operator for each equation.
Puzzle DrawPuzzle(RandomSource& random);

// Whether the arrangement holds each digit 0..9 exactly once.
bool IsPermutation(const std::array<int, kSlotCount>& arrangement);

}  // namespace corvil
