// Prints the board's layout table for the test scripts, so that none of them restates a place:
// one line a control, "tile d left top" for tile d at its home and "slot s left top" for slot s,
// in twips of the client area.
#include <cstdio>

#include "core/board.h"
#include "core/board_layout.h"

int main() {
    for (int d = 0; d < corvil::kTileCount; ++d) {
        const corvil::TwipPoint home = corvil::layout::TileHomeCorner(d);
        std::printf("tile %d %d %d\n", d, home.x, home.y);
    }
    for (int s = 0; s < corvil::kSlotCount; ++s) {
        const corvil::TwipPoint corner = corvil::layout::kSlotCorners[s];
        std::printf("slot %d %d %d\n", s, corner.x, corner.y);
    }
    return 0;
}
