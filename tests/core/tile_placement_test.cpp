// Tests of moving tiles between their homes and the slots.
#include "core/tile_placement.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/attack_steps.h"
#include "core/board.h"
#include "core/game.h"
#include "core/texts.h"
#include "core/time_attack.h"
#include "tests/core/test_support.h"

namespace corvil {
namespace {

using namespace testing_support;

// Tests moving tiles at two levels: whole presses through PressTile on a Game, and SlotAt,
// PickUpTile and DropTile on a bare board. In a press that goes through, the tile leaves its slot,
// the drag hook runs and returns the released corner, and the tile lands by that corner plus the
// grabbed point; a wrong button or locked tiles stop the press before the hook. The hook can
// change the game before it returns, so several tests deal a puzzle or tick the clock in the
// middle of a drag. A tile that lands in no slot goes home.
constexpr int E = kEmpty;
constexpr float kLowest = -std::numeric_limits<float>::infinity();

// Tile 4 in slot 1, tile 7 in slot 6, tile 5 in slot 3; the others at home.
constexpr Arrangement kSomeTilesPlaced{E, 4, E, 5, E, E, 7, E, E, E};

// A game on the window's layout. Press() plays one press through PressTile with a drag hook that
// records its calls, runs `duringDrag` and releases the tile at the corner that `release` gives.
class PlacementTest : public ::testing::Test {
  protected:
    PlacementTest() : game(random) {
        game.board = LayoutBoard();
        // Dealing comes before placing, because a new puzzle sends the tiles home.
        NewQuestion(game.board, random);
        PlaceTiles(game.board, kSomeTilesPlaced);
    }

    TileCorner SlotCorner(int slot) const {
        return {game.board.slotLeft[slot], game.board.slotTop[slot]};
    }

    void Press(int tile, int button, float x, float y, const std::function<TileCorner()>& release) {
        PressTile(game, tile, button, x, y, [&](int dragged) {
            dragCalls.push_back(dragged);
            // Copied before duringDrag runs, so it shows what the pick-up alone did to the
            // records.
            slotTextDuringDrag = game.board.slotText;
            if (duringDrag) {
                duringDrag();
            }
            return release();
        });
        EXPECT_TRUE(BoardIsConsistent(game.board));
    }

    void Press(int tile, float x, float y, TileCorner release) {
        Press(tile, kLeftButton, x, y, [release] { return release; });
    }

    // Declared ahead of game, whose construction takes it; members are built in the order of
    // declaration.
    SequenceRandom random{0.0};
    Game game;
    std::vector<int> dragCalls;
    std::array<std::string, kSlotCount> slotTextDuringDrag;
    std::function<void()> duringDrag;
};

TEST_F(PlacementTest, ATileReleasedWithinTheSlotOrHomeItCameFromStaysThere) {
    // The third case lands at (200, 269) from slot 6's corner, one twip inside the bottom edge of
    // a slot 270 high, and the tile must still snap back to the corner.
    const struct {
        const char* move;
        int tile;
        int fromSlot;
        float x, y;    // the grabbed point inside the tile
        float dx, dy;  // how far the tile was dragged
    } cases[] = {
        {"in a slot, released in place, grabbed at its corner", 4, 1, 0, 0, 0, 0},
        {"in a slot, released in place, grabbed at its far corner", 4, 1, 254.5f, 254.5f, 0, 0},
        {"in a slot, dropped back low in it", 7, 6, 100, 200, 100, 69},
        {"at home, released in place", 2, E, 127, 127, 0, 0},
        {"at home, dropped back beside it", 9, E, 30, 30, 200, 150},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.move);
        const Board before = game.board;
        const TileCorner release{game.board.tileLeft[c.tile] + c.dx,
                                 game.board.tileTop[c.tile] + c.dy};

        Press(c.tile, c.x, c.y, release);

        EXPECT_TRUE(SameBoard(game.board, before));
        // The slot is free during the drag, and only that one.
        std::array<std::string, kSlotCount> freed = before.slotText;
        if (c.fromSlot != E) {
            freed[c.fromSlot].clear();
        }
        EXPECT_EQ(slotTextDuringDrag, freed);
    }
}

TEST_F(PlacementTest, DroppingOnAnOccupiedSlotSendsItsTileHomeAndLeavesTheOldSlotEmpty) {
    const struct {
        const char* move;
        int tile;
        int target;
        int displaced;
        Arrangement expected;
    } cases[] = {
        {"from a slot", 4, 6, 7, {E, E, E, 5, E, E, 4, E, E, E}},
        {"from home", 2, 3, 5, {E, 4, E, 2, E, E, 7, E, E, E}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.move);
        PlaceTiles(game.board, kSomeTilesPlaced);

        Press(c.tile, 40, 250, SlotCorner(c.target));

        EXPECT_TRUE(AtSlotCorner(game.board, c.tile, c.target));
        EXPECT_TRUE(AtHome(game.board, c.displaced));
        // A copy rebuilt with PlaceTiles: the puzzle's texts are the same, so the comparison tests
        // every tile's place and every slot's record.
        Board expected = game.board;
        PlaceTiles(expected, c.expected);
        EXPECT_TRUE(SameBoard(game.board, expected));
    }
}

TEST_F(PlacementTest, ADropPointOutsideEverySlotSendsTheTileHome) {
    // At (450, 800), for example, the point lies between slot 0's right edge at 375 and slot 5's
    // left edge at 600.
    const struct {
        const char* where;
        float px, py;
    } cases[] = {
        {"between two slots of an equation", 450, 800},
        {"between two rows", 200, 995},
        {"above the slots", 200, 500},
        {"right of the last slot", 3800, 800},
        {"below the slots", 700, 1400},
        {"on another tile's home", 1250, 300},
        {"far outside the window", -5000, -5000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        PlaceTiles(game.board, kSomeTilesPlaced);

        // Takes the grabbed point off the corner, so that corner plus grabbed point gives (px, py)
        // again.
        Press(5, 10, 20, TileCorner{c.px - 10, c.py - 20});

        EXPECT_TRUE(AtHome(game.board, 5));
        EXPECT_EQ(game.board.slotText[3], "");
        EXPECT_EQ(game.board.slotText[1], "4");
        EXPECT_EQ(game.board.slotText[6], "7");
    }
}

// The drop point is the released corner plus the grabbed point, summed in single precision; how
// much of the tile covers a slot plays no part.
TEST_F(PlacementTest, OnlyTheGrabbedPointDecidesWhereTheTileLands) {
    // The deciding sums in turn: 250 + 130 = 380 is past slot 0's right edge at 375, 250 + 350 =
    // 600 is slot 5's left edge, 100 + 275 = 375 is slot 0's right edge, 100 + 274.5 = 374.5 is
    // inside it, 200 + 1150 = 1350 is slot 2's bottom edge and 200 + 880 = 1080 its top.
    const struct {
        const char* drop;
        float x, y;
        TileCorner release;
        std::optional<int> slot;
    } cases[] = {
        {"covering most of slot 0, grabbed beyond its right edge", 250, 5, {130, 730}, {}},
        {"barely touching slot 5, grabbed on its left edge", 250, 10, {350, 720}, 5},
        {"the sum lands exactly on slot 0's right edge", 100, 10, {275, 720}, {}},
        {"the sum lands just inside slot 0's right edge", 100, 10, {274.5f, 720}, 0},
        {"the sum lands exactly on slot 2's bottom edge", 10, 200, {120, 1150}, {}},
        {"the sum lands on slot 2's top edge", 10, 200, {120, 880}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drop);
        PlaceTiles(game.board, Arrangement{E, E, E, E, E, E, E, E, E, E});

        Press(8, c.x, c.y, c.release);

        if (c.slot) {
            EXPECT_TRUE(AtSlotCorner(game.board, 8, *c.slot));
        } else {
            EXPECT_TRUE(AtHome(game.board, 8));
        }
    }
}

TEST(SlotAt, EachSlotHoldsItsLeftAndTopEdgesButNotItsRightAndBottomOnes) {
    const Board board = LayoutBoard();
    for (int s = 0; s < kSlotCount; ++s) {
        SCOPED_TRACE("slot " + std::to_string(s));
        const float left = board.slotLeft[s];
        const float top = board.slotTop[s];
        const float right = left + board.slotWidth[s];
        const float bottom = top + board.slotHeight[s];
        const float midX = left + 100;
        const float midY = top + 100;
        // nextafter toward minus infinity gives the largest float below an edge, so the points on
        // either side of a border sit one representable step apart.
        const struct {
            float px, py;
            bool inside;
        } cases[] = {
            {left, midY, true},
            {std::nextafter(left, kLowest), midY, false},
            {std::nextafter(right, kLowest), midY, true},
            {right, midY, false},
            {midX, top, true},
            {midX, std::nextafter(top, kLowest), false},
            {midX, std::nextafter(bottom, kLowest), true},
            {midX, bottom, false},
            {left, top, true},
            {std::nextafter(right, kLowest), std::nextafter(bottom, kLowest), true},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << "point (" << c.px << ", " << c.py << ")");
            EXPECT_EQ(SlotAt(board, c.px, c.py), c.inside ? std::optional<int>(s) : std::nullopt);
        }
    }
}

TEST(SlotAt, APointInOverlappingSlotsGoesToTheLowerIndex) {
    Board board = LayoutBoard();
    // Slot 7 grows over slot 2; slot 1 grows over slot 8, which lies to its right.
    board.slotLeft[7] = 0;
    board.slotTop[7] = 1000;
    board.slotWidth[7] = 1000;
    board.slotHeight[7] = 500;
    board.slotWidth[1] = 3000;

    // Slot 7 now spans x from 0 to 1000 and y from 1000 to 1500, so (200, 1100) lies in slots 2
    // and 7 while (700, 1100) lies in 7 but not in 2.
    EXPECT_EQ(SlotAt(board, 200, 1100), 2);
    EXPECT_EQ(SlotAt(board, 700, 1100), 7);
    EXPECT_EQ(SlotAt(board, 3500, 800), 1);
    EXPECT_EQ(SlotAt(board, 3500, 1000), std::nullopt);

    DropTile(board, 6, 200, 1100);
    EXPECT_EQ(board.slotText[2], "6");
    EXPECT_EQ(board.slotText[7], "");
    EXPECT_EQ(board.tileLeft[6], board.slotLeft[2]);
    EXPECT_EQ(board.tileTop[6], board.slotTop[2]);
}

TEST(PickUpTile, EmptiesEverySlotAtTheTilesCornerWhateverItsRecord) {
    Board board = LayoutBoard();
    // Slot 6 shares slot 2's corner.
    board.slotLeft[6] = board.slotLeft[2];
    board.slotTop[6] = board.slotTop[2];
    board.tileLeft[4] = board.slotLeft[2];
    board.tileTop[4] = board.slotTop[2];
    board.slotText[2] = "4";
    board.slotText[6] = "9";
    board.slotText[8] = "4";

    PickUpTile(board, 4);

    // Slots are matched by corner, not by record: slot 6 loses its "9" because tile 4 stands at
    // its corner, and slot 8 keeps its "4" because the tile is elsewhere.
    EXPECT_EQ(board.slotText[2], "");
    EXPECT_EQ(board.slotText[6], "");
    EXPECT_EQ(board.slotText[8], "4");
    // Picking up leaves the tile where it stands; moving it is left to the drop.
    EXPECT_EQ(board.tileLeft[4], board.slotLeft[2]);
}

TEST_F(PlacementTest, NoPressMovesATileWhileTheTilesAreLocked) {
    game.attack.st = std::string(text::kTimeOver);
    const Board before = game.board;
    for (const int button : {kLeftButton, kRightButton}) {
        SCOPED_TRACE("button " + std::to_string(button));
        // Slot 8 is empty, so a press that got through would leave a visible change.
        Press(4, button, 10, 10, [&] { return SlotCorner(8); });
    }
    EXPECT_TRUE(dragCalls.empty());
    EXPECT_TRUE(SameBoard(game.board, before));
}

TEST_F(PlacementTest, OnlyTheLeftButtonMovesATile) {
    const Board before = game.board;
    for (const int button : {0, kRightButton, 3, 4, -1}) {
        SCOPED_TRACE("button " + std::to_string(button));
        Press(4, button, 10, 10, [&] { return SlotCorner(8); });
        Press(2, button, 10, 10, [&] { return SlotCorner(0); });
    }
    EXPECT_TRUE(dragCalls.empty());
    EXPECT_TRUE(SameBoard(game.board, before));

    // The same press with the left button does move the tile, so the button alone accounts for the
    // refusals above.
    Press(4, kLeftButton, 10, 10, [&] { return SlotCorner(8); });
    EXPECT_EQ(dragCalls, std::vector<int>{4});
    EXPECT_TRUE(AtSlotCorner(game.board, 4, 8));
}

// The lock is tested once, before the drag: a puzzle that the clock deals within the drag (an
// attack whose countdown runs while the tile is held, as a driver of the core may arrange it; the
// session refuses the start then) still takes the drop.
TEST_F(PlacementTest, APuzzleDealtByATickDuringTheDragStillTakesTheDrop) {
    duringDrag = [this] {
        StartTimeAttack(game, Now());
        for (int tick = 0; tick < 30; ++tick) {
            TickTimeAttack(game, NextTick());  // the clock reaches zero and deals
        }
    };

    Press(5, 10, 10, SlotCorner(7));

    EXPECT_EQ(game.attack.ta, 0.0f);
    Arrangement expected{E, E, E, E, E, E, E, 5, E, E};
    Board board = game.board;
    PlaceTiles(board, expected);
    EXPECT_TRUE(SameBoard(game.board, board));
}

TEST_F(PlacementTest, ARecordEmptiedDuringTheDragIsSeenAsEmptyAtTheDrop) {
    // A new puzzle empties slot 6, then tile 7 is put into slot 0 before tile 4 is released
    // onto slot 6: tile 7 must stay where it now is.
    duringDrag = [this] {
        NewQuestion(game.board, random);
        DropTile(game.board, 7, 130, 730);
    };

    // Slot 6 held tile 7 at the press. Had that record been remembered, the drop would send tile 7
    // home from slot 0.
    Press(4, 10, 10, SlotCorner(6));

    EXPECT_TRUE(AtSlotCorner(game.board, 4, 6));
    EXPECT_TRUE(AtSlotCorner(game.board, 7, 0));
    EXPECT_EQ(game.board.slotText[0], "7");
    EXPECT_EQ(game.board.slotText[6], "4");
}

TEST_F(PlacementTest, ATimeOutDuringTheDragDoesNotStopTheDrop) {
    StartTimeAttack(game, Now());
    for (int tick = 1; tick < 10030; ++tick) {
        TickTimeAttack(game, NextTick());
    }
    duringDrag = [this] { TickTimeAttack(game, NextTick()); };

    Press(2, 10, 10, SlotCorner(0));

    EXPECT_EQ(game.attack.st, text::kTimeOver);
    EXPECT_TRUE(AtSlotCorner(game.board, 2, 0));
    EXPECT_EQ(game.board.slotText[0], "2");

    duringDrag = nullptr;
    Press(2, 10, 10, SlotCorner(9));
    EXPECT_EQ(dragCalls, std::vector<int>{2});
    EXPECT_TRUE(AtSlotCorner(game.board, 2, 0));
}

}  // namespace
}  // namespace corvil
