// Which attacks the history keeps, as the game reports them: the game's one records database,
// opened on first use, the attack under way until it ends, and any ended attack that the database
// could not take yet.
#include "records/attack_recorder.h"

#include <chrono>
#include <utility>

#include "settings/settings_paths.h"

namespace corvil::records {

AttackRecorder::AttackRecorder(std::filesystem::path executable, std::function<void()> recorded)
    : executable_(std::move(executable)),
      recorded_(std::move(recorded)),
      // Beside the settings file the game writes, by the settings library's own rule.
      store_([this] { return GameRecordsFile(SettingsFileFor(executable_), executable_); }) {}

AttackRecorder::~AttackRecorder() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (storer_.joinable()) {
        storer_.join();
    }
}

RecordsDatabase& AttackRecorder::database() {
    std::unique_lock lock(mutex_);
    AwaitTried(lock);
    return store_.database();
}

std::optional<AttackRecord> AttackRecorder::storedAlone() const {
    const std::lock_guard lock(mutex_);
    return store_.storedAlone();
}

std::optional<AttackRecord> AttackRecorder::lastEnded() {
    std::unique_lock lock(mutex_);
    AwaitTried(lock);
    return lastEnded_;
}

void AttackRecorder::AwaitTried(std::unique_lock<std::mutex>& lock) {
    changed_.wait(lock, [this] { return ended_.empty() && !storing_; });
}

void AttackRecorder::StoreInTurn() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !ended_.empty(); });
        if (ended_.empty()) {
            return;
        }
        AttackRecord record = std::move(ended_.front());
        ended_.pop_front();
        storing_ = true;
        store_.Store(std::move(record));
        // The attack stored alone, and the last one handed over, has its id from now on.
        if (ended_.empty() && store_.storedAlone()) {
            lastEnded_ = store_.storedAlone();
        }
        lock.unlock();
        recorded_();
        lock.lock();
        storing_ = false;
        changed_.notify_all();
    }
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
    std::unique_lock lock(mutex_);
    AwaitTried(lock);
}

void AttackRecorder::Store(AttackOutcome outcome, std::int32_t totalTenths) {
    std::vector<std::int32_t> splits = std::exchange(splits_, {});
    std::unique_lock lock(mutex_);
    // An attack won or abandoned before its clock ran is no attack of the history; an earlier
    // one may still wait for the database.
    if (!underWay_) {
        AwaitTried(lock);
        store_.StoreWaiting();
        return;
    }
    AttackRecord record = *std::exchange(underWay_, std::nullopt);
    record.outcome = outcome;
    record.totalTenths = totalTenths;
    record.splitTenths = std::move(splits);
    lastEnded_ = record;
    ended_.push_back(std::move(record));
    if (!storer_.joinable()) {
        storer_ = std::thread([this] { StoreInTurn(); });
    }
    lock.unlock();
    changed_.notify_all();
}

}  // namespace corvil::records
