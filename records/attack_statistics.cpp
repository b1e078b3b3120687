// Figures over the history of time attacks, for the records window.
#include "records/attack_statistics.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace corvil::records {

namespace {

constexpr std::size_t kLatestCount = 10;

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

}  // namespace

std::int32_t RoundedTenths(double tenths) {
    return static_cast<std::int32_t>(std::lround(tenths));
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

}  // namespace corvil::records
