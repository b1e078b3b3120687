// The daily attacks' results: a date's first stored daily attack is its result, later ones are
// replays, the streaks count days of won results in a row, and the line to share.
#include "records/daily_results.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/settings/test_support.h"

namespace corvil::records {
namespace {

using enum AttackOutcome;

// A daily attack as stored: its id, its date and how it ended.
struct Played {
    std::int64_t id;
    std::string date;
    AttackOutcome outcome;
    AttackKind kind = AttackKind::Daily;
};

std::vector<AttackRecord> History(const std::vector<Played>& played) {
    std::vector<AttackRecord> attacks;
    for (const Played& one : played) {
        AttackRecord attack;
        attack.id = one.id;
        attack.kind = one.kind;
        attack.localDate = one.date;
        attack.outcome = one.outcome;
        attack.totalTenths = one.outcome == Won ? 300 : 10000;
        attack.splitTenths = one.outcome == Won ? std::vector<std::int32_t>{100, 200, 300}
                                                : std::vector<std::int32_t>{};
        attacks.push_back(attack);
    }
    return attacks;
}

struct StreakCase {
    const char* name;
    std::vector<Played> played;  // in the order stored: ids rise
    const char* today;
    int current;
    int longest;
};

const StreakCase kStreakCases[] = {
    {"nothing played", {}, "2027-01-03", 0, 0},
    {"today won after yesterday",
     {{1, "2027-01-02", Won}, {2, "2027-01-03", Won}},
     "2027-01-03",
     2,
     2},
    {"today not played yet", {{1, "2027-01-01", Won}, {2, "2027-01-02", Won}}, "2027-01-03", 2, 2},
    {"a day missed before yesterday", {{1, "2027-01-01", Won}}, "2027-01-03", 0, 1},
    {"a gap across the year's end",
     {{1, "2026-12-30", Won},
      {2, "2026-12-31", Won},
      {3, "2027-01-01", Won},
      {4, "2027-01-03", Won}},
     "2027-01-03",
     1,
     3},
    {"a time-out yesterday",
     {{1, "2027-01-01", Won}, {2, "2027-01-02", TimeUp}},
     "2027-01-03",
     0,
     1},
    {"a time-out today", {{1, "2027-01-02", Won}, {2, "2027-01-03", TimeUp}}, "2027-01-03", 0, 1},
    {"an abandoned daily attack today",
     {{1, "2027-01-02", Won}, {2, "2027-01-03", Abandoned}},
     "2027-01-03",
     0,
     1},
    {"a won replay mends no lost day",
     {{1, "2027-01-02", Won}, {2, "2027-01-03", TimeUp}, {3, "2027-01-03", Won}},
     "2027-01-03",
     0,
     1},
    {"a lost replay breaks no won day",
     {{1, "2027-01-02", Won}, {2, "2027-01-03", Won}, {3, "2027-01-03", Abandoned}},
     "2027-01-03",
     2,
     2},
    {"an ordinary attack is no day's result",
     {{1, "2027-01-02", Won, AttackKind::Ordinary}, {2, "2027-01-03", Won}},
     "2027-01-03",
     1,
     1},
    {"a clock set back: each date's first stored is its result",
     {{1, "2027-01-03", Won}, {2, "2027-01-01", Won}, {3, "2027-01-02", Won}},
     "2027-01-03",
     3,
     3},
    {"a clock set back to a lost day replays it",
     {{1, "2027-01-02", TimeUp}, {2, "2027-01-03", Won}, {3, "2027-01-02", Won}},
     "2027-01-03",
     1,
     1},
    {"the leap day counts",
     {{1, "2028-02-28", Won}, {2, "2028-02-29", Won}, {3, "2028-03-01", Won}},
     "2028-03-01",
     3,
     3},
    {"a damaged date counts for no day",
     {{1, "2027-01-01", Won}, {2, "2027-01-32", Won}, {3, "2027-1-02", Won}, {4, "", Won}},
     "2027-01-01",
     1,
     1},
    {"no date today", {{1, "2027-01-03", Won}}, "", 0, 1},
};

class StreakTest : public ::testing::TestWithParam<StreakCase> {};

TEST_P(StreakTest, CountsDaysOfWonResultsInARow) {
    const StreakCase& test = GetParam();
    std::vector<AttackRecord> daily = History(test.played);
    EXPECT_EQ(CurrentStreak(daily, test.today), test.current);
    EXPECT_EQ(LongestStreak(daily), test.longest);
    // The order the attacks are handed in does not matter: the ids tell which came first.
    std::mt19937 random(7);
    std::shuffle(daily.begin(), daily.end(), random);
    std::reverse(daily.begin(), daily.end());
    EXPECT_EQ(CurrentStreak(daily, test.today), test.current);
    EXPECT_EQ(LongestStreak(daily), test.longest);
}

INSTANTIATE_TEST_SUITE_P(Dates, StreakTest, ::testing::ValuesIn(kStreakCases),
                         [](const ::testing::TestParamInfo<StreakCase>& test) {
                             return settings_test::TestName(test.param.name);
                         });

TEST(DayResultTest, TheFirstStoredOfADateIsItsResultAndLaterOnesAreReplays) {
    // Played in this order; the clock was set back before the fourth and the sixth.
    const std::vector<AttackRecord> daily = History({
        {10, "2027-01-03", TimeUp},
        {11, "2027-01-03", Won},
        {12, "2027-01-05", Won},
        {13, "2027-01-03", Won},
        {14, "2027-01-05", Abandoned},
        {15, "2027-01-04", Won},
        {16, "2027-01-04", Won, AttackKind::Ordinary},
    });
    struct Expected {
        const char* date;
        std::optional<std::int64_t> result;
    };
    for (const Expected& expected : {Expected{"2027-01-03", 10}, Expected{"2027-01-04", 15},
                                     Expected{"2027-01-05", 12}, Expected{"2027-01-06", {}}}) {
        const std::optional<AttackRecord> result = DayResultOf(daily, expected.date);
        ASSERT_EQ(result.has_value(), expected.result.has_value()) << expected.date;
        if (result) {
            EXPECT_EQ(result->id, *expected.result) << expected.date;
            EXPECT_EQ(result->localDate, expected.date);
        }
    }
    const DayResults results = DayResultsOf(daily);
    EXPECT_EQ(results.size(), 3u);
    const std::vector<bool> replays = {false, true, false, true, true, false, false};
    for (std::size_t k = 0; k < daily.size(); ++k) {
        EXPECT_EQ(IsReplay(results, daily[k]), replays[k]) << "id " << daily[k].id;
    }
    // Handed in newest first, the same attacks give the same results.
    const std::vector<AttackRecord> newestFirst(daily.rbegin(), daily.rend());
    EXPECT_EQ(DayResultsOf(newestFirst), results);
}

struct LineCase {
    const char* name;
    AttackOutcome outcome;
    std::int32_t total;
    std::vector<std::int32_t> splits;
    bool replay;
    int streak;
    const char* line;
};

const LineCase kLineCases[] = {
    {"a won day's result",
     Won,
     412,
     {123, 273, 412},
     false,
     5,
     "Corvil 今日のﾀｲﾑｱﾀｯｸ 2027-01-03 41.2秒 (12.3 / 15.0 / 13.9) 5日連続"},
    {"a first day",
     Won,
     30,
     {7, 20, 30},
     false,
     1,
     "Corvil 今日のﾀｲﾑｱﾀｯｸ 2027-01-03 3.0秒 (0.7 / 1.3 / 1.0) 1日連続"},
    {"a won replay",
     Won,
     380,
     {100, 240, 380},
     true,
     5,
     "Corvil 今日のﾀｲﾑｱﾀｯｸ 2027-01-03 再挑戦 38.0秒 (10.0 / 14.0 / 14.0)"},
    {"a time-out",
     TimeUp,
     10000,
     {5005},
     false,
     0,
     "Corvil 今日のﾀｲﾑｱﾀｯｸ 2027-01-03 時間切れ (500.5 / -- / --)"},
    {"an abandoned replay",
     Abandoned,
     52,
     {},
     true,
     0,
     "Corvil 今日のﾀｲﾑｱﾀｯｸ 2027-01-03 再挑戦 中断 (-- / -- / --)"},
};

class ResultLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(ResultLineTest, SaysTheDateTheTimesAndTheStreakAndNoPuzzle) {
    const LineCase& test = GetParam();
    AttackRecord attack;
    attack.id = 4;
    attack.kind = AttackKind::Daily;
    attack.localDate = "2027-01-03";
    attack.outcome = test.outcome;
    attack.totalTenths = test.total;
    attack.splitTenths = test.splits;
    attack.puzzleCodes = {"K7MQ2XWR", "P3HT9CNA", "Z4FJ6EUD"};
    const std::string line = ResultLine(attack, test.replay, test.streak);
    EXPECT_EQ(line, test.line);
    for (const std::string& code : attack.puzzleCodes) {
        EXPECT_EQ(line.find(code), std::string::npos) << line;
    }
    EXPECT_EQ(line.find('\n'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Attacks, ResultLineTest, ::testing::ValuesIn(kLineCases),
                         [](const ::testing::TestParamInfo<LineCase>& test) {
                             return settings_test::TestName(test.param.name);
                         });

TEST(LocalDateTest, IsTheCalendarDateOfTheLocalTimeZone) {
    using namespace std::chrono;
    // 2027-01-02 23:30 UTC: already the 3rd in Tokyo, still the 2nd in UTC.
    const sys_seconds moment = sys_days(year{2027} / 1 / 2) + hours(23) + minutes(30);
    const char* const before = std::getenv("TZ");
    const std::string saved = before ? before : "";
    setenv("TZ", "UTC0", 1);
    tzset();
    EXPECT_EQ(LocalDate(moment), "2027-01-02");
    setenv("TZ", "JST-9", 1);
    tzset();
    EXPECT_EQ(LocalDate(moment), "2027-01-03");
    if (before) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

}  // namespace
}  // namespace corvil::records
