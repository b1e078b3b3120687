// The tile moves of the puzzle on screen, to be undone and redone, and the order in which the
// tiles standing in the slots were placed.
#include "core/move_history.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/tile_placement.h"

namespace corvil {

void MoveHistory::Clear() {
    current_ = {};
    done_.clear();
    undone_.clear();
}

void MoveHistory::Record(const SlotTiles& before, const SlotTiles& after) {
    if (before == after) {
        return;
    }
    const auto slotOf = [](const SlotTiles& slots, int tile) {
        return std::find(slots.begin(), slots.end(), tile) - slots.begin();
    };
    Stand next{after, {}};
    // Tiles that stayed in their slots keep their turn; those that arrived come last.
    for (const int tile : current_.placedOrder) {
        if (slotOf(after, tile) < kSlotCount && slotOf(after, tile) == slotOf(before, tile)) {
            next.placedOrder.push_back(tile);
        }
    }
    for (int tile = 0; tile < kTileCount; ++tile) {
        const bool placed = std::find(next.placedOrder.begin(), next.placedOrder.end(), tile) !=
                            next.placedOrder.end();
        if (!placed && slotOf(after, tile) < kSlotCount) {
            next.placedOrder.push_back(tile);
        }
    }
    done_.push_back({{before, current_.placedOrder}, next});
    if (done_.size() > kMovesKept) {
        done_.pop_front();
    }
    undone_.clear();
    current_ = std::move(next);
}

std::optional<SlotTiles> MoveHistory::Undo() {
    if (done_.empty()) {
        return std::nullopt;
    }
    undone_.push_back(std::move(done_.back()));
    done_.pop_back();
    current_ = undone_.back().before;
    return current_.tiles;
}

std::optional<SlotTiles> MoveHistory::Redo() {
    if (undone_.empty()) {
        return std::nullopt;
    }
    done_.push_back(std::move(undone_.back()));
    undone_.pop_back();
    current_ = done_.back().after;
    return current_.tiles;
}

void SetSlotTiles(Board& board, const SlotTiles& tiles) {
    for (int d = 0; d < kTileCount; ++d) {
        SendTileHome(board, d);
    }
    for (int s = 0; s < kSlotCount; ++s) {
        board.slotText[s].clear();
        if (tiles[s]) {
            board.tileLeft[*tiles[s]] = board.slotLeft[s];
            board.tileTop[*tiles[s]] = board.slotTop[s];
            board.slotText[s] = std::to_string(*tiles[s]);
        }
    }
}

}  // namespace corvil
