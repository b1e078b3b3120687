// A history of many attacks made at once for the benchmark: the game makes the file, then SQLite
// stores every attack in one transaction, as the game would have stored them one by one.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "records/attack_record.h"
#include "records/records_database.h"
#include "records/sqlite_library.h"

namespace corvil::bench {

// Stores `count` attacks, `attack(0)` first, into the game's database at `file`; "" when done,
// else what went wrong.
inline std::string FillHistory(const std::filesystem::path& file, int count,
                               const std::function<records::AttackRecord(int)>& attack) {
    if (records::RecordsDatabase::Open(file).state() != records::RecordsState::Ready) {
        return "the game cannot make " + file.string();
    }
    // Through the library the game loads, so that loading it is still the game's first cost.
    const records::SqliteLibrary& sqlite = *records::Sqlite();
    sqlite3* handle = nullptr;
    sqlite3_stmt* insert = nullptr;
    std::string problem;
    if (sqlite.sqlite3_open_v2(file.c_str(), &handle, SQLITE_OPEN_READWRITE, nullptr) !=
            SQLITE_OK ||
        sqlite.sqlite3_exec(handle, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite.sqlite3_prepare_v3(handle,
                                  "INSERT INTO attacks (started_utc, outcome, total_tenths,"
                                  " split1_tenths, split2_tenths, split3_tenths, kind,"
                                  " local_date, code1, code2, code3)"
                                  " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)",
                                  -1, 0, &insert, nullptr) != SQLITE_OK) {
        problem = sqlite.sqlite3_errmsg(handle);
    }
    static constexpr std::string_view kOutcomes[] = {"won", "time up", "abandoned"};
    for (int index = 0; index < count && problem.empty(); ++index) {
        const records::AttackRecord record = attack(index);
        const std::string_view outcome = kOutcomes[static_cast<int>(record.outcome)];
        sqlite.sqlite3_bind_text64(insert, 1, record.startedUtc.data(), record.startedUtc.size(),
                                   SQLITE_TRANSIENT, SQLITE_UTF8);
        sqlite.sqlite3_bind_text64(insert, 2, outcome.data(), outcome.size(), SQLITE_STATIC,
                                   SQLITE_UTF8);
        sqlite.sqlite3_bind_int64(insert, 3, record.totalTenths);
        for (int split = 0; split < records::kMostSplits; ++split) {
            if (static_cast<std::size_t>(split) < record.splitTenths.size()) {
                sqlite.sqlite3_bind_int64(insert, 4 + split, record.splitTenths[split]);
            } else {
                sqlite.sqlite3_bind_null(insert, 4 + split);
            }
        }
        const std::string_view kind = record.kind == AttackKind::Daily ? "daily" : "ordinary";
        sqlite.sqlite3_bind_text64(insert, 7, kind.data(), kind.size(), SQLITE_STATIC, SQLITE_UTF8);
        sqlite.sqlite3_bind_text64(insert, 8, record.localDate.data(), record.localDate.size(),
                                   SQLITE_TRANSIENT, SQLITE_UTF8);
        for (std::size_t code = 0; code < static_cast<std::size_t>(kAttackAnswers); ++code) {
            const int parameter = 9 + static_cast<int>(code);
            if (code < record.puzzleCodes.size()) {
                sqlite.sqlite3_bind_text64(insert, parameter, record.puzzleCodes[code].data(),
                                           record.puzzleCodes[code].size(), SQLITE_TRANSIENT,
                                           SQLITE_UTF8);
            } else {
                sqlite.sqlite3_bind_null(insert, parameter);
            }
        }
        if (sqlite.sqlite3_step(insert) != SQLITE_DONE) {
            problem = sqlite.sqlite3_errmsg(handle);
        }
        sqlite.sqlite3_reset(insert);
    }
    sqlite.sqlite3_finalize(insert);
    if (problem.empty() &&
        sqlite.sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        problem = sqlite.sqlite3_errmsg(handle);
    }
    sqlite.sqlite3_close_v2(handle);
    return problem;
}

}  // namespace corvil::bench
