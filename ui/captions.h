// The texts of the windows and the menu, exactly as the player sees them.
#pragma once

#include <string_view>

namespace corvil::caption {

inline constexpr std::string_view kApplication = "Corvil";  // also the title of every message
inline constexpr std::string_view kCheck = "チェック";
inline constexpr std::string_view kNext = "次>";
// The end of a daily attack: the button beside OK, and what a screen reader hears when it copies.
inline constexpr std::string_view kCopyResult = "結果をコピー";
inline constexpr std::string_view kResultCopied = "結果をクリップボードにコピーしました";

inline constexpr std::string_view kAboutTitle = "バージョン情報";
inline constexpr std::string_view kAboutName = "Corvil";
inline constexpr std::string_view kAboutVersion = "Version 1.0.0";
inline constexpr std::string_view kAboutOk = "OK";
inline constexpr std::string_view kAboutNotice = "© 2026 Corvil developers";

// A tile's tooltip while the tiles are locked: in an attack's countdown, after a won attack until
// the next one starts, and after a time-out, when no attack can start again, for the rest of the
// run.
inline constexpr std::string_view kCountdownTileToolTip =
    "カウントダウン中はタイルを動かせません。時計が動き出すと新しい問題が出ます。";
inline constexpr std::string_view kLockedTileToolTip =
    "タイルはロックされています。次のﾀｲﾑｱﾀｯｸが始まるまで動かせません。\n"
    "右クリックかメニューキーで開くメニューの「ﾀｲﾑｱﾀｯｸ開始」で始められます。";
inline constexpr std::string_view kTimedOutTileToolTip =
    "タイルはロックされています。時間切れの後は、ゲームを起動し直すまで動かせません。";

}  // namespace corvil::caption
