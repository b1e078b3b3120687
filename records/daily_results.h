// The daily attacks' results: which attack is a day's result, the streaks and the line to share.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "records/attack_record.h"

namespace corvil::records {

// The words of the line to share and of the records window for the daily attacks.
inline constexpr std::string_view kResultLineGame = "Corvil";  // then KindWords(Daily)
inline constexpr std::string_view kReplayWords = "再挑戦";
inline constexpr std::string_view kStreakSuffix = "日連続";  // "5日連続"
inline constexpr std::string_view kSecondsSuffix = "秒";
inline constexpr std::string_view kUnanswered = "--";  // a puzzle of a lost attack

// The day's result of every date that has a daily attack: the id of the first daily attack stored
// for it (the least id, whatever the clock said when it was played). Attacks of `daily` that are
// not daily ones are left out.
using DayResults = std::map<std::string, std::int64_t, std::less<>>;
DayResults DayResultsOf(std::span<const AttackRecord> daily);

// The day's result of `date`, or nothing when no daily attack is stored for it.
std::optional<AttackRecord> DayResultOf(std::span<const AttackRecord> daily, std::string_view date);

// A daily attack that is not its date's result: its date's puzzles were known when it was played.
bool IsReplay(const DayResults& results, const AttackRecord& attack);

// Days in a row, each with a won day's result, that end on `today` ("YYYY-MM-DD"), or on the day
// before when `today` has no day's result yet; 0 when `today` is no date.
int CurrentStreak(std::span<const AttackRecord> daily, std::string_view today);
// The most days in a row, each with a won day's result, anywhere in the history.
int LongestStreak(std::span<const AttackRecord> daily);

// A daily attack's line to share: the game, the date, the time and each puzzle's own time, and
// nothing that gives a puzzle away. A won day's result ends with its streak
// ("Corvil 今日のﾀｲﾑｱﾀｯｸ 2027-01-03 41.2秒 (12.3 / 15.0 / 13.9) 5日連続"); a lost one says how it
// ended where the time stands, and the puzzles not answered as "--"; a replay says so after the
// date and has no streak, which only days' results make.
std::string ResultLine(const AttackRecord& attack, bool replay, int streak);

// The local calendar date of `moment`, "YYYY-MM-DD", as a daily attack is dated.
std::string LocalDate(std::chrono::system_clock::time_point moment);

}  // namespace corvil::records
