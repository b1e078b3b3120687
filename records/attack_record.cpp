// One time attack as the game remembers it: when it began, how it ended and its clock.
#include "records/attack_record.h"

#include <ctime>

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
