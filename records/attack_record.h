// One time attack as the game remembers it: when it began, how it ended and its clock.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/time_attack.h"

namespace corvil::records {

enum class AttackOutcome { Won, TimeUp, Abandoned };

struct AttackRecord {
    std::int64_t id = 0;     // the database's row id; 0 before it is stored
    std::string startedUtc;  // ISO 8601 UTC, "2026-12-20T13:45:07Z"
    AttackOutcome outcome = AttackOutcome::Abandoned;
    std::int32_t totalTenths = 0;           // clock in tenths when it ended
    std::vector<std::int32_t> splitTenths;  // clock at each correct answer, 0 to 3 of them
    AttackKind kind = AttackKind::Ordinary;
    // The local calendar date at the start, "YYYY-MM-DD"; "" for the attacks stored before the
    // history kept it, all of them ordinary.
    std::string localDate{};
    // The codes of the puzzles dealt on the clock, in order; none for the older attacks.
    std::vector<std::string> puzzleCodes{};

    friend bool operator==(const AttackRecord&, const AttackRecord&) = default;
};

inline constexpr int kMostSplits = 3;

// The time of one puzzle alone, `puzzle` counted from 0: the clock at its answer less the clock
// at the answer before it (the clock starts at 0). The splits keep the running clock, which a
// player reads less easily than each puzzle's own time.
std::int32_t PuzzleTenths(std::span<const std::int32_t> splitTenths, std::size_t puzzle);

// How an attack ended, in the game's words: "クリア", "時間切れ", "中断".
std::string_view OutcomeWords(AttackOutcome outcome);
// Which attack it was, in the game's words: "通常" or the daily attack's name, "今日のﾀｲﾑｱﾀｯｸ".
std::string_view KindWords(AttackKind kind);

// `moment` to the second, in UTC, as ISO 8601 writes it: "2026-12-20T13:45:07Z".
std::string UtcTimestamp(std::chrono::system_clock::time_point moment);

}  // namespace corvil::records
