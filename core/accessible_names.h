// What a screen reader says of the slots, the tiles, the equations and the best time, as the
// board and the time attack stand.
#pragma once

#include <string>

#include "core/board.h"
#include "core/time_attack.h"

namespace corvil {

// The number a listener hears for equation i: its place in reading order on the screen, 1 to 5.
int EquationNumber(int equation);
// The equation that the `number`-th equation on the screen is, for a number from 1 to 5.
int EquationNumbered(int number);
// The equation a slot belongs to: slot i and slot i + 5 are the operands of equation i.
int EquationOfSlot(int slot);

// "式1の左": the slot's equation and side.
std::string SlotPlace(int slot);
// "数字 3".
std::string TileName(int tile);
// "式1の左: 数字 3": the slot's place and its tile, or that it is empty.
std::string SlotAccessibleName(const Board& board, int slot);
// "数字 3: 式1の左" or "数字 3: 元の位置", with ", 選択中" when a click has chosen it and
// "、ロック中" while the tiles are locked.
std::string TileAccessibleName(const Board& board, int tile, bool chosen, bool locked);
// "式1: 数字 3 ＋ 空き ＝ 11": the whole equation.
std::string EquationAccessibleName(const Board& board, int equation);
// Every equation whole, in the order they are read on the screen.
std::string AllEquationsText(const Board& board);
// "最速: 41.2秒", or "最速: 記録なし" while there is none.
std::string BestTimeAccessibleName(const TimeAttack& attack);

}  // namespace corvil
