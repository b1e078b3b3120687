// What a screen reader says of the slots, the tiles and the equations as the board stands.
#include "ui/accessible_names.h"

#include <algorithm>
#include <array>
#include <optional>

#include "core/board_layout.h"
#include "core/tile_placement.h"
#include "ui/captions.h"
#include "ui/program_look.h"

namespace corvil {

namespace {

// The number a listener hears for each equation: its place in reading order on the screen.
int EquationNumber(int equation) {
    std::array<int, kEquationCount> order{};
    for (int i = 0; i < kEquationCount; ++i) {
        order[i] = i;
    }
    std::sort(order.begin(), order.end(), [](int a, int b) {
        const TwipPoint left = layout::kSlotCorners[a];
        const TwipPoint right = layout::kSlotCorners[b];
        return left.y != right.y ? left.y < right.y : left.x < right.x;
    });
    return static_cast<int>(std::find(order.begin(), order.end(), equation) - order.begin()) + 1;
}

// Equation i reads slot i on the left and slot i + 5 on the right.
QString SlotPlace(int slot) {
    const bool left = slot < kEquationCount;
    return QtText(caption::kSlotAccessibleName)
        .arg(EquationNumber(left ? slot : slot - kEquationCount))
        .arg(QtText(left ? caption::kLeftSide : caption::kRightSide));
}

QString TileName(int tile) {
    return QtText(caption::kTileAccessibleName).arg(tile);
}

QString SlotContent(const Board& board, int slot) {
    const std::optional<int> tile = TileInRecord(board.slotText[slot]);
    return tile ? TileName(*tile) : QtText(caption::kEmptySlot);
}

}  // namespace

QString SlotAccessibleName(const Board& board, int slot) {
    return QtText(caption::kSlotContent).arg(SlotPlace(slot), SlotContent(board, slot));
}

QString TileAccessibleName(const Board& board, int tile, bool selected) {
    QString name = QtText(caption::kTileAtHome).arg(TileName(tile));
    for (int s = 0; s < kSlotCount; ++s) {
        if (TileInRecord(board.slotText[s]) == tile) {
            name = QtText(caption::kTileInSlot).arg(TileName(tile), SlotPlace(s));
        }
    }
    return selected ? QtText(caption::kTileSelected).arg(name) : name;
}

QString EquationAccessibleName(const Board& board, int equation) {
    const QString sum =
        QStringLiteral("%1 %2 %3 %4 %5")
            .arg(SlotContent(board, equation), QString::fromStdString(board.opText[equation]),
                 SlotContent(board, equation + kEquationCount), QtText(caption::kEquals),
                 QString::fromStdString(board.resultText[equation]));
    return QtText(caption::kEquationAccessibleName).arg(EquationNumber(equation)).arg(sum);
}

}  // namespace corvil
