// The history as CSV: RFC 4180 with CRLF line ends, a header row, quotes only where needed and
// the outcome in the game's words.
#include "records/csv_export.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/settings/test_support.h"

namespace corvil::records {
namespace {

// The header carries its own CRLF, so an empty export equals it exactly and rows can be appended
// directly. Its six columns mean five separators in each row, whatever is missing.
constexpr std::string_view kHeader =
    "開始日時 (UTC),結果,合計 (秒),1問目 (秒),2問目 (秒),3問目 (秒)\r\n";

// The id keeps its default value, as no column shows it.
AttackRecord Attack(std::string started, AttackOutcome outcome, std::int32_t total,
                    std::vector<std::int32_t> splits) {
    AttackRecord attack;
    attack.startedUtc = std::move(started);
    attack.outcome = outcome;
    attack.totalTenths = total;
    attack.splitTenths = std::move(splits);
    return attack;
}

struct CsvCase {
    const char* name;
    AttackRecord attack;
    const char* row;  // without its line end
};

void PrintTo(const CsvCase& c, std::ostream* os) {
    *os << c.name;
}

class CsvRowTest : public ::testing::TestWithParam<CsvCase> {};

TEST_P(CsvRowTest, EachAttackIsOneRowAfterTheHeader) {
    const CsvCase& c = GetParam();
    EXPECT_EQ(AttacksAsCsv({c.attack}), std::string(kHeader) + c.row + "\r\n");
}

using enum AttackOutcome;
// Tenths become seconds with one decimal: 423 gives 42.3 and 7 gives 0.7. The sign needs care
// below one second, because -2 / 10 is 0 in integer division and the field must read -0.2. Missing
// splits leave their fields empty but keep the commas. A comma, a quote, a CR or an LF puts the
// field in quotes, with inner quotes doubled; an empty field gets none.
INSTANTIATE_TEST_SUITE_P(
    Rows, CsvRowTest,
    ::testing::Values(
        CsvCase{"won with three splits", Attack("2026-12-20T13:45:07Z", Won, 423, {101, 250, 423}),
                "2026-12-20T13:45:07Z,クリア,42.3,10.1,25.0,42.3"},
        CsvCase{"timed out after one answer", Attack("2026-12-20T13:45:07Z", TimeUp, 10000, {7}),
                "2026-12-20T13:45:07Z,時間切れ,1000.0,0.7,,"},
        CsvCase{"abandoned without an answer", Attack("2026-12-20T13:45:07Z", Abandoned, 0, {}),
                "2026-12-20T13:45:07Z,中断,0.0,,,"},
        CsvCase{"answers in the countdown", Attack("2026-12-20T13:45:07Z", Won, 5, {-15, -2, 5}),
                "2026-12-20T13:45:07Z,クリア,0.5,-1.5,-0.2,0.5"},
        CsvCase{"a separator in a field", Attack("2026,12", Abandoned, 1, {}),
                "\"2026,12\",中断,0.1,,,"},
        CsvCase{"a quote in a field", Attack("say \"hi\"", Abandoned, 1, {}),
                "\"say \"\"hi\"\"\",中断,0.1,,,"},
        CsvCase{"line breaks in a field", Attack("a\r\nb\nc\rd", Abandoned, 1, {}),
                "\"a\r\nb\nc\rd\",中断,0.1,,,"},
        CsvCase{"an empty field", Attack("", Abandoned, 1, {}), ",中断,0.1,,,"}),
    [](const ::testing::TestParamInfo<CsvCase>& test) {
        return settings_test::TestName(test.param.name);
    });

TEST(AttacksAsCsv, AnEmptyHistoryIsTheHeaderAlone) {
    EXPECT_EQ(AttacksAsCsv({}), kHeader);
}

// The attacks are given in an order that sorting upwards by start or by total would reverse, so
// either sort would be noticed.
TEST(AttacksAsCsv, RowsKeepTheOrderGiven) {
    const std::string csv = AttacksAsCsv({Attack("b", Won, 20, {}), Attack("a", Won, 10, {})});
    EXPECT_EQ(csv, std::string(kHeader) + "b,クリア,2.0,,,\r\na,クリア,1.0,,,\r\n");
}

}  // namespace
}  // namespace corvil::records
