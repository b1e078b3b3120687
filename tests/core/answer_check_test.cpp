// Tests of judging a board and of what "チェック" does with an accepted or a rejected one.
#include "core/answer_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/board.h"
#include "core/game.h"
#include "core/game_view.h"
#include "core/random_source.h"
#include "core/texts.h"
#include "tests/core/test_support.h"

namespace corvil {
namespace {

using namespace testing_support;

// Both strings are defined ahead of the puzzles below because namespace-scope objects in one file
// are initialised in order of definition; a puzzle placed above them would copy strings not yet
// constructed.
const std::string kPlus(text::kPlus);
const std::string kMinus(text::kMinus);

// Entry i of both arrays belongs to equation i, which joins slot i on the left with slot i + 5 on
// the right. Results are kept as the text the board shows, sign included.
struct Puzzle {
    std::array<std::string, kEquationCount> ops;
    std::array<std::string, kEquationCount> results;
};

// With tile s in slot s the left sides are 0+5, 1+6, 2+7, 3+8 and 4+9, which gives 5, 7, 9, 11 and
// 13.
const Puzzle kAllPlus{{kPlus, kPlus, kPlus, kPlus, kPlus}, {"5", "7", "9", "11", "13"}};
// The same filling under minus gives -5 in every equation, since the right operand is always five
// more than the left.
const Puzzle kAllMinus{{kMinus, kMinus, kMinus, kMinus, kMinus}, {"-5", "-5", "-5", "-5", "-5"}};
// With tile s in slot s: 0+5=5, 1-6=-5, 2+7=9, 3-8=-5, 4+9=13.
const Puzzle kMixed{{kPlus, kMinus, kPlus, kMinus, kPlus}, {"5", "-5", "9", "-5", "13"}};
// Equation 0 holds with both its slots empty, equations 1 to 4 with the digits 1 to 8.
const Puzzle kZeroSum{{kPlus, kPlus, kPlus, kPlus, kPlus}, {"0", "3", "7", "11", "15"}};
// Only the exact full-width plus adds: an ASCII "+" subtracts.
const Puzzle kAsciiPlus{{"+", kPlus, kPlus, kPlus, kPlus}, {"5", "7", "9", "11", "13"}};

// Writes the operators and results straight into the board instead of dealing them, so a case can
// pose equations of its choice, even one with an ASCII operator.
Board BoardWith(const Puzzle& puzzle, const Arrangement& tiles) {
    Board board = LayoutBoard();
    board.opText = puzzle.ops;
    board.resultText = puzzle.results;
    PlaceTiles(board, tiles);
    return board;
}

// Short enough to keep the tables of ten slots readable; it marks a slot with no tile in it.
constexpr int E = kEmpty;

TEST(JudgeBoard, AcceptsExactlyTheFillingsThatUseEveryDigitAndSatisfyAllEquations) {
    // An empty slot counts as 0, and tile 0 may stay at home to stand for it. In the mixed case
    // with slot 1 empty the sums are 2+3=5, 0-5=-5, 1+8=9, 4-9=-5 and 6+7=13, so all hold and only
    // digit 0 is unplaced. With 9 and 4 exchanged under a minus, 9-4 gives 5 where -5 is wanted.
    const struct {
        const char* filling;
        const Puzzle& puzzle;
        Arrangement tiles;
        bool accepted;
    } cases[] = {
        {"the hidden arrangement", kAllPlus, kIdentity, true},
        {"the operands of one ＋ exchanged", kAllPlus, {0, 1, 7, 3, 4, 5, 6, 2, 8, 9}, true},
        {"every pair of operands exchanged", kAllPlus, {5, 6, 7, 8, 9, 0, 1, 2, 3, 4}, true},
        {"another pairing of the digits", kAllPlus, {1, 0, 3, 2, 5, 4, 7, 6, 9, 8}, true},
        {"negative results", kAllMinus, kIdentity, true},
        {"mixed operators", kMixed, kIdentity, true},
        {"an ASCII plus read as minus", kAsciiPlus, {5, 1, 2, 3, 4, 0, 6, 7, 8, 9}, true},
        {"tile 0 at home, its slot empty", kAllPlus, {E, 1, 2, 3, 4, 5, 6, 7, 8, 9}, true},
        {"tile 0 at home, an empty right operand", kAllPlus, {5, 1, 2, 3, 4, E, 6, 7, 8, 9}, true},
        {"tile 0 at home, an empty left operand of －",
         kMixed,
         {2, E, 1, 4, 6, 3, 5, 8, 9, 7},
         true},
        {"an empty board", kAllPlus, {E, E, E, E, E, E, E, E, E, E}, false},
        {"the operands of a － exchanged", kAllMinus, {0, 1, 2, 3, 9, 5, 6, 7, 8, 4}, false},
        {"one false equation among true ones", kMixed, {0, 6, 2, 3, 4, 5, 1, 7, 8, 9}, false},
        {"an ASCII plus asked to add", kAsciiPlus, kIdentity, false},
        {"tile 0 placed and another slot empty", kAllPlus, {0, 1, 2, E, 4, 5, 6, 7, 8, 9}, false},
        // Every equation holds here, so only the missing digit 9 can reject these.
        {"two empty slots", kZeroSum, {E, 1, 3, 5, 7, E, 2, 4, 6, 8}, false},
        {"tile 0 placed, another empty, equations true",
         kZeroSum,
         {0, 1, 3, 5, 7, E, 2, 4, 6, 8},
         false},
        {"one tile missing, equations true", kZeroSum, {E, 1, 3, 5, 7, 0, 2, 4, 6, 8}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filling);
        const Board board = BoardWith(c.puzzle, c.tiles);
        // Checks the prepared board before the verdict, so a mistake in setting up a case is not
        // mistaken for a wrong judgement.
        ASSERT_TRUE(BoardIsConsistent(board));
        EXPECT_EQ(JudgeBoard(board), c.accepted);
    }
}

// Against the solver: every solution of a dealt puzzle is accepted, and so is each solution with
// tile 0 taken home; two exchanged slots or any other emptied slot are accepted exactly when the
// result is itself a solution.
TEST(JudgeBoard, AgreesWithABruteForceSolverOnDealtPuzzles) {
    // Each seed gets its own random source and board, and the trace names the seed, so a failure
    // points to one puzzle.
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        DefaultRandom random(seed);
        Board board = LayoutBoard();
        NewQuestion(board, random);
        // The solutions are gathered once, before any tile is placed; the loops below then reuse
        // the same board for every filling and change only its tiles.
        const std::vector<Arrangement> solutions = Solver(board).Solve();
        const auto isSolution = [&](const Arrangement& tiles) {
            return std::find(solutions.begin(), solutions.end(), tiles) != solutions.end();
        };
        // Without this, a puzzle with no solution would skip the loop below and pass with nothing
        // judged.
        ASSERT_FALSE(solutions.empty());
        for (const Arrangement& solution : solutions) {
            PlaceTiles(board, solution);
            EXPECT_TRUE(JudgeBoard(board));
            for (int s = 0; s < kSlotCount; ++s) {
                Arrangement emptied = solution;
                emptied[s] = kEmpty;
                PlaceTiles(board, emptied);
                // Emptying a slot leaves its value at 0, so the board stays right only if tile 0
                // stood there. Any other tile changes its equation and leaves a second digit
                // unused.
                EXPECT_EQ(JudgeBoard(board), solution[s] == 0) << "slot " << s << " emptied";
                // Starting at s + 1 visits each pair once, 45 pairs for ten slots.
                for (int t = s + 1; t < kSlotCount; ++t) {
                    Arrangement exchanged = solution;
                    std::swap(exchanged[s], exchanged[t]);
                    PlaceTiles(board, exchanged);
                    // The expectation is looked up, not assumed false: exchanging the two operands
                    // of a plus, such as slots 2 and 7, yields another solution.
                    EXPECT_EQ(JudgeBoard(board), isSolution(exchanged))
                        << "slots " << s << " and " << t << " exchanged";
                }
            }
        }
    }
}

// A game on the puzzle kMixed, dealt again and again, with the window's hooks recorded.
class CheckAnswerTest : public ::testing::Test {
  protected:
    // What the player would see at the moment the hook is called. The texts are copied, because
    // the board and the score change between the two calls.
    struct ButtonCall {
        bool enabled;
        std::string label6Text;
        std::array<std::string, kSlotCount> slotText;
    };

    // The first puzzle is dealt before the hooks are set, so the recordings start empty, but its
    // draws are already counted in `random`.
    CheckAnswerTest() : game(random) {
        game.board = LayoutBoard();
        NewQuestion(game.board, random);
        game.hooks.setCheckButtonsEnabled = [this](bool enabled) {
            buttonCalls.push_back(
                {enabled, ViewOfAttack(game.attack).label6Text, game.board.slotText});
        };
        game.hooks.showMessage = [this](const std::string& message) {
            messages.push_back(message);
        };
    }

    // Must stay declared above `game`: members are constructed in order of declaration, and `game`
    // is built from it.
    SequenceRandom random{testing_support::MixedOperatorDraws()};
    Game game;
    std::vector<ButtonCall> buttonCalls;
    std::vector<std::string> messages;
};

TEST_F(CheckAnswerTest, AnAcceptedBoardIsCountedScoredAndReplacedBetweenTheButtonCalls) {
    PlaceTiles(game.board, kIdentity);
    // Copied now because accepting the board sends the tiles home and empties these slots.
    const std::array<std::string, kSlotCount> solved = game.board.slotText;
    const std::size_t drawsBefore = random.draws();

    CheckAnswer(game);

    EXPECT_EQ(game.attack.mCount, 1);
    EXPECT_EQ(ViewOfAttack(game.attack).label6Text, "1問正解");
    // The new puzzle has the same operators and results as the old one, so the draws used are what
    // show that a puzzle really was dealt.
    EXPECT_EQ(random.draws() - drawsBefore, kDrawsPerPuzzle);
    for (int d = 0; d < kTileCount; ++d) {
        EXPECT_TRUE(testing_support::AtHome(game.board, d)) << "tile " << d;
    }
    EXPECT_TRUE(BoardIsConsistent(game.board));
    EXPECT_EQ(game.board.opText, kMixed.ops);
    EXPECT_EQ(game.board.resultText, kMixed.results);
    // Stops the test here if a call is missing, since the lines below index both entries.
    ASSERT_EQ(buttonCalls.size(), 2u);
    // Disabled while the solved board and the old score still stand, enabled on the new puzzle.
    EXPECT_FALSE(buttonCalls[0].enabled);
    EXPECT_EQ(buttonCalls[0].label6Text, "0問正解");
    EXPECT_EQ(buttonCalls[0].slotText, solved);
    EXPECT_TRUE(buttonCalls[1].enabled);
    EXPECT_EQ(buttonCalls[1].label6Text, "1問正解");
    // The slots seen by the enabling call equal the final ones, so the new puzzle was complete
    // before the buttons came back.
    EXPECT_EQ(buttonCalls[1].slotText, game.board.slotText);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(game.attack.st, "");
}

TEST_F(CheckAnswerTest, ARejectedBoardKeepsAllItsStateHoweverOftenItIsChecked) {
    const struct {
        const char* filling;
        Arrangement tiles;
    } cases[] = {
        {"an empty board", {E, E, E, E, E, E, E, E, E, E}},
        {"tile 0 placed and another slot empty", {0, 1, 2, 3, 4, 5, 6, E, 8, 9}},
        {"two empty slots", {E, 1, 2, 3, 4, 5, E, 7, 8, 9}},
        {"one false equation", {0, 6, 2, 3, 4, 5, 1, 7, 8, 9}},
        {"every equation false", {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
    };
    // A score other than zero makes a reset as visible as an increment.
    game.attack.mCount = 4;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filling);
        PlaceTiles(game.board, c.tiles);
        const Board before = game.board;
        const std::size_t drawsBefore = random.draws();

        // Repeated presses would expose a change that builds up from one rejected check to the
        // next.
        for (int press = 0; press < 3; ++press) {
            CheckAnswer(game);
        }

        EXPECT_TRUE(SameBoard(game.board, before));
        EXPECT_EQ(game.attack.mCount, 4);
        EXPECT_EQ(ViewOfAttack(game.attack).label6Text, "4問正解");
        EXPECT_EQ(random.draws(), drawsBefore);
        // A rejection does not even disable and enable the buttons. The recordings are not cleared
        // between cases, so this covers the earlier ones too.
        EXPECT_TRUE(buttonCalls.empty());
        EXPECT_TRUE(messages.empty());
    }
}

TEST_F(CheckAnswerTest, CheckingRightAfterAnAcceptedBoardRejectsTheNewEmptyPuzzle) {
    PlaceTiles(game.board, kIdentity);
    CheckAnswer(game);
    const Board dealt = game.board;
    // Drops the two calls made by the accepted check, so that the last expectation speaks only of
    // the second one.
    buttonCalls.clear();

    CheckAnswer(game);

    EXPECT_EQ(game.attack.mCount, 1);
    EXPECT_EQ(ViewOfAttack(game.attack).label6Text, "1問正解");
    EXPECT_TRUE(SameBoard(game.board, dealt));
    EXPECT_TRUE(buttonCalls.empty());
}

}  // namespace
}  // namespace corvil
