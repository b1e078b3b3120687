// Which attacks the history keeps, as the game reports them: the game's one records database,
// opened on first use, the attack under way until it ends, and any ended attack that the database
// could not take yet.
#include "records/attack_recorder.h"

#include <chrono>
#include <utility>

#include "settings/settings_file.h"

namespace corvil::records {

AttackRecorder::AttackRecorder(std::filesystem::path executable, std::function<void()> recorded)
    : executable_(std::move(executable)),
      recorded_(std::move(recorded)),
      // Beside the settings file the game writes, by the settings library's own rule.
      store_([this] { return GameRecordsFile(SettingsFileFor(executable_), executable_); }) {}

RecordsDatabase& AttackRecorder::database() {
    return store_.database();
}

void AttackRecorder::Take(const AttackEvent& event) {
    switch (event.kind) {
        case AttackEventKind::PassedCountdown:
            underWay_.emplace();
            underWay_->startedUtc = UtcTimestamp(std::chrono::system_clock::now());
            underWay_->kind = event.attack;
            underWay_->localDate = event.date;
            TakeDealt(event.dealtCode);
            break;
        case AttackEventKind::Answered:
            if (splits_.size() < static_cast<std::size_t>(kMostSplits)) {
                splits_.push_back(event.clockTenths);
            }
            TakeDealt(event.dealtCode);
            break;
        case AttackEventKind::Won:
            Store(AttackOutcome::Won, event.clockTenths);
            break;
        case AttackEventKind::TimeUp:
            Store(AttackOutcome::TimeUp, event.clockTenths);
            break;
    }
}

void AttackRecorder::TakeDealt(const std::string& code) {
    // A puzzle dealt in the countdown is none of the attack's: it is replaced when the clock
    // starts.
    if (underWay_ && !code.empty() &&
        underWay_->puzzleCodes.size() < static_cast<std::size_t>(kAttackAnswers)) {
        underWay_->puzzleCodes.push_back(code);
    }
}

void AttackRecorder::Abandon(std::int32_t clockTenths) {
    Store(AttackOutcome::Abandoned, clockTenths);
}

void AttackRecorder::Store(AttackOutcome outcome, std::int32_t totalTenths) {
    std::vector<std::int32_t> splits = std::exchange(splits_, {});
    // An attack won or abandoned before its clock ran is no attack of the history; an earlier
    // one may still wait for the database.
    if (!underWay_) {
        store_.StoreWaiting();
        return;
    }
    AttackRecord record = *std::exchange(underWay_, std::nullopt);
    record.outcome = outcome;
    record.totalTenths = totalTenths;
    record.splitTenths = std::move(splits);
    lastEnded_ = record;
    store_.Store(std::move(record));
    if (store_.storedAlone()) {
        lastEnded_ = store_.storedAlone();
    }
    recorded_();
}

}  // namespace corvil::records
