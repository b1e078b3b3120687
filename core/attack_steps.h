// The time attack played on the game: the start, each tick of the clock and each answer, which
// deal puzzles and tell the window through the game's hooks.
#pragma once

namespace corvil {

struct Game;

// "ﾀｲﾑｱﾀｯｸ開始": starts the countdown. The board is left as it is.
void StartTimeAttack(Game& game);

// One tick of the 100 ms timer: the countdown, the new puzzle at zero, the clock, the time limit.
void TickTimeAttack(Game& game);

// A correct board during an attack: ends the attack at the third, with the time compared against
// the best one.
void CountAttackAnswer(Game& game);

}  // namespace corvil
