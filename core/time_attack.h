// The time attack: three puzzles against a clock of tenths of a second, and the best time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/game.h"

namespace corvil {

// Puts a point before the last character of the text of a count of tenths: "123" gives
// "12.3", "5" gives ".5" and "-15" gives "-1.5".
std::string FormatTenths(std::string_view tenths);

// Takes the best time read at start-up, in tenths; 10 or less means there is none.
void LoadBestTime(TimeAttack& attack, std::int32_t storedTenths);

// "ﾀｲﾑｱﾀｯｸ開始": starts the countdown. The board is left as it is.
void Start(Game& game);

// One tick of the 100 ms timer: the countdown, the new puzzle at zero, the clock, the time limit.
void Tick(Game& game);

// A correct board during an attack: shows the count out of three and ends the attack at the
// third, with the time compared against the best one.
void CountAttackAnswer(Game& game);

}  // namespace corvil
