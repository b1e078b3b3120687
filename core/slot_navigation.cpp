// Moving the keyboard's slot cursor over the ten slots as they stand on the screen.
#include "core/slot_navigation.h"

#include <cstdlib>
#include <optional>

#include "core/board.h"
#include "core/board_layout.h"

namespace corvil {

namespace {

// How far `to` lies from `from` along the direction (negative: behind it), and how far across.
struct Offset {
    int along;
    int across;
};

Offset OffsetTo(int from, int to, Direction direction) {
    const TwipPoint a = layout::kSlotCorners[from];
    const TwipPoint b = layout::kSlotCorners[to];
    switch (direction) {
        case Direction::Left:
            return {a.x - b.x, b.y - a.y};
        case Direction::Right:
            return {b.x - a.x, b.y - a.y};
        case Direction::Up:
            return {a.y - b.y, b.x - a.x};
        case Direction::Down:
            return {b.y - a.y, b.x - a.x};
    }
    return {0, 0};
}

}  // namespace

int SlotInDirection(int slot, Direction direction) {
    const bool alongRow = direction == Direction::Left || direction == Direction::Right;
    std::optional<int> best;
    Offset bestOffset{};
    for (int s = 0; s < kSlotCount; ++s) {
        const Offset offset = OffsetTo(slot, s, direction);
        // Along a row only slots of the same row count; up and down, any slot of another row.
        if (offset.along <= 0 || (alongRow && offset.across != 0)) {
            continue;
        }
        // The nearest row first, then the nearest across it, then the leftmost or topmost.
        const auto closer = [&](const Offset& other) {
            if (offset.along != other.along) {
                return offset.along < other.along;
            }
            if (std::abs(offset.across) != std::abs(other.across)) {
                return std::abs(offset.across) < std::abs(other.across);
            }
            return offset.across < other.across;
        };
        if (!best || closer(bestOffset)) {
            best = s;
            bestOffset = offset;
        }
    }
    return best.value_or(slot);
}

}  // namespace corvil
