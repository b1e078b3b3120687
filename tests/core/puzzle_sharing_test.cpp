// Tests of sharing a puzzle by its code: the text copied, the code found in a longer text, Ctrl+C
// and Ctrl+V through the session and the input layer, and a first puzzle given at start-up.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/answer_check.h"
#include "core/board_input.h"
#include "core/game_session.h"
#include "core/puzzle_code.h"
#include "core/shared_puzzle.h"
#include "core/texts.h"
#include "tests/core/test_support.h"

namespace corvil {
namespace {

using namespace testing_support;

constexpr int E = kEmpty;

// 6 － 7 ＝ -1, 0 － 1 ＝ -1, 9 ＋ 4 ＝ 13, 3 ＋ 2 ＝ 5, 8 － 5 ＝ 3; on the screen equations 0, 1
// and 3 stand in the first row, 2 and 4 in the second.
const Puzzle kShared{{6, 0, 9, 3, 8, 7, 1, 4, 2, 5}, {true, true, false, false, true}};
constexpr const char* kSharedCode = "5F7T-6CBN";
constexpr const char* kSharedText =
    "Corvil 問題 5F7T-6CBN\n"
    "□ － □ ＝ -1\n"
    "□ － □ ＝ -1\n"
    "□ ＋ □ ＝ 5\n"
    "□ ＋ □ ＝ 13\n"
    "□ － □ ＝ 3\n";
constexpr const char* kSharedBrief =
    "貼り付けた問題: 式1 引いて -1、式2 引いて -1、式3 足して 5、式4 足して 13、式5 引いて 3";

TEST(SharedPuzzleText, IsTheCodeThenTheEquationsInScreenOrderWithEverySlotEmpty) {
    Board board = LayoutBoard();
    LayPuzzle(board, kShared);
    EXPECT_EQ(SharedPuzzleText(board), kSharedText);
    // Tiles the player has placed are not given away.
    PlaceTiles(board, {6, 0, 9, E, E, 7, E, E, E, 5});
    EXPECT_EQ(SharedPuzzleText(board), kSharedText);
}

TEST(SharedPuzzleText, ItsCodeIsFoundAgainForEveryDealtPuzzle) {
    DefaultRandom random(2027);
    Board board = LayoutBoard();
    for (int puzzle = 0; puzzle < 2000; ++puzzle) {
        NewQuestion(board, random);
        const PuzzleCodeReading found = FindPuzzleCode(SharedPuzzleText(board));
        ASSERT_EQ(found.puzzle, board.puzzle) << SharedPuzzleText(board);
    }
}

TEST(FindPuzzleCode, FindsTheFirstGoodCodeInALongerText) {
    const struct {
        std::string text;
        std::optional<Puzzle> puzzle;
        PuzzleCodeFault fault;
    } cases[] = {
        {kSharedText, kShared, PuzzleCodeFault::kNone},
        {"5f7t6cbn", kShared, PuzzleCodeFault::kNone},
        {"Try this one: 5F7T 6CBN!", kShared, PuzzleCodeFault::kNone},
        {"今日の問題は５Ｆ７Ｔ－６ＣＢＮです。", kShared, PuzzleCodeFault::kNone},
        {"(5F7T-6CBN)", kShared, PuzzleCodeFault::kNone},
        // Words of the alphabet before the code in the same line: the code's own words count.
        {"HEY 5F7T-6CBN", kShared, PuzzleCodeFault::kNone},
        {"2222-2223 was a typo, 5F7T-6CBN is it", kShared, PuzzleCodeFault::kNone},
        {"5F7T-6CBN and 2222-2222", kShared, PuzzleCodeFault::kNone},
        // A code across a line break is two words of a text, not one code.
        {"5F7T\n6CBN", std::nullopt, PuzzleCodeFault::kCharacter},
        // A line copied whole, with its line break, says what is wrong with its code.
        {" 5F7T-6CB\r\n", std::nullopt, PuzzleCodeFault::kLength},
        // Joined to a letter or a digit, it is part of a longer word.
        {"X5F7T-6CBN", std::nullopt, PuzzleCodeFault::kLength},
        {"5F7T-6CBN2 is the code", std::nullopt, PuzzleCodeFault::kNotFound},
        {"the code is 5F7T-6CBP, I think", std::nullopt, PuzzleCodeFault::kCheck},
        {"7N78-M55Y", std::nullopt, PuzzleCodeFault::kNoPuzzle},
        {"5F7T-6CB", std::nullopt, PuzzleCodeFault::kLength},
        {"5F7O-6CBN", std::nullopt, PuzzleCodeFault::kCharacter},
        {"", std::nullopt, PuzzleCodeFault::kNotFound},
        {"  \n ", std::nullopt, PuzzleCodeFault::kNotFound},
        {"こんにちは、今日も良い天気ですね。また明日。", std::nullopt, PuzzleCodeFault::kNotFound},
        {std::string(1 << 20, 'Q'), std::nullopt, PuzzleCodeFault::kNotFound},
        {std::string(1 << 20, 'Q') + " 5F7T-6CBN", kShared, PuzzleCodeFault::kNone},
        {"\xff\xfe 5F7T-6CBN", kShared, PuzzleCodeFault::kNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        const PuzzleCodeReading found = FindPuzzleCode(c.text);
        EXPECT_EQ(found.puzzle, c.puzzle);
        EXPECT_EQ(found.fault, c.fault);
    }
}

TEST(FindPuzzleCode, FindsTheCodeAfterAMillionWordsOfItsAlphabet) {
    std::string text;
    for (int word = 0; word < 1000000; ++word) {
        text += "ABC ";
    }
    text += kSharedCode;
    EXPECT_EQ(FindPuzzleCode(text).puzzle, kShared);
}

// A session whose random puzzles are the all-"＋" one, with a clipboard of its own.
class SharingGame {
  public:
    SharingGame()
        : session(std::make_unique<SequenceRandom>(SequenceRandom{0.0}), 0, Hooks()),
          input(session) {}

    GameHooks Hooks() {
        GameHooks hooks;
        hooks.copyText = [this](const std::string& text) { clipboard = text; };
        hooks.clipboardText = [this] {
            ++clipboardReads;
            return clipboard;
        };
        return hooks;
    }

    const Board& board() const { return session.game().board; }

    std::pair<Refusal, std::string> Press(GameKey key) {
        session.TakeAnnouncement();
        const Refusal refusal = input.Key(key).refusal;
        return {refusal, session.TakeAnnouncement()};
    }

    void PassCountdown() {
        for (int tick = 0; tick < 30; ++tick) {
            session.Tick(NextTick());
        }
    }

    // An attack won after its countdown: the tiles stay locked until the next one.
    void WinAttack() {
        session.StartAttack(Now());
        PassCountdown();
        for (int answer = 0; answer < kAttackAnswers; ++answer) {
            for (int s = 0; s < kSlotCount; ++s) {
                session.PlaceTile(s, s);
            }
            session.Check();
        }
        ASSERT_EQ(session.game().attack.st, text::kTimeOver);
    }

    std::string clipboard;
    int clipboardReads = 0;
    GameSession session;
    BoardInput input;
};

class SharingTest : public ::testing::Test, public SharingGame {};

TEST_F(SharingTest, CtrlCCopiesThePuzzleOnScreenAtAnyTimeAndSaysItsCode) {
    const std::string allPlus =
        "Corvil 問題 2222-2222\n□ ＋ □ ＝ 5\n□ ＋ □ ＝ 7\n□ ＋ □ ＝ 11\n□ ＋ □ ＝ 9\n"
        "□ ＋ □ ＝ 13\n";
    const std::string said = std::string(text::kPuzzleCopied) + "2222-2222";
    const struct {
        const char* when;
        std::function<void(SharingGame&)> reach;
    } moments[] = {
        {"on a fresh board", [](SharingGame&) {}},
        {"with tiles placed", [](SharingGame& t) { t.session.PlaceTile(3, 3); }},
        {"in the countdown", [](SharingGame& t) { t.session.StartAttack(Now()); }},
        {"on the clock",
         [](SharingGame& t) {
             t.session.StartAttack(Now());
             t.PassCountdown();
         }},
        {"on locked tiles", [](SharingGame& t) { t.WinAttack(); }},
    };
    for (const auto& moment : moments) {
        SCOPED_TRACE(moment.when);
        SharingGame t;
        moment.reach(t);
        const Board before = t.board();
        EXPECT_EQ(t.Press(GameKey::CopyPuzzle), std::make_pair(Refusal::None, said));
        EXPECT_EQ(t.clipboard, allPlus);
        EXPECT_TRUE(SameBoard(t.board(), before));
    }
}

TEST_F(SharingTest, NothingIsCopiedOrDealtWhileTheMenuIsOpen) {
    clipboard = kSharedCode;
    session.SetMenuOpen(true);
    EXPECT_EQ(Press(GameKey::CopyPuzzle).first, Refusal::MenuOpen);
    EXPECT_EQ(clipboard, kSharedCode);
    EXPECT_EQ(Press(GameKey::PastePuzzle).first, Refusal::MenuOpen);
    EXPECT_EQ(board().puzzle, Puzzle{kIdentity});
}

TEST_F(SharingTest, CtrlVDealsTheCodesPuzzleWithAFreshHistoryAndSaysIt) {
    session.PlaceTile(4, 0);
    session.PlaceTile(6, 1);
    clipboard = std::string("Play this: ") + kSharedText;
    const std::uint64_t dealtBefore = board().puzzlesDealt;

    EXPECT_EQ(Press(GameKey::PastePuzzle),
              std::make_pair(Refusal::None, std::string(kSharedBrief)));

    EXPECT_EQ(board().puzzle, kShared);
    EXPECT_EQ(board().puzzlesDealt, dealtBefore + 1);
    Board expected = LayoutBoard();
    LayPuzzle(expected, kShared);
    EXPECT_TRUE(SameBoard(board(), expected));
    // The moves made on the puzzle before are no moves of this one.
    EXPECT_EQ(Press(GameKey::Undo),
              std::make_pair(Refusal::Unavailable, std::string(text::kNothingToUndo)));
    // Its arrangement solves it, as a correct check tells.
    for (int s = 0; s < kSlotCount; ++s) {
        session.PlaceTile(kShared.arrangement[s], s);
    }
    EXPECT_TRUE(JudgeBoard(board()));
    // The score is the player's own: a pasted puzzle counts nothing by itself.
    EXPECT_EQ(session.game().attack.mCount, 0);
}

TEST_F(SharingTest, ABadCodeLeavesTheBoardAndSaysWhy) {
    const struct {
        const char* clipboard;
        std::string_view said;
    } cases[] = {
        {"", text::kNoCodeOnClipboard},
        {"こんにちは、今日も良い天気ですね。また明日。", text::kNoCodeOnClipboard},
        {"5F7T-6CB", text::kCodeLength},
        {"5F7O-6CBN", text::kCodeCharacter},
        {"5F7T-6CBP", text::kCodeMistyped},
        {"5F7T-C6BN", text::kCodeMistyped},
        {"7N78-M55Y", text::kCodeNamesNoPuzzle},
    };
    session.PlaceTile(4, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clipboard);
        clipboard = c.clipboard;
        const Board before = board();
        EXPECT_EQ(Press(GameKey::PastePuzzle),
                  std::make_pair(Refusal::BadCode, std::string(c.said)));
        EXPECT_TRUE(SameBoard(board(), before));
        EXPECT_EQ(board().puzzle, before.puzzle);
        EXPECT_EQ(board().puzzlesDealt, before.puzzlesDealt);
    }
    // The move before stays in the history.
    EXPECT_EQ(Press(GameKey::Undo).first, Refusal::None);
}

TEST_F(SharingTest, CtrlVIsRefusedWithItsReasonDuringAnAttackAndOnLockedTiles) {
    clipboard = kSharedCode;
    const std::string duringAttack(text::kNoPasteDuringAttack);
    session.StartAttack(Now());
    const Board countdown = board();
    EXPECT_EQ(Press(GameKey::PastePuzzle), std::make_pair(Refusal::AttackRunning, duringAttack));
    EXPECT_TRUE(SameBoard(board(), countdown));
    PassCountdown();
    const Board onTheClock = board();
    EXPECT_EQ(Press(GameKey::PastePuzzle), std::make_pair(Refusal::AttackRunning, duringAttack));
    EXPECT_TRUE(SameBoard(board(), onTheClock));
    EXPECT_EQ(board().puzzle, onTheClock.puzzle);

    SharingGame locked;
    locked.clipboard = kSharedCode;
    locked.WinAttack();
    const Board lockedBoard = locked.board();
    EXPECT_EQ(locked.Press(GameKey::PastePuzzle),
              std::make_pair(Refusal::TilesLocked, std::string(text::kLockedUntilNextAttack)));
    EXPECT_TRUE(SameBoard(locked.board(), lockedBoard));
    // Refused before the clipboard is read: nothing of it is needed.
    EXPECT_EQ(clipboardReads, 0);
    EXPECT_EQ(locked.clipboardReads, 0);
}

TEST_F(SharingTest, CtrlVLetsTheChosenTileGo) {
    input.PressAt({PressTarget::Tile, 3, kLeftButton, 60, 60, false}, [this](int tile) {
        return TileDrag{DragOutcome::Clicked, {board().tileLeft[tile], board().tileTop[tile]}};
    });
    ASSERT_EQ(input.View().chosenTile, 3);
    clipboard = kSharedCode;
    EXPECT_EQ(Press(GameKey::PastePuzzle).first, Refusal::None);
    EXPECT_EQ(input.View().chosenTile, std::nullopt);
}

TEST(GameSession, StartsWithTheFirstPuzzleGivenAndDrawsNothingForIt) {
    auto random = std::make_unique<SequenceRandom>(SequenceRandom{0.0});
    const SequenceRandom& draws = *random;
    GameSession session(std::move(random), 0, {}, kShared);
    EXPECT_EQ(session.game().board.puzzle, kShared);
    EXPECT_EQ(draws.draws(), 0u);
    Board expected = LayoutBoard();
    LayPuzzle(expected, kShared);
    EXPECT_TRUE(SameBoard(session.game().board, expected));
    // The puzzles after it are dealt as ever.
    session.Next();
    EXPECT_EQ(session.game().board.puzzle, Puzzle{kIdentity});
    EXPECT_EQ(draws.draws(), kDrawsPerPuzzle);
}

}  // namespace
}  // namespace corvil
