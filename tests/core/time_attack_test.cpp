// Tests of the time attack: its start, the countdown and clock, the time-out, the result of a won
// attack and the best time.
#include "core/time_attack.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/answer_check.h"
#include "core/attack_steps.h"
#include "core/board.h"
#include "core/game.h"
#include "core/game_view.h"
#include "core/numeric_text.h"
#include "core/puzzle_code.h"
#include "core/texts.h"
#include "core/tile_placement.h"
#include "tests/core/test_support.h"

namespace corvil {
namespace {

using namespace testing_support;

// Drives a Game without a window or real time: StartTimeAttack begins an attack, each
// TickTimeAttack moves the clock on by a tenth of a second, and CheckAnswer or SkipQuestion act
// between ticks. Moments are therefore named by tick counts: ta starts at -30, so tick 30 is zero
// and tick 10030 is the limit of 10000 tenths. The fixture's hooks log what the game asks of the
// window, while labels and colours are read through ViewOfAttack. Two parameterized suites reuse
// the fixture for won attacks and reported events.
constexpr int E = kEmpty;
// Neither empty nor complete, with entries 0, 2, 4 and 6 set: a deal shows up as emptied slots,
// and a step that must leave the board alone can be checked against a copy.
constexpr Arrangement kHalfFilled{3, E, 7, E, 1, E, 9, E, E, E};

// A game whose every puzzle is the all-"＋" one, solved by the order 0..9. The window's hooks
// log their calls, and each message keeps what the window showed while it was open.
class AttackTest : public ::testing::Test {
  protected:
    // Holds copies, taken inside the hook, because the game goes on after the message closes: a
    // win resets the count and deals a new puzzle, so the same checks made afterwards would see
    // "0問正解" and empty slots.
    struct MessageSeen {
        std::string text;
        bool timer1Enabled;
        std::string label5Text;
        std::string label6Text;
        std::string st;
        std::array<std::string, kSlotCount> slotText;
    };

    AttackTest() : game(random) {
        game.board = LayoutBoard();
        NewQuestion(game.board, random);
        game.hooks.showMessage = [this](const std::string& message) {
            calls.push_back("message " + message);
            const TimeAttack& attack = game.attack;
            messages.push_back({message, attack.timer1Enabled, ViewOfAttack(attack).label5Text,
                                ViewOfAttack(attack).label6Text, attack.st, game.board.slotText});
        };
        // The settings file: unless a test says otherwise, it holds what this copy knows.
        game.hooks.keepBestTime = [this](std::int32_t tenths) {
            const std::string held = storedMax.value_or(NumberText(game.attack.maxTime));
            if (const std::optional<std::string> stored = BestTimeToStore(held, tenths)) {
                calls.push_back("store " + *stored);
                storedMax = *stored;
            }
            return StoredBestTime(held);
        };
        game.hooks.setCheckButtonsEnabled = [this](bool enabled) {
            calls.push_back(enabled ? "enable buttons" : "disable buttons");
        };
    }

    void Ticks(int count) {
        for (int k = 0; k < count; ++k) {
            TickTimeAttack(game, NextTick());
        }
    }

    void SolveBoard() {
        PlaceTiles(game.board, kIdentity);
        CheckAnswer(game);
    }

    // Presses tile 0 and takes a drag callback that is not run as the sign of a lock. On free
    // tiles the callback reports a drop at the corner of slot 0, which may change the board, so
    // the tests call this last or have tiles dealt or placed afterwards.
    bool TilesLocked() {
        bool dragged = false;
        PressTile(game, 0, kLeftButton, 10, 10, [&](int) {
            dragged = true;
            return TileCorner{game.board.slotLeft[0], game.board.slotTop[0]};
        });
        return !dragged;
    }

    bool SlotsEmpty() const {
        for (const std::string& record : game.board.slotText) {
            if (!record.empty()) {
                return false;
            }
        }
        return true;
    }

    SequenceRandom random{0.0};
    Game game;
    std::vector<std::string> calls;
    std::vector<MessageSeen> messages;
    std::optional<std::string> storedMax;  // MAX as the settings file holds it
};

TEST_F(AttackTest, StartSetsUpTheCountdownWhateverCameBeforeAndLeavesTheBoard) {
    TimeAttack& attack = game.attack;
    attack.ta = 123;
    attack.mCount = 5;
    attack.st = std::string(text::kTimeOver);
    attack.clockShown = false;
    attack.maxTime = 456;
    attack.bestTimeKnown = true;
    PlaceTiles(game.board, kHalfFilled);
    const Board before = game.board;
    const std::size_t drawsBefore = random.draws();

    StartTimeAttack(game, Now());

    EXPECT_FALSE(ViewOfAttack(attack).mTimeAEnabled);
    EXPECT_EQ(attack.ta, -30.0f);
    EXPECT_TRUE(attack.timer1Enabled);
    EXPECT_EQ(ViewOfAttack(attack).label5Colour, kCountdownColour);
    EXPECT_EQ(ViewOfAttack(attack).label5Colour, (Rgb{0, 0, 255}));
    EXPECT_EQ(ViewOfAttack(attack).label5Text, "3");
    EXPECT_EQ(attack.st, "");
    EXPECT_TRUE(ViewOfAttack(attack).label5Visible);
    EXPECT_EQ(attack.mCount, 0);
    EXPECT_EQ(ViewOfAttack(attack).label6Text, "0/3問正解");
    EXPECT_EQ(attack.maxTime, 456);
    EXPECT_EQ(ViewOfAttack(attack).tCaption, "45.6");
    EXPECT_TRUE(SameBoard(game.board, before));
    EXPECT_EQ(random.draws(), drawsBefore);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(TileLockOf(attack), TileLock::UntilClockStarts);
    EXPECT_TRUE(TilesLocked()) << "until the clock starts";
}

TEST_F(AttackTest, TheCountdownShowsThreeTwoOneInBlue) {
    const struct {
        int firstTick;
        int lastTick;
        const char* digit;
    } cases[] = {{1, 10, "3"}, {11, 20, "2"}, {21, 29, "1"}};
    StartTimeAttack(game, Now());
    PlaceTiles(game.board, kHalfFilled);
    const Board before = game.board;
    for (const auto& c : cases) {
        for (int tick = c.firstTick; tick <= c.lastTick; ++tick) {
            SCOPED_TRACE("tick " + std::to_string(tick));
            TickTimeAttack(game, NextTick());
            EXPECT_EQ(game.attack.ta, static_cast<float>(tick - 30));
            EXPECT_EQ(ViewOfAttack(game.attack).label5Text, c.digit);
            EXPECT_EQ(ViewOfAttack(game.attack).label5Colour, kCountdownColour);
        }
    }
    EXPECT_TRUE(SameBoard(game.board, before));
    EXPECT_TRUE(game.attack.timer1Enabled);
}

TEST_F(AttackTest, TheTickThatReachesZeroDealsAndTheClockThenCountsTenthsInBlack) {
    const struct {
        int tick;
        const char* clock;
    } cases[] = {
        {30, "0.0"},   {31, "0.1"},    {39, "0.9"},     {40, "1.0"},      {41, "1.1"},
        {130, "10.0"}, {1029, "99.9"}, {1030, "100.0"}, {10029, "999.9"},
    };
    StartTimeAttack(game, Now());
    Ticks(29);
    PlaceTiles(game.board, kHalfFilled);
    const std::size_t drawsBefore = random.draws();
    int tick = 29;
    for (const auto& c : cases) {
        SCOPED_TRACE("tick " + std::to_string(c.tick));
        Ticks(c.tick - tick);
        tick = c.tick;
        EXPECT_EQ(game.attack.ta, static_cast<float>(c.tick - 30));
        EXPECT_EQ(ViewOfAttack(game.attack).label5Text, c.clock);
        EXPECT_EQ(ViewOfAttack(game.attack).label5Colour, kClockColour);
        EXPECT_TRUE(game.attack.timer1Enabled);
    }
    // One new puzzle, at zero, in place of the half-filled board.
    EXPECT_EQ(random.draws() - drawsBefore, kDrawsPerPuzzle);
    EXPECT_TRUE(SlotsEmpty());
    EXPECT_TRUE(calls.empty());
}

TEST_F(AttackTest, TheTickThatReachesTenThousandEndsTheAttackWithOneMessage) {
    StartTimeAttack(game, Now());
    Ticks(35);
    SolveBoard();
    Ticks(10029 - 35);
    ASSERT_TRUE(messages.empty());

    TickTimeAttack(game, NextTick());

    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "時間切れです");
    // The message is shown with the clock still running and showing the limit.
    EXPECT_TRUE(messages[0].timer1Enabled);
    EXPECT_EQ(messages[0].label5Text, "1000.0");
    EXPECT_EQ(messages[0].st, text::kTimeOver);
    const TimeAttack& attack = game.attack;
    EXPECT_EQ(attack.ta, 10000.0f);
    EXPECT_FALSE(attack.timer1Enabled);
    EXPECT_FALSE(ViewOfAttack(attack).mTimeAEnabled);
    EXPECT_TRUE(ViewOfAttack(attack).label5Visible);
    EXPECT_EQ(ViewOfAttack(attack).label5Text, "1000.0");
    EXPECT_EQ(ViewOfAttack(attack).label5Colour, kClockColour);
    EXPECT_EQ(ViewOfAttack(attack).label6Text, "1/3問正解");
    EXPECT_EQ(attack.mCount, 1);
    EXPECT_TRUE(TilesLocked());
}

// The clock shows the time that passed since the start, however the ticks come: a tick that
// comes late (the game stopped and continued, the machine asleep) counts every tenth it missed.
TEST_F(AttackTest, TheClockFollowsTheTimeThatPassedHoweverLateTheTicksCome) {
    std::vector<AttackEvent> events;
    game.hooks.reportAttack = [&events](const AttackEvent& event) { events.push_back(event); };
    const struct {
        const char* what;
        int lastOnTime;  // ticks every 100 ms until then, in ms after the start
        int lateTick;    // then one tick at this moment
        float ta;
        const char* label5;
        std::size_t puzzlesDealt;
        std::vector<AttackEventKind> reported;
    } cases[] = {
        {"on time", 4000, 4100, 11, "1.1", 1, {AttackEventKind::PassedCountdown}},
        {"a tick a little late", 3500, 3699, 6, "0.6", 1, {AttackEventKind::PassedCountdown}},
        {"a tick too early", 3500, 3550, 5, "0.5", 1, {AttackEventKind::PassedCountdown}},
        {"3 s stopped while the clock runs",
         3500,
         6500,
         35,
         "3.5",
         1,
         {AttackEventKind::PassedCountdown}},
        {"stopped in the countdown, continued after",
         1500,
         4200,
         12,
         "1.2",
         1,
         {AttackEventKind::PassedCountdown}},
        {"stopped in the countdown, continued within it", 500, 2500, -5, "1", 0, {}},
        {"stopped past the time limit",
         3500,
         2000000,
         10000,
         "1000.0",
         1,
         {AttackEventKind::PassedCountdown, AttackEventKind::TimeUp}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        messages.clear();
        const MonotonicTime start{123456};
        StartTimeAttack(game, start);
        const std::size_t drawsBefore = random.draws();
        for (int ms = 100; ms <= c.lastOnTime; ms += 100) {
            TickTimeAttack(game, start + MonotonicTime{ms});
        }
        TickTimeAttack(game, start + MonotonicTime{c.lateTick});
        EXPECT_EQ(game.attack.ta, c.ta);
        EXPECT_EQ(ViewOfAttack(game.attack).label5Text, c.label5);
        EXPECT_EQ(random.draws() - drawsBefore, c.puzzlesDealt * kDrawsPerPuzzle);
        std::vector<AttackEventKind> reported;
        for (const AttackEvent& event : events) {
            reported.push_back(event.kind);
        }
        EXPECT_EQ(reported, c.reported);
        if (!events.empty()) {
            EXPECT_EQ(events.front().clockTenths, 0);  // the countdown ended at zero
        }
        const bool timedOut = c.ta == static_cast<float>(kTimeLimit);
        EXPECT_EQ(messages.size(), timedOut ? 1u : 0u);
        EXPECT_EQ(game.attack.timer1Enabled, !timedOut);
        if (timedOut) {
            EXPECT_EQ(events.back().clockTenths, kTimeLimit);
            // The next game starts the run anew.
            game.attack = TimeAttack{};
        }
    }
}

TEST_F(AttackTest, ABoardCorrectAtTheTimeOutStillCountsAsOutsideAnAttack) {
    StartTimeAttack(game, Now());
    Ticks(40);
    SolveBoard();
    SolveBoard();
    Ticks(10029 - 40);
    PlaceTiles(game.board, kIdentity);
    TickTimeAttack(game, NextTick());
    ASSERT_EQ(game.attack.st, text::kTimeOver);
    calls.clear();

    CheckAnswer(game);

    EXPECT_EQ(game.attack.mCount, 3);
    EXPECT_EQ(ViewOfAttack(game.attack).label6Text, "3問正解");
    EXPECT_EQ(calls, (std::vector<std::string>{"disable buttons", "enable buttons"}));
    EXPECT_TRUE(SlotsEmpty());
    EXPECT_EQ(game.attack.st, text::kTimeOver);
    EXPECT_FALSE(ViewOfAttack(game.attack).mTimeAEnabled);
    EXPECT_EQ(game.attack.maxTime, kNoBestTime);
}

TEST_F(AttackTest, NoBoardCountsInTheCountdownAndZeroReplacesEvenASolvedOne) {
    PlaceTiles(game.board, kIdentity);  // solved before the start
    StartTimeAttack(game, Now());
    const std::size_t drawsBefore = random.draws();
    for (const int ticks : {0, 5, 23}) {
        SCOPED_TRACE(ticks);
        Ticks(ticks);
        const Board before = game.board;

        EXPECT_FALSE(CheckAnswer(game));

        EXPECT_EQ(game.attack.mCount, 0);
        EXPECT_EQ(ViewOfAttack(game.attack).label6Text, "0/3問正解");
        EXPECT_TRUE(SameBoard(game.board, before));
        EXPECT_TRUE(calls.empty());
        EXPECT_TRUE(TilesLocked());
    }
    Ticks(1);  // the countdown's last tenth
    EXPECT_EQ(random.draws(), drawsBefore) << "no puzzle dealt in the countdown";
    EXPECT_TRUE(JudgeBoard(game.board));
    EXPECT_TRUE(TilesLocked());

    Ticks(1);  // the clock starts
    EXPECT_EQ(random.draws() - drawsBefore, kDrawsPerPuzzle);
    EXPECT_TRUE(SlotsEmpty());
    EXPECT_FALSE(TilesLocked());
    PlaceTiles(game.board, kIdentity);
    EXPECT_TRUE(CheckAnswer(game));
    EXPECT_EQ(game.attack.mCount, 1);
}

// One won attack. All three boards are solved at the same moment, so ticks alone fixes the time:
// 30 + 123 ticks give 123 tenths, or 12.3 seconds.
struct WinCase {
    const char* name;
    std::int32_t storedBest;  // as read at start-up
    int ticks;                // from the start to the third correct board
    const char* clock;        // Label5 while the message is open
    const char* message;
    const char* stored;  // the record written, or nullptr for none
    std::int32_t maxTime;
    const char* tCaption;
};

void PrintTo(const WinCase& c, std::ostream* os) {
    *os << c.name;
}

class AttackWinTest : public AttackTest, public ::testing::WithParamInterface<WinCase> {};

TEST_P(AttackWinTest, TheThirdCorrectBoardEndsTheAttackAndComparesItsTime) {
    const WinCase& c = GetParam();
    LoadBestTime(game.attack, c.storedBest);
    StartTimeAttack(game, Now());
    Ticks(c.ticks);
    SolveBoard();
    EXPECT_EQ(ViewOfAttack(game.attack).label6Text, "1/3問正解");
    SolveBoard();
    EXPECT_EQ(ViewOfAttack(game.attack).label6Text, "2/3問正解");
    const std::array<std::string, kSlotCount> solved = [&] {
        PlaceTiles(game.board, kIdentity);
        return game.board.slotText;
    }();

    CheckAnswer(game);

    std::vector<std::string> expectedCalls{"enable buttons", "enable buttons"};
    if (c.stored != nullptr) {
        expectedCalls.push_back(std::string("store ") + c.stored);
    }
    expectedCalls.push_back(std::string("message ") + c.message);
    expectedCalls.push_back("enable buttons");
    EXPECT_EQ(calls, expectedCalls);
    ASSERT_EQ(messages.size(), 1u);
    // While the message is open: the clock stopped, the full count and the solved board stand.
    EXPECT_FALSE(messages[0].timer1Enabled);
    EXPECT_EQ(messages[0].st, text::kTimeOver);
    EXPECT_EQ(messages[0].label5Text, c.clock);
    EXPECT_EQ(messages[0].label6Text, "3/3問正解");
    EXPECT_EQ(messages[0].slotText, solved);

    const TimeAttack& attack = game.attack;
    EXPECT_EQ(attack.maxTime, c.maxTime);
    EXPECT_EQ(ViewOfAttack(attack).tCaption, c.tCaption);
    EXPECT_EQ(attack.mCount, 0);
    EXPECT_EQ(ViewOfAttack(attack).label6Text, "0問正解");
    EXPECT_FALSE(ViewOfAttack(attack).label5Visible);
    EXPECT_TRUE(ViewOfAttack(attack).mTimeAEnabled);
    EXPECT_FALSE(attack.timer1Enabled);
    EXPECT_EQ(attack.st, text::kTimeOver);
    EXPECT_TRUE(SlotsEmpty());
    EXPECT_TRUE(TilesLocked());
}

INSTANTIATE_TEST_SUITE_P(
    Results, AttackWinTest,
    ::testing::Values(WinCase{"no best time", 0, 30 + 123, "12.3", "新記録！：12.3秒", "123", 123,
                              "12.3"},
                      WinCase{"faster than the best", 200, 30 + 123, "12.3", "新記録！：12.3秒",
                              "123", 123, "12.3"},
                      WinCase{"a tie with the best", 123, 30 + 123, "12.3", "今回の記録：12.3秒",
                              nullptr, 123, "12.3"},
                      WinCase{"slower than the best", 100, 30 + 123, "12.3", "今回の記録：12.3秒",
                              nullptr, 100, "10.0"},
                      WinCase{"below one second", 0, 30 + 7, "0.7", "新記録！：.7秒", "7", 7, ".7"},
                      WinCase{"at zero", 0, 30, "0.0", "新記録！：.0秒", "0", 0, ".0"},
                      WinCase{"at the last tenth", 0, 30 + 9999, "999.9", "新記録！：999.9秒",
                              "9999", 9999, "999.9"}),
    [](const ::testing::TestParamInfo<WinCase>& test) {
        std::string name = test.param.name;
        for (char& ch : name) {
            ch = ch == ' ' ? '_' : ch;
        }
        return name;
    });

// The course of an attack as the window hears it: a script of ticks and solved boards, and the
// events it gives. Each event comes before the message about it, so that the window can keep
// the attack before the player is asked to dismiss anything.
constexpr int kSolve = -1;

// The time in an event is ta at that step, so it counts tenths from zero and is negative during
// the countdown.
struct CourseCase {
    const char* name;
    std::int32_t storedBest;
    std::vector<int> script;  // a count of ticks, or kSolve
    std::vector<AttackEvent> events;
};

void PrintTo(const CourseCase& c, std::ostream* os) {
    *os << c.name;
}

class AttackCourseTest : public AttackTest, public ::testing::WithParamInterface<CourseCase> {};

TEST_P(AttackCourseTest, EveryStepOfARunningAttackIsReportedBeforeItsMessage) {
    const CourseCase& c = GetParam();
    std::vector<AttackEvent> events;
    std::vector<std::size_t> messagesBefore;
    game.hooks.reportAttack = [&](const AttackEvent& event) {
        events.push_back(event);
        messagesBefore.push_back(messages.size());
    };
    LoadBestTime(game.attack, c.storedBest);
    // A board solved before the attack is no step of it.
    SolveBoard();
    StartTimeAttack(game, Now());
    for (int step : c.script) {
        if (step == kSolve) {
            SolveBoard();
        } else {
            Ticks(step);
        }
    }
    // Each puzzle the attack deals is named by its code on the event that deals it: the clock
    // passing zero, and each answer but the third. Every puzzle here is the order 0..9, all "＋".
    const std::string dealt = PuzzleCode(Puzzle{kIdentity, {}});
    std::vector<AttackEvent> expected = c.events;
    int answers = 0;
    for (AttackEvent& event : expected) {
        const bool deals = event.kind == AttackEventKind::PassedCountdown ||
                           (event.kind == AttackEventKind::Answered && ++answers < kAttackAnswers);
        event.dealtCode = deals ? dealt : "";
    }
    EXPECT_EQ(events, expected);
    for (std::size_t k = 0; k < messagesBefore.size(); ++k) {
        EXPECT_EQ(messagesBefore[k], 0u) << "event " << k;
    }
}

using enum AttackEventKind;
INSTANTIATE_TEST_SUITE_P(
    Courses, AttackCourseTest,
    ::testing::Values(
        CourseCase{"still in the countdown", 0, {29}, {}},
        CourseCase{
            "won with a new best",
            0,
            {30, 12, kSolve, 5, kSolve, 3, kSolve},
            {{PassedCountdown, 0}, {Answered, 12}, {Answered, 17}, {Answered, 20}, {Won, 20}}},
        CourseCase{
            "won slower than the best",
            15,
            {30, 12, kSolve, kSolve, 8, kSolve},
            {{PassedCountdown, 0}, {Answered, 12}, {Answered, 12}, {Answered, 20}, {Won, 20}}},
        CourseCase{"a check in the countdown counts for nothing",
                   0,
                   {10, kSolve, 20, 4, kSolve, kSolve},
                   {{PassedCountdown, 0}, {Answered, 4}, {Answered, 4}}},
        CourseCase{"timed out after one answer",
                   0,
                   {30, 50, kSolve, kTimeLimit - 50},
                   {{PassedCountdown, 0}, {Answered, 50}, {TimeUp, kTimeLimit}}}),
    [](const ::testing::TestParamInfo<CourseCase>& test) {
        std::string name = test.param.name;
        for (char& ch : name) {
            ch = ch == ' ' ? '_' : ch;
        }
        return name;
    });

TEST_F(AttackTest, ASecondAttackSlowerThanTheFirstShowsItsTimeWithoutALeadingZero) {
    LoadBestTime(game.attack, 0);
    StartTimeAttack(game, Now());
    Ticks(30 + 5);
    for (int k = 0; k < 3; ++k) {
        SolveBoard();
    }
    ASSERT_EQ(ViewOfAttack(game.attack).tCaption, ".5");

    StartTimeAttack(game, Now());
    EXPECT_EQ(game.attack.st, "");
    Ticks(30);
    EXPECT_FALSE(TilesLocked());
    Ticks(7);
    for (int k = 0; k < 3; ++k) {
        SolveBoard();
    }

    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].text, "今回の記録：.7秒");
    EXPECT_EQ(messages[1].label5Text, "0.7");
    EXPECT_EQ(game.attack.maxTime, 5);
    EXPECT_EQ(ViewOfAttack(game.attack).tCaption, ".5");
}

TEST(FormatTenths, PutsAPointBeforeTheLastCharacter) {
    // The input is text, not a number: the last character goes after the point and the rest before
    // it, with no zero added. "5" gives ".5", so a leading zero has to be in the input, as in "07"
    // for "0.7".
    const struct {
        const char* tenths;
        const char* expected;
    } cases[] = {
        {"123", "12.3"}, {"10000", "1000.0"}, {"5", ".5"},   {"0", ".0"},
        {"-15", "-1.5"}, {"-5", "-.5"},       {"00", "0.0"}, {"07", "0.7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tenths);
        EXPECT_EQ(FormatTenths(c.tenths), c.expected);
    }
}

TEST(LoadBestTime, TakesTimesAboveOneSecondAndTreatsTheRestAsNone) {
    // The bound is exclusive: 10, exactly one second, counts as none, and 11 is the lowest time
    // kept.
    const struct {
        std::int32_t stored;
        std::int32_t maxTime;
        const char* caption;
    } cases[] = {
        {0, kNoBestTime, "--"},
        {7, kNoBestTime, "--"},
        {10, kNoBestTime, "--"},
        {-5, kNoBestTime, "--"},
        {std::numeric_limits<std::int32_t>::min(), kNoBestTime, "--"},
        {11, 11, "1.1"},
        {123, 123, "12.3"},
        {9999, 9999, "999.9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        TimeAttack attack;
        attack.maxTime = 42;
        LoadBestTime(attack, c.stored);
        EXPECT_EQ(attack.maxTime, c.maxTime);
        EXPECT_EQ(ViewOfAttack(attack).tCaption, c.caption);
    }
}

TEST_F(AttackTest, TheNextButtonUnlocksTheTilesAfterATimeOutAndDeals) {
    StartTimeAttack(game, Now());
    Ticks(10030);
    ASSERT_TRUE(TilesLocked());
    PlaceTiles(game.board, kHalfFilled);
    const std::size_t drawsBefore = random.draws();

    SkipQuestion(game);

    EXPECT_FALSE(ViewOfAttack(game.attack).label5Visible);
    EXPECT_EQ(game.attack.st, "");
    EXPECT_EQ(random.draws() - drawsBefore, kDrawsPerPuzzle);
    EXPECT_TRUE(SlotsEmpty());
    EXPECT_FALSE(TilesLocked());
}

TEST_F(AttackTest, TheNextButtonDuringAnAttackOnlyDeals) {
    StartTimeAttack(game, Now());
    Ticks(40);
    PlaceTiles(game.board, kHalfFilled);

    SkipQuestion(game);

    EXPECT_TRUE(ViewOfAttack(game.attack).label5Visible);
    EXPECT_EQ(game.attack.st, "");
    EXPECT_TRUE(game.attack.timer1Enabled);
    EXPECT_TRUE(SlotsEmpty());
}

// Why the tiles are locked is one answer, which the tooltip and the screen reader both give.
TEST(TileLockTest, TheLockFollowsTheEndOfTheLastAttack) {
    const struct {
        const char* what;
        std::string st;
        bool startEnabled;
        TileLock expected;
    } cases[] = {
        {"before any attack", "", true, TileLock::Free},
        {"during an attack", "", false, TileLock::Free},
        {"after a won attack", "timeover", true, TileLock::UntilNextAttack},
        {"after a time-out", "timeover", false, TileLock::UntilRestart},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TimeAttack attack;
        attack.st = c.st;
        attack.startEnabled = c.startEnabled;
        EXPECT_EQ(TileLockOf(attack), c.expected);
        EXPECT_EQ(TilesLocked(attack), c.expected != TileLock::Free);
    }
}

}  // namespace
}  // namespace corvil
