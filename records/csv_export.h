// The history of time attacks as a CSV file for a spreadsheet.
#pragma once

#include <string>
#include <vector>

#include "records/attack_record.h"

namespace corvil::records {

// RFC 4180, UTF-8 with a byte-order mark, CRLF line ends, a header row; the outcome in the game's
// words; each puzzle's own time, then the clock at each answer.
std::string AttacksAsCsv(const std::vector<AttackRecord>& attacks);
// The byte-order mark and the header row, and one attack's row, for a file written a row at a
// time.
std::string CsvHeader();
void AppendCsvRow(std::string& csv, const AttackRecord& attack);

}  // namespace corvil::records
