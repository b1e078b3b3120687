// Tests of the hint, undo and redo as the session plays them: what they move, what they say,
// when they are refused, and how a new puzzle starts a new history.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/answer_check.h"
#include "core/game_session.h"
#include "core/texts.h"
#include "tests/core/test_support.h"

namespace corvil {
namespace {

using namespace testing_support;

constexpr int E = kEmpty;
constexpr float kInsideTile = 60;

// A session whose every puzzle is the all-"＋" one: 0 ＋ 5 ＝ 5, 1 ＋ 6 ＝ 7, 2 ＋ 7 ＝ 9,
// 3 ＋ 8 ＝ 11, 4 ＋ 9 ＝ 13, read on the screen as 式1, 式2, 式4, 式3, 式5.
class HintAndUndoTest : public ::testing::Test {
  public:
    HintAndUndoTest() : session(std::make_unique<SequenceRandom>(SequenceRandom{0.0}), 0) {}

    const Board& board() const { return session.game().board; }

    void Place(const Arrangement& arrangement) {
        for (int s = 0; s < kSlotCount; ++s) {
            if (arrangement[s] != E) {
                session.PlaceTile(arrangement[s], s);
            }
        }
    }

    // Tile dragged and let go with its corner on the slot's corner.
    Refusal Drag(int tile, int slot) {
        return session.PressTile(tile, kLeftButton, kInsideTile, kInsideTile, [&](int) {
            return std::optional<TileCorner>(
                TileCorner{board().slotLeft[slot], board().slotTop[slot]});
        });
    }

    // The refusal of an operation and the words it left.
    std::pair<Refusal, std::string> Run(Refusal (GameSession::*operation)()) {
        session.TakeAnnouncement();
        const Refusal refusal = (session.*operation)();
        return {refusal, session.TakeAnnouncement()};
    }

    void StartAndPassCountdown() {
        session.StartAttack(Now());
        for (int tick = 0; tick < 30; ++tick) {
            session.Tick(NextTick());
        }
    }

    GameSession session;
};

TEST_F(HintAndUndoTest, TenHintsSolveTheBoardEachSaidAsWhatChanged) {
    const std::vector<std::string> said = {
        // No slot is the same in every solution: the first one on the screen takes the first
        // solution's tile; then its partner is forced, and so on.
        "ヒント: 式1の左に 0", "ヒント: 式1の右に 5", "ヒント: 式2の左に 1", "ヒント: 式2の右に 6",
        "ヒント: 式3の左に 3", "ヒント: 式3の右に 8", "ヒント: 式4の左に 2", "ヒント: 式4の右に 7",
        "ヒント: 式5の左に 4", "ヒント: 式5の右に 9",
    };
    for (const std::string& words : said) {
        EXPECT_EQ(Run(&GameSession::Hint), std::make_pair(Refusal::None, words));
        EXPECT_TRUE(BoardIsConsistent(board()));
    }
    EXPECT_TRUE(JudgeBoard(board()));
    const Board solved = board();
    EXPECT_EQ(Run(&GameSession::Hint),
              std::make_pair(Refusal::None, std::string(text::kHintSolved)));
    EXPECT_TRUE(SameBoard(board(), solved));
}

TEST_F(HintAndUndoTest, AHintFromAWrongBoardSendsTheLastPlacedWrongTileHome) {
    Place({1, E, E, E, E, 5, E, E, E, E});  // 1 ＋ 5 is no 5; 0 ＋ 5 and 1 ＋ 4 would be
    EXPECT_EQ(Run(&GameSession::Hint),
              std::make_pair(Refusal::None, std::string("ヒント: 5 を元の位置へ")));
    EXPECT_TRUE(AtHome(board(), 5));
    EXPECT_EQ(board().slotText[0], "1");
    // From here on the hints build on the tile left: 1 ＋ 4.
    EXPECT_EQ(Run(&GameSession::Hint),
              std::make_pair(Refusal::None, std::string("ヒント: 式1の右に 4")));
}

TEST_F(HintAndUndoTest, TheHintIsRefusedDuringAnAttackAndOnLockedTilesWithTheReason) {
    Place({0, E, E, E, E, E, E, E, E, E});
    session.StartAttack(Now());  // the countdown is part of the attack
    const Board countdown = board();
    EXPECT_EQ(Run(&GameSession::Hint),
              std::make_pair(Refusal::AttackRunning, std::string(text::kNoHintDuringAttack)));
    EXPECT_TRUE(SameBoard(board(), countdown));
    for (int tick = 0; tick < 30; ++tick) {
        session.Tick(NextTick());
    }
    EXPECT_EQ(Run(&GameSession::Hint),
              std::make_pair(Refusal::AttackRunning, std::string(text::kNoHintDuringAttack)));
    for (int answer = 0; answer < kAttackAnswers; ++answer) {
        Place(kIdentity);
        session.Check();
    }
    ASSERT_EQ(session.game().attack.st, text::kTimeOver);
    const Board locked = board();
    const std::string lockNotice(text::kLockedUntilNextAttack);
    EXPECT_EQ(Run(&GameSession::Hint), std::make_pair(Refusal::TilesLocked, lockNotice));
    EXPECT_EQ(Run(&GameSession::Undo), std::make_pair(Refusal::TilesLocked, lockNotice));
    EXPECT_EQ(Run(&GameSession::Redo), std::make_pair(Refusal::TilesLocked, lockNotice));
    EXPECT_TRUE(SameBoard(board(), locked));
}

TEST_F(HintAndUndoTest, EveryKindOfMoveIsUndoneAndRedoneExactly) {
    const struct {
        const char* move;
        Arrangement before;
        std::function<void(HintAndUndoTest&)> make;
        const char* undone;
        const char* redone;
    } moves[] = {
        {"a drag into an empty slot",
         {E, E, E, E, E, E, E, E, E, E},
         [](HintAndUndoTest& t) { t.Drag(3, 0); },
         "元に戻す: 3 を元の位置へ",
         "やり直し: 式1の左に 3"},
        {"a drag from one slot onto another's tile, which goes home",
         {3, E, E, E, E, 4, E, E, E, E},
         [](HintAndUndoTest& t) { t.Drag(3, 5); },
         "元に戻す: 3 を式1の左へ、4 を式1の右へ",
         "やり直し: 3 を式1の右へ、4 を元の位置へ"},
        {"a drag out of the board",
         {3, E, E, E, E, E, E, E, E, E},
         [](HintAndUndoTest& t) {
             t.session.PressTile(3, kLeftButton, 0, 0, [](int) {
                 return std::optional<TileCorner>({0, 0});
             });
         },
         "元に戻す: 式1の左に 3",
         "やり直し: 3 を元の位置へ"},
        {"a tile put into a slot without a drag, displacing one",
         {3, E, E, E, E, E, E, E, E, E},
         [](HintAndUndoTest& t) { t.session.PlaceTile(4, 0); },
         "元に戻す: 3 を式1の左へ、4 を元の位置へ",
         "やり直し: 4 を式1の左へ、3 を元の位置へ"},
        {"a slot cleared",
         {3, E, E, E, E, E, E, E, E, E},
         [](HintAndUndoTest& t) { t.session.ClearSlot(0); },
         "元に戻す: 式1の左に 3",
         "やり直し: 3 を元の位置へ"},
        {"a hint that places a tile",
         {E, E, E, E, E, E, E, E, E, E},
         [](HintAndUndoTest& t) { t.session.Hint(); },
         "元に戻す: 0 を元の位置へ",
         "やり直し: 式1の左に 0"},
        {"a hint that sends a tile home",
         {1, E, E, E, E, 5, E, E, E, E},
         [](HintAndUndoTest& t) { t.session.Hint(); },
         "元に戻す: 式1の右に 5",
         "やり直し: 5 を元の位置へ"},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.move);
        HintAndUndoTest& t = *this;
        t.session.Next();
        t.Place(m.before);
        const Board before = t.board();
        m.make(t);
        const Board after = t.board();
        ASSERT_FALSE(SameBoard(after, before));
        EXPECT_EQ(t.Run(&GameSession::Undo), std::make_pair(Refusal::None, std::string(m.undone)));
        EXPECT_TRUE(SameBoard(t.board(), before));
        EXPECT_EQ(t.Run(&GameSession::Redo), std::make_pair(Refusal::None, std::string(m.redone)));
        EXPECT_TRUE(SameBoard(t.board(), after));
    }
}

TEST_F(HintAndUndoTest, UndoGoesBackMoveByMoveAndANewMoveEndsTheRedo) {
    session.PlaceTile(3, 0);
    const Board one = board();
    session.PlaceTile(3, 0);  // no move: it stood there already
    session.PlaceTile(8, 3);
    const Board two = board();
    session.Hint();
    EXPECT_EQ(Run(&GameSession::Undo).first, Refusal::None);
    EXPECT_TRUE(SameBoard(board(), two));
    EXPECT_EQ(Run(&GameSession::Undo).first, Refusal::None);
    EXPECT_TRUE(SameBoard(board(), one));
    EXPECT_EQ(Run(&GameSession::Undo).first, Refusal::None);
    EXPECT_EQ(SlotTilesOf(board()), SlotTiles{});
    EXPECT_EQ(Run(&GameSession::Undo),
              std::make_pair(Refusal::Unavailable, std::string(text::kNothingToUndo)));
    EXPECT_EQ(Run(&GameSession::Redo).first, Refusal::None);
    EXPECT_TRUE(SameBoard(board(), one));
    session.ClearSlot(0);
    EXPECT_EQ(Run(&GameSession::Redo),
              std::make_pair(Refusal::Unavailable, std::string(text::kNothingToRedo)));
    // The hint after an undo knows which tile came last: 1 is placed after 5 here.
    session.Next();
    Place({E, E, E, E, E, 5, E, E, E, E});
    Place({1, E, E, E, E, E, E, E, E, E});
    session.PlaceTile(9, 9);
    session.Undo();
    EXPECT_EQ(Run(&GameSession::Hint).second, "ヒント: 1 を元の位置へ");
}

TEST_F(HintAndUndoTest, ANewPuzzleStartsANewHistory) {
    const struct {
        const char* how;
        std::function<void(HintAndUndoTest&)> deal;
    } deals[] = {
        {"a correct board checked",
         [](HintAndUndoTest& t) {
             t.Place(kIdentity);
             t.session.Check();
         }},
        {"the hidden next button", [](HintAndUndoTest& t) { t.session.Next(); }},
        {"the attack's clock passing zero",
         [](HintAndUndoTest& t) {
             t.session.StartAttack(Now());
             t.Place({0, E, E, E, E, E, E, E, E, E});
             for (int tick = 0; tick < 30; ++tick) {
                 t.session.Tick(NextTick());
             }
         }},
    };
    for (const auto& d : deals) {
        SCOPED_TRACE(d.how);
        session.PlaceTile(3, 0);
        session.PlaceTile(4, 1);
        session.Undo();  // something to redo, too
        d.deal(*this);
        const Board dealt = board();
        EXPECT_EQ(Run(&GameSession::Undo),
                  std::make_pair(Refusal::Unavailable, std::string(text::kNothingToUndo)));
        EXPECT_EQ(Run(&GameSession::Redo),
                  std::make_pair(Refusal::Unavailable, std::string(text::kNothingToRedo)));
        EXPECT_TRUE(SameBoard(board(), dealt));
    }
}

TEST_F(HintAndUndoTest, RandomMovesAreUndoneToTheStartAndRedoneToTheEnd) {
    constexpr std::uint64_t kSeed = 2801;
    std::printf("moves from seed %llu\n", static_cast<unsigned long long>(kSeed));
    std::mt19937 random(kSeed);
    const auto uniform = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    for (int sequence = 0; sequence < 200; ++sequence) {
        SCOPED_TRACE("sequence " + std::to_string(sequence));
        session.Next();
        std::vector<Board> boards{board()};
        while (boards.size() < 25) {
            const int tile = uniform(0, kTileCount - 1);
            const int slot = uniform(0, kSlotCount - 1);
            switch (uniform(0, 3)) {
                case 0:
                    session.PlaceTile(tile, slot);
                    break;
                case 1:
                    session.ClearSlot(slot);
                    break;
                case 2:
                    // Into a slot, or anywhere on the window.
                    session.PressTile(tile, kLeftButton, 0, 0, [&](int) {
                        return std::optional<TileCorner>(
                            uniform(0, 1)
                                ? TileCorner{board().slotLeft[slot], board().slotTop[slot]}
                                : TileCorner{static_cast<float>(uniform(0, 4000)),
                                             static_cast<float>(uniform(0, 2000))});
                    });
                    break;
                default:
                    session.Hint();
                    break;
            }
            ASSERT_TRUE(BoardIsConsistent(board()));
            // A move that changed nothing is none.
            if (!SameBoard(board(), boards.back())) {
                boards.push_back(board());
            }
        }
        for (auto it = boards.rbegin() + 1; it != boards.rend(); ++it) {
            ASSERT_EQ(session.Undo(), Refusal::None);
            ASSERT_TRUE(SameBoard(board(), *it));
        }
        EXPECT_EQ(session.Undo(), Refusal::Unavailable);
        for (auto it = boards.begin() + 1; it != boards.end(); ++it) {
            ASSERT_EQ(session.Redo(), Refusal::None);
            ASSERT_TRUE(SameBoard(board(), *it));
        }
        EXPECT_EQ(session.Redo(), Refusal::Unavailable);
    }
}

// No puzzle is dealt during a drag: the countdown refuses the press that would hold a tile
// across its end. The one tick that changes the game under a held tile is the time-out: the drop
// still lands, and its move is then locked with the rest.
TEST_F(HintAndUndoTest, ADropAcrossTheTimeOutLandsAndIsLockedWithTheBoard) {
    session.StartAttack(Now());
    EXPECT_EQ(Drag(3, 4), Refusal::TilesLocked);
    const MonotonicTime started = Now();
    session.Tick(started + kTenth * (30 + kTimeLimit - 1));
    session.PlaceTile(3, 3);
    session.PressTile(3, kLeftButton, kInsideTile, kInsideTile, [&](int) {
        session.Tick(started + kTenth * (30 + kTimeLimit));
        return std::optional<TileCorner>(TileCorner{board().slotLeft[4], board().slotTop[4]});
    });
    ASSERT_EQ(session.game().attack.st, text::kTimeOver);
    EXPECT_EQ(board().slotText[4], "3");
    EXPECT_EQ(board().slotText[3], "");
    EXPECT_EQ(Run(&GameSession::Undo),
              std::make_pair(Refusal::TilesLocked, std::string(text::kLockedUntilRestart)));
    EXPECT_EQ(board().slotText[4], "3");
}

TEST_F(HintAndUndoTest, UndoAndRedoWorkDuringAnAttack) {
    StartAndPassCountdown();
    session.PlaceTile(3, 0);
    session.PlaceTile(4, 0);
    EXPECT_EQ(
        Run(&GameSession::Undo),
        std::make_pair(Refusal::None, std::string("元に戻す: 3 を式1の左へ、4 を元の位置へ")));
    EXPECT_EQ(board().slotText[0], "3");
    EXPECT_EQ(Run(&GameSession::Redo).first, Refusal::None);
    EXPECT_EQ(board().slotText[0], "4");
    EXPECT_TRUE(session.game().attack.timer1Enabled);
}

}  // namespace
}  // namespace corvil
