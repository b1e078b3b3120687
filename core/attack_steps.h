// The time attack played on the game: the start, each tick of the clock and each answer, which
// deal puzzles and tell the window through the game's hooks.
#pragma once

#include "core/time_attack.h"

namespace corvil {

struct Game;

// "ﾀｲﾑｱﾀｯｸ開始" at `now`: starts the countdown. The board is left as it is.
void StartTimeAttack(Game& game, MonotonicTime now);

// A tick of the 100 ms timer at `now`: the clock shows every tenth that passed since the start,
// however late the tick comes, up to the time limit; the countdown, the new puzzle when the clock
// passes zero, the time-out.
void TickTimeAttack(Game& game, MonotonicTime now);

// A correct board during an attack: ends the attack at the third, with the time compared against
// the best one.
void CountAttackAnswer(Game& game);

}  // namespace corvil
