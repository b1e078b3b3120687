// The history of time attacks as the main window keeps it: the game's one records database,
// opened on first use, and the attack under way until it ends.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "core/time_attack.h"
#include "records/attack_record.h"
#include "records/records_database.h"

namespace corvil {

class AttackRecorder {
  public:
    // Keeps the attacks of the game whose executable is `executable`; `recorded` runs after each
    // attempt to store one, whether it was stored or not.
    AttackRecorder(std::filesystem::path executable, std::function<void()> recorded);

    // The game's database, opened on first use; one that failed is opened again at the next
    // attack, in the same object, so that a reference to it stays good.
    records::RecordsDatabase& database();

    // A step of a running attack, as the core reports it. An attack is kept from the moment its
    // clock passes zero; the answers of the countdown count among its splits.
    void Take(const AttackEvent& event);
    // The game ends: an attack under way is kept as abandoned, with the clock as it stands.
    void Abandon(std::int32_t clockTenths);

  private:
    std::filesystem::path File() const;
    void Store(records::AttackOutcome outcome, std::int32_t totalTenths);

    std::filesystem::path executable_;
    std::function<void()> recorded_;
    std::optional<records::RecordsDatabase> database_;
    std::optional<records::AttackRecord> underWay_;
    std::vector<std::int32_t> splits_;
};

}  // namespace corvil
