// The fixed texts that the puzzle and the time attack put on screen.
#pragma once

#include <string_view>

namespace corvil::text {

inline constexpr std::string_view kInstruction = "0～9の全ての数字を使って計算を成立させてください";
inline constexpr std::string_view kPlus = "＋";
inline constexpr std::string_view kMinus = "－";
inline constexpr std::string_view kCorrectSuffix = "問正解";
inline constexpr std::string_view kTimeUp = "時間切れです";
inline constexpr std::string_view kNewRecordPrefix = "新記録！：";
inline constexpr std::string_view kThisTimePrefix = "今回の記録：";
inline constexpr std::string_view kSecondsSuffix = "秒";
inline constexpr std::string_view kNoBestTimeCaption = "--";
inline constexpr std::string_view kTimeOver = "timeover";

}  // namespace corvil::text
