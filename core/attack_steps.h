// The time attack played on the game: the start, each tick of the clock and each answer, which
// deal puzzles and tell the window through the game's hooks.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "core/puzzle.h"
#include "core/time_attack.h"

namespace corvil {

struct Game;

// "ﾀｲﾑｱﾀｯｸ開始" at `now`, on the local calendar date `date` ("YYYY-MM-DD"): starts the
// countdown. The board is left as it is. A daily attack deals `daily` in turn (the day's puzzles),
// an ordinary one puzzles of the game's random source.
void StartTimeAttack(Game& game, MonotonicTime now, std::string date = {},
                     AttackKind kind = AttackKind::Ordinary, std::span<const Puzzle> daily = {});

// A tick of the 100 ms timer at `now`: the clock shows every tenth that passed since the start,
// however late the tick comes, up to the time limit; the countdown, the new puzzle when the clock
// passes zero, the time-out.
void TickTimeAttack(Game& game, MonotonicTime now);

// A correct board during an attack, once counted: ends the attack at the third, with the time
// compared against the best one (an ordinary attack's) or the day's result told (a daily one's).
// Gives the puzzle to deal next while the attack goes on, and nothing once it has ended.
std::optional<Puzzle> CountAttackAnswer(Game& game);

}  // namespace corvil
