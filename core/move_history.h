// The tile moves of the puzzle on screen, to be undone and redone, and the order in which the
// tiles standing in the slots were placed.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

#include "core/board.h"
#include "core/solver.h"

namespace corvil {

class MoveHistory {
  public:
    // More than any player makes on one puzzle; the oldest moves go first beyond it.
    static constexpr std::size_t kMovesKept = 10000;

    // A new puzzle: nothing to undo or redo, and no tile placed.
    void Clear();

    // A move took the slots from `before` to `after`: it is the next one to undo, and nothing is
    // left to redo. Each tile that came into a slot is the latest placed. A move that changed
    // nothing is no move.
    void Record(const SlotTiles& before, const SlotTiles& after);

    // The slots as they stood before the last move, which becomes the next one to redo, or
    // nothing when there is none.
    std::optional<SlotTiles> Undo();
    // The slots as the last move undone left them, or nothing when there is none.
    std::optional<SlotTiles> Redo();

    // The tiles standing in slots, the earliest placed first.
    const std::vector<int>& PlacedOrder() const { return current_.placedOrder; }

  private:
    struct Stand {
        SlotTiles tiles{};
        std::vector<int> placedOrder;
    };
    struct Move {
        Stand before;
        Stand after;
    };

    Stand current_;
    std::deque<Move> done_;
    std::vector<Move> undone_;
};

// Puts every tile where `tiles` says, as the moves leave it: onto its slot's corner and into the
// slot's record, or at its home.
void SetSlotTiles(Board& board, const SlotTiles& tiles);

}  // namespace corvil
