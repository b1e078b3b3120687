// The figures of the records window: the summary and the chart's bars of the history it holds.
#include "records/attack_statistics.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "records/attack_history.h"
#include "records/records_database.h"
#include "tests/records/records_test_support.h"
#include "tests/settings/test_support.h"

namespace corvil::records {
namespace {

using enum AttackOutcome;

// An attack started `second` seconds into the day, with id `second` + 1.
AttackRecord Attack(int second, AttackOutcome outcome, std::int32_t total) {
    // The start time comes from ExpectedAttack; the splits it fills in are left alone, so they
    // need not agree with the total given here. Tests that look at splits set their own.
    AttackRecord attack = records_test::ExpectedAttack(0, second);
    attack.id = second + 1;
    attack.outcome = outcome;
    attack.totalTenths = total;
    return attack;
}

// The history the window holds of `attacks`, listed in the order they were stored.
AttackHistory HistoryOf(const std::vector<AttackRecord>& attacks) {
    AttackHistory history;
    for (const AttackRecord& attack : attacks) {
        history.Append(attack);
    }
    return history;
}

// The history the window reads of `attacks` once they are stored, in this order, in a database.
AttackHistory StoredAndRead(const std::vector<AttackRecord>& attacks) {
    const settings_test::TemporaryDirectory directory;
    RecordsDatabase database = RecordsDatabase::Open(directory.path() / "corvil.records.sqlite");
    for (const AttackRecord& attack : attacks) {
        EXPECT_TRUE(database.Add(attack)) << database.problem();
    }
    AttackHistory history;
    EXPECT_TRUE(ReadHistory(database, history)) << database.problem();
    return history;
}

std::vector<std::int32_t> BarTotals(const std::vector<ChartBar>& bars) {
    std::vector<std::int32_t> totals;
    for (const ChartBar& bar : bars) {
        totals.push_back(bar.totalTenths);
    }
    return totals;
}

// One history with the figures Summarize must give for it, in tenths of a second. An empty
// optional means the figure must be absent, which is the rule when no attack in the list was won;
// zero would be a real time.
struct SummaryCase {
    const char* name;
    // Some cases list the attacks newest first and others oldest first, so the expected figures
    // must not depend on the order of the list.
    std::vector<AttackRecord> attacks;
    int run, won;
    std::optional<std::int32_t> best, median;
    std::optional<double> mean, meanOfLastTen;
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of the
// case type. Failures then show the case's name instead of a dump of the struct's bytes.
void PrintTo(const SummaryCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<AttackRecord> TwelveWonAfterAnUnfinishedOne() {
    std::vector<AttackRecord> attacks{Attack(0, TimeUp, 10000)};
    for (int k = 1; k <= 12; ++k) {
        attacks.push_back(Attack(k, Won, k * 100));  // 100 … 1200
    }
    return attacks;
}

class SummaryTest : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(SummaryTest, CountsEveryAttackAndFiguresOnlyTheWonOnes) {
    const SummaryCase& c = GetParam();
    const AttackSummary summary = HistoryOf(c.attacks).Summary();
    EXPECT_EQ(summary.run, c.run);
    EXPECT_EQ(summary.won, c.won);
    EXPECT_EQ(summary.bestTenths, c.best);
    EXPECT_EQ(summary.medianTenths, c.median);
    ASSERT_EQ(summary.meanTenths.has_value(), c.mean.has_value());
    if (c.mean) {
        EXPECT_DOUBLE_EQ(*summary.meanTenths, *c.mean);
    }
    ASSERT_EQ(summary.meanOfLastTenTenths.has_value(), c.meanOfLastTen.has_value());
    if (c.meanOfLastTen) {
        EXPECT_DOUBLE_EQ(*summary.meanOfLastTenTenths, *c.meanOfLastTen);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Histories, SummaryTest,
    ::testing::Values(
        SummaryCase{"empty", {}, 0, 0, {}, {}, {}, {}},
        SummaryCase{"only unfinished",
                    {Attack(0, TimeUp, 10000), Attack(1, Abandoned, 57), Attack(2, Abandoned, 0)},
                    3,
                    0,
                    {},
                    {},
                    {},
                    {}},
        SummaryCase{"one won among unfinished",
                    {Attack(0, Abandoned, 5), Attack(1, Won, 250), Attack(2, TimeUp, 10000)},
                    3,
                    1,
                    250,
                    250,
                    250.0,
                    250.0},
        SummaryCase{
            "ties",
            {Attack(0, Won, 300), Attack(1, Won, 200), Attack(2, Won, 200), Attack(3, Won, 300)},
            4,
            4,
            200,
            250,
            250.0,
            250.0},
        SummaryCase{"an even count's median rounds a half up",
                    {Attack(0, Won, 101), Attack(1, Won, 200)},
                    2,
                    2,
                    101,
                    151,
                    150.5,
                    150.5},
        SummaryCase{"an odd count's median is the middle one",
                    {Attack(0, Won, 900), Attack(1, Won, 100), Attack(2, Won, 120)},
                    3,
                    3,
                    100,
                    120,
                    1120.0 / 3,
                    1120.0 / 3},
        SummaryCase{"won in the countdown",
                    {Attack(0, Won, -5), Attack(1, Won, -2)},
                    2,
                    2,
                    -5,
                    -3,
                    -3.5,
                    -3.5},
        SummaryCase{"the last ten are the latest run, not the latest listed",
                    TwelveWonAfterAnUnfinishedOne(), 13, 12, 100, 650, 650.0, 750.0}),
    [](const ::testing::TestParamInfo<SummaryCase>& test) {
        return settings_test::TestName(test.param.name);
    });

TEST(ChartBars, TheWonAttacksInTheOrderRunEachWithTheBestSoFarAndItsNumber) {
    std::vector<AttackRecord> attacks{
        Attack(0, Won, 500),     Attack(1, TimeUp, 10000), Attack(2, Won, 400), Attack(3, Won, 450),
        Attack(4, Abandoned, 3), Attack(5, Won, 400),      Attack(6, Won, 390),
    };
    attacks[2].splitTenths = {100, 250, 400};
    const std::vector<ChartBar> bars = HistoryOf(attacks).ChartBars();
    const std::vector<std::pair<std::int32_t, std::int32_t>> expected{
        {500, 500}, {400, 400}, {450, 400}, {400, 400}, {390, 390}};
    ASSERT_EQ(bars.size(), expected.size());
    for (std::size_t k = 0; k < bars.size(); ++k) {
        EXPECT_EQ(bars[k].totalTenths, expected[k].first) << k;
        EXPECT_EQ(bars[k].bestSoFarTenths, expected[k].second) << k;
    }
    EXPECT_EQ(std::vector<std::int32_t>(bars[1].splitTenths.begin(),
                                        bars[1].splitTenths.begin() + bars[1].splitCount),
              (std::vector<std::int32_t>{100, 250, 400}));
    // Numbered among every attack, as the table's column numbers them.
    EXPECT_EQ(bars[1].number, 3);
    EXPECT_EQ(bars[4].number, 7);
}

TEST(ChartBars, AttacksStartedInTheSameSecondKeepTheOrderTheyWereStored) {
    const AttackHistory history =
        StoredAndRead({Attack(0, Won, 300), Attack(0, Won, 200), Attack(0, Won, 100)});
    EXPECT_EQ(BarTotals(history.ChartBars()), (std::vector<std::int32_t>{300, 200, 100}));
}

// A clock set back between two games: the attacks keep the order they were played in, which is
// the order they were stored in, whatever their dates say.
TEST(Statistics, AClockSetBackChangesNeitherTheLatestTenNorTheChartsOrder) {
    std::vector<AttackRecord> attacks;
    for (int k = 0; k < 12; ++k) {
        // The last six were played after the clock went back a day.
        attacks.push_back(Attack(k < 6 ? 86400 + k : k, Won, (k + 1) * 100));
    }
    const AttackHistory history = StoredAndRead(attacks);
    EXPECT_EQ(history.Summary().meanOfLastTenTenths, 750.0);  // 300 … 1200
    const std::vector<ChartBar> bars = history.ChartBars();
    ASSERT_EQ(bars.size(), 12u);
    for (std::size_t k = 0; k < bars.size(); ++k) {
        EXPECT_EQ(bars[k].totalTenths, static_cast<std::int32_t>((k + 1) * 100)) << k;
    }
}

TEST(ChartBars, EmptyAndUnfinishedHistoriesHaveNoBars) {
    EXPECT_TRUE(HistoryOf({}).ChartBars().empty());
    EXPECT_TRUE(
        HistoryOf({Attack(0, TimeUp, 10000), Attack(1, Abandoned, 40)}).ChartBars().empty());
}

// A hundred thousand attacks: the figures agree with a plain count done here, whether the history
// was read at once or grew an attack at a time with its figures shown before each, as the
// window's does while it is open.
TEST(Statistics, AHundredThousandAttacksGiveTheFiguresOfAPlainCount) {
    constexpr int kAttacks = 100000;
    std::mt19937 random(20261220);
    std::uniform_int_distribution<std::int32_t> total(1, 9999);
    std::vector<AttackRecord> attacks;
    std::vector<std::int32_t> wonTotals;
    for (int k = 0; k < kAttacks; ++k) {
        const AttackOutcome outcome = static_cast<AttackOutcome>(random() % 3);
        attacks.push_back(Attack(k, outcome, outcome == TimeUp ? 10000 : total(random)));
        if (outcome == Won) {
            wonTotals.push_back(attacks.back().totalTenths);
        }
    }
    const AttackHistory atOnce = HistoryOf(attacks);
    constexpr int kGrown = 1000;
    AttackHistory growing = HistoryOf({attacks.begin(), attacks.end() - kGrown});
    for (int k = kAttacks - kGrown; k < kAttacks; ++k) {
        EXPECT_EQ(growing.Summary().run, k);
        growing.Append(attacks[static_cast<std::size_t>(k)]);
    }

    for (const AttackHistory* history : {&atOnce, static_cast<const AttackHistory*>(&growing)}) {
        const AttackSummary summary = history->Summary();
        EXPECT_EQ(summary.run, kAttacks);
        EXPECT_EQ(summary.won, static_cast<int>(wonTotals.size()));
        double sum = 0;
        for (std::int32_t t : wonTotals) {
            sum += t;
        }
        double lastTen = 0;
        for (std::size_t k = wonTotals.size() - 10; k < wonTotals.size(); ++k) {
            lastTen += wonTotals[k];
        }
        std::vector<std::int32_t> sorted = wonTotals;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t n = sorted.size();
        const std::int32_t median =
            n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2] + 1) / 2;
        EXPECT_EQ(summary.bestTenths, sorted.front());
        EXPECT_EQ(summary.medianTenths, median);
        EXPECT_NEAR(*summary.meanTenths, sum / static_cast<double>(n), 1e-6);
        EXPECT_NEAR(*summary.meanOfLastTenTenths, lastTen / 10, 1e-9);

        const std::vector<ChartBar> bars = history->ChartBars();
        ASSERT_EQ(bars.size(), n);
        std::int32_t best = wonTotals.front();
        for (std::size_t k = 0; k < n; ++k) {
            best = std::min(best, wonTotals[k]);
            ASSERT_EQ(bars[k].totalTenths, wonTotals[k]) << k;
            ASSERT_EQ(bars[k].bestSoFarTenths, best) << k;
        }
    }
}

}  // namespace
}  // namespace corvil::records
