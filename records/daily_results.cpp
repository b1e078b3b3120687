// The daily attacks' results: which attack is a day's result, the streaks and the line to share.
#include "records/daily_results.h"

#include <algorithm>
#include <ctime>
#include <vector>

#include "core/numeric_text.h"

namespace corvil::records {

namespace {

using std::chrono::sys_days;

// `text` as a calendar day when it is exactly "YYYY-MM-DD" and a real date.
std::optional<sys_days> DayOf(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return std::nullopt;
    }
    int fields[3] = {0, 0, 0};
    const std::size_t starts[3] = {0, 5, 8};
    const std::size_t lengths[3] = {4, 2, 2};
    for (int field = 0; field < 3; ++field) {
        for (std::size_t k = 0; k < lengths[field]; ++k) {
            const char c = text[starts[field] + k];
            if (c < '0' || c > '9') {
                return std::nullopt;
            }
            fields[field] = fields[field] * 10 + (c - '0');
        }
    }
    const std::chrono::year_month_day date{std::chrono::year{fields[0]},
                                           std::chrono::month{static_cast<unsigned>(fields[1])},
                                           std::chrono::day{static_cast<unsigned>(fields[2])}};
    if (!date.ok()) {
        return std::nullopt;
    }
    return sys_days{date};
}

// The first daily attack stored for each date: its day's result.
std::map<std::string_view, const AttackRecord*> FirstOfEachDate(
    std::span<const AttackRecord> daily) {
    std::map<std::string_view, const AttackRecord*> first;
    for (const AttackRecord& attack : daily) {
        if (attack.kind != AttackKind::Daily) {
            continue;
        }
        const auto [at, added] = first.try_emplace(attack.localDate, &attack);
        if (!added && attack.id < at->second->id) {
            at->second = &attack;
        }
    }
    return first;
}

// The days whose day's result was won, and every day with a day's result, each sorted.
struct ResultDays {
    std::vector<sys_days> won;
    std::vector<sys_days> all;
};

ResultDays ResultDaysOf(std::span<const AttackRecord> daily) {
    ResultDays days;
    for (const auto& [date, attack] : FirstOfEachDate(daily)) {
        const std::optional<sys_days> day = DayOf(date);
        if (!day) {
            continue;
        }
        days.all.push_back(*day);
        if (attack->outcome == AttackOutcome::Won) {
            days.won.push_back(*day);
        }
    }
    std::sort(days.all.begin(), days.all.end());
    std::sort(days.won.begin(), days.won.end());
    return days;
}

bool Holds(const std::vector<sys_days>& days, sys_days day) {
    return std::binary_search(days.begin(), days.end(), day);
}

}  // namespace

DayResults DayResultsOf(std::span<const AttackRecord> daily) {
    DayResults results;
    for (const auto& [date, attack] : FirstOfEachDate(daily)) {
        results.emplace(std::string(date), attack->id);
    }
    return results;
}

std::optional<AttackRecord> DayResultOf(std::span<const AttackRecord> daily,
                                        std::string_view date) {
    const auto first = FirstOfEachDate(daily);
    const auto at = first.find(date);
    if (at == first.end()) {
        return std::nullopt;
    }
    return *at->second;
}

bool IsReplay(const DayResults& results, const AttackRecord& attack) {
    if (attack.kind != AttackKind::Daily) {
        return false;
    }
    const auto at = results.find(attack.localDate);
    return at != results.end() && at->second != attack.id;
}

int CurrentStreak(std::span<const AttackRecord> daily, std::string_view today) {
    const std::optional<sys_days> day = DayOf(today);
    if (!day) {
        return 0;
    }
    const ResultDays days = ResultDaysOf(daily);
    // Today not played yet breaks nothing: the streak then ends yesterday.
    sys_days last = Holds(days.all, *day) ? *day : *day - std::chrono::days{1};
    int streak = 0;
    while (Holds(days.won, last)) {
        ++streak;
        last -= std::chrono::days{1};
    }
    return streak;
}

int LongestStreak(std::span<const AttackRecord> daily) {
    const ResultDays days = ResultDaysOf(daily);
    int longest = 0;
    int run = 0;
    for (std::size_t k = 0; k < days.won.size(); ++k) {
        run = k > 0 && days.won[k] - days.won[k - 1] == std::chrono::days{1} ? run + 1 : 1;
        longest = std::max(longest, run);
    }
    return longest;
}

std::string ResultLine(const AttackRecord& attack, bool replay, int streak) {
    std::string line = std::string(kResultLineGame) + " " +
                       std::string(KindWords(AttackKind::Daily)) + " " + attack.localDate;
    if (replay) {
        line += " ";
        line += kReplayWords;
    }
    line += " ";
    if (attack.outcome == AttackOutcome::Won) {
        line += TenthsAsSeconds(attack.totalTenths);
        line += kSecondsSuffix;
    } else {
        line += OutcomeWords(attack.outcome);
    }
    line += " (";
    for (int puzzle = 0; puzzle < kMostSplits; ++puzzle) {
        if (puzzle > 0) {
            line += " / ";
        }
        if (static_cast<std::size_t>(puzzle) < attack.splitTenths.size()) {
            line +=
                TenthsAsSeconds(PuzzleTenths(attack.splitTenths, static_cast<std::size_t>(puzzle)));
        } else {
            line += kUnanswered;
        }
    }
    line += ")";
    if (!replay && attack.outcome == AttackOutcome::Won && streak > 0) {
        line += " " + std::to_string(streak);
        line += kStreakSuffix;
    }
    return line;
}

std::string LocalDate(std::chrono::system_clock::time_point moment) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) {
        return {};
    }
    char text[16];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return std::string(text, length);
}

}  // namespace corvil::records
