// Judging a filled board, and what an accepted board earns.
#pragma once

#include "core/board.h"

namespace corvil {

struct Game;

// Whether the slots hold every digit from 0 to 9 (an empty slot reads as 0) and all five
// equations hold. Only reads the board.
bool JudgeBoard(const Board& board);

// "チェック": a rejected board changes nothing. An accepted one is counted, scored (by the time
// attack while it runs) and replaced by a new puzzle. During an attack's countdown the board is
// locked and no board is judged: it returns false then, having changed nothing, and true
// otherwise.
bool CheckAnswer(Game& game);

// The hidden next button: unlocks the tiles after an attack and deals a new puzzle.
void SkipQuestion(Game& game);

}  // namespace corvil
