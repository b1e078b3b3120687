// Figures over the history of time attacks, for the records window.
#include "records/attack_statistics.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace corvil::records {

namespace {

constexpr std::size_t kLatestCount = 10;

// The won attacks in the order they were stored, which a clock set back between two games does
// not change: the database gives the newest first, so turning the list round is all it takes.
std::vector<const AttackRecord*> InRunOrder(const std::vector<AttackRecord>& attacks) {
    std::vector<const AttackRecord*> all;
    all.reserve(attacks.size());
    for (const AttackRecord& attack : attacks) {
        all.push_back(&attack);
    }
    const auto storedEarlier = [](const AttackRecord* a, const AttackRecord* b) {
        return a->id < b->id;
    };
    if (std::is_sorted(all.rbegin(), all.rend(), storedEarlier)) {
        std::reverse(all.begin(), all.end());
    } else {
        std::stable_sort(all.begin(), all.end(), storedEarlier);
    }
    return all;
}

double Mean(std::vector<std::int32_t>::const_iterator begin,
            std::vector<std::int32_t>::const_iterator end) {
    const double sum = std::accumulate(begin, end, 0.0);
    return sum / static_cast<double>(end - begin);
}

// The mean of the two middle values to the nearest tenth, a half rounded up.
std::int32_t MiddleOfTwo(std::int64_t lower, std::int64_t upper) {
    const std::int64_t sum = lower + upper;
    // Division truncates towards zero, which rounds a negative sum's half up already.
    const std::int64_t half = sum >= 0 ? (sum + 1) / 2 : sum / 2;
    return static_cast<std::int32_t>(half);
}

// The middle value; of an even count, the mean of the two middle ones.
std::int32_t Median(std::vector<std::int32_t> totals) {
    const std::size_t middle = totals.size() / 2;
    std::nth_element(totals.begin(), totals.begin() + static_cast<std::ptrdiff_t>(middle),
                     totals.end());
    const std::int64_t upper = totals[middle];
    if (totals.size() % 2 == 1) {
        return static_cast<std::int32_t>(upper);
    }
    return MiddleOfTwo(
        *std::max_element(totals.begin(), totals.begin() + static_cast<std::ptrdiff_t>(middle)),
        upper);
}

}  // namespace

std::int32_t RoundedTenths(double tenths) {
    return static_cast<std::int32_t>(std::lround(tenths));
}

AttackSummary Summarize(const std::vector<AttackRecord>& attacks) {
    std::vector<std::int32_t> totals;
    for (const AttackRecord* attack : InRunOrder(attacks)) {
        if (attack->outcome == AttackOutcome::Won) {
            totals.push_back(attack->totalTenths);
        }
    }
    return SummarizeWon(static_cast<int>(attacks.size()), totals);
}

AttackSummary SummarizeSorted(int run, const std::vector<std::int32_t>& wonTotals,
                              const std::vector<std::int32_t>& sortedTotals,
                              std::int64_t sumOfTotals) {
    AttackSummary summary;
    summary.run = run;
    summary.won = static_cast<int>(sortedTotals.size());
    if (sortedTotals.empty()) {
        return summary;
    }
    summary.bestTenths = sortedTotals.front();
    summary.meanTenths =
        static_cast<double>(sumOfTotals) / static_cast<double>(sortedTotals.size());
    const std::size_t latest = std::min(kLatestCount, wonTotals.size());
    summary.meanOfLastTenTenths =
        Mean(wonTotals.end() - static_cast<std::ptrdiff_t>(latest), wonTotals.end());
    const std::size_t middle = sortedTotals.size() / 2;
    summary.medianTenths = sortedTotals.size() % 2 == 1
                               ? sortedTotals[middle]
                               : MiddleOfTwo(sortedTotals[middle - 1], sortedTotals[middle]);
    return summary;
}

AttackSummary SummarizeWon(int run, const std::vector<std::int32_t>& wonTotals) {
    AttackSummary summary;
    summary.run = run;
    summary.won = static_cast<int>(wonTotals.size());
    if (wonTotals.empty()) {
        return summary;
    }
    summary.bestTenths = *std::min_element(wonTotals.begin(), wonTotals.end());
    summary.meanTenths = Mean(wonTotals.begin(), wonTotals.end());
    const std::size_t latest = std::min(kLatestCount, wonTotals.size());
    summary.meanOfLastTenTenths =
        Mean(wonTotals.end() - static_cast<std::ptrdiff_t>(latest), wonTotals.end());
    summary.medianTenths = Median(wonTotals);
    return summary;
}

std::vector<ChartPoint> ChartSeries(const std::vector<AttackRecord>& attacks) {
    std::vector<ChartPoint> series;
    std::int32_t number = 0;
    for (const AttackRecord* attack : InRunOrder(attacks)) {
        ++number;
        if (attack->outcome != AttackOutcome::Won) {
            continue;
        }
        const std::int32_t bestSoFar =
            series.empty() ? attack->totalTenths
                           : std::min(series.back().bestSoFarTenths, attack->totalTenths);
        series.push_back(
            {attack->totalTenths, bestSoFar, attack->splitTenths, attack->startedUtc, number});
    }
    return series;
}

}  // namespace corvil::records
