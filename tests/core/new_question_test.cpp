// Tests of dealing a new puzzle and of the random source behind it.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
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

// Checks the dealing of puzzles from three sides: scripted draws whose puzzle can be worked out by
// hand, many seeded puzzles solved by an independent brute-force search, and counts of how often
// each operator comes up. NewQuestion takes its randomness from the source passed in, so a test
// fixes the whole puzzle by fixing the draws. The last two tests look at DefaultRandom alone: its
// range, its mean and its dependence on the seed.
const std::string kPlus(text::kPlus);
const std::string kMinus(text::kMinus);

TEST(NewQuestion, ConstantSourcesDealTheirKnownPuzzles) {
    const struct {
        double draw;
        std::array<std::string, kEquationCount> ops;
        std::array<std::string, kEquationCount> results;
    } cases[] = {
        // Every exchange is position 0 with itself, so the order 0..9 stays.
        {0.0, {kPlus, kPlus, kPlus, kPlus, kPlus}, {"5", "7", "9", "11", "13"}},
        // Every exchange is position 9 with itself.
        {0.99, {kMinus, kMinus, kMinus, kMinus, kMinus}, {"-5", "-5", "-5", "-5", "-5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.draw);
        // With 0.99 each position is the whole part of 9.9, which is 9, and each operator the
        // whole part of 1.98, which is 1 and so a minus; 0-5 to 4-9 all give -5.
        SequenceRandom random{c.draw};
        Board board = LayoutBoard();
        NewQuestion(board, random);
        EXPECT_EQ(board.opText, c.ops);
        EXPECT_EQ(board.resultText, c.results);
        EXPECT_EQ(board.instructionText, text::kInstruction);
    }
}

TEST(NewQuestion, ExchangesPassByPassThenDrawsTheOperatorsInEquationOrder) {
    // Pass 0 exchanges positions 0 and 1, pass 1 positions 1 and 2 (the whole part of 10 r, not
    // its nearest integer), every later pass position 0 with itself: the order becomes
    // 1 2 0 3 4 5 6 7 8 9. Then the operators: 2 r of 1 is "－", of 0.98 "＋".
    std::vector<double> draws{0.05, 0.19, 0.15, 0.29};
    // Padding comes before the operators: the exchanges take the first 42 draws, two a pass, and
    // the next five must be the operators' own.
    draws.resize(kDrawsPerPuzzle - kEquationCount, 0.0);
    draws.insert(draws.end(), {0.5, 0.49, 0.99, 0.0, 0.7});
    SequenceRandom random(draws);
    Board board = LayoutBoard();

    NewQuestion(board, random);

    // The source starts over after its last value, so a draw too many would pass unseen without
    // this count.
    EXPECT_EQ(random.draws(), kDrawsPerPuzzle);
    const std::array<std::string, kEquationCount> ops{kMinus, kPlus, kMinus, kPlus, kMinus};
    EXPECT_EQ(board.opText, ops);
    // 1-5, 2+6, 0-7, 3+8, 4-9: a smaller left digit gives a negative result.
    const std::array<std::string, kEquationCount> results{"-4", "8", "-7", "11", "-5"};
    EXPECT_EQ(board.resultText, results);
}

TEST(NewQuestion, DrawsFortySevenValuesAndResetsWhateverTheBoardHeld) {
    const struct {
        const char* held;
        Arrangement tiles;
    } cases[] = {
        {"a solved board", kIdentity},
        {"a half-filled board", {3, kEmpty, 7, kEmpty, 1, kEmpty, kEmpty, 0, kEmpty, kEmpty}},
        {"tiles in slots they do not solve", {9, 8, 7, 6, 5, 4, 3, 2, 1, kEmpty}},
        {"an empty board",
         {kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty}},
    };
    const Board fresh = LayoutBoard();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held);
        SequenceRandom random{0.0};
        Board board = fresh;
        // The board must hold a dealt puzzle before the tiles go in, because dealing sends tiles
        // home.
        NewQuestion(board, random);
        PlaceTiles(board, c.tiles);
        // Texts that no puzzle has, so that every one of them must be written again.
        board.opText.fill("?");
        board.resultText.fill("?");
        board.instructionText.clear();

        NewQuestion(board, random);

        EXPECT_EQ(random.draws(), 2 * kDrawsPerPuzzle);
        Board expected = fresh;
        expected.opText.fill(kPlus);
        expected.resultText = {"5", "7", "9", "11", "13"};
        expected.instructionText = text::kInstruction;
        EXPECT_TRUE(SameBoard(board, expected));
        EXPECT_TRUE(BoardIsConsistent(board));
    }
}

TEST(NewQuestion, EveryPuzzleIsSolvableAndItsResultsLieInTheirRanges) {
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
        DefaultRandom random(seed);
        Board board = LayoutBoard();
        for (int puzzle = 0; puzzle < 5; ++puzzle) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", puzzle " + std::to_string(puzzle));
            NewQuestion(board, random);
            for (int i = 0; i < kEquationCount; ++i) {
                const std::string& result = board.resultText[i];
                const int value = std::stoi(result);
                // stoi also takes "+7", "07" or "7x"; writing the value back and comparing rejects
                // them.
                EXPECT_EQ(std::to_string(value), result) << "equation " << i;
                if (board.opText[i] == kPlus) {
                    // The digits of an equation differ, so sums run from 0+1 = 1 to 8+9 = 17 and
                    // differences from 0-9 to 9-0 without 0.
                    EXPECT_GE(value, 1) << "equation " << i;
                    EXPECT_LE(value, 17) << "equation " << i;
                } else {
                    EXPECT_EQ(board.opText[i], kMinus) << "equation " << i;
                    EXPECT_GE(value, -9) << "equation " << i;
                    EXPECT_LE(value, 9) << "equation " << i;
                    EXPECT_NE(value, 0) << "equation " << i;
                }
            }
            const std::vector<Arrangement> solutions = Solver(board).Solve();
            ASSERT_FALSE(solutions.empty());
            // The first solution found need not be the order dealt: 0+5 and 5+0 both give 5. The
            // tiles stay in the slots, so the next puzzle of this seed is dealt onto a solved
            // board.
            PlaceTiles(board, solutions.front());
            EXPECT_TRUE(JudgeBoard(board));
        }
    }
}

TEST(NewQuestion, EachOperatorIsPlusAboutHalfTheTime) {
    constexpr int kPuzzles = 10000;
    DefaultRandom random(20261220);
    Board board = LayoutBoard();
    std::array<int, kEquationCount> plusCount{};
    for (int puzzle = 0; puzzle < kPuzzles; ++puzzle) {
        NewQuestion(board, random);
        for (int i = 0; i < kEquationCount; ++i) {
            plusCount[i] += board.opText[i] == kPlus ? 1 : 0;
        }
    }
    int total = 0;
    for (int i = 0; i < kEquationCount; ++i) {
        SCOPED_TRACE("equation " + std::to_string(i));
        // A fair draw gives 5000 with a standard deviation of 50, so the bounds 4500 and 5500 lie
        // ten deviations away. Checking each equation apart shows a skew in one that the total
        // would dilute.
        EXPECT_GT(plusCount[i], 0.45 * kPuzzles);
        EXPECT_LT(plusCount[i], 0.55 * kPuzzles);
        total += plusCount[i];
    }
    EXPECT_GT(total, 0.45 * kEquationCount * kPuzzles);
    EXPECT_LT(total, 0.55 * kEquationCount * kPuzzles);
}

// The game seeds from the clock, which no run can repeat; the seed only starts the generator, so
// fixed seeds, the ends of their range among them, stand for it.
TEST(DefaultRandom, GivesValuesFromZeroUpToButExcludingOne) {
    constexpr int kDraws = 1000000;
    DefaultRandom seeded(7);
    DefaultRandom lowest(0);
    DefaultRandom highest(std::numeric_limits<std::uint64_t>::max());
    const std::array<RandomSource*, 3> sources{&seeded, &lowest, &highest};
    for (RandomSource* random : sources) {
        double sum = 0;
        for (int k = 0; k < kDraws; ++k) {
            const double r = random->Next();
            ASSERT_GE(r, 0.0);
            // A value of 1.0 would make the whole part of 10 r equal 10, one past the last
            // position.
            ASSERT_LT(r, 1.0);
            sum += r;
        }
        // The mean of a million uniform values strays by about 0.0003, far less than the 0.01
        // allowed.
        EXPECT_NEAR(sum / kDraws, 0.5, 0.01);
    }
}

TEST(DefaultRandom, TheSameSeedRepeatsItsValuesAndAnotherDoesNot) {
    DefaultRandom first(42);
    DefaultRandom again(42);
    DefaultRandom other(43);
    int differences = 0;
    for (int k = 0; k < 100; ++k) {
        const double value = first.Next();
        EXPECT_EQ(again.Next(), value);
        differences += other.Next() != value ? 1 : 0;
    }
    // Leaves room for up to nine chance matches among the 100 values.
    EXPECT_GT(differences, 90);
}

}  // namespace
}  // namespace corvil
