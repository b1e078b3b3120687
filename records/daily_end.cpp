// The end of a daily attack as the player is told it: the message, and the line to share.
#include "records/daily_end.h"

#include <algorithm>
#include <vector>

#include "core/numeric_text.h"
#include "core/texts.h"
#include "records/daily_results.h"

namespace corvil::records {

DailyEnd DailyEndOf(std::span<const AttackRecord> history, const AttackRecord& ended) {
    // The attack as it ended stands for its stored copy; one the database could not take counts
    // all the same, after every attack it holds.
    std::vector<AttackRecord> attacks;
    std::int64_t newest = 0;
    for (const AttackRecord& attack : history) {
        newest = std::max(newest, attack.id);
        if (ended.id == 0 || attack.id != ended.id) {
            attacks.push_back(attack);
        }
    }
    AttackRecord counted = ended;
    if (counted.id == 0) {
        counted.id = newest + 1;
    }
    attacks.push_back(counted);
    const bool replay = IsReplay(DayResultsOf(attacks), counted);
    const int streak = replay ? 0 : CurrentStreak(attacks, counted.localDate);

    std::string message;
    if (ended.outcome != AttackOutcome::Won) {
        message = std::string(text::kTimeUp) + std::string(text::kListSeparator);
    }
    message += std::string(text::kDailyAttackName) + " " + ended.localDate;
    if (replay) {
        message += " " + std::string(kReplayWords);
    }
    if (ended.outcome == AttackOutcome::Won) {
        message += std::string(text::kListSeparator) + std::string(text::kThisTimePrefix) +
                   TenthsAsSeconds(ended.totalTenths) + std::string(text::kSecondsSuffix);
    }
    if (!replay) {
        message += std::string(text::kListSeparator) +
                   (streak > 0 ? std::to_string(streak) + std::string(kStreakSuffix)
                               : std::string(kNoStreak));
    }
    return {message, ResultLine(counted, replay, streak), replay};
}

}  // namespace corvil::records
