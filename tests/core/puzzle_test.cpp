// Tests of the dealt puzzle: its draws, how it is laid on the board and kept there.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/answer_check.h"
#include "core/board.h"
#include "core/puzzle.h"
#include "core/random_source.h"
#include "core/texts.h"
#include "tests/core/test_support.h"

namespace corvil {
namespace {

using namespace testing_support;

const std::string kPlus(text::kPlus);
const std::string kMinus(text::kMinus);

TEST(DrawPuzzle, ExchangesPassByPassThenDrawsEachOperator) {
    const struct {
        const char* name;
        std::vector<double> draws;
        Puzzle expected;
    } cases[] = {
        {"a source that always gives 0", {0.0}, {kIdentity, {}}},
        {"a source that always gives 0.99", {0.99}, {kIdentity, {true, true, true, true, true}}},
        // Exchanges 0 with 1, then 1 with 2, then 0 with itself; operators "－＋－＋－".
        {"exchanges of 0 and 1, then 1 and 2",
         [] {
             std::vector<double> draws{0.05, 0.19, 0.15, 0.29};
             draws.resize(kDrawsPerPuzzle - kEquationCount, 0.0);
             draws.insert(draws.end(), {0.5, 0.49, 0.99, 0.0, 0.7});
             return draws;
         }(),
         {{1, 2, 0, 3, 4, 5, 6, 7, 8, 9}, {true, false, true, false, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SequenceRandom random(c.draws);
        EXPECT_EQ(DrawPuzzle(random), c.expected);
        EXPECT_EQ(random.draws(), kDrawsPerPuzzle);
    }
}

TEST(LayPuzzle, WritesTheOperatorsAndResultsOfTheArrangementOnAFreshBoard) {
    const struct {
        Puzzle puzzle;
        std::array<std::string, kEquationCount> ops;
        std::array<std::string, kEquationCount> results;
    } cases[] = {
        {{kIdentity, {true, false, true, false, true}},
         {kMinus, kPlus, kMinus, kPlus, kMinus},
         {"-5", "7", "-5", "11", "-5"}},
        {{{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, {true, true, true, true, true}},
         {kMinus, kMinus, kMinus, kMinus, kMinus},
         {"5", "5", "5", "5", "5"}},
        {{{6, 0, 9, 3, 8, 7, 1, 4, 2, 5}, {false, false, false, false, false}},
         {kPlus, kPlus, kPlus, kPlus, kPlus},
         {"13", "1", "13", "5", "13"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.puzzle.arrangement));
        Board board = LayoutBoard();
        SequenceRandom random{0.5};
        NewQuestion(board, random);
        PlaceTiles(board, {3, kEmpty, 7, kEmpty, 1, kEmpty, kEmpty, 0, kEmpty, kEmpty});
        const std::uint64_t dealtBefore = board.puzzlesDealt;

        LayPuzzle(board, c.puzzle);

        EXPECT_EQ(board.opText, c.ops);
        EXPECT_EQ(board.resultText, c.results);
        EXPECT_EQ(board.puzzle, c.puzzle);
        EXPECT_EQ(board.puzzlesDealt, dealtBefore + 1);
        EXPECT_EQ(board.instructionText, text::kInstruction);
        Board expected = LayoutBoard();
        expected.opText = c.ops;
        expected.resultText = c.results;
        expected.instructionText = text::kInstruction;
        EXPECT_TRUE(SameBoard(board, expected));
        // The arrangement it was laid from solves it.
        PlaceTiles(board, c.puzzle.arrangement);
        EXPECT_TRUE(JudgeBoard(board));
    }
}

TEST(NewQuestion, KeepsThePuzzleItDrewAndItsArrangementSolvesTheBoard) {
    for (std::uint64_t seed = 1; seed <= 100; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        DefaultRandom dealer(seed);
        DefaultRandom twin(seed);
        Board board = LayoutBoard();
        for (int puzzle = 0; puzzle < 3; ++puzzle) {
            NewQuestion(board, dealer);
            const Puzzle drawn = DrawPuzzle(twin);
            EXPECT_EQ(board.puzzle, drawn);
            EXPECT_TRUE(IsPermutation(board.puzzle.arrangement));
            Board laid = LayoutBoard();
            LayPuzzle(laid, drawn);
            EXPECT_EQ(laid.opText, board.opText);
            EXPECT_EQ(laid.resultText, board.resultText);
            PlaceTiles(board, board.puzzle.arrangement);
            EXPECT_TRUE(JudgeBoard(board));
        }
    }
}

TEST(IsPermutation, HoldsForEachDigitOnceOnly) {
    const struct {
        std::array<int, kSlotCount> arrangement;
        bool expected;
    } cases[] = {
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, true},   {{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, true},
        {{0, 0, 2, 3, 4, 5, 6, 7, 8, 9}, false},  {{10, 1, 2, 3, 4, 5, 6, 7, 8, 9}, false},
        {{-1, 1, 2, 3, 4, 5, 6, 7, 8, 9}, false}, {{}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arrangement));
        EXPECT_EQ(IsPermutation(c.arrangement), c.expected);
    }
}

}  // namespace
}  // namespace corvil
