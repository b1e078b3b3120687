// What a screen reader says of the slots, the tiles and the equations as the board stands.
#pragma once

#include <QString>

#include "core/board.h"

namespace corvil {

// "式1の左: 数字 3": the slot's equation and side, and its tile or that it is empty.
QString SlotAccessibleName(const Board& board, int slot);
// "数字 3: 式1の左" or "数字 3: 元の位置", with ", 選択中" when a click has chosen it.
QString TileAccessibleName(const Board& board, int tile, bool selected);
// "式1: 数字 3 ＋ 空き ＝ 11": the whole equation.
QString EquationAccessibleName(const Board& board, int equation);

}  // namespace corvil
