// The records window's compact history: every attack comes back as the database gave it, dates
// in any form included, and its figures are those of the full list.
#include "records/attack_history.h"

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

TEST(AttackHistory, KeepsEachAttacksKindDateAndCodesAndTellsReplays) {
    struct Kept {
        AttackKind kind;
        std::string date;
        std::vector<std::string> codes;
        bool replay;
    };
    const std::vector<Kept> kept = {
        {AttackKind::Ordinary, "", {}, false},
        {AttackKind::Daily, "2027-01-03", {"K7MQ2XWR", "P3HT9CNA", "Z4FJ6EUD"}, false},
        {AttackKind::Ordinary, "2027-01-03", {"AAAA", "BBBB"}, false},
        {AttackKind::Daily, "2027-01-03", {"K7MQ2XWR"}, true},
        // A clock set back: an earlier date, stored later, is still that date's result.
        {AttackKind::Daily, "2027-01-01", {}, false},
        // What a damaged file may hold: any byte, any length.
        {AttackKind::Daily, std::string("a\0b", 3), {std::string(300, 'x'), "", "\xff"}, false},
        {AttackKind::Daily, "2027-01-01", {"C"}, true},
    };
    AttackHistory history;
    std::vector<AttackRecord> daily;
    for (std::size_t k = 0; k < kept.size(); ++k) {
        AttackRecord attack = records_test::ExpectedAttack(1, static_cast<int>(k));
        attack.id = static_cast<std::int64_t>(k) + 1;
        attack.kind = kept[k].kind;
        attack.localDate = kept[k].date;
        attack.puzzleCodes = kept[k].codes;
        history.Append(attack);
        if (attack.kind == AttackKind::Daily) {
            daily.push_back(attack);
        }
    }
    for (std::size_t k = 0; k < kept.size(); ++k) {
        const AttackRecord record = history.Record(k);
        EXPECT_EQ(record.kind, kept[k].kind) << k;
        EXPECT_EQ(record.localDate, kept[k].date) << k;
        EXPECT_EQ(history.LocalDate(k), kept[k].date) << k;
        EXPECT_EQ(record.puzzleCodes, kept[k].codes) << k;
        EXPECT_EQ(history[k].replay, kept[k].replay) << k;
    }
    EXPECT_EQ(history.DailyAttacks(), daily);
}

TEST(AttackHistory, HasTheFiguresAndTheChartOfTheFullList) {
    std::mt19937 random(29);
    std::vector<AttackRecord> newestFirst;
    AttackHistory history;
    for (int index = 0; index < 500; ++index) {
        AttackRecord attack = records_test::ExpectedAttack(1, index);
        attack.id = index + 1;
        attack.outcome = static_cast<AttackOutcome>(random() % 3);
        attack.totalTenths = static_cast<std::int32_t>(random() % 3000) - 10;
        history.Append(attack);
        newestFirst.insert(newestFirst.begin(), attack);
    }
    const AttackSummary full = Summarize(newestFirst);
    const AttackSummary kept = history.Summary();
    EXPECT_EQ(kept.run, full.run);
    EXPECT_EQ(kept.won, full.won);
    EXPECT_EQ(kept.bestTenths, full.bestTenths);
    EXPECT_EQ(kept.medianTenths, full.medianTenths);
    EXPECT_EQ(kept.meanTenths, full.meanTenths);
    EXPECT_EQ(kept.meanOfLastTenTenths, full.meanOfLastTenTenths);
    const std::vector<ChartPoint> fullSeries = ChartSeries(newestFirst);
    const std::vector<ChartBar> bars = history.ChartBars();
    ASSERT_EQ(bars.size(), fullSeries.size());
    for (std::size_t k = 0; k < bars.size(); ++k) {
        EXPECT_EQ(bars[k].totalTenths, fullSeries[k].totalTenths);
        EXPECT_EQ(bars[k].bestSoFarTenths, fullSeries[k].bestSoFarTenths);
        EXPECT_EQ(std::vector<std::int32_t>(bars[k].splitTenths.begin(),
                                            bars[k].splitTenths.begin() + bars[k].splitCount),
                  fullSeries[k].splitTenths);
        // Numbered among all attacks in the order stored, as the table numbers them.
        EXPECT_EQ(bars[k].number, fullSeries[k].number);
        const CompactAttack& numbered = history[static_cast<std::size_t>(bars[k].number - 1)];
        EXPECT_EQ(numbered.outcome, AttackOutcome::Won);
        EXPECT_EQ(numbered.totalTenths, bars[k].totalTenths);
    }
}

}  // namespace
}  // namespace corvil::records
