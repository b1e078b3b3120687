// Where the tiles rest and where the slots lie in the main window, in twips: the one table that
// the window, the board and the tests all read.
#pragma once

#include <algorithm>
#include <array>

#include "core/board.h"
#include "core/twip_geometry.h"

namespace corvil::layout {

inline constexpr int kTileSize = 255;

// The home of tile d, where Picture2(d) stands at start-up.
inline constexpr TwipPoint TileHomeCorner(int d) {
    return {120 + 360 * d, 240};
}

// The slots, the rectangles of the hidden record boxes Text1(s): a little taller than a tile, so
// that a drop just below a slot's frame still lands in it.
inline constexpr int kSlotWidth = 255;
inline constexpr int kSlotHeight = 270;
inline constexpr std::array<TwipPoint, kSlotCount> kSlotCorners{{
    {120, 720},
    {1560, 720},
    {120, 1080},
    {3000, 720},
    {1560, 1080},
    {600, 720},
    {2040, 720},
    {600, 1080},
    {3480, 720},
    {2040, 1080},
}};

inline constexpr std::array<TileHome, kTileCount> BoardHomes() {
    std::array<TileHome, kTileCount> homes{};
    for (int d = 0; d < kTileCount; ++d) {
        homes[d] = {TileHomeCorner(d).x, TileHomeCorner(d).y};
    }
    return homes;
}

inline constexpr std::array<SlotRect, kSlotCount> BoardSlots() {
    std::array<SlotRect, kSlotCount> rects{};
    for (int s = 0; s < kSlotCount; ++s) {
        rects[s] = {static_cast<float>(kSlotCorners[s].x), static_cast<float>(kSlotCorners[s].y),
                    static_cast<float>(kSlotWidth), static_cast<float>(kSlotHeight)};
    }
    return rects;
}

// The slots in the order they are read on the screen: the top row first, each row left to right.
inline constexpr std::array<int, kSlotCount> SlotsInScreenOrder() {
    std::array<int, kSlotCount> order{};
    for (int s = 0; s < kSlotCount; ++s) {
        order[s] = s;
    }
    std::sort(order.begin(), order.end(), [](int a, int b) {
        const TwipPoint first = kSlotCorners[a];
        const TwipPoint second = kSlotCorners[b];
        return first.y != second.y ? first.y < second.y : first.x < second.x;
    });
    return order;
}

}  // namespace corvil::layout
