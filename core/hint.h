// The hint for a player who is stuck: one more tile into its slot, or one placed tile home.
#pragma once

#include <vector>

#include "core/board.h"

namespace corvil {

enum class HintKind {
    PlaceTile,     // tile into slot, by the same rules as a drop
    SendTileHome,  // tile, standing in slot, goes home
    Solved,        // every slot holds its tile and the board is correct: nothing to do
    NoSolution,    // the puzzle cannot be solved at all
};

struct Hint {
    HintKind kind = HintKind::NoSolution;
    int tile = 0;
    int slot = 0;
};

// Where the placed tiles still allow a solution: the first empty slot in screen order that every
// such solution fills with the same tile gets it, or else the first empty slot gets its tile in
// the first such solution. Where they allow none: the last placed of the tiles that stand against
// a solution keeping as many placed tiles as any does goes home; where one tile's removal allows a
// solution again, those are exactly the tiles whose removal does.
// `placedOrder` holds tiles in slots, the earliest placed first; one missing from it counts as
// placed before those in it.
// Each hint keeps or brings a solution within reach, so ten hints solve an empty board: a slot of
// value 0 is filled with tile 0 like any other, never left empty.
Hint ChooseHint(const Board& board, const std::vector<int>& placedOrder);

}  // namespace corvil
