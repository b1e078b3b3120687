// Tests of the daily attack as the session plays it: the day's three puzzles in turn, the date of
// its start on every event, every rule of the ordinary attack, and a best time it never touches.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/daily_puzzles.h"
#include "core/game_session.h"
#include "core/puzzle_code.h"
#include "core/texts.h"
#include "tests/core/test_support.h"

namespace corvil {
namespace {

using namespace testing_support;

constexpr const char* kDate = "2027-01-03";

class DailyAttackTest : public ::testing::Test {
  protected:
    DailyAttackTest()
        : session(std::make_unique<SequenceRandom>(SequenceRandom{0.0}), 412, Hooks()) {}

    GameHooks Hooks() {
        GameHooks hooks;
        hooks.showMessage = [this](const std::string& message) { messages.push_back(message); };
        hooks.keepBestTime = [this](std::int32_t tenths) {
            kept.push_back(tenths);
            return 412;
        };
        hooks.reportAttack = [this](const AttackEvent& event) { events.push_back(event); };
        hooks.showDailyEnd = [this](const AttackEvent& end) {
            dailyEnds.push_back(end);
            timerDuringEnd.push_back(session.TimerShouldRun());
        };
        return hooks;
    }

    const Board& board() const { return session.game().board; }

    void Ticks(int count) {
        for (int tick = 0; tick < count; ++tick) {
            session.Tick(NextTick());
        }
    }

    // The board solved by the arrangement it was dealt from, and checked.
    void SolveAsDealt() {
        for (int s = 0; s < kSlotCount; ++s) {
            session.PlaceTile(board().puzzle.arrangement[s], s);
        }
        ASSERT_EQ(session.Check(), Refusal::None);
    }

    std::vector<std::string> messages;
    std::vector<std::int32_t> kept;
    std::vector<AttackEvent> events;
    std::vector<AttackEvent> dailyEnds;
    std::vector<bool> timerDuringEnd;
    GameSession session;
};

TEST_F(DailyAttackTest, DealsTheDaysThreePuzzlesInTurnAndLeavesTheBestTimeAlone) {
    const DailyPuzzleSet day = *DailyPuzzles(kDate);
    ASSERT_EQ(session.StartDailyAttack(Now(), kDate), Refusal::None);
    EXPECT_FALSE(session.View().attack.mTimeAEnabled);
    EXPECT_EQ(session.TakeAnnouncement(), "今日のタイムアタック 2027-01-03、3");
    Ticks(30);
    EXPECT_EQ(board().puzzle, day[0]);
    Ticks(123);
    SolveAsDealt();
    EXPECT_EQ(board().puzzle, day[1]);
    Ticks(150);
    SolveAsDealt();
    EXPECT_EQ(board().puzzle, day[2]);
    Ticks(139);
    SolveAsDealt();

    using enum AttackEventKind;
    const auto event = [](AttackEventKind kind, std::int32_t clock, std::string code) {
        return AttackEvent{kind, clock, AttackKind::Daily, kDate, std::move(code)};
    };
    EXPECT_EQ(events, (std::vector<AttackEvent>{
                          event(PassedCountdown, 0, PuzzleCode(day[0])),
                          event(Answered, 123, PuzzleCode(day[1])),
                          event(Answered, 273, PuzzleCode(day[2])),
                          event(Answered, 412, ""),
                          event(Won, 412, ""),
                      }));
    EXPECT_EQ(dailyEnds, std::vector<AttackEvent>{events.back()});
    EXPECT_EQ(timerDuringEnd, std::vector<bool>{false}) << "no tick while the end's message waits";
    // No best time, no "新記録！", however the time compares: the day is no record of MAX.
    EXPECT_TRUE(kept.empty());
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(session.game().attack.maxTime, 412);
    EXPECT_EQ(session.View().attack.tCaption, "41.2");
    // Over as the ordinary attack is: the tiles locked until the next one, which may start.
    EXPECT_EQ(session.View().tileLock, TileLock::UntilNextAttack);
    EXPECT_TRUE(session.View().attack.mTimeAEnabled);
    EXPECT_EQ(session.View().attack.label6Text, "0問正解");
    EXPECT_NE(board().puzzle, day[2]);
}

// The date is the one the start was given: a replay of the same date deals the same puzzles, and
// a later attack on another date those of its own day; an ordinary attack after them deals the
// random source's.
TEST_F(DailyAttackTest, TheDateOfTheStartAloneChoosesThePuzzles) {
    const struct {
        const char* date;  // nullptr: an ordinary attack
    } attacks[] = {{kDate}, {kDate}, {"2027-01-04"}, {nullptr}};
    for (const auto& attack : attacks) {
        SCOPED_TRACE(attack.date ? attack.date : "ordinary");
        events.clear();
        if (attack.date) {
            ASSERT_EQ(session.StartDailyAttack(Now(), attack.date), Refusal::None);
        } else {
            ASSERT_EQ(session.StartAttack(Now(), kDate), Refusal::None);
        }
        Ticks(30);
        std::vector<Puzzle> dealt{board().puzzle};
        for (int answer = 0; answer < kAttackAnswers; ++answer) {
            Ticks(10);
            SolveAsDealt();
            dealt.push_back(board().puzzle);
        }
        dealt.pop_back();  // the fresh board after the end is no puzzle of the attack
        if (attack.date) {
            const DailyPuzzleSet day = *DailyPuzzles(attack.date);
            EXPECT_EQ(dealt, std::vector<Puzzle>(day.begin(), day.end()));
        } else {
            EXPECT_EQ(dealt, std::vector<Puzzle>(3, Puzzle{kIdentity, {}}));
        }
        for (const AttackEvent& event : events) {
            EXPECT_EQ(event.attack, attack.date ? AttackKind::Daily : AttackKind::Ordinary);
            EXPECT_EQ(event.date, attack.date ? attack.date : kDate);
        }
    }
    EXPECT_EQ(dailyEnds.size(), 3u);
    // Only the ordinary attack is weighed against the best time.
    EXPECT_EQ(kept, std::vector<std::int32_t>{30});
    EXPECT_EQ(messages, std::vector<std::string>{"新記録！：3.0秒"});
}

// A daily attack keeps the ordinary one's rules: the countdown's lock, the limit, the locked
// tiles after it. Its time-out ends the day lost and deals nothing more of the day.
TEST_F(DailyAttackTest, ATimeOutEndsTheDayAndBothStartsStayOff) {
    ASSERT_EQ(session.StartDailyAttack(Now(), kDate), Refusal::None);
    const MonotonicTime started = Now();
    EXPECT_EQ(session.View().tileLock, TileLock::UntilClockStarts);
    EXPECT_EQ(session.Check(), Refusal::TilesLocked);
    Ticks(30);
    SolveAsDealt();
    session.Tick(started + kTenth * (30 + kTimeLimit));
    ASSERT_EQ(dailyEnds.size(), 1u);
    EXPECT_EQ(dailyEnds[0].kind, AttackEventKind::TimeUp);
    EXPECT_EQ(dailyEnds[0].clockTenths, kTimeLimit);
    EXPECT_EQ(dailyEnds[0].date, kDate);
    EXPECT_TRUE(messages.empty()) << "the day's end says the time-out itself";
    EXPECT_EQ(session.View().tileLock, TileLock::UntilRestart);
    EXPECT_FALSE(session.View().attack.mTimeAEnabled);
    EXPECT_EQ(session.StartDailyAttack(Now(), kDate), Refusal::Unavailable);
    EXPECT_EQ(session.StartAttack(Now(), kDate), Refusal::Unavailable);
    EXPECT_TRUE(session.game().attack.toDeal.empty());
    EXPECT_TRUE(kept.empty());
}

TEST_F(DailyAttackTest, ADateThatIsNoDateStartsNothing) {
    for (const char* date : {"", "2027-02-29", "tomorrow", "2027-01-03T00:00"}) {
        SCOPED_TRACE(date);
        EXPECT_EQ(session.StartDailyAttack(Now(), date), Refusal::Unavailable);
        EXPECT_FALSE(session.TimerShouldRun());
        EXPECT_TRUE(session.View().attack.mTimeAEnabled);
        EXPECT_EQ(session.TakeAnnouncement(), "");
    }
}

}  // namespace
}  // namespace corvil
