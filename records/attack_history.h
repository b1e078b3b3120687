// The history of time attacks as the records window holds it: a few bytes an attack, so that a
// player's millions fit, kept in the order the attacks were stored.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "records/attack_record.h"
#include "records/attack_statistics.h"

namespace corvil::records {

struct CompactAttack {
    std::int64_t id = 0;
    // Seconds since 1970 in UTC; for a start that the file holds in another form, the least
    // value, and the text is kept apart.
    std::int64_t startedSeconds = 0;
    std::int32_t totalTenths = 0;
    std::array<std::int32_t, kMostSplits> splitTenths{};
    std::uint8_t splitCount = 0;
    // A daily attack stored after the first of its date: its day's result.
    bool replay = false;
    AttackOutcome outcome = AttackOutcome::Abandoned;
    AttackKind kind = AttackKind::Ordinary;
    // Where its local date and its puzzles' codes begin in the history's texts.
    std::size_t textsAt = 0;
};

class AttackHistory {
  public:
    void clear();
    void reserve(std::size_t count);
    // Keeps `attack`, stored after every attack held; splits beyond the third are not kept.
    void Append(const AttackRecord& attack);

    std::size_t size() const { return attacks_.size(); }
    bool empty() const { return attacks_.empty(); }
    // Oldest first.
    const CompactAttack& operator[](std::size_t index) const { return attacks_[index]; }
    const CompactAttack& back() const { return attacks_.back(); }
    // The attack as the database gave it.
    AttackRecord Record(std::size_t index) const;
    // The start as the database holds it, "2026-12-20T13:45:07Z".
    std::string StartedUtc(std::size_t index) const;
    // The local date at the start, "2027-01-03"; "" for the attacks stored before it was kept.
    std::string LocalDate(std::size_t index) const;
    // The daily attacks, in the order stored.
    std::vector<AttackRecord> DailyAttacks() const;

    // The figures over every attack held, kept as attacks are added.
    AttackSummary Summary() const;
    // The won attacks in the order stored, each with the best so far and its number.
    std::vector<ChartBar> ChartBars() const;
    // The won attack at `index` as the chart draws it, after a best so far of `bestBefore`.
    ChartBar BarOf(std::size_t index, std::optional<std::int32_t> bestBefore) const;

  private:
    std::vector<CompactAttack> attacks_;
    std::unordered_map<std::size_t, std::string> oddStarts_;  // by index
    // Each attack's local date and codes, one after the other, each text after its length.
    std::string texts_;
    std::vector<std::size_t> daily_;  // the daily attacks' indexes
    // The dates whose day's result is held.
    std::set<std::string, std::less<>> resultDates_;
    // The won attacks' totals in the order stored.
    std::vector<std::int32_t> wonTotals_;
    mutable std::vector<std::int32_t> sortedWon_;
    mutable bool sorted_ = false;
    std::int64_t sumOfWon_ = 0;
};

}  // namespace corvil::records
