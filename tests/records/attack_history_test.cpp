// The records window's compact history: every attack comes back as the database gave it, dates
// in any form included, and its figures are the same whether it was read at once or grew.
#include "records/attack_history.h"

#include <algorithm>
#include <optional>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "tests/records/records_test_support.h"

namespace corvil::records {
namespace {

TEST(AttackHistory, GivesBackEveryAttackAsStoredWhateverItsStart) {
    std::vector<AttackRecord> attacks;
    for (int index = 0; index < 8; ++index) {
        attacks.push_back(records_test::ExpectedAttack(3, index));
        attacks.back().id = index + 1;
    }
    // Starts that another program or a damaged file may hold: kept as text, never changed.
    const char* const odd[] = {"not a date",           "2026-02-30T00:00:00Z",
                               "2026-12-20T24:00:00Z", "2026-12-20T13:45:07+09:00",
                               "2026-12-20 13:45:07Z", ""};
    for (std::size_t k = 0; k < std::size(odd); ++k) {
        attacks[k].startedUtc = odd[k];
    }
    attacks[7].startedUtc = "1969-12-31T23:59:59Z";
    attacks[6].totalTenths = -40;
    AttackHistory history;
    for (const AttackRecord& attack : attacks) {
        history.Append(attack);
    }
    ASSERT_EQ(history.size(), attacks.size());
    for (std::size_t k = 0; k < attacks.size(); ++k) {
        EXPECT_EQ(history.Record(k), attacks[k]) << k;
    }
    EXPECT_LT(history[0].startedSeconds, history[7].startedSeconds);
    EXPECT_EQ(history[7].startedSeconds, -1);
}

// The window reads the history once and then adds each attack stored while it is open, with its
// bar drawn from the bar before: both ways give the same figures and the same chart.
TEST(AttackHistory, GrowingAnAttackAtATimeGivesTheFiguresAndTheChartOfAReading) {
    std::mt19937 random(29);
    AttackHistory read;
    AttackHistory grown;
    std::vector<ChartBar> grownBars;
    for (int index = 0; index < 500; ++index) {
        AttackRecord attack = records_test::ExpectedAttack(1, index);
        attack.id = index + 1;
        attack.outcome = static_cast<AttackOutcome>(random() % 3);
        attack.totalTenths = static_cast<std::int32_t>(random() % 3000) - 10;
        read.Append(attack);
        static_cast<void>(grown.Summary());
        grown.Append(attack);
        if (attack.outcome == AttackOutcome::Won) {
            grownBars.push_back(grown.BarOf(grown.size() - 1,
                                            grownBars.empty()
                                                ? std::nullopt
                                                : std::optional(grownBars.back().bestSoFarTenths)));
        }
    }
    const AttackSummary once = read.Summary();
    const AttackSummary kept = grown.Summary();
    EXPECT_EQ(kept.run, once.run);
    EXPECT_EQ(kept.won, once.won);
    EXPECT_EQ(kept.bestTenths, once.bestTenths);
    EXPECT_EQ(kept.medianTenths, once.medianTenths);
    EXPECT_EQ(kept.meanTenths, once.meanTenths);
    EXPECT_EQ(kept.meanOfLastTenTenths, once.meanOfLastTenTenths);
    const std::vector<ChartBar> bars = read.ChartBars();
    ASSERT_EQ(bars.size(), grownBars.size());
    std::optional<std::int32_t> best;
    for (std::size_t k = 0; k < bars.size(); ++k) {
        EXPECT_EQ(bars[k].totalTenths, grownBars[k].totalTenths);
        EXPECT_EQ(bars[k].bestSoFarTenths, grownBars[k].bestSoFarTenths);
        best = std::min(best.value_or(bars[k].totalTenths), bars[k].totalTenths);
        EXPECT_EQ(bars[k].bestSoFarTenths, *best) << k;
        EXPECT_EQ(bars[k].splitTenths, grownBars[k].splitTenths);
        EXPECT_EQ(bars[k].splitCount, grownBars[k].splitCount);
        // Numbered among all attacks in the order stored, as the table numbers them.
        EXPECT_EQ(bars[k].number, grownBars[k].number);
        const CompactAttack& numbered = read[static_cast<std::size_t>(bars[k].number - 1)];
        EXPECT_EQ(numbered.outcome, AttackOutcome::Won);
        EXPECT_EQ(numbered.totalTenths, bars[k].totalTenths);
    }
}

}  // namespace
}  // namespace corvil::records
