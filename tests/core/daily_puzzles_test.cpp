// Tests of the daily attack's puzzles: the generator bit for bit, the seed of a date, and the
// table of every date of one year, which every build and every later version must deal alike.
#include "core/daily_puzzles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/daily_random.h"
#include "core/puzzle_code.h"

namespace corvil {
namespace {

// SplitMix64's published outputs: from the seed 0, and from 1234567.
TEST(DailyRandom, GivesSplitMix64sPublishedOutputs) {
    const struct {
        std::uint64_t seed;
        std::vector<std::uint64_t> bits;
    } cases[] = {
        {0, {0xE220A8397B1DCDAFu, 0x6E789E6AA1B965F4u, 0x06C45D188009454Fu}},
        {1234567,
         {6457827717110365317u, 3203168211198807973u, 9817491932198370423u, 4593380528125082431u,
          16408922859458223821u}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seed);
        DailyRandom random(c.seed);
        for (const std::uint64_t expected : c.bits) {
            EXPECT_EQ(random.NextBits(), expected);
        }
    }
}

// Each value is the top 53 bits of the next output over 2^53: exact, and below 1.
TEST(DailyRandom, EachValueIsTheTop53BitsOfTheNextOutput) {
    DailyRandom bits(20270103);
    DailyRandom values(20270103);
    for (int k = 0; k < 1000; ++k) {
        const std::uint64_t top = bits.NextBits() >> 11;
        const double value = values.Next();
        ASSERT_LT(value, 1.0);
        ASSERT_GE(value, 0.0);
        ASSERT_EQ(static_cast<std::uint64_t>(value * 9007199254740992.0), top) << k;
    }
}

TEST(DailySeed, IsTheDateAsYyyymmddAndNothingForAnythingElse) {
    const struct {
        const char* date;
        std::optional<std::uint64_t> seed;
    } cases[] = {
        {"2027-01-03", 20270103u},        {"2027-12-31", 20271231u},
        {"2028-02-29", 20280229u},                                       // a leap day
        {"0001-01-01", 10101u},           {"2027-02-29", std::nullopt},  // no leap day in 2027
        {"2027-13-01", std::nullopt},     {"2027-00-10", std::nullopt},
        {"2027-04-31", std::nullopt},     {"2027-01-00", std::nullopt},
        {"2027-1-03", std::nullopt},      {"20270103", std::nullopt},
        {"2027/01/03", std::nullopt},     {"2027-01-03 ", std::nullopt},
        {"-027-01-03", std::nullopt},     {"", std::nullopt},
        {"２０２７-01-03", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        EXPECT_EQ(DailySeed(c.date), c.seed);
        EXPECT_EQ(DailyPuzzles(c.date).has_value(), c.seed.has_value());
    }
}

Puzzle PuzzleOf(const std::string& digits, const std::string& operators) {
    Puzzle puzzle;
    EXPECT_EQ(digits.size(), static_cast<std::size_t>(kSlotCount)) << digits;
    EXPECT_EQ(operators.size(), static_cast<std::size_t>(kEquationCount)) << operators;
    for (std::size_t s = 0; s < digits.size() && s < kSlotCount; ++s) {
        puzzle.arrangement[s] = digits[s] - '0';
    }
    for (std::size_t i = 0; i < operators.size() && i < kEquationCount; ++i) {
        EXPECT_TRUE(operators[i] == '+' || operators[i] == '-') << operators;
        puzzle.minus[i] = operators[i] == '-';
    }
    return puzzle;
}

struct DayRow {
    std::string date;
    std::vector<std::string> codes;
    std::vector<Puzzle> puzzles;
};

std::vector<DayRow> ReadYear() {
    std::ifstream file(CORVIL_DAILY_PUZZLE_TABLE);
    std::vector<DayRow> rows;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line.front() == '#') {
            continue;
        }
        std::istringstream fields(line);
        DayRow row;
        fields >> row.date;
        for (int k = 0; k < kAttackAnswers; ++k) {
            std::string code;
            fields >> code;
            row.codes.push_back(code);
        }
        for (int k = 0; k < kAttackAnswers; ++k) {
            std::string puzzle;
            fields >> puzzle;
            const std::size_t colon = puzzle.find(':');
            EXPECT_NE(colon, std::string::npos) << line;
            row.puzzles.push_back(
                PuzzleOf(puzzle.substr(0, colon),
                         puzzle.substr(colon == std::string::npos ? 0 : colon + 1)));
        }
        rows.push_back(row);
    }
    return rows;
}

// The whole year, one line a date: the same three puzzles, in the same order, under every
// compiler this is built with (the ci build's GCC and the clang build's Clang).
TEST(DailyPuzzles, EveryDateOf2027DealsThePuzzlesOfTheTable) {
    const std::vector<DayRow> rows = ReadYear();
    ASSERT_EQ(rows.size(), 365u) << CORVIL_DAILY_PUZZLE_TABLE;
    std::chrono::sys_days expected = std::chrono::year{2027} / 1 / 1;
    for (const DayRow& row : rows) {
        SCOPED_TRACE(row.date);
        const std::chrono::year_month_day day{expected};
        char text[32];
        std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(day.year()),
                      static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
        EXPECT_EQ(row.date, text) << "the table holds each date once, in order";
        expected += std::chrono::days{1};
        const std::optional<DailyPuzzleSet> dealt = DailyPuzzles(row.date);
        ASSERT_TRUE(dealt);
        for (int k = 0; k < kAttackAnswers; ++k) {
            SCOPED_TRACE(k);
            const Puzzle& puzzle = (*dealt)[static_cast<std::size_t>(k)];
            EXPECT_TRUE(IsPermutation(puzzle.arrangement));
            EXPECT_EQ(puzzle, row.puzzles[static_cast<std::size_t>(k)]);
            EXPECT_EQ(PuzzleCode(puzzle), row.codes[static_cast<std::size_t>(k)]);
        }
    }
}

}  // namespace
}  // namespace corvil
