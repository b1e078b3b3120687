// The time attack played on the game: the start, each tick of the clock and each answer.
#include "core/attack_steps.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/game.h"
#include "core/numeric_text.h"
#include "core/texts.h"
#include "core/time_attack.h"

namespace corvil {

void StartTimeAttack(Game& game, MonotonicTime now) {
    TimeAttack& attack = game.attack;
    attack.startedAt = now;
    attack.startEnabled = false;
    attack.ta = kCountdownStart;
    attack.timer1Enabled = true;
    attack.st.clear();
    attack.clockShown = true;
    attack.mCount = 0;
    attack.scoreCountsAttack = true;
}

void TickTimeAttack(Game& game, MonotonicTime now) {
    TimeAttack& attack = game.attack;
    // Whole tenths since the start: a tick that comes late, after the process was stopped or the
    // machine slept, makes up for every tenth it missed; the clock never goes back.
    const auto tenths = std::max<MonotonicTime::rep>((now - attack.startedAt) / kTenth, 0);
    constexpr auto kLastTenth = static_cast<MonotonicTime::rep>(kTimeLimit - kCountdownStart);
    const float before = attack.ta;
    attack.ta =
        std::max(before, kCountdownStart + static_cast<float>(std::min(tenths, kLastTenth)));
    if (before < 0 && attack.ta >= 0) {
        NewQuestion(game.board, game.random);
        game.hooks.reportAttack({AttackEventKind::PassedCountdown, 0});
    }
    if (attack.ta >= static_cast<float>(kTimeLimit)) {
        attack.st = text::kTimeOver;
        game.hooks.reportAttack(
            {AttackEventKind::TimeUp, RoundToInt32(static_cast<double>(attack.ta))});
        game.hooks.showMessage(std::string(text::kTimeUp));
        attack.timer1Enabled = false;
    }
}

void CountAttackAnswer(Game& game) {
    TimeAttack& attack = game.attack;
    const std::int32_t clock = RoundToInt32(static_cast<double>(attack.ta));
    game.hooks.reportAttack({AttackEventKind::Answered, clock});
    if (attack.mCount != kAttackAnswers) {
        return;
    }
    attack.timer1Enabled = false;
    attack.st = text::kTimeOver;
    // Another copy of the game may have stored a better time since this one read it: the time is
    // a record only against the best of both, and the file keeps the better of it and this one.
    const std::int32_t best = std::min(attack.maxTime, game.hooks.keepBestTime(clock));
    if (static_cast<double>(attack.ta) < static_cast<double>(best)) {
        attack.maxTime = RoundToInt32(static_cast<double>(attack.ta));
        attack.bestTimeKnown = true;
        const std::string tenths = NumberText(attack.maxTime);
        game.hooks.reportAttack({AttackEventKind::Won, clock});
        game.hooks.showMessage(std::string(text::kNewRecordPrefix) + FormatTenths(tenths) +
                               std::string(text::kSecondsSuffix));
    } else {
        if (best < attack.maxTime) {
            attack.maxTime = best;
            attack.bestTimeKnown = true;
        }
        game.hooks.reportAttack({AttackEventKind::Won, clock});
        game.hooks.showMessage(std::string(text::kThisTimePrefix) +
                               FormatTenths(NumberText(attack.ta)) +
                               std::string(text::kSecondsSuffix));
    }
    attack.mCount = 0;
    attack.scoreCountsAttack = false;
    attack.clockShown = false;
    attack.startEnabled = true;
}

}  // namespace corvil
