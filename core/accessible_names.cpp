// What a screen reader says of the slots, the tiles, the equations and the best time.
#include "core/accessible_names.h"

#include <algorithm>
#include <array>
#include <optional>

#include "core/board_layout.h"
#include "core/numeric_text.h"
#include "core/texts.h"
#include "core/tile_placement.h"

namespace corvil {

namespace {

// The equations in reading order: by the place of their left operand, slot i of equation i.
constexpr std::array<int, kEquationCount> ScreenOrder() {
    std::array<int, kEquationCount> order{};
    int next = 0;
    for (const int slot : layout::SlotsInScreenOrder()) {
        if (slot < kEquationCount) {
            order[next++] = slot;
        }
    }
    return order;
}

// Maps a place, counted from 0, to an equation; EquationNumber searches it for the opposite
// direction.
constexpr std::array<int, kEquationCount> kScreenOrder = ScreenOrder();

std::string SlotContent(const Board& board, int slot) {
    const std::optional<int> tile = TileInRecord(board.slotText[slot]);
    return tile ? TileName(*tile) : std::string(text::kEmptySlot);
}

}  // namespace

// The inverse of EquationNumbered: an equation found at index 2 of the table is number 3. An index
// outside the table would come out as 6.
int EquationNumber(int equation) {
    return static_cast<int>(std::find(kScreenOrder.begin(), kScreenOrder.end(), equation) -
                            kScreenOrder.begin()) +
           1;
}

// The number must be from 1 to 5, as it indexes the table without a check.
int EquationNumbered(int number) {
    return kScreenOrder[number - 1];
}

int EquationOfSlot(int slot) {
    // Slots 2 and 7 both give equation 2; SlotPlace tells the side by whether the slot is below 5.
    return slot % kEquationCount;
}

std::string SlotPlace(int slot) {
    const bool left = slot < kEquationCount;
    return std::string(text::kEquationWord) + NumberText(EquationNumber(EquationOfSlot(slot))) +
           std::string(text::kSideOf) + std::string(left ? text::kLeftSide : text::kRightSide);
}

std::string TileName(int tile) {
    return std::string(text::kTileWord) + NumberText(tile);
}

std::string SlotAccessibleName(const Board& board, int slot) {
    return SlotPlace(slot) + std::string(text::kWhereSeparator) + SlotContent(board, slot);
}

std::string TileAccessibleName(const Board& board, int tile, bool chosen, bool locked) {
    std::string where(text::kAtHome);
    for (int s = 0; s < kSlotCount; ++s) {
        // An empty slot yields no tile and so matches none; a tile found in no slot keeps the home
        // wording.
        if (TileInRecord(board.slotText[s]) == tile) {
            where = SlotPlace(s);
        }
    }
    std::string name = TileName(tile) + std::string(text::kWhereSeparator) + where;
    if (chosen) {
        name += text::kChosen;
    }
    if (locked) {
        name += text::kLocked;
    }
    return name;
}

std::string EquationAccessibleName(const Board& board, int equation) {
    // The left operand is read from slot i and the right one from slot i + 5, each spoken as empty
    // when it holds no tile.
    return std::string(text::kEquationWord) + NumberText(EquationNumber(equation)) +
           std::string(text::kWhereSeparator) + SlotContent(board, equation) + " " +
           board.opText[equation] + " " + SlotContent(board, equation + kEquationCount) + " " +
           std::string(text::kEquals) + " " + board.resultText[equation];
}

std::string AllEquationsText(const Board& board) {
    std::string all;
    for (const int equation : kScreenOrder) {
        if (!all.empty()) {
            all += text::kListSeparator;
        }
        all += EquationAccessibleName(board, equation);
    }
    return all;
}

std::string BestTimeAccessibleName(const TimeAttack& attack) {
    // The stored time is read only when a best time is known.
    return std::string(text::kBestTimeName) +
           (attack.bestTimeKnown
                ? FormatTenths(NumberText(attack.maxTime)) + std::string(text::kSecondsSuffix)
                : std::string(text::kNoBestTimeName));
}

}  // namespace corvil
