// The records database's schema and the steps that bring a file of any older version up to it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "records/sqlite_connection.h"

namespace corvil::records {

// The schema this program writes, kept in PRAGMA user_version. Step v of the migrations takes a
// database of version v to v + 1, so that a file of any older version is brought up to date.
inline constexpr int kSchemaVersion = 2;
// Marks a file as this game's history, in PRAGMA application_id: "Corv".
inline constexpr std::int64_t kApplicationId = 0x436f7276;
// The last version whose files were written without the application id.
inline constexpr int kLastUnmarkedVersion = 1;
// The table as SQLite keeps its text in sqlite_master, which tells an older file of this game
// that has no application id yet from another program's file.
inline constexpr std::string_view kCreateAttacksSql =
    "CREATE TABLE attacks ("
    " id INTEGER PRIMARY KEY,"
    " started_utc TEXT NOT NULL,"
    " outcome TEXT NOT NULL CHECK (outcome IN ('won', 'time up', 'abandoned')),"
    " total_tenths INTEGER NOT NULL CHECK (typeof(total_tenths) = 'integer'),"
    " split1_tenths INTEGER CHECK (split1_tenths IS NULL OR typeof(split1_tenths) = 'integer'),"
    " split2_tenths INTEGER CHECK (split2_tenths IS NULL OR typeof(split2_tenths) = 'integer'),"
    " split3_tenths INTEGER CHECK (split3_tenths IS NULL OR typeof(split3_tenths) = 'integer'))";
// Each attack's kind, its local date and its puzzles' codes. The attacks stored before were all
// ordinary, and their dates and puzzles were not kept: an empty date and no codes. The daily
// attacks are few among millions: an index of them alone costs an ordinary attack nothing.
inline constexpr std::string_view kAddKindDateAndCodesSql =
    "ALTER TABLE attacks ADD COLUMN kind TEXT NOT NULL DEFAULT 'ordinary'"
    " CHECK (kind IN ('ordinary', 'daily'));"
    "ALTER TABLE attacks ADD COLUMN local_date TEXT NOT NULL DEFAULT '';"
    "ALTER TABLE attacks ADD COLUMN code1 TEXT;"
    "ALTER TABLE attacks ADD COLUMN code2 TEXT;"
    "ALTER TABLE attacks ADD COLUMN code3 TEXT;"
    "CREATE INDEX daily_attacks ON attacks (id) WHERE kind = 'daily';";
// Each step's SQL; the version and the application id are written after the last step.
inline constexpr std::array<std::string_view, kSchemaVersion> kMigrations = {
    kCreateAttacksSql,
    kAddKindDateAndCodesSql,
};

// Brings an empty file or one of this game's older schema up to this one, and marks it as this
// game's, in one transaction, which another copy doing the same at the same moment waits for;
// what the file holds is judged again once the file is ours. `foreign` tells that it turned out
// to be another program's, which is left as it was. SQLite's result code.
int Migrate(const Connection& connection, bool& foreign);

}  // namespace corvil::records
