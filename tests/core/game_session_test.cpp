// Tests of the game session: the player's actions without a drag, the checks at its door, and
// what it says of the timer and the view while the player is kept waiting.
#include "core/game_session.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/answer_check.h"
#include "core/board_layout.h"
#include "core/texts.h"
#include "tests/core/test_support.h"

namespace corvil {
namespace {

using namespace testing_support;

// Drives a GameSession through its public calls and reads the result back from its board, its
// attack state and View(). The random source gives 0.0 without end, so each puzzle dealt is 0+5 to
// 4+9 and kIdentity solves it, which lets Solve() give one right answer after another. Messages
// and drags call back into the test from inside a session call, and the tests use those moments to
// try ticks, placements and a second press. The last test leaves the session out and drops a tile
// on a bare board.
constexpr int E = kEmpty;

// A session whose every puzzle is the all-"＋" one, solved by tile s in slot s.
class SessionTest : public ::testing::Test {
  protected:
    // make_unique cannot forward a braced list, so the source is built first and then handed over;
    // its one value 0.0 repeats for as long as puzzles are dealt.
    SessionTest() : session(std::make_unique<SequenceRandom>(SequenceRandom{0.0}), 0, Hooks()) {}

    GameHooks Hooks() {
        GameHooks hooks;
        // Runs inside the session call that raised the message, so duringMessage sees the session
        // as it is before that call returns.
        hooks.showMessage = [this](const std::string& message) {
            messages.push_back(message);
            if (duringMessage) {
                duringMessage();
            }
        };
        return hooks;
    }

    const Board& board() const { return session.game().board; }

    // Every tile of the arrangement put into its slot without a drag.
    void Place(const Arrangement& arrangement) {
        // Tiles already in other slots stay there, since nothing is cleared first; PlaceTiles of
        // the test support does clear.
        for (int s = 0; s < kSlotCount; ++s) {
            if (arrangement[s] != E) {
                session.PlaceTile(arrangement[s], s);
            }
        }
    }

    // Gives one right answer: Check() finds 0+5 = 5 up to 4+9 = 13. No ticks pass, so an attack
    // can be finished with its clock still in the countdown.
    void Solve() {
        Place(kIdentity);
        session.Check();
    }

    std::vector<std::string> messages;
    std::function<void()> duringMessage;
    // Declared last, so that the messages and duringMessage its hook uses are built before it and
    // destroyed after it.
    GameSession session;
};

TEST_F(SessionTest, StartsOnTheWindowsLayoutWithAFreshPuzzle) {
    for (int d = 0; d < kTileCount; ++d) {
        EXPECT_EQ(board().homeX[d], layout::TileHomeCorner(d).x);
        EXPECT_TRUE(AtHome(board(), d));
    }
    for (int s = 0; s < kSlotCount; ++s) {
        EXPECT_EQ(board().slotLeft[s], static_cast<float>(layout::kSlotCorners[s].x));
        EXPECT_EQ(board().slotHeight[s], static_cast<float>(layout::kSlotHeight));
    }
    EXPECT_EQ(board().instructionText, text::kInstruction);
    EXPECT_EQ(board().opText[0], text::kPlus);
    const GameView view = session.View();
    EXPECT_EQ(view.attack.label6Text, "0問正解");
    EXPECT_EQ(view.attack.tCaption, "--");
    EXPECT_FALSE(view.timer1Running);
}

TEST_F(SessionTest, PlacingAndClearingFollowTheRulesOfADrop) {
    const struct {
        const char* move;
        Arrangement before;
        int tile;  // E: clear the slot instead
        int slot;
        Arrangement after;
    } cases[] = {
        {"into an empty slot",
         {E, E, E, E, E, E, E, E, E, E},
         4,
         2,
         {E, E, 4, E, E, E, E, E, E, E}},
        {"from one slot to another frees the first",
         {4, E, E, E, E, E, E, E, E, E},
         4,
         7,
         {E, E, E, E, E, E, E, 4, E, E}},
        {"onto another tile sends that one home",
         {E, E, 3, E, E, E, E, E, E, E},
         5,
         2,
         {E, E, 5, E, E, E, E, E, E, E}},
        {"a slot's tile onto another's: the first slot stays empty",
         {6, E, 3, E, E, E, E, E, E, E},
         6,
         2,
         {E, E, 6, E, E, E, E, E, E, E}},
        {"back into its own slot changes nothing",
         {E, 8, E, E, E, E, E, E, E, E},
         8,
         1,
         {E, 8, E, E, E, E, E, E, E, E}},
        {"clearing a slot sends its tile home",
         {E, E, E, 9, 1, E, E, E, E, E},
         E,
         3,
         {E, E, E, E, 1, E, E, E, E, E}},
        {"clearing an empty slot changes nothing",
         {E, E, E, 9, E, E, E, E, E, E},
         E,
         0,
         {E, E, E, 9, E, E, E, E, E, E}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.move);
        // Empties the slots through the session itself, so each case starts with the tiles at home
        // on the same puzzle.
        for (int s = 0; s < kSlotCount; ++s) {
            session.ClearSlot(s);
        }
        Place(c.before);
        if (c.tile == E) {
            session.ClearSlot(c.slot);
        } else {
            session.PlaceTile(c.tile, c.slot);
        }
        // Covers the displaced tile too: when 6 lands on 3 in slot 2, no slot records 3 any more,
        // so 3 must stand at its home.
        EXPECT_TRUE(BoardIsConsistent(board()));
        for (int s = 0; s < kSlotCount; ++s) {
            EXPECT_EQ(board().slotText[s], c.after[s] == E ? "" : std::to_string(c.after[s]))
                << "slot " << s;
        }
    }
}

TEST_F(SessionTest, APlacedBoardIsJudgedAsADraggedOne) {
    Place({E, 1, 2, 3, 4, 5, 6, 7, 8, 9});  // the empty slot counts as the tile 0 it lacks
    session.Check();
    EXPECT_EQ(session.game().attack.mCount, 1);
    EXPECT_EQ(session.View().attack.label6Text, "1問正解");
    // A right answer deals a new puzzle, which sends the nine placed tiles home.
    for (int d = 0; d < kTileCount; ++d) {
        EXPECT_TRUE(AtHome(board(), d));
    }
}

TEST_F(SessionTest, NothingMovesWhileTheTilesAreLockedAfterAnAttack) {
    session.StartAttack(Now());
    for (int tick = 0; tick < 30; ++tick) {
        session.Tick(NextTick());
    }
    for (int answer = 0; answer < kAttackAnswers; ++answer) {
        Solve();
    }
    ASSERT_EQ(session.game().attack.st, text::kTimeOver);
    const Board before = board();

    session.PlaceTile(3, 3);
    session.ClearSlot(3);
    bool dragged = false;
    session.PressTile(3, kLeftButton, 5, 5, [&](int) {
        dragged = true;
        return TileCorner{};
    });

    EXPECT_FALSE(dragged);
    EXPECT_TRUE(SameBoard(board(), before));
}

TEST_F(SessionTest, IndicesFromOutsideTheRangeDoNothing) {
    Place({E, 4, E, E, E, E, E, E, E, E});
    const Board before = board();
    // The values just below and just past the range, then far ones; -1 is also kEmpty, which must
    // not pass for a tile or a slot.
    const int outside[] = {-1, kTileCount, 1000, -1000};
    for (const int index : outside) {
        SCOPED_TRACE(index);
        session.PlaceTile(index, 0);
        session.PlaceTile(2, index);
        session.ClearSlot(index);
        session.PressTile(index, kLeftButton, 1, 1, [](int) { return TileCorner{}; });
        EXPECT_TRUE(SameBoard(board(), before));
    }
}

TEST_F(SessionTest, WhileATileIsHeldOnlyItsDropMovesTiles) {
    Place({E, 4, E, E, E, E, E, E, E, E});
    std::optional<int> heldInView;
    session.PressTile(7, kLeftButton, 1, 1, [&](int) {
        heldInView = session.View().heldTile;
        session.PlaceTile(5, 0);
        session.ClearSlot(1);
        session.PressTile(6, kLeftButton, 1, 1, [](int) {
            ADD_FAILURE() << "a second drag began while a tile was held";
            return TileCorner{};
        });
        // The corner plus the grabbed point (1, 1) lies just inside slot 2, so this one move
        // succeeds.
        return TileCorner{board().slotLeft[2], board().slotTop[2]};
    });
    EXPECT_EQ(heldInView, 7);
    EXPECT_FALSE(session.View().heldTile);
    EXPECT_EQ(board().slotText[1], "4");
    EXPECT_EQ(board().slotText[0], "");
    EXPECT_EQ(board().slotText[2], "7");
}

TEST_F(SessionTest, NoTickIsHandledWhileAMessageWaits) {
    session.StartAttack(Now());
    EXPECT_TRUE(session.TimerShouldRun());
    for (int tick = 0; tick < 30 + 12; ++tick) {
        session.Tick(NextTick());
    }
    std::vector<bool> timerDuringMessage;
    std::vector<float> clockDuringMessage;
    duringMessage = [&] {
        timerDuringMessage.push_back(session.TimerShouldRun());
        session.Tick(NextTick());  // a tick delivered inside the message's own loop
        clockDuringMessage.push_back(session.game().attack.ta);
    };
    for (int answer = 0; answer < kAttackAnswers; ++answer) {
        Solve();
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(timerDuringMessage, std::vector<bool>{false});
    EXPECT_EQ(clockDuringMessage, std::vector<float>{12});
    EXPECT_FALSE(session.TimerShouldRun());
    EXPECT_EQ(session.View().attack.tCaption, "1.2");
}

TEST_F(SessionTest, AnAttackCannotBeRestartedWhileItRuns) {
    session.StartAttack(Now());
    for (int tick = 0; tick < 45; ++tick) {
        session.Tick(NextTick());
    }
    session.StartAttack(Now());
    EXPECT_EQ(session.game().attack.ta, 15.0f);
    EXPECT_FALSE(session.View().attack.mTimeAEnabled);
}

TEST_F(SessionTest, TicksOutsideAnAttackDoNothing) {
    session.Tick(NextTick());
    EXPECT_EQ(session.game().attack.ta, 0.0f);
    EXPECT_EQ(session.View().attack.label5Text, "");
}

// The countdown's board: whatever stands on it, solved by hints or by hand before the start,
// counts for nothing, and the attack's time is that of three puzzles dealt on its clock.
TEST(CountdownTest, NoBoardSolvedBeforeTheClockStartsCountsTowardTheAttack) {
    const auto byHand = [](GameSession& session) {
        for (int s = 0; s < kSlotCount; ++s) {
            session.PlaceTile(kIdentity[s], s);
        }
    };
    const struct {
        const char* how;
        std::function<void(GameSession&)> solve;
        int checkAfterTicks;  // into the countdown
    } cases[] = {
        {"ten presses of H, checked at once",
         [](GameSession& session) {
             for (int press = 0; press < 10; ++press) {
                 session.Hint();
             }
         },
         0},
        {"ten presses of H, checked at the countdown's last tenth",
         [](GameSession& session) {
             for (int press = 0; press < 10; ++press) {
                 session.Hint();
             }
         },
         29},
        {"solved by hand, checked on 2", byHand, 15},
        {"solved by dragging, checked on 3",
         [](GameSession& session) {
             for (int s = 0; s < kSlotCount; ++s) {
                 const Board& board = session.game().board;
                 session.PressTile(kIdentity[s], kLeftButton, 1, 1, [&](int) {
                     return std::optional(TileCorner{board.slotLeft[s], board.slotTop[s]});
                 });
             }
         },
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        std::vector<std::string> messages;
        std::vector<std::int32_t> kept;
        GameHooks hooks;
        hooks.showMessage = [&](const std::string& message) { messages.push_back(message); };
        hooks.keepBestTime = [&](std::int32_t tenths) {
            kept.push_back(tenths);
            return kNoBestTime;
        };
        GameSession session(std::make_unique<SequenceRandom>(SequenceRandom{0.0}), 0, hooks);
        c.solve(session);
        ASSERT_TRUE(JudgeBoard(session.game().board));
        const Board solved = session.game().board;

        ASSERT_EQ(session.StartAttack(Now()), Refusal::None);
        for (int tick = 0; tick < c.checkAfterTicks; ++tick) {
            session.Tick(NextTick());
        }
        EXPECT_EQ(session.Check(), Refusal::TilesLocked);
        EXPECT_EQ(session.game().attack.mCount, 0);
        EXPECT_EQ(session.View().attack.label6Text, "0/3問正解");
        EXPECT_TRUE(SameBoard(session.game().board, solved)) << "the board stays on screen";

        for (int tick = c.checkAfterTicks; tick < 30; ++tick) {
            session.Tick(NextTick());
        }
        EXPECT_EQ(session.game().board.puzzlesDealt, solved.puzzlesDealt + 1);
        EXPECT_FALSE(JudgeBoard(session.game().board)) << "the clock starts on a new puzzle";
        for (int tick = 0; tick < 50; ++tick) {
            session.Tick(NextTick());
        }
        for (int answer = 0; answer < kAttackAnswers; ++answer) {
            for (int s = 0; s < kSlotCount; ++s) {
                session.PlaceTile(kIdentity[s], s);
            }
            EXPECT_EQ(session.Check(), Refusal::None);
        }
        EXPECT_EQ(messages, std::vector<std::string>{"新記録！：5.0秒"});
        EXPECT_EQ(kept, std::vector<std::int32_t>{50});
        EXPECT_EQ(session.View().attack.tCaption, "5.0");
    }
}

// In the countdown every operation on the board is refused, for one reason, which a listener
// hears once in each countdown; the hint keeps its own reason. The cursor still moves.
TEST(CountdownTest, EveryOperationOnTheBoardIsRefusedAndTheReasonSaidOncePerCountdown) {
    GameSession session(std::make_unique<SequenceRandom>(SequenceRandom{0.0}), 0);
    session.PlaceTile(4, 0);
    session.PlaceTile(5, 1);
    session.Undo();  // something to redo as well as to undo
    const std::string why(text::kLockedUntilClockStarts);
    const struct {
        const char* operation;
        std::function<Refusal()> run;
        Refusal refusal;
    } operations[] = {
        {"a digit key", [&] { return session.PlaceTile(3, 2); }, Refusal::TilesLocked},
        {"Delete", [&] { return session.ClearSlot(0); }, Refusal::TilesLocked},
        {"a drag",
         [&] {
             return session.PressTile(4, kLeftButton, 1, 1, [](int) -> std::optional<TileCorner> {
                 ADD_FAILURE() << "a locked tile was dragged";
                 return std::nullopt;
             });
         },
         Refusal::TilesLocked},
        {"チェック", [&] { return session.Check(); }, Refusal::TilesLocked},
        {"undo", [&] { return session.Undo(); }, Refusal::TilesLocked},
        {"redo", [&] { return session.Redo(); }, Refusal::TilesLocked},
    };
    for (int attack = 0; attack < 2; ++attack) {
        SCOPED_TRACE("attack " + std::to_string(attack + 1));
        ASSERT_EQ(session.StartAttack(Now()), Refusal::None);
        EXPECT_EQ(session.View().tileLock, TileLock::UntilClockStarts);
        session.TakeAnnouncement();
        const Board before = session.game().board;
        bool first = true;
        for (const auto& operation : operations) {
            SCOPED_TRACE(operation.operation);
            EXPECT_EQ(operation.run(), operation.refusal);
            EXPECT_EQ(session.TakeAnnouncement(), first ? why : std::string());
            first = false;
            session.Tick(NextTick());
            session.TakeAnnouncement();
        }
        EXPECT_EQ(session.Hint(), Refusal::AttackRunning);
        EXPECT_EQ(session.TakeAnnouncement(), text::kNoHintDuringAttack);
        EXPECT_TRUE(SameBoard(session.game().board, before));

        for (int tick = static_cast<int>(std::size(operations)); tick < 30; ++tick) {
            session.Tick(NextTick());
        }
        EXPECT_EQ(session.View().tileLock, TileLock::Free);
        EXPECT_EQ(session.PlaceTile(3, 2), Refusal::None);
        for (int answer = 0; answer < kAttackAnswers; ++answer) {
            for (int s = 0; s < kSlotCount; ++s) {
                session.PlaceTile(kIdentity[s], s);
            }
            session.Check();
        }
        ASSERT_EQ(session.View().tileLock, TileLock::UntilNextAttack);
    }
}

// A record that is not one digit names no tile: dropping onto it sends nothing home, and nothing
// beyond the ten tiles is touched.
TEST(DropTile, ARecordThatIsNotOneDigitDisplacesNoTile) {
    const char* records[] = {"12", "x", "1.5", "-1", " 3", "99999999999"};
    for (const char* record : records) {
        SCOPED_TRACE(record);
        Board board = LayoutBoard();
        // Tiles 0, 1 and 2 stand away from home, so a record misread as one of them, such as "12"
        // or "1.5" as 1, would visibly move a tile.
        PlaceTiles(board, {E, E, E, E, E, 0, 1, 2, E, E});
        board.slotText[0] = record;
        const Board before = board;

        DropTile(board, 3, board.slotLeft[0] + 1, board.slotTop[0] + 1);

        EXPECT_EQ(board.slotText[0], "3");
        for (int d = 0; d < kTileCount; ++d) {
            if (d != 3) {
                EXPECT_EQ(board.tileLeft[d], before.tileLeft[d]) << "tile " << d;
                EXPECT_EQ(board.tileTop[d], before.tileTop[d]) << "tile " << d;
            }
        }
    }
}

}  // namespace
}  // namespace corvil
