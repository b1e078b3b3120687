// One time attack as the game remembers it: when it began, how it ended and its clock.
#include "records/attack_record.h"

#include <algorithm>
#include <ctime>
#include <limits>

#include "core/texts.h"

namespace corvil::records {

std::string_view OutcomeWords(AttackOutcome outcome) {
    switch (outcome) {
        case AttackOutcome::Won:
            return "クリア";
        case AttackOutcome::TimeUp:
            return "時間切れ";
        case AttackOutcome::Abandoned:
            break;
    }
    return "中断";
}

std::string_view KindWords(AttackKind kind) {
    switch (kind) {
        case AttackKind::Daily:
            return text::kDailyAttackName;
        case AttackKind::Ordinary:
            break;
    }
    return "通常";
}

std::int32_t PuzzleTenths(std::span<const std::int32_t> splitTenths, std::size_t puzzle) {
    // A damaged history may hold any two clocks: the difference is kept within the type.
    const std::int64_t time = std::int64_t{splitTenths[puzzle]} -
                              (puzzle == 0 ? 0 : std::int64_t{splitTenths[puzzle - 1]});
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        time, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::string UtcTimestamp(std::chrono::system_clock::time_point moment) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
    std::tm utc{};
    if (gmtime_r(&seconds, &utc) == nullptr) {
        return {};
    }
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return std::string(text, length);
}

}  // namespace corvil::records
