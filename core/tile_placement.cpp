// Moving a tile: the press frees its slot, the player drags it, and the grabbed point decides
// where it lands. A tile can also be put into a slot, or a slot emptied, without a drag.
#include "core/tile_placement.h"

#include <string>

#include "core/game.h"
#include "core/texts.h"

namespace corvil {

bool TilesLocked(const TimeAttack& attack) {
    return TileLockOf(attack) != TileLock::Free;
}

void PressTile(Game& game, int tile, int button, float x, float y, const DragTileHook& dragTile) {
    if (button != kLeftButton) {
        return;
    }
    // Tested once, before the drag: a time-out during the drag does not stop the drop.
    if (TilesLocked(game.attack)) {
        return;
    }
    PickUpTile(game.board, tile);
    const std::optional<TileCorner> corner = dragTile(tile);
    if (!corner) {
        // Its own corner lies in the slot it stood in, or in none at home; a new puzzle dealt
        // during the press has sent it home.
        DropTile(game.board, tile, game.board.tileLeft[tile], game.board.tileTop[tile]);
        return;
    }
    DropTile(game.board, tile, corner->left + x, corner->top + y);
}

void PlaceTile(Game& game, int tile, int slot) {
    if (TilesLocked(game.attack)) {
        return;
    }
    PickUpTile(game.board, tile);
    PutTileInSlot(game.board, tile, slot);
}

void ClearSlot(Game& game, int slot) {
    if (TilesLocked(game.attack)) {
        return;
    }
    if (const std::optional<int> tile = TileInRecord(game.board.slotText[slot])) {
        PickUpTile(game.board, *tile);
        SendTileHome(game.board, *tile);
    }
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
    if (const std::optional<int> slot = SlotAt(board, px, py)) {
        PutTileInSlot(board, tile, *slot);
    } else {
        SendTileHome(board, tile);
    }
}

void PutTileInSlot(Board& board, int tile, int slot) {
    board.tileLeft[tile] = board.slotLeft[slot];
    board.tileTop[tile] = board.slotTop[slot];
    if (const std::optional<int> displaced = TileInRecord(board.slotText[slot])) {
        SendTileHome(board, *displaced);
    }
    board.slotText[slot] = std::to_string(tile);
}

void SendTileHome(Board& board, int tile) {
    board.tileLeft[tile] = static_cast<float>(board.homeX[tile]);
    board.tileTop[tile] = static_cast<float>(board.homeY[tile]);
}

std::optional<int> TileInRecord(std::string_view record) {
    if (record.size() != 1 || record[0] < '0' || record[0] > '9') {
        return std::nullopt;
    }
    return record[0] - '0';
}

}  // namespace corvil
