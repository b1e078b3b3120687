// Moving a tile: the press frees its slot, the player drags it, and the grabbed point decides
// where it lands. A tile can also be put into a slot, or a slot emptied, without a drag.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "core/board.h"

namespace corvil {

struct Game;
struct TimeAttack;

// The toolkit's button codes: 1 left, 2 right, 4 middle, 0 for any other.
inline constexpr int kLeftButton = 1;
inline constexpr int kRightButton = 2;
inline constexpr int kMiddleButton = 4;

struct TileCorner {
    float left = 0;
    float top = 0;
};

// Raises the tile, lets the player drag it until the left button is released, and returns its
// corner at that moment (twips, client area), or nothing when it was not moved (a click, or a
// finger held still). Provided by the window.
using DragTileHook = std::function<std::optional<TileCorner>(int tile)>;

// Whether the tiles stay where they are: after an attack, until the next one starts.
bool TilesLocked(const TimeAttack& attack);

// One press on a tile, from the press to the release. `x` and `y` are the place of the press
// inside the tile in twips. Only the left button moves a tile, and not while the tiles are locked.
// A tile that was not moved stays where it stood, wherever on it the press came.
void PressTile(Game& game, int tile, int button, float x, float y, const DragTileHook& dragTile);

// A tile put straight into a slot, as if dropped there: its old slot is freed and a tile that
// stood in the slot goes home. Nothing moves while the tiles are locked.
void PlaceTile(Game& game, int tile, int slot);

// Sends the tile standing in a slot home, as if dragged out of it; an empty slot stays so.
// Nothing moves while the tiles are locked.
void ClearSlot(Game& game, int slot);

// Empties the record of every slot at whose corner the tile stands.
void PickUpTile(Board& board, int tile);

// The first slot, in index order, whose rectangle holds the point; left and top edges inclusive.
std::optional<int> SlotAt(const Board& board, float px, float py);

// Snaps the tile into the slot holding the drop point, sending home any tile there, or sends it
// home when no slot holds the point.
void DropTile(Board& board, int tile, float px, float py);

// Snaps the tile onto the slot's corner and records it there, sending home the tile it displaces.
void PutTileInSlot(Board& board, int tile, int slot);

void SendTileHome(Board& board, int tile);

// The tile a slot record names: "0" to "9". Anything else names none.
std::optional<int> TileInRecord(std::string_view record);

}  // namespace corvil
