// The daily attack's three puzzles of a calendar date, the same for every player.
#include "core/daily_puzzles.h"

#include <chrono>

#include "core/daily_random.h"

namespace corvil {

namespace {

// The digits of text[from, from + count) as a number, or nothing when one is not a digit.
std::optional<unsigned> Digits(std::string_view text, std::size_t from, std::size_t count) {
    unsigned value = 0;
    for (std::size_t k = from; k < from + count; ++k) {
        if (text[k] < '0' || text[k] > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<unsigned>(text[k] - '0');
    }
    return value;
}

}  // namespace

std::optional<std::uint64_t> DailySeed(std::string_view date) {
    if (date.size() != 10 || date[4] != '-' || date[7] != '-') {
        return std::nullopt;
    }
    const std::optional<unsigned> year = Digits(date, 0, 4);
    const std::optional<unsigned> month = Digits(date, 5, 2);
    const std::optional<unsigned> day = Digits(date, 8, 2);
    if (!year || !month || !day) {
        return std::nullopt;
    }
    const std::chrono::year_month_day calendar{std::chrono::year{static_cast<int>(*year)},
                                               std::chrono::month{*month}, std::chrono::day{*day}};
    if (!calendar.ok()) {
        return std::nullopt;
    }
    return std::uint64_t{*year} * 10000 + std::uint64_t{*month} * 100 + std::uint64_t{*day};
}

std::optional<DailyPuzzleSet> DailyPuzzles(std::string_view date) {
    const std::optional<std::uint64_t> seed = DailySeed(date);
    if (!seed) {
        return std::nullopt;
    }
    DailyRandom random(*seed);
    DailyPuzzleSet puzzles;
    for (Puzzle& puzzle : puzzles) {
        puzzle = DrawPuzzle(random);
    }
    return puzzles;
}

}  // namespace corvil
