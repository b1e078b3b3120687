// The time attack: three puzzles against a clock of tenths of a second, and the best time.
#include "core/time_attack.h"

#include "core/texts.h"

namespace corvil {

namespace {

constexpr std::int32_t kNoBestTimeAtOrBelow = 10;

}  // namespace

std::string FormatTenths(std::string_view tenths) {
    if (tenths.empty()) {
        return {};
    }
    std::string formatted(tenths.substr(0, tenths.size() - 1));
    formatted += '.';
    formatted += tenths.back();
    return formatted;
}

std::optional<std::int32_t> BestTime(const TimeAttack& attack) {
    return attack.bestTimeKnown ? std::optional(attack.maxTime) : std::nullopt;
}

void LoadBestTime(TimeAttack& attack, std::int32_t storedTenths) {
    attack.bestTimeKnown = storedTenths > kNoBestTimeAtOrBelow;
    attack.maxTime = attack.bestTimeKnown ? storedTenths : kNoBestTime;
}

TileLock TileLockOf(const TimeAttack& attack) {
    if (attack.st != text::kTimeOver) {
        return TileLock::Free;
    }
    return attack.startEnabled ? TileLock::UntilNextAttack : TileLock::UntilRestart;
}

}  // namespace corvil
