// Tests of puzzle codes: the fixed table of codes, round trips, typos refused and lenient input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/puzzle.h"
#include "core/puzzle_code.h"

namespace corvil {
namespace {

constexpr std::array<int, kSlotCount> kAscending{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
constexpr std::array<int, kSlotCount> kDescending{9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
constexpr std::array<bool, kEquationCount> kAllPlus{};
constexpr std::array<bool, kEquationCount> kAllMinus{true, true, true, true, true};

// Random permutations and operators from a fixed seed (the shuffle is our own, so that every
// standard library deals the same sample).
std::vector<Puzzle> SamplePuzzles(std::size_t count, std::uint64_t seed) {
    std::mt19937_64 generator(seed);
    std::vector<Puzzle> puzzles(count);
    for (Puzzle& puzzle : puzzles) {
        std::iota(puzzle.arrangement.begin(), puzzle.arrangement.end(), 0);
        for (int s = kSlotCount - 1; s > 0; --s) {
            const auto t = static_cast<int>(generator() % static_cast<std::uint64_t>(s + 1));
            std::swap(puzzle.arrangement[s], puzzle.arrangement[t]);
        }
        for (bool& minus : puzzle.minus) {
            minus = (generator() & 1) != 0;
        }
    }
    return puzzles;
}

// The code without its hyphen: the eight characters the check covers.
std::string Characters(const std::string& code) {
    std::string characters = code;
    std::erase(characters, '-');
    return characters;
}

::testing::AssertionResult Refused(const std::string& text) {
    const PuzzleCodeReading reading = ReadPuzzleCode(text);
    if (reading.puzzle || reading.fault == PuzzleCodeFault::kNone) {
        return ::testing::AssertionFailure() << "\"" << text << "\" was taken for a puzzle";
    }
    return ::testing::AssertionSuccess();
}

struct TableRow {
    std::string code;
    Puzzle puzzle;
};

std::vector<TableRow> ReadTable() {
    std::ifstream file(CORVIL_PUZZLE_CODE_TABLE);
    std::vector<TableRow> rows;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line.front() == '#') {
            continue;
        }
        std::istringstream fields(line);
        std::string code, digits, operators;
        fields >> code >> digits >> operators;
        TableRow row{code, {}};
        EXPECT_EQ(digits.size(), static_cast<std::size_t>(kSlotCount)) << line;
        EXPECT_EQ(operators.size(), static_cast<std::size_t>(kEquationCount)) << line;
        for (std::size_t s = 0; s < digits.size() && s < kSlotCount; ++s) {
            row.puzzle.arrangement[s] = digits[s] - '0';
        }
        for (std::size_t i = 0; i < operators.size() && i < kEquationCount; ++i) {
            EXPECT_TRUE(operators[i] == '+' || operators[i] == '-') << line;
            row.puzzle.minus[i] = operators[i] == '-';
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(PuzzleCode, TheTableOfCodesNamesItsBoardsForEver) {
    const std::vector<TableRow> rows = ReadTable();
    // The table as committed: a file cut short or missing fails here, not by passing vacuously.
    ASSERT_GE(rows.size(), 48u) << CORVIL_PUZZLE_CODE_TABLE;
    for (const TableRow& row : rows) {
        SCOPED_TRACE(row.code);
        ASSERT_TRUE(IsPermutation(row.puzzle.arrangement));
        EXPECT_EQ(PuzzleCode(row.puzzle), row.code);
        EXPECT_EQ(PuzzleFromCode(row.code), row.puzzle);
    }
}

TEST(PuzzleCode, TheEdgesOfTheNumberingRoundTrip) {
    const struct {
        std::array<int, kSlotCount> arrangement;
        std::array<bool, kEquationCount> minus;
        const char* code;
    } cases[] = {
        // The first puzzle of the numbering and the last one.
        {kAscending, kAllPlus, "2222-2222"},
        {kAscending, kAllMinus, "2222-34R6"},
        {kDescending, kAllPlus, "7N78-K2ES"},
        {kDescending, kAllMinus, "7N78-M47X"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const Puzzle puzzle{c.arrangement, c.minus};
        EXPECT_EQ(PuzzleCode(puzzle), c.code);
        EXPECT_EQ(PuzzleFromCode(c.code), puzzle);
    }
}

TEST(PuzzleCode, ALargeSampleRoundTripsInCodesOfNineCharacters) {
    for (const Puzzle& puzzle : SamplePuzzles(200000, 20270103)) {
        const std::string code = PuzzleCode(puzzle);
        ASSERT_EQ(code.size(), 9u) << code;
        ASSERT_EQ(code[4], '-') << code;
        for (const char character : Characters(code)) {
            ASSERT_NE(kPuzzleCodeAlphabet.find(character), std::string_view::npos) << code;
        }
        const PuzzleCodeReading reading = ReadPuzzleCode(code);
        ASSERT_EQ(reading.fault, PuzzleCodeFault::kNone) << code;
        ASSERT_EQ(reading.puzzle, puzzle) << code;
    }
}

TEST(PuzzleCode, EveryChangedCharacterAndEverySwapIsRefused) {
    for (const Puzzle& puzzle : SamplePuzzles(2000, 7)) {
        const std::string code = Characters(PuzzleCode(puzzle));
        SCOPED_TRACE(code);
        for (std::size_t at = 0; at < code.size(); ++at) {
            for (const char other : kPuzzleCodeAlphabet) {
                if (other != code[at]) {
                    std::string typo = code;
                    typo[at] = other;
                    ASSERT_TRUE(Refused(typo));
                }
            }
        }
        for (std::size_t first = 0; first < code.size(); ++first) {
            for (std::size_t second = first + 1; second < code.size(); ++second) {
                if (code[first] != code[second]) {
                    std::string swapped = code;
                    std::swap(swapped[first], swapped[second]);
                    ASSERT_TRUE(Refused(swapped));
                }
            }
        }
    }
}

TEST(PuzzleCode, AnyTwoChangedCharactersAreRefused) {
    for (const Puzzle& puzzle : SamplePuzzles(60, 11)) {
        const std::string code = Characters(PuzzleCode(puzzle));
        SCOPED_TRACE(code);
        for (std::size_t first = 0; first < code.size(); ++first) {
            for (std::size_t second = first + 1; second < code.size(); ++second) {
                for (const char a : kPuzzleCodeAlphabet) {
                    for (const char b : kPuzzleCodeAlphabet) {
                        if (a != code[first] && b != code[second]) {
                            std::string typo = code;
                            typo[first] = a;
                            typo[second] = b;
                            ASSERT_TRUE(Refused(typo));
                        }
                    }
                }
            }
        }
    }
}

TEST(PuzzleCode, CaseSpacesHyphensAndFullWidthFormsAreIgnored) {
    const Puzzle puzzle{{6, 0, 9, 3, 8, 7, 1, 4, 2, 5}, {true, true, false, false, true}};
    const char* const texts[] = {
        "5F7T-6CBN",
        "5f7t-6cbn",
        "5F7T6CBN",
        "  5F7T 6CBN\t",
        "5-F-7-T-6-C-B-N",
        "５Ｆ７Ｔ－６ＣＢＮ",  // full-width, as a Japanese input method types it
        "５ｆ７ｔ\u3000６ｃｂｎ",
        "5F7Tー6CBN",  // the long-vowel mark, the hyphen key in kana
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const PuzzleCodeReading reading = ReadPuzzleCode(text);
        EXPECT_EQ(reading.fault, PuzzleCodeFault::kNone);
        EXPECT_EQ(reading.puzzle, puzzle);
    }
}

TEST(PuzzleCode, BadCodesAreRefusedWithTheirFault) {
    const struct {
        std::string text;
        PuzzleCodeFault fault;
    } cases[] = {
        {"", PuzzleCodeFault::kEmpty},
        {" - \u3000", PuzzleCodeFault::kEmpty},
        {"5F7T-6CB", PuzzleCodeFault::kLength},                // too short
        {"5F7T-6CBNN", PuzzleCodeFault::kLength},              // one character too many
        {std::string(100000, '2'), PuzzleCodeFault::kLength},  // very long
        {"5F7T-6CBP", PuzzleCodeFault::kCheck},                // one character changed
        {"5F7T-C6BN", PuzzleCodeFault::kCheck},                // two neighbours swapped
        {"2222-2223", PuzzleCodeFault::kCheck},                // a good payload with a bad check
        {"7N78-M55Y", PuzzleCodeFault::kNoPuzzle},             // the number after the last puzzle
        {"YYYY-YYXA", PuzzleCodeFault::kNoPuzzle},  // the largest number eight characters hold
        // Characters no code holds, chiefly those that pass for one that does.
        {"2222-O222", PuzzleCodeFault::kCharacter},
        {"2222-0222", PuzzleCodeFault::kCharacter},
        {"2222-I222", PuzzleCodeFault::kCharacter},
        {"2222-1222", PuzzleCodeFault::kCharacter},
        {"2222-L222", PuzzleCodeFault::kCharacter},
        {"Z222-2222", PuzzleCodeFault::kCharacter},
        {"U222-2222", PuzzleCodeFault::kCharacter},
        {"2222_2222", PuzzleCodeFault::kCharacter},
        {"2222\u20102222", PuzzleCodeFault::kCharacter},  // a typographic hyphen
        {"5F7T-6CBé", PuzzleCodeFault::kCharacter},       // non-ASCII
        {"問題コード", PuzzleCodeFault::kCharacter},
        {"5F7T-6CB\xff", PuzzleCodeFault::kCharacter},      // not UTF-8
        {"5F7T-6CB\xe3\x83", PuzzleCodeFault::kCharacter},  // UTF-8 cut short
        {std::string("5F7T\0006CBN", 9), PuzzleCodeFault::kCharacter},
        {std::string(100000, 'O'), PuzzleCodeFault::kCharacter},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        const PuzzleCodeReading reading = ReadPuzzleCode(c.text);
        EXPECT_EQ(reading.fault, c.fault);
        EXPECT_FALSE(reading.puzzle.has_value());
        EXPECT_FALSE(PuzzleFromCode(c.text).has_value());
    }
}

}  // namespace
}  // namespace corvil
