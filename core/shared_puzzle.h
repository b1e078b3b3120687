// The puzzle on screen as a text to share: its code, then its five equations as the screen
// writes them, with every slot empty.
#pragma once

#include <string>

#include "core/board.h"

namespace corvil {

// "Corvil 問題 5F7T-6CBN" and a line for each equation in the order they are read on the
// screen, such as "□ ＋ □ ＝ 13"; each line ends with a line feed.
std::string SharedPuzzleText(const Board& board);

}  // namespace corvil
