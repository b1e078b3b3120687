// The history of time attacks as a CSV file for a spreadsheet.
#include "records/csv_export.h"

#include <string>

#include "core/numeric_text.h"

namespace corvil::records {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
// Without the mark, spreadsheet programs in Japan read a CSV file as Shift_JIS.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Each puzzle's own time, then the clock at each answer, which is what the game stores; then the
// attack's kind, its local date and the codes of its puzzles, which came later and so stand last.
constexpr std::string_view kHeader =
    "開始日時 (UTC),結果,合計 (秒),1問目 (秒),2問目 (秒),3問目 (秒),"
    "1問目正解時の経過 (秒),2問目正解時の経過 (秒),3問目正解時の経過 (秒),"
    "種類,日付 (現地),1問目コード,2問目コード,3問目コード";

// A field as RFC 4180 writes it: in quotes, each quote doubled, when it holds a separator, a
// quote or a line break.
void AppendField(std::string& csv, std::string_view field) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        csv += field;
        return;
    }
    csv += '"';
    for (char c : field) {
        if (c == '"') {
            csv += '"';
        }
        csv += c;
    }
    csv += '"';
}

}  // namespace

std::string CsvHeader() {
    return std::string(kByteOrderMark) + std::string(kHeader) + std::string(kLineEnd);
}

void AppendCsvRow(std::string& csv, const AttackRecord& attack) {
    AppendField(csv, attack.startedUtc);
    csv += ',';
    AppendField(csv, OutcomeWords(attack.outcome));
    csv += ',';
    csv += TenthsAsSeconds(attack.totalTenths);
    const auto splits = static_cast<int>(attack.splitTenths.size());
    for (int puzzle = 0; puzzle < kMostSplits; ++puzzle) {
        csv += ',';
        if (puzzle < splits) {
            csv +=
                TenthsAsSeconds(PuzzleTenths(attack.splitTenths, static_cast<std::size_t>(puzzle)));
        }
    }
    for (int split = 0; split < kMostSplits; ++split) {
        csv += ',';
        if (split < splits) {
            csv += TenthsAsSeconds(attack.splitTenths[static_cast<std::size_t>(split)]);
        }
    }
    csv += ',';
    AppendField(csv, KindWords(attack.kind));
    csv += ',';
    AppendField(csv, attack.localDate);
    for (std::size_t puzzle = 0; puzzle < static_cast<std::size_t>(kMostSplits); ++puzzle) {
        csv += ',';
        if (puzzle < attack.puzzleCodes.size()) {
            AppendField(csv, attack.puzzleCodes[puzzle]);
        }
    }
    csv += kLineEnd;
}

std::string AttacksAsCsv(const std::vector<AttackRecord>& attacks) {
    std::string csv = CsvHeader();
    for (const AttackRecord& attack : attacks) {
        AppendCsvRow(csv, attack);
    }
    return csv;
}

}  // namespace corvil::records
