// The history of time attacks as a CSV file for a spreadsheet.
#pragma once

#include <string>
#include <vector>

#include "records/attack_record.h"

namespace corvil::records {

// RFC 4180, UTF-8, CRLF line ends, a header row; the outcome in the game's words.
std::string AttacksAsCsv(const std::vector<AttackRecord>& attacks);
// The header row, and one attack's row, for a file written a row at a time.
std::string CsvHeader();
void AppendCsvRow(std::string& csv, const AttackRecord& attack);

}  // namespace corvil::records
