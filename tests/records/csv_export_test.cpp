// The history as CSV: RFC 4180 with CRLF line ends, a byte-order mark and a header row, quotes only
// where needed, the outcome in the game's words and each puzzle's own time before the clock.
#include "records/csv_export.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/settings/test_support.h"

namespace corvil::records {
namespace {

constexpr std::string_view kHeader =
    "\xEF\xBB\xBF開始日時 (UTC),結果,合計 (秒),1問目 (秒),2問目 (秒),3問目 (秒),"
    "1問目正解時の経過 (秒),2問目正解時の経過 (秒),3問目正解時の経過 (秒),"
    "種類,日付 (現地),1問目コード,2問目コード,3問目コード\r\n";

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

AttackRecord Daily(AttackRecord attack, std::string date, std::vector<std::string> codes) {
    attack.kind = AttackKind::Daily;
    attack.localDate = std::move(date);
    attack.puzzleCodes = std::move(codes);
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
INSTANTIATE_TEST_SUITE_P(
    Rows, CsvRowTest,
    ::testing::Values(
        CsvCase{"won with three splits", Attack("2026-12-20T13:45:07Z", Won, 423, {101, 250, 423}),
                "2026-12-20T13:45:07Z,クリア,42.3,10.1,14.9,17.3,10.1,25.0,42.3,通常,,,,"},
        CsvCase{"timed out after one answer", Attack("2026-12-20T13:45:07Z", TimeUp, 10000, {7}),
                "2026-12-20T13:45:07Z,時間切れ,1000.0,0.7,,,0.7,,,通常,,,,"},
        CsvCase{"abandoned without an answer", Attack("2026-12-20T13:45:07Z", Abandoned, 0, {}),
                "2026-12-20T13:45:07Z,中断,0.0,,,,,,,通常,,,,"},
        CsvCase{"answers in the countdown", Attack("2026-12-20T13:45:07Z", Won, 5, {-15, -2, 5}),
                "2026-12-20T13:45:07Z,クリア,0.5,-1.5,1.3,0.7,-1.5,-0.2,0.5,通常,,,,"},
        CsvCase{"a separator in a field", Attack("2026,12", Abandoned, 1, {}),
                "\"2026,12\",中断,0.1,,,,,,,通常,,,,"},
        CsvCase{"a quote in a field", Attack("say \"hi\"", Abandoned, 1, {}),
                "\"say \"\"hi\"\"\",中断,0.1,,,,,,,通常,,,,"},
        CsvCase{"line breaks in a field", Attack("a\r\nb\nc\rd", Abandoned, 1, {}),
                "\"a\r\nb\nc\rd\",中断,0.1,,,,,,,通常,,,,"},
        CsvCase{"an empty field", Attack("", Abandoned, 1, {}), ",中断,0.1,,,,,,,通常,,,,"},
        CsvCase{"a daily attack with its codes",
                Daily(Attack("2027-01-02T15:00:00Z", Won, 412, {123, 273, 412}), "2027-01-03",
                      {"K7MQ2XWR", "P3HT9CNA", "Z4FJ6EUD"}),
                "2027-01-02T15:00:00Z,クリア,41.2,12.3,15.0,13.9,12.3,27.3,41.2,今日のﾀｲﾑｱﾀｯｸ,"
                "2027-01-03,K7MQ2XWR,P3HT9CNA,Z4FJ6EUD"},
        CsvCase{"a daily attack timed out on its second puzzle",
                Daily(Attack("2027-01-03T00:00:00Z", TimeUp, 10000, {9000}), "2027-01-03",
                      {"K7MQ2XWR", "P3HT9CNA"}),
                "2027-01-03T00:00:00Z,時間切れ,1000.0,900.0,,,900.0,,,今日のﾀｲﾑｱﾀｯｸ,2027-01-03,"
                "K7MQ2XWR,P3HT9CNA,"}),
    [](const ::testing::TestParamInfo<CsvCase>& test) {
        return settings_test::TestName(test.param.name);
    });

TEST(AttacksAsCsv, AnEmptyHistoryIsTheHeaderAlone) {
    EXPECT_EQ(AttacksAsCsv({}), kHeader);
}

TEST(AttacksAsCsv, RowsKeepTheOrderGiven) {
    const std::string csv = AttacksAsCsv({Attack("b", Won, 20, {}), Attack("a", Won, 10, {})});
    EXPECT_EQ(csv, std::string(kHeader) +
                       "b,クリア,2.0,,,,,,,通常,,,,\r\na,クリア,1.0,,,,,,,通常,,,,\r\n");
}

// The fields a CSV reader finds in a file, each row's fields in order.
std::vector<std::vector<std::string>> ReadBackWithPython(const std::filesystem::path& file) {
    const std::string command =
        std::string("python3 ") + CORVIL_CSV_READER + " '" + file.string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run " << command;
        return {};
    }
    std::string output;
    char buffer[4096];
    for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        output.append(buffer, read);
    }
    EXPECT_EQ(pclose(pipe), 0) << "the reader refused the file";
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : settings_test::SplitLines(output)) {
        std::vector<std::string>& row = rows.emplace_back();
        std::istringstream words(line);
        for (std::string hex; words >> hex;) {
            std::string& field = row.emplace_back();
            for (std::size_t k = 0; hex != "-" && k + 1 < hex.size(); k += 2) {
                field += static_cast<char>(std::stoi(hex.substr(k, 2), nullptr, 16));
            }
        }
    }
    return rows;
}

TEST(AttacksAsCsv, ARealCsvReaderFindsEveryFieldAsWritten) {
    if (std::system("python3 -c 'import csv' >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "python3 with its csv module is not installed";
    }
    const std::vector<AttackRecord> newestFirst = {
        Daily(Attack("2026-12-22T08:00:00Z", Won, 412, {123, 273, 412}), "2026-12-22",
              {"K7MQ2XWR", "P3HT9CNA", "Z4FJ6EUD"}),
        Attack("2026-12-21T08:00:00Z", Won, 298, {91, 190, 298}),
        Attack("2026-12-20T13:45:07Z", TimeUp, 10000, {7}),
        Attack("say \"hi\", then\r\nbye", Abandoned, 24, {}),
        // A damaged file may hold a date and codes of any text.
        Daily(Attack("2026-12-19T23:59:59Z", Won, 5, {-15, -2, 5}), "a,\"b\"", {"x\r\ny", ""}),
    };
    const std::vector<std::vector<std::string>> expected = {
        {"開始日時 (UTC)", "結果", "合計 (秒)", "1問目 (秒)", "2問目 (秒)", "3問目 (秒)",
         "1問目正解時の経過 (秒)", "2問目正解時の経過 (秒)", "3問目正解時の経過 (秒)", "種類",
         "日付 (現地)", "1問目コード", "2問目コード", "3問目コード"},
        {"2026-12-22T08:00:00Z", "クリア", "41.2", "12.3", "15.0", "13.9", "12.3", "27.3", "41.2",
         "今日のﾀｲﾑｱﾀｯｸ", "2026-12-22", "K7MQ2XWR", "P3HT9CNA", "Z4FJ6EUD"},
        {"2026-12-21T08:00:00Z", "クリア", "29.8", "9.1", "9.9", "10.8", "9.1", "19.0", "29.8",
         "通常", "", "", "", ""},
        {"2026-12-20T13:45:07Z", "時間切れ", "1000.0", "0.7", "", "", "0.7", "", "", "通常", "", "",
         "", ""},
        {"say \"hi\", then\r\nbye", "中断", "2.4", "", "", "", "", "", "", "通常", "", "", "", ""},
        {"2026-12-19T23:59:59Z", "クリア", "0.5", "-1.5", "1.3", "0.7", "-1.5", "-0.2", "0.5",
         "今日のﾀｲﾑｱﾀｯｸ", "a,\"b\"", "x\r\ny", "", ""},
    };
    const settings_test::TemporaryDirectory folder;
    const std::filesystem::path file = folder.path() / "records.csv";
    settings_test::WriteBytes(file, AttacksAsCsv(newestFirst));
    EXPECT_EQ(ReadBackWithPython(file), expected);
}

}  // namespace
}  // namespace corvil::records
