// Moving a tile: the press frees its slot, the player drags it, and the grabbed point decides
// where it lands.
#include "core/tile_placement.h"

#include <string>

#include "core/numeric_text.h"
#include "core/texts.h"

namespace corvil {

void PressTile(Game& game, int tile, int button, float x, float y, const DragTileHook& dragTile) {
    if (button != kLeftButton) {
        return;
    }
    // Tested once, before the drag: a time-out during the drag does not stop the drop.
    if (game.attack.st == text::kTimeOver) {
        return;
    }
    PickUpTile(game.board, tile);
    const TileCorner corner = dragTile(tile);
    const float px = corner.left + x;
    const float py = corner.top + y;
    DropTile(game.board, tile, px, py);
}

void PickUpTile(Board& board, int tile) {
    for (int s = 0; s < kSlotCount; ++s) {
        if (board.slotLeft[s] == board.tileLeft[tile] && board.slotTop[s] == board.tileTop[tile]) {
            board.slotText[s].clear();
        }
    }
}

std::optional<int> SlotAt(const Board& board, float px, float py) {
    for (int s = 0; s < kSlotCount; ++s) {
        const float right = board.slotLeft[s] + board.slotWidth[s];
        const float bottom = board.slotTop[s] + board.slotHeight[s];
        if (board.slotLeft[s] <= px && px < right && board.slotTop[s] <= py && py < bottom) {
            return s;
        }
    }
    return std::nullopt;
}

void DropTile(Board& board, int tile, float px, float py) {
    const std::optional<int> slot = SlotAt(board, px, py);
    if (!slot) {
        SendTileHome(board, tile);
        return;
    }
    const int s = *slot;
    board.tileLeft[tile] = board.slotLeft[s];
    board.tileTop[tile] = board.slotTop[s];
    if (!board.slotText[s].empty()) {
        SendTileHome(board, RoundToInt32(LeadingNumber(board.slotText[s])));
    }
    board.slotText[s] = std::to_string(tile);
}

void SendTileHome(Board& board, int tile) {
    board.tileLeft[tile] = static_cast<float>(board.homeX[tile]);
    board.tileTop[tile] = static_cast<float>(board.homeY[tile]);
}

}  // namespace corvil
