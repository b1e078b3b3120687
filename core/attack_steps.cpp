// The time attack played on the game: the start, each tick of the clock and each answer.
#include "core/attack_steps.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "core/game.h"
#include "core/numeric_text.h"
#include "core/puzzle_code.h"
#include "core/texts.h"
#include "core/time_attack.h"

namespace corvil {

namespace {

AttackEvent EventOf(const TimeAttack& attack, AttackEventKind kind, std::int32_t clockTenths,
                    std::string dealtCode = {}) {
    return {kind, clockTenths, attack.kind, attack.date, std::move(dealtCode)};
}

// The attack's next puzzle: the day's next one, or a random one.
Puzzle NextAttackPuzzle(Game& game) {
    std::vector<Puzzle>& toDeal = game.attack.toDeal;
    if (toDeal.empty()) {
        return DrawPuzzle(game.random);
    }
    const Puzzle next = toDeal.front();
    toDeal.erase(toDeal.begin());
    return next;
}

// A won ordinary attack: the time against the best one, which it replaces when it beats it.
void CompareWithBestTime(Game& game, std::int32_t clock) {
    TimeAttack& attack = game.attack;
    // Another copy of the game may have stored a better time since this one read it: the time is
    // a record only against the best of both, and the file keeps the better of it and this one.
    const std::int32_t best = std::min(attack.maxTime, game.hooks.keepBestTime(clock));
    if (static_cast<double>(attack.ta) < static_cast<double>(best)) {
        attack.maxTime = RoundToInt32(static_cast<double>(attack.ta));
        attack.bestTimeKnown = true;
        const std::string tenths = NumberText(attack.maxTime);
        game.hooks.reportAttack(EventOf(attack, AttackEventKind::Won, clock));
        game.hooks.showMessage(std::string(text::kNewRecordPrefix) + FormatTenths(tenths) +
                               std::string(text::kSecondsSuffix));
        return;
    }
    if (best < attack.maxTime) {
        attack.maxTime = best;
        attack.bestTimeKnown = true;
    }
    game.hooks.reportAttack(EventOf(attack, AttackEventKind::Won, clock));
    game.hooks.showMessage(std::string(text::kThisTimePrefix) +
                           FormatTenths(NumberText(attack.ta)) + std::string(text::kSecondsSuffix));
}

}  // namespace

void StartTimeAttack(Game& game, MonotonicTime now, std::string date, AttackKind kind,
                     std::span<const Puzzle> daily) {
    TimeAttack& attack = game.attack;
    attack.startedAt = now;
    attack.startEnabled = false;
    attack.ta = kCountdownStart;
    attack.timer1Enabled = true;
    attack.st.clear();
    attack.clockShown = true;
    attack.mCount = 0;
    attack.scoreCountsAttack = true;
    attack.kind = kind;
    attack.date = std::move(date);
    attack.toDeal.assign(daily.begin(), daily.end());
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
        const Puzzle first = NextAttackPuzzle(game);
        LayPuzzle(game.board, first);
        game.hooks.reportAttack(
            EventOf(attack, AttackEventKind::PassedCountdown, 0, PuzzleCode(first)));
    }
    if (attack.ta >= static_cast<float>(kTimeLimit)) {
        attack.st = text::kTimeOver;
        // The day's puzzles not reached stay unseen: nothing after the attack deals them.
        attack.toDeal.clear();
        const AttackEvent end =
            EventOf(attack, AttackEventKind::TimeUp, RoundToInt32(static_cast<double>(attack.ta)));
        game.hooks.reportAttack(end);
        if (attack.kind == AttackKind::Daily) {
            game.hooks.showDailyEnd(end);
        } else {
            game.hooks.showMessage(std::string(text::kTimeUp));
        }
        attack.timer1Enabled = false;
    }
}

std::optional<Puzzle> CountAttackAnswer(Game& game) {
    TimeAttack& attack = game.attack;
    const std::int32_t clock = RoundToInt32(static_cast<double>(attack.ta));
    if (attack.mCount != kAttackAnswers) {
        const Puzzle next = NextAttackPuzzle(game);
        game.hooks.reportAttack(
            EventOf(attack, AttackEventKind::Answered, clock, PuzzleCode(next)));
        return next;
    }
    game.hooks.reportAttack(EventOf(attack, AttackEventKind::Answered, clock));
    attack.timer1Enabled = false;
    attack.st = text::kTimeOver;
    if (attack.kind == AttackKind::Daily) {
        // A daily attack's time is the day's, not a best time: "MAX" stays as it is.
        const AttackEvent end = EventOf(attack, AttackEventKind::Won, clock);
        game.hooks.reportAttack(end);
        game.hooks.showDailyEnd(end);
    } else {
        CompareWithBestTime(game, clock);
    }
    attack.mCount = 0;
    attack.scoreCountsAttack = false;
    attack.clockShown = false;
    attack.startEnabled = true;
    return std::nullopt;
}

}  // namespace corvil
