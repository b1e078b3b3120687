// The queries of the attacks table: the SQL of each, and how an attack is bound into a row and
// read out of one.
#pragma once

#include <string>

#include "records/attack_record.h"
#include "records/sqlite_connection.h"

namespace corvil::records {

inline constexpr const char* kInsertSql =
    "INSERT INTO attacks (started_utc, outcome, total_tenths, split1_tenths, split2_tenths,"
    " split3_tenths, kind, local_date, code1, code2, code3)"
    " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)";
inline constexpr const char* kDeleteAllSql = "DELETE FROM attacks";

// Which attacks a select gives, in which order: the daily ones oldest first.
enum class Selection { NewestFirst, OldestFirst, Daily };
// The select of `selection` on a file of schema `version`. A file of the first schema, read where
// it cannot be brought up to date (in a folder the player cannot write), has no kinds, dates or
// codes: its attacks come back ordinary, and none of them daily.
std::string SelectSql(Selection selection, int version);

// Binds `record` to the parameters of the insert.
void BindAttack(Statement& insert, const AttackRecord& record);

// Fills `attack` from the row a select stands on; false for a row that a newer game wrote in a
// way this one does not know.
bool ReadAttack(const Statement& select, AttackRecord& attack);

}  // namespace corvil::records
