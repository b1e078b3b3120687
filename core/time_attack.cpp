// The time attack: three puzzles against a clock of tenths of a second, and the best time.
#include "core/time_attack.h"

#include "core/numeric_text.h"
#include "core/texts.h"

namespace corvil {

namespace {

// The bound itself counts as no best time: a stored 10 is rejected, while 11 is kept and shown as
// 1.1.
constexpr std::int32_t kNoBestTimeAtOrBelow = 10;

}  // namespace

std::string FormatTenths(std::string_view tenths) {
    if (tenths.empty()) {
        return {};
    }
    // A single digit leaves nothing before the point, so "7" becomes ".7"; ClockText puts a zero
    // in front beforehand to get "0.7".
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
    // With no best time the limit stands in, so a win at any clock below 10000 passes the
    // comparison in CountAttackAnswer and becomes the record.
    attack.maxTime = attack.bestTimeKnown ? storedTenths : kNoBestTime;
}

std::int32_t StoredBestTime(std::string_view stored) {
    const std::int32_t tenths = RoundToInt32(LeadingNumber(stored));
    return tenths > kNoBestTimeAtOrBelow ? tenths : kNoBestTime;
}

std::optional<std::string> BestTimeToStore(std::string_view stored, std::int32_t tenths) {
    if (tenths < StoredBestTime(stored)) {
        return NumberText(tenths);
    }
    return std::nullopt;
}

bool CountingDown(const TimeAttack& attack) {
    return attack.timer1Enabled && attack.ta < 0;
}

TileLock TileLockOf(const TimeAttack& attack) {
    if (CountingDown(attack)) {
        return TileLock::UntilClockStarts;
    }
    if (attack.st != text::kTimeOver) {
        return TileLock::Free;
    }
    return attack.startEnabled ? TileLock::UntilNextAttack : TileLock::UntilRestart;
}

}  // namespace corvil
