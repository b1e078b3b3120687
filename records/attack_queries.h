// The queries of the attacks table: the SQL of each, and how an attack is bound into a row and
// read out of one.
#pragma once

#include "records/attack_record.h"
#include "records/sqlite_connection.h"

namespace corvil::records {

inline constexpr const char* kInsertSql =
    "INSERT INTO attacks (started_utc, outcome, total_tenths, split1_tenths, split2_tenths,"
    " split3_tenths) VALUES (?1, ?2, ?3, ?4, ?5, ?6)";
inline constexpr const char* kSelectAllSql =
    "SELECT id, started_utc, outcome, total_tenths, split1_tenths, split2_tenths, split3_tenths"
    " FROM attacks ORDER BY id DESC";
inline constexpr const char* kSelectOldestFirstSql =
    "SELECT id, started_utc, outcome, total_tenths, split1_tenths, split2_tenths, split3_tenths"
    " FROM attacks ORDER BY id";
inline constexpr const char* kDeleteAllSql = "DELETE FROM attacks";

// Binds `record` to the parameters of the insert.
void BindAttack(Statement& insert, const AttackRecord& record);

// Fills `attack` from the row a select stands on; false for a row that a newer game wrote in a
// way this one does not know.
bool ReadAttack(const Statement& select, AttackRecord& attack);

}  // namespace corvil::records
