// The history's schemas: a file of the first schema brought up to this one keeps every attack
// with all its values, the daily attacks come back alone through their index, and a file of a
// schema newer than this one is read and never written.
#include <sqlite3.h>

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "records/attack_queries.h"
#include "records/records_database.h"
#include "records/schema_migrations.h"
#include "tests/settings/test_support.h"

namespace corvil::records {
namespace {

namespace fs = std::filesystem;
using settings_test::ReadBytes;
using settings_test::TemporaryDirectory;

// Every row of `sql` on `file`, each row's columns joined by "|", NULL as "NULL".
std::vector<std::string> Rows(const fs::path& file, const std::string& sql) {
    sqlite3* handle = nullptr;
    std::vector<std::string> rows;
    if (sqlite3_open_v2(file.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(handle);
        sqlite3_close(handle);
        return rows;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(handle) << " in " << sql;
    }
    while (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW) {
        std::string& row = rows.emplace_back();
        for (int column = 0; column < sqlite3_column_count(statement); ++column) {
            const unsigned char* text = sqlite3_column_text(statement, column);
            row += (column > 0 ? "|" : "") +
                   std::string(text ? reinterpret_cast<const char*>(text) : "NULL");
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(handle);
    return rows;
}

void RunSql(const fs::path& file, const std::string& sql) {
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &handle), SQLITE_OK);
    char* error = nullptr;
    const int code = sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, &error);
    const std::string said = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(handle);
    ASSERT_EQ(code, SQLITE_OK) << said;
}

// A history as the game of the first schema writes it, marked as this game's, in WAL mode, with
// `count` attacks of every kind of value it may hold; the attacks as they should read back.
std::vector<AttackRecord> WriteFirstSchemaFile(const fs::path& file, int count) {
    std::mt19937 random(1009);
    std::vector<AttackRecord> attacks;
    std::string sql = std::string(kCreateAttacksSql) +
                      "; PRAGMA journal_mode = WAL; PRAGMA user_version = 1;"
                      " PRAGMA application_id = 1131377270; BEGIN;";
    const char* const outcomes[] = {"won", "time up", "abandoned"};
    for (int index = 0; index < count; ++index) {
        AttackRecord attack;
        attack.id = index + 1;
        attack.outcome = static_cast<AttackOutcome>(random() % 3);
        attack.totalTenths = static_cast<std::int32_t>(random() % 10031) - 30;
        const int splits =
            attack.outcome == AttackOutcome::Won ? 3 : static_cast<int>(random() % 3);
        for (int split = 0; split < splits; ++split) {
            attack.splitTenths.push_back(static_cast<std::int32_t>(random() % 10031) - 30);
        }
        // Now and then a start that no game writes, quotes included.
        attack.startedUtc = index % 97 == 0 ? "it's \"odd\""
                                            : "2026-12-" + std::to_string(10 + index % 20) +
                                                  "T12:00:0" + std::to_string(index % 10) + "Z";
        std::string started;
        for (char c : attack.startedUtc) {
            started += c == '\'' ? std::string("''") : std::string(1, c);
        }
        sql += "INSERT INTO attacks VALUES (" + std::to_string(attack.id) + ", '" + started +
               "', '" + outcomes[static_cast<int>(attack.outcome)] + "', " +
               std::to_string(attack.totalTenths);
        for (int split = 0; split < kMostSplits; ++split) {
            sql += ", " + (split < splits ? std::to_string(attack.splitTenths[split]) : "NULL");
        }
        sql += ");";
        attacks.push_back(attack);
    }
    sql += "COMMIT;";
    RunSql(file, sql);
    return attacks;
}

constexpr const char* kFirstSchemaColumns =
    "SELECT id, started_utc, outcome, total_tenths, split1_tenths, split2_tenths, split3_tenths"
    " FROM attacks ORDER BY id";

TEST(SchemaMigrationTest, AFirstSchemaFileOfAThousandAttacksKeepsEveryOneWhole) {
    const TemporaryDirectory directory;
    const fs::path file = directory.path() / "corvil.records.sqlite";
    const std::vector<AttackRecord> written = WriteFirstSchemaFile(file, 1000);
    const std::vector<std::string> before = Rows(file, kFirstSchemaColumns);
    ASSERT_EQ(before.size(), 1000u);

    RecordsDatabase database = RecordsDatabase::Open(file);
    ASSERT_EQ(database.state(), RecordsState::Ready) << database.problem();
    EXPECT_EQ(Rows(file, "PRAGMA user_version"), std::vector<std::string>{"2"});
    EXPECT_EQ(Rows(file, "PRAGMA application_id"), std::vector<std::string>{"1131377270"});
    EXPECT_EQ(Rows(file, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
    EXPECT_EQ(Rows(file, kFirstSchemaColumns), before);
    // The older attacks were all ordinary; their dates and puzzles were never kept.
    EXPECT_EQ(Rows(file,
                   "SELECT count(*) FROM attacks WHERE kind = 'ordinary' AND local_date = ''"
                   " AND code1 IS NULL AND code2 IS NULL AND code3 IS NULL"),
              std::vector<std::string>{"1000"});
    const std::optional<std::vector<AttackRecord>> all = database.All();
    ASSERT_TRUE(all) << database.problem();
    EXPECT_EQ(*all, std::vector<AttackRecord>(written.rbegin(), written.rend()));
    EXPECT_EQ(database.Daily(), std::vector<AttackRecord>{});

    // Storing goes on after them, numbered after them.
    AttackRecord daily;
    daily.startedUtc = "2027-01-03T00:00:00Z";
    daily.outcome = AttackOutcome::Won;
    daily.totalTenths = 412;
    daily.splitTenths = {123, 273, 412};
    daily.kind = AttackKind::Daily;
    daily.localDate = "2027-01-03";
    daily.puzzleCodes = {"K7MQ2XWR", "P3HT9CNA", "Z4FJ6EUD"};
    ASSERT_TRUE(database.Add(daily)) << database.problem();
    daily.id = 1001;
    EXPECT_EQ(database.Daily(), std::vector<AttackRecord>{daily});
    EXPECT_EQ(Rows(file, kFirstSchemaColumns).size(), 1001u);
}

TEST(SchemaMigrationTest, TheDailyAttacksComeAloneOldestFirstThroughTheirIndex) {
    const TemporaryDirectory directory;
    const fs::path file = directory.path() / "corvil.records.sqlite";
    RecordsDatabase database = RecordsDatabase::Open(file);
    std::vector<AttackRecord> daily;
    for (int index = 0; index < 30; ++index) {
        AttackRecord attack;
        attack.startedUtc = "2027-01-03T00:00:00Z";
        attack.outcome = static_cast<AttackOutcome>(index % 3);
        attack.totalTenths = index;
        attack.kind = index % 4 == 1 ? AttackKind::Daily : AttackKind::Ordinary;
        attack.localDate = "2027-01-" + std::to_string(10 + index);
        attack.puzzleCodes.assign(static_cast<std::size_t>(index % 4),
                                  "CODE" + std::to_string(index));
        ASSERT_TRUE(database.Add(attack)) << database.problem();
        attack.id = index + 1;
        if (attack.kind == AttackKind::Daily) {
            daily.push_back(attack);
        }
    }
    EXPECT_EQ(database.Daily(), daily);
    // SQLite reads the daily attacks' own index, not the whole table.
    const std::vector<std::string> plan =
        Rows(file, "EXPLAIN QUERY PLAN " + SelectSql(Selection::Daily, kSchemaVersion));
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_NE(plan.front().find("USING INDEX daily_attacks"), std::string::npos) << plan.front();
}

// A game of this version meeting a file of the next: it reads the attacks it understands and
// writes nothing, as the game before it does with a file of this version.
TEST(SchemaMigrationTest, AFileOfANewerSchemaIsReadAndNeverWritten) {
    const TemporaryDirectory directory;
    const fs::path file = directory.path() / "corvil.records.sqlite";
    AttackRecord daily;
    daily.startedUtc = "2027-01-03T00:00:00Z";
    daily.outcome = AttackOutcome::TimeUp;
    daily.totalTenths = 10000;
    daily.splitTenths = {9000};
    daily.kind = AttackKind::Daily;
    daily.localDate = "2027-01-03";
    daily.puzzleCodes = {"K7MQ2XWR", "P3HT9CNA"};
    {
        RecordsDatabase database = RecordsDatabase::Open(file);
        ASSERT_TRUE(database.Add(daily));
    }
    daily.id = 1;
    // The next version adds a column and a kind of attack that this one does not know.
    RunSql(file, "ALTER TABLE attacks ADD COLUMN mood TEXT; PRAGMA user_version = " +
                     std::to_string(kSchemaVersion + 1) +
                     "; PRAGMA ignore_check_constraints = ON;"
                     " INSERT INTO attacks (started_utc, outcome, total_tenths, kind)"
                     " VALUES ('2027-01-04T00:00:00Z', 'won', 5, 'weekly');"
                     " PRAGMA wal_checkpoint(TRUNCATE);");
    const std::string bytes = ReadBytes(file);

    testing::internal::CaptureStderr();
    RecordsDatabase database = RecordsDatabase::Open(file);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(database.state(), RecordsState::ReadOnlyNewerSchema);
    EXPECT_NE(said.find("newer"), std::string::npos) << said;
    EXPECT_FALSE(database.Add(daily));
    EXPECT_FALSE(database.Clear());
    EXPECT_EQ(database.All(), std::vector<AttackRecord>{daily});
    EXPECT_EQ(database.Daily(), std::vector<AttackRecord>{daily});
    EXPECT_EQ(database.state(), RecordsState::ReadOnlyNewerSchema);
    EXPECT_EQ(ReadBytes(file), bytes);
}

}  // namespace
}  // namespace corvil::records
