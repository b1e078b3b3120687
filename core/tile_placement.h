// Moving a tile: the press frees its slot, the player drags it, and the grabbed point decides
// where it lands.
#pragma once

#include <functional>
#include <optional>

#include "core/board.h"
#include "core/game.h"

namespace corvil {

inline constexpr int kLeftButton = 1;
inline constexpr int kRightButton = 2;

struct TileCorner {
    float left = 0;
    float top = 0;
};

// Raises the tile, lets the player drag it until the left button is released, and returns its
// corner at that moment (twips, client area). Provided by the window.
using DragTileHook = std::function<TileCorner(int tile)>;

// One press on a tile, from the press to the release. `x` and `y` are the place of the press
// inside the tile in twips. Only the left button moves a tile, and not while the tiles are locked.
void PressTile(Game& game, int tile, int button, float x, float y, const DragTileHook& dragTile);

// Empties the record of every slot at whose corner the tile stands.
void PickUpTile(Board& board, int tile);

// The first slot, in index order, whose rectangle holds the point; left and top edges inclusive.
std::optional<int> SlotAt(const Board& board, float px, float py);

// Snaps the tile into the slot holding the drop point, sending home any tile there, or sends it
// home when no slot holds the point.
void DropTile(Board& board, int tile, float px, float py);

void SendTileHome(Board& board, int tile);

}  // namespace corvil
