// The hint for a player who is stuck: one more tile into its slot, or one placed tile home.
#include "core/hint.h"

#include <algorithm>
#include <array>
#include <optional>

#include "core/board_layout.h"
#include "core/solver.h"

namespace corvil {

namespace {

constexpr std::array<int, kSlotCount> kScreenOrder = layout::SlotsInScreenOrder();

Hint PlacementHint(const SlotTiles& tiles, const std::vector<SlotValues>& kept) {
    std::optional<int> firstEmpty;
    for (const int s : kScreenOrder) {
        if (tiles[s]) {
            continue;
        }
        if (!firstEmpty) {
            firstEmpty = s;
        }
        const int tile = kept.front()[s];
        const bool agreed = std::all_of(kept.begin(), kept.end(), [&](const SlotValues& solution) {
            return solution[s] == tile;
        });
        if (agreed) {
            return {HintKind::PlaceTile, tile, s};
        }
    }
    if (!firstEmpty) {
        return {HintKind::Solved};
    }
    return {HintKind::PlaceTile, kept.front()[*firstEmpty], *firstEmpty};
}

int Agreement(const SlotTiles& tiles, const SlotValues& solution) {
    int agreed = 0;
    for (int s = 0; s < kSlotCount; ++s) {
        agreed += tiles[s] == solution[s] ? 1 : 0;
    }
    return agreed;
}

Hint RemovalHint(const SlotTiles& tiles, const std::vector<SlotValues>& solutions,
                 const std::vector<int>& placedOrder) {
    int best = 0;
    for (const SlotValues& solution : solutions) {
        best = std::max(best, Agreement(tiles, solution));
    }
    // The slots whose tile stands against some solution that keeps `best` of them.
    std::array<bool, kSlotCount> against{};
    for (const SlotValues& solution : solutions) {
        if (Agreement(tiles, solution) != best) {
            continue;
        }
        for (int s = 0; s < kSlotCount; ++s) {
            against[s] = against[s] || (tiles[s] && *tiles[s] != solution[s]);
        }
    }
    const auto slotOf = [&](int tile) {
        return static_cast<int>(std::find(tiles.begin(), tiles.end(), tile) - tiles.begin());
    };
    for (auto it = placedOrder.rbegin(); it != placedOrder.rend(); ++it) {
        const int s = slotOf(*it);
        if (s < kSlotCount && against[s]) {
            return {HintKind::SendTileHome, *it, s};
        }
    }
    // Tiles the order does not know of were placed before it began: the first on the screen.
    for (const int s : kScreenOrder) {
        if (against[s]) {
            return {HintKind::SendTileHome, *tiles[s], s};
        }
    }
    return {HintKind::NoSolution};
}

}  // namespace

Hint ChooseHint(const Board& board, const std::vector<int>& placedOrder) {
    const SlotTiles tiles = SlotTilesOf(board);
    const std::vector<SlotValues> kept = SolutionsKeepingTiles(board);
    if (!kept.empty()) {
        return PlacementHint(tiles, kept);
    }
    return RemovalHint(tiles, SolvePuzzle(board), placedOrder);
}

}  // namespace corvil
