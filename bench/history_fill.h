// A history of many attacks made at once for the benchmark: the game makes the file, then SQLite
// stores every attack in one transaction, as the game would have stored them one by one.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "records/attack_record.h"
#include "records/records_database.h"

namespace corvil::bench {

// Stores `count` attacks, `attack(0)` first, into the game's database at `file`; "" when done,
// else what went wrong.
inline std::string FillHistory(const std::filesystem::path& file, int count,
                               const std::function<records::AttackRecord(int)>& attack) {
    if (records::RecordsDatabase::Open(file).state() != records::RecordsState::Ready) {
        return "the game cannot make " + file.string();
    }
    sqlite3* handle = nullptr;
    sqlite3_stmt* insert = nullptr;
    std::string problem;
    if (sqlite3_open(file.c_str(), &handle) != SQLITE_OK ||
        sqlite3_exec(handle, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(handle,
                           "INSERT INTO attacks (started_utc, outcome, total_tenths,"
                           " split1_tenths, split2_tenths, split3_tenths)"
                           " VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                           -1, &insert, nullptr) != SQLITE_OK) {
        problem = sqlite3_errmsg(handle);
    }
    for (int index = 0; index < count && problem.empty(); ++index) {
        const records::AttackRecord record = attack(index);
        static constexpr const char* kOutcomes[] = {"won", "time up", "abandoned"};
        sqlite3_bind_text(insert, 1, record.startedUtc.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, kOutcomes[static_cast<int>(record.outcome)], -1,
                          SQLITE_STATIC);
        sqlite3_bind_int64(insert, 3, record.totalTenths);
        for (int split = 0; split < records::kMostSplits; ++split) {
            if (static_cast<std::size_t>(split) < record.splitTenths.size()) {
                sqlite3_bind_int64(insert, 4 + split, record.splitTenths[split]);
            } else {
                sqlite3_bind_null(insert, 4 + split);
            }
        }
        if (sqlite3_step(insert) != SQLITE_DONE) {
            problem = sqlite3_errmsg(handle);
        }
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    if (problem.empty() && sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        problem = sqlite3_errmsg(handle);
    }
    sqlite3_close(handle);
    return problem;
}

}  // namespace corvil::bench
