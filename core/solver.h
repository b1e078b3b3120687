// Every way to solve the puzzle on the board, and the ways that keep the tiles already placed.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "core/board.h"

namespace corvil {

// The value each slot takes in a solution: every digit once, all five equations holding. The slot
// of value 0 may hold tile 0 or stay empty, since an empty slot counts as 0.
using SlotValues = std::array<int, kSlotCount>;

// The tile standing in each slot, as the slot records say.
using SlotTiles = std::array<std::optional<int>, kSlotCount>;

SlotTiles SlotTilesOf(const Board& board);

// Every solution of the puzzle, whatever the slots hold now, ordered by the values of equation
// 0's left and right operand, then equation 1's, and so on.
std::vector<SlotValues> SolvePuzzle(const Board& board);

// The solutions that keep every placed tile where it stands, in the order of SolvePuzzle.
std::vector<SlotValues> SolutionsKeepingTiles(const Board& board);

}  // namespace corvil
