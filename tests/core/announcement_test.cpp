// Tests of what a screen reader is told after each operation, from the scenes before and after,
// and of what it reads on demand.
#include "core/announcement.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/answer_check.h"
#include "core/attack_steps.h"
#include "core/board.h"
#include "core/board_input.h"
#include "core/game.h"
#include "core/game_session.h"
#include "core/game_view.h"
#include "core/tile_placement.h"
#include "core/time_attack.h"
#include "tests/core/test_support.h"

namespace corvil {
namespace {

using namespace testing_support;

// Compares the words spoken after an operation with exact Japanese strings, at two levels.
// AnnouncementTest works on a Game directly: it takes a Scene before and after an operation and
// passes both to Announcement, or one to StatusText. SessionAnnouncementTest drives a GameSession,
// which keeps the words until TakeAnnouncement collects and empties them. Scripted random draws
// fix the puzzles, and time advances only by explicit ticks, so no test waits for a real clock.
constexpr int E = kEmpty;

// Every puzzle is the "＋－＋－＋" one (results 5, -5, 9, -5, 13), solved by tile s in slot s.
// On the screen the equations read in the order 0, 1, 3, 2, 4.
constexpr const char* kPuzzle =
    "式1 足して 5、式2 引いて -5、式3 引いて -5、式4 足して 9、式5 足して 13";
// Expected once the third correct answer has ended an attack.
constexpr const char* kUntilNextAttack =
    "タイルはロックされています。メニューから次のタイムアタックを始めると解除されます";
// Expected once an attack has run out of time.
constexpr const char* kUntilRestart =
    "タイルはロックされています。ゲームを起動し直すと解除されます";

class AnnouncementTest : public ::testing::Test {
  protected:
    // Members are initialised in the order of their declaration, so `random` has to stay declared
    // above `game`, whose constructor takes it.
    AnnouncementTest() : random(MixedOperatorDraws()), game(random) {
        game.board = LayoutBoard();
        NewQuestion(game.board, random);
        // Messages are collected instead of shown, so a test can tell what went to a message from
        // what was spoken.
        game.hooks.showMessage = [this](const std::string& message) {
            messages.push_back(message);
        };
    }

    // Sets up the board outside After, so the tiles placed here are not announced.
    void Arrange(const Arrangement& arrangement) { PlaceTiles(game.board, arrangement); }

    // The words after one operation on the game as it stands.
    std::string After(Operation operation, const std::function<void()>& operate,
                      std::optional<int> cursorBefore = std::nullopt,
                      std::optional<int> cursorAfter = std::nullopt) {
        // The first scene has to be taken before `operate` runs; taken later, it would already
        // hold the change and the two scenes would show no difference. The cursor is passed in
        // separately, with nullopt for a cursor that is not shown.
        const Scene before = SceneOf(game, cursorBefore);
        operate();
        return Announcement(operation, before, SceneOf(game, cursorAfter));
    }

    // Every word said over `count` ticks of the clock.
    std::vector<std::string> Ticks(int count) {
        std::vector<std::string> said;
        for (int i = 0; i < count; ++i) {
            const std::string words =
                After(Operation::Tick, [this] { TickTimeAttack(game, NextTick()); });
            if (!words.empty()) {
                said.push_back(words);
            }
        }
        return said;
    }

    SequenceRandom random;
    Game game;
    std::vector<std::string> messages;
};

// Words come from where tiles ended up, not from the call made: putting tile 3 where it already
// stands, or clearing an empty slot, says nothing. Slot 7 is the right side of equation 2, since 7
// - 5 = 2, and that equation is spoken as number 4.
TEST_F(AnnouncementTest, TileMovesSayWhereEachTileWent) {
    const struct {
        const char* move;
        Arrangement before;
        int tile;  // E: the slot is cleared instead
        int slot;
        const char* said;
    } cases[] = {
        {"a tile into an empty slot", {E, E, E, E, E, E, E, E, E, E}, 3, 0, "式1の左に 3"},
        {"into a right-hand slot of the bottom row",
         {E, E, E, E, E, E, E, E, E, E},
         7,
         7,
         "式4の右に 7"},
        {"a slot cleared", {3, E, E, E, E, E, E, E, E, E}, E, 0, "3 を元の位置へ"},
        {"a tile displacing another",
         {5, E, E, E, E, E, E, E, E, E},
         3,
         0,
         "3 を式1の左へ、5 を元の位置へ"},
        {"a tile from one slot to another", {3, E, E, E, E, E, E, E, E, E}, 3, 5, "3 を式1の右へ"},
        {"a tile from a slot onto another tile",
         {3, 5, E, E, E, E, E, E, E, E},
         5,
         0,
         "5 を式1の左へ、3 を元の位置へ"},
        {"a tile put where it stands", {3, E, E, E, E, E, E, E, E, E}, 3, 0, ""},
        {"an empty slot cleared", {E, E, E, E, E, E, E, E, E, E}, E, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.move);
        // Each case starts from its own arrangement, so the expected words do not depend on the
        // case before.
        Arrange(c.before);
        EXPECT_EQ(After(Operation::MoveTiles,
                        [&] {
                            if (c.tile == E) {
                                ClearSlot(game, c.slot);
                            } else {
                                PlaceTile(game, c.tile, c.slot);
                            }
                        }),
                  c.said);
    }
}

// The third arrangement swaps tiles 0 and 1: equation 0 becomes 1 + 5 = 6 instead of 5, and
// equation 1 becomes 0 - 6 = -6 instead of -5. A full board, an incomplete one and an empty one
// get the same answer.
TEST_F(AnnouncementTest, CheckSaysTheScoreAndTheNewPuzzleOrThatNothingChanged) {
    const struct {
        const char* board;
        Arrangement arrangement;
        const char* said;
    } cases[] = {
        {"solved", kIdentity, "正解！ 1問正解、次の問題: "},
        {"incomplete", {0, 1, 2, 3, 4, 5, 6, 7, 8, E}, "まだ成立していません"},
        {"every digit, wrong sums", {1, 0, 2, 3, 4, 5, 6, 7, 8, 9}, "まだ成立していません"},
        {"empty", {E, E, E, E, E, E, E, E, E, E}, "まだ成立していません"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.board);
        // A fresh attack state keeps the score of one case out of the next.
        game.attack = TimeAttack{};
        Arrange(c.arrangement);
        std::string expected = c.said;
        // A row ending in this marker expects the new puzzle to be read out after it; the other
        // rows are complete as written.
        if (expected.ends_with("次の問題: ")) {
            expected += kPuzzle;
        }
        EXPECT_EQ(After(Operation::Check, [this] { CheckAnswer(game); }), expected);
    }
}

TEST_F(AnnouncementTest, ATimeAttackIsSpokenFromCountdownToLockedTiles) {
    EXPECT_EQ(After(Operation::StartAttack, [this] { StartTimeAttack(game, Now()); }), "3");
    EXPECT_EQ(Ticks(30),
              (std::vector<std::string>{"2", "1", std::string("開始、問題: ") + kPuzzle}));
    EXPECT_TRUE(Ticks(123).empty()) << "the running clock is read on demand only";

    // Each correct answer with its time; the third ends the attack and locks the tiles.
    const char* times[] = {"12.3", "12.4", "12.5"};
    for (int answer = 1; answer <= 2; ++answer) {
        Arrange(kIdentity);
        EXPECT_EQ(After(Operation::Check, [this] { CheckAnswer(game); }),
                  "正解！ " + std::to_string(answer) + "/3問正解、" + times[answer - 1] +
                      "秒、次の問題: " + kPuzzle);
        Ticks(1);
    }
    Arrange(kIdentity);
    EXPECT_EQ(After(Operation::Check, [this] { CheckAnswer(game); }),
              std::string("正解！ 12.5秒、タイムアタック終了、") + kUntilNextAttack);
    EXPECT_EQ(messages, (std::vector<std::string>{"新記録！：12.5秒"}));

    // A locked tile does not move, and says why.
    EXPECT_EQ(After(Operation::MoveTiles, [this] { PlaceTile(game, 3, 0); }), kUntilNextAttack);
    EXPECT_EQ(After(Operation::MoveTiles, [this] { ClearSlot(game, 0); }), kUntilNextAttack);
    // The next attack's countdown locks them too, until its clock starts.
    EXPECT_EQ(After(Operation::StartAttack, [this] { StartTimeAttack(game, Now()); }), "3");
    EXPECT_EQ(After(Operation::MoveTiles, [this] { PlaceTile(game, 3, 0); }),
              text::kLockedUntilClockStarts);
    Ticks(30);
    EXPECT_EQ(After(Operation::MoveTiles, [this] { PlaceTile(game, 3, 0); }), "式1の左に 3");
}

TEST_F(AnnouncementTest, TheTimeLimitEndsTheAttackUntilTheGameStartsAgain) {
    StartTimeAttack(game, Now());
    game.attack.ta = static_cast<float>(kTimeLimit - 1);
    TestClock() = game.attack.startedAt + kTenth * (kTimeLimit - 1 + 30);
    EXPECT_EQ(Ticks(1),
              (std::vector<std::string>{std::string("タイムアタック終了、") + kUntilRestart}));
    EXPECT_EQ(messages, (std::vector<std::string>{"時間切れです"}));
    EXPECT_EQ(After(Operation::MoveTiles, [this] { PlaceTile(game, 3, 0); }), kUntilRestart);
    EXPECT_EQ(After(Operation::Next, [this] { SkipQuestion(game); }),
              std::string("次の問題: ") + kPuzzle);
    EXPECT_EQ(After(Operation::MoveTiles, [this] { PlaceTile(game, 3, 0); }), "式1の左に 3");
}

// The operation passed to After is empty, because the scenes differ only in their cursor. The same
// slot before and after means the arrow had nowhere to go; a cursor that was hidden before has
// merely appeared.
TEST_F(AnnouncementTest, AnArrowThatCannotMoveTheCursorSaysSo) {
    const struct {
        const char* move;
        std::optional<int> before;
        std::optional<int> after;
        const char* said;
    } cases[] = {
        {"the first arrow only shows the cursor", std::nullopt, 0, ""},
        {"a step to the next slot", 0, 5, ""},
        {"an arrow at the board's edge", 0, 0, "端です"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.move);
        EXPECT_EQ(After(
                      Operation::MoveCursor, [] {}, c.before, c.after),
                  c.said);
    }
}

TEST_F(AnnouncementTest, TheStatusReadsTheClockTheScoreAndTheLock) {
    EXPECT_EQ(StatusText(SceneOf(game)), "0問正解");
    StartTimeAttack(game, Now());
    EXPECT_EQ(StatusText(SceneOf(game)),
              std::string("3、0/3問正解、") + std::string(text::kLockedUntilClockStarts));
    Ticks(30 + 123);
    EXPECT_EQ(StatusText(SceneOf(game)), "12.3秒、0/3問正解");
    for (int answer = 0; answer < 3; ++answer) {
        Arrange(kIdentity);
        CheckAnswer(game);
    }
    EXPECT_EQ(StatusText(SceneOf(game)), std::string("0問正解、") + kUntilNextAttack);
}

}  // namespace
}  // namespace corvil

namespace corvil {
namespace {

using namespace testing_support;

// The session and its input layer leave the words of each operation for the window to take.
class SessionAnnouncementTest : public ::testing::Test {
  protected:
    // `duringMessage` is declared before `session`, so it exists before the session receives the
    // hooks and outlives it. Draws of 0.0 give the puzzle with "＋" in all five equations.
    SessionAnnouncementTest()
        : session(std::make_unique<SequenceRandom>(SequenceRandom{0.0}), 0, Hooks()) {}

    GameHooks Hooks() {
        GameHooks hooks;
        hooks.showMessage = [this](const std::string&) {
            // Looked up when a message is shown, so a test can set it after the session is built.
            // The check is needed because calling an empty std::function throws.
            if (duringMessage) {
                duringMessage();
            }
        };
        return hooks;
    }

    std::string Said(GameKey key) {
        boardInput.Key(key);
        return session.TakeAnnouncement();
    }

    std::function<void()> duringMessage;
    GameSession session;
    BoardInput boardInput{session};
};

// The steps share one session and their order matters: 4 displaces 3 only because the earlier step
// put 3 in slot 0, and the second Clear is silent because the first emptied that slot.
TEST_F(SessionAnnouncementTest, EachKeyLeavesTheWordsForWhatItChanged) {
    // The all-"＋" puzzle: 0 ＋ 5 ＝ 5, 1 ＋ 6 ＝ 7, 2 ＋ 7 ＝ 9, 3 ＋ 8 ＝ 11, 4 ＋ 9 ＝ 13.
    const struct {
        GameKey key;
        const char* said;
    } steps[] = {
        {GameKey::Right, ""},  // shows the cursor on slot 0; the focus tells it
        {GameKey::Up, "端です"},
        {DigitKey(3), "式1の左に 3"},
        {GameKey::ReadEquation, "式1: 数字 3 ＋ 空き ＝ 5"},
        {DigitKey(4), "4 を式1の左へ、3 を元の位置へ"},
        {GameKey::Clear, "4 を元の位置へ"},
        {GameKey::Clear, ""},
        {GameKey::Check, "まだ成立していません"},
        {GameKey::ReadStatus, "0問正解"},
        {GameKey::ReadEquations,
         "式1: 空き ＋ 空き ＝ 5、式2: 空き ＋ 空き ＝ 7、式3: 空き ＋ 空き ＝ 11、"
         "式4: 空き ＋ 空き ＝ 9、式5: 空き ＋ 空き ＝ 13"},
        {GameKey::Right, ""},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(Said(step.key), step.said) << "after key " << static_cast<int>(step.key);
    }
    EXPECT_EQ(session.TakeAnnouncement(), "") << "taking the words empties them";
}

// A tile held when the time runs out: the end is told when it comes, and the drop as what it did,
// after it. (A tile cannot be held across the countdown's end: the countdown refuses the press.)
TEST_F(SessionAnnouncementTest, ADropAcrossTheTimeOutTellsTheEndAndThenTheDrop) {
    const Board& board = session.game().board;
    const std::string kEnd =
        std::string("タイムアタック終了、") + std::string(text::kLockedUntilRestart);
    session.StartAttack(Now());
    session.TakeAnnouncement();
    EXPECT_EQ(session.PressTile(5, kLeftButton, 1, 1,
                                [&](int) -> std::optional<TileCorner> {
                                    ADD_FAILURE() << "a tile was held in the countdown";
                                    return std::nullopt;
                                }),
              Refusal::TilesLocked);
    EXPECT_EQ(session.TakeAnnouncement(), text::kLockedUntilClockStarts);
    const MonotonicTime started = Now();
    session.Tick(started + kTenth * (30 + kTimeLimit - 1));
    session.PlaceTile(0, 0);
    session.TakeAnnouncement();
    std::string saidDuringTheDrag;
    session.PressTile(5, kLeftButton, 1, 1, [&](int) {
        session.Tick(started + kTenth * (30 + kTimeLimit));
        saidDuringTheDrag = session.TakeAnnouncement();
        // Dropped on the slot right of the first equation.
        return TileCorner{board.slotLeft[5], board.slotTop[5]};
    });
    EXPECT_EQ(saidDuringTheDrag, kEnd);
    EXPECT_EQ(session.TakeAnnouncement(), "式1の右に 5");
    EXPECT_EQ(board.slotText[5], "5");
    EXPECT_EQ(board.slotText[0], "0");
}

TEST_F(SessionAnnouncementTest, ARefusedOperationSaysNothingButLockedTilesSayWhy) {
    session.SetMenuOpen(true);
    EXPECT_EQ(Said(DigitKey(3)), "");
    EXPECT_EQ(session.PlaceTile(3, 0), Refusal::MenuOpen);
    EXPECT_EQ(session.TakeAnnouncement(), "");
    session.SetMenuOpen(false);

    // A won attack locks the tiles; the end is said once the record's message is closed.
    session.StartAttack(Now());
    EXPECT_EQ(session.TakeAnnouncement(), "3");
    for (int tick = 0; tick < 30; ++tick) {
        session.Tick(NextTick());
    }
    EXPECT_EQ(session.TakeAnnouncement(),
              "開始、問題: 式1 足して 5、式2 足して 7、式3 足して 11、"
              "式4 足して 9、式5 足して 13")
        << "the countdown's digits were replaced by the start, not taken in between";
    std::string duringTheMessage = "none";
    for (int answer = 0; answer < 3; ++answer) {
        for (int s = 0; s < kSlotCount; ++s) {
            session.PlaceTile(s, s);
        }
        session.TakeAnnouncement();  // as the window does after each operation
        duringMessage = [&] { duringTheMessage = session.TakeAnnouncement(); };
        session.Check();
    }
    EXPECT_EQ(duringTheMessage, "") << "nothing is said before the record's message is closed";
    EXPECT_EQ(session.TakeAnnouncement(),
              "正解！ 0.0秒、タイムアタック終了、タイルはロックされています。"
              "メニューから次のタイムアタックを始めると解除されます");
    EXPECT_EQ(session.PlaceTile(3, 0), Refusal::TilesLocked);
    EXPECT_EQ(session.TakeAnnouncement(),
              "タイルはロックされています。メニューから次のタイムアタックを始めると解除されます");
}

}  // namespace
}  // namespace corvil
