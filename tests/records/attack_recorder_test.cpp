// Which attacks the history keeps, from the core's events: the kind, the date and the codes of
// the puzzles dealt on the clock come with each.
#include "records/attack_recorder.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/settings/test_support.h"

namespace corvil::records {
namespace {

using enum AttackEventKind;

struct RecorderCase {
    const char* name;
    std::vector<AttackEvent> events;
    AttackOutcome outcome;
    AttackKind kind;
    const char* date;
    std::vector<std::string> codes;
    std::vector<std::int32_t> splits;
};

const RecorderCase kRecorderCases[] = {
    {"a daily attack won",
     {{PassedCountdown, 0, AttackKind::Daily, "2027-01-03", "AAAA"},
      {Answered, 120, AttackKind::Daily, "2027-01-03", "BBBB"},
      {Answered, 270, AttackKind::Daily, "2027-01-03", "CCCC"},
      {Answered, 410, AttackKind::Daily, "2027-01-03", ""},
      {Won, 410, AttackKind::Daily, "2027-01-03", ""}},
     AttackOutcome::Won,
     AttackKind::Daily,
     "2027-01-03",
     {"AAAA", "BBBB", "CCCC"},
     {120, 270, 410}},
    // Past midnight the attack keeps the date it began on.
    {"an ordinary attack timed out past midnight",
     {{PassedCountdown, 0, AttackKind::Ordinary, "2027-01-03", "DDDD"},
      {Answered, 9000, AttackKind::Ordinary, "2027-01-03", "EEEE"},
      {TimeUp, 10000, AttackKind::Ordinary, "2027-01-03", ""}},
     AttackOutcome::TimeUp,
     AttackKind::Ordinary,
     "2027-01-03",
     {"DDDD", "EEEE"},
     {9000}},
    {"an attack whose events carry no codes",
     {{PassedCountdown, 0}, {Answered, 30}, {Answered, 60}, {Answered, 90}, {Won, 90}},
     AttackOutcome::Won,
     AttackKind::Ordinary,
     "",
     {},
     {30, 60, 90}},
};

class AttackRecorderTest : public ::testing::TestWithParam<RecorderCase> {};

TEST_P(AttackRecorderTest, KeepsTheKindTheDateAndTheDealtCodes) {
    const RecorderCase& test = GetParam();
    const settings_test::TemporaryDirectory directory;
    int recorded = 0;
    AttackRecorder recorder(directory.path() / "corvil", [&recorded] { ++recorded; });
    for (const AttackEvent& event : test.events) {
        recorder.Take(event);
    }
    EXPECT_EQ(recorded, 1);
    const std::optional<std::vector<AttackRecord>> all = recorder.database().All();
    ASSERT_TRUE(all) << recorder.database().problem();
    ASSERT_EQ(all->size(), 1u);
    const AttackRecord& stored = all->front();
    EXPECT_EQ(stored.outcome, test.outcome);
    EXPECT_EQ(stored.kind, test.kind);
    EXPECT_EQ(stored.localDate, test.date);
    EXPECT_EQ(stored.puzzleCodes, test.codes);
    EXPECT_EQ(stored.splitTenths, test.splits);
    ASSERT_TRUE(recorder.storedAlone());
    EXPECT_EQ(*recorder.storedAlone(), stored);
}

INSTANTIATE_TEST_SUITE_P(Events, AttackRecorderTest, ::testing::ValuesIn(kRecorderCases),
                         [](const ::testing::TestParamInfo<RecorderCase>& test) {
                             return settings_test::TestName(test.param.name);
                         });

}  // namespace
}  // namespace corvil::records
