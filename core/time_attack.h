// The time attack: three puzzles against a clock of tenths of a second, and the best time.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/puzzle.h"

namespace corvil {

inline constexpr std::int32_t kNoBestTime = 10000;  // in tenths: no best time is stored
inline constexpr std::int32_t kTimeLimit = 10000;   // in tenths: the clock stops at 1000.0 s
inline constexpr float kCountdownStart = -30;       // in tenths: three seconds before the clock
inline constexpr int kAttackAnswers = 3;

// A reading of a monotonic clock, which no change of the system's time moves, from any fixed
// moment: the window reads it and hands it in.
using MonotonicTime = std::chrono::milliseconds;
inline constexpr MonotonicTime kTenth{100};

// An ordinary attack deals random puzzles, a daily one the day's three, the same for everyone.
enum class AttackKind { Ordinary, Daily };

// The time attack's state. What the window shows of it is worked out from these fields.
struct TimeAttack {
    float ta = 0;  // the clock in tenths of a second: -30 at the start, 0 when it starts running
    std::int32_t mCount = 0;  // correct answers
    std::string st;           // "" or "timeover"; the tiles are locked while it is "timeover"
    std::int32_t maxTime = kNoBestTime;      // the best time in tenths
    bool bestTimeKnown = false;              // shown as "--" until one is loaded or set
    bool timer1Enabled = false;              // the one sign that an attack is running
    bool clockShown = true;                  // the clock label; hidden once an attack is won
    bool scoreCountsAttack = false;          // the score counts out of three, as during an attack
    bool startEnabled = true;                // whether "ﾀｲﾑｱﾀｯｸ開始" can be chosen
    MonotonicTime startedAt{};               // when the countdown began
    AttackKind kind = AttackKind::Ordinary;  // of the latest attack
    // The local calendar date at the latest attack's start, "YYYY-MM-DD": a daily attack that
    // runs past midnight stays the day it began.
    std::string date;
    std::vector<Puzzle> toDeal;  // a daily attack's puzzles not dealt yet, in order
};

// What a running attack tells the window, for the history of attacks: the clock passing zero,
// each correct answer and the end. The clock is in tenths when it happened.
enum class AttackEventKind { PassedCountdown, Answered, Won, TimeUp };
struct AttackEvent {
    AttackEventKind kind;
    std::int32_t clockTenths;
    AttackKind attack = AttackKind::Ordinary;
    // The local calendar date at the attack's start, "YYYY-MM-DD", on every event of the attack:
    // a daily attack that runs past midnight stays the day it began.
    std::string date{};
    // The code of the puzzle the attack deals with this event (as the clock passes zero, and
    // after each answer but the last); "" when it deals none.
    std::string dealtCode{};
    friend bool operator==(const AttackEvent&, const AttackEvent&) = default;
};

// Puts a point before the last character of the text of a count of tenths: "123" gives
// "12.3", "5" gives ".5" and "-15" gives "-1.5".
std::string FormatTenths(std::string_view tenths);

// The best time in tenths, or nothing before one is loaded or set.
std::optional<std::int32_t> BestTime(const TimeAttack& attack);

// Takes the best time read at start-up, in tenths; 10 or less means there is none.
void LoadBestTime(TimeAttack& attack, std::int32_t storedTenths);

// The best time that the settings file's text `stored` gives, in tenths: kNoBestTime when it
// gives none (10 or less).
std::int32_t StoredBestTime(std::string_view stored);

// The text to store when an attack is won in `tenths` against the best time the file holds now:
// the new time when it beats that one, and nothing when it does not (a tie keeps the old).
std::optional<std::string> BestTimeToStore(std::string_view stored, std::int32_t tenths);

// The three seconds of a running attack before its clock starts.
bool CountingDown(const TimeAttack& attack);

// Why the tiles stay where they are, if they do: during an attack's countdown until its clock
// starts (no board answered before the clock counts toward the attack), after a won attack until
// the next one starts, after a timed-out one until the game starts again. The tooltip and the
// screen reader both say it from this one answer.
enum class TileLock { Free, UntilClockStarts, UntilNextAttack, UntilRestart };
TileLock TileLockOf(const TimeAttack& attack);

}  // namespace corvil
