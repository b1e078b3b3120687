// Tests of the solver: every solution of a puzzle, against brute force over every arrangement of
// the digits, and the solutions that keep the tiles the player has placed.
#include "core/solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/answer_check.h"
#include "core/board.h"
#include "core/random_source.h"
#include "core/texts.h"
#include "tests/core/test_support.h"

namespace corvil {
namespace {

using namespace testing_support;

constexpr int E = kEmpty;

// "+-+-+" and the five results: a board of the window's layout with every tile at home.
Board Puzzle(const std::string& ops, const std::array<int, kEquationCount>& results) {
    Board board = LayoutBoard();
    for (int i = 0; i < kEquationCount; ++i) {
        board.opText[i] = std::string(ops[i] == '+' ? text::kPlus : text::kMinus);
        board.resultText[i] = std::to_string(results[i]);
    }
    return board;
}

// Every arrangement of the ten digits over the ten slots, tried against each board's equations
// as read by the standard library; the arrangements that hold, in ascending order, per board.
std::vector<std::vector<SlotValues>> BruteForce(const std::vector<Board>& boards) {
    struct Equations {
        std::array<bool, kEquationCount> plus{};
        std::array<int, kEquationCount> result{};
    };
    std::vector<Equations> equations(boards.size());
    for (std::size_t b = 0; b < boards.size(); ++b) {
        for (int i = 0; i < kEquationCount; ++i) {
            equations[b].plus[i] = boards[b].opText[i] == text::kPlus;
            equations[b].result[i] = std::stoi(boards[b].resultText[i]);
        }
    }
    std::vector<std::vector<SlotValues>> solutions(boards.size());
    SlotValues values{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    do {
        for (std::size_t b = 0; b < boards.size(); ++b) {
            bool holds = true;
            for (int i = 0; i < kEquationCount && holds; ++i) {
                const int left = values[i];
                const int right = values[i + kEquationCount];
                holds =
                    equations[b].result[i] == (equations[b].plus[i] ? left + right : left - right);
            }
            if (holds) {
                solutions[b].push_back(values);
            }
        }
    } while (std::next_permutation(values.begin(), values.end()));
    return solutions;
}

std::vector<SlotValues> Sorted(std::vector<SlotValues> solutions) {
    std::sort(solutions.begin(), solutions.end());
    return solutions;
}

// Writes a solution into the slot records: tile 0 left out, or not.
Board Filled(Board board, const SlotValues& solution, bool leaveOutZero) {
    Arrangement tiles{};
    for (int s = 0; s < kSlotCount; ++s) {
        tiles[s] = leaveOutZero && solution[s] == 0 ? E : solution[s];
    }
    PlaceTiles(board, tiles);
    return board;
}

TEST(SolvePuzzle, FindsWhatBruteForceFindsOverRandomPuzzlesAndPlacedTiles) {
    constexpr std::uint64_t kSeed = 20270103;
    constexpr int kPuzzles = 40;
    std::printf("puzzles and placed tiles from seed %llu\n",
                static_cast<unsigned long long>(kSeed));
    DefaultRandom random(kSeed);
    std::mt19937 placing(kSeed);
    std::vector<Board> boards;
    for (int n = 0; n < kPuzzles; ++n) {
        Board board = LayoutBoard();
        NewQuestion(board, random);
        boards.push_back(board);
    }
    const std::vector<std::vector<SlotValues>> expected = BruteForce(boards);
    for (int n = 0; n < kPuzzles; ++n) {
        SCOPED_TRACE("puzzle " + std::to_string(n));
        Board& board = boards[n];
        const std::vector<SlotValues> solutions = SolvePuzzle(board);
        ASSERT_FALSE(expected[n].empty());
        EXPECT_EQ(Sorted(solutions), expected[n]);
        // The judge accepts each, with tile 0 in its slot and with that slot left empty.
        for (const SlotValues& solution : solutions) {
            EXPECT_TRUE(JudgeBoard(Filled(board, solution, false)));
            EXPECT_TRUE(JudgeBoard(Filled(board, solution, true)));
        }
        // Placed tiles: some slots of one solution (which keep it), then as many of random tiles
        // (which seldom keep any).
        for (const bool fromSolution : {true, false}) {
            Arrangement tiles{};
            tiles.fill(E);
            std::array<int, kTileCount> digits{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
            std::shuffle(digits.begin(), digits.end(), placing);
            const SlotValues& chosen = expected[n][std::uniform_int_distribution<std::size_t>(
                0, expected[n].size() - 1)(placing)];
            const int count = std::uniform_int_distribution<int>(1, kSlotCount)(placing);
            for (int k = 0; k < count; ++k) {
                const int slot = digits[k];
                tiles[slot] = fromSolution ? chosen[slot] : digits[(k + 3) % kTileCount];
            }
            PlaceTiles(board, tiles);
            std::vector<SlotValues> kept;
            for (const SlotValues& solution : expected[n]) {
                bool keeps = true;
                for (int s = 0; s < kSlotCount; ++s) {
                    keeps = keeps && (tiles[s] == E || tiles[s] == solution[s]);
                }
                if (keeps) {
                    kept.push_back(solution);
                }
            }
            EXPECT_EQ(Sorted(SolutionsKeepingTiles(board)), kept);
            if (fromSolution) {
                EXPECT_FALSE(kept.empty());
            }
        }
    }
}

TEST(SolvePuzzle, HandMadeBoards) {
    // One solution only: 9 2 4 3 1 in the left slots, 0 7 5 6 8 in the right ones.
    const Board unique = Puzzle("-----", {9, -5, -1, -3, -7});
    const SlotValues uniqueSolution{9, 2, 4, 3, 1, 0, 7, 5, 6, 8};
    const Board sums = Puzzle("+++++", {5, 7, 9, 11, 13});
    const struct {
        const char* name;
        const Board& puzzle;
        Arrangement tiles;
        std::size_t solutions;  // of the puzzle, whatever the slots hold
        std::size_t kept;       // of those, the ones keeping the placed tiles
    } cases[] = {
        {"no solution at all: 17 only as 8 + 9, twice",
         Puzzle("+++++", {17, 17, 5, 7, 9}),
         {E, E, E, E, E, E, E, E, E, E},
         0,
         0},
        {"one solution, empty board", unique, {E, E, E, E, E, E, E, E, E, E}, 1, 1},
        {"one solution, every tile in its slot", unique, {9, 2, 4, 3, 1, 0, 7, 5, 6, 8}, 1, 1},
        {"one solution, tile 0 left out", unique, {9, 2, 4, 3, 1, E, 7, 5, 6, 8}, 1, 1},
        {"one solution, tile 0 elsewhere: the empty slot is free, not 0",
         unique,
         {9, 2, 4, 3, 1, E, 0, 5, 6, 8},
         1,
         0},
        {"no solution from here: 9 on the wrong side",
         unique,
         {E, 9, E, E, E, E, E, E, E, E},
         1,
         0},
        {"no solution from here: a full board, two tiles exchanged",
         unique,
         {9, 2, 4, 3, 1, 0, 7, 5, 8, 6},
         1,
         0},
        {"many: every equation a sum", sums, {E, E, E, E, E, E, E, E, E, E}, 192, 192},
        {"many: 0 in the first slot forces 5 beside it",
         sums,
         {0, E, E, E, E, E, E, E, E, E},
         192,
         32},
        {"many: two tiles left for one sum, either way round",
         sums,
         {0, 1, 2, 3, E, 5, 6, 7, 8, E},
         192,
         2},
        {"many: the most a puzzle has, 9 five times",
         Puzzle("+++++", {9, 9, 9, 9, 9}),
         {E, E, E, E, E, E, E, E, E, E},
         3840,
         3840},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Board board = c.puzzle;
        PlaceTiles(board, c.tiles);
        EXPECT_EQ(SolvePuzzle(board).size(), c.solutions);
        EXPECT_EQ(SolutionsKeepingTiles(board).size(), c.kept);
    }
    Board board = unique;
    EXPECT_EQ(SolvePuzzle(board), std::vector<SlotValues>{uniqueSolution});
    PlaceTiles(board, {9, 2, 4, 3, 1, E, 7, 5, 6, 8});
    EXPECT_TRUE(JudgeBoard(board));  // tile 0 left out, as the judge allows
    EXPECT_EQ(SolutionsKeepingTiles(board), std::vector<SlotValues>{uniqueSolution});
}

TEST(SolvePuzzle, ReadsTheEquationsAsTheJudgeDoes) {
    // Only the full-width plus adds: an ASCII "+" subtracts, so 5 - 0 is the one way left.
    Board board = Puzzle("+++++", {5, 7, 9, 11, 13});
    board.opText[0] = "+";
    for (const SlotValues& solution : SolvePuzzle(board)) {
        EXPECT_EQ(solution[0] - solution[5], 5);
    }
    EXPECT_FALSE(SolvePuzzle(board).empty());
    // A result that no two digits give, and one that is no number at all (read as 0).
    board.opText[0] = std::string(text::kPlus);
    board.resultText[0] = "4.5";
    EXPECT_TRUE(SolvePuzzle(board).empty());
    board.resultText[0] = "";
    EXPECT_TRUE(SolvePuzzle(board).empty());  // 0 as a sum needs 0 twice
    board.opText[0] = std::string(text::kMinus);
    EXPECT_TRUE(SolvePuzzle(board).empty());  // 0 as a difference, too
}

}  // namespace
}  // namespace corvil
