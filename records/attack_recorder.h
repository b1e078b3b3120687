// Which attacks the history keeps, as the game reports them: the game's one records database,
// opened on first use, the attack under way until it ends, and any ended attack that the database
// could not take yet.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/time_attack.h"
#include "records/attack_record.h"
#include "records/attack_store.h"
#include "records/records_database.h"

namespace corvil::records {

class AttackRecorder {
  public:
    // Keeps the attacks of the game whose executable is `executable`; `recorded` runs after each
    // attempt to store one, whether it was stored or not.
    AttackRecorder(std::filesystem::path executable, std::function<void()> recorded);
    // The store names the file through this object.
    AttackRecorder(const AttackRecorder&) = delete;
    AttackRecorder& operator=(const AttackRecorder&) = delete;

    // The game's database, opened on first use; one that failed is opened again at the next
    // attack, in the same object, so that a reference to it stays good. An attack that the
    // database could not take when it ended is stored first, at this use or the next attack's
    // end, and its problem() stands until it is.
    RecordsDatabase& database();

    // A step of a running attack, as the core reports it. An attack is kept from the moment its
    // clock passes zero; the answers of the countdown count among its splits.
    void Take(const AttackEvent& event);
    // The game ends: an attack under way is kept as abandoned, with the clock as it stands, and
    // every attack still waiting is tried once more.
    void Abandon(std::int32_t clockTenths);
    // The attack stored at the latest end, when it alone was stored then.
    const std::optional<records::AttackRecord>& storedAlone() const { return store_.storedAlone(); }
    // The attack that ended last, as it ended, with its id when it was stored alone then; the
    // day's result of a daily attack is told from it even when the database could not take it.
    const std::optional<records::AttackRecord>& lastEnded() const { return lastEnded_; }

  private:
    // Keeps the code of a puzzle the running attack dealt on its clock.
    void TakeDealt(const std::string& code);
    void Store(AttackOutcome outcome, std::int32_t totalTenths);

    std::filesystem::path executable_;
    std::function<void()> recorded_;
    AttackStore store_;
    std::optional<AttackRecord> underWay_;
    std::optional<AttackRecord> lastEnded_;
    std::vector<std::int32_t> splits_;
};

}  // namespace corvil::records
