// The time attack played on the game: the start, each tick of the clock and each answer.
#include "core/attack_steps.h"

#include <cstdint>
#include <string>

#include "core/game.h"
#include "core/numeric_text.h"
#include "core/texts.h"
#include "core/time_attack.h"

namespace corvil {

void StartTimeAttack(Game& game) {
    TimeAttack& attack = game.attack;
    attack.startEnabled = false;
    attack.ta = kCountdownStart;
    attack.timer1Enabled = true;
    attack.st.clear();
    attack.clockShown = true;
    attack.mCount = 0;
    attack.scoreCountsAttack = true;
}

void TickTimeAttack(Game& game) {
    TimeAttack& attack = game.attack;
    attack.ta += 1;
    if (attack.ta == 0) {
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
    if (static_cast<double>(attack.ta) < static_cast<double>(attack.maxTime)) {
        attack.maxTime = RoundToInt32(static_cast<double>(attack.ta));
        attack.bestTimeKnown = true;
        const std::string tenths = NumberText(attack.maxTime);
        game.hooks.storeBestTime(tenths);
        game.hooks.reportAttack({AttackEventKind::Won, clock});
        game.hooks.showMessage(std::string(text::kNewRecordPrefix) + FormatTenths(tenths) +
                               std::string(text::kSecondsSuffix));
    } else {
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
