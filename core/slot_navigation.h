// Moving the keyboard's slot cursor over the ten slots as they stand on the screen.
#pragma once

namespace corvil {

enum class Direction { Left, Right, Up, Down };

// The slot that the cursor reaches from `slot` in `direction`: the next one along the same row,
// or in the row above or below the one nearest across; `slot` itself at the edge of the board.
int SlotInDirection(int slot, Direction direction);

}  // namespace corvil
