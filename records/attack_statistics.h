// Figures over the history of time attacks, for the records window.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/attack_record.h"

namespace corvil::records {

struct AttackSummary {
    int run = 0, won = 0;
    std::optional<std::int32_t> bestTenths, medianTenths;   // of won attacks
    std::optional<double> meanTenths, meanOfLastTenTenths;  // of won attacks
};

// The figures of `run` attacks from the won ones' totals in the order stored, the same totals
// sorted, and their sum: what AttackHistory keeps as attacks are added, so that no figure needs
// a pass over them all.
AttackSummary SummarizeSorted(int run, const std::vector<std::int32_t>& wonTotals,
                              const std::vector<std::int32_t>& sortedTotals,
                              std::int64_t sumOfTotals);

// A mean of tenths to the nearest tenth, a half away from zero, as every time is shown.
std::int32_t RoundedTenths(double tenths);

// A won attack as a test or a reader of the chart sees it.
struct ChartPoint {
    std::int32_t totalTenths;
    std::int32_t bestSoFarTenths;
    std::vector<std::int32_t> splitTenths;
    std::string startedUtc;
    std::int32_t number = 0;  // the attack's number among all attacks in the order stored, from 1
};

// A won attack as the chart draws it, in a few bytes, so that a million of them fit: the first
// three splits, the total, the best so far and the attack's number, which the table shows too.
struct ChartBar {
    std::int32_t totalTenths = 0;
    std::int32_t bestSoFarTenths = 0;
    std::array<std::int32_t, kMostSplits> splitTenths{};
    std::uint8_t splitCount = 0;
    std::int32_t number = 0;  // among all attacks in the order stored, from 1
    bool daily = false;       // a daily attack's, which the chart marks
};

}  // namespace corvil::records
