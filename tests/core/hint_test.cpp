// Tests of the hint's choice: which tile goes into which slot, or which one goes home, from the
// board and the order in which its tiles were placed.
#include "core/hint.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/answer_check.h"
#include "core/board.h"
#include "core/board_layout.h"
#include "core/move_history.h"
#include "core/random_source.h"
#include "core/solver.h"
#include "core/texts.h"
#include "core/tile_placement.h"
#include "tests/core/test_support.h"

namespace corvil {
namespace {

using namespace testing_support;

constexpr int E = kEmpty;

Board Puzzle(const std::string& ops, const std::array<int, kEquationCount>& results,
             const Arrangement& tiles) {
    Board board = LayoutBoard();
    for (int i = 0; i < kEquationCount; ++i) {
        board.opText[i] = std::string(ops[i] == '+' ? text::kPlus : text::kMinus);
        board.resultText[i] = std::to_string(results[i]);
    }
    PlaceTiles(board, tiles);
    return board;
}

// Slots in screen order: 0 5 1 6 3 8 in the top row, 2 7 4 9 below.
// One solution only: 9 2 4 3 1 in the left slots, 0 7 5 6 8 in the right ones.
Board Unique(const Arrangement& tiles) {
    return Puzzle("-----", {9, -5, -1, -3, -7}, tiles);
}
// 192 solutions, tile s in slot s among them.
Board Sums(const Arrangement& tiles) {
    return Puzzle("+++++", {5, 7, 9, 11, 13}, tiles);
}

TEST(SlotsInScreenOrder, ReadTheTopRowThenTheBottomRowLeftToRight) {
    EXPECT_EQ(layout::SlotsInScreenOrder(),
              (std::array<int, kSlotCount>{0, 5, 1, 6, 3, 8, 2, 7, 4, 9}));
}

TEST(ChooseHint, ChoosesByTheBoardAndTheOrderOfPlacing) {
    const struct {
        const char* name;
        Board board;
        std::vector<int> placedOrder;
        Hint hint;
    } cases[] = {
        {"one solution: the first slot on the screen",
         Unique({E, E, E, E, E, E, E, E, E, E}),
         {},
         {HintKind::PlaceTile, 9, 0}},
        {"one solution: the next empty slot in screen order, right of the first",
         Unique({9, E, E, E, E, E, E, E, E, E}),
         {9},
         {HintKind::PlaceTile, 0, 5}},
        {"many: no slot agreed, the first empty one takes the first solution's tile",
         Sums({E, E, E, E, E, E, E, E, E, E}),
         {},
         {HintKind::PlaceTile, 0, 0}},
        {"many: the slot every solution agrees on comes first, however late on the screen",
         Sums({E, E, E, E, 4, E, E, E, E, E}),
         {4},
         {HintKind::PlaceTile, 9, 9}},
        {"tile 0 left out on a correct board: it is not full, so tile 0 goes in",
         Unique({9, 2, 4, 3, 1, E, 7, 5, 6, 8}),
         {9, 2, 4, 3, 1, 7, 5, 6, 8},
         {HintKind::PlaceTile, 0, 5}},
        {"a full, correct board",
         Unique({9, 2, 4, 3, 1, 0, 7, 5, 6, 8}),
         {9, 2, 4, 3, 1, 0, 7, 5, 6, 8},
         {HintKind::Solved}},
        {"none from here: the one wrong tile goes home",
         Unique({9, 2, 4, 8, E, E, E, E, E, E}),
         {9, 2, 4, 8},
         {HintKind::SendTileHome, 8, 3}},
        {"none from here, either tile's removal helps: the last placed goes",
         Sums({1, E, E, E, E, 5, E, E, E, E}),
         {1, 5},
         {HintKind::SendTileHome, 5, 5}},
        {"the same, placed the other way round",
         Sums({1, E, E, E, E, 5, E, E, E, E}),
         {5, 1},
         {HintKind::SendTileHome, 1, 0}},
        {"the same, the order unknown: the first on the screen",
         Sums({1, E, E, E, E, 5, E, E, E, E}),
         {},
         {HintKind::SendTileHome, 1, 0}},
        {"no one removal helps: the last placed of the wrong ones, never a right one",
         Unique({9, 0, E, E, E, 2, E, E, E, E}),
         {0, 2, 9},
         {HintKind::SendTileHome, 2, 5}},
        {"a full board with two tiles exchanged",
         Unique({9, 2, 4, 3, 1, 0, 7, 5, 8, 6}),
         {9, 2, 4, 3, 1, 0, 7, 5, 8, 6},
         {HintKind::SendTileHome, 6, 9}},
        {"tile 0 standing in a wrong slot goes home like any other",
         Unique({9, 2, 4, 3, 1, E, 0, E, E, E}),
         {9, 2, 4, 3, 1, 0},
         {HintKind::SendTileHome, 0, 6}},
        {"a puzzle without any solution",
         Puzzle("+++++", {17, 17, 5, 7, 9}, {E, E, E, E, E, E, E, E, E, E}),
         {},
         {HintKind::NoSolution}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Hint hint = ChooseHint(c.board, c.placedOrder);
        EXPECT_EQ(hint.kind, c.hint.kind);
        if (c.hint.kind == HintKind::PlaceTile || c.hint.kind == HintKind::SendTileHome) {
            EXPECT_EQ(hint.tile, c.hint.tile);
            EXPECT_EQ(hint.slot, c.hint.slot);
        }
    }
}

// Plays the hint as the game does: a placement by the rules of a drop, or a tile sent home,
// each kept in the history that gives the order of placing.
void FollowHint(Board& board, MoveHistory& history, const Hint& hint) {
    const SlotTiles before = SlotTilesOf(board);
    if (hint.kind == HintKind::PlaceTile) {
        PickUpTile(board, hint.tile);
        PutTileInSlot(board, hint.tile, hint.slot);
    } else if (hint.kind == HintKind::SendTileHome) {
        PickUpTile(board, hint.tile);
        SendTileHome(board, hint.tile);
    }
    history.Record(before, SlotTilesOf(board));
}

TEST(ChooseHint, TenHintsSolveAnEmptyBoardAndNoMoreThanTwentyAnyBoard) {
    constexpr std::uint64_t kSeed = 28;
    std::printf("puzzles and starting boards from seed %llu\n",
                static_cast<unsigned long long>(kSeed));
    DefaultRandom random(kSeed);
    std::mt19937 placing(kSeed);
    for (int n = 0; n < 200; ++n) {
        SCOPED_TRACE("puzzle " + std::to_string(n));
        Board board = LayoutBoard();
        NewQuestion(board, random);
        MoveHistory history;
        // Every other puzzle starts from random tiles in random slots.
        if (n % 2 == 1) {
            const int count = std::uniform_int_distribution<int>(1, kSlotCount)(placing);
            for (int k = 0; k < count; ++k) {
                const SlotTiles before = SlotTilesOf(board);
                const int tile = std::uniform_int_distribution<int>(0, kTileCount - 1)(placing);
                PickUpTile(board, tile);
                PutTileInSlot(board, tile,
                              std::uniform_int_distribution<int>(0, kSlotCount - 1)(placing));
                history.Record(before, SlotTilesOf(board));
            }
        }
        const int allowed = n % 2 == 0 ? kSlotCount : 2 * kSlotCount;
        int hints = 0;
        for (Hint hint = ChooseHint(board, history.PlacedOrder()); hint.kind != HintKind::Solved;
             hint = ChooseHint(board, history.PlacedOrder())) {
            ASSERT_LT(hints, allowed);
            ASSERT_NE(hint.kind, HintKind::NoSolution);
            FollowHint(board, history, hint);
            ++hints;
            ASSERT_TRUE(BoardIsConsistent(board));
        }
        EXPECT_TRUE(JudgeBoard(board));
        if (n % 2 == 0) {
            EXPECT_EQ(hints, kSlotCount);
        }
    }
}

}  // namespace
}  // namespace corvil
