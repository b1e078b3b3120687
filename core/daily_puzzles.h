// The daily attack's three puzzles of a calendar date, the same for every player.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/puzzle.h"
#include "core/time_attack.h"

namespace corvil {

using DailyPuzzleSet = std::array<Puzzle, kAttackAnswers>;

// The seed of a date written "YYYY-MM-DD": the integer YYYYMMDD (2027-01-03 gives 20270103);
// nothing for a text that is not a real date in that form.
std::optional<std::uint64_t> DailySeed(std::string_view date);

// The date's puzzles in the order they are dealt: DrawPuzzle three times, 141 draws of one
// DailyRandom seeded with DailySeed(date); nothing for a text that is no date.
std::optional<DailyPuzzleSet> DailyPuzzles(std::string_view date);

}  // namespace corvil
