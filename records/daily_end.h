// The end of a daily attack as the player is told it: the message, and the line to share.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "records/attack_record.h"

namespace corvil::records {

inline constexpr std::string_view kNoStreak = "連続記録なし";  // a lost day's result

struct DailyEnd {
    std::string message;  // the end's message, in one line, as a screen reader reads a box's
    std::string line;     // the result line a player may copy
    bool replay = false;  // not the day's result: its puzzles were known
};

// The end of `ended`, a daily attack that has just ended, against the history stored now
// (`history`, in any order, with `ended` among it or not, as the database could take it). The
// message says the time (or the time-out) and, for the day's result, the streak; a replay says
// that it is one.
DailyEnd DailyEndOf(std::span<const AttackRecord> history, const AttackRecord& ended);

}  // namespace corvil::records
