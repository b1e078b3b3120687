// The texts of the windows and the menu, exactly as the player sees them.
#pragma once

#include <string_view>

namespace corvil::caption {

inline constexpr std::string_view kApplication = "Corvil";  // also the title of every message
inline constexpr std::string_view kCheck = "チェック";
inline constexpr std::string_view kNext = "次>";

inline constexpr std::string_view kAboutTitle = "バージョン情報";
inline constexpr std::string_view kAboutName = "Corvil";
inline constexpr std::string_view kAboutVersion = "Version 1.0.0";
inline constexpr std::string_view kAboutOk = "OK";
inline constexpr std::string_view kAboutNotice = "© 2026 Corvil developers";

// The list of keys that F1 opens.
inline constexpr std::string_view kHelpTitle = "操作方法";
inline constexpr std::string_view kHelpKeyColumn = "キー・操作";
inline constexpr std::string_view kHelpDoesColumn = "すること";

// A tile's tooltip while the tiles are locked: after a won attack until the next one starts, and
// after a time-out, when no attack can start again, for the rest of the run.
inline constexpr std::string_view kLockedTileToolTip =
    "タイルはロックされています。次のﾀｲﾑｱﾀｯｸが始まるまで動かせません。\n"
    "右クリックかメニューキーで開くメニューの「ﾀｲﾑｱﾀｯｸ開始」で始められます。";
inline constexpr std::string_view kTimedOutTileToolTip =
    "タイルはロックされています。時間切れの後は、ゲームを起動し直すまで動かせません。";

}  // namespace corvil::caption
