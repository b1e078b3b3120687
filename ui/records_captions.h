// The texts of the records window, exactly as the player sees them.
#pragma once

#include <string_view>

namespace corvil::caption::records {

inline constexpr std::string_view kTitle = "記録";

// The summary: each figure's caption, and the figure of seconds.
inline constexpr std::string_view kRun = "実行回数";
// The won attacks are counted under the table's word for them, records::OutcomeWords(Won).
inline constexpr std::string_view kBest = "この記録の最速";  // of the attacks the window shows
inline constexpr std::string_view kMedian = "中央値";
inline constexpr std::string_view kMean = "平均";
inline constexpr std::string_view kMeanOfLastTen = "直近10回の平均";
// The best time the game keeps, which clearing the records leaves: the menu's own words for it.
inline constexpr std::string_view kBestSoFar = "ﾀｲﾑｱﾀｯｸ時の最速秒数";
inline constexpr std::string_view kSeconds = "%1 秒";
inline constexpr std::string_view kNone = "--";
inline constexpr std::string_view kSummaryItem = "%1: %2";  // a figure as a screen reader reads it
// The daily attacks' streaks: days in a row with a won day's result.
inline constexpr std::string_view kCurrentStreak = "今日までの連続日数";
inline constexpr std::string_view kLongestStreak = "最長の連続日数";
inline constexpr std::string_view kDays = "%1 日";

// The table's columns; the outcomes are in the game's words, as the CSV file has them.
inline constexpr std::string_view kNumberColumn = "回";  // the attack's number, as in the chart
inline constexpr std::string_view kDateColumn = "日時";
inline constexpr std::string_view kOutcomeColumn = "結果";
inline constexpr std::string_view kTotalColumn = "合計 (秒)";
inline constexpr std::string_view kPuzzleColumn = "%1問目 (秒)";  // the nth puzzle's own time
inline constexpr std::string_view kNoSplit = "なし";  // what a screen reader says of an empty cell
inline constexpr std::string_view kKindColumn = "種類";
// A daily attack's kind, short, its date standing in "日時": "今日" for a day's result, and a
// replay by its word, records::kReplayWords ("再挑戦"); an ordinary attack's is
// records::KindWords(Ordinary).
inline constexpr std::string_view kDailyKind = "今日";
inline constexpr std::string_view kTableName = "すべてのﾀｲﾑｱﾀｯｸ";

// The chart.
inline constexpr std::string_view kChartName = "クリアしたﾀｲﾑｱﾀｯｸの合計秒数のグラフ";
inline constexpr std::string_view kChartDescription =
    "クリア %1 回。棒は各問の秒数、線はそれまでの最速。下の数字は表の「回」。";
inline constexpr std::string_view kChartEmpty = "クリアしたﾀｲﾑｱﾀｯｸはまだありません";
inline constexpr std::string_view kChartSecondsAxis = "秒";
inline constexpr std::string_view kChartBestSoFarKey = "それまでの最速";
inline constexpr std::string_view kChartSplitKey = "%1問目";
// The key of the daily attacks' mark is their name, records::KindWords(Daily).
inline constexpr std::string_view kChartDailyDescription = "印は今日のﾀｲﾑｱﾀｯｸ、%1 回。";

// The buttons and what they lead to.
inline constexpr std::string_view kExport = "CSV に書き出す";
inline constexpr std::string_view kClear = "記録を消す";
// Copies the line to share of the daily attack on the table's current row.
inline constexpr std::string_view kCopyResult = "結果をコピー";
inline constexpr std::string_view kCopied = "コピーしました: %1";
inline constexpr std::string_view kNotDaily = "今日のﾀｲﾑｱﾀｯｸの行を選んでください";
inline constexpr std::string_view kExportFilter = "CSV (*.csv)";
inline constexpr std::string_view kExportFileName = "corvil-records.csv";
inline constexpr std::string_view kExported = "CSV に書き出しました: %1";
inline constexpr std::string_view kNotExported = "CSV を書き出せませんでした: %1";
inline constexpr std::string_view kClearQuestion =
    "記録をすべて消しますか？\nﾀｲﾑｱﾀｯｸ時の最速秒数はそのまま残ります。";
inline constexpr std::string_view kClearYes = "はい";
inline constexpr std::string_view kClearNo = "いいえ";
inline constexpr std::string_view kCleared = "記録を消しました";

// What is wrong with the database, when something is.
inline constexpr std::string_view kCannotStore = "記録を保存できません: %1";
inline constexpr std::string_view kCannotRead = "記録を読めません";

}  // namespace corvil::caption::records
