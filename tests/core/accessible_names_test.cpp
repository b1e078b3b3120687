// Tests of what a screen reader says of the slots, the tiles, the equations and the best time.
#include "core/accessible_names.h"

#include <gtest/gtest.h>

#include <string>

#include "core/board.h"
#include "core/time_attack.h"
#include "tests/core/test_support.h"

namespace corvil {
namespace {

using namespace testing_support;

// Checks the Japanese wording that names slots, tiles, equations and the best time. The board
// tests fill one fixed puzzle through MixedBoard and compare whole strings; the best time needs
// only a TimeAttack. Equations have an index on the board, from 0, and a spoken number, from 1,
// and the two orders differ.
constexpr int E = kEmpty;

// The "＋－＋－＋" puzzle: results 5, -5, 9, -5, 13.
Board MixedBoard(const Arrangement& arrangement) {
    SequenceRandom random(MixedOperatorDraws());
    Board board = LayoutBoard();
    NewQuestion(board, random);
    PlaceTiles(board, arrangement);
    return board;
}

TEST(AccessibleNamesTest, EquationsAreNumberedInReadingOrder) {
    // Top row: equations 0, 1 and 3 from left to right; bottom row: 2 and 4.
    const int numbers[kEquationCount] = {1, 2, 4, 3, 5};
    for (int i = 0; i < kEquationCount; ++i) {
        EXPECT_EQ(EquationNumber(i), numbers[i]) << "equation " << i;
        EXPECT_EQ(EquationNumbered(numbers[i]), i) << "number " << numbers[i];
    }
}

TEST(AccessibleNamesTest, SlotsTilesAndEquationsAsTheBoardStands) {
    // Slots i and i + 5 are the two sides of equation i, so tile 3 in slot 0 and tile 8 in slot 5
    // share equation 0. Their sum is 11, not 5: the names read the board without judging it.
    const Board board = MixedBoard({3, E, E, E, E, 8, E, E, E, E});
    const struct {
        std::string name;
        std::string expected;
    } cases[] = {
        {SlotAccessibleName(board, 0), "式1の左: 数字 3"},
        {SlotAccessibleName(board, 5), "式1の右: 数字 8"},
        {SlotAccessibleName(board, 3), "式3の左: 空き"},
        {SlotAccessibleName(board, 9), "式5の右: 空き"},
        {TileAccessibleName(board, 3, false, false), "数字 3: 式1の左"},
        {TileAccessibleName(board, 4, false, false), "数字 4: 元の位置"},
        {TileAccessibleName(board, 4, true, false), "数字 4: 元の位置, 選択中"},
        {TileAccessibleName(board, 3, false, true), "数字 3: 式1の左、ロック中"},
        {TileAccessibleName(board, 4, true, true), "数字 4: 元の位置, 選択中、ロック中"},
        {EquationAccessibleName(board, 0), "式1: 数字 3 ＋ 数字 8 ＝ 5"},
        {EquationAccessibleName(board, 3), "式3: 空き － 空き ＝ -5"},
        {AllEquationsText(board),
         "式1: 数字 3 ＋ 数字 8 ＝ 5、式2: 空き － 空き ＝ -5、式3: 空き － 空き ＝ -5、"
         "式4: 空き ＋ 空き ＝ 9、式5: 空き ＋ 空き ＝ 13"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.name, c.expected);
    }
}

TEST(AccessibleNamesTest, TheBestTimeIsReadWithItsMeaning) {
    TimeAttack attack;
    EXPECT_EQ(BestTimeAccessibleName(attack), "最速: 記録なし");
    // The time is loaded in tenths of a second, so 412 reads as 41.2.
    LoadBestTime(attack, 412);
    EXPECT_EQ(BestTimeAccessibleName(attack), "最速: 41.2秒");
    // 5 would be 0.5 seconds; it reads as no record and also displaces the 41.2 loaded before.
    LoadBestTime(attack, 5);
    EXPECT_EQ(BestTimeAccessibleName(attack), "最速: 記録なし");
}

}  // namespace
}  // namespace corvil
