// The time attack: three puzzles against a clock of tenths of a second, and the best time.
#include "core/time_attack.h"

#include "core/numeric_text.h"
#include "core/texts.h"

namespace corvil {

namespace {

constexpr float kCountdownStart = -30;
constexpr std::int32_t kNoBestTimeAtOrBelow = 10;

std::string AttackScoreText(std::int32_t count) {
    return NumberText(count) + std::string(text::kAttackCorrectSuffix);
}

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

void LoadBestTime(TimeAttack& attack, std::int32_t storedTenths) {
    if (storedTenths <= kNoBestTimeAtOrBelow) {
        attack.maxTime = kNoBestTime;
        attack.tCaption = text::kNoBestTimeCaption;
    } else {
        attack.maxTime = storedTenths;
        attack.tCaption = FormatTenths(NumberText(storedTenths));
    }
}

void Start(Game& game) {
    TimeAttack& attack = game.attack;
    attack.mTimeAEnabled = false;
    attack.ta = kCountdownStart;
    attack.timer1Enabled = true;
    attack.label5Colour = kCountdownColour;
    attack.label5Text = "3";
    attack.st.clear();
    attack.label5Visible = true;
    attack.mCount = 0;
    attack.label6Text = AttackScoreText(attack.mCount);
}

void Tick(Game& game) {
    TimeAttack& attack = game.attack;
    attack.ta += 1;
    if (attack.ta == 0) {
        NewQuestion(game.board, game.random);
        attack.label5Colour = kClockColour;
    }
    if (attack.ta < 0) {
        const std::int32_t remaining = RoundToInt32(-attack.ta);
        attack.label5Text = NumberText(1 + remaining / 10).substr(0, 1);
        return;
    }
    std::string clock = NumberText(attack.ta);
    if (attack.ta < 10) {
        clock.insert(0, "0");
    }
    attack.label5Text = FormatTenths(clock);
    if (attack.ta >= static_cast<float>(kTimeLimit)) {
        attack.st = text::kTimeOver;
        game.hooks.showMessage(std::string(text::kTimeUp));
        attack.timer1Enabled = false;
    }
}

void CountAttackAnswer(Game& game) {
    TimeAttack& attack = game.attack;
    attack.label6Text = AttackScoreText(attack.mCount);
    if (attack.mCount != kAttackAnswers) {
        return;
    }
    attack.timer1Enabled = false;
    attack.st = text::kTimeOver;
    if (static_cast<double>(attack.ta) < static_cast<double>(attack.maxTime)) {
        attack.maxTime = RoundToInt32(attack.ta);
        game.hooks.storeBestTime(NumberText(attack.maxTime));
        attack.tCaption = FormatTenths(NumberText(attack.maxTime));
        game.hooks.showMessage(std::string(text::kNewRecordPrefix) + attack.tCaption +
                               std::string(text::kSecondsSuffix));
    } else {
        game.hooks.showMessage(std::string(text::kThisTimePrefix) +
                               FormatTenths(NumberText(attack.ta)) +
                               std::string(text::kSecondsSuffix));
    }
    attack.mCount = 0;
    attack.label6Text = ScoreText(attack.mCount);
    attack.label5Visible = false;
    attack.mTimeAEnabled = true;
}

}  // namespace corvil
