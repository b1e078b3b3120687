// Tests of the history of tile moves: undo and redo, a new puzzle's fresh start, and the order in
// which the tiles in the slots were placed.
#include "core/move_history.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "core/board.h"
#include "core/solver.h"
#include "tests/core/test_support.h"

namespace corvil {
namespace {

using namespace testing_support;

constexpr std::nullopt_t _ = std::nullopt;

TEST(MoveHistory, UndoesAndRedoesMovesInTurnAndANewMoveDropsWhatWasUndone) {
    const SlotTiles empty{};
    const SlotTiles three{3, _, _, _, _, _, _, _, _, _};
    const SlotTiles threeFive{3, _, _, _, _, 5, _, _, _, _};
    // 7 dropped onto 3's slot: 3 goes home.
    const SlotTiles sevenFive{7, _, _, _, _, 5, _, _, _, _};
    MoveHistory history;
    EXPECT_EQ(history.Undo(), std::nullopt);
    EXPECT_EQ(history.Redo(), std::nullopt);
    history.Record(empty, three);
    history.Record(three, threeFive);
    history.Record(threeFive, sevenFive);
    EXPECT_EQ(history.Redo(), std::nullopt);
    EXPECT_EQ(history.Undo(), threeFive);
    EXPECT_EQ(history.Undo(), three);
    EXPECT_EQ(history.Redo(), threeFive);
    EXPECT_EQ(history.Undo(), three);
    EXPECT_EQ(history.Undo(), empty);
    EXPECT_EQ(history.Undo(), std::nullopt);
    EXPECT_EQ(history.Redo(), three);
    // A move after an undo: what was undone cannot come back.
    const SlotTiles threeNine{3, _, _, _, _, _, _, _, _, 9};
    history.Record(three, threeNine);
    EXPECT_EQ(history.Redo(), std::nullopt);
    EXPECT_EQ(history.Undo(), three);
    EXPECT_EQ(history.Undo(), empty);
    // A move that changed nothing is none: the last real one is undone, and nothing dropped.
    history.Redo();
    history.Record(three, three);
    EXPECT_EQ(history.Undo(), empty);
    EXPECT_EQ(history.Redo(), three);
    EXPECT_EQ(history.Redo(), threeNine);
}

TEST(MoveHistory, ANewPuzzleStartsANewHistory) {
    MoveHistory history;
    history.Record({}, {3, _, _, _, _, _, _, _, _, _});
    history.Record({3, _, _, _, _, _, _, _, _, _}, {3, 4, _, _, _, _, _, _, _, _});
    history.Undo();
    history.Clear();
    EXPECT_EQ(history.Undo(), std::nullopt);
    EXPECT_EQ(history.Redo(), std::nullopt);
    EXPECT_TRUE(history.PlacedOrder().empty());
}

TEST(MoveHistory, KnowsTheOrderOfPlacingAcrossMovesUndoAndRedo) {
    MoveHistory history;
    const SlotTiles a{3, _, _, _, _, _, _, _, _, _};
    const SlotTiles b{3, _, _, _, _, 5, _, _, _, _};
    const SlotTiles c{3, _, 1, _, _, 5, _, _, _, _};
    history.Record({}, a);
    history.Record(a, b);
    history.Record(b, c);
    EXPECT_EQ(history.PlacedOrder(), (std::vector<int>{3, 5, 1}));
    // 3 moved to another slot counts as placed anew; 1 dropped onto 5 sends 5 home.
    const SlotTiles d{_, 3, 1, _, _, 5, _, _, _, _};
    history.Record(c, d);
    EXPECT_EQ(history.PlacedOrder(), (std::vector<int>{5, 1, 3}));
    const SlotTiles e{_, 3, _, _, _, 1, _, _, _, _};
    history.Record(d, e);
    EXPECT_EQ(history.PlacedOrder(), (std::vector<int>{3, 1}));
    history.Undo();
    EXPECT_EQ(history.PlacedOrder(), (std::vector<int>{5, 1, 3}));
    history.Undo();
    EXPECT_EQ(history.PlacedOrder(), (std::vector<int>{3, 5, 1}));
    history.Redo();
    history.Redo();
    EXPECT_EQ(history.PlacedOrder(), (std::vector<int>{3, 1}));
}

TEST(MoveHistory, KeepsTheLatestMovesUpToItsBound) {
    MoveHistory history;
    const SlotTiles one{1, _, _, _, _, _, _, _, _, _};
    const SlotTiles two{2, _, _, _, _, _, _, _, _, _};
    history.Record({}, one);
    for (std::size_t n = 0; n < MoveHistory::kMovesKept; ++n) {
        history.Record(n % 2 == 0 ? one : two, n % 2 == 0 ? two : one);
    }
    for (std::size_t n = 0; n < MoveHistory::kMovesKept; ++n) {
        ASSERT_NE(history.Undo(), std::nullopt) << n;
    }
    EXPECT_EQ(history.Undo(), std::nullopt);  // the very first move is gone
    EXPECT_EQ(history.Redo(), two);
}

TEST(SetSlotTiles, PutsEveryTileOntoItsSlotsCornerOrHomeWithTheRecords) {
    Board board = LayoutBoard();
    PlaceTiles(board, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    const SlotTiles wanted{_, 7, _, _, 0, _, _, _, _, 2};
    SetSlotTiles(board, wanted);
    EXPECT_TRUE(BoardIsConsistent(board));
    EXPECT_EQ(SlotTilesOf(board), wanted);
    Board expected = LayoutBoard();
    PlaceTiles(expected, {kEmpty, 7, kEmpty, kEmpty, 0, kEmpty, kEmpty, kEmpty, kEmpty, 2});
    EXPECT_TRUE(SameBoard(board, expected));
}

}  // namespace
}  // namespace corvil
