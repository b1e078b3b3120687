// Which attacks the history keeps, as the game reports them: the game's one records database,
// opened on first use, the attack under way until it ends, and any ended attack that the database
// could not take yet.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/time_attack.h"
#include "records/attack_record.h"
#include "records/attack_store.h"
#include "records/records_database.h"

namespace corvil::records {

class AttackRecorder {
  public:
    // Keeps the attacks of the game whose executable is `executable`; `recorded` runs after each
    // attempt to store one, whether it was stored or not, on the recorder's own thread.
    AttackRecorder(std::filesystem::path executable, std::function<void()> recorded);
    // The store names the file through this object.
    AttackRecorder(const AttackRecorder&) = delete;
    AttackRecorder& operator=(const AttackRecorder&) = delete;
    // Waits for the attacks that ended to be tried.
    ~AttackRecorder();

    // The game's database, opened on first use; one that failed is opened again at the next
    // attack, in the same object, so that a reference to it stays good. Every attack that ended
    // is tried first, and one that the database could not take when it ended is stored at this
    // use or the next attack's end; its problem() stands until it is.
    RecordsDatabase& database();

    // A step of a running attack, as the core reports it. An attack is kept from the moment its
    // clock passes zero; the answers of the countdown count among its splits. An attack's end
    // hands the attack to the recorder's thread and returns at once: storing it syncs the disk,
    // which may take longer than a frame.
    void Take(const AttackEvent& event);
    // The game ends: an attack under way is kept as abandoned, with the clock as it stands, and
    // every attack still waiting is tried once more, before this returns.
    void Abandon(std::int32_t clockTenths);
    // The attack stored at the latest end, when it alone was stored then.
    std::optional<records::AttackRecord> storedAlone() const;
    // The attack that ended last, as it ended, with its id when it was stored alone then, once
    // every attack that ended has been tried; the day's result of a daily attack is told from it
    // even when the database could not take it.
    std::optional<records::AttackRecord> lastEnded();

  private:
    // Keeps the code of a puzzle the running attack dealt on its clock.
    void TakeDealt(const std::string& code);
    void Store(AttackOutcome outcome, std::int32_t totalTenths);
    // The recorder's thread: stores the ended attacks in turn.
    void StoreInTurn();
    // Until every attack that ended has been tried; `lock` holds `mutex_`.
    void AwaitTried(std::unique_lock<std::mutex>& lock);

    std::filesystem::path executable_;
    std::function<void()> recorded_;
    std::optional<AttackRecord> underWay_;
    std::vector<std::int32_t> splits_;

    // Guards what follows; the store is used under it alone.
    mutable std::mutex mutex_;
    std::optional<AttackRecord> lastEnded_;
    std::condition_variable changed_;
    AttackStore store_;
    std::deque<AttackRecord> ended_;  // handed over, not tried yet
    bool storing_ = false;
    bool stopping_ = false;
    std::thread storer_;  // started at the first attack's end
};

}  // namespace corvil::records
